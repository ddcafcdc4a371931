// The keyboard driver against the simulated keyboard: opening, lights, per-key brightness, live reports,
// keys and macros. Sleeps are recorded, not slept.

#include "QuenbyKeyboardFixture.h"
#include "hid/KInterruptReadLoop.h"

#include "common/DeviceIds.h"
#include "devices/keyboard/FDeviceQuenby_8a.h"
#include "devices/keyboard/Quenby8aKeyTable.h"
#include "devices/keyboard/Quenby8aProtocol.h"
#include "hid/HDeviceManager.h"
#include "platform/sys/PlatformTime.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"
#include "TestWait.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Quenby8a;

// SimKeyFunction must be a registered metatype so that setKeyFunctionWrites_data can use it as a
// column type.
Q_DECLARE_METATYPE(SimKeyFunction)
Q_DECLARE_METATYPE(SimMacroEvent)

namespace {

// The wired keyboard's id, compared with HDeviceManager lookups in factoryCreatesTheKeyboard.
constexpr int kPid = DeviceIds::kKeyboardWired;

// A keyboard-key macro item: usage is the key's code, and up is true for a release and false for a
// press. The name is only set where the test needs to tell items apart in macroFilter.
KMacroItem key(int usage, bool up, const QString& name = QString())
{
    return KMacroItem(KMacroItem::KeyboardKey, usage, 0, up, name);
}
// A delay item carries its length in milliseconds in the first value; a pointer move carries x and
// y in the two values.
KMacroItem delay(int ms) { return KMacroItem(KMacroItem::Delay, ms, 0, false, QString()); }
KMacroItem move(int x, int y) { return KMacroItem(KMacroItem::Pointer, x, y, false, QString()); }

// Turns each byte into one QChar with the same 0–255 value, so onInterruptData receives the raw
// bytes. The quint8 cast keeps bytes of 0x80 and above from becoming negative characters.
QString reportText(const QByteArray& bytes)
{
    QString out;
    for (char c : bytes)
        out.append(QChar(quint8(c)));
    return out;
}

// Builds a 128-byte report of zeros, with the given values at its start. The rows in
// interruptReports_data set at most the first 15 bytes.
QByteArray stateReport(std::initializer_list<int> head)
{
    QByteArray report(128, '\0');
    int i = 0;
    for (int v : head)
        report[i++] = char(v);
    return report;
}

// Counts the recorded sleeps of exactly ms milliseconds. opening uses it to show that no 1000 ms
// wait happened before a retry.
int countOf(const QList<int>& sleeps, int ms)
{
    return int(std::count(sleeps.begin(), sleeps.end(), ms));
}

} // namespace

class TestQuenbyKeyboard : public QObject
{
    Q_OBJECT

private:
    // createDevice only builds the driver and the caller opens it with initDevice; openDevice
    // hands back a device the tests use at once and check for null.
    FDeviceQuenby_8a* createDevice() { return m_fixture->createDevice(); }
    FDeviceQuenby_8a* openDevice() { return m_fixture->openDevice(); }
    QList<quint32> writtenRegisters() const { return m_fixture->writtenRegisters(); }

private slots:
    // QtTest calls init before every test function and every data row. Each row therefore starts
    // from a newly plugged simulated keyboard, and no register value, fault or recorded command
    // carries over from the row before.
    void init()
    {
        m_fixture = std::make_unique<QuenbyKeyboardFixture>();
        QVERIFY(m_fixture->isPlugged());
        m_bus = m_fixture->bus();
        m_keyboard = m_fixture->keyboard();
    }

    // The removal must succeed. The two borrowed pointers are cleared before the fixture that
    // handed them out is destroyed.
    void cleanup()
    {
        QVERIFY(m_fixture->removeDevice());
        m_keyboard = nullptr;
        m_bus = nullptr;
        m_fixture.reset();
    }

    // Only the wired id gives a driver; the wireless keyboard id gives none. The test checks that
    // getDevice(-1) resolves to the same object as the keyboard's own id, and reads the layout's
    // device name and the macro buffer size.
    void factoryCreatesTheKeyboard()
    {
        QVERIFY(createDevice());
        QVERIFY(!HDeviceManager::instance()->createDevice(DeviceIds::kKeyboardWireless));
        QCOMPARE(HDeviceManager::instance()->getDevice(-1), HDeviceManager::instance()->getDevice(kPid));
        FDeviceQuenby_8a* device = createDevice();
        QCOMPARE(device->getLayout()->value(QStringLiteral("deviceName")).toString(), QStringLiteral("ZEPHRA"));
        QCOMPARE(device->getMacroBufferSize(), 256);
    }

    // The simulated keyboard as it comes from the factory is on its cable: opening it announces no mode change.
    void factoryKeyboardOpensInItsOwnMode()
    {
        FDeviceQuenby_8a* device = createDevice();
        QSignalSpy modes(device, &KBaseDevice::sigCurrentModeChange);
        QVERIFY(device->initDevice());
        QCOMPARE(modes.size(), 0);
    }

    // A refused open is told at once: no try again on a clock (the window waited up to five seconds for that).
    // Waiting for a node the system has not set up yet is KUSBDevice::openArriving's (tst_khid).
    void opening_data()
    {
        // openFailures is how many opens the bus refuses. modeRegister is loaded into the
        // simulated keyboard before the open. modeSignals lists the arguments that
        // sigCurrentModeChange is expected to carry.
        QTest::addColumn<int>("openFailures");
        QTest::addColumn<int>("modeRegister");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QList<int>>("modeSignals");
        // A mode register of 2 announces mode 1; a value of 4, the keyboard's own mode, announces
        // nothing.
        QTest::newRow("first try, program mode") << 0 << 2 << true << QList<int>{1};
        QTest::newRow("first try, keyboard mode") << 0 << 4 << true << QList<int>{};
        QTest::newRow("refused: fails at once") << 1 << 0 << false << QList<int>{};
    }

    void opening()
    {
        QFETCH(int, openFailures);
        QFETCH(int, modeRegister);
        QFETCH(bool, opened);
        QFETCH(QList<int>, modeSignals);
        // This must run before createDevice so that the value is already in place when the opening
        // reads it.
        m_keyboard->setRegister(kRegModeRegister, quint8(modeRegister));
        if (openFailures > 0)
            m_bus->bus()->failNext(m_keyboard->busDeviceId(), SimBus::Fault::OpenWrite, openFailures, 0);
        FDeviceQuenby_8a* device = createDevice();
        QSignalSpy modes(device, &KBaseDevice::sigCurrentModeChange);
        QCOMPARE(device->initDevice(), opened);
        // No one-second wait was recorded, so a refused open was not retried on a timer.
        QCOMPARE(countOf(Platform::recordedSleeps(), 1000), 0);
        // The number of failed Open transfers must equal the number of injected refusals, so each
        // refusal cost exactly one attempt.
        const SimTranscript transcript = m_bus->bus()->transcript();
        QCOMPARE(std::count_if(transcript.begin(), transcript.end(),
                               [](const SimTransfer& t) { return t.op == SimTransfer::Open && !t.ok; }),
                 qint64(openFailures));
        QList<int> seen;
        for (const auto& args : modes)
            seen << args.at(0).toInt();
        QCOMPARE(seen, modeSignals);
        // After a successful open, the config image's header holds the mode register value that
        // was read from the device.
        if (opened)
            QCOMPARE(device->configImage().header(Quenby8aConfigImage::kHeaderModeRegister), quint8(modeRegister));
    }

    void unreadableModeRegisterFailsTheOpening()
    {
        // A stuck error status makes every command fail until setStuckStatus(-1) clears it.
        m_keyboard->setStuckStatus(SimQuenby::StatusError);
        FDeviceQuenby_8a* device = createDevice();
        QVERIFY(!device->initDevice());
        // Reopening uses the same channel: the first opening leaves it open, the second closes and reopens it.
        m_keyboard->setStuckStatus(-1);
        QVERIFY(device->initDevice());
    }

    // raw is the value expected in each register written. The light mode is stored one higher (2
    // becomes 3). The speed is inverted over 0–4 (0 becomes 4, 4 becomes 0). Brightness and logo
    // values are stored unchanged. Mode, speed and brightness each go to a register and its copy;
    // the logo goes to a single register.
    void lightSetters_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<quint32>>("registers");
        QTest::addColumn<int>("raw");
        const QList<quint32> mode = {kRegLightMode, kRegLightModeCopy};
        const QList<quint32> speed = {kRegSpeed, kRegSpeedCopy};
        const QList<quint32> brightness = {kRegBrightness, kRegBrightnessCopy};
        QTest::newRow("mode 2") << "mode" << 2 << mode << 3;
        QTest::newRow("mode 6") << "mode" << 6 << mode << 7;
        QTest::newRow("speed 0") << "speed" << 0 << speed << 4;
        QTest::newRow("speed 4") << "speed" << 4 << speed << 0;
        QTest::newRow("brightness 3") << "brightness" << 3 << brightness << 3;
        QTest::newRow("logo 2") << "logo" << 2 << QList<quint32>{kRegLogoMode} << 2;
        // Values the layout does not allow never reach the device.
        QTest::newRow("mode 7") << "mode" << 7 << QList<quint32>{} << -1;
        QTest::newRow("mode -1") << "mode" << -1 << QList<quint32>{} << -1;
        QTest::newRow("speed 5") << "speed" << 5 << QList<quint32>{} << -1;
        QTest::newRow("speed -1") << "speed" << -1 << QList<quint32>{} << -1;
        QTest::newRow("brightness 4") << "brightness" << 4 << QList<quint32>{} << -1;
        QTest::newRow("logo 256") << "logo" << 256 << QList<quint32>{} << -1;
    }

    void lightSetters()
    {
        QFETCH(QString, setter);
        QFETCH(int, value);
        QFETCH(QList<quint32>, registers);
        QFETCH(int, raw);
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        bool ok = false;
        if (setter == "mode")
            ok = device->setLightModel(value, 0);
        else if (setter == "speed")
            ok = device->setLightSpeed(value, 0);
        else if (setter == "brightness")
            ok = device->setLightBrightness(value, 0);
        else
            ok = device->setLogoLightMode(value, 0);
        // A setter reports success only when it actually wrote something. Out-of-range values
        // return false without any write.
        QCOMPARE(ok, !registers.isEmpty());
        // The order matters: the main register is written first and its copy second.
        QCOMPARE(writtenRegisters(), registers);
        for (quint32 reg : registers)
            QCOMPARE(int(m_keyboard->registerValue(reg)), raw);
        // A two-register write records this exact sequence of sleeps.
        if (registers.size() == 2)
            QCOMPARE(Platform::recordedSleeps(), (QList<int>{100, 10, 100}));
    }

    void failedFirstCopySkipsTheSecond()
    {
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        // The first register refuses writes, so the test expects three commands, all addressed to
        // that register; the copy register is never touched.
        m_keyboard->failWritesAt(kRegLightMode);
        QVERIFY(!device->setLightModel(2, 0));
        for (const auto& command : m_keyboard->commands())
            QCOMPARE(command.reg, quint32(kRegLightMode));
        QCOMPARE(m_keyboard->commands().size(), 3);

        // The second copy failing fails the setter too.
        m_keyboard->clearFaults();
        // Speed 1 is stored as 3 (4 − 1). The main register therefore keeps 3 even though the
        // setter returned false because the copy failed.
        m_keyboard->failWritesAt(kRegSpeedCopy);
        QVERIFY(!device->setLightSpeed(1, 0));
        QCOMPARE(int(m_keyboard->registerValue(kRegSpeed)), 3);
    }

    void lightGetters()
    {
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        // The getters undo the stored form: a raw mode of 5 reads as 4, and a raw speed of 4 reads
        // as 0. Brightness and logo values come back unchanged.
        m_keyboard->setRegister(kRegLightMode, 5);
        m_keyboard->setRegister(kRegSpeed, 4);
        m_keyboard->setRegister(kRegBrightness, 2);
        m_keyboard->setRegister(kRegLogoMode, 1);
        QCOMPARE(device->getLightModel(0), 4);
        QCOMPARE(device->getLightSpeed(0), 0);
        QCOMPARE(device->getLightBrightness(0), 2);
        QCOMPARE(device->getLogoLightMode(0), 1);
        QCOMPARE(m_keyboard->commands().first().length, 4);  // the mode register is read four bytes wide
        const Quenby8aConfigImage image = device->configImage();
        QCOMPARE(image.header(Quenby8aConfigImage::kHeaderLightMode), quint8(1));
        QCOMPARE(image.header(Quenby8aConfigImage::kHeaderSpeed), quint8(4));
        QCOMPARE(image.header(Quenby8aConfigImage::kHeaderBrightness), quint8(2));

        // While the keyboard answers busy, every getter, including the firmware version, returns
        // −1 rather than a stale value.
        m_keyboard->setStuckStatus(SimQuenby::StatusBusy);
        QCOMPARE(device->getLightModel(0), -1);
        QCOMPARE(device->getLightSpeed(0), -1);
        QCOMPARE(device->getFwVersion(), -1);
        m_keyboard->setStuckStatus(-1);
        // 116 is 0x74, the same value the catalogue test gives the keyboard row as its firmware
        // minimum.
        QCOMPARE(device->getFwVersion(), 116);
    }

    void keyBrightness()
    {
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        // Key 14 is position 0. A level of 3 reaches the device as 75 and a level of 10 as 250,
        // that is 25 per level, while the config image keeps the level itself.
        QVERIFY(device->setKeyBrightness(KKey(14), 3));
        QCOMPARE(int(m_keyboard->keyBrightnessAt(0)), 75);
        QVERIFY(device->setKeyBrightness(KKey(139), 10));
        QCOMPARE(int(m_keyboard->keyBrightnessAt(positionOfKey(139))), 250);
        QCOMPARE(device->configImage().keyBrightness(positionOfKey(139)), quint8(10));

        m_keyboard->clearCommands();
        // A level above 10, a negative level and a key not on the keyboard are all refused before
        // any command is sent.
        QVERIFY(!device->setKeyBrightness(KKey(14), 11));
        QVERIFY(!device->setKeyBrightness(KKey(14), -1));
        QVERIFY(!device->setKeyBrightness(KKey(99), 1));
        QVERIFY(m_keyboard->commands().isEmpty());

        // A raw value of 80, which lies between 75 and 100, must read back as level 3.
        m_keyboard->setMemory(kRegKeyBrightness + quint32(positionOfKey(15)), QByteArray(1, char(80)));
        const H_KEYLIGHT lights = device->getKeyBrightness();
        // All 84 keys are reported; key 26 is not on this layout.
        QCOMPARE(lights.size(), 84);
        QCOMPARE(lights.value(KKey(14)).brightness(), 3);
        QCOMPARE(lights.value(KKey(15)).brightness(), 3);
        QCOMPARE(lights.value(KKey(139)).brightness(), 10);
        QCOMPARE(lights.value(KKey(139)).key(), 139);
        QVERIFY(!lights.contains(KKey(26)));

        m_keyboard->failCommands(1, SimQuenby::StatusError, 2);
        // If the read fails, the result is an empty map rather than a partial one.
        QVERIFY(device->getKeyBrightness().isEmpty());
    }

    void interruptReports_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QList<int>>("change");
        QTest::addColumn<int>("mode");
        // The two accepted reports differ only at bytes 6, 8 and 9, and that difference changes
        // all four values in the change signal as well as the mode.
        QByteArray usbMode = stateReport({6, 0, 3, 2, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1});
        QTest::newRow("keyboard's own mode") << usbMode << QList<int>{2, 2, 3, 1} << 0;
        QByteArray programMode = stateReport({6, 0, 3, 2, 1, 0, 0, 0, 5, 1, 0, 0, 0, 0, 1});
        QTest::newRow("program mode: second bank") << programMode << QList<int>{4, 1, 4, 1} << 1;
        // A report is accepted only when byte 0 is 6 and byte 1 is 0; any other kind or report id
        // produces no signals.
        QTest::newRow("ignored kind") << stateReport({6, 1, 3, 2, 1, 0, 4}) << QList<int>{} << -1;
        QTest::newRow("other report id") << stateReport({5, 0, 3, 2, 1, 0, 4}) << QList<int>{} << -1;
        // This report matches the accepted one byte for byte but has only 14 bytes, one too few to
        // reach byte 14, so it is ignored.
        QTest::newRow("short report") << usbMode.left(14) << QList<int>{} << -1;
        QTest::newRow("empty report") << QByteArray() << QList<int>{} << -1;
    }

    void interruptReports()
    {
        QFETCH(QByteArray, report);
        QFETCH(QList<int>, change);
        QFETCH(int, mode);
        // The device is never opened: report parsing works on a default-constructed driver without
        // any bus.
        FDeviceQuenby_8a device;
        QSignalSpy changes(&device, &KBaseDevice::sigcurrentChange);
        QSignalSpy modes(&device, &KBaseDevice::sigCurrentModeChange);
        device.onInterruptData(reportText(report));
        // An accepted report emits exactly one change signal and one mode signal; an ignored
        // report emits neither.
        QCOMPARE(changes.size(), change.isEmpty() ? 0 : 1);
        QCOMPARE(modes.size(), mode < 0 ? 0 : 1);
        if (!change.isEmpty()) {
            QList<int> args;
            for (const QVariant& v : changes.first())
                args << v.toInt();
            QCOMPARE(args, change);
            QCOMPARE(modes.first().at(0).toInt(), mode);
        }
    }

    // The reader thread started by the opening delivers the keyboard's own changes on the GUI thread.
    void liveReportsFromTheReader()
    {
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        QSignalSpy changes(device, &KBaseDevice::sigcurrentChange);
        // The keyboard's own mode is set so that the light change it pushes is reported as a live
        // change.
        m_keyboard->setRegister(kRegModeRegister, 4);
        // Wait until the reader has its channel open: the first pushes may find nobody listening.
        WAIT_VERIFY(
            [&] {
                // The push is repeated on every poll until a signal arrives, because pushes made
                // before the reader was listening are lost.
                if (changes.isEmpty())
                    m_keyboard->changeLightsOnKeyboard(3, 2, 1, 1);
                return !changes.isEmpty();
            }());
        // The push (3, 2, 1, 1) arrives as the change (2, 2, 3, 1).
        QCOMPARE(changes.first().at(0).toInt(), 2);
        QCOMPARE(changes.first().at(1).toInt(), 2);
        QCOMPARE(changes.first().at(2).toInt(), 3);
        QCOMPARE(changes.first().at(3).toInt(), 1);
    }

    // A reopen while the reader of the last open still runs: the reader ends after its read failures and
    // live reports start again once it has ended (start() on a running thread would do nothing).
    void readerRestartsAfterReopen()
    {
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        QSignalSpy changes(device, &KBaseDevice::sigcurrentChange);
        m_keyboard->setRegister(kRegModeRegister, 4);
        // The test waits until the first reader is blocked in a read, so that the injected faults
        // hit the reads that follow it.
        WAIT_VERIFY(m_bus->bus()->blockedReads() > 0);
        // The reads after the blocked one fail until the reader gives up.
        m_bus->bus()->failNext(m_keyboard->busDeviceId(), SimBus::Fault::Read,
                               KInterruptReadLoop::kMaxReadFailures, 1);
        // The device is reopened while the old reader is still running.
        QVERIFY(device->initDevice());
        m_keyboard->changeLightsOnKeyboard(3, 2, 1, 1);
        WAIT_VERIFY(!changes.isEmpty());
        changes.clear();
        // The old reader ends and a new one waits for reports.
        WAIT_VERIFY(
            [&] {
                // The second push is made only while some reader is blocked in a read, that is,
                // while someone is listening.
                if (changes.isEmpty() && m_bus->bus()->blockedReads() > 0)
                    m_keyboard->changeLightsOnKeyboard(1, 3, 2, 0);
                return !changes.isEmpty();
            }());
        // A second value of 3 can only come from the push (1, 3, 2, 0), which shows that the new
        // reader delivered it.
        QCOMPARE(changes.last().at(1).toInt(), 3);
    }

    void keysAndDefaults()
    {
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        // Position 0 (key 14) is disabled, key 16 plays macro slot 7, and key 17 holds the
        // combination (5, 4). The other keys keep their factory functions.
        m_keyboard->setKeyFunctionAt(0, SimKeyFunction::disabled());
        m_keyboard->setKeyFunctionAt(positionOfKey(16), SimKeyFunction::macro(7));
        m_keyboard->setKeyFunctionAt(positionOfKey(17), SimKeyFunction::combination(5, 4));

        QMap<KKey, KKeyModelItem> keys = device->getKeys();
        QCOMPARE(keys.size(), 84);
        QVERIFY(!keys.contains(KKey(26)) && !keys.contains(KKey(113)));
        // A disabled key reads as type −1 but still reports its own key number.
        QCOMPARE(keys.value(KKey(14)).getType(), -1);
        QCOMPARE(keys.value(KKey(14)).getKey(), 14);
        QCOMPARE(keys.value(KKey(16)).getType(), 29);
        QCOMPARE(keys.value(KKey(17)).getType(), 48);
        QCOMPARE(keys.value(KKey(17)).getValue3(), 5);
        QCOMPARE(keys.value(KKey(17)).getValue4(), 4);
        // Keys 101 and 15 were not changed and read back as their defaults, types 179 and 107.
        QCOMPARE(keys.value(KKey(101)).getType(), 179);
        QCOMPARE(keys.value(KKey(15)).getType(), 107);
        // Reading the keys also rebuilds the record of macro slots, so slot 7 maps to key 16.
        QCOMPARE(device->macroSlots().value(7), 16);

        // Null gives a key its own function back.
        m_keyboard->clearCommands();
        // Setting a key to null sends one write to the key table, after which the key reads as
        // type 95 and the config image holds the key code shown.
        QVERIFY(device->setKeyFunction(KKey(14), KFuncNull, QVariant(), QVariant(), QVariant()));
        QCOMPARE(m_keyboard->appliedWrites().size(), 1);
        QCOMPARE(m_keyboard->appliedWrites().first().reg, quint32(kRegKeyTable));
        QCOMPARE(m_keyboard->appliedWrites().first().data, QByteArray::fromHex("00002900"));
        QCOMPARE(device->getKeys().value(KKey(14)).getType(), 95);
        QCOMPARE(device->configImage().keyCode(0), KKeyCode(0, 0x29));

        // A key that stops playing a macro frees its slot; a refreshed read agrees.
        QVERIFY(device->setKeyFunction(KKey(16), KFuncNull, QVariant(), QVariant(), QVariant()));
        // Key 16 no longer plays a macro, so slot 7 becomes free (−1).
        QCOMPARE(device->macroSlots().value(7), -1);
    }

    void setKeyFunctionWrites_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("function");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<SimKeyFunction>("expected");
        // Key 26 is missing from the read key list, yet it still accepts a null function.
        QTest::newRow("ISO key to null") << 26 << int(KFuncNull) << QVariant() << QVariant() << SimKeyFunction::none();
        QTest::newRow("macro slot 5") << 14 << int(KFuncMacro) << QVariant(5) << QVariant() << SimKeyFunction::macro(5);
        QTest::newRow("ctrl+alt+A") << 139 << int(KFuncCtrlAlt) << QVariant(5) << QVariant(4)
                                    << SimKeyFunction::combination(5, 4);
        QTest::newRow("keyboard key") << 14 << int(KFuncKeyboardKey) << QVariant() << QVariant(0x64)
                                      << SimKeyFunction::key(0x64);
        QTest::newRow("mute") << 128 << int(KFuncMute) << QVariant() << QVariant() << SimKeyFunction::consumer(0xE2);
        QTest::newRow("middle button") << 14 << int(KFuncMouseMiddle) << QVariant() << QVariant()
                                       << SimKeyFunction::mouseButton(4);
        QTest::newRow("Fn elsewhere") << 14 << int(KFuncFn) << QVariant() << QVariant() << SimKeyFunction::fn();
    }

    void setKeyFunctionWrites()
    {
        QFETCH(int, key);
        QFETCH(int, function);
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(SimKeyFunction, expected);
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        QVERIFY(device->setKeyFunction(KKey(key), KKeyFunction(function), a, b, QVariant()));
        QCOMPARE(m_keyboard->keyFunctionOfKey(key), expected);
    }

    void setKeyFunctionRefusals_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("function");
        QTest::addColumn<QVariant>("a");
        // Every row in this table must be refused before anything is sent. Valid macro slots are
        // 0–19, so 20 and −1 fall outside; key 99 is not on the keyboard, and key 0 is a
        // mouse-button key.
        QTest::newRow("right Win has no code") << 14 << int(KFuncWinRKey) << QVariant();
        QTest::newRow("K42 function") << 14 << int(KFuncK42Key) << QVariant();
        QTest::newRow("DPI cycle") << 14 << int(KFuncDpiCycle) << QVariant();
        QTest::newRow("function 500") << 14 << 500 << QVariant();
        QTest::newRow("macro slot 20") << 14 << int(KFuncMacro) << QVariant(20);
        QTest::newRow("macro slot -1") << 14 << int(KFuncMacro) << QVariant(-1);
        QTest::newRow("key not on the keyboard") << 99 << int(KFuncKeysFirst) << QVariant();
        QTest::newRow("mouse button key") << 0 << int(KFuncKeysFirst) << QVariant();
    }

    void setKeyFunctionRefusals()
    {
        QFETCH(int, key);
        QFETCH(int, function);
        QFETCH(QVariant, a);
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        const QByteArray before = m_keyboard->keyTable();
        QVERIFY(!device->setKeyFunction(KKey(key), KKeyFunction(function), a, QVariant(), QVariant()));
        // The refusal must not send a command, and the device's key table must match its state
        // before the call.
        QVERIFY(m_keyboard->commands().isEmpty());
        QCOMPARE(m_keyboard->keyTable(), before);
    }

    void failedKeyWriteKeepsState()
    {
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        int slot = -1;
        // checkMacroId reserves a slot for key 14 and writes the slot's number to slot.
        QVERIFY(device->checkMacroId(14, &slot));
        QVERIFY(device->setKeyFunction(KKey(14), KFuncMacro, slot, QVariant(), QVariant()));
        // With key-table writes failing, the new function never reaches the device. The slot stays
        // held by key 14 and the image still shows the macro code.
        m_keyboard->failWritesAt(kRegKeyTable);
        QVERIFY(!device->setKeyFunction(KKey(14), KFuncKeysFirst, QVariant(), QVariant(), QVariant()));
        QCOMPARE(device->macroSlots().value(slot), 14);
        QCOMPARE(device->configImage().keyCode(0), KKeyCode(KKeyCode::kMacro, quint8(slot)));
    }

    // A macro the keyboard refuses: the slot taken for a key that does not play it goes back to the free ones (it
    // once stayed taken until the next apply or start, and enough refusals left no slot for any key); a key that
    // plays the slot already keeps it, since the device still has it play that slot.
    void refusedMacroGivesItsSlotBack_data()
    {
        QTest::addColumn<bool>("keyPlaysTheSlot");
        QTest::newRow("slot taken for the macro") << false;
        QTest::newRow("macro rewritten in its slot") << true;
    }

    void refusedMacroGivesItsSlotBack()
    {
        QFETCH(bool, keyPlaysTheSlot);
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        int slot = -1;
        // When keyPlaysTheSlot is true, key 14 is assigned to the slot before the failure, and
        // asking again gives the same slot.
        QVERIFY(device->checkMacroId(14, &slot));
        if (keyPlaysTheSlot) {
            QVERIFY(device->setKeyFunction(KKey(14), KFuncMacro, slot, QVariant(), QVariant()));
            QCOMPARE(device->checkMacroId(14, &slot), true);
        }
        QCOMPARE(device->macroSlots().value(slot), 14);
        // This fails the first write of that slot's record, at the record base plus the record
        // size times the slot number.
        m_keyboard->failWritesAt(kRegMacroRecords + quint32(kMacroRecordSize * slot));
        QCOMPARE(device->setMacro(false, MacroPlayCycles, {key(0x04, false), key(0x04, true)}, 1, slot), -1);
        QCOMPARE(device->macroSlots().value(slot), keyPlaysTheSlot ? 14 : -1);
        // The next key asking for a slot has it, unless the slot's key plays it.
        m_keyboard->clearFaults();
        int next = -1;
        QVERIFY(device->checkMacroId(15, &next));
        // A new key gets the same slot only if the refusal freed it.
        QCOMPARE(next == slot, !keyPlaysTheSlot);
        QCOMPARE(device->setMacro(false, MacroPlayCycles, {key(0x05, false), key(0x05, true)}, 1, next), 1);
        QCOMPARE(device->macroSlots().value(next), 15);
    }

    void macroSlots()
    {
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        // Twenty keys take the twenty slots in order; a key asking again keeps its own.
        QList<int> keys;
        // Positions are walked in order, skipping empty ones, until 20 real keys have been
        // collected.
        for (int pos = 0; keys.size() < kMacroSlots; ++pos) {
            const int k = keyAtPosition(pos);
            if (k != kEmptyPosition)
                keys << k;
        }
        for (int i = 0; i < keys.size(); ++i) {
            int slot = -1;
            QVERIFY(device->checkMacroId(keys.at(i), &slot));
            QCOMPARE(slot, i);
        }
        int slot = -1;
        QVERIFY(device->checkMacroId(keys.at(7), &slot));
        QCOMPARE(slot, 7);
        // Nothing left for a new key.
        slot = -1;
        // When all slots are taken, the request fails and slot is left at −1.
        QVERIFY(!device->checkMacroId(139, &slot));
        QCOMPARE(slot, -1);
        // A key taking another function frees its slot for the next one.
        QVERIFY(device->setKeyFunction(KKey(keys.at(3)), KFuncKeysFirst, QVariant(), QVariant(), QVariant()));
        QVERIFY(device->checkMacroId(139, &slot));
        QCOMPARE(slot, 3);
        // A macro function keeps what the key holds and records the slot it now plays.
        QVERIFY(device->setKeyFunction(KKey(139), KFuncMacro, 5, QVariant(), QVariant()));
        QCOMPARE(m_keyboard->keyFunctionOfKey(139), SimKeyFunction::macro(5));
        // Key 139 now owns two slots: slot 3, reserved by checkMacroId, and slot 5, the one it
        // actually plays.
        QCOMPARE(device->macroSlots().value(3), 139);
        QCOMPARE(device->macroSlots().value(5), 139);
        // The device's key table is what counts: a fresh read forgets assignments it does not hold.
        QVERIFY(!device->getKeys().isEmpty());
        const QMap<int, int> held = device->macroSlots();
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            QCOMPARE(it.value(), it.key() == 5 ? 139 : -1);
    }

    void macroFilter_data()
    {
        // The filter drops releases that have no press and drops trailing delays. It adds releases
        // for keys still held, in reverse order of their presses, so pressA, pressB, releaseB ends
        // with releaseA.
        QTest::addColumn<QVector<KMacroItem>>("events");
        QTest::addColumn<QVector<KMacroItem>>("expected");
        const KMacroItem pressA = key(4, false, "A"), releaseA = key(4, true, "A");
        const KMacroItem pressB = key(5, false, "B"), releaseB = key(5, true, "B");
        QTest::newRow("release before its press") << QVector<KMacroItem>{releaseB, pressA}
                                                  << QVector<KMacroItem>{pressA, releaseA};
        QTest::newRow("balanced") << QVector<KMacroItem>{pressA, delay(20), releaseA}
                                  << QVector<KMacroItem>{pressA, delay(20), releaseA};
        QTest::newRow("trailing delay") << QVector<KMacroItem>{pressA, releaseA, delay(50)}
                                        << QVector<KMacroItem>{pressA, releaseA};
        QTest::newRow("two held keys")
            << QVector<KMacroItem>{pressA, pressB, releaseB}
            << QVector<KMacroItem>{pressA, pressB, releaseB, releaseA};
        QTest::newRow("delay keeps a release")
            << QVector<KMacroItem>{pressA, delay(30), releaseA, delay(30)}
            << QVector<KMacroItem>{pressA, delay(30), releaseA};
    }

    void macroFilter()
    {
        QFETCH(QVector<KMacroItem>, events);
        QFETCH(QVector<KMacroItem>, expected);
        FDeviceQuenby_8a device;
        int out = 0;
        // An empty list is refused and returns false.
        QVERIFY(device.macroFilter(events, &out));
        QCOMPARE(events, expected);
        QVector<KMacroItem> empty;
        QVERIFY(!device.macroFilter(empty, &out));
    }

    void macroRecords()
    {
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        const QVector<KMacroItem> pressA = {key(0x04, false), delay(10), key(0x04, true), delay(40)};
        // This writes a three-cycle macro into slot 2. Records lie 512 bytes apart, so slot 2
        // starts at the base plus 1024.
        QCOMPARE(device->setMacro(false, MacroPlayCycles, pressA, 3, 2), 1);
        QCOMPARE(m_keyboard->macroRecord(2).left(10), QByteArray::fromHex("0a000300330004500004"));
        QCOMPARE(m_keyboard->appliedWrites().first().reg, quint32(kRegMacroRecords + 2 * 512));

        // Key events and moves mixed: each event right after the one before it.
        const QVector<KMacroItem> mixed = {key(0x04, false), delay(30), move(-5, 10), delay(40), key(0x04, true),
                                           key(0x05, false), move(3, -3), key(0x05, true)};
        // In the decoded record, each delay is attached to the event before it: the press takes 30
        // ms and the move takes 40 ms.
        QCOMPARE(device->setMacro(false, MacroPlayWhilePressed, mixed, 1, 19), 1);
        const SimMacroRecord record = m_keyboard->decodeMacro(19);
        QVERIFY2(record.valid, qPrintable(record.error));
        QCOMPARE(record.playType, int(SimMacroRecord::WhileHeld));
        const QList<SimMacroEvent> expected = {
            SimMacroEvent::key(0x04, true, 30), SimMacroEvent::move(-5, 10, 40), SimMacroEvent::key(0x04, false),
            SimMacroEvent::key(0x05, true),     SimMacroEvent::move(3, -3),      SimMacroEvent::key(0x05, false)};
        QCOMPARE(record.events, expected);
        // The record ends at byte 28 (4 + 12 + 12).
        QCOMPARE(record.endOffset, 4 + 4 * 3 + 2 * 6);
    }

    void pressFlagDoesNotCarryOver()
    {
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        QCOMPARE(device->setMacro(false, MacroPlayCycles, {key(0x04, false), key(0x04, true)}, 1, 0), 1);
        // A list that starts with a move: its pause word takes the press bit of this list, not the last one's.
        QCOMPARE(device->setMacro(false, MacroPlayCycles, {move(1, 1), delay(100), key(0x04, false)}, 1, 1), 1);
        QCOMPARE(m_keyboard->macroRecord(1).mid(4, 2), QByteArray::fromHex("c900"));
    }

    void oversizeMacroWritesNothing()
    {
        FDeviceQuenby_8a* device = openDevice();
        QVERIFY(device);
        QVector<KMacroItem> events;
        for (int i = 0; i < 256; ++i)
            events << key(0x04, i % 2);
        const QByteArray before = m_keyboard->macroRecord(0);
        // 256 events is over the limit and gives kMacroTooLong. Slot 20 is out of range and gives
        // −1. In neither case is any command sent or the record changed.
        QCOMPARE(device->setMacro(false, MacroPlayCycles, events, 1, 0), KBaseDevice::kMacroTooLong);
        QCOMPARE(device->setMacro(false, MacroPlayCycles, {key(0x04, false)}, 1, 20), -1);
        QVERIFY(m_keyboard->commands().isEmpty());
        QCOMPARE(m_keyboard->macroRecord(0), before);

        // A failed chunk ends the write with -1.
        m_keyboard->failWritesAt(kRegMacroRecords + 56);
        events.resize(40);
        QCOMPARE(device->setMacro(false, MacroPlayCycles, events, 1, 0), -1);
        QCOMPARE(m_keyboard->appliedWrites().size(), 1);
    }

private:
    // The fixture owns the simulated bus and keyboard; m_bus and m_keyboard only borrow them for
    // the length of one test row.
    std::unique_ptr<QuenbyKeyboardFixture> m_fixture;
    SimBusFixture* m_bus = nullptr;
    SimQuenbyKeyboard* m_keyboard = nullptr;
};

QTEST_GUILESS_MAIN(TestQuenbyKeyboard)
#include "tst_quenbykeyboard.moc"
