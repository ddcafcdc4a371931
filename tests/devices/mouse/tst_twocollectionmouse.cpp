// The two-collection mice (the root and its six models) against the simulated two-collection mouse: opening,
// the profile image and its checksums, settings, key codes, macro records, the OLED picture and whole profiles.
// Sleeps are recorded, not slept; the emulator decodes what it receives.

#include "LogCapture.h"
#include "MouseFamilyFixture.h"

#include "common/DeviceIds.h"
#include "devices/mouse/twocollection/EdrisKeyCodec.h"
#include "devices/mouse/twocollection/EdrisMacro.h"
#include "devices/mouse/twocollection/EdrisProtocol.h"
#include "devices/mouse/twocollection/FDeviceEdris.h"
#include "hid/DeviceFactory.h"
#include "hid/HDeviceManager.h"
#include "models/device/FOledModel.h"
#include "models/device/FPaintView.h"
#include "models/device/KDpiModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/device/KReportModel.h"
#include "models/keys/KKeyModel.h"
#include "models/keys/KKeyModelItem.h"
#include "platform/sys/PlatformTime.h"
#include "common/ProgramFolders.h"
#include "sim/SimulationSetup.h"
#include "sim/mouse/twocollection/SimTwoCollectionMouse.h"
#include "hid/khid/KUSBDevice.h"
#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using Sim = SimTwoCollectionMouse;
using Item = EdrisMacroItem;

// Lets QTest data columns hold both macro vector types; goldenMacroItems_data adds columns of
// each, and QFETCH needs them registered with the meta-type system.
Q_DECLARE_METATYPE(QVector<KMacroItem>)
Q_DECLARE_METATYPE(QVector<EdrisMacroItem>)

namespace {

// Product ids of the root model and its six models, named once so the data tables read as model
// names.
constexpr int kEdris = DeviceIds::kEdris;
constexpr int kPembry = DeviceIds::kPembry;
constexpr int kOrlan = DeviceIds::kOrlan;
constexpr int kSelwin = DeviceIds::kSelwin;
constexpr int kTamsin = DeviceIds::kTamsin;
constexpr int kVarlo = DeviceIds::kVarlo;
constexpr int kWendal = DeviceIds::kWendal;
// Seven ids in all; checksums_data makes two rows from each (fourteen) and simulatedRun_data one
// each, so a model added here is covered by both.
constexpr int kAllModels[] = {kEdris, kPembry, kOrlan, kSelwin, kTamsin, kVarlo, kWendal};

// Builds a keyboard-key macro event for a usage; up true makes it the release. The label is always
// "A" whatever the usage, so two events compare equal when usage and direction match.
KMacroItem press(int usage, bool up = false)
{
    // The third argument is 0 for every event built here.
    return KMacroItem(KMacroItem::KeyboardKey, usage, 0, up, QStringLiteral("A"));
}
using Fixture = MouseFamilyFixture;
using MouseTestData::button;
using MouseTestData::delay;
using MouseTestData::move;

// Reads the list two values at a time, each pair one item; for example {30, 4, 0x81, 4, 0, 0}
// gives the three items (30, 4), (0x81, 4) and (0, 0). The lists passed here always have an even
// count.
QVector<Item> items(std::initializer_list<int> bytes)
{
    QVector<Item> out;
    for (auto it = bytes.begin(); it != bytes.end(); it += 2)
        out << Item{quint8(*it), quint8(*(it + 1))};
    return out;
}

// Fixes the shared helper's last argument to 3 for this family and gives a play type of 1 unless
// one is asked for; profileWithMacrosAndPressMacros passes 3 and 2.
QJsonObject macroValue(const QVector<KMacroItem>& events, const QString& name, int playType = 1)
{
    return MouseTestData::macroValue(events, name, playType, 3);
}

// Six light entries, models 0 to 5, all with the same speed, brightness and one-colour list, so a
// whole zone's settings change together in a profile.
QJsonArray lights(const QString& colour, int speed, int brightness)
{
    QJsonArray array;
    for (int i = 0; i < 6; ++i)
        array << QJsonObject{{QStringLiteral("model"), i}, {QStringLiteral("speed"), speed},
                             {QStringLiteral("brightness"), brightness}, {QStringLiteral("colors"), QJsonArray{colour}}};
    return array;
}

// A complete profile for the seven-stage root model: report index 1, stages 400 to 6200, main
// effect 2 with colour 102030, speed 2 and brightness 6, wheel effect 4 with colour 405060, speed
// 7 and brightness 3. Tests change a copy of one entry and leave the rest as given.
QJsonObject baseProfile()
{
    // Every stage here has a code: at 50 per code, 400 is 8 and 6200 is 124, which
    // profileWithoutKeys reads back as {8, 16, 32, 48, 64, 96, 124}.
    const QJsonArray stages = MouseTestData::dpiStages({400, 800, 1600, 2400, 3200, 4800, 6200});
    return QJsonObject{
        {QStringLiteral("report"), QJsonObject{{QStringLiteral("index"), 1}}},
        {QStringLiteral("dpi"), QJsonObject{{QStringLiteral("currentIndex"), 0}, {QStringLiteral("dpiValue"), stages}}},
        {QStringLiteral("lightModel"), QJsonObject{{QStringLiteral("index"), 2}}},
        {QStringLiteral("light"), lights(QStringLiteral("102030"), 2, 6)},
        {QStringLiteral("wheelLightModel"), QJsonObject{{QStringLiteral("index"), 4}}},
        {QStringLiteral("wheelLight"), lights(QStringLiteral("405060"), 7, 3)},
    };
}

// Casts to unsigned so bytes above 0x7F compare as 128 to 255 instead of negative numbers.
quint8 byteAt(const QByteArray& bytes, int i)
{
    return quint8(bytes.at(i));
}

} // namespace

// Drives the driver against the simulated two-collection mouse; each _data slot feeds the slot of
// the same name one row at a time.
class TestTwoCollectionMouse : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and each data row, so every row starts with a new
    // fixture and no device.
    void init();
    // Runs after each test function and row; compositeKeys also calls it by hand, then init, to
    // switch models inside one test.
    void cleanup();

    void opening();
    void checksums_data();
    void checksums();
    void badImageIsNeverWritten();
    void statusQuery();
    void echoTest_data();
    void echoTest();

    void dpiWrite();
    void stageDefaults_data();
    void stageDefaults();
    void dpiConversions_data();
    void dpiConversions();
    void dpiRefusals_data();
    void dpiRefusals();
    void lightAndPicture();
    void bothZonesEffect();

    void codecRoundTrip();
    void keyDecoding_data();
    void keyDecoding();
    void keysReadBackOnTheirButton_data();
    void keysReadBackOnTheirButton();
    void refusedKeys_data();
    void refusedKeys();
    void compositeKeys();

    void goldenMacroItems_data();
    void goldenMacroItems();
    void macroRecordLimits();
    void macroFilter();
    void leftKeyGuard();

    void pictureBlocks_data();
    void pictureBlocks();
    void pictureUpload();
    void drawnPixelsAreLit_data();
    void drawnPixelsAreLit();

    void profileWithoutKeys();
    void profileWithMacrosAndPressMacros();
    void profileMacroFailure();
    void profileRefusals_data();
    void profileRefusals();
    void factoryProfilesMatchTheMouse_data();
    void factoryProfilesMatchTheMouse();
    void simulatedRun_data();
    void simulatedRun();

private:
    // Plugs a simulator holding the model's factory image and opens the driver on it; returns null
    // if either step fails.
    FDeviceEdris* open(int pid, int sign = 0);
    // Replaces the key editor's list with the given buttons and lets an open device see it.
    void listKeys(const QList<int>& keys);

    // Owns the bus, the recording services and the setting models; the raw pointers below point
    // into it and are valid only until cleanup resets it.
    std::unique_ptr<Fixture> m_fixture;
    // The simulated mouse; tests read what it received and the image it holds through this.
    std::unique_ptr<Sim> m_mouse;
    // Borrowed from the fixture; the simulator plugs into its bus.
    SimBusFixture* m_bus = nullptr;
    // Borrowed from the fixture; its tips and profileSaves lists record what the driver reported
    // to the program.
    RecordingServices* m_services = nullptr;
    // Borrowed from the fixture; init gives it seven stages, and tests read back what the driver
    // told it.
    KDpiModel* m_dpi = nullptr;
    KReportModel* m_report = nullptr;
    KLightModel* m_light = nullptr;
    // Borrowed from the fixture; listKeys fills it with the buttons the key editor shows.
    KKeyModel* m_keys = nullptr;
    // Set by open or by opening; cleanup removes the device through it, so it must be null when no
    // device was created.
    FDeviceEdris* m_device = nullptr;
};

void TestTwoCollectionMouse::init()
{
    // Standard Qt test mode: writable standard locations move to test folders, so the pictures and
    // profiles saved here stay out of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // The fixture flags choose which models it builds: DPI, report, wheel light, keys and OLED.
    m_fixture = std::make_unique<Fixture>(Fixture::Dpi | Fixture::Report | Fixture::WheelLight | Fixture::Keys
                                          | Fixture::Oled);
    m_bus = m_fixture->bus();
    m_services = m_fixture->services();
    m_dpi = m_fixture->dpi();
    m_report = m_fixture->report();
    m_light = m_fixture->light();
    m_keys = m_fixture->keys();
    // Seven stages at 100 each, all enabled; profileMacroFailure checks that stage 6 still reads
    // 100 after a failed profile, so this is the baseline every test starts from.
    m_dpi->setNumber(7);
    // A range of 50 to 20000 covers every code the models in this file use, up to 16000.
    m_dpi->setMinValue(50);
    m_dpi->setMaxValue(20000);
    m_dpi->setValues(QVector<int>(7, 100));
    m_dpi->setEnable(QVector<bool>(7, true));
}

// Order matters: the device is removed from the fixture while the bus still exists, then the
// simulator is unplugged by its destruction, and only then is the fixture with its bus destroyed.
void TestTwoCollectionMouse::cleanup()
{
    // Only a device opened by open or opening is removed; tests that build a model through
    // DeviceFactory own it themselves.
    if (m_device)
        m_fixture->removeDevice(m_device->productId());
    m_device = nullptr;
    m_mouse.reset();
    m_fixture.reset();
}

FDeviceEdris* TestTwoCollectionMouse::open(int pid, int sign)
{
    // The product id chooses the simulator's model; sign chooses which checksum form the factory
    // image carries, as checksums_data's rows add or subtract.
    m_mouse = std::make_unique<Sim>(quint16(pid));
    m_mouse->setImage(Sim::factoryImage(quint16(pid), sign));
    // A failed plug returns before any device is created, so m_device stays as it was.
    if (!m_mouse->plug(m_bus->bus()))
        return nullptr;
    m_device = m_fixture->openDevice<FDeviceEdris>(quint16(pid));
    if (!m_device)
        return nullptr;
    // Clearing after opening makes each test count only its own traffic: goldenMacroItems, for
    // example, expects exactly one 100 ms sleep, from the macro write alone.
    m_mouse->clearLog();
    Platform::clearRecordedSleeps();
    return m_device;
}

// The key editor lists these buttons, each with no function yet.
void TestTwoCollectionMouse::listKeys(const QList<int>& keys)
{
    // Each item has only a key number; its function and the other fields are zero and the string
    // empty, which is the starting state the key tests expect.
    QVariantList list;
    for (int key : keys)
        list << QVariant::fromValue<QObject*>(new KKeyModelItem(key, 0, 0, 0, 0, 0, QString(), m_keys));
    m_keys->setKeyList(list);
    // Without this refresh the device would keep the previous list; compositeKeys relies on the
    // new list to refuse keys it does not name.
    if (m_device)
        m_device->session().refreshUiState();
}

// --- opening, checksums, status ------------------------------------------------------------------------------

void TestTwoCollectionMouse::opening()
{
    // Without its data collection: the command collection opens, the data collection gives up after five tries.
    m_mouse = std::make_unique<Sim>(quint16(kEdris));
    // The second argument false plugs the mouse without its data collection, so the opening below
    // must fail.
    QVERIFY(m_mouse->plug(m_bus->bus(), false));
    // The device is created through the manager rather than open(), which would give up on the
    // failed opening before the test could look at it.
    QVERIFY(HDeviceManager::instance()->createDevice(kEdris));
    m_device = qobject_cast<FDeviceEdris*>(HDeviceManager::instance()->getDevice(kEdris));
    QVERIFY(m_device);
    // Before any opening there is no firmware version to report, so it reads -1.
    QCOMPARE(m_device->getFwVersion(), -1);
    Platform::clearRecordedSleeps();
    QVERIFY(!m_device->initDevice());
    // Five tries with a 1000 ms sleep between each two give four sleeps; none follows the last
    // try.
    QCOMPARE(Platform::recordedSleeps(), (QList<int>{1000, 1000, 1000, 1000}));
    // The command collection is never used when the data collection cannot be opened.
    QVERIFY(m_mouse->commands().isEmpty());

    // With both: the firmware version and the profile are read.
    m_mouse->unplug();
    // The same device object opens again once both collections are on the bus.
    QVERIFY(m_mouse->plug(m_bus->bus()));
    QVERIFY(m_device->initDevice());
    QCOMPARE(m_device->getFwVersion(), 0x0107);
    // The driver's profile is the image's first 476 bytes; the bytes after it are the completion
    // and checksum bytes that checksums examines.
    QCOMPARE(m_device->profile(), m_mouse->image().left(476));
    // Kept to compare after the second opening, which must hold the same number of handles and not
    // add to them.
    const int handles = m_bus->bus()->openHandleCount(m_mouse->busDeviceId());
    QCOMPARE(handles, 4);

    // Opening again releases the old channels first and reads the profile again.
    m_mouse->clearLog();
    // Byte 242 holds the report rate; seal recomputes the checksums so the changed image still
    // passes when it is read.
    m_mouse->setImageByte(242, 2);
    QByteArray image = m_mouse->image();
    Sim::seal(image, kEdris, 0);
    m_mouse->setImage(image);
    QVERIFY(m_device->initDevice());
    // Channels released with deleteLater close only when deferred deletes run, so this flushes
    // them before the handles are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_bus->bus()->openHandleCount(m_mouse->busDeviceId()), handles);
    // The second opening sends a single command, the profile read, and its result shows in the
    // report rate read below.
    QCOMPARE(m_mouse->commands().size(), 1);
    QCOMPARE(m_device->getReportRate(), 2);

    // A profile read that fails, or an image that fails its checksum, fails the opening.
    m_mouse->clearFaults();
    // Makes one transfer of the profile read fail, and so the whole opening.
    m_mouse->failTransfer(1);
    QVERIFY(!m_device->initDevice());
    m_mouse->clearFaults();
    // Raising byte 40 without resealing breaks the first half's checksum on the models that check
    // it, the root among them.
    m_mouse->setImageByte(40, quint8(m_mouse->imageByte(40) + 1));
    QVERIFY(!m_device->initDevice());
}

// Two rows per model, one for each checksum sign, named by the model's type name.
void TestTwoCollectionMouse::checksums_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("sign");
    for (int pid : kAllModels) {
        const QByteArray name = DeviceIds::find(pid)->typeName;
        QTest::newRow((name + " adds").constData()) << pid << 0;
        QTest::newRow((name + " subtracts").constData()) << pid << 1;
    }
}

void TestTwoCollectionMouse::checksums()
{
    QFETCH(int, pid);
    QFETCH(int, sign);
    FDeviceEdris* mouse = open(pid, sign);
    QVERIFY(mouse);
    const QByteArray before = m_mouse->image();
    // Setting the report rate rewrites the whole image once: imageWrites counts one.
    QVERIFY(mouse->setReportRate(1));
    QCOMPARE(m_mouse->imageWrites(), 1);
    const QByteArray after = m_mouse->image();
    // The report rate lands in byte 242, the first byte of the second half.
    QCOMPARE(int(byteAt(after, 242)), 1);
    QCOMPARE(int(byteAt(after, 0)), 1);
    // The first half, the device's byte 247 and bytes 481..503 travel unchanged.
    QCOMPARE(after.mid(1, 241), before.mid(1, 241));
    QCOMPARE(after.at(247), before.at(247));
    QCOMPARE(after.mid(481, 23), before.mid(481, 23));
    // The last block of the write: byte 1 is 3 and bytes 3 and 4 hold the little-endian length
    // 0x200, 512; the 504-byte image begins at byte 8, so the remaining 1032 - 8 - 504 = 520 bytes
    // are zeros.
    const QByteArray block = m_mouse->blocks().last();
    QCOMPARE(int(byteAt(block, 1)), 3);
    QCOMPARE(int(byteAt(block, 3)) | int(byteAt(block, 4)) << 8, 0x200);
    QCOMPARE(block.mid(8 + 504), QByteArray(1032 - 8 - 504, '\0'));
    // The model's own table says whether its image carries checksums; the two branches check the
    // bytes after the profile differently.
    if (mouse->model().checksum.checked) {
        // The sign flag and adjustment as read, byte 478 zero, the second checksum of the new second half.
        QCOMPARE(after.mid(476, 3), before.mid(476, 2) + QByteArray(1, '\0'));
        // The second half changed, so its checksum is recomputed, while the first half's still
        // passes unchanged.
        QVERIFY(Sim::secondChecksumHolds(after));
        QVERIFY(Sim::firstHalfPasses(after, quint16(pid)));
    } else {
        // Without the checksums the completion bytes are those last read.
        QCOMPARE(after.mid(476, 5), before.mid(476, 5));
        QVERIFY(!Sim::secondChecksumHolds(after));
    }
    // Pembry and Orlan read and write an image that no checksum holds.
    if (!mouse->model().checksum.checked) {
        m_mouse->setImageByte(40, quint8(m_mouse->imageByte(40) + 1));
        QVERIFY(mouse->initDevice());
        QVERIFY(mouse->setReportRate(0));
        QCOMPARE(m_mouse->reportRate(), 0);
    }
}

void TestTwoCollectionMouse::badImageIsNeverWritten()
{
    // Varlo checks its checksums, so a damaged image on the mouse stops every write at the read
    // that comes before it.
    FDeviceEdris* mouse = open(kVarlo);
    QVERIFY(mouse);
    // The image on the mouse no longer passes its test: every write stops before anything is sent.
    m_mouse->setImageByte(40, quint8(m_mouse->imageByte(40) + 1));
    QVERIFY(!mouse->setReportRate(2));
    QVERIFY(!mouse->setLightSpeed(3, 0));
    QVERIFY(m_mouse->blocks().isEmpty());
    // The getters still answer the factory values, 3 and 5, as nothing was applied.
    QCOMPARE(mouse->getReportRate(), 3);
    QCOMPARE(mouse->getLightSpeed(0), 5);
}

void TestTwoCollectionMouse::statusQuery()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    // A value neither query can give, so 5 and later 0 prove the status was written.
    quint8 status = 0xEE;
    // The simulator's status answer; the query with 2 reads 5 from it.
    m_mouse->setStatus(QByteArray("\x00\x05", 2));
    QVERIFY(mouse->queryStatus(&status, 2, true));
    QCOMPARE(int(status), 5);

    // Busy: the busy-tested query fails, the plain one answers.
    m_mouse->setBusy(true);
    // While the mouse is busy the query that tests for it fails, and GetStatus fails at once
    // without sleeping.
    QVERIFY(!mouse->queryStatus(&status, 1, true));
    QVERIFY(mouse->queryStatus(&status, 1, false));
    QVERIFY(!mouse->GetStatus(&status, 1));
    QCOMPARE(Platform::recordedSleeps(), QList<int>());

    // Idle with status 0: at once; a status that stays non-zero: four queries, 100 ms apart, then false.
    m_mouse->setBusy(false);
    QVERIFY(mouse->GetStatus(&status, 1));
    QCOMPARE(int(status), 0);
    m_mouse->clearLog();
    // The status 5 set above never becomes 0, so GetStatus polls: four queries with a 100 ms sleep
    // after each, 400 ms in all, then false.
    QVERIFY(!mouse->GetStatus(&status, 2));
    QCOMPARE(m_mouse->commands().size(), 4);
    QCOMPARE(Platform::recordedSleeps(), (QList<int>{100, 100, 100, 100}));
}

// Each row changes one echoed byte of one answer, 0x83 being the profile answer and 0x85 the
// picture answer, at index 0, 1 or 2, to a wrong value.
void TestTwoCollectionMouse::echoTest_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::newRow("report id of the profile answer") << 0x83 << 0 << 5;
    QTest::newRow("command of the profile answer") << 0x83 << 1 << 0x85;
    QTest::newRow("report id of the picture answer") << 0x85 << 0 << 7;
    QTest::newRow("command of the picture answer") << 0x85 << 1 << 0x83;
    QTest::newRow("sub-code of the picture answer") << 0x85 << 2 << 0x00;
}

// An answer is taken only when every byte it echoes is right (one wrong byte is enough to refuse it).
void TestTwoCollectionMouse::echoTest()
{
    QFETCH(int, command);
    QFETCH(int, index);
    QFETCH(int, value);
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    m_mouse->corruptAnswer(quint8(command), index, quint8(value));
    // A wrong profile answer fails the read that comes before every write, so no block is sent,
    // and it fails an opening too.
    if (command == 0x83) {
        QVERIFY(!mouse->setReportRate(1));
        QVERIFY(m_mouse->blocks().isEmpty());
        QVERIFY(!mouse->initDevice());
    } else {
        QByteArray block;
        QVERIFY(!mouse->readPictureData(&block));
    }
}

// --- settings --------------------------------------------------------------------------------------------------

void TestTwoCollectionMouse::dpiWrite()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    // Stage 1 off, the rest on; the refresh passes these switches to the device.
    m_dpi->setEnable({true, false, true, true, true, true, true});
    mouse->session().refreshUiState();
    // Three values for seven stages: the stages not named are left as they are.
    QVERIFY(mouse->setDpiList({0, 1200, 0}));
    // Stage 1 is off: dropped and its 0 appended; the enabled empty stages take their defaults.
    QCOMPARE(m_mouse->dpiCodes().mid(0, 3), (QList<int>{800 / 50, 1500 / 50, 0}));
    QCOMPARE(m_mouse->dpiYCodes().mid(0, 3), (QList<int>{16, 30, 0}));
    // Stages 3 to 6 were not in the list and keep the factory image's codes.
    QCOMPARE(m_mouse->dpiCodes().mid(3), (QList<int>{40, 60, 160, 320}));
    // The DPI model is told the defaults by their own stage numbers, 0 and 2, not by their place
    // in the written list.
    QCOMPARE(m_dpi->values().value(0), 800);
    QCOMPARE(m_dpi->values().value(2), 1500);
    QCOMPARE(mouse->getDpiList().mid(0, 3), (QVector<int>{800, 1500, 0}));

    // 1230 is stored as code 24 and reads back as 1200; codes above a byte use the high bytes.
    m_dpi->setEnable(QVector<bool>(7, true));
    mouse->session().refreshUiState();
    // 1230 / 50 = 24.6 is stored as 24, which reads back as 24 x 50 = 1200; 16000 is code 320,
    // 0x140, whose high byte 1 goes to byte 309.
    QVERIFY(mouse->setDpiList({1230, 16000}));
    QCOMPARE(m_mouse->dpiCodes().mid(0, 2), (QList<int>{24, 320}));
    QCOMPARE(int(m_mouse->imageByte(309)), 1);
    QCOMPARE(mouse->getDpiList().mid(0, 2), (QVector<int>{1200, 16000}));
}

// The default stage values of each model; Varlo and Wendal have five stages, the others seven, and
// Selwin repeats 3000 and 6200.
void TestTwoCollectionMouse::stageDefaults_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<QVector<int>>("defaults");
    QTest::newRow("Edris") << kEdris << QVector<int>{800, 1000, 1500, 2000, 3000, 8000, 16000};
    QTest::newRow("Tamsin") << kTamsin << QVector<int>{800, 1000, 1500, 2000, 3000, 8000, 16000};
    QTest::newRow("Pembry") << kPembry << QVector<int>{400, 800, 1200, 1600, 2000, 2400, 3000};
    QTest::newRow("Orlan") << kOrlan << QVector<int>{400, 800, 1200, 1600, 2000, 2400, 3000};
    QTest::newRow("Selwin") << kSelwin << QVector<int>{800, 1200, 1800, 3000, 6200, 3000, 6200};
    QTest::newRow("Varlo") << kVarlo << QVector<int>{800, 1200, 1800, 3000, 6200};
    QTest::newRow("Wendal") << kWendal << QVector<int>{600, 1000, 1200, 1600, 2000};
}

// Enabled stages without a value take the model's defaults, and the DPI model is told each stage's own.
void TestTwoCollectionMouse::stageDefaults()
{
    QFETCH(int, pid);
    QFETCH(QVector<int>, defaults);
    FDeviceEdris* mouse = open(pid);
    QVERIFY(mouse);
    // A zero for every stage makes each take its default.
    QVERIFY(mouse->setDpiList(QVector<int>(defaults.size(), 0)));
    QCOMPARE(mouse->getDpiList(), defaults);
    QCOMPARE(m_dpi->values().mid(0, defaults.size()), defaults);
    // Codes are checked against the driver's own conversion, not value / 50, because Pembry and
    // Orlan use other codes: Pembry's 1200 is 27 and Orlan's 6200 is 145.
    for (int stage = 0; stage < defaults.size(); ++stage)
        QCOMPARE(m_mouse->dpiCodes().at(stage), int(mouse->dpiValueToCode(defaults.at(stage))));
}

// A code of 0 in a row means the value has none on that model; the row then checks that code 5
// reads as 0.
void TestTwoCollectionMouse::dpiConversions_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("stages");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("valueOfCode");
    QTest::newRow("Edris") << kEdris << 7 << 1230 << 24 << 1200;
    QTest::newRow("Tamsin") << kTamsin << 7 << 16000 << 320 << 16000;
    QTest::newRow("Selwin") << kSelwin << 7 << 6200 << 124 << 6200;
    QTest::newRow("Wendal") << kWendal << 5 << 600 << 12 << 600;
    QTest::newRow("Pembry 1200") << kPembry << 7 << 1200 << 27 << 1200;
    QTest::newRow("Pembry code 5") << kPembry << 7 << 1230 << 0 << 0;
    QTest::newRow("Orlan") << kOrlan << 7 << 6200 << 145 << 6200;
    QTest::newRow("Varlo 4200") << kVarlo << 5 << 4200 << 0 << 0;
    QTest::newRow("Varlo 4900") << kVarlo << 5 << 4900 << 111 << 4900;
}

void TestTwoCollectionMouse::dpiConversions()
{
    QFETCH(int, pid);
    QFETCH(int, stages);
    QFETCH(int, value);
    QFETCH(int, code);
    QFETCH(int, valueOfCode);
    // The model is built without a bus or opening: the conversions and the stage count need no
    // device.
    std::unique_ptr<KBaseDevice> base(DeviceFactory::createModel(pid));
    auto* mouse = qobject_cast<FDeviceEdris*>(base.get());
    QVERIFY(mouse);
    QCOMPARE(int(mouse->dpiValueToCode(value)), code);
    // Rows with code 0 probe code 5, which reads as 0 on those models; the other rows read the
    // code back to its value, such as Edris 24 to 1200.
    QCOMPARE(mouse->dpiCodeToValue(quint16(code == 0 ? 5 : code)), code == 0 ? 0 : valueOfCode);
    // The stage count is known before any opening: five for Varlo and Wendal, seven for the rest.
    QCOMPARE(mouse->getDpiList().size(), stages);
}

void TestTwoCollectionMouse::dpiRefusals_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<QVector<int>>("values");
    QTest::newRow("eight stages") << kEdris << QVector<int>{800, 900, 1000, 1100, 1200, 1300, 1400, 1500};
    // Wendal has five stages, so a sixth value is refused.
    QTest::newRow("six stages on a five-stage mouse") << kWendal << QVector<int>{600, 700, 800, 900, 1000, 1100};
    QTest::newRow("Varlo 4200") << kVarlo << QVector<int>{800, 4200};
    QTest::newRow("Pembry 1230") << kPembry << QVector<int>{1230};
    QTest::newRow("negative") << kEdris << QVector<int>{-50};
    // 30 is below 50, the value of code 1, so it has no code.
    QTest::newRow("below one code") << kEdris << QVector<int>{30};
}

void TestTwoCollectionMouse::dpiRefusals()
{
    QFETCH(int, pid);
    QFETCH(QVector<int>, values);
    FDeviceEdris* mouse = open(pid);
    QVERIFY(mouse);
    const QVector<int> before = mouse->getDpiList();
    m_dpi->setEnable({true, true});   // a short switch list: the stages after it count as on
    mouse->session().refreshUiState();
    // Each refused list is rejected before anything is sent, and the stages read as they did.
    QVERIFY(!mouse->setDpiList(values));
    QVERIFY(m_mouse->blocks().isEmpty());
    QCOMPARE(mouse->getDpiList(), before);
}

void TestTwoCollectionMouse::lightAndPicture()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    // Speed 2 is stored as 7; a stored 0 reads as 9.
    QVERIFY(mouse->setLightSpeed(2, 1));
    QCOMPARE(m_mouse->speedByte(1), 7);
    QCOMPARE(mouse->getLightSpeed(1), 2);
    // Byte 268 holds the main zone's speed; the image is resealed so the opening that reads it
    // back passes its checksums.
    m_mouse->setImageByte(268, 0);
    QByteArray image = m_mouse->image();
    Sim::seal(image, kEdris, 0);
    m_mouse->setImage(image);
    QVERIFY(mouse->initDevice());
    QCOMPARE(mouse->getLightSpeed(0), 9);

    // A colour clears the zone's two side bytes; an unknown zone writes nothing.
    m_mouse->clearLog();
    // The colour components in the map form that setRGB takes and getRGB gives back.
    const QMap<QString, int> rgb{{QStringLiteral("r"), 1}, {QStringLiteral("g"), 2}, {QStringLiteral("b"), 3}};
    QVERIFY(mouse->setRGB(rgb, 0));
    QCOMPARE(m_mouse->colour(0), (QList<int>{1, 2, 3}));
    // The sum of two unsigned bytes is 0 only when both are 0.
    QCOMPARE(int(m_mouse->imageByte(265)) + int(m_mouse->imageByte(267)), 0);
    QCOMPARE(mouse->getRGB(0), rgb);
    // Counts the writes so far; the three refused calls below must not add to it.
    const int writes = m_mouse->blocks().size();
    QVERIFY(!mouse->setRGB(rgb, 2));
    QVERIFY(!mouse->setLightSpeed(1, 2));
    // A brightness of -1 is refused as the speed on zone 2 is.
    QVERIFY(!mouse->setLightBrightness(1, -1));
    QCOMPARE(m_mouse->blocks().size(), writes);
    QCOMPARE(mouse->getLightModel(2), -1);
    QVERIFY(mouse->getRGB(2).isEmpty());

    QVERIFY(mouse->setLightBrightness(9, 1));
    QCOMPARE(m_mouse->brightness(1), 9);
    // The screen intensity goes to byte 254 and reads back from it.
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
    // The macro buffer size is a fixed 1024.
    QCOMPARE(mouse->getMacroBufferSize(), 1024);
    // Four writes follow the count (brightness, intensity and two picture indexes), each with one
    // read command, and the calls answered without the device send none.
    QCOMPARE(m_mouse->commands().size(), writes + 4);   // one read before each write since
}

void TestTwoCollectionMouse::bothZonesEffect()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    // Each zone's item settings; the refresh passes them to the device, and the effect writes
    // below take their speed and brightness from the zone's own item.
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
    // The wheel zone reads 5 as well, and the wheel item follows it.
    QCOMPARE(mouse->getLightModel(1), 5);
    QCOMPARE(m_light->wheel()->model(), 5);
    // The recording services log one profile save per applied effect change.
    QCOMPARE(m_services->profileSaves, QStringList{QStringLiteral("10:-1")});

    // Leaving it on the wheel zone takes both zones to the new effect, each with its own item's settings.
    m_services->profileSaves.clear();
    // Changing the wheel zone away from effect 5 writes effect 1, code 0x83, to both zones; the
    // wheel takes its own item's brightness 2 and speed 9 - 1 = 8.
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
    // Effect 6 has no code and is refused.
    QVERIFY(!mouse->setLightModel(6, 0));

    // A failed write changes neither the profile nor the models.
    m_services->profileSaves.clear();
    // Every transfer from the first on fails, so the write fails before anything is applied.
    m_mouse->failFrom(0);
    QVERIFY(!mouse->setLightModel(5, 1));
    // Nothing moves: the zone still reads effect 1, the item too, and no save is logged.
    QCOMPARE(mouse->getLightModel(0), 1);
    QCOMPARE(m_light->logo()->model(), 1);
    QVERIFY(m_services->profileSaves.isEmpty());
}

// --- keys ------------------------------------------------------------------------------------------------------

// Every function with a code reads back as itself on its own button, in both dialects (the codes two
// functions share read as the one the button decides).
void TestTwoCollectionMouse::codecRoundTrip()
{
    using namespace EdrisKeyCodec;
    // The modifier mask a modifier function carries in its code.
    const QMap<int, int> masks{{32, 1}, {33, 2}, {34, 4}, {35, 8}, {47, 3}, {48, 5}, {49, 9}, {50, 6},
                               {51, 10}, {52, 12}, {53, 7}, {54, 11}, {55, 13}, {56, 14}, {57, 15}};
    // Functions that only have a meaning on one button are checked on that button; all others on
    // key 1.
    const QMap<int, int> homes{{KFuncCustomButton1, 7}, {KFuncCustomButton2, 8}, {KFuncCustomButton3, 9},
                               {KFuncSideRollerUp, 9}, {KFuncSideRollerDown, 10}};
    int checked = 0;
    // Every function number from -1 to 182 in both dialects; those the dialect cannot encode are
    // skipped.
    for (Dialect dialect : {Dialect::Root, Dialect::Orlan}) {
        for (int function = -1; function <= 182; ++function) {
            // A macro takes 2 and 0x8C, the address key 0's macro uses in macroRecordLimits; a
            // modifier takes its mask, and 4 is the usage of the others.
            const int p1 = function == KFuncMacro ? 2 : masks.value(function, 0);
            const int p2 = function == KFuncMacro ? 0x8C : 4;
            KKeyCode code;
            if (!encode(dialect, function, quint8(p1), quint8(p2), &code))
                continue;
            // Functions that share a code with another read as the one that owns the code on that
            // button, so the expected number changes for them.
            int expected = function;
            // The empty code sends nothing: it reads as the button switched off, whichever of the two wrote it.
            if (function == KFuncNull)
                expected = KFuncDisable;
            else if (function == KFuncKeyCombination)
                expected = KFuncKeyboardKey;
            else if (dialect == Dialect::Root && function == KFuncSideRollerUp)
                expected = KFuncVolumeDown;
            else if (dialect == Dialect::Root && function == KFuncSideRollerDown)
                expected = KFuncVolumeUp;
            else if (dialect == Dialect::Orlan && function == KFuncCustomButton3)
                expected = KFuncModeSwitch;
            // The same home table chooses the button the code is read on as chose where it was
            // written.
            const int key = homes.value(function, 1);
            QVERIFY2(decode(dialect, code, key) == expected,
                     qPrintable(QStringLiteral("function %1 reads as %2").arg(function).arg(decode(dialect, code, key))));
            ++checked;
        }
    }
    // Guards against the skipping above passing with most functions never checked.
    QVERIFY(checked > 80);
    KKeyCode code;
    // Orlan has no code for modifier functions, with or without a mask, and the root has none for
    // the traditional desktop or a plain keyboard key function.
    QVERIFY(!encode(Dialect::Orlan, KFuncCtrl, 1, 4, &code));
    QVERIFY(!encode(Dialect::Orlan, KFuncCtrlShiftAltWin, 15, 4, &code));
    QVERIFY(!encode(Dialect::Root, KFuncTraditionalDesktop, 0, 0, &code));
    QVERIFY(!encode(Dialect::Root, KFuncAKey, 0, 0, &code));
    // Orlan's custom button 2 has its own code, 0x5C in the third byte, unlike the root's 33.
    QVERIFY(encode(Dialect::Orlan, KFuncCustomButton2, 0, 0, &code));
    QCOMPARE(code, KKeyCode(0, 0x5C));
}

// Each row is four code bytes, the button it is read on and the function expected; the same bytes
// read differently on different buttons and in the two dialects.
void TestTwoCollectionMouse::keyDecoding_data()
{
    QTest::addColumn<bool>("orlan");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("function");
    // Builds the four code bytes in the order fromBytes reads them.
    auto b = [](int a, int c, int d, int e) {
        const char bytes[4] = {char(a), char(c), char(d), char(e)};
        return QByteArray(bytes, 4);
    };
    QTest::newRow("custom 1 on key 7") << false << b(17, 0, 0, 0) << 7 << 14;
    QTest::newRow("its code elsewhere is the left button") << false << b(17, 0, 0, 0) << 0 << 9;
    QTest::newRow("custom 2 on key 8") << false << b(0, 0, 33, 0) << 8 << 15;
    QTest::newRow("its code elsewhere is a key") << false << b(0, 0, 33, 0) << 2 << 42;
    QTest::newRow("custom 3 on key 9") << false << b(8, 0, 3, 0) << 9 << 16;
    QTest::newRow("its code elsewhere is the mode switch") << false << b(8, 0, 3, 0) << 5 << 43;
    QTest::newRow("wheel forward") << false << b(4, 0, 1, 0) << 11 << 37;
    QTest::newRow("wheel back") << false << b(4, 0, 2, 0) << 12 << 38;
    QTest::newRow("nothing") << false << b(0, 0, 0, 0) << 3 << -1;
    QTest::newRow("ctrl") << false << b(0, 1, 4, 0) << 3 << 32;
    QTest::newRow("win") << false << b(0, 8, 4, 0) << 3 << 35;
    QTest::newRow("show desktop") << false << b(0, 8, 7, 0) << 3 << 4;
    QTest::newRow("alt+win") << false << b(0, 12, 4, 0) << 3 << 52;
    QTest::newRow("player") << false << b(3, 0, 131, 1) << 3 << 18;
    QTest::newRow("sniper") << false << b(7, 0, 4, 10) << 3 << 26;
    QTest::newRow("fire") << false << b(10, 0xF0, 16, 2) << 3 << 27;
    QTest::newRow("macro") << false << b(9, 4, 0, 0x8C) << 0 << 29;
    // A first byte the codec does not know reads as function 0.
    QTest::newRow("unknown type") << false << b(0x0D, 0, 3, 0) << 4 << 0;
    QTest::newRow("orlan custom 2") << true << b(0, 0, 0x5C, 0) << 8 << 15;
    QTest::newRow("orlan root's custom 2 code") << true << b(0, 0, 33, 0) << 8 << 42;
    QTest::newRow("orlan side wheel up") << true << b(3, 0, 0xEA, 0) << 9 << 45;
    QTest::newRow("orlan volume down elsewhere") << true << b(3, 0, 0xEA, 0) << 10 << 23;
    QTest::newRow("orlan side wheel down") << true << b(3, 0, 0xE9, 0) << 10 << 46;
    QTest::newRow("orlan mode switch on key 9") << true << b(8, 0, 3, 0) << 9 << 43;
}

void TestTwoCollectionMouse::keyDecoding()
{
    QFETCH(bool, orlan);
    QFETCH(QByteArray, bytes);
    QFETCH(int, key);
    QFETCH(int, function);
    // fromBytes reads the first four bytes of the row.
    const KKeyCode code = KKeyCode::fromBytes(reinterpret_cast<const quint8*>(bytes.constData()));
    QCOMPARE(EdrisKeyCodec::decode(orlan ? EdrisKeyCodec::Dialect::Orlan : EdrisKeyCodec::Dialect::Root, code, key),
             function);
    // The emulator plays the same function for it.
    // (The mouse plays nothing, 0, for the empty code the program reads as switched off.)
    QCOMPARE(Sim::decodeKey(bytes, key, quint16(orlan ? kOrlan : kEdris)).function,
             function == KFuncDisable ? 0 : function == 0 && bytes.at(0) ? -2 : function);
}

// place is the byte offset of the key's four-byte code in the image; Tamsin swaps keys 7 and 8
// (364 and 360), and Orlan holds key 9 at 384 and key 10 at 380.
void TestTwoCollectionMouse::keysReadBackOnTheirButton_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("place");
    for (int pid : {kEdris, kTamsin}) {
        const QByteArray name = DeviceIds::find(pid)->typeName;
        QTest::newRow((name + " 7").constData()) << pid << 7 << (pid == kTamsin ? 364 : 360);
        QTest::newRow((name + " 8").constData()) << pid << 8 << (pid == kTamsin ? 360 : 364);
        QTest::newRow((name + " 11").constData()) << pid << 11 << 388;
        QTest::newRow((name + " 12").constData()) << pid << 12 << 392;
    }
    QTest::newRow("Orlan 9") << kOrlan << 9 << 384;
    QTest::newRow("Orlan 10") << kOrlan << 10 << 380;
    QTest::newRow("Selwin 11") << kSelwin << 11 << 388;
}

void TestTwoCollectionMouse::keysReadBackOnTheirButton()
{
    QFETCH(int, pid);
    QFETCH(int, key);
    QFETCH(int, place);
    FDeviceEdris* mouse = open(pid);
    QVERIFY(mouse);
    // Each function is written and then checked twice: the driver reads it from its profile, and
    // the emulator decodes the bytes at the key's place.
    for (int function : {KFuncMute, KFuncRollerBack, KFuncRollerForward, KFuncDpiDown}) {
        QVERIFY(mouse->setKeyFunction(KKey(key), KKeyFunction(function), 0, 0, QVariant()));
        QCOMPARE(mouse->getKeys().value(KKey(key)).getType(), function);
        QCOMPARE(m_mouse->keyAt(place, key).function, function);
    }
}

void TestTwoCollectionMouse::refusedKeys_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("function");
    // The root model has no place for key 10.
    QTest::newRow("key 10") << kEdris << 10 << int(KFuncMute);
    QTest::newRow("Orlan key 6") << kOrlan << 6 << int(KFuncMute);
    // 1000 is a press-macro slot, not a button.
    QTest::newRow("a press macro slot") << kEdris << 1000 << int(KFuncMute);
    QTest::newRow("Orlan Ctrl") << kOrlan << 1 << int(KFuncCtrl);
    // A plain keyboard key function has no code, as codecRoundTrip also shows.
    QTest::newRow("a keyboard key function") << kEdris << 1 << int(KFuncAKey);
}

void TestTwoCollectionMouse::refusedKeys()
{
    QFETCH(int, pid);
    QFETCH(int, key);
    QFETCH(int, function);
    FDeviceEdris* mouse = open(pid);
    QVERIFY(mouse);
    // A refused key neither sends a block nor changes the driver's profile.
    const QByteArray before = mouse->profile();
    QVERIFY(!mouse->setKeyFunction(KKey(key), KKeyFunction(function), 1, 4, QVariant()));
    QVERIFY(m_mouse->blocks().isEmpty());
    QCOMPARE(mouse->profile(), before);
}

void TestTwoCollectionMouse::compositeKeys()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    // setCompositeKey takes only keys the editor lists; key 2 is left out on purpose.
    listKeys({0, 1, 5, 6});
    // Function 0 restores the key's own function.
    QVERIFY(mouse->setCompositeKey(KKey(0), KKeyFunction(0), 0, 0));
    QCOMPARE(mouse->profile().mid(332, 4), QByteArray("\x01\x00\xF0\x00", 4));
    // The editor items in listKeys order, so index 2 is key 5 and index 3 key 6.
    auto item = [this](int index) { return m_keys->getKeyList().at(index).value<KKeyModelItem*>(); };
    QCOMPARE(item(0)->getType(), 9);
    // Mask 8 with usage 15 is Lock the computer.
    QVERIFY(mouse->setCompositeKey(KKey(1), KKeyFunction(KFuncKeyCombination), 8, 15));
    // Key 1's four bytes follow key 0's, at 336.
    QCOMPARE(mouse->profile().mid(336, 4), QByteArray("\x00\x08\x0F\x00", 4));
    QCOMPARE(item(1)->getType(), 2);
    // A plain combination with mask 0 is a keyboard key; a combination naming a function without a code stays
    // the combination.
    QVERIFY(mouse->setCompositeKey(KKey(5), KKeyFunction(KFuncKeyCombination), 0, 4));
    // Mask 0 with usage 4 becomes a plain keyboard key in the editor.
    QCOMPARE(item(2)->getType(), int(KFuncKeyboardKey));
    // Mask 4 with usage 43 stays a combination; key 6's bytes are at 356.
    QVERIFY(mouse->setCompositeKey(KKey(6), KKeyFunction(KFuncKeyCombination), 4, 43));
    QCOMPARE(mouse->profile().mid(356, 4), QByteArray("\x00\x04\x2B\x00", 4));
    // Nothing was written: the next write carries them.
    QVERIFY(m_mouse->blocks().isEmpty());
    // A key the key editor does not list, and a key without a place, are refused.
    QVERIFY(!mouse->setCompositeKey(KKey(2), KKeyFunction(KFuncMute), 0, 0));
    // Key 10 is now listed but the root model has no place for it, so it is still refused.
    listKeys({0, 10});
    QVERIFY(!mouse->setCompositeKey(KKey(10), KKeyFunction(KFuncMute), 0, 0));
    // The side-swap models restore DPI Cycle on key 5.
    cleanup();
    init();
    FDeviceEdris* tamsin = open(kTamsin);
    QVERIFY(tamsin);
    listKeys({5});
    QVERIFY(tamsin->setCompositeKey(KKey(5), KKeyFunction(0), 0, 0));
    // On Tamsin, key 5's own function is DPI Cycle, code 07 00 03 00 at 352.
    QCOMPARE(tamsin->profile().mid(352, 4), QByteArray("\x07\x00\x03\x00", 4));
}

// --- macros ----------------------------------------------------------------------------------------------------

void TestTwoCollectionMouse::goldenMacroItems_data()
{
    // Each row: the events, whether delays are ignored, and the record items EdrisMacro::encode
    // must give.
    QTest::addColumn<QVector<KMacroItem>>("macro");
    QTest::addColumn<bool>("ignoreDelays");
    QTest::addColumn<QVector<Item>>("expected");
    const int a = 4;
    // Every expected list ends with the item (0, 0), and a release shows as 0x81 in its item's
    // first byte.
    QTest::newRow("press, 30 ms, release") << QVector<KMacroItem>{press(a), delay(30), press(a, true)} << false
                                           << items({30, a, 0x81, a, 0, 0});
    QTest::newRow("press, 250 ms") << QVector<KMacroItem>{press(a), delay(250)} << false
                                   << items({0, 1, 0, 2, 50, a, 0, 0});
    QTest::newRow("press, 100 ms, 50 ms") << QVector<KMacroItem>{press(a), delay(100), delay(50)} << false
                                          << items({0, 1, 0, 1, 50, a, 0, 0});
    QTest::newRow("release, 200 ms") << QVector<KMacroItem>{press(a, true), delay(200)} << false
                                     << items({0, 1, 0, 2, 0x81, a, 0, 0});
    // With delays ignored, a 300 ms delay gives the same items as the zero delay row below: (1,
    // a), then the release.
    QTest::newRow("ignore delays") << QVector<KMacroItem>{press(a), delay(300), press(a, true), delay(5)} << true
                                   << items({1, a, 0x81, a, 0, 0});
    QTest::newRow("zero delay") << QVector<KMacroItem>{press(a), delay(0), press(a, true)} << false
                                << items({1, a, 0x81, a, 0, 0});
    // Delays before the first event leave no item, and the zero delay at the end adds nothing, so
    // only (20, a) and the end item are left.
    QTest::newRow("leading delays") << QVector<KMacroItem>{delay(40), delay(300), press(a), delay(20), delay(0)}
                                    << false << items({20, a, 0, 0});
    QTest::newRow("move, 0 ms, 300 ms") << QVector<KMacroItem>{move(5, -3), delay(0), delay(300), press(a)} << false
                                        << items({0, 2, 5, 3, 0, 3, 1, 0x2C, 1, a, 0, 0});
    QTest::newRow("long delay after a move") << QVector<KMacroItem>{move(1, 1), delay(70000)} << false
                                             << items({0, 2, 1, 0xFF, 0, 3, 0xFF, 0xFF, 0, 0});
    QTest::newRow("large moves") << QVector<KMacroItem>{move(300, 300), move(-300, -300)} << false
                                 << items({0, 2, 0x7F, 0x80, 0, 2, 0x80, 0x7F, 0, 0});
    QTest::newRow("buttons and a still move") << QVector<KMacroItem>{
        KMacroItem(KMacroItem::MouseButton, 1, 0, false, QStringLiteral("L")), move(0, 0),
        KMacroItem(KMacroItem::MouseButton, 3, 0, true, QStringLiteral("R"))} << false
                                              << items({1, 0xF0, 0x81, 0xF1, 0, 0});
    QTest::newRow("hours of delay") << QVector<KMacroItem>{press(a), delay(9000000)} << false
                                    << items({0, 1, 0xFF, 0xFF, 1, a, 0, 0});
}

void TestTwoCollectionMouse::goldenMacroItems()
{
    QFETCH(QVector<KMacroItem>, macro);
    QFETCH(bool, ignoreDelays);
    QFETCH(QVector<Item>, expected);
    EdrisMacroStruct record;
    // Encoding is checked apart from any device first, with a repeat of 1.
    QVERIFY(EdrisMacro::encode(macro, ignoreDelays, 1, &record));
    QCOMPARE(record.items, expected);
    QCOMPARE(int(record.header[0]), 0);
    QCOMPARE(int(record.header[1]), 1);

    // On the mouse: the record at the key's address, as the mouse decodes it.
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    // Key 11 with a repeat of 258, more than one byte holds; 1 means the record was sent.
    QCOMPARE(mouse->setMacro(ignoreDelays, MacroPlayToggle, macro, 258, 11), 1);
    // Key 11's record is at 0xA4; the simulator decodes it and reports its repeat, items and end
    // item.
    const Sim::MacroRecord stored = m_mouse->macro(0xA4);
    QVERIFY(stored.terminated);
    QCOMPARE(stored.repeat, 258);
    QCOMPARE(stored.items.size(), expected.size());
    // One 100 ms sleep follows the record; open cleared the sleeps, so nothing else is counted.
    QCOMPARE(Platform::recordedSleeps(), QList<int>{100});
    // The next macro key takes the play mode.
    QVERIFY(mouse->setKeyFunction(KKey(11), KKeyFunction(KFuncMacro), 0, 0, QVariant()));
    const Sim::KeyCode code = m_mouse->keyAt(388, 11);
    QCOMPARE(code.function, 29);
    QCOMPARE(code.playCode, 2);
    QCOMPARE(code.macroAddress, 0xA4);
}

void TestTwoCollectionMouse::macroRecordLimits()
{
    // 510 events and the end item fill the record; one more event does not fit and nothing is sent.
    QVector<KMacroItem> events;
    // 510 events alternate press and release over usages 4 to 23.
    for (int i = 0; i < 510; ++i)
        events << press(4 + i % 20, i % 2 == 1);
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    // Key 0's record is at 0x8C; 510 events and the end item make the 511 items the record holds.
    QCOMPARE(mouse->setMacro(false, MacroPlayCycles, events, 1, 0), 1);
    QCOMPARE(m_mouse->macro(0x8C).items.size(), 511);
    QVERIFY(m_mouse->macro(0x8C).terminated);
    m_mouse->clearLog();
    // The 511th event makes the record too long; setMacro returns 0 before sending anything.
    events << press(4);
    QCOMPARE(mouse->setMacro(false, MacroPlayCycles, events, 1, 0), 0);
    QVERIFY(m_mouse->blocks().isEmpty());
    // A key without a macro address, and a failed send.
    QCOMPARE(mouse->setMacro(false, MacroPlayCycles, {press(4)}, 1, 10), 0);
    QVERIFY(m_mouse->blocks().isEmpty());
    // From the first transfer on everything fails, so the send returns 0.
    m_mouse->failFrom(0);
    QCOMPARE(mouse->setMacro(false, MacroPlayCycles, {press(4)}, 1, 0), 0);
    // The left button's press macros have slots 1000..1003 at 0xD0..0xDC.
    m_mouse->clearFaults();
    // Slot 1000 + n is sent at 0xD0 + 4n, so 1003 is at 0xDC, holding press(4 + 3) = press(7).
    for (int slot = 1000; slot <= 1003; ++slot)
        QCOMPARE(mouse->setMacro(false, MacroPlayCycles, {press(4 + slot - 1000)}, 1, slot), 1);
    // The four slots are the last four addresses logged.
    QCOMPARE(m_mouse->macroAddresses().mid(1), (QList<int>{0xD0, 0xD4, 0xD8, 0xDC}));
    QCOMPARE(m_mouse->macro(0xDC).events.first().code, 7);
    // The macro id is the key itself.
    int id = -1;
    // Unlike a numbered buffer, the macro id is the key number itself.
    QVERIFY(mouse->checkMacroId(7, &id));
    QCOMPARE(id, 7);
}

void TestTwoCollectionMouse::macroFilter()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    QVector<KMacroItem> empty;
    int id = 3;
    // An empty macro is refused, and the tip says so.
    QVERIFY(!mouse->macroFilter(empty, &id));
    QCOMPARE(m_services->tips.size(), 1);
    QVERIFY(m_services->tips.first().endsWith(QStringLiteral("includes empty macro")));

    // A press without its release gets one at the end; a release without a press goes; a last delay goes.
    QVector<KMacroItem> list{KMacroItem(KMacroItem::KeyboardKey, 5, 0, true, QStringLiteral("B")), press(4),
                             delay(10)};
    QVERIFY(mouse->macroFilter(list, &id));
    QCOMPARE(list, (QVector<KMacroItem>{press(4), delay(10), press(4, true)}));
    // With its release already there, the delay at the end is dropped.
    list = {press(4), press(4, true), delay(10)};
    QVERIFY(mouse->macroFilter(list, &id));
    QCOMPARE(list, (QVector<KMacroItem>{press(4), press(4, true)}));
}

void TestTwoCollectionMouse::leftKeyGuard()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    listKeys({0, 1, 7});
    auto item = [this](int index) { return m_keys->getKeyList().at(index).value<KKeyModelItem*>(); };
    // Type 9 is the left button: only key 0 has it now.
    item(0)->setType(9);
    mouse->session().refreshUiState();
    // The guard refuses a change to key 0 while it is the only key with the left button, and shows
    // one tip; key 7 can change.
    QVERIFY(!mouse->checkLeftKey(0));
    QCOMPARE(m_services->tips.size(), 1);
    QVERIFY(mouse->checkLeftKey(7));
    // With key 7 also the left button, key 0 may change.
    item(2)->setType(9);
    mouse->session().refreshUiState();
    QVERIFY(mouse->checkLeftKey(0));
}

// --- OLED picture ----------------------------------------------------------------------------------------------

void TestTwoCollectionMouse::pictureBlocks_data()
{
    // Each row: the fill index, one pixel set to index 0 (or none for -1, -1), and the 512 bytes
    // expected.
    QTest::addColumn<int>("fill");
    QTest::addColumn<QPoint>("lit");
    QTest::addColumn<QByteArray>("expected");
    // 128 x 32 pixels at one bit each are 4096 bits, 512 bytes.
    QByteArray zero(512, '\0');
    QByteArray origin = zero;
    origin[0] = char(0x80);
    QByteArray corner = zero;
    corner[511] = 0x01;
    QByteArray middle = zero;
    // Each byte is one column of eight rows: byte = (y / 8) x 128 + x, bit = 0x80 >> (y % 8).
    // Pixel (70, 19) is in row group 19 / 8 = 2, byte 256 + 70 = 326, bit 0x80 >> 3 = 0x10; (127,
    // 31) is byte 3 x 128 + 127 = 511, bit 0x01.
    middle[128 * 2 + 70] = char(0x80 >> 3);   // x 70, y 19
    QTest::newRow("all white") << 1 << QPoint(-1, -1) << zero;
    // A set bit is a pixel of index 0, the black entry of the colour table: all black is all 0xFF,
    // all white all zeros.
    QTest::newRow("all black") << 0 << QPoint(-1, -1) << QByteArray(512, char(0xFF));
    QTest::newRow("pixel 0,0") << 1 << QPoint(0, 0) << origin;
    QTest::newRow("pixel 127,31") << 1 << QPoint(127, 31) << corner;
    QTest::newRow("pixel 70,19") << 1 << QPoint(70, 19) << middle;
}

void TestTwoCollectionMouse::pictureBlocks()
{
    QFETCH(int, fill);
    QFETCH(QPoint, lit);
    QFETCH(QByteArray, expected);
    QImage picture(128, 32, QImage::Format_MonoLSB);
    picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.fill(uint(fill));
    if (lit.x() >= 0)
        picture.setPixel(lit, 0);
    // Pre-filled with 0x55 so any byte the conversion does not write shows in the comparison.
    QByteArray block(512, '\x55');
    QVERIFY(FDeviceEdris::pictureToPages(picture, reinterpret_cast<quint8*>(block.data()), 512));
    QCOMPARE(block, expected);
    if (lit.x() >= 0)
        QVERIFY(Sim::pixelOf(block, lit.x(), lit.y()));

    // Only the screen's shape and length.
    QImage square(64, 64, QImage::Format_MonoLSB);
    // A 64 x 64 picture also holds 512 bytes, so only its shape, not its size, can refuse it.
    QCOMPARE(square.sizeInBytes(), qsizetype(512));
    QVERIFY(!FDeviceEdris::pictureToPages(square, reinterpret_cast<quint8*>(block.data()), 512));
    // A buffer shorter than 512 bytes is refused as well.
    QVERIFY(!FDeviceEdris::pictureToPages(picture, reinterpret_cast<quint8*>(block.data()), 256));
}

void TestTwoCollectionMouse::pictureUpload()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    const QString root = ProgramFolders::profileRoot();
    QVERIFY(QDir().mkpath(root));
    const QString path = root + QStringLiteral("/test.bmp");
    // Removes a picture left by an earlier run, so the first call below finds none.
    QFile::remove(path);

    // No picture, and a picture of another shape with the same byte count: nothing is sent.
    QVERIFY(!mouse->writeImageToMouse());
    QImage square(64, 64, QImage::Format_MonoLSB);
    square.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    square.fill(1);
    QVERIFY(square.save(path, "BMP"));
    // The 64 x 64 picture is refused before anything is sent.
    QVERIFY(!mouse->writeImageToMouse());
    QVERIFY(m_mouse->blocks().isEmpty());

    // The screen's picture: sent twice in one block, read back and compared after 200 ms.
    QImage picture(128, 32, QImage::Format_MonoLSB);
    picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.fill(1);
    // Pixel (3, 9) is the one pixel that differs from the white fill.
    picture.setPixel(3, 9, 0);
    QVERIFY(picture.save(path, "BMP"));
    QVERIFY(mouse->writeImageToMouse());
    // The file keeps the picture, not necessarily its palette: one pixel differs from all the others.
    QVERIFY(m_mouse->pixel(3, 9) != m_mouse->pixel(4, 9));
    QCOMPARE(m_mouse->pixel(4, 9), m_mouse->pixel(127, 31));
    QByteArray expected(512, '\0');
    // The expected bytes come from the file as read back and converted, since saving may reorder
    // the palette.
    QVERIFY(FDeviceEdris::pictureToPages(QImage(path).convertToFormat(QImage::Format_MonoLSB),
                                         reinterpret_cast<quint8*>(expected.data()), 512));
    QCOMPARE(m_mouse->pictureMemory().left(512), expected);
    // The picture memory holds two copies of the 512 bytes.
    QCOMPARE(m_mouse->pictureMemory().mid(512), m_mouse->pictureMemory().left(512));
    // One 200 ms sleep between the send and the read-back.
    QCOMPARE(Platform::recordedSleeps(), QList<int>{200});
    // The last command is the read-back, 0x85 0x80.
    QCOMPARE(m_mouse->commands().last().mid(1, 2), QByteArray("\x85\x80", 2));

    // A read-back that differs, and a failed send.
    m_mouse->setPictureReadBackFault(true);
    QVERIFY(!mouse->writeImageToMouse());
    m_mouse->clearFaults();
    m_mouse->failFrom(0);
    QVERIFY(!mouse->writeImageToMouse());
    QFile::remove(path);
}

// --- whole profiles --------------------------------------------------------------------------------------------

void TestTwoCollectionMouse::drawnPixelsAreLit_data()
{
    // Each row: the editor's background and whether the drawn stroke should light its pixels.
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<bool>("strokeLit");
    // The two backgrounds the OLED page offers: on black the drawing shows white, on white it shows black.
    QTest::newRow("black background") << QColor(Qt::black) << true;
    QTest::newRow("white background") << QColor(Qt::white) << false;
}

// The screen shows what the picture editor shows: a stroke drawn on the wide screen's canvas, saved as the upload
// file and sent, lights exactly the pixels the editor draws bright (white), whichever background is chosen.
void TestTwoCollectionMouse::drawnPixelsAreLit()
{
    QFETCH(QColor, fill);
    QFETCH(bool, strokeLit);
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    QVERIFY(QDir().mkpath(ProgramFolders::profileRoot()));

    FPaintView editor;
    // The wide screen at UI scale 1.0: 128 x 32 screen pixels, each 4 view pixels wide.
    editor.setRatio(4);
    editor.setOledWidth(512);
    editor.setOledHight(128);
    editor.setFillColor(fill);
    editor.setPaintState(true);
    // Sends a mouse event to the editor; the left button is held during the press and the move and
    // released at the end.
    auto send = [&editor](QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, at, at, Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&editor, &event);
    };
    // Screen pixels (10, 5) to (40, 5).
    send(QEvent::MouseButtonPress, QPointF(40, 20));
    send(QEvent::MouseMove, QPointF(160, 20));
    send(QEvent::MouseButtonRelease, QPointF(160, 20));
    // What the editor shows; every screen pixel is compared with it below.
    const QImage shown = editor.renderPicture();
    // Saves the upload file at its default place, which writeImageToMouse then reads.
    QVERIFY(editor.savePicture(QString()));
    QVERIFY(mouse->writeImageToMouse());

    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 128; ++x) {
            // A pixel of grey 128 or more counts as bright and must be lit on the mouse.
            const bool bright = qGray(shown.pixel(x, y)) >= 128;
            QVERIFY2(m_mouse->pixel(x, y) == bright, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    for (int x = 10; x <= 40; ++x)
        QCOMPARE(m_mouse->pixel(x, 5), strokeLit);
    // (25, 20) is background, away from the stroke, so it has the other state.
    QCOMPARE(m_mouse->pixel(25, 20), !strokeLit);
    // Removes the saved upload file so later tests do not find it.
    QFile::remove(FOledModel::pictureFilePath());
}

void TestTwoCollectionMouse::profileWithoutKeys()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    QJsonObject document = baseProfile();
    // Main effect 5 instead of 2: effect 5 shows on both zones, so the wheel reads 5 below while
    // its item keeps 4.
    document[QStringLiteral("lightModel")] = QJsonObject{{QStringLiteral("index"), 5}};
    QCOMPARE(mouse->getMouseConfig(document), 1);
    // One image write carries everything, with picture index 1.
    QCOMPARE(m_mouse->imageWrites(), 1);
    QCOMPARE(m_mouse->reportRate(), 1);
    // Each stage's value / 50: 400 is 8 and 6200 is 124.
    QCOMPARE(m_mouse->dpiCodes(), (QList<int>{8, 16, 32, 48, 64, 96, 124}));
    QCOMPARE(m_mouse->effectCode(0), 0x85);
    // The wheel's own effect 4 is still written, code 0x84, with byte 290 set to 3.
    QCOMPARE(m_mouse->effectCode(1), 0x84);
    QCOMPARE(int(m_mouse->imageByte(290)), 3);
    // The colour strings 102030 and 405060 split into bytes 0x10, 0x20, 0x30 and 0x40, 0x50, 0x60.
    QCOMPARE(m_mouse->colour(0), (QList<int>{0x10, 0x20, 0x30}));
    QCOMPARE(m_mouse->colour(1), (QList<int>{0x40, 0x50, 0x60}));
    // Speed 2 is stored as 9 - 2 = 7.
    QCOMPARE(m_mouse->speedByte(0), 7);
    QCOMPARE(m_mouse->brightness(1), 3);
    QCOMPARE(int(m_mouse->imageByte(253)), 1);
    QCOMPARE(mouse->getLightModel(1), 5);
    // After the write the driver's profile is the image on the mouse.
    QCOMPARE(mouse->profile(), m_mouse->image().left(476));
    // The models follow.
    QCOMPARE(m_report->currentReport(), 1);
    QCOMPARE(m_dpi->values().value(6), 6200);
    QCOMPARE(m_light->logo()->model(), 5);
    QCOMPARE(m_light->wheel()->model(), 4);
    QCOMPARE(m_light->wheel()->speed(), 7);
    QCOMPARE(m_fixture->oled()->oledMode(), 1);
}

void TestTwoCollectionMouse::profileWithMacrosAndPressMacros()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    // Key 10 is left out, as the root model has no place for it.
    listKeys({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12});
    QJsonObject document = baseProfile();
    // Three press macros for the left button; the third is played 3 times.
    const QJsonObject presses{{QStringLiteral("macroName"), QStringLiteral("burst")},
                              {QStringLiteral("macroValue1"), macroValue({press(4), press(4, true)}, "one")},
                              {QStringLiteral("macroValue2"), macroValue({press(5), press(5, true)}, "two")},
                              {QStringLiteral("macroValue3"), macroValue({press(6)}, "three", 3)}};
    // Key 0 the left button with press macros, key 3 a macro, key 1 a raw entry with function 30,
    // key 2 function 0 and key 12 DPI Cycle.
    document[QStringLiteral("key")] = QJsonArray{
        button(0, KFuncMouseLeft, presses),
        button(3, KFuncMacro, macroValue({press(7), delay(20), press(7, true)}, "seven", 2)),
        QJsonObject{{QStringLiteral("key"), 1}, {QStringLiteral("funcIndex"), 30}, {QStringLiteral("value1"), 8},
                    {QStringLiteral("value2"), 21}},
        button(2, 0),
        button(12, KFuncDpiCycle),
    };
    QCOMPARE(mouse->getMouseConfig(document), 1);
    // Press macros at 0xD0.., counted in byte 251; key 0 holds the press-macro code.
    QCOMPARE(m_mouse->macroAddresses(), (QList<int>{0x9C, 0xD0, 0xD4, 0xD8}));
    QCOMPARE(m_mouse->macro(0xD8).events.size(), 1);
    QCOMPARE(m_mouse->macro(0xD8).repeat, 3);
    QCOMPARE(int(m_mouse->imageByte(250)), 0);
    // Byte 251 counts the three press macros.
    QCOMPARE(int(m_mouse->imageByte(251)), 3);
    // Key 0 holds the press-macro code, not a plain left button.
    QCOMPARE(m_mouse->image().mid(332, 4), QByteArray("\x11\x01\x00\x00", 4));
    QCOMPARE(mouse->getDefinedPressMacro(), 1);
    // The macro key names its record and play mode; the combination settled to Run; key 2 its own function.
    const Sim::KeyCode macroKey = m_mouse->keyAt(348, 3);
    // Key 3's place is 348, 332 + 4 x 3.
    QCOMPARE(macroKey.function, 29);
    QCOMPARE(macroKey.macroAddress, 0x9C);
    QCOMPARE(macroKey.playCode, 2);
    // Key 1's function 30 with 8 and 21 settles to function 3.
    QCOMPARE(m_mouse->keyAt(336, 1).function, 3);
    // Function 0 restores key 2's own function, 10.
    QCOMPARE(m_mouse->keyAt(340, 2).function, 10);
    QCOMPARE(m_mouse->keyAt(392, 12).function, 36);
    // The records go first; the image is written once, after them.
    QCOMPARE(m_mouse->imageWrites(), 1);
    auto item = [this](int index) { return m_keys->getKeyList().at(index).value<KKeyModelItem*>(); };
    // The editor items follow: key 0 and key 3 read as macro keys, 29.
    QCOMPARE(item(0)->getType(), 29);
    QCOMPARE(item(1)->getType(), 3);
    QCOMPARE(item(3)->getType(), 29);
}

void TestTwoCollectionMouse::profileMacroFailure()
{
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    listKeys({0, 1, 2, 3});
    const QByteArray before = mouse->profile();
    QJsonObject document = baseProfile();
    document[QStringLiteral("key")] = QJsonArray{button(1, KFuncMacro, macroValue({press(4)}, "a")),
                                                 button(2, KFuncMacro, macroValue({press(5)}, "b")),
                                                 button(3, KFuncMute)};
    // The first macro's block fails: nothing after it is written and the profile is the mouse's again.
    m_mouse->failFrom(0);
    // 2 means the profile was not applied.
    QCOMPARE(mouse->getMouseConfig(document), 2);
    QCOMPARE(m_mouse->blocks().size(), 1);
    QCOMPARE(m_mouse->imageWrites(), 0);
    // The profile, the models and the editor are all as before the attempt.
    QCOMPARE(mouse->profile(), before);
    QCOMPARE(m_report->currentReport(), 0);
    QCOMPARE(m_dpi->values().value(6), 100);
    auto item = [this](int index) { return m_keys->getKeyList().at(index).value<KKeyModelItem*>(); };
    // Key 3's item is still function 0, not the profile's mute.
    QCOMPARE(item(3)->getType(), 0);

    // The final write failing: the records are in, the profile is not.
    m_mouse->clearFaults();
    m_mouse->clearLog();
    m_mouse->failTransfer(4);   // two records, the read before the write (command and answer), then the write
    QCOMPARE(mouse->getMouseConfig(document), 2);
    QCOMPARE(m_mouse->macroAddresses().size(), 2);
    QCOMPARE(m_mouse->imageWrites(), 0);
    QCOMPARE(mouse->profile(), before);

    // Applied: a later edit sends the profile as the mouse has it.
    m_mouse->clearFaults();
    // With nothing failing the same document applies.
    QCOMPARE(mouse->getMouseConfig(document), 1);
    QCOMPARE(m_mouse->keyAt(348, 3).function, 25);
}

void TestTwoCollectionMouse::profileRefusals_data()
{
    // Each row changes one entry of the base profile so that it must be refused.
    QTest::addColumn<QJsonObject>("document");
    QJsonObject d = baseProfile();
    // Takes the document by value, so each row changes its own copy and leaves d as it was.
    auto with = [](QJsonObject doc, const QString& key, const QJsonValue& value) {
        doc[key] = value;
        return doc;
    };
    QJsonArray eight = d.value("dpi").toObject().value("dpiValue").toArray();
    eight << QJsonObject{{QStringLiteral("currentValue"), 800}, {QStringLiteral("enable"), true}};
    QJsonArray odd = d.value("dpi").toObject().value("dpiValue").toArray();
    // 30 has no code, being below 50.
    odd[0] = QJsonObject{{QStringLiteral("currentValue"), 30}, {QStringLiteral("enable"), true}};
    QTest::newRow("eight stages") << with(d, "dpi", QJsonObject{{"dpiValue", eight}});
    QTest::newRow("a value without a code") << with(d, "dpi", QJsonObject{{"dpiValue", odd}});
    QTest::newRow("light index 6") << with(d, "lightModel", QJsonObject{{"index", 6}});
    QTest::newRow("wheel index -1") << with(d, "wheelLightModel", QJsonObject{{"index", -1}});
    // "red" is not a colour of six hex digits like the others.
    QTest::newRow("a colour that is none") << with(d, "light", lights("red", 2, 6));
    QTest::newRow("speed 10") << with(d, "light", lights("102030", 10, 6));
    // The report index has no value of 4 on this model.
    QTest::newRow("report 4") << with(d, "report", QJsonObject{{"index", 4}});
    QTest::newRow("key 10") << with(d, "key", QJsonArray{button(10, KFuncMute)});
    // The test lists only keys 0, 1 and 2.
    QTest::newRow("a key the editor does not list") << with(d, "key", QJsonArray{button(9, KFuncMute)});
    QTest::newRow("a function without a code") << with(d, "key", QJsonArray{button(1, KFuncAKey)});
    QTest::newRow("a key twice") << with(d, "key", QJsonArray{button(1, KFuncMute), button(1, KFuncMute)});
    QVector<KMacroItem> tooLong;
    for (int i = 0; i < 600; ++i)
        tooLong << press(4, i % 2);
    // The long macro has 600 events, more than the 510 a record holds; the good macro before it
    // must not be sent either.
    QTest::newRow("a macro too long, after a good one")
        << with(d, "key", QJsonArray{button(1, KFuncMacro, macroValue({press(4)}, "ok")),
                                     button(2, KFuncMacro, macroValue(tooLong, "long"))});
    // Press macros belong to the left button alone.
    QTest::newRow("press macros on another key")
        << with(d, "key", QJsonArray{button(1, KFuncMouseLeft,
                                            QJsonObject{{"macroValue1", macroValue({press(4)}, "x")}})});
    // The combination's value "{" is not valid JSON.
    QTest::newRow("a broken combination") << with(d, "key", QJsonArray{button(1, KFuncKeyCombination, "{")});
}

void TestTwoCollectionMouse::profileRefusals()
{
    QFETCH(QJsonObject, document);
    FDeviceEdris* mouse = open(kEdris);
    QVERIFY(mouse);
    listKeys({0, 1, 2});
    const QByteArray before = mouse->profile();
    const int report = m_report->currentReport();
    // The whole document is checked before anything goes to the mouse: no block, no command, no
    // read.
    QCOMPARE(mouse->getMouseConfig(document), 2);
    QVERIFY(m_mouse->blocks().isEmpty());
    QVERIFY(m_mouse->commands().isEmpty());
    QCOMPARE(mouse->profile(), before);
    QCOMPARE(m_report->currentReport(), report);
}

// Rows only for the models whose factory profile file is checked here.
void TestTwoCollectionMouse::factoryProfilesMatchTheMouse_data()
{
    QTest::addColumn<int>("pid");
    for (int pid : {kEdris, kVarlo, kWendal, kPembry, kOrlan})
        QTest::newRow(DeviceIds::find(pid)->typeName) << pid;
}

// A model's factory profile is what the mouse holds when it leaves the factory: applying it changes no
// setting, and the driver reads the profile's values back.
void TestTwoCollectionMouse::factoryProfilesMatchTheMouse()
{
    QFETCH(int, pid);
    QFile file(DeviceIds::factoryProfilePath(pid));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    // A file that is missing or not JSON gives an empty object, which the next line refuses.
    const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    QVERIFY(!document.isEmpty());
    QCOMPARE(document.value("pid").toInt(), pid);
    FDeviceEdris* mouse = open(pid);
    QVERIFY(mouse);

    // The driver's readings, taken at opening from the factory image, must equal the file's
    // values.
    QCOMPARE(mouse->getReportRate(), document.value("report").toObject().value("index").toInt());
    QVector<int> values;
    for (const QJsonValue& v : document.value("dpi").toObject().value("dpiValue").toArray())
        values << v.toObject().value("currentValue").toInt();
    QCOMPARE(mouse->getDpiList(), values);
    QCOMPARE(mouse->getLightModel(0), document.value("lightModel").toObject().value("index").toInt());
    QCOMPARE(mouse->getLightModel(1), document.value("wheelLightModel").toObject().value("index").toInt());
    QList<int> keys;
    const QMap<KKey, KKeyModelItem> items = mouse->getKeys();
    // Every key in the file must be one the driver reads, with the same function.
    for (const QJsonValue& v : document.value("key").toArray()) {
        const QJsonObject entry = v.toObject();
        const int key = entry.value("key").toInt();
        keys << key;
        QVERIFY2(items.contains(KKey(key)), qPrintable(QString::number(key)));
        QCOMPARE(items.value(KKey(key)).getType(), entry.value("funcIndex").toInt());
    }
    // With the count equal, the driver reads no key the file leaves out.
    QCOMPARE(keys.size(), items.size());

    // The editor must list the file's keys, or the profile would be refused.
    listKeys(keys);
    const QByteArray before = m_mouse->image();
    QCOMPARE(mouse->getMouseConfig(document), 1);
    // The second half, from byte 242 up to the end of the 476-byte profile (234 bytes), is the
    // same after applying.
    QCOMPARE(m_mouse->image().mid(242, 476 - 242), before.mid(242, 476 - 242));
}

void TestTwoCollectionMouse::simulatedRun_data()
{
    // The model's type name in lower case, as the simulation setup takes it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pid");
    for (int pid : kAllModels)
        QTest::newRow(DeviceIds::find(pid)->typeName) << QString::fromLatin1(DeviceIds::find(pid)->typeName).toLower()
                                                      << pid;
}

// CORVANE_SIMULATE names the models; the simulated run plugs the emulator and may create the model's class,
// which the product factory does not.
void TestTwoCollectionMouse::simulatedRun()
{
    QFETCH(QString, name);
    QFETCH(int, pid);
    // Plugs the emulator for the named model.
    QVERIFY(setupSimulation(name));
    QVERIFY(simulatedProductIds().contains(quint16(pid)));
    std::unique_ptr<KBaseDevice> device(DeviceFactory::createModel(pid));
    QVERIFY(qobject_cast<FDeviceEdris*>(device.get()));
    // The product factory does not serve the model, yet the simulated run can create it.
    QVERIFY(!DeviceFactory::serves(pid));
    KHID::KUSBDevice command, data;
    // Both collections open on the vendor usage page 0xFF00; the data collection's 0x408 is 1032,
    // the length of the blocks checksums looks at.
    QVERIFY(command.initDevice(DeviceIds::kVendorId, quint16(pid), 1, 0xFF00, quint16(6)));
    QVERIFY(data.initDevice(DeviceIds::kVendorId, quint16(pid), 1, 0xFF00, quint16(0x408)));
}

// Builds the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestTwoCollectionMouse)
#include "tst_twocollectionmouse.moc"
