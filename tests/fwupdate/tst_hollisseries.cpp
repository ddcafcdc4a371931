/*
 * Tests the Hollis-series flash path, started through Mirelle::initFwDevice. Each test points
 * ProgramFolders at a temporary folder and installs a FakeProgram script under
 * Update/Local/<model>/. It then watches the qt_updateFinished and qt_updateProgress signals and
 * the HProcessBar windows that are left on screen. The rows show that "pipe 4 N" reports progress
 * (N, 100) and "pipe 5 0" ends with code 1 and "updateFinish". Other rows cover a missing program,
 * a declined elevation, a pipe name already held by another server, and a second update begun
 * while a first is still waiting.
 */
#include "FHollisSeries.h"
#include "FakeProgram.h"
#include "LauncherDouble.h"
#include "LogCapture.h"
#include "Mirelle.h"

#include "common/ProgramFolders.h"
#include "platform/pipe/NamedPipeServer.h"
#include "SanitizerReports.h"
#include "TestWait.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct ProgramFolder {
    QTemporaryDir dir;
    // While the object lives, the global program folder points at its temporary folder; the
    // destructor resets it to an empty string, so the next test starts clean.
    ProgramFolder() { ProgramFolders::setProgramFolder(dir.path()); }
    ~ProgramFolder() { ProgramFolders::setProgramFolder(QString()); }
    // The two parts are joined without a separator, so relative paths must begin with "/".
    QString path(const QString& relative) const { return dir.path() + relative; }
};

// Each emission gives one pair taken from its first two arguments, for example (37, 100) for a
// progress step.
QList<QPair<int, int>> pairs(const QSignalSpy& spy)
{
    QList<QPair<int, int>> out;
    for (const QList<QVariant>& args : spy)
        out.append({args.at(0).toInt(), args.at(1).toInt()});
    return out;
}

// Only top-level widgets that cast to HProcessBar are kept, so other windows do not count.
QList<HProcessBar*> windows()
{
    QList<HProcessBar*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* bar = qobject_cast<HProcessBar*>(w))
            out.append(bar);
    }
    return out;
}

using Progress = QList<QPair<int, int>>;

} // namespace

class TestHollisSeries : public QObject
{
    Q_OBJECT
    // What the programs started here reported (in a sanitizer build) is the test's fault too.
    SanitizerReports m_reports;
private slots:
    // This runs after every test function, so any sanitizer report from the started programs fails
    // the test that caused it.
    void cleanup() { VERIFY_NO_SANITIZER_REPORTS(m_reports); }
    void initTestCase();
    void pipeMessages_data();
    void pipeMessages();
    void titleWords_data();
    void titleWords();
    void programMissing();
    void declinedElevation();
    void pipeHeldElsewhere();
    void replacedWhileWaiting();

private:
    QTemporaryDir m_runtime;
};

void TestHollisSeries::initTestCase()
{
    // The pipe lives in the runtime folder; the fake program finds it there too.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
}

void TestHollisSeries::pipeMessages_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<Progress>("progress");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("37, 38, end") << QStringList{"pipe 4 37", "pipe 4 38", "pipe 5 0"}
                                 << Progress{{37, 100}, {38, 100}} << 1 << "updateFinish";
    // Neither "pipe 5 1" nor "pipe 7 0" ends the update or adds progress; only the later "pipe 5
    // 0" finishes it.
    QTest::newRow("5/1 is no end") << QStringList{"pipe 5 1", "pipe 4 10", "pipe 7 0", "pipe 5 0"}
                                   << Progress{{10, 100}} << 1 << "updateFinish";
    // Nine oversized messages are tolerated and the end still arrives. A tenth gives code 2 and
    // "Read Failed", so ten failed reads is the limit.
    QStringList nine;
    for (int i = 0; i < 9; ++i)
        nine << "pipe-size 5000";
    QTest::newRow("nine failed reads, then the end") << (nine + QStringList{"pipe 5 0"}) << Progress() << 1
                                                     << "updateFinish";
    QTest::newRow("ten failed reads") << (nine + QStringList{"pipe-size 5000", "pipe 5 0"}) << Progress() << 2
                                      << "Read Failed";
    // A program that exits without the end message fails with "Read Failed", but the progress it
    // did send is still reported.
    QTest::newRow("program gone without the end") << QStringList{"pipe 4 50", "exit 0"} << Progress{{50, 100}} << 2
                                                  << "Read Failed";
}

void TestHollisSeries::pipeMessages()
{
    QFETCH(QStringList, script);
    QFETCH(Progress, progress);
    QFETCH(int, code);
    QFETCH(QString, message);
    ProgramFolder program;
    QVERIFY(FakeProgram::install(program.path("/Update/Local/QUENBY_8A/KeyboardUpdate.exe"), script));

    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QSignalSpy steps(&mirelle, &Mirelle::qt_updateProgress);
    QVERIFY(mirelle.initFwDevice("QUENBY_8A", "KeyboardUpdate.exe", "en", QString()));
    QVERIFY(results.wait(TestWait::kBoundMs));
    // The short extra wait lets any late second result arrive, so the count of one proves that
    // only one was sent.
    QTest::qWait(20);
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(0).toInt(), code);
    QCOMPARE(results.first().at(1).toString(), message);
    QCOMPARE(pairs(steps), progress);
    // One update leaves exactly one progress window.
    QCOMPARE(windows().size(), 1);
    QCOMPARE(windows().first()->windowTitle(), QStringLiteral("QUENBY-8A series flash firmware"));
}

void TestHollisSeries::titleWords_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("title");
    QTest::newRow("keyboard") << "QUENBY_8A" << "QUENBY-8A series flash firmware";
    QTest::newRow("rgb keyboard") << "QUENBYRGB" << "QUENBYRGB series flash firmware";
    QTest::newRow("harlo") << "HARLO_Hollis" << "HARLO series flash firmware";
    // This model contributes no word, so the title starts with a bare space.
    QTest::newRow("dunmor: no word") << "DUNMOR_Hollis" << " series flash firmware";
}

void TestHollisSeries::titleWords()
{
    QFETCH(QString, model);
    QFETCH(QString, title);
    ProgramFolder program;
    const QString exe = program.path("/Update/Local/" + model + "/Update.exe");
    QVERIFY(FakeProgram::install(exe, {"pipe 5 0"}));
    // Objects already scheduled with deleteLater are deleted here, so windows() below does not
    // pick up a bar that an earlier row left for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(mirelle.initFwDevice(model, "Update.exe", "en", QString()));
    QVERIFY(results.wait(TestWait::kBoundMs));
    QVERIFY(FakeProgram::hasRun(exe));
    QCOMPARE(windows().first()->windowTitle(), title);
}

void TestHollisSeries::programMissing()
{
    ProgramFolder program;
    // The model's folder exists but holds no program, so the failure is "exe not found" rather
    // than a missing path.
    QDir().mkpath(program.path("/Update/Local/QUENBY_8A"));
    QTemporaryDir strayFolder;
    // A copy of sleep named ParrowDown.exe stands in for a running process of that name, which the
    // failed update must end.
    QFile::copy("/bin/sleep", strayFolder.filePath("ParrowDown.exe"));
    QProcess stray;
    // Far longer than the wait for its end below: only being ended can end it in time.
    stray.start(strayFolder.filePath("ParrowDown.exe"), {"3600"});
    QVERIFY(stray.waitForStarted());

    {
        Mirelle mirelle;
        QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
        // The start fails at once, and the single result carries code 2.
        QVERIFY(!mirelle.initFwDevice("QUENBY_8A", "missing.exe", "en", QString()));
        QTest::qWait(50);
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.first().at(0).toInt(), 2);
        QCOMPARE(results.first().at(1).toString(), QStringLiteral("exe not found"));
    }
    // The reader was not left waiting for a program that never came (it waits without a time-out: the scope
    // ended), and every result ends ParrowDown.exe.
    WAIT_COMPARE(stray.state(), QProcess::NotRunning);
}

void TestHollisSeries::declinedElevation()
{
    ProgramFolder program;
    QVERIFY(FakeProgram::install(program.path("/Update/Local/QUENBY_8A/Update.exe"), {"pipe 5 0"}));
    // With elevation declined there is no result at all, yet exactly one launch was attempted.
    LauncherDouble launcher;
    launcher.setDecline(true);
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(!mirelle.initFwDevice("QUENBY_8A", "Update.exe", "en", QString()));
    QTest::qWait(50);
    QCOMPARE(results.count(), 0);
    QCOMPARE(launcher.programs().size(), 1);
}

void TestHollisSeries::pipeHeldElsewhere()
{
    ProgramFolder program;
    const QString exe = program.path("/Update/Local/QUENBY_8A/Update.exe");
    QVERIFY(FakeProgram::install(exe, {"pipe 5 0"}));
    // Another server holding the same pipe name makes initFwDevice fail before anything runs. The
    // result is already counted without any wait, and the program never starts.
    NamedPipeServer other(QStringLiteral("Quor_Named_Pipe"));
    QVERIFY(other.create());
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(!mirelle.initFwDevice("QUENBY_8A", "Update.exe", "en", QString()));
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(0).toInt(), 2);
    QCOMPARE(results.first().at(1).toString(), QStringLiteral("Create Named_Pipe Failed"));
    QVERIFY(!FakeProgram::hasRun(exe));
}

void TestHollisSeries::replacedWhileWaiting()
{
    ProgramFolder program;
    // The first program never reports; the second update takes the pipe over.
    QVERIFY(FakeProgram::install(program.path("/Update/Local/QUENBY_8A/Silent.exe"), {"sleep 300"}));
    QVERIFY(FakeProgram::install(program.path("/Update/Local/QUENBY_8A/Update.exe"), {"pipe 4 20", "pipe 5 0"}));
    Mirelle mirelle;
    QSignalSpy results(&mirelle, &Mirelle::qt_updateFinished);
    QVERIFY(mirelle.initFwDevice("QUENBY_8A", "Silent.exe", "en", QString()));
    QVERIFY(mirelle.initFwDevice("QUENBY_8A", "Update.exe", "en", QString()));
    QVERIFY(results.wait(TestWait::kBoundMs));
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(0).toInt(), 1);
}

QTEST_MAIN(TestHollisSeries)
#include "tst_hollisseries.moc"
