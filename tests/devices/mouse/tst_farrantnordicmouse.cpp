// The register mouse's device object against the simulated register mouse: opening (retries, game mode,
// unplug while waiting), the reader's handlers, every setter's bytes with the bytes it keeps, refusals that
// write nothing, failures at each step, the OLED picture and the battery. Sleeps are recorded, not slept.

#include "LogCapture.h"
#include "RecordingServices.h"
#include "RegisterMouseFixture.h"

#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "devices/mouse/register/FarrantNordicProtocol.h"
#include "devices/mouse/register/KDeviceFarrant_Nordic.h"
#include "hid/HCommunicateManager.h"
#include "hid/HDeviceManager.h"
#include "hid/HWork.h"
#include "platform/sys/PlatformTime.h"
#include "TestWait.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace FarrantNordic;
using Mouse = KDeviceFarrant_Nordic;

namespace {

// Builds a byte array from integer literals, one byte per value, each cut to a char. The expected
// register words below use it, e.g. bytes({0x11, 0x22, 0x33, 0x44}) gives the four-byte word whose
// kept bytes stay visible after a setter writes.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A report as the reader hands it over: one character per byte, zeros included.
QString reportText(const QByteArray& report)
{
    // Latin-1 maps each byte 0–255 to the character of the same value, so the driver can take the
    // bytes back unchanged. Passing the size makes zero bytes stay in the text rather than end it.
    return QString::fromLatin1(report.constData(), report.size());
}

// A model reached through the receiver, as the family's models are made.
class ReceiverMouse : public KDeviceFarrant_Nordic
{
public:
    // Builds the base with the wireless Jarrow Nordic product id, the receiver address byte, a 500
    // write delay and the Jarrow layout, with no parent. So the receiver path can be opened
    // without the registry choosing the class.
    ReceiverMouse()
        : KDeviceFarrant_Nordic(DeviceIds::kJarrowNordicWireless, kAddressReceiver, 500,
                                QStringLiteral(":/common/newUI/Jarrow/JarrowLayout.json"), nullptr)
    {
    }
    // Factory of the shape that open() and createDevice() accept, so a test can force this class
    // onto the fixture.
    static KBaseDevice* create() { return new ReceiverMouse(); }
};

// Counts the commands the simulated mouse received with the given code. The bool comparison adds 0
// or 1 per command.
int countCommands(const QList<SimRegisterMouse::Command>& commands, quint8 code)
{
    int n = 0;
    for (const auto& c : commands)
        n += c.command == code;
    return n;
}

} // namespace

// Each slot gets fresh recording services from init() and, through open() or directly, one
// RegisterMouseFixture. cleanup() drops both, so nothing carries from one row to the next.
class TestFarrantNordicMouse : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openRefusedAtOnce_data();
    void openRefusedAtOnce();
    void gameModeRefusedAtOpening();
    void unplugWhileWaitingForGameMode();
    void gameModeStep_data();
    void gameModeStep();
    void reportLeavingGameModeIsFollowed();

    void setterBytes_data();
    void setterBytes();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void failureAtEachStep_data();
    void failureAtEachStep();
    void shortCutStopsAtTheFailedStep_data();
    void shortCutStopsAtTheFailedStep();
    void dpiList_data();
    void dpiList();
    void getters();
    void resetAndVersion_data();
    void resetAndVersion();

    void pictureConversion();
    void pictureUpload();
    void pictureUploadFailsAtChunk_data();
    void pictureUploadFailsAtChunk();
    void pictureFilesRefused_data();
    void pictureFilesRefused();

    void battery_data();
    void battery();
    void batterySignals();
    void dataHandler();

private:
    // With no arguments it opens the wired Jarrow Nordic. A null create leaves the choice of class
    // to the fixture.
    Mouse* open(quint16 pid = DeviceIds::kJarrowNordic, quint8 address = kAddressWired,
                KBaseDevice* (*create)() = nullptr);

    // Made anew in init() and dropped after the fixture in cleanup().
    std::unique_ptr<RecordingServices> m_services;
    // The bus fixture with its simulated mouse. It is replaced by open() and by the tests that
    // build their own fixture.
    std::unique_ptr<RegisterMouseFixture> m_fixture;
};

void TestFarrantNordicMouse::init()
{
    // Runs before every slot and every data row, so each starts with empty recordings.
    m_services = std::make_unique<RecordingServices>();
}

void TestFarrantNordicMouse::cleanup()
{
    // The fixture goes first, so it never outlives the services made in init().
    m_fixture.reset();
    m_services.reset();
}

Mouse* TestFarrantNordicMouse::open(quint16 pid, quint8 address, KBaseDevice* (*create)())
{
    m_fixture.reset();  // one bus fixture at a time
    m_fixture = std::make_unique<RegisterMouseFixture>(pid, address);
    // openDevice both creates and opens the device. qobject_cast gives null for any class that is
    // not a KDeviceFarrant_Nordic, which callers catch with QVERIFY.
    return qobject_cast<Mouse*>(m_fixture->openDevice(create));
}

// --- opening ----------------------------------------------------------------------------------------------------

void TestFarrantNordicMouse::openRefusedAtOnce_data()
{
    // How many open writes the bus refuses before the opening runs.
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("opened");
    // Nothing refused: the opening succeeds on its one attempt.
    QTest::newRow("first attempt") << 0 << true;
    // One refusal is enough to fail, because the opening makes no second attempt.
    QTest::newRow("refused") << 1 << false;
}

// A refused open is told at once, without tries again on a clock (the window waited up to five seconds for them).
void TestFarrantNordicMouse::openRefusedAtOnce()
{
    QFETCH(int, failures);
    QFETCH(bool, opened);
    m_fixture = std::make_unique<RegisterMouseFixture>(DeviceIds::kJarrowNordic, kAddressWired);
    auto* mouse = qobject_cast<Mouse*>(m_fixture->createDevice());
    QVERIFY(mouse);
    // The bus fails the next `failures` open writes for this mouse's bus id only.
    m_fixture->bus()->bus()->failNext(m_fixture->mouse()->busDeviceId(), SimBus::Fault::OpenWrite, failures);
    LogCapture log;
    QCOMPARE(mouse->initDevice(), opened);
    // No one-second sleep was recorded, so no timed retry took place.
    QCOMPARE(Platform::recordedSleeps().count(1000), 0);
    // The opening logs its outcome as "true" or "false" in either case.
    QVERIFY(log.contains(QStringLiteral("[INFO] init device %1").arg(opened ? "true" : "false")));
    if (opened) {
        // A successful opening leaves the simulated mouse in game mode 1 and raises no open
        // warning.
        QCOMPARE(m_fixture->mouse()->gameMode(), quint8(1));
        QVERIFY(!mouse->openWarning());
    }
}

// A mode read that succeeds, followed by refusals of every later command, must fail the opening
// without writing any register.
void TestFarrantNordicMouse::gameModeRefusedAtOpening()
{
    m_fixture = std::make_unique<RegisterMouseFixture>(DeviceIds::kJarrowNordic, kAddressWired);
    auto* mouse = qobject_cast<Mouse*>(m_fixture->createDevice());
    // The mode read answers; every set-mode command settles on error.
    m_fixture->mouse()->failCommands(1000, SimRegister::kStatusError, 1);
    LogCapture log;
    QVERIFY(!mouse->initDevice());
    // Exactly three game-mode error lines are expected.
    QCOMPARE(log.count(QStringLiteral("[ERROR] enter gameMode error")), 3);
    // Unlike the Farrant opening in the models table, this opening raises the open warning when
    // game mode is refused.
    QVERIFY(mouse->openWarning());
    QCOMPARE(m_fixture->mouse()->appliedWrites().size(), 0);
}

// The device is removed from the manager while its opening is blocked. The opening must then fail,
// and the object must be deleted only afterwards.
void TestFarrantNordicMouse::unplugWhileWaitingForGameMode()
{
    m_fixture = std::make_unique<RegisterMouseFixture>(DeviceIds::kJarrowNordic, kAddressWired);
    // QPointer turns null once the object is deleted; WAIT_VERIFY below polls for that.
    QPointer<Mouse> mouse = qobject_cast<Mouse*>(m_fixture->createDevice());
    // The game-mode step waits for the shared transaction mutex, which this thread holds until the mouse has
    // been unplugged while the opening waits.
    QMutex* exchange = HCommunicateManager::instance()->getMutex();
    // Held here so the opening's game-mode step blocks on it.
    exchange->lock();
    // Runs only once an event loop turns, which means while initDevice() is waiting. It marks the
    // device removed, removes it from the manager, then releases the mutex so the opening can go
    // on and see the removal.
    QTimer::singleShot(0, [&] {
        mouse->setRemoved(true);
        HDeviceManager::instance()->removeDevice(DeviceIds::kJarrowNordic);
        exchange->unlock();
    });
    // The opening reports failure rather than carrying on with a removed device.
    QVERIFY(!mouse->initDevice());
    WAIT_VERIFY(!mouse);  // deleted once its task was over, not under the opening
}

void TestFarrantNordicMouse::gameModeStep_data()
{
    // The game-mode byte the status report carries, which the driver caches.
    QTest::addColumn<int>("cached");
    // How many set-game-mode packets the next write is expected to send.
    QTest::addColumn<int>("setModePackets");
    // The report claims game mode, so the driver trusts its cache and sends no step, even though
    // the mouse has left game mode.
    QTest::newRow("cached 1") << 1 << 0;
    // The report says game mode is off, so the next write sends one step first.
    QTest::newRow("cached 0") << 0 << 1;
}

void TestFarrantNordicMouse::gameModeStep()
{
    QFETCH(int, cached);
    QFETCH(int, setModePackets);
    Mouse* mouse = open();
    QVERIFY(mouse);
    // The mouse left game mode; the report says so or not.
    m_fixture->mouse()->setGameMode(0);
    QSignalSpy cpi(mouse, &KBaseDevice::sigcurrentCPI);
    // statusReport's arguments are the game-mode byte, the raw DPI word and the battery value, as
    // the dataHandler and batterySignals slots show.
    mouse->onReaderData(reportText(m_fixture->mouse()->statusReport(quint8(cached), 0, 50)));
    // The report's handling ends by signalling the current CPI. Waiting for that signal keeps its
    // commands out of the list cleared next.
    WAIT_COMPARE(cpi.size(), 1);
    m_fixture->mouse()->clearCommands();

    QVERIFY(mouse->setLightModel(2, 0));
    const auto commands = m_fixture->mouse()->commands();
    QCOMPARE(countCommands(commands, kCmdSetGameMode), setModePackets);
    // The register write is always the last command.
    QCOMPARE(commands.last().command, quint8(kCmdWriteRegister));
    if (setModePackets) {
        // When a step is sent, it is the one-byte set-game-mode packet just before the write. The
        // write then arrives while the mouse is in game mode.
        QCOMPARE(commands[commands.size() - 2].command, quint8(kCmdSetGameMode));
        QCOMPARE(commands[commands.size() - 2].length, 1);
        QVERIFY(commands.last().inGameMode);
    }
}

// The opening leaves the driver in game mode, so the first write sends no step. A report showing
// game mode 0 makes the next write send exactly one.
void TestFarrantNordicMouse::reportLeavingGameModeIsFollowed()
{
    Mouse* mouse = open();
    QVERIFY(mouse);
    QVERIFY(mouse->setLightModel(1, 0));
    QCOMPARE(countCommands(m_fixture->mouse()->commands(), kCmdSetGameMode), 0);
    m_fixture->mouse()->setGameMode(0);
    mouse->onReaderData(reportText(m_fixture->mouse()->statusReport(0, 0, 50)));
    // Waits until the pool has no pending work, so the report's handling is over before the
    // commands are cleared.
    WAIT_VERIFY(HWork::pendingCount() == 0);
    m_fixture->mouse()->clearCommands();
    QVERIFY(mouse->setLightModel(3, 0));
    QCOMPARE(countCommands(m_fixture->mouse()->commands(), kCmdSetGameMode), 1);
    QCOMPARE(m_fixture->mouse()->lightMode(), 3);
}

// --- setters ----------------------------------------------------------------------------------------------------

using Setter = std::function<bool(Mouse*)>;
// Registers the std::function type with Qt's meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Setter)

void TestFarrantNordicMouse::setterBytes_data()
{
    // The setter under test, called on the opened mouse.
    QTest::addColumn<Setter>("setter");
    // The one register address the setter is expected to write.
    QTest::addColumn<quint32>("reg");
    QTest::addColumn<QByteArray>("before");  // the word before, so kept bytes show
    // The whole four-byte word expected at that register afterwards.
    QTest::addColumn<QByteArray>("written");
    // Whether the setter sends the set-game-mode packet first.
    QTest::addColumn<bool>("gameModeStep");

    // Every row preloads this word, so any byte the setter keeps shows as 0x11, 0x22, 0x33 or 0x44
    // in the expected result.
    const QByteArray word = bytes({0x11, 0x22, 0x33, 0x44});
    // Adds one row whose "before" is always the preloaded word.
    auto row = [&](const char* name, Setter s, quint32 reg, QByteArray written, bool step) {
        QTest::newRow(name) << s << reg << word << written << step;
    };
    // kRegDpiIndex holds four settings: stage index in byte 0, light mode in byte 1, light speed
    // in byte 2 and brightness in byte 3. Each setter below replaces only its own byte.
    row("dpi index 7", [](Mouse* m) { return m->setDpiIndex(7); }, kRegDpiIndex, bytes({7, 0x22, 0x33, 0x44}), true);
    // Report-rate index 3 writes code 1 and index 0 writes code 8, zeroing the rest of the word.
    row("report rate 1000", [](Mouse* m) { return m->setReportRate(3); }, kRegReportRate, bytes({1, 0, 0, 0}), true);
    row("report rate 125", [](Mouse* m) { return m->setReportRate(0); }, kRegReportRate, bytes({8, 0, 0, 0}), true);
    // The raw writer stores its code unchanged and sends no game-mode step.
    row("raw report rate", [](Mouse* m) { return m->writeReportRate(0x10); }, kRegReportRate, bytes({0x10, 0, 0, 0}), false);
    row("light mode 4", [](Mouse* m) { return m->setLightModel(4, 0); }, kRegDpiIndex, bytes({0x11, 4, 0x33, 0x44}), true);
    // The expected speed bytes are 0→4, 5→3, 9→1, 11→0 and 12→2.
    row("light speed 0", [](Mouse* m) { return m->setLightSpeed(0, 0); }, kRegDpiIndex, bytes({0x11, 0x22, 4, 0x44}), true);
    row("light speed 5", [](Mouse* m) { return m->setLightSpeed(5, 0); }, kRegDpiIndex, bytes({0x11, 0x22, 3, 0x44}), true);
    row("light speed 9", [](Mouse* m) { return m->setLightSpeed(9, 0); }, kRegDpiIndex, bytes({0x11, 0x22, 1, 0x44}), true);
    row("light speed 11", [](Mouse* m) { return m->setLightSpeed(11, 0); }, kRegDpiIndex, bytes({0x11, 0x22, 0, 0x44}), true);
    row("light speed 12", [](Mouse* m) { return m->setLightSpeed(12, 0); }, kRegDpiIndex, bytes({0x11, 0x22, 2, 0x44}), true);
    row("brightness 0", [](Mouse* m) { return m->setLightBrightness(0, 0); }, kRegDpiIndex, bytes({0x11, 0x22, 0x33, 0}), true);
    // Brightness 10 is stored as 9, one below the value given.
    row("brightness 10", [](Mouse* m) { return m->setLightBrightness(10, 0); }, kRegDpiIndex, bytes({0x11, 0x22, 0x33, 9}), true);
    // Zone colours lie four bytes apart: zone 2 is at +8, holding r, g, b and 0xFF.
    row("colour zone 2", [](Mouse* m) { return m->setRGB({{"r", 1}, {"g", 2}, {"b", 255}}, 2); }, kRegZoneColour + 8,
        bytes({1, 2, 255, 0xFF}), true);
    // kRegOled: intensity in byte 0, bytes 1–2 kept, byte 3 cleared. The press-macro setters
    // further down write bytes 1 and 2 of the same word.
    row("OLED 5", [](Mouse* m) { return m->setOLEDLightIntensity(5); }, kRegOled, bytes({5, 0x22, 0x33, 0}), true);
    row("OLED 100", [](Mouse* m) { return m->setOLEDLightIntensity(100); }, kRegOled, bytes({100, 0x22, 0x33, 0}), true);
    // Index 2 sets byte 1 to 2 and byte 2 to 0, while index 9 sets byte 1 to 3 and byte 2 to 1.
    // Bytes 0 and 3 are kept.
    row("picture 2", [](Mouse* m) { return m->setCurrentPicIndex(2); }, kRegPicIndex, bytes({0x11, 2, 0, 0x44}), true);
    row("picture 9", [](Mouse* m) { return m->setCurrentPicIndex(9); }, kRegPicIndex, bytes({0x11, 3, 1, 0x44}), true);
    // The picture count replaces the whole word and sends no step.
    row("picture count", [](Mouse* m) { return m->setPicNumber(8); }, kRegPicCount, bytes({8, 0, 0, 0}), false);
    row("press macro code", [](Mouse* m) { return m->setPressMacroCode(3); }, kRegOled, bytes({0x11, 3, 0x33, 0}), false);
    row("defined press macro", [](Mouse* m) { return m->setDefinedPressMacro(2); }, kRegOled, bytes({0x11, 0, 2, 0}), false);
    // Power saving is byte 3 of kRegPicIndex, beside the picture index bytes. The wired model
    // writes 1 for on.
    row("power saving on", [](Mouse* m) { return m->setPowerSaving(true); }, kRegPicIndex, bytes({0x11, 0x22, 0x33, 1}), true);
    row("power saving off", [](Mouse* m) { return m->setPowerSaving(false); }, kRegPicIndex, bytes({0x11, 0x22, 0x33, 0}), true);
    // Operating mode 2 puts 3 in byte 1.
    row("operating mode", [](Mouse* m) { return m->setOperatingMode(2, 0); }, kRegConfig, bytes({0x11, 3, 0x33, 0x44}), false);
    row("dpi count", [](Mouse* m) { return m->setDpiCount(4); }, kRegDpiCount, bytes({0x11, 0x22, 4, 0x44}), false);
    row("picture show type", [](Mouse* m) { return m->setPicShowType(5); }, kRegPicShowType, bytes({5, 0x22, 0x33, 0x44}), false);
    row("picture time", [](Mouse* m) { return m->setPicTime(100); }, kRegPicTime, bytes({100, 0x22, 0x33, 0x44}), false);
}

// Each row: preload the word, make the driver believe game mode is off, then check that the setter
// applies exactly one write with the expected bytes.
void TestFarrantNordicMouse::setterBytes()
{
    QFETCH(Setter, setter);
    QFETCH(quint32, reg);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, written);
    QFETCH(bool, gameModeStep);
    Mouse* mouse = open();
    QVERIFY(mouse);
    m_fixture->mouse()->setMemory(reg, before);
    // Out of game mode, so the step shows as an 0xA1 packet.
    m_fixture->mouse()->setGameMode(0);
    // A report with game-mode byte 0 makes the driver's cache say "off", so a setter that needs
    // the step shows it as a packet.
    mouse->onReaderData(reportText(m_fixture->mouse()->statusReport(0, 0, 0)));
    WAIT_VERIFY(HWork::pendingCount() == 0);
    m_fixture->mouse()->clearCommands();

    QVERIFY(setter(mouse));
    // Exactly one applied write, to the row's register, with the row's bytes.
    QCOMPARE(m_fixture->appliedWrites(), (QList<QPair<quint32, QByteArray>>{{reg, written}}));
    QCOMPARE(m_fixture->mouse()->memory(reg, 4), written);
    // A setter without the step must send no set-game-mode packet, even though the driver believes
    // game mode is off.
    QCOMPARE(countCommands(m_fixture->mouse()->commands(), kCmdSetGameMode), gameModeStep ? 1 : 0);
    // The wired model puts kAddressWired on every packet, the step included.
    for (const auto& c : m_fixture->mouse()->commands())
        QCOMPARE(c.address, quint8(kAddressWired));
}

// An empty logLine means no particular log line is required.
void TestFarrantNordicMouse::refusalsWriteNothing_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<QString>("logLine");
    // The stage index accepts 0 to 7; -1 and 8 are refused.
    QTest::newRow("dpi index -1") << Setter([](Mouse* m) { return m->setDpiIndex(-1); }) << QString();
    QTest::newRow("dpi index 8") << Setter([](Mouse* m) { return m->setDpiIndex(8); }) << QString();
    // Report-rate indexes run 0 to 3.
    QTest::newRow("report rate 4") << Setter([](Mouse* m) { return m->setReportRate(4); }) << QString();
    QTest::newRow("report rate -1") << Setter([](Mouse* m) { return m->setReportRate(-1); }) << QString();
    // Light mode 4 is accepted, 5 refused.
    QTest::newRow("light mode 5") << Setter([](Mouse* m) { return m->setLightModel(5, 0); }) << QString();
    // Brightness accepts 0 to 10.
    QTest::newRow("brightness 11") << Setter([](Mouse* m) { return m->setLightBrightness(11, 0); })
                                   << "[ERROR] Exceeding the settable brightness";
    QTest::newRow("brightness -1") << Setter([](Mouse* m) { return m->setLightBrightness(-1, 0); })
                                   << "[ERROR] Exceeding the settable brightness";
    // A colour needs all of r, g and b, each 0–255, and a zone from 0 to 2.
    QTest::newRow("colour without g") << Setter([](Mouse* m) { return m->setRGB({{"r", 1}, {"b", 1}}, 0); })
                                      << "[ERROR] setRGB";
    QTest::newRow("colour zone 3") << Setter([](Mouse* m) { return m->setRGB({{"r", 1}, {"g", 1}, {"b", 1}}, 3); })
                                   << "[ERROR] setRGB";
    QTest::newRow("colour zone -1") << Setter([](Mouse* m) { return m->setRGB({{"r", 1}, {"g", 1}, {"b", 1}}, -1); })
                                    << "[ERROR] setRGB";
    QTest::newRow("colour 256") << Setter([](Mouse* m) { return m->setRGB({{"r", 256}, {"g", 1}, {"b", 1}}, 0); })
                                << "[ERROR] setRGB";
    QTest::newRow("colour -1") << Setter([](Mouse* m) { return m->setRGB({{"r", 1}, {"g", -1}, {"b", 1}}, 0); })
                               << "[ERROR] setRGB";
    // OLED intensity accepts 5 and 100 and refuses 4 and 101.
    QTest::newRow("OLED 4") << Setter([](Mouse* m) { return m->setOLEDLightIntensity(4); })
                            << "[ERROR] setOLEDLightIntensity";
    QTest::newRow("OLED 101") << Setter([](Mouse* m) { return m->setOLEDLightIntensity(101); })
                              << "[ERROR] setOLEDLightIntensity";
    // Picture index accepts 0 to 9.
    QTest::newRow("picture -1") << Setter([](Mouse* m) { return m->setCurrentPicIndex(-1); })
                                << "[ERROR] setCurrentPicIndex";
    QTest::newRow("picture 10") << Setter([](Mouse* m) { return m->setCurrentPicIndex(10); })
                                << "[ERROR] setCurrentPicIndex";
    // A picture count of 8 is accepted, 7 refused.
    QTest::newRow("picture count 7") << Setter([](Mouse* m) { return m->setPicNumber(7); }) << "[ERROR] setPicNumber";
    QTest::newRow("press macro 4") << Setter([](Mouse* m) { return m->setPressMacroCode(4); }) << QString();
    QTest::newRow("defined press macro -1") << Setter([](Mouse* m) { return m->setDefinedPressMacro(-1); }) << QString();
    // Show type accepts up to 5; picture time up to 100.
    QTest::newRow("show type 6") << Setter([](Mouse* m) { return m->setPicShowType(6); }) << "[ERROR] setPicShowType";
    QTest::newRow("picture time 101") << Setter([](Mouse* m) { return m->setPicTime(101); }) << "[ERROR] setPicTime";
    // Shortcut presets 0 to 2 are used in shortCutStopsAtTheFailedStep; 4 is refused.
    QTest::newRow("preset 4") << Setter([](Mouse* m) { return m->setShortCutModel(4, 0); }) << QString();
    // Seven stages are accepted in dpiList; eight are refused.
    QTest::newRow("eight stages") << Setter([](Mouse* m) { return m->setDpiList({400, 800, 1600, 2400, 3200, 4800, 6400, 8000}); })
                                  << QString();
}

// A refusal must send no command at all, not even the word read that setters do before writing.
void TestFarrantNordicMouse::refusalsWriteNothing()
{
    QFETCH(Setter, setter);
    QFETCH(QString, logLine);
    Mouse* mouse = open();
    QVERIFY(mouse);
    LogCapture log;
    QVERIFY(!setter(mouse));
    QVERIFY(m_fixture->mouse()->commands().isEmpty());
    if (!logLine.isEmpty())
        QVERIFY(log.contains(logLine));
}

// Each row makes one command settle on error and checks that the setter fails, nothing is written,
// and no later command is sent.
void TestFarrantNordicMouse::failureAtEachStep_data()
{
    QTest::addColumn<Setter>("setter");
    // An index into the commands sent after the clear.
    QTest::addColumn<int>("failAt");      // the command that settles on error: 0 the word read, 1 the next
    QTest::addColumn<QString>("logLine");
    // Setters that read the word before writing it, with the log line each writes when that read
    // fails. An empty line means none is checked.
    const struct {
        const char* name;
        Setter setter;
        const char* line;
    } setters[] = {
        {"dpi index", [](Mouse* m) { return m->setDpiIndex(2); }, "[Error] setDpiIndex->getFlash"},
        {"light mode", [](Mouse* m) { return m->setLightModel(2, 0); }, "[Error] setLightModel->getFlash"},
        {"light speed", [](Mouse* m) { return m->setLightSpeed(4, 0); }, "[Error] setLightSpeed->getFlash"},
        {"brightness", [](Mouse* m) { return m->setLightBrightness(4, 0); }, "[Error] setLightBrightness->getFlash"},
        {"OLED", [](Mouse* m) { return m->setOLEDLightIntensity(50); }, "[Error] setOLEDLightIntensity->getFlash"},
        {"press macro", [](Mouse* m) { return m->setPressMacroCode(1); }, "[Error] setPressMacroCode->getFlash"},
        {"defined press macro", [](Mouse* m) { return m->setDefinedPressMacro(1); }, "[Error] setDefinedPressMacro->getFlash"},
        {"picture index", [](Mouse* m) { return m->setCurrentPicIndex(1); }, ""},
        {"power saving", [](Mouse* m) { return m->setPowerSaving(true); }, ""},
        {"operating mode", [](Mouse* m) { return m->setOperatingMode(1, 0); }, ""},
    };
    // Two rows per setter. In the first the read fails and its log line is expected. In the second
    // the command after the read fails: the game-mode step, or the write itself.
    for (const auto& s : setters) {
        QTest::newRow(qPrintable(QStringLiteral("%1, read").arg(s.name))) << s.setter << 0 << QString::fromUtf8(s.line);
        QTest::newRow(qPrintable(QStringLiteral("%1, step after the read").arg(s.name))) << s.setter << 1 << QString();
    }
    // Setters that write without reading: the game-mode step or the write itself fails.
    QTest::newRow("colour, first step") << Setter([](Mouse* m) { return m->setRGB({{"r", 1}, {"g", 2}, {"b", 3}}, 1); })
                                        << 0 << QString();
    QTest::newRow("report rate, first step") << Setter([](Mouse* m) { return m->setReportRate(2); }) << 0 << QString();
    QTest::newRow("picture count, write") << Setter([](Mouse* m) { return m->setPicNumber(8); }) << 0 << QString();
    // The DPI block: the stage-index read, the game-mode step, the block's write.
    const Setter dpiList = [](Mouse* m) { return m->setDpiList({400, 800, 1600, 2400, 3200, 4800, 6400}); };
    QTest::newRow("dpi list, index read") << dpiList << 0 << QString();
    QTest::newRow("dpi list, game mode") << dpiList << 1 << QString();
    QTest::newRow("dpi list, write") << dpiList << 2 << QString();
}

void TestFarrantNordicMouse::failureAtEachStep()
{
    QFETCH(Setter, setter);
    QFETCH(int, failAt);
    QFETCH(QString, logLine);
    Mouse* mouse = open();
    QVERIFY(mouse);
    // Out of game mode, so a setter with the step sends 0xA1 after the read; one without writes next.
    m_fixture->mouse()->setGameMode(0);
    mouse->onReaderData(reportText(m_fixture->mouse()->statusReport(0, 0, 0)));
    WAIT_VERIFY(HWork::pendingCount() == 0);
    m_fixture->mouse()->clearCommands();
    // From command failAt on, each command settles on kStatusError.
    m_fixture->mouse()->failCommands(1000, SimRegister::kStatusError, failAt);
    LogCapture log;
    QVERIFY(!setter(mouse));
    // The failing command stops the setter before anything reaches the register memory.
    QVERIFY(m_fixture->mouse()->appliedWrites().isEmpty());
    // Nothing follows the failed command but its own retries.
    const auto commands = m_fixture->mouse()->commands();
    QVERIFY(!commands.isEmpty());
    // Every command from failAt to the end must share the failed command's code, so only its
    // retries follow it.
    const quint8 failed = commands[failAt].command;
    for (int i = failAt; i < commands.size(); ++i)
        QCOMPARE(commands[i].command, failed);
    // When a setter names a line, that line must appear.
    if (!logLine.isEmpty())
        QVERIFY(log.contains(logLine));
    else if (failAt == 0)
        QVERIFY(!log.contains(QStringLiteral("->getFlash")));
}

// A preset writes several registers one after another. A failure at any step must stop the preset,
// keeping the writes of earlier steps and making no later ones.
void TestFarrantNordicMouse::shortCutStopsAtTheFailedStep_data()
{
    // The preset passed to setShortCutModel.
    QTest::addColumn<int>("preset");
    QTest::addColumn<QList<quint32>>("steps");  // the registers the preset writes, in order
    // Presets 0 and 1 write five words in this order: OLED, the DPI-index word twice, then the
    // picture-index word twice.
    QTest::newRow("preset 0") << 0 << QList<quint32>{kRegOled, kRegDpiIndex, kRegDpiIndex, kRegPicIndex, kRegPicIndex};
    QTest::newRow("preset 1") << 1 << QList<quint32>{kRegOled, kRegDpiIndex, kRegDpiIndex, kRegPicIndex, kRegPicIndex};
    // Preset 2 writes only the DPI-index word and then the picture-index word.
    QTest::newRow("preset 2") << 2 << QList<quint32>{kRegDpiIndex, kRegPicIndex};
}

void TestFarrantNordicMouse::shortCutStopsAtTheFailedStep()
{
    QFETCH(int, preset);
    QFETCH(QList<quint32>, steps);
    Mouse* mouse = open();
    QVERIFY(mouse);
    // A clean run writes every step first.
    QVERIFY(mouse->setShortCutModel(preset, 0));
    QList<quint32> written;
    for (const auto& w : m_fixture->appliedWrites())
        written << w.first;
    QCOMPARE(written, steps);
    // Preset 2 leaves picture 9 selected. Presets 0 and 1 differ in power saving: off for 0, on
    // for 1.
    if (preset == 2)
        QCOMPARE(m_fixture->mouse()->pictureIndex(), 9);
    else
        QCOMPARE(m_fixture->mouse()->powerSaving(), preset == 1);

    // Each step is a word read and its write (the mouse stays in game mode): the write of step k fails.
    for (int k = 0; k < steps.size(); ++k) {
        m_fixture->mouse()->clearCommands();
        // Each step is one read and one write, so step k's write is command 2k+1. For example, k =
        // 2 fails command 5, the third write, after steps 0 and 1 have landed.
        m_fixture->mouse()->failCommands(1000, SimRegister::kStatusError, 2 * k + 1);
        QVERIFY(!mouse->setShortCutModel(preset, 0));
        written.clear();
        for (const auto& w : m_fixture->appliedWrites())
            written << w.first;
        // Only the first k steps reached the memory.
        QCOMPARE(written, steps.mid(0, k));
        // The last command sent targets step k's register, so nothing after the failed write was
        // attempted.
        QCOMPARE(m_fixture->mouse()->commands().last().reg, steps[k]);
        // Clears the injected faults so the next round starts from a mouse that answers.
        m_fixture->mouse()->clearFaults();
    }
}

// The mouse stores the enabled stages first, in order, then the disabled ones. highest is the
// index of the last enabled stage, and the stage index is lowered to it if it was above.
void TestFarrantNordicMouse::dpiList_data()
{
    QTest::addColumn<QVector<int>>("values");
    QTest::addColumn<QVector<bool>>("enable");
    QTest::addColumn<int>("currentIndex");
    QTest::addColumn<QList<int>>("stages");  // as the mouse stores them, enabled first
    QTest::addColumn<int>("highest");
    QTest::addColumn<int>("indexAfter");

    // Seven stages are the most this register mouse takes.
    const QVector<int> seven{400, 800, 1600, 2400, 3200, 4800, 6400};
    QTest::newRow("all enabled") << seven << QVector<bool>(7, true) << 1
                                 << QList<int>{400, 800, 1600, 2400, 3200, 4800, 6400} << 6 << 1;
    // Stages 2 and 5 (1600 and 4800) are moved after the five enabled ones. highest is 5 − 1 = 4,
    // and index 6 drops to 4.
    QTest::newRow("stages 2 and 5 disabled, index lowered")
        << seven << QVector<bool>{true, true, false, true, true, false, true} << 6
        << QList<int>{400, 800, 2400, 3200, 6400, 1600, 4800} << 4 << 4;
    // Only stage 0 has a switch, and it is off. The other six count as enabled, so 400 goes last,
    // highest is 5 and index 2 stays.
    QTest::newRow("missing switches count as enabled") << seven << QVector<bool>{false} << 2
                                                       << QList<int>{800, 1600, 2400, 3200, 4800, 6400, 400} << 5 << 2;
    // Five values are padded with zeros to seven stages, and highest is 4.
    QTest::newRow("five values") << QVector<int>{100, 200, 300, 400, 500} << QVector<bool>(5, true) << 0
                                 << QList<int>{100, 200, 300, 400, 500, 0, 0} << 4 << 0;
    // No stage enabled: the list is refused. −1 marks that, and the stages and index stay as they
    // were.
    QTest::newRow("all disabled") << seven << QVector<bool>(7, false) << 1 << QList<int>() << -1 << 1;
}

// Sets the UI's enable switches and the current stage index, then checks the stored stage block.
void TestFarrantNordicMouse::dpiList()
{
    QFETCH(QVector<int>, values);
    QFETCH(QVector<bool>, enable);
    QFETCH(int, currentIndex);
    QFETCH(QList<int>, stages);
    QFETCH(int, highest);
    QFETCH(int, indexAfter);
    Mouse* mouse = open();
    QVERIFY(mouse);
    MouseUiState ui;
    ui.dpiEnable = enable;
    mouse->session().setUiState(ui);
    m_fixture->mouse()->setRegister(kRegDpiIndex, quint8(currentIndex));
    const QList<int> before = m_fixture->mouse()->dpiStages();

    // The setter succeeds exactly when some stage is enabled.
    QCOMPARE(mouse->setDpiList(values), highest >= 0);
    QCOMPARE(m_fixture->mouse()->dpiIndex(), indexAfter);
    if (highest < 0) {
        QVERIFY(m_fixture->mouse()->appliedWrites().isEmpty());
        QCOMPARE(m_fixture->mouse()->dpiStages(), before);
        return;
    }
    QCOMPARE(m_fixture->mouse()->dpiStages(), stages);
    QCOMPARE(m_fixture->mouse()->dpiHighestIndex(), highest);
    // The byte after the highest-index byte is written as zero.
    QCOMPARE(m_fixture->mouse()->registerValue(kRegDpiHighestIndex + 1), quint8(0));
    // The last write is the full DPI block of kDpiListLength bytes, whatever number of values was
    // given.
    QCOMPARE(m_fixture->appliedWrites().last().second.size(), kDpiListLength);
}

// Preloads registers, reads them back through the getters, then checks the failure results while
// every command errors.
void TestFarrantNordicMouse::getters()
{
    Mouse* mouse = open();
    QVERIFY(mouse);
    SimRegisterMouse* sim = m_fixture->mouse();
    // In the DPI-index word: index 3, light mode 2, speed byte 1 (read as 8), brightness byte 6
    // (read as 7, one above what is stored).
    sim->setMemory(kRegDpiIndex, bytes({3, 2, 1, 6}));
    sim->setMemory(kRegZoneColour + 4, bytes({10, 20, 30, 0xFF}));
    // Bytes 1 and 2 set to 3 and 1 read back as picture 9, as the setter writes them. Byte 3 set
    // to 1 means power saving is on.
    sim->setMemory(kRegPicIndex, bytes({0, 3, 1, 1}));
    // Code 16 has no report-rate index, so getReportRate answers 0.
    sim->setRegister(kRegReportRate, 16);
    // OLED word: intensity 55, press-macro code 2 in byte 1, defined press macro 3 in byte 2.
    sim->setMemory(kRegOled, bytes({55, 2, 3, 0}));
    QCOMPARE(mouse->getDpiIndex(), 3);
    QCOMPARE(mouse->getLightModel(0), 2);
    QCOMPARE(mouse->getLightSpeed(0), 8);
    QCOMPARE(mouse->getLightBrightness(0), 7);
    QCOMPARE(mouse->getRGB(1), (QMap<QString, int>{{"r", 10}, {"g", 20}, {"b", 30}}));
    QCOMPARE(mouse->getRGB(7).value("b"), 0);  // another zone reads zone 0
    QCOMPARE(mouse->getReportRate(), 0);       // an unknown code
    QCOMPARE(mouse->getCurrentPicIndex(), 9);
    QVERIFY(mouse->getPowerSaving());
    QCOMPARE(mouse->getOLEDLightIntensity(), 55);
    QCOMPARE(mouse->getPressMacroCode(), 2);
    QCOMPARE(mouse->getDefinedPressMacro(), 3);
    // The DPI list is the simulated mouse's own stage block, which this slot never set.
    QCOMPARE(mouse->getDpiList(), (QVector<int>{400, 800, 1600, 2400, 3200, 4800, 6400}));
    QCOMPARE(mouse->getCurrentPicIndexList(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(mouse->getMacroBufferSize(), 2720);
    // What the getters read is mirrored in the image; the image of a failed read stays.
    QCOMPARE(mouse->configImage().mid(639 + 0x18, 4), bytes({3, 2, 1, 6}));
    // From here on, every command settles on error.
    sim->setStuckStatus(SimRegister::kStatusError);
    LogCapture log;
    // Failed reads answer −1, an empty container or false.
    QCOMPARE(mouse->getDpiIndex(), -1);
    QVERIFY(mouse->getDpiList().isEmpty());
    QVERIFY(mouse->getRGB(0).isEmpty());
    QCOMPARE(mouse->getCurrentPicIndex(), -1);
    QVERIFY(log.contains(QStringLiteral("[ERROR] getCurrentPicIndex:readCmd")));
    QVERIFY(!mouse->getPowerSaving());
    // The failed reads leave the image as it was.
    QCOMPARE(mouse->configImage().mid(639 + 0x18, 4), bytes({3, 2, 1, 6}));
}

// Runs the same checks on the wired model and through the receiver.
void TestFarrantNordicMouse::resetAndVersion_data()
{
    QTest::addColumn<bool>("receiver");
    QTest::newRow("wired") << false;
    QTest::newRow("through the receiver") << true;
}

void TestFarrantNordicMouse::resetAndVersion()
{
    QFETCH(bool, receiver);
    Mouse* mouse = receiver ? open(DeviceIds::kJarrowNordicWireless, kAddressReceiver, &ReceiverMouse::create) : open();
    QVERIFY(mouse);
    // Major 0x01 and minor 0x05 combine as 0x0105, major in the high byte.
    m_fixture->mouse()->setFirmwareVersion(0x01, 0x05);
    QCOMPARE(mouse->getFwVersion(), 0x0105);
    QVERIFY(mouse->setDefaultFlash());
    QCOMPARE(m_fixture->mouse()->factoryResets(), 1);
    // The factory reset is the last command sent. Its address byte is 0xA5 through the receiver
    // and 0xFF wired, with command 0xAD, length 0x52 and register 0x3D.
    const auto reset = m_fixture->mouse()->commands().last();
    QCOMPARE(reset.address, quint8(receiver ? 0xA5 : 0xFF));
    QCOMPARE(reset.command, quint8(0xAD));
    QCOMPARE(reset.length, 0x52);
    QCOMPARE(reset.reg, quint32(0x3D));
    // Neither the version read nor the reset sends a game-mode step.
    QCOMPARE(countCommands(m_fixture->mouse()->commands(), kCmdSetGameMode), 0);
}

// --- picture ----------------------------------------------------------------------------------------------------

namespace {

// A screen-sized one-bit image. Palette index 0 is black and 1 is white. allLit fills it with
// index 0, which the converter turns into set bits (all 0xFF below).
QImage screenImage(bool allLit)
{
    // kPictureWidth by kPictureHeight, the only shape ImageToByteArr accepts.
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_MonoLSB);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    image.fill(allLit ? 0 : 1);
    return image;
}

QString pictureFile()
{
    // The picture writeImageToMouse looks for lies in the profile root under this name.
    return ProgramFolders::profileRoot() + QStringLiteral("/test.bmp");
}

} // namespace

void TestFarrantNordicMouse::pictureConversion()
{
    quint8 out[kPictureSize];
    // An all-index-0 image sets every byte; an all-index-1 image clears every byte.
    QVERIFY(Mouse::ImageToByteArr(screenImage(true), out, kPictureSize));
    QVERIFY(std::all_of(out, out + kPictureSize, [](quint8 b) { return b == 0xFF; }));
    QVERIFY(Mouse::ImageToByteArr(screenImage(false), out, kPictureSize));
    QVERIFY(std::all_of(out, out + kPictureSize, [](quint8 b) { return b == 0; }));

    QImage one = screenImage(false);
    // One index-0 pixel at column 9, row 10. The expected byte 73 and bit 2 fit bands of eight
    // rows with one byte per column: band 10/8 = 1 times 64 columns plus column 9 gives 73, and
    // row 10 % 8 = 2 gives the bit.
    one.setPixel(9, 10, 0);
    QVERIFY(Mouse::ImageToByteArr(one, out, kPictureSize));
    for (int i = 0; i < kPictureSize; ++i)
        QCOMPARE(out[i], quint8(i == 73 ? 1 << 2 : 0));

    // Same byte count, other shape; or another length.
    LogCapture log;
    // 128×24 has the same 384 bytes but the wrong shape, so it is refused. A buffer of 383 bytes
    // is refused as well.
    QImage wide(128, 24, QImage::Format_MonoLSB);
    QVERIFY(!Mouse::ImageToByteArr(wide, out, kPictureSize));
    QVERIFY(!Mouse::ImageToByteArr(screenImage(true), out, 383));
    // Both refusals log the same length message once each.
    QCOMPARE(log.count(QStringLiteral("ImageToByteArr 参数长度不正确,必须为6*64个字节")), 2);
}

// Saves a drawing with one index-0 pixel, uploads it, and checks the chunked writes and the bytes
// the mouse ends with.
void TestFarrantNordicMouse::pictureUpload()
{
    Mouse* mouse = open();
    QVERIFY(mouse);
    QDir().mkpath(ProgramFolders::profileRoot());
    QImage drawn = screenImage(false);
    drawn.setPixel(0, 0, 0);
    QVERIFY(drawn.save(pictureFile(), "BMP"));
    QVERIFY(mouse->writeImageToMouse());

    const auto writes = m_fixture->appliedWrites();
    // Sixteen picture chunks plus the picture-count write make 17.
    QCOMPARE(writes.size(), 17);
    for (int k = 0; k < 16; ++k) {
        // Chunk k goes to kRegPicture + k·kPictureChunk and always carries a full chunk.
        QCOMPARE(writes[k].first, quint32(kRegPicture + kPictureChunk * k));
        QCOMPARE(writes[k].second.size(), kPictureChunk);
    }
    // Only after the last chunk does the count 8 go to kRegPicCount.
    QCOMPARE(writes.last(), qMakePair(quint32(kRegPicCount), bytes({8, 0, 0, 0})));
    // The one dark pixel of the drawing, column 0 row 0, stands apart from all others, whichever colour the
    // picture's colour table makes lit.
    const QByteArray screen = m_fixture->mouse()->picture();
    const quint8 rest = quint8(screen.at(1));
    QVERIFY(rest == 0 || rest == 0xFF);
    QCOMPARE(quint8(screen.at(0)), quint8(rest ^ 1));
    QCOMPARE(screen.count(char(rest)), kPictureSize - 1);
    // One 10 ms sleep per chunk: 16 in all.
    QCOMPARE(Platform::recordedSleeps().count(10), 16);
    // The picture upload sends no game-mode step.
    QCOMPARE(countCommands(m_fixture->mouse()->commands(), kCmdSetGameMode), 0);
    QFile::remove(pictureFile());
}

void TestFarrantNordicMouse::pictureUploadFailsAtChunk_data()
{
    QTest::addColumn<int>("chunk");
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 7;
    QTest::newRow("last") << 15;
}

// Fails the write of one chunk and checks that the upload stops there, without the picture-count
// write.
void TestFarrantNordicMouse::pictureUploadFailsAtChunk()
{
    QFETCH(int, chunk);
    Mouse* mouse = open();
    QVERIFY(mouse);
    QDir().mkpath(ProgramFolders::profileRoot());
    QVERIFY(screenImage(true).save(pictureFile(), "BMP"));
    // Only the write to that chunk's address fails.
    m_fixture->mouse()->failWritesAt(kRegPicture + quint32(kPictureChunk * chunk));
    QVERIFY(!mouse->writeImageToMouse());
    const auto writes = m_fixture->appliedWrites();
    // Chunks before the failed one are applied. For example, chunk 7 failing leaves 7 applied
    // writes.
    QCOMPARE(writes.size(), chunk);
    for (const auto& w : writes)
        QVERIFY(w.first != kRegPicCount);
    QFile::remove(pictureFile());
}

// Picture files the upload refuses before sending anything.
void TestFarrantNordicMouse::pictureFilesRefused_data()
{
    QTest::addColumn<QSize>("size");  // empty: no file
    // An empty QSize means no file is written at all.
    QTest::newRow("missing") << QSize();
    // Same 384-byte count as the screen but the wrong shape.
    QTest::newRow("128x24, same byte count") << QSize(128, 24);
    QTest::newRow("65x48") << QSize(65, 48);
}

void TestFarrantNordicMouse::pictureFilesRefused()
{
    QFETCH(QSize, size);
    Mouse* mouse = open();
    QVERIFY(mouse);
    QFile::remove(pictureFile());
    // isEmpty() is true only for the "missing" row.
    if (!size.isEmpty()) {
        QDir().mkpath(ProgramFolders::profileRoot());
        QImage image(size, QImage::Format_MonoLSB);
        image.fill(0);
        QVERIFY(image.save(pictureFile(), "BMP"));
    }
    QVERIFY(!mouse->writeImageToMouse());
    // A refused file sends no command, not even a read.
    QVERIFY(m_fixture->mouse()->commands().isEmpty());
    QFile::remove(pictureFile());
}

// --- battery and reports ----------------------------------------------------------------------------------------

void TestFarrantNordicMouse::battery_data()
{
    // The raw battery reading the simulated mouse returns.
    QTest::addColumn<quint32>("reading");
    QTest::addColumn<int>("percent");
    // 726 gives 100 and 0x2D5 (725) gives 99.
    QTest::newRow("726") << 726u << 100;
    QTest::newRow("D5 02 00 00") << 0x2D5u << 99;
    // 541 gives 2, while 540 gives −1, as does a zero reading.
    QTest::newRow("541") << 541u << 2;
    QTest::newRow("540") << 540u << -1;
    QTest::newRow("no reading") << 0u << -1;
    // 0x300 also gives −1.
    QTest::newRow("byte 1 zero") << 0x300u << -1;
}

// getBatteryValue turns the simulated reading into the row's percent, or −1.
void TestFarrantNordicMouse::battery()
{
    QFETCH(quint32, reading);
    QFETCH(int, percent);
    Mouse* mouse = open();
    QVERIFY(mouse);
    m_fixture->mouse()->setBatteryReading(reading);
    QCOMPARE(mouse->getBatteryValue(), percent);
}

// A receiver model signals battery from three places: opening, status reports, and the reader's
// request. A wired model signals from none of them.
void TestFarrantNordicMouse::batterySignals()
{
    // A receiver model reports its battery at opening, from reports and on the reader's request.
    m_fixture = std::make_unique<RegisterMouseFixture>(DeviceIds::kJarrowNordicWireless, kAddressReceiver);
    // 0x2D5 reads as 99 percent, as the battery rows show.
    m_fixture->mouse()->setBatteryReading(0x2D5);
    auto* mouse = qobject_cast<Mouse*>(m_fixture->createDevice(&ReceiverMouse::create));
    QSignalSpy battery(mouse, &KBaseDevice::sigBattrey);
    QVERIFY(mouse->initDevice());
    // The reading at opening is signalled asynchronously, hence the wait.
    WAIT_COMPARE(battery.size(), 1);
    QCOMPARE(battery.takeFirst().at(0).toInt(), 99);
    // Every packet of the receiver model, the battery read included, uses the receiver address.
    for (const auto& c : m_fixture->mouse()->commands())
        QCOMPARE(c.address, quint8(kAddressReceiver));

    // The report's battery byte, 42, is signalled at once, with no wait and no read.
    mouse->onReaderData(reportText(m_fixture->mouse()->statusReport(1, 0, 42)));
    QCOMPARE(battery.size(), 1);
    QCOMPARE(battery.takeFirst().at(0).toInt(), 42);

    // The reader's text request starts a read on the pool, which signals the percent when it
    // finishes.
    mouse->onReaderText(QStringLiteral("start getBatteryValue"));
    WAIT_COMPARE(battery.size(), 1);
    QCOMPARE(battery.takeFirst().at(0).toInt(), 99);
    m_fixture->mouse()->setBatteryReading(0);
    // With a zero reading the read gives −1, and no signal follows.
    mouse->onReaderText(QStringLiteral("start getBatteryValue"));
    WAIT_VERIFY(HWork::pendingCount() == 0);
    QCOMPARE(battery.size(), 0);  // no reading, no signal

    // A wired model reads no battery at opening and signals none from reports.
    m_fixture.reset();  // one bus fixture at a time
    // A wired Jarrow Nordic opened through the registry's class.
    m_fixture = std::make_unique<RegisterMouseFixture>(DeviceIds::kJarrowNordic, kAddressWired);
    mouse = qobject_cast<Mouse*>(m_fixture->createDevice());
    QSignalSpy wired(mouse, &KBaseDevice::sigBattrey);
    QVERIFY(mouse->initDevice());
    mouse->onReaderData(reportText(m_fixture->mouse()->statusReport(1, 0, 42)));
    // Lets any queued signal arrive before counting.
    QCoreApplication::processEvents();
    QCOMPARE(wired.size(), 0);
    // No battery command was sent, neither at opening nor for the report.
    QCOMPARE(countCommands(m_fixture->mouse()->commands(), kCmdBattery), 0);
}

// Covers how reader reports and reader text are handled: short reports are dropped, a change in
// the raw DPI word starts a read, and text is logged.
void TestFarrantNordicMouse::dataHandler()
{
    Mouse* mouse = open();
    QVERIFY(mouse);
    QSignalSpy cpi(mouse, &KBaseDevice::sigcurrentCPI);
    // The stage index the read below will return.
    m_fixture->mouse()->setRegister(kRegDpiIndex, 5);
    // A short report is ignored.
    mouse->onReaderData(reportText(bytes({5, 0, 1, 8})));
    QCoreApplication::processEvents();
    QVERIFY(m_fixture->mouse()->commands().isEmpty());

    // A new raw DPI word asks for the stage index on the pool and signals it from the completion.
    mouse->onReaderData(reportText(m_fixture->mouse()->statusReport(1, 0x0120, 60)));
    WAIT_COMPARE(cpi.size(), 1);
    QCOMPARE(cpi.takeFirst().at(0).toInt(), 5);
    QCOMPARE(mouse->cachedBattery(), 60);
    // The same word again asks nothing.
    m_fixture->mouse()->clearCommands();
    // The same raw word with another battery value sends no command.
    mouse->onReaderData(reportText(m_fixture->mouse()->statusReport(1, 0x0120, 61)));
    QCoreApplication::processEvents();
    QVERIFY(m_fixture->mouse()->commands().isEmpty());

    LogCapture log;
    // The logged text has its spaces, tab and newline removed.
    mouse->onReaderText(QStringLiteral("open device \t ok\n"));
    QVERIFY(log.contains(QStringLiteral("InterruputRead: opendeviceok")));
}

QTEST_MAIN(TestFarrantNordicMouse)
#include "tst_farrantnordicmouse.moc"
