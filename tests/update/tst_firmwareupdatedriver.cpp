/*
 * Tests the firmware update driver against a scripted fake program that connects to the driver's
 * local TCP port, proves its token, reads the job line and sends status messages. Each test
 * installs a script as the program in a per-test temporary program folder, creates a driver, spies
 * on its result signal (sigUpdateRequest) and its progress signal (sigProgress), then calls
 * stateUpdateFirm. It then checks the result codes, the progress pairs, what the program received,
 * and that the process, the port and the token file are gone. init and cleanup rebuild the folder,
 * the launcher double and the recording services around every test, and initTestCase fixes the
 * update port once for the whole run.
 */
#include "FakeProgram.h"
#include "LauncherDouble.h"
#include "LogCapture.h"
#include "RecordingServices.h"

#include "common/ProgramFolders.h"
#include "platform/process/ProcessControl.h"
#include "platform/sys/PlatformTime.h"
#include "update/FUpdateGFirmWare.h"
#include "update/UpdateProtocol.h"
#include "SanitizerReports.h"
#include "TestWait.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Progress = QList<QPair<int, int>>;

// Turns each recorded progress emission into a pair of its first two arguments, kept in emission
// order, so a whole run compares as one list; a spy with no emissions gives an empty list.
Progress progressOf(const QSignalSpy& spy)
{
    Progress out;
    for (const QList<QVariant>& args : spy)
        out.append({args.at(0).toInt(), args.at(1).toInt()});
    return out;
}

// Keeps only the first argument of each result emission, so a single report compares equal to a
// one-element list and any duplicate report shows up as a second element.
QList<int> codesOf(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out.append(args.at(0).toInt());
    return out;
}

// A free port on 127.0.0.1 for this program's updates.
quint16 freePort()
{
    // Port 0 lets the system pick an unused port; the probe closes on return, so the port is free
    // again but is not reserved.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool portIsFree()
{
    // True only if nothing still listens on the update port, such as a server the driver left
    // open; the probe releases the port when it returns.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, UpdateProtocol::port());
}

// Prefix of the event names the services record; tests append "success" or a launch failure label.
const QString kEvent = QStringLiteral("device_firmware/firmware_udpate/");

} // namespace

// The driver with the fake outside program standing in for Tessaly: it connects, reads the job line and sends
// the status messages of its script.
class TestFirmwareUpdateDriver : public QObject
{
    Q_OBJECT
    // What the programs started here reported (in a sanitizer build) is the test's fault too.
    SanitizerReports m_reports;
private slots:
    // Each slot ending in _data supplies the rows for the slot of the same name.
    void initTestCase();
    void init();
    void cleanup();
    void scriptedRuns_data();
    void scriptedRuns();
    void neverConnects();
    void secondClientAndSecondStart();
    void unprovenConnections_data();
    void unprovenConnections();
    void updateDeadline_data();
    void updateDeadline();
    void launchFailures_data();
    void launchFailures();
    void leftoverProgram();
    void portTaken();

private:
    // The fake program sits in the folder that init sets as the program folder; launchFailures
    // points that folder elsewhere to make the launch fail.
    QString programPath() const { return m_folder->path() + QStringLiteral("/Tessaly"); }
    // Waits until no program of Tessaly's name runs.
    bool programGone();

    // Replaced in init and reset in cleanup, only after the program folder setting is cleared.
    QScopedPointer<QTemporaryDir> m_folder;
    // Owned here: created in init and deleted in cleanup.
    LauncherDouble* m_launcher = nullptr;
    RecordingServices* m_services = nullptr;
};

void TestFirmwareUpdateDriver::initTestCase()
{
    // Set once before any test, so every driver and every UpdateProtocol::port() call in this run
    // use the port the probe found free.
    qputenv("CORVANE_UPDATE_PORT", QByteArray::number(freePort()));
}

void TestFirmwareUpdateDriver::init()
{
    m_folder.reset(new QTemporaryDir);
    ProgramFolders::setProgramFolder(m_folder->path());
    m_launcher = new LauncherDouble;
    m_services = new RecordingServices;
    m_services->language = QStringLiteral("en");
    // Clears the sleeps recorded by earlier tests, so leftoverProgram compares only its own.
    Platform::clearRecordedSleeps();
}

void TestFirmwareUpdateDriver::cleanup()
{
    // The kill hook is cleared first, so the kill below really ends a program even after
    // leftoverProgram installed a hook that refuses every kill.
    Platform::setKillHook({});
    // Ends any fake program still sleeping from a script, so the next test starts with none
    // running.
    Platform::killProcess(Platform::findProcessId(FUpdateGFirmWare::kProgramName));
    delete m_services;
    delete m_launcher;
    ProgramFolders::setProgramFolder(QString());
    m_folder.reset();
    // Fails the test if any program started during it reported to the sanitizer.
    VERIFY_NO_SANITIZER_REPORTS(m_reports);
}

bool TestFirmwareUpdateDriver::programGone()
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 20 ms until TestWait::kBoundMs has passed; findProcessId returning 0 means no
    // process of that name was found.
    while (timer.elapsed() < TestWait::kBoundMs) {
        if (Platform::findProcessId(FUpdateGFirmWare::kProgramName) == 0)
            return true;
        QTest::qWait(20);
    }
    return false;
}

void TestFirmwareUpdateDriver::scriptedRuns_data()
{
    QTest::addColumn<QStringList>("sends");
    QTest::addColumn<bool>("staysConnected");
    QTest::addColumn<Progress>("progress");
    QTest::addColumn<int>("result");
    // Pairs are (value, total), and each field updates as it arrives: updatestart gives (0,0),
    // value 37 gives (37,0), total 100 gives (37,100), value 100 gives (100,100), and updateend
    // reports (100,100) once more.
    QTest::newRow("hollis progress and end")
        << QStringList{"updatestart", "value:37\\r\\ntotle:100\\r\\n", "value:100\\r\\ntotle:100\\r\\n", "updateend"}
        << true << Progress{{0, 0}, {37, 0}, {37, 100}, {100, 100}, {100, 100}} << 0;
    // The total field carrying "successed update" ends the run with code 0 after the value 0
    // report.
    QTest::newRow("nordic success") << QStringList{"value:0\\r\\ntotle:successed update\\r\\n"} << true
                                    << Progress{{0, 0}, {0, 0}} << 0;
    // The last progress and the success in one read, as a busy window may read them.
    QTest::newRow("nordic progress and success together")
        << QStringList{"value:5\\r\\ntotle:10\\r\\nvalue:0\\r\\ntotle:successed update\\r\\n"} << true
        << Progress{{5, 0}, {5, 10}, {0, 10}, {0, 0}} << 0;
    // Each status message maps to its own code: "download fail" gives 3, an init error gives 2 and
    // "firmware file error" gives 4, with no progress emitted.
    QTest::newRow("download fail") << QStringList{"download fail"} << true << Progress{} << 3;
    QTest::newRow("failure") << QStringList{"initFwDevice error"} << true << Progress{} << 2;
    // Closing the connection without an end message fails the run with code 2 after the progress
    // already reported.
    QTest::newRow("leaves before an end") << QStringList{"value:5\\r\\ntotle:100\\r\\n"} << false
                                          << Progress{{5, 0}, {5, 100}} << 2;
    // A bootloader model's progress is two bare numbers.
    QTest::newRow("bare numbers then end") << QStringList{"0\\r\\n30000\\r\\n", "updateend"} << true
                                           << Progress{{0, 30000}} << 0;
    QTest::newRow("the firmware file at fault") << QStringList{"firmware file error"} << true << Progress{} << 4;
}

void TestFirmwareUpdateDriver::scriptedRuns()
{
    QFETCH(QStringList, sends);
    QFETCH(bool, staysConnected);
    // Every script connects, proves the token and reads the job line, then sends each message
    // followed by a 100 ms pause.
    QStringList script = {"tcp-connect", "tcp-prove", "tcp-read"};
    for (const QString& text : sends)
        script << "tcp-send " + text << "sleep 100";
    // Staying, the program waits to be ended; leaving, it closes the connection with no end sent.
    script << (staysConnected ? "sleep 30000" : "tcp-close");
    QVERIFY(FakeProgram::install(programPath(), script));

    FUpdateGFirmWare driver;
    QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
    QSignalSpy progress(&driver, &FUpdateGFirmWare::sigProgress);
    driver.setDownloadUrl("http://127.0.0.1:1/fw;v=2");
    driver.stateUpdateFirm("ZEPHRA");
    // After the first result, 300 ms more gives any second report time to show up in the spy.
    QVERIFY(results.wait(TestWait::kBoundMs));
    QTest::qWait(300);   // ending the program reports nothing more
    QFETCH(int, result);
    QCOMPARE(codesOf(results), QList<int>{result});
    QTEST(progressOf(progress), "progress");
    // The job line joins the device name, the language set in init and the download URL with ';';
    // the URL keeps its own ';' unchanged.
    QCOMPARE(FakeProgram::received(programPath()), QByteArray("ZEPHRA;en;http://127.0.0.1:1/fw;v=2"));
    const QStringList arguments = FakeProgram::lastArguments(programPath());
    // Arguments are "-log", "-token-file" and the token file's path, which the check below reads.
    QCOMPARE(arguments.mid(0, 2), (QStringList{"-log", "-token-file"}));
    QCOMPARE(arguments.size(), 3);
    QVERIFY(programGone());
    // The token is good for one run: its file is gone with the update.
    QVERIFY(!QFile::exists(arguments.at(2)));
    QVERIFY(portIsFree());
    // Every row records the success event, failures included: as launchFailures shows, this event
    // reports the launch, not the flash.
    QVERIFY(m_services->events.contains(kEvent + "success"));
    // The failure tip appears only for code 2, not for the download or firmware file codes 3 and
    // 4.
    QCOMPARE(m_services->tips.contains("1:updateFirm fail"), result == 2);
    // The program ran: a failure is the update's, with nothing to say about the program.
    QCOMPARE(driver.failureText(), QString());
}

void TestFirmwareUpdateDriver::neverConnects()
{
    QVERIFY(FakeProgram::install(programPath(), {"sleep 30000"}));
    FUpdateGFirmWare driver;
    // The program sleeps without connecting, so this 300 ms connect deadline ends the run with
    // code 2 and its own text.
    driver.setConnectDeadline(300);
    QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
    driver.stateUpdateFirm("ZEPHRA");
    QVERIFY(results.wait(TestWait::kBoundMs));
    QCOMPARE(codesOf(results), QList<int>{2});
    QCOMPARE(driver.failureText(), QString("The firmware update program did not answer"));
    QVERIFY(programGone());
    QVERIFY(portIsFree());
}

// A second peer gets no job and is not heard; a second start while one runs is ignored.
void TestFirmwareUpdateDriver::secondClientAndSecondStart()
{
    // The 3 s pause before updateend leaves time for the intruder below while the real connection
    // is held.
    QVERIFY(FakeProgram::install(programPath(), {"tcp-connect", "tcp-prove", "tcp-read", "sleep 3000", "tcp-send updateend",
                                                 "sleep 30000"}));
    FUpdateGFirmWare driver;
    QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
    driver.stateUpdateFirm("ZEPHRA");
    // Waits until the program has read its job line, meaning it connected and proved its token.
    WAIT_VERIFY(!FakeProgram::received(programPath()).isEmpty());

    QTcpSocket intruder;
    intruder.connectToHost(QHostAddress::LocalHost, UpdateProtocol::port());
    // Refused, or closed unheard when it got in before the server stopped listening.
    if (intruder.waitForConnected(1000)) {
        intruder.write("download fail");
        intruder.waitForBytesWritten(1000);
    }
    WAIT_COMPARE(intruder.state(), QAbstractSocket::UnconnectedState);
    // Whether refused or accepted and closed, the intruder is sent nothing.
    QCOMPARE(intruder.bytesAvailable(), 0);
    // A second start while the first runs launches no second program and reports nothing.
    driver.stateUpdateFirm("ZEPHRA");
    QCOMPARE(m_launcher->programs().size(), 1);
    QCOMPARE(results.count(), 0);

    QVERIFY(results.wait(TestWait::kBoundMs));
    QTest::qWait(300);
    // Only the program's updateend counts: the intruder's "download fail" produced no code 3.
    QCOMPARE(codesOf(results), QList<int>{0});
}

void TestFirmwareUpdateDriver::unprovenConnections_data()
{
    QTest::addColumn<QByteArray>("firstLine");
    // Rows cover a token that does not match, an empty token, a valid message with no token before
    // it, a line with no end, and silence.
    QTest::newRow("wrong token") << QByteArray("token:00000000000000000000000000000000\r\n");
    QTest::newRow("empty token") << QByteArray("token:\r\n");
    QTest::newRow("an end message first") << QByteArray("updateend\r\n");
    QTest::newRow("a long line") << QByteArray(200, 'x');
    QTest::newRow("no line at all") << QByteArray();
}

// A local process that connects before the update program gets no job and cannot end the update; the program
// started for it, proving its token, does.
void TestFirmwareUpdateDriver::unprovenConnections()
{
    QFETCH(QByteArray, firstLine);
    // The program waits 500 ms before connecting, so the intruder below always connects first.
    QVERIFY(FakeProgram::install(programPath(), {"sleep 500", "tcp-connect", "tcp-prove", "tcp-read", "sleep 300",
                                                 "tcp-send updateend", "sleep 30000"}));
    LogCapture log;
    FUpdateGFirmWare driver;
    QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
    driver.stateUpdateFirm("ZEPHRA");
    QTcpSocket intruder;
    intruder.connectToHost(QHostAddress::LocalHost, UpdateProtocol::port());
    QVERIFY(intruder.waitForConnected(5000));
    if (!firstLine.isEmpty()) {
        intruder.write(firstLine);
        QVERIFY(intruder.waitForBytesWritten(1000));
    }
    QVERIFY(results.wait(10000));
    QTest::qWait(300);
    QCOMPARE(codesOf(results), QList<int>{0});
    // No download URL was set, so the job line ends with an empty field after the last ';'.
    QCOMPARE(FakeProgram::received(programPath()), QByteArray("ZEPHRA;en;"));
    WAIT_COMPARE(intruder.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(intruder.bytesAvailable(), 0);
    // Each unproven connection is logged as refused.
    QVERIFY(log.contains("update connection refused"));
}

void TestFirmwareUpdateDriver::updateDeadline_data()
{
    QTest::addColumn<QStringList>("work");
    QTest::addColumn<int>("result");
    // The program proved itself and then never says a word more: ended as failed at the deadline, and told.
    QTest::newRow("silent from the start") << QStringList{"sleep 30000"} << 2;
    QTest::newRow("falls silent mid-flash")
        << QStringList{"tcp-send updatestart", "sleep 100", "tcp-send value:10\\r\\ntotle:100\\r\\n", "sleep 30000"} << 2;
    // A flash that goes on reporting its progress takes three times the deadline and is never cut.
    QStringList progressing{"tcp-send updatestart"};
    // Twenty reports at 100 ms apart, plus a last pause, take about 2.1 s, over three times the
    // 600 ms deadline; the run still ends with code 0.
    for (int percent = 5; percent <= 100; percent += 5)
        progressing << "sleep 100" << QString("tcp-send value:%1\\r\\ntotle:100\\r\\n").arg(percent);
    progressing << "sleep 100" << "tcp-send updateend" << "sleep 30000";
    QTest::newRow("progress past the deadline") << progressing << 0;
}

void TestFirmwareUpdateDriver::updateDeadline()
{
    QFETCH(QStringList, work);
    QFETCH(int, result);
    QVERIFY(FakeProgram::install(programPath(), QStringList{"tcp-connect", "tcp-prove", "tcp-read"} + work));
    FUpdateGFirmWare driver;
    // Short deadline so the silent rows end well within the 10 s wait.
    driver.setUpdateDeadline(600);
    QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
    QSignalSpy progress(&driver, &FUpdateGFirmWare::sigProgress);
    driver.stateUpdateFirm("ZEPHRA");
    QVERIFY(results.wait(10000));
    QTest::qWait(300);
    QCOMPARE(codesOf(results), QList<int>{result});
    QVERIFY(programGone());
    QVERIFY(portIsFree());
    if (result == 0) {
        // A run that was not cut reaches the end's (100,100) report.
        QCOMPARE(progressOf(progress).last(), (QPair<int, int>(100, 100)));
        QCOMPARE(driver.failureText(), QString());
    } else {
        QCOMPARE(driver.failureText(), QString("The firmware update program stopped answering: please re-plug the "
                                               "device and try again"));
        QVERIFY(m_services->tips.contains("1:updateFirm fail"));
    }
}

void TestFirmwareUpdateDriver::launchFailures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("label");
    // Row names carry the system error numbers; labels are the event suffixes expected for each
    // launch failure.
    QTest::newRow("file not found (2)") << "none" << "file_fail";
    QTest::newRow("path not found (3)") << "no folder" << "path_fail";
    QTest::newRow("access denied (5)") << "not executable" << "access_fail";
    QTest::newRow("declined (1223)") << "decline" << "cancelled_fail";
}

void TestFirmwareUpdateDriver::launchFailures()
{
    QFETCH(QString, setup);
    // Pointing the program folder at a directory that does not exist gives the path failure.
    if (setup == "no folder")
        ProgramFolders::setProgramFolder(m_folder->path() + "/missing");
    if (setup == "not executable" || setup == "decline")
        QVERIFY(FakeProgram::install(programPath(), {"tcp-connect", "tcp-prove", "tcp-read", "sleep 30000"}));
    // Read and write without execute gives access denied.
    if (setup == "not executable")
        QFile::setPermissions(programPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_launcher->setDecline(setup == "decline");

    FUpdateGFirmWare driver;
    QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
    driver.stateUpdateFirm("ZEPHRA");
    // Launch failures report at once, inside stateUpdateFirm, so no wait is needed.
    QCOMPARE(codesOf(results), QList<int>{2});
    QFETCH(QString, label);
    QCOMPARE(m_services->events, QStringList{kEvent + label});
    QCOMPARE(driver.failureText(), QString("The firmware update program could not be started"));
    // After a short wait the port must be closed and still only one result reported.
    QTest::qWait(100);
    QVERIFY(portIsFree());
    QCOMPARE(results.count(), 1);
}

// A leftover program that will not end keeps the update from starting, and the page hears of it; one that
// ends is ended first.
void TestFirmwareUpdateDriver::leftoverProgram()
{
    QVERIFY(FakeProgram::install(programPath(), {"sleep 30000"}));
    QProcess leftover;
    // Started directly, not through the launcher double, as a program left over from an earlier
    // update.
    leftover.start(programPath(), QStringList());
    QVERIFY(leftover.waitForStarted());
    WAIT_VERIFY(Platform::findProcessId(FUpdateGFirmWare::kProgramName) != 0);

    // Every kill now fails, so the leftover cannot be ended.
    Platform::setKillHook([](qint64) { return false; });
    {
        FUpdateGFirmWare driver;
        QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
        driver.stateUpdateFirm("ZEPHRA");
        QCOMPARE(codesOf(results), QList<int>{2});
        QCOMPARE(driver.failureText(),
                 QString("The firmware update program of an earlier update is still running and cannot be ended"));
        QVERIFY(m_launcher->programs().isEmpty());
        // The driver waited 500 ms three times before giving up on the leftover.
        QCOMPARE(Platform::recordedSleeps(), (QList<int>{500, 500, 500}));
        QVERIFY(portIsFree());
    }

    // With kills working again, a new driver ends the leftover before starting its own program.
    Platform::setKillHook({});
    QVERIFY(FakeProgram::install(programPath(), {"tcp-connect", "tcp-prove", "tcp-read", "tcp-send updateend", "sleep 30000"}));
    FUpdateGFirmWare driver;
    QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
    driver.stateUpdateFirm("ZEPHRA");
    QVERIFY(leftover.waitForFinished(TestWait::kBoundMs));
    QVERIFY(results.wait(TestWait::kBoundMs));
    QCOMPARE(codesOf(results), QList<int>{0});
}

void TestFirmwareUpdateDriver::portTaken()
{
    QVERIFY(FakeProgram::install(programPath(), {"tcp-connect", "tcp-prove", "tcp-read", "sleep 30000"}));
    QTcpServer holder;
    // Holding the update port makes the driver fail before it launches anything.
    QVERIFY(holder.listen(QHostAddress::LocalHost, UpdateProtocol::port()));
    FUpdateGFirmWare driver;
    QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
    driver.stateUpdateFirm("ZEPHRA");
    QCOMPARE(codesOf(results), QList<int>{2});
    QCOMPARE(driver.failureText(),
             QString("The firmware update cannot start: port %1 of this computer is used by another program")
                 .arg(UpdateProtocol::port()));
    QVERIFY(m_launcher->programs().isEmpty());

    // The port free again, the next update runs; its failure is the device's, and the reason before is gone.
    holder.close();
    QVERIFY(FakeProgram::install(programPath(), {"tcp-connect", "tcp-prove", "tcp-read", "tcp-send initFwDevice error",
                                                  "sleep 30000"}));
    // Reuses the same driver: the port failure's text must not survive into the next run.
    driver.stateUpdateFirm("ZEPHRA");
    QVERIFY(results.wait(TestWait::kBoundMs));
    // The spy keeps the earlier code 2, so the device failure adds a second 2.
    QCOMPARE(codesOf(results), (QList<int>{2, 2}));
    QCOMPARE(driver.failureText(), QString());
}

QTEST_MAIN(TestFirmwareUpdateDriver)
#include "tst_firmwareupdatedriver.moc"
