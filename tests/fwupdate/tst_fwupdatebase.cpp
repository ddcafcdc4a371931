/*
 * Tests the file, process and elevation services of HBaseDevice through BaseProbe, a subclass that
 * adds nothing of its own. The copyFile rows each build a temporary folder holding a small source,
 * a 4096-byte file and a folder with one file, and sometimes a target holding "old". Each row then
 * checks the result, the logged error, the target's bytes and, on failure, that the folder listing
 * is unchanged. Further cases check the signals and process id from failed elevated starts, a
 * start declined through LauncherDouble, exit codes read back by waitForProgram, and a start as
 * the user named in PKEXEC_UID. The rest finds and kills a renamed copy of sleep by its exact
 * name.
 */
#include "FileSizeLimit.h"
#include "HBaseDevice.h"
#include "LauncherDouble.h"
#include "LogCapture.h"

#include "platform/process/ProcessControl.h"
#include "TestWait.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// The base's services seen through a minimal updater.
class BaseProbe : public HBaseDevice
{
public:
    // The override only returns false, because the probe is used just to reach the base's own
    // methods; the using-declarations make startElevated and waitForProgram callable on the probe
    // from the tests.
    bool startUpdate(int*, QString) override { return false; }
    using HBaseDevice::startElevated;
    using HBaseDevice::waitForProgram;
};

// QVERIFY inside this void helper returns only from the helper on failure, but QtTest still
// records the failure against the running test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first, so nested paths such as "folder/inner.bin" or a nested target
    // can be written in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields a null, empty QByteArray, so a missing target never
    // equals "new" or "old".
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeScript(const QString& path, const QByteArray& body, bool executable = true)
{
    // The shell line goes in front of the body, so callers pass only the commands.
    writeFile(path, "#!/bin/sh\n" + body);
    // With executable false the owner keeps only read and write, which is how the "not executable"
    // row gets its locked program.
    QFile::setPermissions(path, executable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

class TestFwUpdateBase : public QObject
{
    Q_OBJECT
private slots:
    void copyFile_data();
    void copyFile();
    void removeFile();
    void elevatedStartFailures_data();
    void elevatedStartFailures();
    void declinedElevationSendsNothing();
    void programExitIsSeen_data();
    void programExitIsSeen();
    void findsProcessByExactName();
    void startedAsTheSeatUser();
};

void TestFwUpdateBase::copyFile_data()
{
    // An empty source becomes a null QString path at the point where the paths are built, rather
    // than the folder's own path.
    QTest::addColumn<QString>("source");     // relative to the temporary folder; "" = empty path
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QByteArray>("targetAfter");
    QTest::addColumn<bool>("diskFull");       // no file grows beyond 16 bytes

    // Each failure has its own logged number: 1 for a bad source, 2 for a target ending in a
    // slash, 3 when the target's folder cannot be made, 4 for an existing target without
    // overwrite, and 5 for a folder standing in the target's place.
    QTest::newRow("empty source") << "" << "t.bin" << false << false << false << "copyfile error 1" << QByteArray() << false;
    QTest::newRow("source is a folder path") << "src/" << "t.bin" << false << false << false << "copyfile error 1"
                                             << QByteArray() << false;
    QTest::newRow("target is a folder path") << "s.bin" << "out/" << false << false << false << "copyfile error 2"
                                             << QByteArray() << false;
    // Three missing folder levels are made for the target, and the copy then holds the source's
    // "new".
    QTest::newRow("new folder chain") << "s.bin" << "a/b/c/t.bin" << false << false << true << "" << QByteArray("new") << false;
    // Without overwrite the copy fails with error 4, and the existing target keeps "old".
    QTest::newRow("existing target kept") << "s.bin" << "t.bin" << true << false << false << "copyfile error 4"
                                          << QByteArray("old") << false;
    QTest::newRow("existing target replaced") << "s.bin" << "t.bin" << true << true << true << "" << QByteArray("new") << false;
    // The source is a file: no folder can be made below it.
    QTest::newRow("a file where the folder is to be") << "s.bin" << "s.bin/sub/t.bin" << false << true << false
                                                     << "copyfile error 3" << QByteArray() << false;
    // The folder "folder" already holds inner.bin; even with overwrite the copy fails with error 5
    // and must not touch it.
    QTest::newRow("a folder in the target's place") << "s.bin" << "folder" << false << true << false
                                                    << "copyfile error 5" << QByteArray() << false;
    // The copy fails part way: nothing cut is left in the target's place.
    QTest::newRow("new target on a full disk") << "big.bin" << "t.bin" << false << false << false << "" << QByteArray()
                                               << true;
    QTest::newRow("replaced target on a full disk") << "big.bin" << "t.bin" << true << true << false << ""
                                                    << QByteArray() << true;
}

void TestFwUpdateBase::copyFile()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, targetExists);
    QFETCH(bool, overwrite);
    QFETCH(bool, result);
    QFETCH(QString, log);
    QFETCH(QByteArray, targetAfter);

    QFETCH(bool, diskFull);

    QTemporaryDir dir;
    writeFile(dir.filePath("s.bin"), "new");
    // At 4096 bytes this file exceeds the 16-byte limit of the full-disk rows, while s.bin at 3
    // bytes fits under it.
    writeFile(dir.filePath("big.bin"), QByteArray(4096, 'b'));
    writeFile(dir.filePath("folder/inner.bin"), "inner");
    // The old target is written before the listing is taken, so it counts among the files that
    // were already there.
    if (targetExists)
        writeFile(dir.filePath(target), "old");
    const QString sourcePath = source.isEmpty() ? QString() : dir.path() + "/" + source;
    const QString targetPath = dir.path() + "/" + target;
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    LogCapture logs;
    BaseProbe base;
    {
        // The limit lives only inside this block, so the reads and listings after it run without
        // the limit.
        std::unique_ptr<FileSizeLimit> full(diskFull ? new FileSizeLimit(16) : nullptr);
        // A row set up for a full disk cannot pass unless the limit really took hold.
        QVERIFY(!full || full->isActive());
        QCOMPARE(base.copyFile(QFileInfo(sourcePath), QFileInfo(targetPath), overwrite), result);
    }
    if (!log.isEmpty())
        QVERIFY(logs.contains(log));
    if (!targetAfter.isNull())
        QCOMPARE(readFile(targetPath), targetAfter);
    if (!result) {
        // Nothing new beside the files (no cut copy, no temporary file), and a folder in the way keeps what it held.
        QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // On a failed replace the old t.bin may be kept or gone. Appending it and then dropping
        // duplicates accepts both cases but no other new entry. t.bin sorts after big.bin, folder
        // and s.bin, so the append keeps entryList's name order.
        if (diskFull && targetExists)
            after.append("t.bin");
        after.removeDuplicates();
        QCOMPARE(after, before);
        QCOMPARE(readFile(dir.filePath("folder/inner.bin")), QByteArray("inner"));
        // If the replaced target survived a failed copy, it must still hold its old bytes rather
        // than a cut copy.
        if (diskFull && QFile::exists(targetPath))
            QCOMPARE(readFile(targetPath), QByteArray("old"));
    }
}

void TestFwUpdateBase::removeFile()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("x"), "1");
    BaseProbe base;
    QVERIFY(base.removeFile(QFileInfo(dir.filePath("x"))));
    QVERIFY(!QFile::exists(dir.filePath("x")));
    // A second removal of a file that is already gone reports false.
    QVERIFY(!base.removeFile(QFileInfo(dir.filePath("x"))));
}

void TestFwUpdateBase::elevatedStartFailures_data()
{
    QTest::addColumn<QString>("program");   // relative to the temporary folder
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("log");
    // The rows fail in three ways: the folder is missing, the folder exists but the program is
    // absent, or the program exists but cannot be run. Each has its own signal message and log
    // text.
    QTest::newRow("no folder") << "missing/Flintor.exe" << "exePath not found" << "error path not found";
    QTest::newRow("no program") << "tools/Flintor.exe" << "exe not found" << "error file not found";
    QTest::newRow("not executable") << "tools/locked.exe" << "exe access denied" << "error access denied";
}

void TestFwUpdateBase::elevatedStartFailures()
{
    QFETCH(QString, program);
    QFETCH(QString, message);
    QFETCH(QString, log);
    QTemporaryDir dir;
    // This also creates tools/, so the "no program" row finds the folder but no file in it.
    writeScript(dir.filePath("tools/locked.exe"), "exit 0\n", false);

    LogCapture logs;
    BaseProbe base;
    QSignalSpy results(&base, &HBaseDevice::sig_fwUpdateRequest);
    qint64 pid = -1;
    QVERIFY(!base.startElevated(dir.filePath(program), &pid));
    // pid starts at -1, so reading 0 shows that the failure path writes 0 into it.
    QCOMPARE(pid, qint64(0));
    QCOMPARE(results.count(), 1);
    // Every failure row emits exactly one request signal, with code 2 and the row's message.
    QCOMPARE(results.at(0).at(0).toInt(), 2);
    QCOMPARE(results.at(0).at(1).toString(), message);
    QVERIFY(logs.contains(log));
}

void TestFwUpdateBase::declinedElevationSendsNothing()
{
    QTemporaryDir dir;
    writeScript(dir.filePath("Flintor.exe"), "exit 0\n");
    LauncherDouble launcher;
    launcher.setDecline(true);
    BaseProbe base;
    QSignalSpy results(&base, &HBaseDevice::sig_fwUpdateRequest);
    qint64 pid = -1;
    // A declined elevation returns false but emits no result, and the launcher saw exactly the one
    // program it was asked to start.
    QVERIFY(!base.startElevated(dir.filePath("Flintor.exe"), &pid));
    QCOMPARE(results.count(), 0);
    QCOMPARE(launcher.programs(), QStringList{dir.filePath("Flintor.exe")});
}

void TestFwUpdateBase::programExitIsSeen_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("exit 0") << QByteArray("exit 0\n") << true << 0;
    QTest::newRow("exit 3") << QByteArray("exit 3\n") << false << 3;
    // A program killed by a signal reports -1 as its exit code and counts as not ok.
    QTest::newRow("crash") << QByteArray("kill -SEGV $$\n") << false << -1;
}

void TestFwUpdateBase::programExitIsSeen()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    writeScript(dir.filePath("tool.exe"), body);
    BaseProbe base;
    qint64 pid = 0;
    QVERIFY(base.startElevated(dir.filePath("tool.exe"), &pid));
    QVERIFY(pid > 0);
    // The code starts at 99, so each row proves waitForProgram wrote it, 0 included.
    int code = 99;
    QCOMPARE(base.waitForProgram(pid, &code), ok);
    QCOMPARE(code, exitCode);
}

void TestFwUpdateBase::findsProcessByExactName()
{
    // A copy of a real program under the maker's name, as the flashing programs run.
    QTemporaryDir dir;
    const QString copy = dir.filePath("Flintor.exe");
    // A copy of sleep gives a real process whose name is exactly "Flintor.exe".
    QVERIFY(QFile::copy("/bin/sleep", copy));
    QProcess process;
    process.start(copy, {"30"});
    QVERIFY(process.waitForStarted());

    BaseProbe base;
    QCOMPARE(base.findProcessId(L"Flintor.exe"), int(process.processId()));
    // The lookup is case-sensitive and needs the whole name with its suffix; 0 means that no
    // process matched.
    QCOMPARE(base.findProcessId(L"flintor.exe"), 0);
    QCOMPARE(base.findProcessId(L"Flintor"), 0);
    // Process id 0 is refused rather than sent a kill.
    QVERIFY(!base.killProcess(0));
    QVERIFY(base.killProcess(base.findProcessId(L"Flintor.exe")));
    QVERIFY(process.waitForFinished(TestWait::kBoundMs));
    // CrashExit shows the process was ended by a signal before its 30 seconds ran out.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
}

void TestFwUpdateBase::startedAsTheSeatUser()
{
    if (::geteuid() != 0)
        QSKIP("only a program running as root starts programs for another user");
    QTemporaryDir dir;
    // The folder is opened to others so the program, run as uid 65534, can write its uid file
    // there.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther
                                          | QFileDevice::ExeOther);
    writeScript(dir.filePath("tool.exe"), "id -u > " + dir.filePath("uid").toUtf8() + "\n");
    // The script stays readable and runnable by others but loses the owner's write bit.
    QFile::setPermissions(dir.filePath("tool.exe"), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                        | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The variable is set only around the start and removed straight after it, so later tests
    // never see it.
    qputenv("PKEXEC_UID", "65534");
    BaseProbe base;
    qint64 pid = 0;
    const bool started = base.startElevated(dir.filePath("tool.exe"), &pid);
    qunsetenv("PKEXEC_UID");
    QVERIFY(started);
    QVERIFY(base.waitForProgram(pid, nullptr));
    QCOMPARE(readFile(dir.filePath("uid")).trimmed(), QByteArray("65534"));
}

QTEST_GUILESS_MAIN(TestFwUpdateBase)
#include "tst_fwupdatebase.moc"
