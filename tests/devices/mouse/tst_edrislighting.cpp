// The two-collection mice's light zones: effects, colours and the OLED brightness in the profile image, and the
// effect that lights both zones.

#include "TwoCollectionMouseFixture.h"

using namespace TwoCollectionMouseTesting;

class TestEdrisLighting : public QObject, private TwoCollectionMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void lightAndPicture();
    void bothZonesEffect();
};

void TestEdrisLighting::lightAndPicture()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    // Speed 2 is stored as 7; a stored 0 reads as 9.
    QVERIFY(mouse->setLightSpeed(2, 1));
    QCOMPARE(m_mouse->speedByte(1), 7);
    QCOMPARE(mouse->getLightSpeed(1), 2);
    m_mouse->setImageByte(268, 0);
    QByteArray image = m_mouse->image();
    Sim::seal(image, kEdris, 0);
    m_mouse->setImage(image);
    QVERIFY(mouse->initDevice());
    QCOMPARE(mouse->getLightSpeed(0), 9);

    // A colour clears the zone's two side bytes; an unknown zone writes nothing.
    m_mouse->clearLog();
    const QMap<QString, int> rgb{{QStringLiteral("r"), 1}, {QStringLiteral("g"), 2}, {QStringLiteral("b"), 3}};
    QVERIFY(mouse->setRGB(rgb, 0));
    QCOMPARE(m_mouse->colour(0), (QList<int>{1, 2, 3}));
    QCOMPARE(int(m_mouse->imageByte(265)) + int(m_mouse->imageByte(267)), 0);
    QCOMPARE(mouse->getRGB(0), rgb);
    const int writes = m_mouse->blocks().size();
    QVERIFY(!mouse->setRGB(rgb, 2));
    QVERIFY(!mouse->setLightSpeed(1, 2));
    QVERIFY(!mouse->setLightBrightness(1, -1));
    QCOMPARE(m_mouse->blocks().size(), writes);
    QCOMPARE(mouse->getLightModel(2), -1);
    QVERIFY(mouse->getRGB(2).isEmpty());

    QVERIFY(mouse->setLightBrightness(9, 1));
    QCOMPARE(m_mouse->brightness(1), 9);
    QVERIFY(mouse->setOLEDLightIntensity(7));
    QCOMPARE(int(m_mouse->imageByte(254)), 7);
    QCOMPARE(mouse->getOLEDLightIntensity(), 7);

    // Picture index 5 has no code of its own: code 1, which reads back as index 1; index 8 is code 7.
    QVERIFY(mouse->setCurrentPicIndex(5));
    QCOMPARE(int(m_mouse->imageByte(253)), 1);
    QCOMPARE(mouse->getCurrentPicIndex(), 1);
    QVERIFY(mouse->setCurrentPicIndex(8));
    QCOMPARE(int(m_mouse->imageByte(253)), 7);
    QCOMPARE(mouse->getCurrentPicIndex(), 8);

    // Answers without the device.
    QCOMPARE(mouse->getDpiIndex(), -1);
    QVERIFY(!mouse->setDpiIndex(1));
    QVERIFY(mouse->setPicNumber(3) && mouse->setPressMacroCode(1) && mouse->setDefaultFlash());
    QCOMPARE(mouse->getMacroBufferSize(), 1024);
    QCOMPARE(m_mouse->commands().size(), writes + 4);   // one read before each write since
}

void TestEdrisLighting::bothZonesEffect()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    m_light->logo()->setBrightness(6);
    m_light->logo()->setSpeed(4);
    m_light->wheel()->setBrightness(2);
    m_light->wheel()->setSpeed(1);
    mouse->session().refreshUiState();

    // Effect 5 lives in the main zone's bytes and shows on both zones.
    QVERIFY(mouse->setLightModel(5, 0));
    QCOMPARE(m_mouse->effectCode(0), 0x85);
    QCOMPARE(m_mouse->brightness(0), 6);
    QCOMPARE(m_mouse->speedByte(0), 5);
    QCOMPARE(mouse->getLightModel(1), 5);
    QCOMPARE(m_light->wheel()->model(), 5);
    QCOMPARE(m_services->profileSaves, QStringList{QStringLiteral("10:-1")});

    // Leaving it on the wheel zone takes both zones to the new effect, each with its own item's settings.
    m_services->profileSaves.clear();
    QVERIFY(mouse->setLightModel(1, 1));
    QCOMPARE(m_mouse->effectCode(0), 0x83);
    QCOMPARE(m_mouse->effectCode(1), 0x83);
    QCOMPARE(m_mouse->brightness(1), 2);
    QCOMPARE(m_mouse->speedByte(1), 8);
    QCOMPARE(m_light->logo()->model(), 1);
    QCOMPARE(m_services->profileSaves, QStringList{QStringLiteral("5:-1")});

    // Effects 2 and 4 touch their zone's extra bytes; an effect without a code is refused.
    QVERIFY(mouse->setLightModel(4, 1));
    QCOMPARE(int(m_mouse->imageByte(290)), 3);
    QCOMPARE(m_mouse->effectCode(0), 0x83);
    QCOMPARE(mouse->getLightModel(1), 4);
    QVERIFY(!mouse->setLightModel(6, 0));

    // A failed write changes neither the profile nor the models.
    m_services->profileSaves.clear();
    m_mouse->failFrom(0);
    QVERIFY(!mouse->setLightModel(5, 1));
    QCOMPARE(mouse->getLightModel(0), 1);
    QCOMPARE(m_light->logo()->model(), 1);
    QVERIFY(m_services->profileSaves.isEmpty());
}

QTEST_MAIN(TestEdrisLighting)
#include "tst_edrislighting.moc"
