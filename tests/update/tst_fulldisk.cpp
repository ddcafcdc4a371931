#include "ArchiveFixtures.h"
#include "BrokenFirmware.h"
#include "FullDisk.h"
#include "JsonFiles.h"
#include "LauncherDouble.h"
#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "NamedDevice.h"
#include "RecordingServices.h"
#include "TestWait.h"

#include "app/KAppModel.h"
#include "app/KConfigCommon.h"
#include "app/LogHandler.h"
#include "common/ProgramFolders.h"
#include "models/device/ImageFiles.h"
#include "online/CloudArchive.h"
#include "online/FDownLoadFile.h"
#include "online/FUpLoadFile.h"
#include "online/KNetBase.h"
#include "online/KNetCommon.h"
#include "online/ReplyGuard.h"
#include "profiles/KConfigFileController.h"
#include "platform/process/ProcessControl.h"
#include "update/FUpdateGFirmWare.h"
#include "update/HHttpDownload.h"
#include "update/KUpdater.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

enum class Writer { Firmware, Tessaly, Installer, Settings, Picture, CloudBackup, CloudRestore, CrashDump, Log };

// The old file a writer is to replace, and what it would put there.
const QByteArray kOldImage = BrokenFirmware::image(5000);
const QByteArray kNewImage = BrokenFirmware::image(12000).mid(3); // below Qt's write buffer: written at the close

QByteArray installer(int size)
{
    QByteArray bytes = "#!/bin/sh\n# installer\n" + BrokenFirmware::image(size);
    bytes.truncate(size);
    return bytes;
}

QByteArray successAnswer(const QString& address)
{
    return QStringLiteral("{\"code\":0,\"msg\":\"ok\",\"data\":{\"filePath\":\"%1\",\"downloadUrl\":\"%1\","
                          "\"version\":\"9.9\"}}")
        .arg(address)
        .toUtf8();
}

// Everything below folder: what a failed writer must leave exactly as it was (no stray temporary file either).
QMap<QString, QByteArray> tree(const QString& folder)
{
    return ArchiveFixtures::snapshot(folder);
}

} // namespace

Q_DECLARE_METATYPE(Writer)

// Every writer of the program and of Tessaly meets a disk that fills while it writes: the file it was to
// replace stays as it was, nothing half written is put in its place or run or flashed, and the failure is told
// with the system's reason. With room again the same write goes through, so the disk and not the writer failed.
class TestFullDisk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void writerKeepsTheOldFile_data();
    void writerKeepsTheOldFile();

private:
    void firmware();
    void tessaly();
    void installerDownload();
    void settings();
    void picture();
    void cloudBackup();
    void cloudRestore();
    void crashDump();
    void log();

    // The folder of this row on the disk, made while there is room.
    QString folder(const QString& name) const { return m_disk->path() + QLatin1Char('/') + name; }

    std::unique_ptr<FullDisk> m_disk;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<RecordingServices> m_services;
    QTemporaryDir m_elsewhere; // not on the disk: logs and homes that are not under test
};

void TestFullDisk::initTestCase()
{
    m_disk = std::make_unique<FullDisk>();
    if (!m_disk->isUsable())
        QSKIP(qPrintable(m_disk->whyNot()));
    qInfo().noquote() << "full disk:" << m_disk->mode() << m_disk->path();
    KNetCommon::setCheckHost(QStringLiteral("localhost"));
    HHttpDownload::setExitHook([] { QFAIL("the program was ended for an installer"); });
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    qputenv("CORVANE_UPDATE_PORT", QByteArray::number(probe.serverPort()));
    qputenv("CORVANE_TEST", "1");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_elsewhere.filePath("data")));
}

void TestFullDisk::init()
{
    m_disk->release();
    m_server = std::make_unique<LocalHttpServer>();
    KNetBase::setApiBase(m_server->baseUrl());
    nameDevice(QStringLiteral("YARRIN"));
    m_services = std::make_unique<RecordingServices>();
    m_services->language = QStringLiteral("en");
}

void TestFullDisk::cleanup()
{
    m_disk->release();
    Platform::killProcess(Platform::findProcessId(FUpdateGFirmWare::kProgramName));
    m_services.reset();
    CurrentDevice::clear();
    m_server.reset();
    ProgramFolders::setProgramFolder(QString());
    qunsetenv("XDG_CONFIG_HOME");
}

void TestFullDisk::writerKeepsTheOldFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::newRow("firmware download (Corvane)") << Writer::Firmware;
    QTest::newRow("firmware download (Tessaly)") << Writer::Tessaly;
    QTest::newRow("installer") << Writer::Installer;
    QTest::newRow("settings") << Writer::Settings;
    QTest::newRow("picture") << Writer::Picture;
    QTest::newRow("cloud backup's archive") << Writer::CloudBackup;
    QTest::newRow("cloud restore") << Writer::CloudRestore;
    QTest::newRow("crash dump") << Writer::CrashDump;
    QTest::newRow("log line") << Writer::Log;
}

void TestFullDisk::writerKeepsTheOldFile()
{
    QFETCH(Writer, writer);
    switch (writer) {
    case Writer::Firmware: firmware(); break;
    case Writer::Tessaly: tessaly(); break;
    case Writer::Installer: installerDownload(); break;
    case Writer::Settings: settings(); break;
    case Writer::Picture: picture(); break;
    case Writer::CloudBackup: cloudBackup(); break;
    case Writer::CloudRestore: cloudRestore(); break;
    case Writer::CrashDump: crashDump(); break;
    case Writer::Log: log(); break;
    }
}

// Corvane's firmware download: the model's firmware stays, the user is told, the log says why.
void TestFullDisk::firmware()
{
    const QString program = folder("firmware");
    ProgramFolders::setProgramFolder(program);
    const QString target = program + "/Update/Local/YARRIN/Nuc123.bin";
    ArchiveFixtures::writeFile(target, kOldImage);
    m_server->scriptJson("/v1/driver/version", successAnswer(m_server->url("/Nuc123.bin")));
    LocalHttpServer::Reply file;
    file.body = kNewImage;
    m_server->script("/Nuc123.bin", file);
    const auto download = [] {
        KUpdater updater;
        QSignalSpy answered(&updater, &KUpdater::sigReturnVersion);
        updater.getFirmVersion("YARRIN");
        if (!answered.wait(TestWait::kBoundMs))
            return QVariant();
        QSignalSpy done(&updater, &KUpdater::sig_DownLoadFinish);
        updater.slot_StartUpdateFirmWare();
        return done.wait(TestWait::kBoundMs) ? done.first().first() : QVariant();
    };

    const QMap<QString, QByteArray> before = tree(program);
    QVERIFY(m_disk->leaveRoom(4096));
    LogCapture logs;
    QCOMPARE(download(), QVariant(false));
    QCOMPARE(tree(program), before);
    QCOMPARE(m_services->tips, QStringList{"1:Failed to download configuration file"});
    QVERIFY2(logs.contains("No space left on device"), qPrintable(logs.lines().join('\n')));

    m_disk->release();
    QCOMPARE(download(), QVariant(true));
    QCOMPARE(readFileBytes(target), kNewImage);
}

// Tessaly's download: the firmware lying in its folder stays and is not flashed; Corvane hears "download fail"
// with its reason.
void TestFullDisk::tessaly()
{
    const QString program = folder("tessaly");
    ProgramFolders::setProgramFolder(program);
    QVERIFY(QDir().mkpath(program));
    // Tessaly works in the folder it starts from: it lies on the disk too.
    QVERIFY(QFile::copy(QStringLiteral(CORVANE_TESSALY), program + "/Tessaly"));
    QFile::setPermissions(program + "/Tessaly", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString target = program + "/Update/Clouds/YARRIN/Nuc123.bin";
    ArchiveFixtures::writeFile(target, kOldImage);
    LocalHttpServer::Reply file;
    file.body = kNewImage;
    m_server->script("/Nuc123.bin", file);

    const QMap<QString, QByteArray> before = tree(program + "/Update");
    QVERIFY(m_disk->leaveRoom(4096));
    FUpdateGFirmWare driver;
    QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
    driver.setDownloadUrl(m_server->url("/Nuc123.bin"));
    driver.stateUpdateFirm("YARRIN");
    QVERIFY(results.wait(60000));
    QVERIFY(m_server->waitForRequests(1));
    // 3: the download failed (not 2, a flash that failed on a cut file), and the page can say why.
    QCOMPARE(results.first().first().toInt(), 3);
    QCOMPARE(driver.failureText(), QString("The firmware could not be downloaded: the disk is full"));
    QCOMPARE(tree(program + "/Update"), before);
}

// The self-update on a disk that fills within the installer's last KiB: the old installer stays and nothing is
// started.
void TestFullDisk::installerDownload()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder("home-installer")));
    const QString sortFolder = ProgramFolders::updateRoot() + "/YARRIN/sort_version";
    const QString target = sortFolder + "/Setup.run";
    const QByteArray old = installer(4096);
    ArchiveFixtures::writeFile(target, old);
    LocalHttpServer::Reply file;
    file.body = installer(2093568);
    // The last bytes come on their own, after the others: small enough to wait in the file's buffer until the end.
    file.lastBytesLater = 4096;
    m_server->script("/Setup.run", file);
    LauncherDouble launcher;
    launcher.setDecline(true);
    QString lastFailure;
    const auto download = [this, &lastFailure] {
        HHttpDownload download;
        download.setDownloadUrl(m_server->url("/Setup.run"));
        QSignalSpy finished(&download, &HHttpDownload::sig_SortFinished);
        download.downloadFile();
        const bool ended = finished.wait(TestWait::kBoundMs);
        lastFailure = download.lastOutcome() == HHttpDownload::DownloadFailed ? download.failureText() : QString();
        return ended;
    };

    const QMap<QString, QByteArray> before = tree(sortFolder);
    QVERIFY(m_disk->leaveRoom(file.body.size() - 512));
    LogCapture logs;
    QVERIFY(download());
    QCOMPARE(lastFailure, QString("The download failed: the disk is full"));
    QCOMPARE(tree(sortFolder), before);
    QCOMPARE(launcher.programs(), QStringList());
    QCOMPARE(m_services->events, QStringList{"driver_software/software_udpate/fail"});
    QVERIFY2(logs.contains("No space left on device"), qPrintable(logs.lines().join('\n')));

    m_disk->release();
    QVERIFY(download());
    QCOMPARE(readFileBytes(target), file.body);
    QCOMPARE(launcher.programs(), QStringList{target});
}

// The settings file: a token and a language that the disk does not take leave the file as it was.
void TestFullDisk::settings()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_elsewhere.filePath("home-settings")));
    const QString path = folder("settings/AppConfig.ini");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        KConfigCommon config(path, [] { return 0; });
        QVERIFY(config.storeLogin(QStringLiteral("user@example.org"), QString(), QStringLiteral("tok-old")));
        QVERIFY(config.setLanguage(QStringLiteral("en")));
    }
    const QMap<QString, QByteArray> before = tree(QFileInfo(path).absolutePath());

    QVERIFY(m_disk->leaveRoom(100));
    {
        LogCapture logs;
        KConfigCommon config(path, [] { return 0; });
        QVERIFY(!config.storeLogin(QStringLiteral("user@example.org"), QString(), QStringLiteral("tok-new")));
        QVERIFY(!config.setLanguage(QStringLiteral("zh")));
        QVERIFY2(logs.contains("the settings are not saved") && logs.contains("No space left on device"),
                 qPrintable(logs.lines().join('\n')));
    }
    QCOMPARE(tree(QFileInfo(path).absolutePath()), before);

    m_disk->release();
    {
        KConfigCommon config(path, [] { return 0; });
        QCOMPARE(config.getToken(), QStringLiteral("tok-old"));
        QVERIFY(config.storeLogin(QStringLiteral("user@example.org"), QString(), QStringLiteral("tok-new")));
    }
    QSettings written(path, QSettings::IniFormat);
    QCOMPARE(QByteArray::fromBase64(written.value("token").toString().toLatin1()), QByteArray("tok-new"));
}

// A picture of the OLED screen.
void TestFullDisk::picture()
{
    const QString path = folder("pictures/test.bmp");
    QImage old(64, 48, QImage::Format_Mono);
    old.fill(0);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(saveImageFile(old, path));
    QImage drawn(64, 48, QImage::Format_Mono);
    drawn.fill(1);
    const QMap<QString, QByteArray> before = tree(QFileInfo(path).absolutePath());

    QVERIFY(m_disk->leaveRoom(0));
    QString why;
    QVERIFY(!saveImageFile(drawn, path, nullptr, &why));
    QCOMPARE(why, QStringLiteral("No space left on device"));
    QCOMPARE(tree(QFileInfo(path).absolutePath()), before);

    m_disk->release();
    QVERIFY(saveImageFile(drawn, path));
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_Mono), drawn);
}

// The cloud backup: an archive the disk cut short never goes up in place of the account's backup.
void TestFullDisk::cloudBackup()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder("home-backup")));
    const QString profiles = ProgramFolders::profileRoot() + "/YARRIN";
    // A profile that does not compress: its archive is as large as it is.
    QByteArray noise;
    QRandomGenerator random(7);
    while (noise.size() < 200 * 1024)
        noise.append(char(random.generate() & 0xFF));
    ArchiveFixtures::writeFile(profiles + "/Mine.json", "{\"noise\":\"" + noise.toBase64() + "\"}");
    m_services->token = QStringLiteral("tok-1");
    m_server->scriptJson("/v1/file/upload", successAnswer(QStringLiteral("/stored/p.zip")));
    const auto backup = [] {
        FUpLoadFile backup;
        backup.uploadCloud();
        return QTest::qWaitFor([&] { return !backup.isRunning(); }, TestWait::kBoundMs);
    };

    // The disk fills within the archive's last bytes, its directory, which the packer writes as it closes.
    const QString measured = CloudArchive::pack(profiles);
    const qint64 archiveSize = QFileInfo(measured).size();
    QVERIFY(QFile::remove(measured));
    const QMap<QString, QByteArray> before = tree(ProgramFolders::profileRoot());
    QVERIFY(m_disk->leaveRoom((archiveSize - 50) / m_disk->unit() * m_disk->unit()));
    LogCapture logs;
    QVERIFY(backup());
    QCOMPARE(m_services->tips, QStringList{"1:Failed to compress configuration file"});
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(tree(ProgramFolders::profileRoot()), before);
    QVERIFY2(logs.contains("was not written whole"), qPrintable(logs.lines().join('\n')));

    m_disk->release();
    QVERIFY(backup());
    QVERIFY(m_server->waitForRequests(1));
    QCOMPARE(m_server->requests().first().path, QByteArray("/v1/file/upload"));
}

// The cloud restore: the device's profiles stay as they were, and nothing of the archive is left beside them.
void TestFullDisk::cloudRestore()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder("home-restore")));
    const QString profiles = ProgramFolders::profileRoot() + "/YARRIN";
    ArchiveFixtures::writeFile(profiles + "/Mine.json", "{\"mine\":1}");
    ArchiveFixtures::writeFile(ProgramFolders::macroRoot() + "/Combo.json", "{\"macroName\":\"m\",\"list\":[]}");
    const QByteArray restored = "{\"restored\":\"" + QByteArray(30000, 'r') + "\"}";
    m_server->scriptJson("/v1/driver/macro/config/get", successAnswer(QString()));
    m_server->scriptJson("/v1/driver/config2/get", successAnswer(m_server->url("/p.zip")));
    LocalHttpServer::Reply archive;
    archive.body = ArchiveFixtures::zip({{"Mine.json", restored}, {"New.json", "{\"new\":1}"}});
    m_server->script("/p.zip", archive);
    const auto restore = [] {
        FDownLoadFile restore;
        QSignalSpy finished(&restore, &FDownLoadFile::sig_finish);
        QSignalSpy changed(&restore, &FDownLoadFile::sigchangeUi);
        restore.downloadCloud();
        return QTest::qWaitFor([&] { return !restore.isRunning(); }, TestWait::kBoundMs);
    };

    const QMap<QString, QByteArray> before = tree(ProgramFolders::profileRoot());
    QVERIFY(m_disk->leaveRoom(8192));
    LogCapture logs;
    QVERIFY(restore());
    QCOMPARE(tree(ProgramFolders::profileRoot()), before);
    QCOMPARE(m_services->tips, QStringList{"1:Failed to download device configuration file"});
    QVERIFY2(logs.contains("No space left on device"), qPrintable(logs.lines().join('\n')));

    // Room for the archive once (and the restore's journal): what was extracted is moved into place, no second copy
    // needs room. The folders are replaced only for the device shown, with a profile of its own current.
    KConfigFileController controller;
    m_services->setConfigFileController(&controller);
    m_services->configPath = QStringLiteral("Mine.json");
    QVERIFY(m_disk->leaveRoom(restored.size() + 16384));
    m_services->tips.clear();
    QVERIFY(restore());
    QCOMPARE(readFileBytes(profiles + "/Mine.json"), restored);
    QCOMPARE(readFileBytes(profiles + "/New.json"), QByteArray("{\"new\":1}"));
    QVERIFY(!m_services->tips.contains("1:Failed to download device configuration file"));
}

// A crash: no cut dump is left, and the reason follows the line that says the dump failed.
void TestFullDisk::crashDump()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers take the fault signals themselves and end the helper their own way.
    QSKIP("crash handling is not checked in sanitizer builds");
#endif
    const QString dumps = folder("crashs");
    QVERIFY(QDir().mkpath(dumps));
    const auto crash = [&dumps] {
        QProcess helper;
        helper.start(QStringLiteral(CORVANE_CRASH_HELPER), {dumps, QStringLiteral("null-write")});
        helper.waitForFinished(TestWait::kBoundMs);
        return QString::fromLocal8Bit(helper.readAllStandardError());
    };

    QVERIFY(m_disk->leaveRoom(4096));
    const QString refused = crash();
    QVERIFY2(refused.contains("Failed to write minidump, dump path: ")
                 && refused.contains("the minidump is not written: No space left on device"),
             qPrintable(refused));
    QCOMPARE(QDir(dumps).entryList(QDir::Files | QDir::Hidden), QStringList());

    m_disk->release();
    QVERIFY(crash().contains("Succeed to write minidump"));
    QCOMPARE(QDir(dumps).entryList({"*.dmp"}, QDir::Files).size(), 1);
}

// The log file: a line the disk takes only in part is not left half written.
void TestFullDisk::log()
{
    const QString logs = folder("log");
    LogFile::setFolders(logs, logs + "-fallback");
    LogFile::setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    const QString file = LogFile::filePath(logs, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // The lines of before end within a page of the disk's; the next line needs more than the rest of it.
    QByteArray earlier;
    while (earlier.size() < 4000)
        earlier += "2024-05-06 07:08:09: an earlier line\n";
    ArchiveFixtures::writeFile(file, earlier);
    const QString line = QString(5000, QLatin1Char('x'));

    QVERIFY(m_disk->leaveRoom(96));
    logMessageHandler(QtDebugMsg, QMessageLogContext(), line);
    QCOMPARE(readFileBytes(file), earlier);

    m_disk->release();
    logMessageHandler(QtDebugMsg, QMessageLogContext(), line);
    QVERIFY(readFileBytes(file).startsWith(earlier));
    QVERIFY(readFileBytes(file).endsWith(line.toUtf8() + '\n'));
    LogFile::setFolders(QString(), QString());
    LogFile::setClock({});
}

int main(int argc, char** argv)
{
    // Before any thread: the tmpfs is then every thread's.
    FullDisk::prepareProcess();
    QApplication app(argc, argv);
    TestFullDisk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fulldisk.moc"
