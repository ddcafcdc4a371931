/*
 * Tests two firmware updaters against simulated hardware. HFarrantYarrinSeries_FirmWare talks to a
 * SimCawdorMouse over the fixture's simulated bus, and Farrant_Nordic_Bootload runs a fake nrfutil
 * program against a SimNordicMouse and its serial port. Each test builds a SimBusFixture, plugs
 * the mouse in as its application, its bootloader or its port alone, and writes an image or
 * program under a temporary folder. It then starts the updater and checks the single result
 * signal, the progress, the captured log and the mouse's state afterwards. After every test,
 * cleanup checks the sanitizer reports gathered in m_reports.
 */
#include "BrokenFirmware.h"
#include "FakeProgram.h"
#include "LogCapture.h"
#include "SanitizerReports.h"
#include "SimBusFixture.h"

#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "firmware/IspProtocol.h"
#include "sim/firmware/SimCawdorMouse.h"
#include "sim/firmware/SimNordicMouse.h"
#include "update/Farrant_Nordic_Bootload.h"
#include "update/HFarrantYarrinSeries_FirmWare.h"
#include "TestWait.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

namespace {

using Faults = SimCawdorMouse::Faults;

// Byte i is (i * 13 + 1) & 0xFF, so bytes 0, 1 and 2 are 1, 14 and 27 and the pattern repeats
// every 256 bytes; the same size always gives the same bytes, which lets mouse.image() be compared
// exactly.
QByteArray imageOf(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + 1) & 0xFF);
    return bytes;
}

// The file is always named Nuc123.bin in dir, so a second call in the same folder replaces the
// first image.
QString writeImage(const QTemporaryDir& dir, const QByteArray& image)
{
    const QString path = dir.filePath("Nuc123.bin");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(image);
    return path;
}

// The serial port the simulated Nordic mouse shows and that the fake nrfutil expects after "-p".
const QString kPort = QStringLiteral("/dev/ttyACM3");

} // namespace

// Needed so Faults can travel through QVariant in addColumn and QFETCH.
Q_DECLARE_METATYPE(SimCawdorMouse::Faults)

class TestProgramBootloaders : public QObject
{
    Q_OBJECT
    // What the programs started here reported (in a sanitizer build) is the test's fault too.
    SanitizerReports m_reports;
private slots:
    // Runs after every test function and every data row, so each one must leave no sanitizer
    // report.
    void cleanup() { VERIFY_NO_SANITIZER_REPORTS(m_reports); }
    void bootloaderTransfer_data();
    void bootloaderTransfer();
    void bootloaderOfTheOtherPageIsNotTaken();
    void brokenFirmwareLeavesTheMouseAlone_data();
    void brokenFirmwareLeavesTheMouseAlone();
    void cancelCutsASilentTransferShort();
    void nordic_data();
    void nordic();
    void nordicUnknownModel();
};

// In "bad checksum once", the mouse corrupts packet 2 once and the updater must resend it and
// still succeed. A wrong packet number at packet 1 fails even though the mouse starts in its
// bootloader.
void TestProgramBootloaders::bootloaderTransfer_data()
{
    QTest::addColumn<bool>("inBootloader");
    QTest::addColumn<bool>("present");
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<bool>("success");
    QTest::newRow("switched into the bootloader") << false << true << Faults() << true;
    QTest::newRow("already in the bootloader") << true << true << Faults() << true;
    Faults checksum;
    checksum.badChecksumAt = 2;
    QTest::newRow("bad checksum once: resent") << false << true << checksum << true;
    Faults number;
    number.wrongNumberAt = 1;
    QTest::newRow("wrong packet number") << true << true << number << false;
    QTest::newRow("no mouse") << false << false << Faults() << false;
}

void TestProgramBootloaders::bootloaderTransfer()
{
    QFETCH(bool, inBootloader);
    QFETCH(bool, present);
    QFETCH(Faults, faults);
    QFETCH(bool, success);
    SimBusFixture bus;
    // The last argument is the usage page; 0 is the page this updater looks for.
    SimCawdorMouse mouse(bus.bus(), DeviceIds::kFarrant, 0);
    mouse.setFaults(faults);
    // When not present, nothing is plugged, so the updater finds no device and never enters update
    // mode.
    if (present)
        inBootloader ? mouse.plugBootloader() : mouse.plugApplication();
    QTemporaryDir dir;
    const QByteArray image = imageOf(1000);
    const QString path = writeImage(dir, image);

    LogCapture logs;
    HFarrantYarrinSeries_FirmWare updater;
    // The spies exist before slot_Update, which runs to its end on this thread, so the signals can
    // be counted right after it with no waiting.
    QSignalSpy results(&updater, &HFarrantYarrinSeries_FirmWare::sigUpdateResult);
    QSignalSpy percent(&updater, &HFarrantYarrinSeries_FirmWare::sigPercent);
    updater.slot_Update(path);
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().first().toBool(), success);
    // Only a mouse found in its application is sent an enter report, for example 1 for "switched
    // into the bootloader" and 0 for "already in the bootloader" or "no mouse".
    QCOMPARE(mouse.enterReports(), present && !inBootloader ? 1 : 0);
    if (success) {
        QCOMPARE(mouse.image(), image);
        QVERIFY(mouse.ranApplication());
        QCOMPARE(percent.last().first().toUInt(), 100u);
        QVERIFY(logs.contains("Send sync packno cmd OK"));
        QVERIFY(logs.contains("WriteFile: "));
    } else {
        // The log line tells the two failures apart: a present mouse fails in the transfer, while
        // an absent one never enters update mode.
        QVERIFY(logs.contains(present ? "update fw file failed" : "FW don't not enter updatemode"));
    }
    // A mouse that was switched, or found in its bootloader, is sent back to its application, also after a
    // failed transfer.
    if (present) {
        QVERIFY(mouse.ranApplication());
        QVERIFY(!mouse.inBootloader());
    }
}

void TestProgramBootloaders::brokenFirmwareLeavesTheMouseAlone_data()
{
    QTest::addColumn<QString>("which");
    for (const QString& which : BrokenFirmware::cases())
        QTest::newRow(qPrintable(which)) << which;
}

// A file that cannot be flashed is found out before the mouse is switched: it stays in its application.
void TestProgramBootloaders::brokenFirmwareLeavesTheMouseAlone()
{
    QFETCH(QString, which);
    SimBusFixture bus;
    SimCawdorMouse mouse(bus.bus(), DeviceIds::kFarrant, 0);
    mouse.plugApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath("Nuc123.bin");
    // The broken file is made at the bootloader's full image capacity, so size alone does not
    // reject it.
    QVERIFY(BrokenFirmware::make(path, which, Isp::kImageCapacity));
    BrokenFirmware::FifoWatchdog watchdog(path);

    LogCapture logs;
    HFarrantYarrinSeries_FirmWare updater;
    QSignalSpy results(&updater, &HFarrantYarrinSeries_FirmWare::sigUpdateResult);
    updater.slot_Update(path);
    QVERIFY(!watchdog.fired());
    QCOMPARE(results.count(), 1);
    QVERIFY(!results.first().first().toBool());
    QVERIFY(logs.contains("Get file info fail"));
    // No enter report, no bootloader and no packets: the file was refused before the mouse was
    // touched.
    QCOMPARE(mouse.enterReports(), 0);
    QVERIFY(!mouse.inBootloader());
    QVERIFY(mouse.packetNumbers().isEmpty());
}

void TestProgramBootloaders::bootloaderOfTheOtherPageIsNotTaken()
{
    // The library's bootloader (usage page 1) is not the one this updater looks for (page 0).
    SimBusFixture bus;
    // Usage page 1 in place of 0.
    SimCawdorMouse mouse(bus.bus(), DeviceIds::kFarrant, 1);
    mouse.plugBootloader();
    QTemporaryDir dir;
    HFarrantYarrinSeries_FirmWare updater;
    QSignalSpy results(&updater, &HFarrantYarrinSeries_FirmWare::sigUpdateResult);
    updater.slot_Update(writeImage(dir, imageOf(100)));
    QCOMPARE(results.count(), 1);
    QVERIFY(!results.first().first().toBool());
    // An empty packet list shows the updater never talked to this bootloader at all.
    QVERIFY(mouse.packetNumbers().isEmpty());
}

void TestProgramBootloaders::cancelCutsASilentTransferShort()
{
    SimBusFixture bus;
    SimCawdorMouse mouse(bus.bus(), DeviceIds::kFarrant, 0);
    Faults silent;
    // With silentSync the bootloader does not answer the sync, so the updater sits in a waiting
    // read.
    silent.silentSync = true;
    mouse.setFaults(silent);
    mouse.plugBootloader();
    QTemporaryDir dir;
    const QString path = writeImage(dir, imageOf(100));
    HFarrantYarrinSeries_FirmWare updater;
    QSignalSpy results(&updater, &HFarrantYarrinSeries_FirmWare::sigUpdateResult);
    // slot_Update blocks, so it runs on a pool thread; the lambda captures updater and path by
    // reference, which holds because waitForFinished returns before they go out of scope.
    QFuture<void> transfer = QtConcurrent::run([&] { updater.slot_Update(path); });
    // Cancelling only once a read is blocked makes the cancel hit a read in progress, not a
    // transfer that has not begun.
    WAIT_VERIFY(bus->blockedReads() > 0);
    updater.cancel();
    transfer.waitForFinished();
    // The cancel reached the waiting read (which the bus then ends at once), and no read came after the one it
    // ended (none at all when that read had just run out): the transfer did not go on with its retries.
    const SimTranscript transcript = bus->transcript();
    // cancelled keeps the index of the first Cancel entry, and readsAfter counts every Read entry
    // after it.
    int cancelled = -1;
    int readsAfter = 0;
    for (int i = 0; i < transcript.size(); ++i) {
        if (transcript.at(i).op == SimTransfer::Cancel && cancelled < 0)
            cancelled = i;
        else if (cancelled >= 0 && transcript.at(i).op == SimTransfer::Read)
            ++readsAfter;
    }
    QVERIFY2(cancelled >= 0, "the waiting read was not cancelled");
    // One read is allowed: the one the cancel ended.
    QVERIFY2(readsAfter <= 1, qPrintable(QString("%1 reads after the cancel").arg(readsAfter)));
    QCOMPARE(results.count(), 1);
    QVERIFY(!results.first().first().toBool());
}

void TestProgramBootloaders::nordic_data()
{
    QTest::addColumn<bool>("mousePresent");
    QTest::addColumn<int>("portDelay");   // -1: the port never shows up
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::newRow("flashed") << true << 2 << true << "successed update";
    QTest::newRow("already in the bootloader") << false << 0 << true << "successed update";
    // The message is compared exactly, so these strings must match the updater's text character
    // for character.
    QTest::newRow("no port") << true << -1 << false << "[警告] 未找到串口号设备: ";
    QTest::newRow("no mouse, no port") << false << -1 << false << "[警告] 未找到该pid设备";
}

void TestProgramBootloaders::nordic()
{
    QFETCH(bool, mousePresent);
    QFETCH(int, portDelay);
    QFETCH(bool, success);
    QFETCH(QString, message);
    SimBusFixture bus;
    QTemporaryDir program;
    // The updater finds nrfutil.exe below Update/Local/MALDON of this folder. It is reset before
    // the comparisons, so a failing QCOMPARE, which returns early, does not leave it set for later
    // tests.
    ProgramFolders::setProgramFolder(program.path());
    const QString folder = program.path() + "/Update/Local/MALDON";
    // expect-args makes the fake program check its whole command line; the printed total and value
    // of 10 are what the last progress signal must carry.
    QVERIFY(FakeProgram::install(folder + "/nrfutil.exe",
                                 {"expect-args dfu usb-serial -pkg " + folder + "/MALDON_nRF52833_USB_DFU.zip -p " + kPort,
                                  "print farrantupdatestart", "print totle:10", "print value:10",
                                  "print farrantupdateend"}));
    // "MALDON" answers under the ids of the Nordic Kelham.
    SimNordicMouse mouse(bus.bus(), DeviceIds::kKelhamNordic, DeviceIds::kNordicDfuMaldon, kPort);
    mouse.setPortDelay(portDelay);
    // Without the application only the port is plugged, as for a mouse already in its bootloader.
    if (mousePresent)
        mouse.plugApplication();
    else
        mouse.plugPort();

    Farrant_Nordic_Bootload updater;
    QSignalSpy results(&updater, &Farrant_Nordic_Bootload::sigResult);
    QSignalSpy progress(&updater, &Farrant_Nordic_Bootload::sigProgress);
    QVERIFY(updater.start("MALDON"));
    // The result comes asynchronously, so it is waited for within the test's bound.
    QVERIFY(results.wait(TestWait::kBoundMs));
    // The short wait gives a second, unwanted result time to show up in the count.
    QTest::qWait(30);
    ProgramFolders::setProgramFolder(QString());
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(0).toBool(), success);
    QCOMPARE(results.first().at(1).toString(), message);
    if (success) {
        QCOMPARE(progress.last().at(0).toInt(), 10);
        QCOMPARE(progress.last().at(1).toInt(), 10);
    }
}

void TestProgramBootloaders::nordicUnknownModel()
{
    SimBusFixture bus;
    Farrant_Nordic_Bootload updater;
    QSignalSpy results(&updater, &Farrant_Nordic_Bootload::sigResult);
    // An unknown or empty model is refused at once by start and emits no result.
    QVERIFY(!updater.start("ELWIN"));
    QVERIFY(!updater.start(""));
    QCOMPARE(results.count(), 0);
}

QTEST_GUILESS_MAIN(TestProgramBootloaders)
#include "tst_programbootloaders.moc"
