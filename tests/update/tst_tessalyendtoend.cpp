#include "BrokenFirmware.h"
#include "FakeProgram.h"
#include "LocalHttpServer.h"
#include "RecordingServices.h"
#include "SanitizerReports.h"
#include "TestWait.h"

#include "common/ProgramFolders.h"
#include "platform/process/ProcessControl.h"
#include "update/FUpdateGFirmWare.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Progress = QList<QPair<int, int>>;

Progress progressOf(const QSignalSpy& spy)
{
    Progress out;
    for (const QList<QVariant>& args : spy)
        out.append({args.at(0).toInt(), args.at(1).toInt()});
    return out;
}

QList<int> codesOf(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out.append(args.at(0).toInt());
    return out;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// The built update program and library, started by the driver from a program folder of the test's own:
// real jobs over the local connection, flashing through the fake per-model update program or a simulated
// bootloader.
class TestTessalyEndToEnd : public QObject
{
    Q_OBJECT
    // What the programs started here reported (in a sanitizer build) is the test's fault too.
    SanitizerReports m_reports;
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keyboardFromLocalFiles();
    void keyboardFromDownload_data();
    void keyboardFromDownload();
    void mouseFromDownload_data();
    void mouseFromDownload();
    void downloadFails_data();
    void downloadFails();
    void downloadIsNoFirmware_data();
    void downloadIsNoFirmware();
    void aliasedNordicDownload();
    void cawdorMouseOnTheSimulatedBus();
    void cawdorMouseMissing();
    void secondMouseOfTheModel();
    void endsWithoutCorvane();
    void leftoverFlashIsNotEnded();
    void logFile();

private:
    QString programFolder() const { return m_folder->path(); }
    // Runs one update of model to its result; the results and the progress in order, and what the page is told
    // beside the result.
    QList<int> runUpdate(const QString& model, const QString& url, Progress* progress = nullptr,
                         QString* failure = nullptr);
    QString logText() const;
    bool tessalyGone();

    QScopedPointer<QTemporaryDir> m_folder;
    QScopedPointer<QTemporaryDir> m_data;
    QTemporaryDir m_runtime;
    RecordingServices* m_services = nullptr;
};

void TestTessalyEndToEnd::initTestCase()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    qputenv("CORVANE_UPDATE_PORT", QByteArray::number(probe.serverPort()));
    // The per-model program's progress pipe lives in the runtime folder, for Tessaly and the program alike.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
}

void TestTessalyEndToEnd::init()
{
    m_folder.reset(new QTemporaryDir);
    m_data.reset(new QTemporaryDir);
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    const QString tessaly = programFolder() + "/Tessaly";
    QVERIFY(QFile::copy(CORVANE_TESSALY, tessaly));
    QFile::setPermissions(tessaly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ProgramFolders::setProgramFolder(programFolder());
    m_services = new RecordingServices;
    m_services->language = "en";
}

void TestTessalyEndToEnd::cleanup()
{
    qunsetenv("CORVANE_SIMULATE");
    Platform::killProcess(Platform::findProcessId("Tessaly"));
    delete m_services;
    ProgramFolders::setProgramFolder(QString());
    m_folder.reset();
    VERIFY_NO_SANITIZER_REPORTS(m_reports);
}

bool TestTessalyEndToEnd::tessalyGone()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < TestWait::kBoundMs) {
        if (Platform::findProcessId("Tessaly") == 0)
            return true;
        QTest::qWait(20);
    }
    return false;
}

QList<int> TestTessalyEndToEnd::runUpdate(const QString& model, const QString& url, Progress* progress,
                                          QString* failure)
{
    FUpdateGFirmWare driver;
    QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
    QSignalSpy steps(&driver, &FUpdateGFirmWare::sigProgress);
    driver.setDownloadUrl(url);
    driver.stateUpdateFirm(model);
    if (results.isEmpty())
        results.wait(60000);
    QTest::qWait(300);   // nothing may follow the result
    if (progress)
        *progress = progressOf(steps);
    if (failure)
        *failure = driver.failureText();
    return codesOf(results);
}

QString TestTessalyEndToEnd::logText() const
{
    QString text;
    QDirIterator it(m_data->path(), {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        text += QString::fromUtf8(readFile(it.next()));
    return text;
}

void TestTessalyEndToEnd::keyboardFromLocalFiles()
{
    // The keyboard's type name maps to its update model, whose per-model program reports over the pipe.
    const QString program = programFolder() + "/Update/Local/QUENBY_8A/QUENBY-8A_Update.exe";
    QVERIFY(FakeProgram::install(program, {"pipe 4 37", "sleep 100", "pipe 4 100", "sleep 100", "pipe 5 0"}));
    Progress progress;
    QCOMPARE(runUpdate("ZEPHRA", QString(), &progress), QList<int>{0});
    QVERIFY2(progress.contains({37, 100}), qPrintable(QTest::toString(progress)));
    QCOMPARE(progress.last(), (QPair<int, int>(100, 100)));
    QVERIFY(tessalyGone());
    // Tessaly logged its job, as started with "-log".
    QVERIFY(logText().contains("mText: \"ZEPHRA\" mLanguage: \"en\""));
}

// The server hands out the update program itself; Tessaly saves it where the library looks for it: below the
// program folder, or below the user's data folder when the program folder cannot be written (an install the user
// does not own; here a file stands in the folder's place, which stops root as well).
// Tessaly echoes the job, address included, before its first status: an address that holds the word of an end
// message is no end (it once ended the update as done before anything was downloaded or flashed).
void TestTessalyEndToEnd::keyboardFromDownload_data()
{
    QTest::addColumn<bool>("programFolderWritable");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("program folder") << true << QByteArray("/fw/QUENBY-8A_Update.exe");
    QTest::newRow("program folder not writable") << false << QByteArray("/fw/QUENBY-8A_Update.exe");
    QTest::newRow("an end word in the address") << true << QByteArray("/fw/updateend/QUENBY-8A_Update.exe");
}

void TestTessalyEndToEnd::keyboardFromDownload()
{
    QFETCH(bool, programFolderWritable);
    QFETCH(QByteArray, path);
    const QString staged = m_data->path() + "/staged/QUENBY-8A_Update.exe";
    QVERIFY(FakeProgram::install(staged, {}));
    const QByteArray bytes = readFile(staged);
    if (!programFolderWritable)
        QVERIFY(writeFile(programFolder() + "/Update", "not a folder"));
    const QString clouds = programFolderWritable ? programFolder() + "/Update/Clouds"
                                                 : m_data->path() + "/Tessaly/Update/Clouds";
    const QString target = clouds + "/QUENBY_8A/QUENBY-8A_Update.exe";
    QVERIFY(writeFile(target + ".script", "pipe 4 50\nsleep 100\npipe 5 0\n"));

    LocalHttpServer server;
    LocalHttpServer::Reply reply;
    reply.body = bytes;
    server.script(path, reply);
    Progress progress;
    QCOMPARE(runUpdate("ZEPHRA", server.url(path), &progress), QList<int>{0});
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(readFile(target), bytes);
    QCOMPARE(QFileInfo(target).permissions() & (QFileDevice::ExeGroup | QFileDevice::ExeOther), QFileDevice::Permissions());
    QVERIFY(progress.contains({50, 100}));
    QVERIFY(tessalyGone());
}

// The server hands out an Oakham or a Rushton mouse's firmware image alone; the flashing program and the files it
// takes beside the image (for the Oakham mice the old firmware and "Config.ini") lie in the model's local folder,
// with an older image. The program flashes the downloaded image with the local files, and the local folder stays
// as it was. (They once missed the local files and failed as a firmware file fault, on every try.)
void TestTessalyEndToEnd::mouseFromDownload_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("image");           // the downloaded file, below the model's folders
    QTest::addColumn<QString>("program");         // the flashing program, below Update/Local/
    QTest::addColumn<QString>("runs");            // where it is started from, below the program folder
    QTest::addColumn<QString>("seen");            // the image as the program reads it (from its working folder)
    QTest::addColumn<QStringList>("companions");  // the other files it needs, from the model's local folder
    QTest::newRow("Oakham") << "DUNMOR"
                            << "new_version/newFirmware.MTP"
                            << "OakhamSeries/Flintor.exe"
                            << "/Update/Local/OakhamSeries/Flintor.exe"
                            << "new_version/newFirmware.MTP"
                            << QStringList {"old_version/oldFirmware.MTP", "Config.ini"};
    // The update program lies beside its image, so it runs from the download folder.
    QTest::newRow("Rushton") << "SELWIN"
                             << "Ashdown.mtp"
                             << "SELWIN/VeldtUpdataOnce.exe"
                             << "/Update/Clouds/SELWIN/VeldtUpdataOnce.exe"
                             << "%1/Update/Clouds/SELWIN/Ashdown.mtp" << QStringList {};
}

void TestTessalyEndToEnd::mouseFromDownload()
{
    QFETCH(QString, model);
    QFETCH(QString, image);
    QFETCH(QString, program);
    QFETCH(QString, runs);
    QFETCH(QString, seen);
    QFETCH(QStringList, companions);
    const QString local = programFolder() + "/Update/Local/" + model + "/";
    const QByteArray downloaded = BrokenFirmware::image(4000);
    const QByteArray older = BrokenFirmware::image(3000);
    const QString reference = m_data->path() + "/staged/image";
    QVERIFY(writeFile(reference, downloaded));
    QVERIFY(writeFile(local + image, older));
    QStringList script;
    for (const QString& companion : companions) {
        QVERIFY(writeFile(local + companion, companion.toUtf8()));
        script << "expect-file " + companion;
    }
    script << "expect-same " + seen.replace("%1", programFolder()) + " " + reference << "exit 0";
    QVERIFY(FakeProgram::install(programFolder() + "/Update/Local/" + program, script));
    // The mouse that takes its id back after the flash.
    if (model == "DUNMOR")
        qputenv("CORVANE_SIMULATE", "DUNMOR");

    LocalHttpServer server;
    LocalHttpServer::Reply reply;
    reply.body = downloaded;
    server.script("/fw/latest", reply);
    QString failure;
    QCOMPARE(runUpdate(model, server.url("/fw/latest"), nullptr, &failure), QList<int> {0});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(FakeProgram::hasRun(programFolder() + runs));
    QCOMPARE(readFile(programFolder() + "/Update/Clouds/" + model + "/" + image), downloaded);
    QCOMPARE(readFile(local + image), older);
    // The model's own files stay as they were. (The Oakham tool folder is emptied after the result is sent, by a
    // Tessaly that may be ended first: what it holds then is no part of the result.)
    for (const QString& companion : companions)
        QCOMPARE(readFile(local + companion), companion.toUtf8());
    QVERIFY(tessalyGone());
}

// A download that fails ends as a failed download that says why: nothing is saved, nothing is flashed.
void TestTessalyEndToEnd::downloadFails_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("said");
    QTest::newRow("not found") << "404" << "the server sent an error in place of the file";
    QTest::newRow("no server") << "no server" << "the server could not be reached or the connection was lost";
    QTest::newRow("cut short") << "cut" << "the server could not be reached or the connection was lost";
    // A folder in the file's place: the download cannot be saved, however it came.
    QTest::newRow("not writable") << "folder" << "the folder it is saved to cannot be written";
    QTest::newRow("a Windows program") << "MZ" << "the file is made for another system";
}

void TestTessalyEndToEnd::downloadFails()
{
    QFETCH(QString, how);
    const QString target = programFolder() + "/Update/Clouds/QUENBY_8A/QUENBY-8A_Update.exe";
    LocalHttpServer server;
    LocalHttpServer::Reply reply;
    reply.body = "#!/bin/sh\n" + QByteArray(4000, 'x');
    if (how == "404") {
        reply.status = 404;
        reply.body = QByteArray(400, 'x');   // an error page is no firmware, whatever its size
    } else if (how == "cut") {
        reply.closeAfterBytes = 1000;
    } else if (how == "folder") {
        QVERIFY(QDir().mkpath(target));
    } else if (how == "MZ") {
        reply.body = "MZ" + BrokenFirmware::image(4000);
    }
    server.script("/fw/QUENBY-8A_Update.exe", reply);
    const QString url = how == "no server" ? QStringLiteral("http://127.0.0.1:1/fw/QUENBY-8A_Update.exe")
                                           : server.url("/fw/QUENBY-8A_Update.exe");
    QString failure;
    QCOMPARE(runUpdate("ZEPHRA", url, nullptr, &failure), QList<int>{3});
    QFETCH(QString, said);
    QCOMPARE(failure, "The firmware could not be downloaded: " + said);
    QCOMPARE(QFileInfo(target).isDir(), how == "folder");
    QVERIFY(QFileInfo::exists(target) == (how == "folder"));
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(tessalyGone());
}

void TestTessalyEndToEnd::downloadIsNoFirmware_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("saved"); // below Update/Clouds/
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("page for a Cawdor mouse") << "YARRIN"
                                             << "YARRIN/Nuc123.bin" << BrokenFirmware::htmlPage();
    QTest::newRow("json for the keyboard's program")
        << "ZEPHRA"
        << "QUENBY_8A/QUENBY-8A_Update.exe" << BrokenFirmware::jsonAnswer();
    QTest::newRow("page for a Nordic package") << "NESBIT"
                                               << "NESBIT/NESBIT_Update.zip" << BrokenFirmware::htmlPage();
    // Text in another encoding than UTF-8 is text all the same.
    QTest::newRow("latin-1 text for a Cawdor mouse") << "YARRIN"
                                                     << "YARRIN/Nuc123.bin" << BrokenFirmware::latin1Text();
    QTest::newRow("utf-16 page for an Oakham mouse")
        << "HARLO"
        << "HARLO/new_version/newFirmware.MTP" << BrokenFirmware::utf16Page();
}

// An answer with success that is no firmware of the model's kind ends in "download fail": the file saved before
// stays, and nothing is flashed.
void TestTessalyEndToEnd::downloadIsNoFirmware()
{
    QFETCH(QString, model);
    QFETCH(QString, saved);
    QFETCH(QByteArray, body);
    const QString target = programFolder() + "/Update/Clouds/" + saved;
    const QByteArray earlier = "earlier download";
    QVERIFY(writeFile(target, earlier));
    LocalHttpServer server;
    LocalHttpServer::Reply page;
    page.body = body;
    server.script("/fw/latest", page);
    QString failure;
    QCOMPARE(runUpdate(model, server.url("/fw/latest"), nullptr, &failure), QList<int> {3});
    // A page or a message answered with success is the server's error.
    QCOMPARE(failure, QString("The firmware could not be downloaded: the server sent an error in place of the file"));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(readFile(target), earlier);
    QVERIFY(tessalyGone());
}

// "MALDON" is flashed as "KELHAM_NORDIC" with the package "MALDON_Update.zip": the download is saved under
// that name, where the library looks for it. No such mouse is attached, so the update fails.
void TestTessalyEndToEnd::aliasedNordicDownload()
{
    LocalHttpServer server;
    LocalHttpServer::Reply reply;
    reply.body = QByteArray("PK\x03\x04", 4) + BrokenFirmware::image(300);
    server.script("/fw/pkg.zip", reply);
    QCOMPARE(runUpdate("MALDON", server.url("/fw/pkg.zip")), QList<int>{2});
    QCOMPARE(readFile(programFolder() + "/Update/Clouds/KELHAM_NORDIC/MALDON_Update.zip"), reply.body);
    QVERIFY(tessalyGone());
}

void TestTessalyEndToEnd::cawdorMouseOnTheSimulatedBus()
{
    QByteArray image(3000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 13 + 5) & 0xFF);
    QVERIFY(writeFile(programFolder() + "/Update/Local/YARRIN/Nuc123.bin", image));
    qputenv("CORVANE_SIMULATE", "YARRIN");
    QCOMPARE(runUpdate("YARRIN", QString()), QList<int>{0});
    QVERIFY(tessalyGone());

    // The simulated bootloader said what it holds before the library's result was sent.
    const QString log = logText();
    const QString held = QString("[Sim] the Cawdor bootloader runs its new firmware: %1 bytes, sha1 %2")
                             .arg(image.size())
                             .arg(QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha1).toHex()));
    const int heldAt = log.indexOf(held);
    QVERIFY2(heldAt >= 0, qPrintable(log.right(3000)));
    const int resultAt = log.indexOf("code: 0");
    QVERIFY(resultAt > heldAt);
}

// The library's failure for a model of no list reaches Corvane as a failure, not as two bare lines it ignores;
// a firmware file that is none is told as the file's fault, not the mouse's.
void TestTessalyEndToEnd::cawdorMouseMissing()
{
    QByteArray image;
    for (int i = 0; i < 3000; ++i)
        image.append(char(i * 7));
    QVERIFY(writeFile(programFolder() + "/Update/Local/YARRIN/Nuc123.bin", image));
    // No such mouse is attached (the ids are ours alone).
    QCOMPARE(runUpdate("YARRIN", QString()), QList<int>{2});
    QCOMPARE(m_services->tips, QStringList{"1:updateFirm fail"});
    QVERIFY(tessalyGone());

    m_services->tips.clear();
    QVERIFY(writeFile(programFolder() + "/Update/Local/YARRIN/Nuc123.bin", QByteArray(3000, 'n')));
    QCOMPARE(runUpdate("YARRIN", QString()), QList<int>{int(UpdateProtocol::FileFailed)});
    QCOMPARE(m_services->tips, QStringList());
    QVERIFY(tessalyGone());
}

// Two mice of the model attached: Tessaly flashes neither (it would find the first, perhaps not the one chosen) and
// Corvane's page says what to do.
void TestTessalyEndToEnd::secondMouseOfTheModel()
{
    QVERIFY(writeFile(programFolder() + "/Update/Local/YARRIN/Nuc123.bin", BrokenFirmware::image(3000)));
    qputenv("CORVANE_SIMULATE", "YARRIN,YARRIN");
    FUpdateGFirmWare driver;
    QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
    driver.stateUpdateFirm("YARRIN");
    WAIT_VERIFY(!results.isEmpty());
    QCOMPARE(codesOf(results), QList<int>{int(UpdateProtocol::Failed)});
    QCOMPARE(driver.failureText(), QString("More than one device of this model is connected: connect only the "
                                           "device to update, then try again"));
    QVERIFY(tessalyGone());
    QVERIFY(!logText().contains("[Sim] the Cawdor bootloader"));
}

// Corvane gone (quit or ended while the update ran, or never listening): Tessaly does not stay behind. A flash
// under way runs to its end first; a download under way is dropped and nothing is flashed.
void TestTessalyEndToEnd::endsWithoutCorvane()
{
    // Nobody listens: no job can come.
    {
        QProcess tessaly;
        tessaly.start(programFolder() + "/Tessaly", {"-log"});
        QVERIFY(tessaly.waitForStarted());
        QVERIFY2(tessaly.waitForFinished(TestWait::kBoundMs), "Tessaly stayed without Corvane");
        QVERIFY(logText().contains("connect server error"));
    }

    // Corvane goes during the flash.
    const QString program = programFolder() + "/Update/Local/QUENBY_8A/QUENBY-8A_Update.exe";
    QVERIFY(FakeProgram::install(program, {"pipe 4 37", "sleep 1500", "pipe 4 100", "pipe 5 0"}));
    {
        auto* driver = new FUpdateGFirmWare;
        QSignalSpy steps(driver, &FUpdateGFirmWare::sigProgress);
        driver->stateUpdateFirm("ZEPHRA");
        WAIT_VERIFY(progressOf(steps).contains({37, 100}));
        delete driver;
    }
    QVERIFY(tessalyGone());
    QVERIFY2(logText().contains("code: 1 msg: \"updateFinish\""), qPrintable(logText().right(2000)));

    // Corvane goes during the download: the answer that comes after it is not flashed.
    LocalHttpServer server;
    LocalHttpServer::Reply reply;
    QVERIFY(FakeProgram::install(m_data->path() + "/staged/QUENBY-8A_Update.exe", {}));
    reply.body = readFile(m_data->path() + "/staged/QUENBY-8A_Update.exe");
    reply.held = true;
    server.script("/fw/QUENBY-8A_Update.exe", reply);
    {
        auto* driver = new FUpdateGFirmWare;
        driver->setDownloadUrl(server.url("/fw/QUENBY-8A_Update.exe"));
        driver->stateUpdateFirm("ZEPHRA");
        WAIT_VERIFY(server.requests().size() == 1);
        delete driver;
    }
    QVERIFY(tessalyGone());
    server.releaseHeld();
    QTest::qWait(200);
    QVERIFY(!QFile::exists(programFolder() + "/Update/Clouds/QUENBY_8A/QUENBY-8A_Update.exe"));
}

// Corvane quit during a flash and was started again: its "Upgrade" does not end the Tessaly still flashing (the
// device would stay in its bootloader); the update fails at once and says to wait. Once that flash has ended and
// its Tessaly is gone, the next update runs.
void TestTessalyEndToEnd::leftoverFlashIsNotEnded()
{
    const QString program = programFolder() + "/Update/Local/QUENBY_8A/QUENBY-8A_Update.exe";
    QVERIFY(FakeProgram::install(program, {"pipe 4 37", "sleep 1500", "pipe 4 100", "pipe 5 0"}));
    {
        auto* earlier = new FUpdateGFirmWare;
        QSignalSpy steps(earlier, &FUpdateGFirmWare::sigProgress);
        earlier->stateUpdateFirm("ZEPHRA");
        WAIT_VERIFY(progressOf(steps).contains({37, 100}));
        delete earlier;
    }
    QVERIFY(UpdateProtocol::flashLockHeld());

    FUpdateGFirmWare later;
    QSignalSpy results(&later, &FUpdateGFirmWare::sigUpdateRequest);
    later.stateUpdateFirm("ZEPHRA");
    QCOMPARE(codesOf(results), QList<int>{int(UpdateProtocol::Failed)});
    QVERIFY2(later.failureText().contains("please wait"), qPrintable(later.failureText()));
    QVERIFY(Platform::findProcessId("Tessaly") != 0);

    // The flash ran to its end, and nothing holds the lock after it.
    QVERIFY(tessalyGone());
    QVERIFY2(logText().contains("code: 1 msg: \"updateFinish\""), qPrintable(logText().right(2000)));
    QVERIFY(!UpdateProtocol::flashLockHeld());
    QVERIFY(FakeProgram::install(program, {"pipe 4 100", "pipe 5 0"}));
    QCOMPARE(runUpdate("ZEPHRA", QString()), QList<int>{0});
}

// "-log" puts a log file of the hour in Tessaly's local data folder, which is made on the first line;
// without it nothing is written.
void TestTessalyEndToEnd::logFile()
{
    for (const bool withLog : {false, true}) {
        QProcess tessaly;
        tessaly.start(programFolder() + "/Tessaly", withLog ? QStringList{"-log"} : QStringList());
        QVERIFY(tessaly.waitForStarted());
        // No one listens: it logs the failed connection and ends.
        if (withLog)
            WAIT_VERIFY(logText().contains("connect server error"));
        else
            QTest::qWait(1500); // and writes no log
        tessaly.kill();
        tessaly.waitForFinished();
        const QString folder = m_data->path() + "/Tessaly/Log";
        QCOMPARE(QFileInfo(folder).isDir(), withLog);
        if (withLog) {
            const QStringList files = QDir(folder).entryList(QDir::Files);
            QCOMPARE(files.size(), 1);
            QVERIFY(QRegularExpression("^\\d{4}_\\d{2}_\\d{2}_\\d{2}\\.txt$").match(files.first()).hasMatch());
            QVERIFY(logText().contains("connect server error"));
        }
    }
}

QTEST_MAIN(TestTessalyEndToEnd)
#include "tst_tessalyendtoend.moc"
