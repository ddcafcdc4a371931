// The supplier image mouse: its image read at opening, its light mode, and an image that could not be read.

#include "FeatureReportMouseFixture.h"

using namespace FeatureReportMouseTesting;

class TestSupplierImageMouse : public QObject, private FeatureReportMouseFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void supplierImageMouse();
    void supplierImageFailures();
};

// --- the supplier image mouse ----------------------------------------------------------------------------------

void TestSupplierImageMouse::supplierImageMouse()
{
    m_imageMouse = std::make_unique<SimSupplierImageMouse>();
    m_imageMouse->setImageByte(39, 0);
    QVERIFY(m_imageMouse->plug(m_bus->bus()));
    auto* device = qobject_cast<HDeviceKinloch_Hollis*>(create(DeviceIds::kKinlochHollis));
    QVERIFY(device);
    Platform::clearRecordedSleeps();

    // Opening: the image is read whole, then written back in light mode 3.
    QVERIFY(device->initDevice());
    QCOMPARE(m_imageMouse->readRequests(), 1);
    QCOMPARE(m_imageMouse->received().first().left(4), hex("04a00101"));
    QCOMPARE(m_imageMouse->received().first().size(), 64);
    QCOMPARE(m_imageMouse->writtenPages().size(), 2);
    QCOMPARE(m_imageMouse->lightMode(), 3);
    QCOMPARE(m_imageMouse->lightAttribute(), 0x7F);
    QCOMPARE(m_imageMouse->lightBrightness(), 5);
    QCOMPARE(m_imageMouse->lightSpeed(), 2);
    QCOMPARE(int(m_imageMouse->imageByte(3)), 2);
    QCOMPARE(int(m_imageMouse->imageByte(67)), 2);
    QCOMPARE(Platform::recordedSleeps(), (QList<int>{100, 100, 100, 100, 100}));
    QCOMPARE(device->getFwVersion(), 0x0210);
    QVERIFY(device->getLayout()->isEmpty());

    // Modes 6 and 1.
    QVERIFY(device->setLightModel(6, 0));
    QCOMPARE((QList<int>{m_imageMouse->lightMode(), m_imageMouse->lightAttribute(), m_imageMouse->lightSpeed()}),
             (QList<int>{6, 0x7F, 0}));
    QVERIFY(device->setLightModel(1, 0));
    QCOMPARE((QList<int>{m_imageMouse->lightMode(), m_imageMouse->lightAttribute(), m_imageMouse->lightBrightness()}),
             (QList<int>{1, 1, 10}));

    // Byte 40 = 1 asks for key entry 9 as the fire button and the saved stage; 0 and 2 leave the entry alone.
    m_imageMouse->setImageByte(40, 1);
    m_imageMouse->setImageByte(7, 4);
    QVERIFY(device->readFile());
    QVERIFY(device->setLightModel(2, 0));
    QCOMPARE(m_imageMouse->keyEntry(9), hex("b902000000"));
    QCOMPARE(int(m_imageMouse->imageByte(40)), 2);
    QCOMPARE(int(m_imageMouse->imageByte(7)), 4);
    for (int flag : {0, 2}) {
        m_imageMouse->setImageByte(40, quint8(flag));
        m_imageMouse->setImageByte(116, 0x11);
        QVERIFY(device->readFile());
        QVERIFY(device->setLightModel(4, 0));
        QCOMPARE(int(m_imageMouse->imageByte(116)), 0x11);
        QCOMPARE(int(m_imageMouse->imageByte(40)), flag);
    }

    // Every other operation leaves the mouse alone.
    m_imageMouse->clearLog();
    QCOMPARE(device->getDpiIndex(), -1);
    QCOMPARE(device->getReportRate(), -1);
    QCOMPARE(device->getLightModel(0), -1);
    QCOMPARE(device->getLightSpeed(0), -1);
    QCOMPARE(device->getLightBrightness(0), -1);
    QVERIFY(device->getDpiList().isEmpty());
    QVERIFY(device->getRGB(0).isEmpty());
    QVERIFY(device->getKeys().isEmpty());
    QVERIFY(!device->setDpiIndex(1));
    QVERIFY(!device->setDpiList({400}));
    QVERIFY(!device->setReportRate(1));
    QVERIFY(!device->setLightSpeed(1, 0));
    QVERIFY(!device->setLightBrightness(1, 0));
    QVERIFY(!device->setRGB({{"r", 1}, {"g", 1}, {"b", 1}}, 0));
    QVERIFY(!device->setKeyFunction(KKey(1), KKeyFunction(KFuncMouseLeft), 0, 0, QVariant()));
    QCOMPARE(device->setMacro(false, MacroPlayCycles, keyEvents(2), 1, 1), -1);
    int slot = 0;
    QVERIFY(!device->checkMacroId(1, &slot));
    QVERIFY(!device->checkLeftKey(1));
    QVector<KMacroItem> items = keyEvents(2);
    QVERIFY(!device->macroFilter(items, &slot));
    QVERIFY(device->getMacro(items, KKey(1)));
    QCOMPARE(items, keyEvents(2));
    QCOMPARE(device->getMouseConfig(QJsonObject()), 0);
    QVERIFY(m_imageMouse->received().isEmpty());
}

void TestSupplierImageMouse::supplierImageFailures()
{
    // The image read fails at opening: the mouse opens, but no image of zeros is written.
    m_imageMouse = std::make_unique<SimSupplierImageMouse>();
    QVERIFY(m_imageMouse->plug(m_bus->bus()));
    auto* device = qobject_cast<HDeviceKinloch_Hollis*>(create(DeviceIds::kKinlochHollis));
    QVERIFY(device);
    m_imageMouse->failRead();
    const QByteArray factory = m_imageMouse->image();
    QVERIFY(device->initDevice());
    QCOMPARE(m_imageMouse->readRequests(), 1);
    QVERIFY(m_imageMouse->writtenPages().isEmpty());
    QVERIFY(!device->setLightModel(2, 0));
    QVERIFY(m_imageMouse->writtenPages().isEmpty());
    QCOMPARE(m_imageMouse->image(), factory);

    // Once read, a failed first page stops the write; a failed second leaves the first on the mouse.
    QVERIFY(device->readFile());
    m_imageMouse->clearLog();
    m_imageMouse->failWrite(0);
    QVERIFY(!device->setLightModel(2, 0));
    QVERIFY(m_imageMouse->writtenPages().isEmpty());
    m_imageMouse->clearLog();
    m_imageMouse->clearFaults();
    m_imageMouse->failWrite(1);
    QVERIFY(!device->setLightModel(5, 0));
    QCOMPARE(m_imageMouse->writtenPages().size(), 1);
    // The object keeps the image the mouse acknowledged.
    QCOMPARE(int(quint8(device->image().at(37))), 0);

    // No mouse: the opening fails at once, and nothing is read.
    cleanup();
    init();
    auto* absent = qobject_cast<HDeviceKinloch_Hollis*>(create(DeviceIds::kKinlochHollis));
    QVERIFY(absent);
    Platform::clearRecordedSleeps();
    QVERIFY(!absent->initDevice());
    QCOMPARE(Platform::recordedSleeps(), QList<int>{});
    QVERIFY(!absent->readFile());
    QVERIFY(!absent->setLightModel(3, 0));
}

QTEST_MAIN(TestSupplierImageMouse)
#include "tst_supplierimagemouse.moc"
