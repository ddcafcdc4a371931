#include "ArchiveFixtures.h"
#include "BrokenFirmware.h"
#include "CompressionBomb.h"
#include "JsonFiles.h"
#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "PeakMemory.h"
#include "ProcessThreads.h"
#include "NamedDevice.h"
#include "RecordingServices.h"
#include "SanitizerReports.h"

#include "common/ProgramFolders.h"
#include "online/FDownLoadFile.h"
#include "online/FfileDownloader.h"
#include "online/KNetBase.h"
#include "online/KNetCommon.h"
#include "online/KNetDownloadConfig.h"
#include "online/KNetLogin.h"
#include "online/ReplyGuard.h"
#include "online/analytics/GAnalytics.h"
#include "platform/process/ProcessControl.h"
#include "update/FUpdateGFirmWare.h"
#include "update/HHttpDownload.h"
#include "update/KUpdater.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

enum class Client {
    Login,
    VersionQuery,
    CloudQuery,
    Downloader,
    FirmwareDownload,
    SelfUpdate,
    CloudRestore,
    Analytics,
    Tessaly
};
enum class Misbehaviour {
    Malformed,
    WrongShape,
    ErrorBody,
    Redirect,
    Endless,
    Trickle,
    Cut,
    Silence,
    Html,
    GzipBomb,
    DeflateBomb,
    BrotliCoding,
    ZstdCoding,
    Partial,
    TwoLengths,
    HeaderFlood,
    EndlessHeaderLine,
    EndlessContinue,
    LongToken,
    ChunkAllOnes,
    ChunkManyDigits,
    ChunkLetters,
    ChunkNegative
};

const QList<QPair<Client, const char*>> kClients = {
    {Client::Login, "log-in"},           {Client::VersionQuery, "version query"},
    {Client::CloudQuery, "cloud query"}, {Client::Downloader, "downloader"},
    {Client::FirmwareDownload, "firmware download"},
    {Client::SelfUpdate, "self-update"}, {Client::CloudRestore, "cloud restore"},
    {Client::Analytics, "analytics"},    {Client::Tessaly, "Tessaly's download"},
};

const QList<QPair<Misbehaviour, const char*>> kMisbehaviours = {
    {Misbehaviour::Malformed, "malformed JSON"},
    {Misbehaviour::WrongShape, "wrong-shape JSON"},
    {Misbehaviour::ErrorBody, "error body with 200"},
    {Misbehaviour::Redirect, "302 saying success"},
    {Misbehaviour::Endless, "endless body"},
    {Misbehaviour::Trickle, "trickling body"},
    {Misbehaviour::Cut, "cut connection"},
    {Misbehaviour::Silence, "silence"},
    {Misbehaviour::Html, "HTML page"},
    {Misbehaviour::GzipBomb, "gzip bomb"},
    {Misbehaviour::DeflateBomb, "deflate bomb"},
    {Misbehaviour::BrotliCoding, "br coding"},
    {Misbehaviour::ZstdCoding, "zstd coding"},
    {Misbehaviour::Partial, "206 to a request without a range"},
    {Misbehaviour::TwoLengths, "two lengths"},
    {Misbehaviour::HeaderFlood, "header flood"},
    {Misbehaviour::EndlessHeaderLine, "endless header line"},
    {Misbehaviour::EndlessContinue, "endless 100 Continue"},
    {Misbehaviour::LongToken, "3 MiB token"},
    {Misbehaviour::ChunkAllOnes, "chunk size ffffffffffffffff"},
    {Misbehaviour::ChunkManyDigits, "chunk size of 41 digits"},
    {Misbehaviour::ChunkLetters, "chunk size zz"},
    {Misbehaviour::ChunkNegative, "chunk size -1"},
};

// The faults an answer shows by itself: each is told at once, never waited out to a deadline.
bool toldByTheAnswer(Misbehaviour how)
{
    return how >= Misbehaviour::GzipBomb;
}

// The coding an answer names, for the rows that send a compressed body.
QByteArray codingOf(Misbehaviour how)
{
    switch (how) {
    case Misbehaviour::GzipBomb: return "gzip";
    case Misbehaviour::DeflateBomb: return "deflate";
    case Misbehaviour::BrotliCoding: return "br";
    case Misbehaviour::ZstdCoding: return "zstd";
    default: return QByteArray();
    }
}

bool isQuery(Client client)
{
    return client == Client::Login || client == Client::VersionQuery || client == Client::CloudQuery;
}

// The short limits of this test: every client must end well within the test's patience.
constexpr int kDeadlineMs = 3000;
constexpr int kWindowMs = 500;
// A header of megabytes: Qt's HTTP engine takes a header in a byte at a time, and header bytes are no progress of
// the body, so in an instrumented build on a busy machine it can take longer than the short window above. Its rows
// give the floor room: what they check is that the answer itself ends the transfer, not how fast it is read.
constexpr int kLongHeaderWindowMs = 3000;
constexpr int kRestTimeoutMs = 1500;
// Every client ends within its deadline; this test waits far longer before it calls one hung.
constexpr int kPatienceMs = 30000;
constexpr qint64 kCap = 256 * 1024;
// What may lie in Qt's buffer and the socket beyond what a guard holds.
constexpr qint64 kSlack = 2 * ReplyGuard::kReadBuffer;
// What a process may grow by during a transfer beyond its cap: the allocator's and the libraries' own (Tessaly's
// counted from its first moments, its start-up included).
constexpr qint64 kMemorySlackKiB = 32 * 1024;
constexpr qint64 kTessalyMemorySlackKiB = 128 * 1024;
// Under the address sanitizer freed memory stays resident in its quarantine, so a process's growth counts what it
// allocated during the transfer, not what it held (a /proc scan every 10 ms on a busy machine passes the slack).
// The guards' own count of what they held still checks the cap there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentIsHeld = false;
#elif defined(__has_feature)
constexpr bool kResidentIsHeld = !__has_feature(address_sanitizer);
#else
constexpr bool kResidentIsHeld = true;
#endif
// The compression bombs inflate to this much (about a thousandth of it goes over the wire).
constexpr qint64 kBombBytes = 512LL * 1024 * 1024;

const QByteArray kPath = "/files/Setup.run";

// An answer of the web API that says success and carries every address a client looks for.
QByteArray successAnswer(const QString& address)
{
    return QStringLiteral("{\"code\":0,\"msg\":\"ok\",\"data\":{\"filePath\":\"%1\",\"downloadUrl\":\"%1\","
                          "\"version\":\"9.9\",\"nickname\":\"n\"}}")
        .arg(address)
        .toUtf8();
}

// A file each downloading client would take as whole: a program (the installer) that is binary (a firmware image).
QByteArray wholeFile()
{
    return QByteArray("\x7F" "ELF\x02\x01\x01", 7) + BrokenFirmware::image(4993);
}

// A chunked body whose first chunk size is sizeLine; the connection closes after it.
LocalHttpServer::Reply chunked(const QByteArray& sizeLine, const QByteArray& data)
{
    LocalHttpServer::Reply reply;
    reply.rawFraming = true;
    reply.headers = {{"Transfer-Encoding", "chunked"}};
    reply.body = sizeLine + "\r\n" + data + "\r\n0\r\n\r\n";
    reply.closeAfterBytes = reply.body.size();
    return reply;
}

LocalHttpServer::Reply misbehave(Misbehaviour how, const QString& address, Client client)
{
    // What the client would take if the fault went unseen: a success answer for a query, a whole file for a
    // download.
    const QByteArray good = isQuery(client) ? successAnswer(address) : wholeFile();
    LocalHttpServer::Reply reply;
    switch (how) {
    case Misbehaviour::Malformed: reply.body = "{\"code\":0,\"data\":{\"filePath\":"; break;
    case Misbehaviour::WrongShape: reply.body = "[{\"code\":0},\"data\"]"; break;
    case Misbehaviour::ErrorBody: reply.body = "{\"code\":1,\"msg\":\"failed\"}"; break;
    case Misbehaviour::Redirect:
        reply.status = 302;
        reply.headers = {{"Location", "/elsewhere"}};
        reply.body = successAnswer(address);
        break;
    case Misbehaviour::Endless: reply.endless = true; break;
    case Misbehaviour::Trickle:
        reply.trickleMs = 300;
        reply.body = successAnswer(address) + QByteArray(4000, ' ');
        break;
    case Misbehaviour::Cut:
        reply.body = BrokenFirmware::image(5000);
        reply.closeAfterBytes = 100;
        break;
    case Misbehaviour::Silence: reply.silent = true; break;
    case Misbehaviour::Html: reply.body = BrokenFirmware::htmlPage(); break;
    case Misbehaviour::GzipBomb:
    case Misbehaviour::DeflateBomb:
        reply.headers = {{"Content-Encoding", how == Misbehaviour::GzipBomb ? "gzip" : "deflate"}};
        reply.body = CompressionBomb::zeros(how == Misbehaviour::GzipBomb ? CompressionBomb::Coding::Gzip
                                                                           : CompressionBomb::Coding::Deflate,
                                            kBombBytes);
        break;
    case Misbehaviour::BrotliCoding:
    case Misbehaviour::ZstdCoding:
        // Never decoded, so any bytes serve: more than the cap of them, which the cap would refuse if the coding
        // were taken.
        reply.headers = {{"Content-Encoding", codingOf(how)}};
        reply.body = BrokenFirmware::image(int(2 * kCap));
        break;
    case Misbehaviour::Partial:
        // Half of it, or all of an answer, under a status that says it is a part.
        reply.status = 206;
        reply.headers = {{"Authorization", "tok-partial"},
                         {"Content-Range", "bytes 0-" + QByteArray::number(good.size() / 2 - 1) + '/'
                                               + QByteArray::number(good.size())}};
        reply.body = isQuery(client) ? good : good.left(good.size() / 2);
        break;
    case Misbehaviour::TwoLengths:
        reply.rawFraming = true;
        reply.headers = {{"Authorization", "tok-lengths"},
                         {"Content-Length", QByteArray::number(good.size() / 2)},
                         {"Content-Length", QByteArray::number(good.size())}};
        reply.body = good;
        break;
    case Misbehaviour::HeaderFlood: reply.flood = LocalHttpServer::Flood::HeaderLines; break;
    case Misbehaviour::EndlessHeaderLine: reply.flood = LocalHttpServer::Flood::HeaderLine; break;
    case Misbehaviour::EndlessContinue: reply.flood = LocalHttpServer::Flood::Continues; break;
    case Misbehaviour::LongToken:
        reply.headers = {{"Authorization", QByteArray(3 * 1024 * 1024, 'A')}};
        reply.body = good;
        break;
    case Misbehaviour::ChunkAllOnes: return chunked("ffffffffffffffff", good);
    case Misbehaviour::ChunkManyDigits: return chunked(QByteArray("1234567890").repeated(4) + '1', good);
    case Misbehaviour::ChunkLetters: return chunked("zz", good);
    case Misbehaviour::ChunkNegative: return chunked("-1", good);
    }
    return reply;
}

// A whole answer of 200 that a plain downloader takes as the file it was asked for; every other client refuses it.
bool deliversWholeBody(Misbehaviour how)
{
    return how == Misbehaviour::Malformed || how == Misbehaviour::WrongShape || how == Misbehaviour::ErrorBody
        || how == Misbehaviour::Html;
}

} // namespace

Q_DECLARE_METATYPE(Client)
Q_DECLARE_METATYPE(Misbehaviour)

// Every network client of the program and of Tessaly against a local server that misbehaves: each ends with
// exactly one result within its deadline, holds no more than its cap in memory, and changes no file.
class TestTransferLimits : public QObject
{
    Q_OBJECT
    // What the programs started here reported (in a sanitizer build) is the test's fault too.
    SanitizerReports m_reports;
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void misbehavingServer_data();
    void misbehavingServer();
    void bodyCapInEveryFraming_data();
    void bodyCapInEveryFraming();

private:
    // Runs the client against the server; the results it reported and whether they said failure.
    struct Outcome {
        int results = 0;
        bool failed = false;
        bool timedOut = false; // a query's own time-out spoke
        qint64 grownKiB = 0;   // Tessaly's growth, from its first moments
    };
    Outcome run(Client client, const QString& address);
    template <typename Query, typename Signal>
    QList<QVariant> ask(Query& query, Signal result, const std::function<void()>& send, Outcome* outcome);
    Outcome runTessaly(const QString& address);
    QString firmwareTarget() const { return m_folder->path() + "/Update/Local/YARRIN/Nuc123.bin"; }
    QString installerTarget() const { return ProgramFolders::updateRoot() + "/YARRIN/sort_version/Setup.run"; }
    QString tessalyTarget() const { return m_folder->path() + "/Update/Clouds/YARRIN/Nuc123.bin"; }
    QMap<QString, QByteArray> files() const;
    void setTransferLimits(int deadlineMs, int windowMs);

    QScopedPointer<LocalHttpServer> m_server;
    QScopedPointer<QTemporaryDir> m_folder;
    QScopedPointer<QTemporaryDir> m_data;
    RecordingServices* m_services = nullptr;
    int m_exits = 0;
    int m_windowMs = kWindowMs;
};

void TestTransferLimits::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    KNetCommon::setCheckHost(QStringLiteral("localhost"));
    HHttpDownload::setExitHook([this] { ++m_exits; });
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    qputenv("CORVANE_UPDATE_PORT", QByteArray::number(probe.serverPort()));
    // Tessaly is a program of its own: its limits come through the environment of test runs.
    qputenv("CORVANE_TEST", "1");
    setTransferLimits(kDeadlineMs, kWindowMs);
    ReplyGuard::overrideLimits(ReplyGuard::Kind::Analytics, {64 * 1024, kDeadlineMs, 0, 1});
    ReplyGuard::overrideLimits(ReplyGuard::Kind::Api, {kCap, 0, 0, 1});
}

// The limits of the file transfers, in this process and in the Tessaly it starts.
void TestTransferLimits::setTransferLimits(int deadlineMs, int windowMs)
{
    m_windowMs = windowMs;
    qputenv("CORVANE_TRANSFER_LIMITS", QByteArray::number(deadlineMs) + ',' + QByteArray::number(windowMs));
    for (ReplyGuard::Kind kind : {ReplyGuard::Kind::Archive, ReplyGuard::Kind::Firmware, ReplyGuard::Kind::Installer})
        ReplyGuard::overrideLimits(kind, {kCap, deadlineMs, windowMs, 64});
}

void TestTransferLimits::init()
{
    setTransferLimits(kDeadlineMs, kWindowMs);
    m_server.reset(new LocalHttpServer);
    KNetBase::setApiBase(m_server->baseUrl());
    GAnalytics::setCollectUrl(QUrl(m_server->url(QString::fromLatin1(kPath))));
    m_folder.reset(new QTemporaryDir);
    m_data.reset(new QTemporaryDir);
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    ProgramFolders::setProgramFolder(m_folder->path());
    QDir(ProgramFolders::configLocation()).removeRecursively();
    nameDevice("YARRIN");
    m_services = new RecordingServices;
    m_services->language = "en";
    m_exits = 0;
    // What the user has before: a good firmware in each place, an installer, profiles and macros.
    QVERIFY(writeFileBytes(firmwareTarget(), BrokenFirmware::image(3000)));
    QVERIFY(writeFileBytes(tessalyTarget(), BrokenFirmware::image(3000)));
    QVERIFY(writeFileBytes(installerTarget(), "#!/bin/sh\necho the installer of before\n"));
    QVERIFY(writeFileBytes(ProgramFolders::profileRoot() + "/YARRIN/Mine.json", "{\"mine\":1}"));
    QVERIFY(writeFileBytes(ProgramFolders::macroRoot() + "/Combo.json", "{\"macroName\":\"m\",\"list\":[]}"));
    const QString tessaly = m_folder->path() + "/Tessaly";
    QVERIFY(QFile::copy(CORVANE_TESSALY, tessaly));
    QFile::setPermissions(tessaly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ReplyGuard::resetHighestHeld();
}

void TestTransferLimits::cleanup()
{
    Platform::killProcess(Platform::findProcessId(FUpdateGFirmWare::kProgramName));
    delete m_services;
    m_services = nullptr;
    CurrentDevice::clear();
    ProgramFolders::setProgramFolder(QString());
    QDir(ProgramFolders::configLocation()).removeRecursively();
    m_folder.reset();
    m_server.reset();
    VERIFY_NO_SANITIZER_REPORTS(m_reports);
}

QMap<QString, QByteArray> TestTransferLimits::files() const
{
    QMap<QString, QByteArray> all = ArchiveFixtures::snapshot(m_folder->path());
    all.remove("Tessaly");
    const QMap<QString, QByteArray> config = ArchiveFixtures::snapshot(ProgramFolders::configLocation());
    for (auto it = config.begin(); it != config.end(); ++it) {
        // The tracker's id file (and its folder) is its own business, not the user's data.
        if (!it.key().startsWith("system"))
            all.insert("config/" + it.key(), it.value());
    }
    return all;
}

void TestTransferLimits::misbehavingServer_data()
{
    QTest::addColumn<Client>("client");
    QTest::addColumn<Misbehaviour>("misbehaviour");
    for (const auto& client : kClients) {
        for (const auto& how : kMisbehaviours)
            QTest::addRow("%s: %s", client.second, how.second) << client.first << how.first;
    }
}

void TestTransferLimits::misbehavingServer()
{
    QFETCH(Client, client);
    QFETCH(Misbehaviour, misbehaviour);
    const QString served = m_server->url(QString::fromLatin1(kPath));
    // The client's own transfer misbehaves; what leads to it answers well.
    const QByteArray located = successAnswer(served);
    m_server->script("/v1/driver/version", LocalHttpServer::jsonReply(located));
    m_server->script("/v1/driver/macro/config/get", LocalHttpServer::jsonReply(located));
    m_server->script("/v1/driver/config2/get", LocalHttpServer::jsonReply(located));
    const QByteArray misbehavingPath = client == Client::Login ? QByteArray("/v1/user/login")
        : client == Client::VersionQuery                       ? QByteArray("/v1/driver/version")
        : client == Client::CloudQuery                         ? QByteArray("/v1/driver/config2/get")
                                                               : kPath;
    m_server->script(misbehavingPath, misbehave(misbehaviour, served, client));
    if (misbehaviour == Misbehaviour::LongToken)
        setTransferLimits(4 * kLongHeaderWindowMs, kLongHeaderWindowMs);

    const QMap<QString, QByteArray> before = files();
    LogCapture logs;
    PeakMemory::resetPeak();
    const qint64 residentBefore = PeakMemory::residentKiB();
    const Outcome outcome = client == Client::Tessaly ? runTessaly(served) : run(client, served);
    const qint64 grownKiB = PeakMemory::peakKiB() - residentBefore;
    QCOMPARE(outcome.results, 1);
    const bool whole = deliversWholeBody(misbehaviour);
    if (client == Client::Downloader)
        QCOMPARE(outcome.failed, !whole);
    else if (client != Client::Analytics)
        QVERIFY(outcome.failed);
    QVERIFY2(ReplyGuard::highestHeld() <= kCap + kSlack, qPrintable(QString::number(ReplyGuard::highestHeld())));
    // Whatever held it (Qt's threads included), the process grew by no more than the cap and its slack.
    if (kResidentIsHeld) {
        QVERIFY2(grownKiB <= kCap / 1024 + kMemorySlackKiB, qPrintable(QStringLiteral("%1 KiB").arg(grownKiB)));
        QVERIFY2(outcome.grownKiB <= kCap / 1024 + kTessalyMemorySlackKiB,
                 qPrintable(QStringLiteral("Tessaly: %1 KiB").arg(outcome.grownKiB)));
    }
    // A compressed answer is refused for its coding, whichever it names, not by the cap it would pass once read.
    // (Tessaly is a program of its own: its log is not this process's.)
    if (!codingOf(misbehaviour).isEmpty() && client != Client::Tessaly) {
        const QString reason = QStringLiteral("answer compressed though none was asked for: ") + codingOf(misbehaviour);
        QVERIFY2(logs.contains(reason), qPrintable(logs.lines().join(QLatin1Char('\n'))));
    }
    if (toldByTheAnswer(misbehaviour)) {
        // Told from the answer, at once: no deadline, progress floor or query time-out had to end it.
        QVERIFY(!outcome.timedOut);
        QVERIFY(!logs.contains(QStringLiteral("past its deadline")));
        QVERIFY(!logs.contains(QStringLiteral("below its progress floor")));
    }
    QVERIFY(!ProcessThreads::qtNetworkThreadRuns());
    const QMap<QString, QByteArray> after = files();
    QCOMPARE(after.keys(), before.keys());
    QCOMPARE(after, before);
    QCOMPARE(m_exits, 0);
}

void TestTransferLimits::bodyCapInEveryFraming_data()
{
    QTest::addColumn<int>("framing"); // 0: Content-Length, 1: chunked, 2: to the end of the connection
    QTest::addColumn<int>("overCap");
    const char* const framings[] = {"length", "chunked", "close"};
    for (int framing = 0; framing < 3; ++framing) {
        QTest::addRow("%s: the cap", framings[framing]) << framing << 0;
        QTest::addRow("%s: a byte over the cap", framings[framing]) << framing << 1;
    }
}

// The web API's answer as large as its cap is taken, one byte more is refused, whatever frames it: the body's own
// count refuses it, not only a length announced beforehand (a chunked body or one that runs to the end of the
// connection announces none).
void TestTransferLimits::bodyCapInEveryFraming()
{
    QFETCH(int, framing);
    QFETCH(int, overCap);
    QByteArray answer = R"({"code":0,"data":{"nickname":"Nick"}})";
    answer += QByteArray(int(kCap) + overCap - answer.size(), ' ');
    LocalHttpServer::Reply reply;
    reply.headers = {{"Authorization", "tok-cap"}};
    if (framing == 1) {
        reply = chunked(QByteArray::number(answer.size(), 16), answer);
        reply.headers.append(qMakePair(QByteArray("Authorization"), QByteArray("tok-cap")));
    } else if (framing == 2) {
        reply.rawFraming = true;
        reply.body = answer;
        reply.closeAfterBytes = answer.size();
    } else {
        reply.body = answer;
    }
    m_server->script("/v1/user/login", reply);

    LogCapture logs;
    Outcome outcome;
    KNetLogin login;
    const QList<QVariant> result =
        ask(login, &KNetBase::sigRequestFinished, [&login] { login.login("user@example.com", "secret"); }, &outcome);
    QCOMPARE(outcome.results, 1);
    QVERIFY(!outcome.timedOut);
    QVERIFY(ReplyGuard::highestHeld() <= kCap + kSlack);
    if (overCap) {
        QVERIFY(result.at(0).toInt() != 0);
        QVERIFY(m_services->logins.isEmpty());
        QVERIFY2(logs.contains(QStringLiteral("answer over its size limit")), qPrintable(logs.lines().join('\n')));
    } else {
        QCOMPARE(result.at(0).toInt(), 0);
        QCOMPARE(m_services->logins, QStringList {"user@example.com|Nick|tok-cap"});
    }
}

TestTransferLimits::Outcome TestTransferLimits::run(Client client, const QString& address)
{
    Outcome outcome;
    switch (client) {
    case Client::Login: {
        KNetLogin login;
        const QList<QVariant> result =
            ask(login, &KNetBase::sigRequestFinished, [&login] { login.login("user@example.com", "secret"); }, &outcome);
        // Nothing of a failed log-in is kept.
        outcome.failed = !result.isEmpty() && result.at(0).toInt() != 0 && m_services->logins.isEmpty();
        break;
    }
    case Client::VersionQuery: {
        KUpdater updater;
        const QList<QVariant> result =
            ask(updater, &KUpdater::sigReturnVersion, [&updater] { updater.getFirmVersion("YARRIN"); }, &outcome);
        outcome.failed = !result.isEmpty() && result.at(0).toInt() != 0 && updater.getDownLoadUrl().isEmpty();
        break;
    }
    case Client::CloudQuery: {
        KNetDownloadConfig query;
        const QList<QVariant> result =
            ask(query, &KNetDownloadConfig::sigDownloadRequest, [&query] { query.downloadConfig("YARRIN"); }, &outcome);
        outcome.failed = !result.isEmpty() && result.at(0).toInt() != 0 && result.at(2).toString().isEmpty();
        break;
    }
    case Client::Downloader: {
        QObject owner;
        FfileDownloader downloader(&owner);
        QSignalSpy results(&downloader, &FfileDownloader::downloaded);
        downloader.startDownload(address);
        results.wait(kPatienceMs);
        QTest::qWait(kWindowMs);
        outcome.results = results.count();
        outcome.failed = !downloader.succeeded();
        break;
    }
    case Client::FirmwareDownload: {
        KUpdater updater;
        QSignalSpy answered(&updater, &KUpdater::sigReturnVersion);
        updater.getFirmVersion("YARRIN");
        if (!answered.wait(kPatienceMs) || updater.getDownLoadUrl() != address)
            return outcome;
        QSignalSpy results(&updater, &KUpdater::sig_DownLoadFinish);
        updater.slot_StartUpdateFirmWare();
        results.wait(kPatienceMs);
        QTest::qWait(kWindowMs);
        outcome.results = results.count();
        outcome.failed = !results.isEmpty() && !results.first().at(0).toBool();
        break;
    }
    case Client::SelfUpdate: {
        HHttpDownload download;
        download.setDownloadUrl(address);
        QSignalSpy results(&download, &HHttpDownload::sig_SortFinished);
        download.downloadFile();
        results.wait(kPatienceMs);
        QTest::qWait(kWindowMs);
        outcome.results = results.count();
        outcome.failed =
            !download.isDownloading() && m_services->events == QStringList {"driver_software/software_udpate/fail"};
        break;
    }
    case Client::CloudRestore: {
        FDownLoadFile restore;
        restore.setTimeouts(kRestTimeoutMs, m_windowMs);
        QSignalSpy finished(&restore, &FDownLoadFile::sig_finish);
        QSignalSpy changed(&restore, &FDownLoadFile::sigchangeUi);
        restore.downloadCloud();
        finished.wait(kPatienceMs);
        QTest::qWait(kWindowMs);
        outcome.results = finished.count() + changed.count();
        outcome.failed = finished.count() == 1 && !restore.isRunning() && m_services->tips.size() == 1;
        // Its running state is cleared: the next restore starts (and asks the server again).
        const int asked = m_server->requests().size();
        restore.downloadCloud();
        if (!m_server->waitForRequests(asked + 1, kPatienceMs))
            outcome.failed = false;
        break;
    }
    case Client::Analytics: {
        GAnalytics tracker(QStringLiteral("UA-1-2"));
        tracker.start();
        tracker.sendEvent(QStringLiteral("c"), QStringLiteral("first"));
        tracker.sendEvent(QStringLiteral("c"), QStringLiteral("second"));
        tracker.sendNow();
        if (!m_server->waitForRequests(1, kPatienceMs))
            return outcome;
        // The post has ended when the tracker sends again: the next hit, or the first once more.
        QElapsedTimer clock;
        clock.start();
        while (m_server->requests().size() < 2 && clock.elapsed() < kPatienceMs) {
            tracker.sendNow();
            QTest::qWait(100);
        }
        outcome.results = m_server->requests().size() >= 2 ? 1 : 0;
        break;
    }
    case Client::Tessaly: break;
    }
    return outcome;
}

// A query of the web API: its first result (the later ones counted), and whether its own time-out spoke.
template <typename Query, typename Signal>
QList<QVariant> TestTransferLimits::ask(Query& query, Signal result, const std::function<void()>& send, Outcome* outcome)
{
    query.setTimeouts(kRestTimeoutMs, kRestTimeoutMs);
    QSignalSpy results(&query, result);
    QSignalSpy timedOut(&query, &KNetBase::requestTimedOut);
    send();
    results.wait(kPatienceMs);
    QTest::qWait(kWindowMs);
    outcome->results = results.count();
    outcome->timedOut = !timedOut.isEmpty();
    return results.value(0);
}

// The firmware popup's update with a download address: Tessaly downloads, and Corvane hears one result.
TestTransferLimits::Outcome TestTransferLimits::runTessaly(const QString& address)
{
    Outcome outcome;
    FUpdateGFirmWare driver;
    QSignalSpy results(&driver, &FUpdateGFirmWare::sigUpdateRequest);
    // Tessaly's memory, watched from its first moments until Corvane ends it: the high-water mark stays.
    qint64 firstKiB = -1;
    qint64 peakKiB = -1;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        const qint64 pid = Platform::findProcessId(FUpdateGFirmWare::kProgramName);
        const qint64 peak = pid > 0 ? PeakMemory::peakKiB(pid) : -1;
        if (peak < 0)
            return;
        if (firstKiB < 0)
            firstKiB = PeakMemory::residentKiB(pid);
        peakKiB = qMax(peakKiB, peak);
    });
    watch.start(10);
    driver.setDownloadUrl(address);
    driver.stateUpdateFirm("YARRIN");
    results.wait(60000);
    QTest::qWait(300);
    outcome.grownKiB = firstKiB < 0 ? 0 : peakKiB - firstKiB;
    outcome.results = results.count();
    outcome.failed = !results.isEmpty() && results.first().at(0).toInt() == 3;
    return outcome;
}

QTEST_MAIN(TestTransferLimits)
#include "tst_transferlimits.moc"
