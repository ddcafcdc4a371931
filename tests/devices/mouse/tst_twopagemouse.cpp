// The two-page mice (the root, its extended model and the locked variant) against the simulated two-page
// mouse: transport and pacing, DPI codes, setters, key codes, macros, whole profiles and the variant's stage
// reports. Sleeps are recorded, not slept; the emulator decodes what it receives.

#include "LogCapture.h"
#include "MouseFamilyFixture.h"

#include "common/DeviceIds.h"
#include "devices/mouse/twopage/FDeviceDunmor_Hollis.h"
#include "devices/mouse/twopage/HDeviceHarlo_Hollis.h"
#include "devices/mouse/twopage/HDeviceUlverd.h"
#include "devices/mouse/twopage/HDeviceUlverd_LOW.h"
#include "devices/mouse/twopage/UlverdKeyCodec.h"
#include "devices/mouse/twopage/UlverdMacro.h"
#include "hid/DeviceFactory.h"
#include "hid/HDeviceManager.h"
#include "hid/khid/KUSBDevice.h"
#include "models/device/KDpiModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/device/KReportModel.h"
#include "platform/sys/PlatformTime.h"
#include "sim/SimulationSetup.h"
#include "sim/mouse/twopage/SimTwoPageMouse.h"
#include "TestWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

using Sim = SimTwoPageMouse;

namespace {

using Fixture = MouseFamilyFixture;
using MouseTestData::button;
using MouseTestData::delay;
using MouseTestData::move;

// Runs the two-page mouse classes (the root, its extended model and the locked variant with its
// model) against a simulated mouse plugged into a simulated bus, and checks both the bytes the
// emulator decodes and the state the device object keeps. Each test calls open(), which plugs a
// fresh simulator and opens the device through the fixture; cleanup() removes the device by
// product id and destroys the simulator before the fixture. Data-driven tests pair a _data slot
// with a row per case and QFETCH the columns back in order. The helpers above the class build
// keyboard macro items, macro values and a full profile object; key() makes one keyboard key item
// with the given usage and up flag, always with the text "A".
KMacroItem key(int usage, bool up) { return KMacroItem(KMacroItem::KeyboardKey, usage, 0, up, QStringLiteral("A")); }

// n keyboard events, two bytes each in the root's string.
QVector<KMacroItem> keyEvents(int n)
{
    // Usages cycle through 4..23, and every odd-numbered event is a release, so events alternate
    // press and release.
    QVector<KMacroItem> items;
    for (int i = 0; i < n; ++i)
        items << key(4 + i % 20, i % 2 == 1);
    return items;
}

QJsonObject macroValue(const QVector<KMacroItem>& items, const QString& name)
{
    // Forwards to the shared helper with 1 and 2; profileApplies later finds the 2 as the key
    // entry's repeat count.
    return MouseTestData::macroValue(items, name, 1, 2);
}

QJsonObject baseProfile()
{
    // Seven stages, the count every two-page setDpiList row below also uses.
    const QJsonArray stages = MouseTestData::dpiStages({400, 800, 1600, 2400, 3200, 4800, 6200});
    QJsonArray light;
    // One light entry per mode index 0..9, all with speed 2, brightness 3 and colour "102030", so
    // any light mode the profile picks finds its element; profileApplies reads the colour back as
    // 0x10, 0x20, 0x30.
    for (int i = 0; i < 10; ++i)
        light << QJsonObject{{QStringLiteral("model"), i}, {QStringLiteral("speed"), 2},
                             {QStringLiteral("brightness"), 3}, {QStringLiteral("colors"), QJsonArray{"102030"}}};
    // Report index 2, DPI stage 1 and light mode 4, with an empty key list that tests replace with
    // their own buttons.
    return QJsonObject{
        {QStringLiteral("report"), QJsonObject{{QStringLiteral("index"), 2}}},
        {QStringLiteral("dpi"), QJsonObject{{QStringLiteral("currentIndex"), 1}, {QStringLiteral("dpiValue"), stages}}},
        {QStringLiteral("lightModel"), QJsonObject{{QStringLiteral("index"), 4}}},
        {QStringLiteral("light"), light},
        {QStringLiteral("key"), QJsonArray{}},
    };
}

} // namespace

// Every test uses the members set by init() and open(); none of them survives past cleanup().
class TestTwoPageMouse : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opening();
    void transport_data();
    void transport();
    void silentAndFailingDevice_data();
    void silentAndFailingDevice();
    void dpiTables();
    void setterRanges_data();
    void setterRanges();
    void dpiList_data();
    void dpiList();
    void keyCodes_data();
    void keyCodes();
    void keyDecoding();
    void everyFunction();
    void macroPackets_data();
    void macroPackets();
    void macroEvents();
    void macroRefusals();
    void macroSlots();
    void macroFilter();
    void profileApplies();
    void profileRefusals_data();
    void profileRefusals();
    void profileDeviceFailure();
    void variantProfile();
    void variantInterrupts();
    void reportDuringWrite();
    void simulatedRun_data();
    void simulatedRun();

private:
    // Returns null when the simulator cannot be plugged or the fixture cannot open the device;
    // otherwise the device with the simulator's log and the recorded sleeps both cleared.
    HDeviceUlverd* open(quint16 pid);

    // Owns the bus, services and models; the raw pointers below are taken from it in init() and
    // are only valid until it is reset.
    std::unique_ptr<Fixture> m_fixture;
    // Recreated by open() for each device; some tests reset it early so a new one can be plugged.
    std::unique_ptr<Sim> m_mouse;
    SimBusFixture* m_bus = nullptr;
    RecordingServices* m_services = nullptr;
    KDpiModel* m_dpi = nullptr;
    KReportModel* m_report = nullptr;
    KLightModel* m_light = nullptr;
    // Set by open() or directly in opening(); cleanup() removes it from the fixture by its product
    // id, so it must name a device the fixture knows.
    HDeviceUlverd* m_device = nullptr;
};

void TestTwoPageMouse::init()
{
    // All three models are requested because the profile tests check that the report, DPI and
    // light models follow an applied profile.
    m_fixture = std::make_unique<Fixture>(Fixture::Dpi | Fixture::Report | Fixture::Light);
    m_bus = m_fixture->bus();
    m_services = m_fixture->services();
    m_dpi = m_fixture->dpi();
    m_report = m_fixture->report();
    m_light = m_fixture->light();
}

void TestTwoPageMouse::cleanup()
{
    // The device is removed while the simulator and fixture still exist; only then are they
    // destroyed, simulator first.
    if (m_device)
        m_fixture->removeDevice(m_device->productId());
    m_device = nullptr;
    m_mouse.reset();
    m_fixture.reset();
}

HDeviceUlverd* TestTwoPageMouse::open(quint16 pid)
{
    // The dialect comes from the product id, so the locked variants get the locked simulator
    // without each test asking for it.
    m_mouse = std::make_unique<Sim>(pid, Sim::dialectOf(pid));
    // The extended model is simulated with DPI table A; the other models keep the simulator's
    // default table.
    if (pid == DeviceIds::kUlverdLow)
        m_mouse->setDpiTable(Sim::DpiTable::A);
    if (!m_mouse->plug(m_bus->bus()))
        return nullptr;
    m_device = m_fixture->openDevice<HDeviceUlverd>(pid);
    if (!m_device)
        return nullptr;
    // Clearing here keeps the traffic and sleeps of opening out of every test's counts, so a test
    // that sees an empty received() knows its own call sent nothing.
    m_mouse->clearLog();
    Platform::clearRecordedSleeps();
    return m_device;
}

// --- opening and transport -----------------------------------------------------------------------------------

void TestTwoPageMouse::opening()
{
    // No mouse: five attempts, 1000 ms apart.
    QVERIFY(HDeviceManager::instance()->createDevice(DeviceIds::kUlverd));
    // No simulator is plugged yet, so the device object exists but has no mouse behind it.
    auto* absent = qobject_cast<HDeviceUlverd*>(HDeviceManager::instance()->getDevice(DeviceIds::kUlverd));
    QVERIFY(absent);
    Platform::clearRecordedSleeps();
    QVERIFY(!absent->initDevice());
    // Five attempts give four 1000 ms waits: no wait follows the last failure.
    QCOMPARE(Platform::recordedSleeps(), (QList<int>{1000, 1000, 1000, 1000}));
    QVERIFY(!absent->readData());

    // Opening again replaces the channel and reads the image again.
    m_device = absent;
    // The failed object is reused as m_device so cleanup() removes it; opening it twice must read
    // the image twice.
    m_mouse = std::make_unique<Sim>(DeviceIds::kUlverd, Sim::Dialect::Root);
    QVERIFY(m_mouse->plug(m_bus->bus()));
    QVERIFY(absent->initDevice());
    QVERIFY(absent->initDevice());
    QCOMPARE(m_mouse->readRequests(), 2);

    // The variant: a first read that fails shows the warning and still opens; the reader runs either way.
    cleanup();
    init();
    m_mouse = std::make_unique<Sim>(DeviceIds::kHarloHollis, Sim::Dialect::Locked);
    QVERIFY(m_mouse->plug(m_bus->bus()));
    // The first reply is withheld, so the initial image read fails.
    m_mouse->dropReplyTo(0);
    QVERIFY(HDeviceManager::instance()->createDevice(DeviceIds::kHarloHollis));
    m_device = qobject_cast<HDeviceUlverd*>(HDeviceManager::instance()->getDevice(DeviceIds::kHarloHollis));
    QVERIFY(m_device);
    QVERIFY(m_device->initDevice());
    // The warning shown is warning 0, and initDevice still returns true.
    QCOMPARE(m_services->warnings, (QList<int>{0}));
    // The interrupt reader has started when some read is blocked on the bus waiting for a report.
    QVERIFY(QTest::qWaitFor([this] { return m_bus->bus()->blockedReads() > 0; }, TestWait::kBoundMs));
}


void TestTwoPageMouse::transport_data()
{
    QTest::addColumn<quint16>("pid");
    QTest::addColumn<int>("pacing");
    QTest::addColumn<int>("flagSent");  // image byte 40 on the way back, read as 1
    // The root and extended model pace each page at 100 ms and send byte 40 back as 2; the locked
    // variants pace at 300 ms and send it as 0.
    QTest::newRow("root") << DeviceIds::kUlverd << 100 << 2;
    QTest::newRow("extended") << DeviceIds::kUlverdLow << 100 << 2;
    QTest::newRow("variant") << DeviceIds::kHarloHollis << 300 << 0;
    QTest::newRow("variant model") << DeviceIds::kDunmorHollis << 300 << 0;
}

void TestTwoPageMouse::transport()
{
    QFETCH(quint16, pid);
    QFETCH(int, pacing);
    QFETCH(int, flagSent);
    HDeviceUlverd* device = open(pid);
    QVERIFY(device);
    // After opening, the device's copy of the image equals the simulator's image byte for byte.
    QCOMPARE(device->image(), m_mouse->image());
    QCOMPARE(device->getFwVersion(), 0x0103);
    QVERIFY(!device->getLayout()->isEmpty());

    // A read: the request, then two pages, each after the pacing.
    QVERIFY(device->readData());
    // Only the first four bytes of the read request are compared.
    QCOMPARE(m_mouse->received().first().left(4), QByteArray::fromHex("04a00101"));
    // A read waits once before each of its two pages, and a write (below) waits twice per page.
    QCOMPARE(Platform::recordedSleeps(), (QList<int>{pacing, pacing}));

    // A write: both pages with their direction bytes; byte 40 follows the model's rule.
    Platform::clearRecordedSleeps();
    const QByteArray before = m_mouse->image();
    QVERIFY(device->setReportRate(1));
    QCOMPARE(Platform::recordedSleeps(), (QList<int>{pacing, pacing, pacing, pacing}));
    const QList<QByteArray> pages = m_mouse->writtenPages();
    QCOMPARE(pages.size(), 2);
    const QByteArray sent = pages.at(0) + pages.at(1);
    // Pages are 64 bytes, so offsets 3 and 67 are byte 3 of page 1 and of page 2; both carry 2 on
    // the way to the mouse.
    QCOMPARE(int(quint8(sent.at(3))), 2);
    QCOMPARE(int(quint8(sent.at(67))), 2);
    // Image byte 40 is sent as flagSent whatever the image held.
    QCOMPARE(int(quint8(sent.at(40))), flagSent);
    QCOMPARE(int(sent.at(33)), 1);
    // Besides the two direction bytes, byte 33 (the report rate just set) and byte 40, the write
    // must resend every byte exactly as read.
    for (int i = 0; i < sent.size(); ++i) {
        if (i != 3 && i != 33 && i != 40 && i != 67)
            QVERIFY2(sent.at(i) == before.at(i), qPrintable(QString::number(i)));
    }
    // After a successful write the device's copy holds exactly the bytes that were sent.
    QCOMPARE(device->image(), sent);

    // A flag byte of 0 or 2 travels back unchanged on the root.
    if (flagSent == 2) {
        // The simulator's byte 40 is set to 0 and read back, to check the root sends that 0 on the
        // next write instead of replacing it with 2.
        m_mouse->setImageByte(40, 0);
        QVERIFY(device->readData());
        QVERIFY(device->setReportRate(2));
        // Page index 2 is the first page of the second write, since writtenPages() still holds the
        // first write's two pages.
        QCOMPARE(int(m_mouse->writtenPages().at(2).at(40)), 0);
    }
}

void TestTwoPageMouse::silentAndFailingDevice_data()
{
    QTest::addColumn<int>("step");    // 0 page 1, 1 its acknowledgement, 2 page 2, 3 its acknowledgement
    QTest::newRow("page 1 fails") << 0;
    QTest::newRow("no acknowledgement of page 1") << 1;
    QTest::newRow("page 2 fails") << 2;
    QTest::newRow("no acknowledgement of page 2") << 3;
}

void TestTwoPageMouse::silentAndFailingDevice()
{
    QFETCH(int, step);
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    const QByteArray before = device->image();
    // Each row breaks a different step: a failed report never reaches the mouse, while a dropped
    // reply leaves the page sent but unacknowledged.
    if (step == 0)
        m_mouse->failReport(0);
    else if (step == 1)
        m_mouse->dropReplyTo(0);
    else if (step == 2)
        m_mouse->failReport(1);
    else
        m_mouse->dropReplyTo(1);
    // Any of the four faults makes the whole write fail.
    QVERIFY(!device->setReportRate(0));
    // The refused edit does not stay in the copy, so the next edit does not carry it.
    QCOMPARE(device->image(), before);
    QCOMPARE(device->getReportRate(), int(before.at(33)));
    // With the faults cleared, a different setter writes successfully; the mouse's report rate
    // must still be the original, proving the refused rate was not resent with it.
    m_mouse->clearFaults();
    QVERIFY(device->setLightBrightness(4, 0));
    QCOMPARE(m_mouse->reportRate(), int(before.at(33)));

    // A mouse that stops answering fails the read (its reads are bounded: one waiting for ever would hang here).
    m_bus->bus()->setNeverAnswer(m_mouse->busDeviceId(), true);
    // setNeverAnswer on the line above makes the simulator stop replying, so readData must give up
    // and return false.
    QVERIFY(!device->readData());
}

// --- DPI codes ------------------------------------------------------------------------------------------------

void TestTwoPageMouse::dpiTables()
{
    // A fresh object starts on table A and switches tables only when it looks up a code that only
    // table B has.
    HDeviceUlverd root;
    QCOMPARE(root.dpiValueToCode(400), quint8(9));     // table A
    QCOMPARE(root.dpiCodeToValue(9), 400);
    QCOMPARE(root.dpiValueToCode(250), quint8(0));
    QCOMPARE(root.dpiCodeToValue(0), -1);
    QCOMPARE(root.dpiValueToCode(6400), quint8(0));    // not the extended model
    // 8 is only in table B: from then on B answers both ways.
    QCOMPARE(root.dpiCodeToValue(8), 400);
    QCOMPARE(root.dpiValueToCode(400), quint8(8));
    QCOMPARE(root.dpiCodeToValue(9), -1);
    QCOMPARE(root.dpiValueToCode(3000), quint8(67));

    // A new object, so no earlier lookup has switched its table.
    HDeviceUlverd byValue;
    // A value with no code in the current table answers 0 and leaves the table as it is.
    QCOMPARE(byValue.dpiValueToCode(250), quint8(0));  // a miss does not switch
    QCOMPARE(byValue.dpiCodeToValue(69), 3000);

    // The extended model's table reaches values the root's table does not, such as 12400 and 6400;
    // 6500 has no code.
    HDeviceUlverd_LOW low;
    QCOMPARE(low.dpiValueToCode(12400), quint8(219));
    QCOMPARE(low.dpiCodeToValue(148), 6400);
    QCOMPARE(low.dpiValueToCode(6500), quint8(0));

    // The variant has its own table: 200 and 250 have no code there.
    HDeviceHarlo_Hollis variant;
    QCOMPARE(variant.dpiValueToCode(200), quint8(0));
    QCOMPARE(variant.dpiValueToCode(6200), quint8(60));
    QCOMPARE(variant.dpiCodeToValue(6), 800);
    QCOMPARE(variant.dpiValueToCode(250), quint8(0));
}

// --- setters ------------------------------------------------------------------------------------------------

void TestTwoPageMouse::setterRanges_data()
{
    QTest::addColumn<quint16>("pid");
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("imageByte");
    QTest::addColumn<int>("stored");
    const quint16 root = DeviceIds::kUlverd;
    const quint16 variant = DeviceIds::kHarloHollis;
    // Each pair of rows puts the highest accepted value next to the first refused one; stored is
    // the simulator's byte after the write and only matters for accepted rows.
    QTest::newRow("root report 3") << root << "report" << 3 << true << 33 << 3;
    QTest::newRow("root report 4") << root << "report" << 4 << false << 33 << 0;
    QTest::newRow("root mode 9") << root << "mode" << 9 << true << 37 << 9;
    QTest::newRow("root mode 10") << root << "mode" << 10 << false << 37 << 0;
    QTest::newRow("root speed 2") << root << "speed" << 2 << true << 38 << 2;
    QTest::newRow("root speed 3") << root << "speed" << 3 << false << 38 << 0;
    QTest::newRow("root brightness 10") << root << "brightness" << 10 << true << 39 << 10;
    QTest::newRow("root brightness 11") << root << "brightness" << 11 << false << 39 << 0;
    QTest::newRow("root stage 6") << root << "stage" << 6 << true << 7 << 6;
    QTest::newRow("root stage 7") << root << "stage" << 7 << false << 7 << 0;
    QTest::newRow("root stage -1") << root << "stage" << -1 << false << 7 << 0;
    QTest::newRow("root stage 263") << root << "stage" << 263 << false << 7 << 0;
    QTest::newRow("variant report 3") << variant << "report" << 3 << true << 33 << 3;
    QTest::newRow("variant mode 5") << variant << "mode" << 5 << true << 37 << 5;
    QTest::newRow("variant mode 6") << variant << "mode" << 6 << false << 37 << 0;
    // The variant stores speed inverted (byte = 4 minus speed): speed 0 becomes 4 and speed 4
    // becomes 0, while getLightSpeed still answers the speed given.
    QTest::newRow("variant speed 0") << variant << "speed" << 0 << true << 38 << 4;
    QTest::newRow("variant speed 4") << variant << "speed" << 4 << true << 38 << 0;
    QTest::newRow("variant speed 5") << variant << "speed" << 5 << false << 38 << 0;
    QTest::newRow("variant brightness 4") << variant << "brightness" << 4 << true << 39 << 4;
    QTest::newRow("variant brightness 5") << variant << "brightness" << 5 << false << 39 << 0;
}

void TestTwoPageMouse::setterRanges()
{
    QFETCH(quint16, pid);
    QFETCH(QString, setter);
    QFETCH(int, value);
    QFETCH(bool, taken);
    QFETCH(int, imageByte);
    QFETCH(int, stored);
    HDeviceUlverd* device = open(pid);
    QVERIFY(device);
    bool ok = false;
    if (setter == "report")
        ok = device->setReportRate(value);
    else if (setter == "mode")
        ok = device->setLightModel(value, 0);
    else if (setter == "speed")
        ok = device->setLightSpeed(value, 0);
    else if (setter == "brightness")
        ok = device->setLightBrightness(value, 0);
    else
        ok = device->setDpiIndex(value);
    QCOMPARE(ok, taken);
    if (!taken) {
        QVERIFY(m_mouse->received().isEmpty());
        return;
    }
    // The byte is read from the simulator's image, so it shows what actually reached the mouse.
    QCOMPARE(int(m_mouse->imageByte(imageByte)), stored);
    if (setter == "speed")
        QCOMPARE(device->getLightSpeed(0), value);
    if (setter == "mode") {
        const int attribute = pid == DeviceIds::kUlverd ? 0 : 0;  // modes 9 and 5 both have attribute 0
        QCOMPARE(int(m_mouse->imageByte(41)), attribute);
    }
}

void TestTwoPageMouse::dpiList_data()
{
    QTest::addColumn<quint16>("pid");
    QTest::addColumn<QVector<bool>>("enable");
    QTest::addColumn<QVector<int>>("values");
    QTest::addColumn<int>("currentBefore");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QList<int>>("stored");
    // The same seven values are used in every accepted row, so only the switches and the current
    // stage change.
    const QVector<int> seven{400, 800, 1600, 2400, 3200, 4800, 6200};
    const QVector<bool> all(7, true);
    // Stages 0, 2, 4 and 5 on; the accepted rows store the enabled values first in order (400,
    // 1600, 3200, 4800), then the disabled ones (800, 2400, 6200), with mask 0x0F for the four
    // enabled stages.
    const QVector<bool> fourOn{true, false, true, false, true, true, false};
    QTest::newRow("all on, stage 5") << DeviceIds::kUlverd << all << seven << 5 << true << 2 << 0x7F
                                     << QList<int>{400, 800, 1600, 2400, 3200, 4800, 6200};
    // Stage 5 (4800) moves to place 3 in the reordered list, so the current stage becomes 3.
    QTest::newRow("three off, stage 5") << DeviceIds::kUlverd << fourOn << seven << 5 << true << 3 << 0x0F
                                        << QList<int>{400, 1600, 3200, 4800, 800, 2400, 6200};
    QTest::newRow("five off, stage 0: not beyond the last one on")
        << DeviceIds::kUlverd << QVector<bool>{true, true, false, false, false, false, false} << seven << 0 << true
        << 1 << 0x03 << QList<int>{400, 800, 1600, 2400, 3200, 4800, 6200};
    QTest::newRow("variant keeps a stage still on") << DeviceIds::kHarloHollis << fourOn << seven << 1 << true << 1
                                                    << 0x0F << QList<int>{400, 1600, 3200, 4800, 800, 2400, 6200};
    QTest::newRow("variant, stage beyond") << DeviceIds::kHarloHollis << fourOn << seven << 5 << true << 3 << 0x0F
                                           << QList<int>{400, 1600, 3200, 4800, 800, 2400, 6200};
    // The refused rows are eight values, a switch list of three for seven values, a value with no
    // code (250) and no stage switched on; each must send nothing.
    QTest::newRow("eight values") << DeviceIds::kUlverd << QVector<bool>(8, true) << (seven + QVector<int>{800}) << 1
                                  << false << 0 << 0 << QList<int>();
    QTest::newRow("short switch list") << DeviceIds::kUlverd << QVector<bool>(3, true) << seven << 1 << false << 0
                                       << 0 << QList<int>();
    QTest::newRow("250 has no code") << DeviceIds::kUlverd << all << QVector<int>{250, 800, 1600, 2400, 3200, 4800, 6200}
                                     << 1 << false << 0 << 0 << QList<int>();
    QTest::newRow("none on") << DeviceIds::kUlverd << QVector<bool>(7, false) << seven << 1 << false << 0 << 0
                             << QList<int>();
}

void TestTwoPageMouse::dpiList()
{
    QFETCH(quint16, pid);
    QFETCH(QVector<bool>, enable);
    QFETCH(QVector<int>, values);
    QFETCH(int, currentBefore);
    QFETCH(bool, taken);
    QFETCH(int, currentAfter);
    QFETCH(int, mask);
    QFETCH(QList<int>, stored);
    // The simulator is dropped first so the model's switches are set before open() plugs a new
    // mouse and opens the device.
    m_mouse.reset();
    // The device takes the enabled stages from the DPI model when it builds the list.
    m_dpi->setEnable(enable);
    HDeviceUlverd* device = open(pid);
    QVERIFY(device);
    // The current stage is set first so each row can check where it moves.
    QVERIFY(device->setDpiIndex(currentBefore));
    // Clearing the log again leaves only setDpiList's traffic for the emptiness check of refused
    // rows.
    m_mouse->clearLog();
    // The call's result must match the row, and a refused list sends nothing.
    QCOMPARE(device->setDpiList(values), taken);
    if (!taken) {
        QVERIFY(m_mouse->received().isEmpty());
        return;
    }
    // The stage, mask and stored values are read from the simulator, and the device's own list
    // must equal the stored order.
    QCOMPARE(m_mouse->dpiStage(), currentAfter);
    QCOMPARE(m_mouse->enableMask(), mask);
    QCOMPARE(m_mouse->dpiValues(), stored);
    QCOMPARE(device->getDpiList().toList(), stored);
}

// --- key codes ------------------------------------------------------------------------------------------------

void TestTwoPageMouse::keyCodes_data()
{
    QTest::addColumn<quint16>("pid");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("value2");
    QTest::addColumn<QByteArray>("code");  // empty: refused
    const quint16 root = DeviceIds::kUlverd;
    const quint16 variant = DeviceIds::kHarloHollis;
    // An empty hex string yields an empty code, which marks a row the device must refuse; value
    // and value2 default to 0.
    auto row = [](const char* name, quint16 pid, int key, int function, const char* hex, int value = 0,
                  int value2 = 0) {
        QTest::newRow(name) << pid << key << function << value << value2 << QByteArray::fromHex(hex);
    };
    // The root gives Left a different code on key 0 than on other keys; the variant's Left on key
    // 0 uses the code the root uses elsewhere.
    row("root Left on the left button", root, 0, 9, "f4010203");
    row("root Left elsewhere", root, 1, 9, "b0000000");
    row("root Forward", root, 2, 12, "b3000000");
    row("root Back", root, 2, 13, "b4000000");
    row("root volume up", root, 1, 24, "90000000");
    row("root show desktop", root, 1, 4, "9a000807");
    row("root fire", root, 1, 27, "b9020000");
    row("root sniper", root, 1, 26, "c2000404");
    row("root disable", root, 1, -1, "bf000000");
    row("root zoom in", root, 1, 7, "fc015700");
    row("root close window", root, 1, 1, "fc043d00");
    row("root Ctrl+Shift+A", root, 1, 47, "fc030400", 3, 4);
    row("root keyboard key", root, 1, 42, "04000000", 0, 4);
    row("root macro slot 5", root, 1, 29, "f3050001", 5);
    // DPI cycle, custom button 1, switch program, function 58 and any function on key 8 have no
    // root code.
    row("root DPI cycle", root, 1, 36, "");
    row("root custom button 1", root, 1, 14, "");
    row("root switch program", root, 1, 6, "");
    row("root 58", root, 1, 58, "");
    row("root key without entry", root, 8, 9, "");
    row("variant Left on the left button", variant, 0, 9, "b0000000");
    row("variant Forward", variant, 2, 12, "b4000000");
    row("variant Back", variant, 2, 13, "b3000000");
    row("variant DPI cycle", variant, 13, 36, "c1000000");
    row("variant keyboard key", variant, 1, 42, "fc000400", 0, 4);
    row("variant custom button 1", variant, 7, 14, "");
    row("variant DPI-", variant, 6, 40, "");  // no entry for key 6
}

void TestTwoPageMouse::keyCodes()
{
    QFETCH(quint16, pid);
    QFETCH(int, key);
    QFETCH(int, function);
    QFETCH(int, value);
    QFETCH(int, value2);
    QFETCH(QByteArray, code);
    HDeviceUlverd* device = open(pid);
    QVERIFY(device);
    const bool ok = device->setKeyFunction(KKey(key), KKeyFunction(function), value, value2, QVariant());
    // A function is accepted exactly when the row has a code.
    QCOMPARE(ok, !code.isEmpty());
    if (code.isEmpty()) {
        QVERIFY(m_mouse->received().isEmpty());
        return;
    }
    // Each accepted code is checked against the four code bytes and a zero trailer in the
    // simulator's entry for that key.
    const Sim::KeyEntry entry = m_mouse->keyEntry(key);
    QCOMPARE(entry.code, code);
    QCOMPARE(int(entry.trailer), 0);
    // The item the device answers decodes to the function again.
    const QMap<KKey, KKeyModelItem> keys = device->getKeys();
    // The decode check runs only for keys the device lists in getKeys().
    if (keys.contains(KKey(key)))
        QCOMPARE(keys.value(KKey(key)).getType(), function);
}

void TestTwoPageMouse::keyDecoding()
{
    HDeviceUlverd root;
    LogCapture log;
    const quint8 zero[4] = {0, 0, 0, 0};
    // An all-zero code on key 11 decodes to function 37 and logs a warning; on key 8 it decodes to
    // 0.
    QCOMPARE(root.transToItem(zero, 11).getType(), 37);
    QVERIFY(log.contains(QStringLiteral("[Warning] ulverd transToItem warning")));
    QCOMPARE(root.transToItem(zero, 8).getType(), 0);
    // The root's keyboard key, the usage alone, reads back as that key, its usage where a profile takes it.
    const quint8 usage[4] = {0x1B, 0, 0, 0};
    const KKeyModelItem plainKey = root.transToItem(usage, 1);
    QCOMPARE(plainKey.getType(), 42);
    QCOMPARE(plainKey.getValue3(), 0x1B);
    const quint8 ctrl[4] = {0xFC, 1, 0x04, 0};
    // With 0xFC, 1 and usage 0x04 the code decodes as function 32; with 0x56 in the usage byte it
    // decodes as function 8.
    QCOMPARE(root.transToItem(ctrl, 1).getType(), 32);
    const quint8 zoomOut[4] = {0xFC, 1, 0x56, 0};
    QCOMPARE(root.transToItem(zoomOut, 1).getType(), 8);
    const quint8 macro[4] = {0xF2, 6, 0, 1};
    // The second byte is the macro slot: 6 here, read back through getValue2().
    const KKeyModelItem item = root.transToItem(macro, 2);
    QCOMPARE(item.getType(), 29);
    QCOMPARE(item.getValue2(), 6);

    // The variant reads 0xF4 on key 0 as Left, 0xFC with a zero second byte as a keyboard key, and
    // logs its own warning for an unknown first byte.
    HDeviceHarlo_Hollis variant;
    log.clear();
    const quint8 left[4] = {0xF4, 1, 2, 3};
    QCOMPARE(variant.transToItem(left, 0).getType(), 9);
    const quint8 plain[4] = {0xFC, 0, 0x05, 0};
    QCOMPARE(variant.transToItem(plain, 1).getType(), 42);
    const quint8 unknown[4] = {0x99, 0, 0, 0};
    variant.transToItem(unknown, 1);
    QVERIFY(log.contains(QStringLiteral("[Warning] fenrow transToItem warning")));
}

void TestTwoPageMouse::everyFunction()
{
    // Which functions have a code, per dialect, over the whole value range; each one that has decodes back.
    const QSet<int> rootWithout{5, 6, 14, 15, 16, 17, 31, 36, 41, 43, 44, 45, 46};
    // The variant's list lacks 36 (DPI cycle), which the root has no code for; this agrees with
    // the keyCodes rows.
    const QSet<int> variantWithout{5, 6, 14, 15, 16, 17, 31, 41, 43, 44, 45, 46};
    for (auto dialect : {UlverdKeyCodec::Dialect::Root, UlverdKeyCodec::Dialect::Locked}) {
        const QSet<int>& without = dialect == UlverdKeyCodec::Dialect::Root ? rootWithout : variantWithout;
        // Starting at -2 covers one value below the lowest function that has a code.
        for (int function = -2; function <= KFuncLast; ++function) {
            // A function should encode only if it lies in -1..57 and is not on its dialect's list
            // of functions without a code.
            const bool expected = function >= -1 && function <= 57 && !without.contains(function);
            UlverdKeyCodec::Parameters p = UlverdKeyCodec::parametersFor(dialect, function, 1, 4);
            p.slot = 5;
            // Modifier functions need their mask set, or they would be encoded without their
            // modifier.
            if (isModifierFunction(function))
                p.mask = modifierFunctionToMask(function);
            UlverdKeyCodec::Code code;
            const bool encoded = UlverdKeyCodec::encode(dialect, function, 1, p, &code);
            QVERIFY2(encoded == expected, qPrintable(QString::number(function)));
            // Functions that fail to encode, and the null and key combination functions, skip the
            // decode round trip.
            if (!encoded || function == KFuncNull || function == KFuncKeyCombination)
                continue;
            QVERIFY2(UlverdKeyCodec::decode(dialect, code.bytes, 1) == function, qPrintable(QString::number(function)));
        }
    }
}

// --- macros ---------------------------------------------------------------------------------------------------

void TestTwoPageMouse::macroPackets_data()
{
    QTest::addColumn<int>("keyEvents");
    QTest::addColumn<QList<int>>("lengths");
    // Thirteen key events are 26 bytes and fit one packet; one byte more needs a second packet of
    // length 1; 83 bytes need two full packets and a third of length 0.
    QTest::newRow("26 bytes") << 13 << QList<int>{57};
    QTest::newRow("27 bytes") << 0 << QList<int>{57, 1};  // built below: 12 keys and a delay
    // Zero and -1 are markers: the item lists for these two rows are built in the test itself.
    QTest::newRow("83 bytes") << -1 << QList<int>{57, 57, 0};
}

void TestTwoPageMouse::macroPackets()
{
    QFETCH(int, keyEvents);
    QFETCH(QList<int>, lengths);
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    QVector<KMacroItem> items;
    if (keyEvents > 0)
        items = ::keyEvents(keyEvents);
    else if (keyEvents == 0)
        items = ::keyEvents(12) << delay(10);           // 24 + 3
    else
        items = ::keyEvents(40) << delay(10);           // 80 + 3
    QByteArray events;
    QVERIFY(UlverdMacro::encodeEvents(items, false, &events));
    // The sizes follow from two bytes per key event and three per delay, as the comments in the
    // branches above give them.
    QCOMPARE(events.size(), keyEvents > 0 ? 26 : keyEvents == 0 ? 27 : 83);

    // Repeat count 3 into slot 5; the call returns 1 when the macro was accepted.
    QCOMPARE(device->setMacro(false, MacroPlayCycles, items, 3, 5), 1);
    const Sim::Macro macro = m_mouse->macro(5);
    QVERIFY(macro.valid);
    QCOMPARE(macro.events, events);
    QCOMPARE(macro.packets, lengths.size());
    // Byte 6 of each raw packet carries the length the row gives for that packet.
    for (int i = 0; i < lengths.size(); ++i)
        QCOMPARE(int(quint8(macro.rawPackets.at(i).at(6))), lengths.at(i));
    // 100 ms, then 150 ms before each of the two commands' steps and every packet's two steps.
    QCOMPARE(Platform::recordedSleeps().first(), 100);
    // For example three packets give 4 + 2 x 3 = 10 sleeps, the first of them 100 ms.
    QCOMPARE(Platform::recordedSleeps().size(), 4 + 2 * lengths.size());
}

void TestTwoPageMouse::macroEvents()
{
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    // Delays of 0 and with ignore-delays go as 1; over 65535 they are held at 65535; movements at +-255; a
    // trailing movement ends with a delay of 1.
    const QVector<KMacroItem> items{key(4, false), delay(0), key(4, true), delay(99999), move(-300, 2), move(0, 0)};
    // Six items in, six events out: delay(0) becomes 1, 99999 becomes 65535, -300 becomes -255
    // with 2 kept, and the trailing move(0, 0) becomes the final delay event of 1.
    QCOMPARE(device->setMacro(false, MacroPlayCycles, items, 1, 4), 1);
    QList<Sim::Event> decoded = m_mouse->macro(4).decoded;
    QCOMPARE(decoded.size(), 6);
    QCOMPARE(decoded.at(1).value1, 1);
    QCOMPARE(decoded.at(3).value1, 65535);
    QCOMPARE(decoded.at(4).value1, -255);
    QCOMPARE(decoded.at(4).value2, 2);
    QCOMPARE(decoded.at(5).kind, Sim::Event::Delay);
    QCOMPARE(decoded.at(5).value1, 1);
    // With ignore-delays set, the 500 ms delay is sent as 1.
    QCOMPARE(device->setMacro(true, MacroPlayCycles, {key(4, false), delay(500), key(4, true)}, 1, 4), 1);
    QCOMPARE(m_mouse->macro(4).decoded.at(1).value1, 1);

    // The variant: each record's delay field carries the delay after it; leading delays go, runs add up.
    m_mouse.reset();
    cleanup();
    init();
    device = open(DeviceIds::kHarloHollis);
    QVERIFY(device);
    // The leading 70 is dropped, 200 and 300 add up to 500 on the key press, the move takes a
    // delay of 1 and the two 65000 delays sum past 65535 and are held there on the release: three
    // records.
    const QVector<KMacroItem> variantItems{delay(70),        key(4, false), delay(200), delay(300),
                                           move(5, -5),      key(4, true),  delay(65000), delay(65000)};
    QCOMPARE(device->setMacro(false, MacroPlayCycles, variantItems, 1, 2), 1);
    const Sim::Macro macro = m_mouse->macro(2);
    QVERIFY(macro.valid);
    QCOMPARE(macro.eventCount, 3);
    QCOMPARE(macro.decoded.at(0).delay, 500);
    QCOMPARE(macro.decoded.at(1).kind, Sim::Event::Move);
    QCOMPARE(macro.decoded.at(1).delay, 1);   // the movement's own field: 1, 1, 0
    QCOMPARE(macro.decoded.at(2).delay, 65535);
    // (5 + 3 x N) steps of 300 ms.
    QCOMPARE(Platform::recordedSleeps(), QVector<int>(5 + 3, 300).toList());
}

void TestTwoPageMouse::macroRefusals()
{
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    // Longer than the buffer: nothing is sent.
    QCOMPARE(device->setMacro(false, MacroPlayCycles, keyEvents(1361), 1, 4), 0);
    QVERIFY(m_mouse->received().isEmpty());
    // So is a slot the mouse does not have.
    QCOMPARE(device->setMacro(false, MacroPlayCycles, keyEvents(2), 1, 3), 0);
    QCOMPARE(device->setMacro(false, MacroPlayCycles, keyEvents(2), 1, 9), 0);
    QVERIFY(m_mouse->received().isEmpty());

    // A failure at any packet ends the transfer; the packets before it went out.
    const QVector<KMacroItem> items = keyEvents(50);  // three data packets
    // Even steps fail the report, so it never arrives and failAt reports are received; odd steps
    // are refused by the mouse after arriving, so failAt + 1 are received.
    for (int failAt = 0; failAt < 5; ++failAt) {
        m_mouse->clearLog();
        m_mouse->clearFaults();
        if (failAt % 2 == 0)
            m_mouse->failReport(failAt);
        else
            m_mouse->refuseReport(failAt);
        QCOMPARE(device->setMacro(false, MacroPlayCycles, items, 1, 6), 0);
        QCOMPARE(m_mouse->received().size(), failAt % 2 == 0 ? failAt : failAt + 1);
    }
    m_mouse->clearFaults();
    // A reply that never comes also ends the transfer with 0.
    m_mouse->dropReplyTo(2);
    QCOMPARE(device->setMacro(false, MacroPlayCycles, items, 1, 6), 0);
}

void TestTwoPageMouse::macroSlots()
{
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    // Each call writes the slot found into slot, which the next setKeyFunction then uses.
    int slot = -1;
    const int macroKeys[] = {1, 2, 3, 4, 11};
    QList<int> taken;
    for (int key : macroKeys) {
        QVERIFY(device->checkMacroId(key, &slot));
        taken << slot;
        QVERIFY(device->setKeyFunction(KKey(key), KFuncMacro, slot, QVariant(), QVariant()));
    }
    // Slots are handed out in order from 4, one per key.
    QCOMPARE(taken, (QList<int>{4, 5, 6, 7, 8}));
    // A sixth key is refused; a key that has a slot keeps it.
    LogCapture log;
    // With all five slots in use a new key is refused and the log says so.
    QVERIFY(!device->checkMacroId(12, &slot));
    QVERIFY(log.contains(QStringLiteral("Five macros have been set")));
    slot = -1;
    QVERIFY(device->checkMacroId(3, &slot));
    QCOMPARE(slot, 6);
    // Key 8 has no key entry, so it gets no slot.
    QVERIFY(!device->checkMacroId(8, &slot));   // no entry
    // A macro code naming a slot outside 4..8 does not widen the table: with four macro keys, the free
    // slots are 7 (key 4 moved to 20) and 8.
    QVERIFY(device->setKeyFunction(KKey(4), KFuncMacro, 20, QVariant(), QVariant()));
    QVERIFY(device->setKeyFunction(KKey(11), KFuncRollerForward, QVariant(), QVariant(), QVariant()));
    // Key 4 now names slot 20 and key 11 left its macro, so slots 7 and 8 are free and the lowest,
    // 7, is given; the slot list still holds only 4..8.
    QVERIFY(device->checkMacroId(12, &slot));
    QCOMPARE(slot, 7);
    QCOMPARE(device->macroSlots().keys(), (QList<int>{4, 5, 6, 7, 8}));

    // Left: the last key doing it is kept.
    QVERIFY(!device->checkLeftKey(0));
    QVERIFY(device->checkLeftKey(1));

    // The variant's slot is the key's place in its list.
    cleanup();
    init();
    device = open(DeviceIds::kDunmorHollis);
    QVERIFY(device);
    slot = -1;
    // On the variant, key 13 gets slot 6, its place in the key list; key 5 gets none, and slot is
    // left at -1.
    QVERIFY(device->checkMacroId(13, &slot));
    QCOMPARE(slot, 6);
    slot = -1;
    QVERIFY(!device->checkMacroId(5, &slot));
    QCOMPARE(slot, -1);
    // The variant model's macro buffer holds 200.
    QCOMPARE(device->getMacroBufferSize(), 200);
}

void TestTwoPageMouse::macroFilter()
{
    HDeviceUlverd device;
    int out = 0;
    QVector<KMacroItem> empty;
    // An empty list is refused.
    QVERIFY(!device.macroFilter(empty, &out));
    QVector<KMacroItem> items{delay(10),  key(4, false), delay(60000), delay(50000), key(5, false),
                              KMacroItem(KMacroItem::kStoredPointerType, 0, 0, false, QString()), delay(5)};
    items[4].text = QStringLiteral("B");
    // The leading delay goes, 60000 + 50000 merge and are held at 99999, the stored-pointer item
    // goes, and the two presses get releases appended, key 5 first: six items.
    QVERIFY(device.macroFilter(items, &out));
    // The leading delay gone, the run merged and held at 99999, the empty item gone, both presses released
    // at the end.
    QCOMPARE(items.size(), 6);
    QCOMPARE(items.at(1).value1, 99999);
    QCOMPARE(items.at(3).value1, 5);
    QVERIFY(items.at(4).isUp && items.at(5).isUp);
    // The release of key 5 keeps the text "B" of its press.
    QCOMPARE(items.at(4).text, QStringLiteral("B"));
    QVector<KMacroItem> onlyDelays{delay(5), delay(6)};
    // A list of delays alone is refused, since nothing is left once the leading delays go.
    QVERIFY(!device.macroFilter(onlyDelays, &out));
}

// --- whole profiles -----------------------------------------------------------------------------------------

void TestTwoPageMouse::profileApplies()
{
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    QJsonObject profile = baseProfile();
    // A combination value with mask 0 and usage 4, written as compact JSON text.
    const QString composite =
        QString::fromUtf8(QJsonDocument(QJsonObject{{"value1", 0}, {"value2", 4}}).toJson(QJsonDocument::Compact));
    profile.insert(QStringLiteral("key"),
                   QJsonArray{button(1, 29, macroValue(keyEvents(4), "first")), button(2, 30, composite),
                              button(3, 29, macroValue(keyEvents(6), "second")), button(4, 0),
                              // Custom button 1 holding no function, as a save of the factory state writes it.
                              button(7, 0)});
    // Buttons 1 and 3 take macros, button 2 a combination, and buttons 4 and 7 have function 0.
    QCOMPARE(device->getMouseConfig(profile), int(KBaseDevice::ProfileApplied));

    // Two macros and three image writes.
    QCOMPARE(m_mouse->macroSlots().size(), 2);
    // Six pages are three image writes of two pages each.
    QCOMPARE(m_mouse->writtenPages().size(), 6);
    QCOMPARE(m_mouse->keyEntry(1).function, 29);
    QCOMPARE(m_mouse->keyEntry(3).function, 29);
    QVERIFY(m_mouse->keyEntry(1).macroSlot != m_mouse->keyEntry(3).macroSlot);
    QCOMPARE(m_mouse->macro(m_mouse->keyEntry(3).macroSlot).decoded.size(), 6);
    QCOMPARE(m_mouse->keyEntry(3).repeat, 2);
    // A combination with mask 0 is written as the plain keyboard key code.
    QCOMPARE(m_mouse->keyEntry(2).code, QByteArray::fromHex("04000000"));  // the keyboard key of usage 4
    QCOMPARE(m_mouse->keyEntry(4).code, QByteArray::fromHex("b4000000"));  // its own function
    // Button 7's function 0 is written as an all-zero code.
    QCOMPARE(m_mouse->keyEntry(7).code, QByteArray::fromHex("00000000"));  // the empty entry: its own function
    QCOMPARE(m_mouse->reportRate(), 2);
    QCOMPARE(m_mouse->lightMode(), 4);
    // Light mode 4 sets the attribute byte 41 to 1.
    QCOMPARE(int(m_mouse->imageByte(41)), 1);
    QCOMPARE(m_mouse->colour(), (QList<int>{0x10, 0x20, 0x30}));
    // The profile's currentIndex 1 ends up as device stage 2.
    QCOMPARE(m_mouse->dpiStage(), 2);

    // The models follow.
    QCOMPARE(m_report->currentReport(), 2);
    // On the root the report, DPI and light models take the applied values.
    QCOMPARE(m_dpi->values().mid(0, 2), (QVector<int>{400, 800}));
    QCOMPARE(m_light->logo()->model(), 4);
    QCOMPARE(m_light->logo()->speed(), 2);
}

void TestTwoPageMouse::profileRefusals_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("log");
    // Each row changes one thing in the base profile; the profile must fail before anything is
    // sent, and rows with a log text must also log it.
    QJsonObject report4 = baseProfile();
    report4.insert("report", QJsonObject{{"index", 4}});
    QTest::newRow("report 4") << report4 << QString();
    QJsonObject mode10 = baseProfile();
    mode10.insert("lightModel", QJsonObject{{"index", 10}});
    QTest::newRow("light mode 10") << mode10 << QString();
    QJsonObject noLight = baseProfile();
    noLight.insert("light", QJsonArray{});
    // An empty light array leaves no element for the chosen mode.
    QTest::newRow("no light element") << noLight << QStringLiteral("[ERROR] setRGB");
    QJsonObject button8 = baseProfile();
    button8.insert("key", QJsonArray{button(1, 24), button(8, 9)});
    QTest::newRow("button 8") << button8 << QStringLiteral("[Error] setFunction");
    QJsonObject badText = baseProfile();
    badText.insert("key", QJsonArray{button(1, 29, macroValue(keyEvents(2), "m")), button(2, 30, "{not json")});
    QTest::newRow("bad combination text") << badText << QStringLiteral("setCompositeKey");
    QJsonObject mask16 = baseProfile();
    // A mask of 16 is refused, while the variant profile below accepts mask 3.
    mask16.insert("key", QJsonArray{button(2, 30, R"({"value1":16,"value2":4})")});
    QTest::newRow("mask 16") << mask16 << QStringLiteral("setCompositeKey");
    QJsonObject noCode = baseProfile();
    noCode.insert("key", QJsonArray{button(2, 14)});
    QTest::newRow("function without a code") << noCode << QStringLiteral("[Error] setFunction");
    QJsonObject tooLong = baseProfile();
    tooLong.insert("key", QJsonArray{button(2, 29, macroValue(keyEvents(1400), "long"))});
    QTest::newRow("macro too long") << tooLong << QStringLiteral("setMacro");
}

void TestTwoPageMouse::profileRefusals()
{
    QFETCH(QJsonObject, profile);
    QFETCH(QString, log);
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    // The image and models are saved so the refusal can be shown to leave all three unchanged.
    const QByteArray before = device->image();
    const int reportBefore = m_report->currentReport();
    const QVector<int> dpiBefore = m_dpi->values();
    LogCapture capture;
    QCOMPARE(device->getMouseConfig(profile), int(KBaseDevice::ProfileFailed));
    // Nothing may reach the mouse, not even the macro in the bad combination row.
    QVERIFY(m_mouse->received().isEmpty());
    QCOMPARE(device->image(), before);
    QCOMPARE(m_report->currentReport(), reportBefore);
    QCOMPARE(m_dpi->values(), dpiBefore);
    // On failure the captured log lines are printed to show what was logged instead.
    if (!log.isEmpty())
        QVERIFY2(capture.contains(log), qPrintable(capture.lines().join('\n')));
}

void TestTwoPageMouse::profileDeviceFailure()
{
    HDeviceUlverd* device = open(DeviceIds::kUlverd);
    QVERIFY(device);
    QJsonObject profile = baseProfile();
    profile.insert("key", QJsonArray{button(1, 29, macroValue(keyEvents(4), "first")), button(2, 24)});
    // The macro and its key go through; the final image write fails at page 2.
    m_mouse->failReport(3 + 2 + 1);
    QCOMPARE(device->getMouseConfig(profile), int(KBaseDevice::ProfileFailed));
    // The copy is what the mouse took last: the macro key, not the rest of the profile.
    QCOMPARE(device->image().mid(64), m_mouse->image().mid(64));
    // The report rate is still 3, key 2 still has function 10 and the report model still shows 0,
    // since only the final write carried them.
    QCOMPARE(device->getReportRate(), 3);
    QCOMPARE(m_mouse->keyEntry(1).function, 29);
    QCOMPARE(m_mouse->keyEntry(2).function, 10);
    QCOMPARE(m_report->currentReport(), 0);
    m_mouse->clearFaults();
    m_mouse->clearLog();
    // The next write sends the copy, and the mouse's rate stays 3, so the failed profile's rate 2
    // is not carried.
    QVERIFY(device->setLightBrightness(1, 0));
    QCOMPARE(m_mouse->reportRate(), 3);
}

void TestTwoPageMouse::variantProfile()
{
    HDeviceUlverd* device = open(DeviceIds::kHarloHollis);
    QVERIFY(device);
    QJsonObject profile = baseProfile();
    QJsonArray stages;
    for (int i = 0; i < 7; ++i)
        stages << QJsonObject{{"currentValue", 400 + 100 * i}, {"enable", i != 1}};
    profile.insert("dpi", QJsonObject{{"currentIndex", 3}, {"dpiValue", stages}});
    profile.insert("key", QJsonArray{button(1, 42, 5), button(2, 47, R"({"value1":3,"value2":4})"),
                                     button(13, 29, macroValue(keyEvents(2), "m"))});
    QCOMPARE(device->getMouseConfig(profile), int(KBaseDevice::ProfileApplied));
    // Stages 0 and 2 are the two on before index 3, so the mouse takes stage 2.
    QCOMPARE(m_mouse->dpiStage(), 2);                // two stages on before index 3
    QCOMPARE(m_mouse->lightSpeedByte(), 2);          // 4 minus the speed
    QCOMPARE(m_mouse->lightBrightness(), 3);
    // The variant writes keyboard key usage 5 with 0xFC in front, and the mask-3 combination as
    // fc030400.
    QCOMPARE(m_mouse->keyEntry(1).code, QByteArray::fromHex("fc000500"));
    QCOMPARE(m_mouse->keyEntry(2).code, QByteArray::fromHex("fc030400"));
    QCOMPARE(m_mouse->keyEntry(13).macroSlot, 6);
    QVERIFY(m_mouse->macro(6).valid);
    // The variant writes to the mouse but leaves the report model at 0.
    QCOMPARE(m_report->currentReport(), 0);          // the variant leaves the models

    QJsonObject fastSpeed = baseProfile();
    QJsonArray light = fastSpeed.value("light").toArray();
    QJsonObject entry = light.at(4).toObject();
    entry.insert("speed", 5);
    light.replace(4, entry);
    fastSpeed.insert("light", light);
    m_mouse->clearLog();
    // Speed 5 is above the variant's 4, and index 7 is outside the seven stages; both profiles
    // fail.
    QCOMPARE(device->getMouseConfig(fastSpeed), int(KBaseDevice::ProfileFailed));
    QJsonObject badIndex = baseProfile();
    badIndex.insert("dpi", QJsonObject{{"currentIndex", 7}, {"dpiValue", stages}});
    QCOMPARE(device->getMouseConfig(badIndex), int(KBaseDevice::ProfileFailed));
    QVERIFY(m_mouse->received().isEmpty());
}

// --- the variant's stage reports ----------------------------------------------------------------------------

void TestTwoPageMouse::variantInterrupts()
{
    auto* device = qobject_cast<HDeviceHarlo_Hollis*>(open(DeviceIds::kHarloHollis));
    QVERIFY(device);
    // sigcurrentCPI carries the new stage index as its first argument.
    QSignalSpy stages(device, &KBaseDevice::sigcurrentCPI);
    QCOMPARE(device->currentDpi(), 800);   // stage 1 of the factory image
    // The report can only be delivered once the reader is blocked waiting on the bus.
    QVERIFY(QTest::qWaitFor([this] { return m_bus->bus()->blockedReads() > 0; }, TestWait::kBoundMs));
    // The stage is in byte 6; the value in bytes 4 and 5 leaves currentDpi at 800.
    m_mouse->pushStageReport(0x0320, 2);   // bytes 4-6: 0x20, 0x03, 2
    QVERIFY(stages.wait(TestWait::kBoundMs));
    QCOMPARE(stages.first().first().toInt(), 2);
    QCOMPARE(device->currentDpi(), 800);
    QCOMPARE(device->getDpiIndex(), 2);

    // Short reports and stages outside 0..6 are ignored.
    device->onInterruptData(QString(6, QChar(2)));
    // A six-character report is too short to reach byte 6, and byte 6 set to 7 is outside 0..6;
    // neither moves the stage or emits a signal.
    QString bad(16, QChar(0));
    bad[6] = QChar(7);
    device->onInterruptData(bad);
    QCOMPARE(device->getDpiIndex(), 2);
    QCOMPARE(stages.size(), 1);
}

void TestTwoPageMouse::reportDuringWrite()
{
    auto* device = qobject_cast<HDeviceHarlo_Hollis*>(open(DeviceIds::kHarloHollis));
    QVERIFY(device);
    // While page 1 is on the device, the mouse reports stage 4 and the GUI thread applies it.
    QString report(16, QChar(0));
    // Stage 4 in byte 6, with the same bytes 4 and 5 as in variantInterrupts.
    report[4] = QChar(0x20);
    report[5] = QChar(0x03);
    report[6] = QChar(4);
    // The callback runs on the writing thread; BlockingQueuedConnection makes the report run on
    // the GUI thread while the write waits for it.
    m_mouse->setOnPageWrite([device, report](int page) {
        if (page == 1)
            QMetaObject::invokeMethod(device, [device, report] { device->onInterruptData(report); },
                                      Qt::BlockingQueuedConnection);
    });
    // The write runs on a worker so the GUI thread stays free; qWaitFor spins its event loop,
    // which runs the queued report, and the write could not finish otherwise.
    QFuture<bool> write = QtConcurrent::run([device] { return device->setReportRate(2); });
    QVERIFY(QTest::qWaitFor([&write] { return write.isFinished(); }, TestWait::kBoundMs));
    QVERIFY(write.result());
    m_mouse->setOnPageWrite(nullptr);
    // The pages went out as one image, and the reported stage is kept.
    const QList<QByteArray> pages = m_mouse->writtenPages();
    QCOMPARE(pages.size(), 2);
    QCOMPARE(int(pages.at(0).at(33)), 2);
    // Both pages come from the image as it was before the report, which still holds stage 1 in
    // byte 7, while the device keeps stage 4 afterwards along with the new rate.
    QCOMPARE(int(pages.at(0).at(7)), 1);
    QCOMPARE(device->getDpiIndex(), 4);
    QCOMPARE(device->getReportRate(), 2);
}

// --- a simulated run ------------------------------------------------------------------------------------------

void TestTwoPageMouse::simulatedRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint16>("pid");
    QTest::newRow("root") << "ULVERD" << DeviceIds::kUlverd;
    QTest::newRow("extended") << "ulverd_low" << DeviceIds::kUlverdLow;
    QTest::newRow("variant") << "HARLO_Hollis" << DeviceIds::kHarloHollis;
    QTest::newRow("variant model") << "DUNMOR_HOLLIS" << DeviceIds::kDunmorHollis;
}

void TestTwoPageMouse::simulatedRun()
{
    QFETCH(QString, name);
    QFETCH(quint16, pid);
    // The name selects which mouse setupSimulation simulates; the product id must then be among
    // the simulated ones.
    QVERIFY(setupSimulation(name));
    QVERIFY(simulatedProductIds().contains(pid));
    // The model factory creates an HDeviceUlverd or subclass for every row, while
    // DeviceFactory::serves answers false for these ids.
    std::unique_ptr<KBaseDevice> device(DeviceFactory::createModel(pid));
    QVERIFY(qobject_cast<HDeviceUlverd*>(device.get()));
    QVERIFY(!DeviceFactory::serves(pid));   // the product factory does not create it
    KHID::KUSBDevice channel;
    // Locked variants are opened on the interface named "col04"; the others with 0 in that place.
    if (Sim::dialectOf(pid) == Sim::Dialect::Locked)
        QVERIFY(channel.initDevice(DeviceIds::kVendorId, pid, 0, 0xFF00, QStringLiteral("col04")));
    else
        QVERIFY(channel.initDevice(DeviceIds::kVendorId, pid, 0, 0xFF00, quint16(0)));
}

// QTEST_MAIN gives the test its own application and event loop, which the waits and queued calls
// above rely on.
QTEST_MAIN(TestTwoPageMouse)
#include "tst_twopagemouse.moc"
