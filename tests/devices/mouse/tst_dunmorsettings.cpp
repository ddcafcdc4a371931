// The feature-report mice's settings: report rate, colour and light modes, what a light mode writes back, and
// the light speed the mouse keeps in coarser steps, read back on the page's scale.

#include "FeatureReportMouseFixture.h"

using namespace FeatureReportMouseTesting;

class TestDunmorSettings : public QObject, private FeatureReportMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void settings();
    void lightModeKeepsRate();
    void lightSpeedReadBack_data();
    void lightSpeedReadBack();
    void lightModeSpeedReadBack();
};

void TestDunmorSettings::settings()
{
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);

    // Report rate: indexes 0..3 as intervals; anything else is refused unsent; an interval it does not know
    // reads as 0.
    for (int rate = 0; rate < 4; ++rate) {
        QVERIFY(device->setReportRate(rate));
        QCOMPARE(device->getReportRate(), rate);
    }
    m_mouse->clearLog();
    QVERIFY(!device->setReportRate(4));
    QVERIFY(!device->setReportRate(-1));
    QVERIFY(m_mouse->commands().isEmpty());
    m_mouse->setReportInterval(8);
    QCOMPARE(device->getReportRate(), 0);
    m_mouse->setReportInterval(3);
    QCOMPARE(device->getReportRate(), 0);

    // Colour: green, red, blue on the wire; read back by name.
    m_mouse->setColour(20, 10, 30);
    QCOMPARE(device->getRGB(0), (QMap<QString, int>{{"r", 20}, {"g", 10}, {"b", 30}}));
    m_mouse->clearLog();
    QVERIFY(!device->setRGB({{"r", 1}, {"g", 2}}, 0));
    QVERIFY(!device->setRGB({{"r", 1}, {"g", 2}, {"b", 256}}, 0));
    QVERIFY(m_mouse->commands().isEmpty());

    // Light modes and what they send.
    struct ModeCase {
        int mode;
        QList<int> sent;  // effect, parameter, flag
    };
    const ModeCase modes[] = {{0, {0, 0, 0}}, {1, {4, 0, 0}}, {2, {2, 4, 1}}, {3, {1, 7, 1}},
                              {4, {3, 2, 3}}, {5, {5, 4, 0}}, {9, {0, 0, 0}}};
    for (const ModeCase& c : modes) {
        QVERIFY(device->setLightModel(c.mode, 0));
        QCOMPARE((QList<int>{m_mouse->lightEffect(), m_mouse->lightParameter(), m_mouse->lightFlag()}), c.sent);
        if (c.mode <= 5)
            QCOMPARE(device->getLightModel(0), c.mode);
    }
    // Without a speed or brightness on the light item, modes 2 and 3 take 3 and 5.
    MouseUiState ui = device->session().uiState();
    ui.lightZones = {QVariantMap{{QStringLiteral("model"), 2}, {QStringLiteral("speed"), 0},
                                 {QStringLiteral("brightness"), 0}}};
    device->session().setUiState(ui);
    QVERIFY(device->setLightModel(2, 0));
    QCOMPARE(m_mouse->lightParameter(), 3);
    QVERIFY(device->setLightModel(3, 0));
    QCOMPARE(m_mouse->lightParameter(), 5);
    QCOMPARE(device->getLightBrightness(0), 5);

    // Brightness is sent in mode 3 only; in another mode it is taken without a word to the mouse.
    m_mouse->clearLog();
    QVERIFY(device->setLightBrightness(4, 0));
    QVERIFY(m_mouse->commands().isEmpty());
    QVERIFY(!device->setLightBrightness(11, 0));

    // Speed by the current effect; out of range refused.
    struct SpeedCase {
        int effect;
        int speed;
        QList<int> sent;
    };
    const SpeedCase speeds[] = {{0, 5, {0, 0, 0}}, {4, 5, {4, 0, 0}}, {2, 1, {2, 1, 1}}, {2, 9, {2, 4, 1}},
                                {3, 2, {3, 1, 3}}, {3, 9, {3, 3, 3}}, {5, 5, {5, 2, 0}}, {5, 6, {5, 4, 0}},
                                {5, 10, {5, 6, 0}}, {1, 8, {1, 6, 1}}};
    for (const SpeedCase& c : speeds) {
        m_mouse->setLight(c.effect, 6, 1);
        QVERIFY(device->setLightSpeed(c.speed, 0));
        QCOMPARE((QList<int>{m_mouse->lightEffect(), m_mouse->lightParameter(), m_mouse->lightFlag()}), c.sent);
    }
    // A parameter the mouse was given elsewhere reads on the user's scale.
    m_mouse->setLight(2, 3, 1);
    QCOMPARE(device->getLightSpeed(0), 6);
    m_mouse->clearLog();
    QVERIFY(!device->setLightSpeed(11, 0));
    QVERIFY(!device->setLightSpeed(-1, 0));
    QVERIFY(m_mouse->commands().isEmpty());
    // The effect cannot be read: the speed is not sent on a guess.
    m_mouse->failReply(0);
    QVERIFY(!device->setLightSpeed(4, 0));
    QCOMPARE(m_mouse->commands(), (QList<QByteArray>{command("8d01")}));
}

void TestDunmorSettings::lightSpeedReadBack_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("parameters");   // what the mouse holds for the speeds 0..10
    QTest::addColumn<QList<int>>("readFresh");    // what a program that did not set it reads of that
    QTest::newRow("breathing") << 2 << QList<int>{1, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5}
                               << QList<int>{2, 2, 2, 2, 4, 4, 6, 6, 8, 8, 10};
    QTest::newRow("mode 4") << 4 << QList<int>{1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3}
                            << QList<int>{3, 3, 3, 3, 3, 3, 6, 6, 6, 9, 9};
    QTest::newRow("mode 5") << 5 << QList<int>{2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 6}
                            << QList<int>{4, 4, 4, 4, 4, 4, 8, 8, 8, 8, 10};
}

// The mouse holds a speed on its own, coarser scale. What the program set reads back as set (a whole save then
// keeps the user's speed); a program that did not set it reads a speed that, set again, gives the mouse the
// same parameter (a save and an apply leave the mouse as it was).
void TestDunmorSettings::lightSpeedReadBack()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, parameters);
    QFETCH(QList<int>, readFresh);
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    QVERIFY(device->setLightModel(mode, 0));
    const int effect = m_mouse->lightEffect();
    const int flag = m_mouse->lightFlag();

    // Another object on the same mouse: the program started again.
    KDeviceDunmor restarted;
    QVERIFY(restarted.initDevice());
    for (int speed = 0; speed <= 10; ++speed) {
        const QByteArray row = "speed " + QByteArray::number(speed);
        QVERIFY2(device->setLightSpeed(speed, 0), row.constData());
        QCOMPARE((QList<int>{m_mouse->lightEffect(), m_mouse->lightParameter(), m_mouse->lightFlag()}),
                 (QList<int>{effect, parameters.at(speed), flag}));
        QCOMPARE(device->getLightSpeed(0), speed);
        QCOMPARE(restarted.getLightSpeed(0), readFresh.at(speed));
        QVERIFY(restarted.setLightSpeed(restarted.getLightSpeed(0), 0));
        QCOMPARE(m_mouse->lightParameter(), parameters.at(speed));
    }

    // The mouse changed behind the program's back: its parameter, not the speed set last.
    QVERIFY(device->setLightSpeed(10, 0));
    m_mouse->setLight(effect, parameters.at(0), flag);
    QCOMPARE(device->getLightSpeed(0), readFresh.at(0));
}

// Breathing chosen as an effect takes the light item's speed as it is: that speed reads back. An effect that
// sends a fixed parameter carries no speed of the user's.
void TestDunmorSettings::lightModeSpeedReadBack()
{
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    MouseUiState ui = device->session().uiState();
    ui.lightZones = {QVariantMap{{QStringLiteral("model"), 2}, {QStringLiteral("speed"), 7},
                                 {QStringLiteral("brightness"), 5}}};
    device->session().setUiState(ui);
    QVERIFY(device->setLightModel(2, 0));
    QCOMPARE(m_mouse->lightParameter(), 7);
    QCOMPARE(device->getLightSpeed(0), 7);
    {
        // The program started again reads that speed too (no half of a speed is 7), and holds it.
        KDeviceDunmor restarted;
        QVERIFY(restarted.initDevice());
        QCOMPARE(restarted.getLightSpeed(0), 7);
        QVERIFY(restarted.holdsLightSpeed(7, 0));
        QVERIFY(!restarted.holdsLightSpeed(6, 0));
    }

    QVERIFY(device->setLightModel(4, 0));
    QCOMPARE(m_mouse->lightParameter(), 2);
    QCOMPARE(device->getLightSpeed(0), 6);
    QVERIFY(device->setLightSpeed(7, 0));
    QCOMPARE(device->getLightSpeed(0), 7);
    // Chosen again, the effect starts at its own speed, which the mouse holds as the same parameter.
    QVERIFY(device->setLightModel(4, 0));
    QCOMPARE(m_mouse->lightParameter(), 2);
    QCOMPARE(device->getLightSpeed(0), 6);
}

void TestDunmorSettings::lightModeKeepsRate()
{
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    m_mouse->setReportInterval(2);
    // The rate read fails: the light is set and the rate left alone (not written as 125 Hz).
    m_mouse->failReply(0);
    QVERIFY(device->setLightModel(1, 0));
    QCOMPARE(m_mouse->commands(), (QList<QByteArray>{command("0d01040000"), command("81")}));
    QCOMPARE(m_mouse->reportInterval(), 2);
    // A failed light command stops there: the rate is not touched.
    m_mouse->clearLog();
    m_mouse->clearFaults();
    m_mouse->failCommand(0);
    QVERIFY(!device->setLightModel(4, 0));
    QVERIFY(m_mouse->commands().isEmpty());
    QCOMPARE(m_mouse->reportInterval(), 2);
}

QTEST_MAIN(TestDunmorSettings)
#include "tst_dunmorsettings.moc"
