// The feature-report mice's transport: opening, the command table and its pacing, every getter's answer when
// the mouse does not reply, and a simulated run of each model.

#include "FeatureReportMouseFixture.h"

using namespace FeatureReportMouseTesting;

class TestDunmorTransport : public QObject, private FeatureReportMouseFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every slot and every data row, so each row
    // starts from a fresh fixture.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void opening();
    void commandTable_data();
    void commandTable();
    void getterFallbacks_data();
    void getterFallbacks();
    void simulatedRun_data();
    void simulatedRun();
};

// --- opening and the command table -------------------------------------------------------------------------

void TestDunmorTransport::opening()
{
    // No mouse: the opening fails at once (nothing of the mouse is there to wait for), and every operation fails
    // without touching anything.
    auto* absent = qobject_cast<KDeviceDunmor*>(create(DeviceIds::kDunmor));
    // create builds the device object even with nothing plugged, and the cast checks that it is
    // the Dunmor class before any call is made on it.
    QVERIFY(absent);
    // The recorded sleeps are cleared here so that the comparison two lines down sees only what
    // the failing initDevice records.
    Platform::clearRecordedSleeps();
    QVERIFY(!absent->initDevice());
    // An empty list shows that the failing open made no paced waits at all.
    QCOMPARE(Platform::recordedSleeps(), QList<int>{});
    QVERIFY(!absent->setReportRate(1));
    // With no channel open, the firmware getter answers 0 instead of reporting an error.
    QCOMPARE(absent->getFwVersion(), 0);

    // Plugged: opening again replaces the channel; the mouse is reached on its vendor collection.
    m_mouse = std::make_unique<Sim>(DeviceIds::kDunmor);
    // plug attaches the simulated mouse to the fixture's bus; only after this can initDevice find
    // it.
    QVERIFY(m_mouse->plug(m_bus->bus()));
    QVERIFY(absent->initDevice());
    // A second initDevice on an already open device must also succeed, because it replaces the
    // channel rather than refusing.
    QVERIFY(absent->initDevice());
    // 0x0105 is the firmware the simulator answers, so reading it proves that the reopened channel
    // reaches the mouse.
    QCOMPARE(absent->getFwVersion(), 0x0105);
    QCOMPARE(absent->getMacroBufferSize(), 1024);
    // The profile answer is compared as an int because getMouseConfig returns int, and
    // ProfileNotHandled is an enum value of KBaseDevice.
    QCOMPARE(absent->getMouseConfig(QJsonObject()), int(KBaseDevice::ProfileNotHandled));
    QCOMPARE(absent->getConfigByte(), -1);
    QVERIFY(!absent->writeImageToMouse());
}

// Each row gives an operation name, the exact commands the mouse must log for it, and the exact
// sleeps recorded while it runs, so any change to the pacing breaks its row.
void TestDunmorTransport::commandTable_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QList<int>>("sleeps");

    // Most single-command reads in this table record three sleeps of 10; the DPI list read records
    // five and the button read records seven.
    const QList<int> query{10, 10, 10};
    QTest::newRow("firmware") << "fw" << QList<QByteArray>{command("80")} << query;
    QTest::newRow("report rate") << "rate" << QList<QByteArray>{command("81")} << query;
    QTest::newRow("DPI stage") << "stage" << QList<QByteArray>{command("8b01")} << query;
    // The DPI list and button reads log a single command yet record more sleeps than the other
    // reads.
    QTest::newRow("DPI list") << "dpiList" << QList<QByteArray>{command("9101")} << QList<int>{10, 10, 10, 10, 10};
    QTest::newRow("light mode") << "lightMode" << QList<QByteArray>{command("8d01")} << query;
    QTest::newRow("light speed") << "lightSpeed" << QList<QByteArray>{command("8d01")} << query;
    QTest::newRow("brightness") << "brightness" << QList<QByteArray>{command("8d01")} << query;
    QTest::newRow("colour") << "rgb" << QList<QByteArray>{command("8c01")} << query;
    QTest::newRow("buttons") << "keys" << QList<QByteArray>{command("9201")} << QList<int>{10, 10, 10, 10, 10, 10, 10};
    QTest::newRow("set report rate") << "setRate" << QList<QByteArray>{command("0104")} << QList<int>{10};
    QTest::newRow("set DPI stage") << "setStage" << QList<QByteArray>{command("0b0103")} << QList<int>{10};
    QTest::newRow("set DPI list") << "setDpiList" << QList<QByteArray>{command("11010710")} << QList<int>{10, 10};
    // The light command, then the report rate read and written back as read (1 ms).
    QTest::newRow("set light mode 4")
        << "setLightMode" << QList<QByteArray>{command("0d01030203"), command("81"), command("0101")}
        << QList<int>{10, 10, 10, 10, 10};
    // The current effect is read first (mode 3 = effect 1, brightness 5 kept).
    QTest::newRow("set light speed")
        << "setLightSpeed" << QList<QByteArray>{command("8d01"), command("0d01010501")} << QList<int>{10, 10, 10, 10};
    QTest::newRow("set brightness") << "setBrightness" << QList<QByteArray>{command("0d01010901")} << QList<int>{10};
    // Green, red, blue.
    QTest::newRow("set colour") << "setRgb" << QList<QByteArray>{command("0c01020103")} << QList<int>{10};
    QTest::newRow("set button") << "setKey" << QList<QByteArray>{command("12010040")} << QList<int>{10, 10, 10};
    // The macro write logs one command but records 33 sleeps, so the sleep list is built in a
    // loop.
    QList<int> macroSleeps;
    for (int i = 0; i < 33; ++i)
        macroSleeps << 10;
    QTest::newRow("set macro") << "setMacro" << QList<QByteArray>{command("13010202")} << macroSleeps;
}

// The row's operation is looked up in a name-to-lambda map and run; then the mouse's command log
// and the recorded sleeps are compared with the row.
void TestDunmorTransport::commandTable()
{
    QFETCH(QString, operation);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QList<int>, sleeps);
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    // setKey needs the key slots to be read first; the log and the sleeps are then cleared so that
    // the row lists only the write's own traffic.
    if (operation == QLatin1String("setKey")) {
        // The slots are known once read: the write sends nothing else.
        QVERIFY(!device->getKeys().isEmpty());
        m_mouse->clearLog();
        Platform::clearRecordedSleeps();
    }
    // Each lambda both calls the device and checks its answer or the simulated mouse's state, so a
    // wrong value fails the row even when the commands match.
    const std::map<QString, std::function<bool()>> run{
        {QStringLiteral("fw"), [&] { return device->getFwVersion() == 0x0105; }},
        {QStringLiteral("rate"), [&] { return device->getReportRate() == 3; }},
        {QStringLiteral("stage"), [&] { return device->getDpiIndex() == 1; }},
        {QStringLiteral("dpiList"),
         [&] { return device->getDpiList() == QVector<int>({400, 800, 1600, 2400, 3200, 4800}); }},
        {QStringLiteral("lightMode"), [&] { return device->getLightModel(0) == 3; }},
        {QStringLiteral("lightSpeed"), [&] { return device->getLightSpeed(0) == 0; }},
        {QStringLiteral("brightness"), [&] { return device->getLightBrightness(0) == 5; }},
        {QStringLiteral("rgb"),
         [&] {
             // getRGB answers a map keyed "r", "g" and "b"; the simulated mouse starts as pure
             // red.
             return device->getRGB(0)
                 == QMap<QString, int>{{QStringLiteral("r"), 255}, {QStringLiteral("g"), 0}, {QStringLiteral("b"), 0}};
         }},
        {QStringLiteral("keys"), [&] { return device->getKeys().size() == 8; }},
        {QStringLiteral("setRate"), [&] { return device->setReportRate(1) && m_mouse->reportInterval() == 4; }},
        {QStringLiteral("setStage"), [&] { return device->setDpiIndex(3) && m_mouse->dpiStage() == 3; }},
        {QStringLiteral("setDpiList"),
         [&] { return device->setDpiList({400, 800}) && m_mouse->dpiValues() == QList<int>({400, 800}); }},
        {QStringLiteral("setLightMode"), [&] { return device->setLightModel(4, 0) && m_mouse->lightEffect() == 3; }},
        {QStringLiteral("setLightSpeed"), [&] { return device->setLightSpeed(6, 0); }},
        {QStringLiteral("setBrightness"), [&] { return device->setLightBrightness(9, 0); }},
        {QStringLiteral("setRgb"),
         [&] {
             return device->setRGB({{QStringLiteral("r"), 1}, {QStringLiteral("g"), 2}, {QStringLiteral("b"), 3}}, 0)
                 && m_mouse->colour() == QList<int>({1, 2, 3});
         }},
        {QStringLiteral("setKey"),
         [&] { return device->setKeyFunction(KKey(4), KKeyFunction(KFuncMouseForward), 0, 0, QVariant()); }},
        {QStringLiteral("setMacro"),
         [&] { return device->setMacro(false, MacroPlayCycles, {key(4, false), key(4, true)}, 1, 2) == 1; }},
    };
    // map::at throws for an unknown operation name, so a misspelled row stops the run instead of
    // passing silently.
    QVERIFY(run.at(operation)());
    QCOMPARE(m_mouse->commands(), commands);
    QCOMPARE(Platform::recordedSleeps(), sleeps);
}

// Each row gives the answer a getter falls back to when the mouse does not reply: numbers such as
// firmware answer 0, light and colour getters have per-zone defaults (zone 0 main, zone 1 wheel),
// and lists answer empty.
void TestDunmorTransport::getterFallbacks_data()
{
    QTest::addColumn<QString>("getter");
    QTest::addColumn<int>("zone");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("firmware") << "fw" << 0 << QVariant(0);
    QTest::newRow("stage") << "stage" << 0 << QVariant(0);
    QTest::newRow("rate") << "rate" << 0 << QVariant(0);
    QTest::newRow("light mode, main") << "lightMode" << 0 << QVariant(1);
    QTest::newRow("light mode, wheel") << "lightMode" << 1 << QVariant(2);
    QTest::newRow("speed") << "speed" << 0 << QVariant(0);
    QTest::newRow("brightness, main") << "brightness" << 0 << QVariant(6);
    QTest::newRow("brightness, wheel") << "brightness" << 1 << QVariant(2);
    QTest::newRow("colour, main") << "rgb" << 0 << QVariant(QVariantList{100, 100, 200});
    QTest::newRow("colour, wheel") << "rgb" << 1 << QVariant(QVariantList{150, 150, 0});
    QTest::newRow("DPI list") << "dpiList" << 0 << QVariant(QVariantList{});
    QTest::newRow("buttons") << "keys" << 0 << QVariant(QVariantList{});
}

void TestDunmorTransport::getterFallbacks()
{
    QFETCH(QString, getter);
    QFETCH(int, zone);
    QFETCH(QVariant, expected);
    KDeviceDunmor* device = open(DeviceIds::kDunmor);
    QVERIFY(device);
    // failReply is set before the getter runs, so the getter's exchange gets no answer.
    m_mouse->failReply(0);
    QVariant got;
    if (getter == QLatin1String("fw"))
        got = device->getFwVersion();
    else if (getter == QLatin1String("stage"))
        got = device->getDpiIndex();
    else if (getter == QLatin1String("rate"))
        got = device->getReportRate();
    else if (getter == QLatin1String("lightMode"))
        got = device->getLightModel(zone);
    else if (getter == QLatin1String("speed"))
        got = device->getLightSpeed(zone);
    else if (getter == QLatin1String("brightness"))
        got = device->getLightBrightness(zone);
    else if (getter == QLatin1String("rgb")) {
        const QMap<QString, int> rgb = device->getRGB(zone);
        // The map is flattened into r, g, b order so that it compares with the row's QVariantList.
        got = QVariantList{rgb.value("r"), rgb.value("g"), rgb.value("b")};
    } else if (getter == QLatin1String("dpiList")) {
        // The list getters are checked in place, then again after failPageRead makes a page not
        // arrive; got is set to the empty list only so that it passes the final compare.
        QVERIFY(device->getDpiList().isEmpty());
        // A page that does not come fails the same way.
        m_mouse->failPageRead();
        QVERIFY(device->getDpiList().isEmpty());
        got = QVariantList{};
    } else if (getter == QLatin1String("keys")) {
        QVERIFY(device->getKeys().isEmpty());
        m_mouse->failPageRead();
        QVERIFY(device->getKeys().isEmpty());
        got = QVariantList{};
    }
    QCOMPARE(got, expected);
    // The next exchange is whole again: nothing left over from the failed one.
    QCOMPARE(device->getDpiList(), QVector<int>({400, 800, 1600, 2400, 3200, 4800}));
}

// --- a simulated run ----------------------------------------------------------------------------------------

void TestDunmorTransport::simulatedRun_data()
{
    // Each row names a simulation and the product id it must serve.
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint16>("pid");
    QTest::newRow("root") << "DUNMOR" << DeviceIds::kDunmor;
    QTest::newRow("model") << "garrick" << DeviceIds::kGarrick;
    QTest::newRow("Kinloch") << "KINLOCH" << DeviceIds::kKinloch;
    QTest::newRow("image mouse") << "KINLOCH_Hollis" << DeviceIds::kKinlochHollis;
}

void TestDunmorTransport::simulatedRun()
{
    QFETCH(QString, name);
    QFETCH(quint16, pid);
    // The simulation plugs the family's emulator; the class opens it and reads the model's own layout.
    QVERIFY(setupSimulation(name));
    QVERIFY(simulatedProductIds().contains(pid));
    // These ids are listed by the simulation but not served by DeviceFactory, yet create still
    // builds a device for each of them.
    QVERIFY(!DeviceFactory::serves(pid));
    KBaseDevice* device = create(pid);
    QVERIFY(device);
    QVERIFY(device->initDevice());
    // The image mouse has an empty layout and its own firmware 0x0210, so its row ends after those
    // two checks.
    if (pid == DeviceIds::kKinlochHollis) {
        QVERIFY(device->getLayout()->isEmpty());
        QCOMPARE(device->getFwVersion(), 0x0210);
        return;
    }
    // Other models take deviceName from their layout, which must equal the model name DeviceIds
    // holds for that pid.
    QCOMPARE(device->getLayout()->value("deviceName").toString(), QString::fromLatin1(DeviceIds::find(pid)->model));
    QCOMPARE(device->getFwVersion(), 0x0105);
    QCOMPARE(device->getDpiList().size(), 6);
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDunmorTransport)
#include "tst_dunmortransport.moc"
