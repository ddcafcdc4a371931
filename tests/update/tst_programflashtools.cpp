/*
 * Tests three updaters that flash by starting an external per-model program found below the
 * program folder: FRushtonSeries, FOakhamSeries and HUlverdSeries. ProgramFolder points
 * ProgramFolders at a temporary folder for one test, and FakeProgram installs a scripted program
 * there, or none to test a failed start. resultOf then reads the single sigUpdateRequest code. In
 * these tests, an exit code is passed on as it is, and both a crash and a program that cannot
 * start give -1. The Oakham and Ulverd tests also check that the program runs in its tool folder,
 * sees the files it expects, and leaves no copies of them behind.
 */
#include "FakeProgram.h"

#include "common/ProgramFolders.h"
#include "update/FOakhamSeries_FirmWare.h"
#include "update/FRushtonSeries_FirmWare.h"
#include "update/HUlverdSeries_FirmWarre.h"
#include "SanitizerReports.h"
#include "TestWait.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Parent folders are made first; the one-byte content does not matter, only that the file exists.
void writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Sets the program folder while the object lives and clears it on destruction, so a test that
// returns early from a failed check still resets it. path() simply appends, so relative must start
// with "/".
struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder() { ProgramFolders::setProgramFolder(dir.path()); }
    ~ProgramFolder() { ProgramFolders::setProgramFolder(QString()); }
    QString path(const QString& relative) const { return dir.path() + relative; }
};

// The one result of an update, waited for; -99 when none came.
int resultOf(QSignalSpy& spy)
{
    // The result is -99 when no result came within the bound, and -98 when more than one came; any
    // other value is the single code sent.
    if (spy.isEmpty() && !spy.wait(TestWait::kBoundMs))
        return -99;
    QTest::qWait(20);   // nothing further may follow
    return spy.count() == 1 ? spy.first().first().toInt() : -98;
}

} // namespace

class TestProgramFlashTools : public QObject
{
    Q_OBJECT
    // What the programs started here reported (in a sanitizer build) is the test's fault too.
    SanitizerReports m_reports;
private slots:
    void cleanup() { VERIFY_NO_SANITIZER_REPORTS(m_reports); }
    void rushtonPassesTheExitCode_data();
    void rushtonPassesTheExitCode();
    void rushtonClosing();
    void oakham_data();
    void oakham();
    void ulverd_data();
    void ulverd();
};

void TestProgramFlashTools::rushtonPassesTheExitCode_data()
{
    QTest::addColumn<QStringList>("script");   // empty: no program at all
    QTest::addColumn<int>("code");
    QTest::newRow("exit 0") << QStringList{"exit 0"} << 0;
    QTest::newRow("exit 3") << QStringList{"exit 3"} << 3;
    QTest::newRow("crash") << QStringList{"crash"} << -1;
    // No program is installed, which must give the same -1 as a crash.
    QTest::newRow("cannot start") << QStringList() << -1;
}

void TestProgramFlashTools::rushtonPassesTheExitCode()
{
    QFETCH(QStringList, script);
    QFETCH(int, code);
    ProgramFolder program;
    const QString exe = program.path("/Update/Local/TAMSIN/VeldtUpdataOnce.exe");
    if (!script.isEmpty())
        QVERIFY(FakeProgram::install(exe, script));
    FRushtonSeries_FirmWare updater;
    QSignalSpy results(&updater, &FRushtonSeries_FirmWare::sigUpdateRequest);
    updater.runUpDateExe("TAMSIN");
    QCOMPARE(resultOf(results), code);
}

void TestProgramFlashTools::rushtonClosing()
{
    ProgramFolder program;
    // The long sleep keeps the program running, so there is something to close.
    QVERIFY(FakeProgram::install(program.path("/Update/Local/EDRIS/VeldtUpdataOnce.exe"), {"sleep 20000"}));
    FRushtonSeries_FirmWare updater;
    QSignalSpy results(&updater, &FRushtonSeries_FirmWare::sigUpdateRequest);
    updater.runUpDateExe("EDRIS");
    // Waiting for the start makes timertoCloseProcess act on a running process, not one still
    // being launched.
    QVERIFY(updater.process()->waitForStarted(TestWait::kBoundMs));
    updater.timertoCloseProcess();
    // A program closed this way is reported as -1.
    QCOMPARE(resultOf(results), -1);
    // Closing an ended program does nothing.
    updater.timertoCloseProcess();
    QTest::qWait(20);
    // The count stays at one: the second close sends no new result.
    QCOMPARE(results.count(), 1);
}

void TestProgramFlashTools::oakham_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("code");
    QTest::newRow("exit 0") << "exit 0" << 0;
    QTest::newRow("exit 3") << "exit 3" << 3;
    QTest::newRow("crash") << "crash" << -1;
    // An empty end installs no program at all.
    QTest::newRow("cannot start") << "" << -1;
}

void TestProgramFlashTools::oakham()
{
    QFETCH(QString, end);
    QFETCH(int, code);
    ProgramFolder program;
    const QString model = program.path("/Update/Local/GARRICK");
    writeFile(model + "/new_version/newFirmware.MTP");
    writeFile(model + "/old_version/oldFirmware.MTP");
    writeFile(model + "/Config.ini");
    const QString tool = program.path("/Update/Local/OakhamSeries");
    if (!end.isEmpty())
        QVERIFY(FakeProgram::install(tool + "/Flintor.exe", {"expect-file new_version/newFirmware.MTP",
                                                             "expect-file old_version/oldFirmware.MTP",
                                                             "expect-file Config.ini", end}));
    // The working directory is recorded to check that start leaves it unchanged after the run.
    const QString cwd = QDir::currentPath();
    FOakhamSeries_FirmWare updater;
    QSignalSpy results(&updater, &FOakhamSeries_FirmWare::sigUpdateRequest);
    updater.start("GARRICK");
    QCOMPARE(QDir::currentPath(), cwd);
    QCOMPARE(resultOf(results), code);
    if (!end.isEmpty()) {
        // The program must have run with the tool folder as its working folder.
        QCOMPARE(FakeProgram::lastFolder(tool + "/Flintor.exe"), tool);
        // The files placed beside the program for the run are gone afterwards.
        QVERIFY(!QFile::exists(tool + "/Config.ini"));
    }
}

void TestProgramFlashTools::ulverd_data()
{
    // Ulverd uses the same rows and columns, end and code, as Oakham.
    oakham_data();
}

void TestProgramFlashTools::ulverd()
{
    QFETCH(QString, end);
    QFETCH(int, code);
    ProgramFolder program;
    const QString model = program.path("/Update/Local/ULVERD");
    writeFile(model + "/new_version/boot.bin");
    writeFile(model + "/wtconfig.ini");
    const QString tool = program.path("/Update/Local/BrennaSeries");
    if (!end.isEmpty())
        QVERIFY(FakeProgram::install(tool + "/Flintorne.exe", {"expect-file boot.bin", "expect-file wtconfig.ini", end}));
    HUlverdSeries_FirmWarre updater;
    QSignalSpy results(&updater, &HUlverdSeries_FirmWarre::sigUpdateRequest);
    updater.start("ULVERD");
    QCOMPARE(resultOf(results), code);
    if (!end.isEmpty()) {
        // As with Oakham, the program runs in its tool folder, and both files placed there are
        // removed after the run.
        QCOMPARE(FakeProgram::lastFolder(tool + "/Flintorne.exe"), tool);
        QVERIFY(!QFile::exists(tool + "/boot.bin"));
        QVERIFY(!QFile::exists(tool + "/wtconfig.ini"));
    }
}

QTEST_GUILESS_MAIN(TestProgramFlashTools)
#include "tst_programflashtools.moc"
