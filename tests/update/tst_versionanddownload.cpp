#include "BrokenFirmware.h"
#include "FakeProgram.h"
#include "LocalHttpServer.h"
#include "NamedDevice.h"
#include "RecordingServices.h"

#include "common/ProgramFolders.h"
#include "online/HostLookup.h"
#include "online/KNetBase.h"
#include "online/KNetCommon.h"
#include "update/HHttpDownload.h"
#include "update/KUpdater.h"
#include "SanitizerReports.h"
#include "TlsTestServer.h"
#include "TestWait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

const QByteArray kVersionPath = "/v1/driver/version";

QByteArray versionReply(const QString& url, const QString& version = "1.2.2")
{
    return QJsonDocument(QJsonObject{{"code", 0}, {"msg", "ok"},
                                     {"data", QJsonObject{{"downloadUrl", url}, {"version", version}}}})
        .toJson(QJsonDocument::Compact);
}

QString versionTypeOf(const LocalHttpServer::Request& request)
{
    return QJsonDocument::fromJson(request.body).object().value("versionType").toString();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The version query with its program-wide download address, the firmware download into the program folder,
// and the program's self-update against the local server.
class TestVersionAndDownload : public QObject
{
    Q_OBJECT
    // What the programs started here reported (in a sanitizer build) is the test's fault too.
    SanitizerReports m_reports;
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void versionTypes_data();
    void versionTypes();
    void versionReplies_data();
    void versionReplies();
    void versionTimeOut();
    void overlappingSoftwareChecks();
    void kinds_data();
    void kinds();
    void firmwareDownloads_data();
    void firmwareDownloads();
    void noAddressFinishesAtOnce();
    void firmwareDownloadKeepsItsDevice();
    void selfUpdateVersion();
    void selfUpdateChecksAtOnce();
    void selfUpdateCheckTimesOutWithItsMark();
    void serverNameNotFound();
    void silentNameServerTimesTheCheckOut();
    void selfUpdateSucceeds();
    void selfUpdateFailures_data();
    void selfUpdateFailures();
    void selfUpdateCancelAndSecondStart();
    void installerNameMustBeBare();

private:
    // Has the server answer the version query with url, and asks it through updater.
    bool giveAddress(KUpdater& updater, const QString& url);
    QString installerFolder() const
    {
        return ProgramFolders::updateRoot() + "/" + CurrentDevice::get().name + "/sort_version";
    }

    QScopedPointer<LocalHttpServer> m_server;
    QScopedPointer<QTemporaryDir> m_folder;
    RecordingServices* m_services = nullptr;
    int m_exits = 0;
};

void TestVersionAndDownload::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    KNetCommon::setCheckHost(QStringLiteral("localhost"));
    HHttpDownload::setExitHook([this] { ++m_exits; });
}

void TestVersionAndDownload::init()
{
    m_server.reset(new LocalHttpServer);
    KNetBase::setApiBase(m_server->baseUrl());
    m_folder.reset(new QTemporaryDir);
    ProgramFolders::setProgramFolder(m_folder->path());
    nameDevice("YARRIN");
    m_services = new RecordingServices;
    m_exits = 0;
}

void TestVersionAndDownload::cleanup()
{
    delete m_services;
    CurrentDevice::clear();
    ProgramFolders::setProgramFolder(QString());
    QDir(ProgramFolders::updateRoot()).removeRecursively();
    m_folder.reset();
    m_server.reset();
    VERIFY_NO_SANITIZER_REPORTS(m_reports);
}

bool TestVersionAndDownload::giveAddress(KUpdater& updater, const QString& url)
{
    m_server->scriptJson(kVersionPath, versionReply(url));
    QSignalSpy answered(&updater, &KUpdater::sigReturnVersion);
    updater.getFirmVersion(CurrentDevice::get().name);
    return answered.wait(TestWait::kBoundMs) && updater.getDownLoadUrl() == url;
}

void TestVersionAndDownload::versionTypes_data()
{
    QTest::addColumn<bool>("firmware");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("versionType");
    QTest::newRow("keyboard firmware") << true << "QUENBY-8A" << "QUENBY-8A-test-firmware";
    QTest::newRow("firmware") << true << "ZEPHRA" << "ZEPHRA-firmware";
    QTest::newRow("software") << false << "ZephraLUMEN" << "ZephraLUMEN-test-software";
}

void TestVersionAndDownload::versionTypes()
{
    QFETCH(bool, firmware);
    QFETCH(QString, argument);
    KUpdater updater;
    m_server->scriptJson(kVersionPath, versionReply("http://127.0.0.1:1/f.bin"));
    QSignalSpy answered(&updater, &KUpdater::sigReturnVersion);
    if (firmware)
        updater.getFirmVersion(argument);
    else
        updater.getSoftwareVersion(argument);
    QVERIFY(answered.wait(TestWait::kBoundMs));
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().path, kVersionPath);
    QTEST(versionTypeOf(m_server->requests().first()), "versionType");
}

void TestVersionAndDownload::versionReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");
    QTest::newRow("answer") << versionReply("http://h/fw.bin", "2.0") << 0 << "2.0" << "http://h/fw.bin";
    QTest::newRow("not json") << QByteArray("<html>") << -1 << "" << "";
    QTest::newRow("server code") << QByteArray("{\"code\":5,\"msg\":\"x\"}") << 5 << "" << "";
    // A refusal that names an address anyway: it is never handed on.
    QTest::newRow("refused with an address")
        << QByteArray("{\"code\":10003,\"data\":{\"downloadUrl\":\"http://h/x.bin\",\"version\":\"9\"}}") << 10003
        << "" << "";
    // A success that names no version says nothing of what is current: the server's fault, and its address is
    // not kept (read as no newer firmware, it told the user the firmware was the latest).
    const int serverFault = KNetBase::kServerError;
    QTest::newRow("success without a version")
        << QByteArray("{\"code\":0,\"data\":{\"downloadUrl\":\"http://h/fw.bin\"}}") << serverFault << "" << "";
    QTest::newRow("version as a number")
        << QByteArray("{\"code\":0,\"data\":{\"downloadUrl\":\"http://h/fw.bin\",\"version\":2.1}}") << serverFault
        << "" << "";
    QTest::newRow("empty version")
        << QByteArray("{\"code\":0,\"data\":{\"downloadUrl\":\"http://h/fw.bin\",\"version\":\"\"}}")
        << serverFault << "" << "";
    QTest::newRow("data not an object") << QByteArray("{\"code\":0,\"data\":[\"2.0\"]}") << serverFault << "" << "";
}

// Every answer replaces the program-wide address, also with none.
void TestVersionAndDownload::versionReplies()
{
    QFETCH(QByteArray, body);
    KUpdater updater;
    QVERIFY(giveAddress(updater, "http://127.0.0.1:1/old.bin"));
    m_server->script(kVersionPath, LocalHttpServer::Reply{200, {}, body});
    QSignalSpy answered(&updater, &KUpdater::sigReturnVersion);
    updater.getFirmVersion("YARRIN");
    QVERIFY(answered.wait(TestWait::kBoundMs));
    QFETCH(int, code);
    QCOMPARE(answered.first().at(0).toInt(), code);
    QCOMPARE(answered.first().at(1).toString(), KNetBase::codeMessage(code));
    QTEST(answered.first().at(2).toString(), "version");
    QTEST(answered.first().at(3).toString(), "url");
    QTEST(KUpdater().getDownLoadUrl(), "url");
}

void TestVersionAndDownload::versionTimeOut()
{
    KUpdater updater;
    updater.setTimeouts(100, 100);
    LocalHttpServer::Reply silent;
    silent.silent = true;
    m_server->script(kVersionPath, silent);
    QSignalSpy answered(&updater, &KUpdater::sigReturnVersion);
    updater.getSoftwareVersion("ZephraLUMEN");
    QVERIFY(answered.wait(TestWait::kBoundMs));
    QCOMPARE(answered.first(), (QList<QVariant>{-1, "Network connection error, please try later", "", ""}));
}

// The silent check at start still under way when the support page asks: each answer says which check it answers,
// also when the start's comes last.
void TestVersionAndDownload::overlappingSoftwareChecks()
{
    LocalHttpServer::Reply slow = LocalHttpServer::jsonReply(versionReply("http://127.0.0.1:1/start.run", "1.0"));
    slow.delayMs = 1000;
    m_server->scriptSequence(kVersionPath,
                             {slow, LocalHttpServer::jsonReply(versionReply("http://127.0.0.1:1/page.run", "2.0"))});
    HHttpDownload download;
    QSignalSpy answered(&download, &HHttpDownload::sigReturnVersion);
    download.getSoftwareVersion("ZephraLUMEN-Start", true);
    QVERIFY(m_server->waitForRequests(1));
    download.getSoftwareVersion("ZephraLUMEN", false);
    WAIT_COMPARE(answered.count(), 2);
    QMap<QString, bool> closeIndexOf; // by the version answered
    for (const QList<QVariant>& answer : answered)
        closeIndexOf.insert(answer.at(2).toString(), answer.at(4).toBool());
    QCOMPARE(closeIndexOf, (QMap<QString, bool>{{"1.0", true}, {"2.0", false}}));
}

void TestVersionAndDownload::kinds_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("relative");
    QTest::newRow("oakham") << "HARLO" << 1 << "/Update/Local/HARLO/new_version/newFirmware.MTP";
    QTest::newRow("cawdor") << "YARRIN" << 2 << "/Update/Local/YARRIN/Nuc123.bin";
    QTest::newRow("rushton") << "EDRIS" << 3 << "/Update/Local/EDRIS/Ashdown.mtp";
    QTest::newRow("ulverd") << "ULVERD_LOW" << 4 << "/Update/Local/ULVERD_LOW/new_version/boot.bin";
    QTest::newRow("nordic") << "NESBIT" << 5 << "/Update/Local/NESBIT_DEVICE/NESBIT_Update.zip";
    QTest::newRow("keyboard") << "QUENBY-8A" << 6 << "/Update/Local/NESBIT_DEVICE/ParrowDown.exe";
    QTest::newRow("none") << "ZEPHRA" << -1 << "";
    QTest::newRow("lower case") << "yarrin" << -1 << "";
}

void TestVersionAndDownload::kinds()
{
    QFETCH(QString, model);
    QFETCH(int, kind);
    QFETCH(QString, relative);
    QCOMPARE(KUpdater::modelKind(model), kind);
    QCOMPARE(KUpdater::targetPath(kind, model, "NESBIT_DEVICE"),
             relative.isEmpty() ? QString() : m_folder->path() + relative);
}

void TestVersionAndDownload::firmwareDownloads_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<bool>("finished");
    QTest::newRow("100 bytes") << "YARRIN" << 200 << BrokenFirmware::image(100) << false << true;
    QTest::newRow("99 bytes") << "YARRIN" << 200 << BrokenFirmware::image(99) << false << false;
    QTest::newRow("error page") << "YARRIN" << 404 << BrokenFirmware::image(400) << false << false;
    QTest::newRow("redirect") << "YARRIN" << 302 << BrokenFirmware::image(400) << false << false;
    // What a server answers with success is no firmware for being long enough.
    QTest::newRow("html page with 200") << "YARRIN" << 200 << BrokenFirmware::htmlPage() << false << false;
    QTest::newRow("json answer with 200") << "YARRIN" << 200 << BrokenFirmware::jsonAnswer() << false << false;
    QTest::newRow("latin-1 text with 200") << "YARRIN" << 200 << BrokenFirmware::latin1Text() << false << false;
    QTest::newRow("utf-16 page with 200") << "YARRIN" << 200 << BrokenFirmware::utf16Page() << false << false;
    QTest::newRow("larger than the mouse takes")
        << "YARRIN" << 200 << BrokenFirmware::image(128 * 1024 + 1) << false << false;
    QTest::newRow("unwritable target") << "YARRIN" << 200 << BrokenFirmware::image(400) << true << false;
    QTest::newRow("model without kind") << "ZEPHRA" << 200 << BrokenFirmware::image(400) << false << true;
}

void TestVersionAndDownload::firmwareDownloads()
{
    QFETCH(QString, model);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, blocked);
    QFETCH(bool, finished);
    nameDevice(model);
    const QString target = m_folder->path() + "/Update/Local/YARRIN/Nuc123.bin";
    const QByteArray good = BrokenFirmware::image(3000);
    if (blocked) {
        // A folder where the file should go: nothing can be written there, whoever runs the test.
        QVERIFY(QDir().mkpath(target));
    } else {
        QVERIFY(QDir().mkpath(m_folder->path() + "/Update/Local/YARRIN"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(good);
    }

    KUpdater updater;
    LocalHttpServer::Reply reply;
    reply.status = status;
    reply.body = body;
    m_server->script("/fw.bin", reply);
    QVERIFY(giveAddress(updater, m_server->url("/fw.bin")));
    QSignalSpy done(&updater, &KUpdater::sig_DownLoadFinish);
    updater.slot_StartUpdateFirmWare();
    QVERIFY(done.wait(TestWait::kBoundMs));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().at(0).toBool(), finished);
    if (blocked)
        QVERIFY(QFileInfo(target).isDir());
    else
        QCOMPARE(readFile(target), finished && model == "YARRIN" ? reply.body : good);
    QCOMPARE(m_services->tips, finished ? QStringList() : QStringList{"1:Failed to download configuration file"});
}

void TestVersionAndDownload::noAddressFinishesAtOnce()
{
    KUpdater updater;
    m_server->script(kVersionPath, LocalHttpServer::Reply{200, {}, "{\"code\":0,\"data\":{}}"});
    QSignalSpy answered(&updater, &KUpdater::sigReturnVersion);
    updater.getFirmVersion("YARRIN");
    QVERIFY(answered.wait(TestWait::kBoundMs));
    QSignalSpy done(&updater, &KUpdater::sig_DownLoadFinish);
    updater.slot_StartUpdateFirmWare();
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().at(0).toBool(), true);
    QVERIFY(!updater.slot_StartUpdateSortWare());
    QCOMPARE(m_server->requests().size(), 1);
}

// A firmware download is for the device present when it started: another device plugged in meanwhile has its
// firmware left alone, and the file goes where the first one's lies. An address that was not offered for the
// device present (the program's own update, asked for after the firmware) is never fetched as its firmware.
void TestVersionAndDownload::firmwareDownloadKeepsItsDevice()
{
    const QString yarrin = m_folder->path() + "/Update/Local/YARRIN/Nuc123.bin";
    const QString edris = m_folder->path() + "/Update/Local/EDRIS/Ashdown.mtp";
    const QByteArray old = BrokenFirmware::image(3000);
    for (const QString& path : {yarrin, edris}) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    LocalHttpServer::Reply reply;
    reply.body = BrokenFirmware::image(400);
    reply.delayMs = 300;
    m_server->script("/fw.bin", reply);
    KUpdater updater;
    QVERIFY(giveAddress(updater, m_server->url("/fw.bin")));
    QSignalSpy done(&updater, &KUpdater::sig_DownLoadFinish);
    updater.slot_StartUpdateFirmWare();
    QVERIFY(m_server->waitForRequests(2));
    nameDevice("EDRIS");
    QVERIFY(done.wait(TestWait::kBoundMs));
    QCOMPARE(done.first().at(0).toBool(), true);
    QCOMPARE(readFile(yarrin), reply.body);
    QCOMPARE(readFile(edris), old);

    // The program's address replaced the firmware's: nothing is fetched for the device.
    nameDevice("YARRIN");
    m_server->scriptJson(kVersionPath, versionReply(m_server->url("/Setup.run")));
    QSignalSpy answered(&updater, &KUpdater::sigReturnVersion);
    updater.getSoftwareVersion("ZephraLUMEN");
    QVERIFY(answered.wait(TestWait::kBoundMs));
    done.clear();
    const int asked = m_server->requests().size();
    updater.slot_StartUpdateFirmWare();
    QCOMPARE(done.count(), 1);
    QTest::qWait(100);
    QCOMPARE(m_server->requests().size(), asked);
    QCOMPARE(readFile(yarrin), reply.body);
}

void TestVersionAndDownload::selfUpdateVersion()
{
    HHttpDownload download;
    QCOMPARE(download.getProgressValue(), 100);
    QCOMPARE(download.getProgressMaxValue(), 0);
    m_server->scriptJson(kVersionPath, versionReply("http://127.0.0.1:1/Setup.run", "1.3.0"));
    QSignalSpy answered(&download, &HHttpDownload::sigReturnVersion);
    download.getSoftwareVersion("ZephraLUMEN");
    QVERIFY(answered.wait(TestWait::kBoundMs));
    download.getSoftwareVersion("ZephraLUMEN", true);
    QVERIFY(answered.wait(TestWait::kBoundMs));
    QCOMPARE(versionTypeOf(m_server->requests().at(0)), QString("ZephraLUMEN-software"));
    QCOMPARE(answered.at(0), (QList<QVariant>{0, KNetBase::codeMessage(0), "1.3.0", "http://127.0.0.1:1/Setup.run", false}));
    QCOMPARE(answered.at(1).at(4).toBool(), true);
}

// The silent check at start and a page's check on their way at once: each answer carries its own mark,
// whichever comes first.
void TestVersionAndDownload::selfUpdateChecksAtOnce()
{
    LocalHttpServer::Reply slow = LocalHttpServer::jsonReply(versionReply("http://127.0.0.1:1/Setup.run", "1.0.0"));
    slow.delayMs = 500;
    const LocalHttpServer::Reply quick =
        LocalHttpServer::jsonReply(versionReply("http://127.0.0.1:1/Setup.run", "2.0.0"));
    m_server->scriptSequence(kVersionPath, {slow, quick});
    HHttpDownload download;
    QSignalSpy answered(&download, &HHttpDownload::sigReturnVersion);
    download.getSoftwareVersion("ZephraLUMEN", true);
    QVERIFY(m_server->waitForRequests(1));
    download.getSoftwareVersion("ZephraLUMEN", false);
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 2, 10000);
    QCOMPARE(answered.at(0).at(2).toString(), QString("2.0.0"));
    QCOMPARE(answered.at(0).at(4).toBool(), false);
    QCOMPARE(answered.at(1).at(2).toString(), QString("1.0.0"));
    QCOMPARE(answered.at(1).at(4).toBool(), true);
}

// The silent check at start times out while the support page's check is on its way: the time-out carries the
// start check's mark (the page took it as its own answer, said "Network connection error" and then dropped its
// real answer), and the page's answer follows with its own.
void TestVersionAndDownload::selfUpdateCheckTimesOutWithItsMark()
{
    LocalHttpServer::Reply silent;
    silent.silent = true;
    LocalHttpServer::Reply held = LocalHttpServer::jsonReply(versionReply("http://127.0.0.1:1/Setup.run", "2.0.0"));
    held.held = true;
    m_server->scriptSequence(kVersionPath, {silent, held});
    HHttpDownload download;
    QSignalSpy answered(&download, &HHttpDownload::sigReturnVersion);
    download.setTimeouts(300, 0);
    download.getSoftwareVersion("ZephraLUMEN", true);
    QVERIFY(m_server->waitForRequests(1));
    download.setTimeouts(TestWait::kBoundMs, 0);
    download.getSoftwareVersion("ZephraLUMEN", false);
    QVERIFY(m_server->waitForRequests(2));
    WAIT_COMPARE(answered.count(), 1);
    QCOMPARE(answered.at(0).at(0).toInt(), -1);
    QCOMPARE(answered.at(0).at(4).toBool(), true);
    m_server->releaseHeld();
    WAIT_COMPARE(answered.count(), 2);
    QCOMPARE(answered.at(1).at(2).toString(), QString("2.0.0"));
    QCOMPARE(answered.at(1).at(4).toBool(), false);
}

// A server whose name cannot be found: each check is answered as a network failure, carrying its own mark, and
// the network stack (and the encryption library it loads for an https address) was never started for it. An
// address left from an earlier answer goes.
void TestVersionAndDownload::serverNameNotFound()
{
    m_server->scriptJson(kVersionPath, versionReply("http://127.0.0.1:1/Setup.run", "1.3.0"));
    HHttpDownload download;
    QSignalSpy answered(&download, &HHttpDownload::sigReturnVersion);
    QSignalSpy finished(&download, &KNetBase::sigRequestFinished);
    download.getSoftwareVersion("ZephraLUMEN");
    QVERIFY(answered.wait(TestWait::kBoundMs));
    const int requests = m_server->requests().size();
    QVERIFY(download.findChildren<QNetworkAccessManager*>().size() == 1);
    HHttpDownload offline;
    QSignalSpy offlineAnswered(&offline, &HHttpDownload::sigReturnVersion);
    QSignalSpy offlineFinished(&offline, &KNetBase::sigRequestFinished);
    offline.setDownloadUrl("http://127.0.0.1:1/Old.run");
    // A name no resolver is asked for: it cannot even be looked up.
    KNetBase::setApiBase(QStringLiteral("https://bad..host"));
    offline.getSoftwareVersion("ZephraLUMEN-Start", true);
    offline.getSoftwareVersion("ZephraLUMEN", false);
    WAIT_COMPARE(offlineAnswered.count(), 2);
    QCOMPARE(offlineFinished.count(), 2);
    QCOMPARE(offlineFinished.at(0).at(0).toInt(), -1);
    for (const QList<QVariant>& answer : offlineAnswered) {
        QCOMPARE(answer.at(0).toInt(), -1);
        QCOMPARE(answer.at(1).toString(), KNetBase::codeMessage(-1));
        QCOMPARE(answer.at(2).toString(), QString());
    }
    // The two look-ups run side by side on the pool: the answers may come in either order, each with its mark.
    QSet<bool> marks{offlineAnswered.at(0).at(4).toBool(), offlineAnswered.at(1).at(4).toBool()};
    QCOMPARE(marks, QSet<bool>({true, false}));
    QVERIFY(offline.findChildren<QNetworkAccessManager*>().isEmpty());
    QCOMPARE(m_server->requests().size(), requests);
    // Nothing to download after a failed check.
    QSignalSpy ended(&offline, &HHttpDownload::sig_SortFinished);
    offline.downloadFile();
    WAIT_COMPARE(ended.count(), 1);
}

// A name server that does not answer holds the server's look-up for the resolver's whole time-out (here: until
// the test lets it go). The check's time-out counts from the ask, the look-up included: it is answered as a
// network failure with its mark within its limit, while the look-up is still held, as long as the busy indicator
// shown for it lasts. The look-up's late answer (a name found) is nobody's: no request, no second answer.
void TestVersionAndDownload::silentNameServerTimesTheCheckOut()
{
    m_server->scriptJson(kVersionPath, versionReply("http://127.0.0.1:1/Setup.run", "1.3.0"));
    auto entered = std::make_shared<QSemaphore>();
    auto release = std::make_shared<QSemaphore>();
    auto returned = std::make_shared<std::atomic<bool>>(false);
    HostLookup::setLookupHook([entered, release, returned](const QString& host) {
        entered->release();
        release->acquire();
        QHostInfo info;
        info.setHostName(host);
        info.setAddresses({QHostAddress(QHostAddress::LocalHost)});
        *returned = true;
        return info;
    });
    const auto restore = qScopeGuard([release] {
        release->release();
        HostLookup::setLookupHook({});
    });
    const int limitMs = 300;
    HHttpDownload download;
    download.setTimeouts(limitMs, 0);
    QSignalSpy answered(&download, &HHttpDownload::sigReturnVersion);
    QSignalSpy finished(&download, &KNetBase::sigRequestFinished);
    QElapsedTimer clock;
    clock.start();
    download.getSoftwareVersion("ZephraLUMEN-Start", true);
    QVERIFY(entered->tryAcquire(1, TestWait::kBoundMs));
    WAIT_COMPARE(answered.count(), 1);
    QVERIFY(!*returned);
    QVERIFY2(clock.elapsed() >= limitMs * 9 / 10, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(answered.first(),
             (QList<QVariant>{-1, "Network connection error, please try later", "", "", true}));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toInt(), -1);

    release->release();
    WAIT_VERIFY(*returned);
    QTest::qWait(100);
    QCOMPARE(answered.count(), 1);
    QCOMPARE(finished.count(), 1);
    QVERIFY(m_server->requests().isEmpty());
}

// The version query hands the address to the self-updater, which downloads the installer, starts it, opens
// Sorrel and ends the program.
void TestVersionAndDownload::selfUpdateSucceeds()
{
    const QString staged = m_folder->path() + "/staged/Setup.run";
    QVERIFY(FakeProgram::install(staged, {}));
    const QByteArray installer = readFile(staged);
    QVERIFY(FakeProgram::install(m_folder->path() + "/Sorrel", {}));
    const QString target = installerFolder() + "/Setup.run";
    QVERIFY(QDir().mkpath(installerFolder()));
    QFile::copy(staged + ".script", target + ".script");

    LocalHttpServer::Reply reply;
    reply.body = installer;
    m_server->script("/Setup.run", reply);
    KUpdater updater;
    HHttpDownload download;
    updater.setSelfUpdater(&download);
    QVERIFY(giveAddress(updater, m_server->url("/Setup.run")));
    QSignalSpy finished(&download, &HHttpDownload::sig_SortFinished);
    QVERIFY(updater.slot_StartUpdateSortWare());
    QVERIFY(finished.wait(TestWait::kBoundMs));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(readFile(target), installer);
    QCOMPARE(QFileInfo(target).permissions() & (QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QCOMPARE(download.getProgressValue(), installer.size());
    QCOMPARE(download.getProgressMaxValue(), installer.size());
    WAIT_VERIFY(FakeProgram::hasRun(target));
    WAIT_VERIFY(FakeProgram::hasRun(m_folder->path() + "/Sorrel"));
    QCOMPARE(m_exits, 1);
    QVERIFY(m_services->events.contains("driver_software/software_update/success"));
}

void TestVersionAndDownload::selfUpdateFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("tips");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("said");
    const int failed = HHttpDownload::DownloadFailed;
    const QString fail = "driver_software/software_udpate/fail";
    QTest::newRow("network error") << "cut" << fail << QStringList() << failed
                                   << "The download failed: the server could not be reached or the connection was lost";
    QTest::newRow("no server") << "no server" << fail << QStringList() << failed
                               << "The download failed: the server could not be reached or the connection was lost";
    QTest::newRow("redirect") << "redirect" << fail << QStringList() << failed
                              << "The download failed: the server sent an error in place of the file";
    QTest::newRow("server error") << "500" << fail << QStringList() << failed
                                  << "The download failed: the server sent an error in place of the file";
    // A page answered with success is no installer: it never takes an installer's place.
    QTest::newRow("html page") << "html" << fail << QStringList() << failed
                               << "The download failed: the server sent an error in place of the file";
    QTest::newRow("a Windows program") << "MZ" << fail << QStringList() << failed
                                       << "The download failed: the file is made for another system";
    QTest::newRow("smaller than any installer") << "tiny" << fail << QStringList() << failed
                                            << "The download failed: the file arrived incomplete or damaged";
    // Without a stated length a whole installer cannot be told from a cut one: the user hears why it was refused.
    QTest::newRow("no length, ended by the connection") << "no length" << fail << QStringList() << failed
                                                        << "The download failed: the server did not say how large the file is";
    QTest::newRow("no length, chunked") << "chunked" << fail << QStringList() << failed
                                        << "The download failed: the server did not say how large the file is";
    // The client trusts the server's authority: only what is wrong with the certificate itself refuses it.
    QTest::newRow("certificate for another name")
        << "other name" << fail
        << QStringList{"1:One or more SSL errors has occurred: The host name did not match any of the valid hosts for this certificate"}
        << failed << "The download failed: the server's certificate was refused";
    QTest::newRow("certificate signed by itself")
        << "self-signed" << fail
        << QStringList{"1:One or more SSL errors has occurred: The certificate is self-signed, and untrusted"} << failed
        << "The download failed: the server's certificate was refused";
    QTest::newRow("installer cannot start") << "not a program" << "driver_software/software_update/success"
                                            << QStringList{"1:The update installer could not be started"}
                                            << int(HHttpDownload::InstallerNotStarted) << "";
}

void TestVersionAndDownload::selfUpdateFailures()
{
    QFETCH(QString, kind);
    QVERIFY(FakeProgram::install(m_folder->path() + "/Sorrel", {}));
    LocalHttpServer::Reply reply;
    reply.body = QByteArray("#!/nonexistent/interpreter\n") + QByteArray(5000, 'x');
    if (kind == "cut")
        reply.closeAfterBytes = 100;
    if (kind == "html")
        reply.body = BrokenFirmware::htmlPage();
    if (kind == "redirect") {
        reply.status = 302;
        reply.headers = {{"Location", "/elsewhere"}};
    }
    if (kind == "500")
        reply.status = 500;
    if (kind == "MZ")
        reply.body = "MZ" + BrokenFirmware::image(5000);
    if (kind == "tiny")
        reply.body = "#!/bin/sh\n" + QByteArray(100, '#');
    if (kind == "no length" || kind == "chunked") {
        reply.rawFraming = true;
        if (kind == "chunked") {
            reply.headers = {{"Transfer-Encoding", "chunked"}};
            reply.body = QByteArray::number(reply.body.size(), 16) + "\r\n" + reply.body + "\r\n0\r\n\r\n";
        }
        reply.closeAfterBytes = reply.body.size();
    }
    m_server->script("/Setup.run", reply);
    const QSslConfiguration systemTrust = QSslConfiguration::defaultConfiguration();
    const auto trustBack = qScopeGuard([&systemTrust] { QSslConfiguration::setDefaultConfiguration(systemTrust); });
    std::unique_ptr<TlsTestServer> tls;
    if (kind == "other name" || kind == "self-signed") {
        QSslConfiguration::setDefaultConfiguration(TlsTestServer::trustingTheAuthority());
        tls = std::make_unique<TlsTestServer>(kind == "other name" ? TlsTestServer::Certificate::OtherName
                                                                   : TlsTestServer::Certificate::SelfSigned);
    }
    HHttpDownload download;
    download.setDownloadUrl(kind == "no server" ? QStringLiteral("http://127.0.0.1:1/Setup.run")
                            : tls               ? tls->baseUrl() + "/Setup.run"
                                                : m_server->url("/Setup.run"));
    // The end is told with how it ended: the popup shows a success only for an installer that started, and a
    // failure with its reason.
    int outcomeWhenTold = -1;
    QString saidWhenTold;
    connect(&download, &HHttpDownload::sig_SortFinished, this, [&] {
        outcomeWhenTold = download.lastOutcome();
        saidWhenTold = outcomeWhenTold == HHttpDownload::DownloadFailed ? download.failureText() : QString();
    });
    QSignalSpy finished(&download, &HHttpDownload::sig_SortFinished);
    download.downloadFile();
    QVERIFY(finished.wait(TestWait::kBoundMs));
    QTest::qWait(100);
    QTEST(outcomeWhenTold, "outcome");
    QTEST(saidWhenTold, "said");
    QCOMPARE(m_exits, 0);
    QVERIFY(!FakeProgram::hasRun(m_folder->path() + "/Sorrel"));
    QFETCH(QString, event);
    QCOMPARE(m_services->events, QStringList{event});
    QTEST(m_services->tips, "tips");
    // A failed download leaves nothing behind; an installer that did not start stays for another try.
    QCOMPARE(QFile::exists(installerFolder() + "/Setup.run"), kind == "not a program");
    QCOMPARE(QDir(installerFolder()).entryList(QDir::Files | QDir::Hidden).size(), kind == "not a program" ? 1 : 0);
    // Refused before a byte of the answer was taken.
    if (tls)
        QCOMPARE(tls->requests(), 0);
}

void TestVersionAndDownload::selfUpdateCancelAndSecondStart()
{
    LocalHttpServer::Reply reply;
    reply.body = QByteArray(1000, 'x');
    reply.delayMs = 3000;
    m_server->script("/Setup.run", reply);
    HHttpDownload download;
    download.setDownloadUrl(m_server->url("/Setup.run"));
    QSignalSpy finished(&download, &HHttpDownload::sig_SortFinished);
    download.downloadFile();
    QVERIFY(m_server->waitForRequests(1));
    download.downloadFile();
    // Nothing takes the installer's place before it is whole.
    QVERIFY(!QFile::exists(installerFolder() + "/Setup.run"));
    emit download.sig_CancelSortDownLoad();
    QVERIFY(finished.count() == 1 || finished.wait(TestWait::kBoundMs));
    QTest::qWait(200);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!QFile::exists(installerFolder() + "/Setup.run"));
    QVERIFY(m_services->events.isEmpty());
    QCOMPARE(m_exits, 0);
}

// An address that names no installer file ends as one failure, and nothing is asked.
void TestVersionAndDownload::installerNameMustBeBare()
{
    HHttpDownload download;
    QSignalSpy finished(&download, &HHttpDownload::sig_SortFinished);
    download.setDownloadUrl(m_server->url("/"));
    download.downloadFile();
    QVERIFY(!download.isDownloading());
    QVERIFY(finished.wait(5000));
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_services->events, QStringList{"driver_software/software_udpate/fail"});
    QVERIFY(m_server->requests().isEmpty());
}

QTEST_MAIN(TestVersionAndDownload)
#include "tst_versionanddownload.moc"
