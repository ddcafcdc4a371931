#include "DualStackName.h"
#include "LocalHttpServer.h"
#include "LocalProxy.h"
#include "ProcessThreads.h"
#include "RecordingServices.h"
#include "TestWait.h"
#include "TlsTestServer.h"

#include "online/BoundedNetworkManager.h"
#include "online/CurlLibrary.h"
#include "online/KNetCommon.h"
#include "online/KNetLogin.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTimer>
#include <QtTest>

namespace {

const char* const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                       "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

void clearProxies()
{
    for (const char* name : kProxyVariables)
        qunsetenv(name);
}

} // namespace

// The network as users have it, beyond a server on 127.0.0.1: a name whose IPv6 address is silent, and the proxies
// the environment names. The real resolver, the kernel's TCP and a proxy that behaves as stock ones do.
class TestUserNetwork : public QObject
{
    Q_OBJECT
    const QSslConfiguration m_systemTrust = QSslConfiguration::defaultConfiguration();
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void silentIpv6IsRacedPast();
    void proxiesOfTheEnvironment_data();
    void proxiesOfTheEnvironment();
    void logInWithHttpsProxyAlone();
};

void TestUserNetwork::initTestCase()
{
    // A failed request asks whether the program is online: never of a host out there.
    KNetCommon::setCheckHost(QStringLiteral("localhost"));
}

void TestUserNetwork::init()
{
    clearProxies();
    QSslConfiguration::setDefaultConfiguration(TlsTestServer::trustingTheAuthority());
}

void TestUserNetwork::cleanup()
{
    clearProxies();
    QSslConfiguration::setDefaultConfiguration(m_systemTrust);
}

// The log-in to a server whose name gives a silent IPv6 address first: the IPv4 address is tried beside it and
// answers, well within a second (waiting out the IPv6 connection would take the whole query's time-out). The name
// is looked up on curl's resolver threads: no other thread runs for it.
void TestUserNetwork::silentIpv6IsRacedPast()
{
    const QString why = DualStackName::whyNot();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    LocalHttpServer server;
    server.scriptJson("/v1/user/login", R"({"code":0,"data":{"nickname":"Nick"}})", {{"Authorization", "tok-6"}});
    const SilentPort silent(server.port());
    if (!silent.whyNot().isEmpty())
        QSKIP(qPrintable(silent.whyNot()));
    KNetBase::setApiBase(QStringLiteral("http://%1:%2").arg(QLatin1String(DualStackName::kName)).arg(server.port()));

    RecordingServices services;
    KNetLogin login;
    QSignalSpy results(&login, &KNetBase::sigRequestFinished);
    // Qt's network classes watch the system's network configuration on threads of their own ("Qt bearer thread",
    // and the bus connection its plugins use), started once per process by the first network manager made: the
    // program's are there from its first request on, before this one.
    delete new BoundedNetworkManager;
    // The process's first request has libcurl opened on a thread of its own: opened here beforehand.
    QVERIFY(CurlLibrary::load());
    const QHash<QString, QByteArray> before = ProcessThreads::names();
    const QByteArray ownName = before.value(QString::number(QCoreApplication::applicationPid()));
    QSet<QByteArray> others;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        const QHash<QString, QByteArray> now = ProcessThreads::names();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (!before.contains(it.key()) && it.value() != ownName)
                others.insert(it.value());
        }
    });
    watch.start(1);
    const qint64 droppedBefore = SilentPort::droppedSyns();
    QElapsedTimer clock;
    clock.start();
    login.login(QStringLiteral("a@b.c"), QStringLiteral("secret"));
    WAIT_COMPARE(results.count(), 1);
    const qint64 tookMs = clock.elapsed();
    watch.stop();
    QCOMPARE(results.first().at(0).toInt(), 0);
    QCOMPARE(services.logins, QStringList {"a@b.c|Nick|tok-6"});
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().header("Host"),
             QByteArray(DualStackName::kName) + ':' + QByteArray::number(server.port()));
    QVERIFY2(tookMs < 1000, qPrintable(QStringLiteral("answered after %1 ms").arg(tookMs)));
    // The IPv6 address was tried first, and its SYN dropped unanswered.
    if (droppedBefore >= 0)
        QVERIFY2(SilentPort::droppedSyns() > droppedBefore, "no SYN went to the silent IPv6 address");
    // curl's resolver threads carry the name of the thread that made them; Qt's threads have names of their own.
    QVERIFY2(others.isEmpty(), others.values().join(' ').constData());
}

void TestUserNetwork::proxiesOfTheEnvironment_data()
{
    QTest::addColumn<QByteArrayList>("environment");
    QTest::addColumn<bool>("https");
    QTest::addColumn<QString>("proxied"); // the request line the proxy reads (%1: the server's port); empty: direct

    const QByteArray proxy = "PROXY";
    QTest::newRow("https through https_proxy alone") << QByteArrayList {"https_proxy=" + proxy} << true
                                                     << "CONNECT 127.0.0.1:%1 HTTP/1.1";
    QTest::newRow("https through HTTPS_PROXY") << QByteArrayList {"HTTPS_PROXY=" + proxy} << true
                                               << "CONNECT 127.0.0.1:%1 HTTP/1.1";
    // In absolute form, never through a tunnel, which the proxy refuses to a port that speaks no TLS.
    QTest::newRow("http through http_proxy alone") << QByteArrayList {"http_proxy=" + proxy} << false
                                                   << "GET http://127.0.0.1:%1/f HTTP/1.1";
    QTest::newRow("https beside http_proxy alone") << QByteArrayList {"http_proxy=" + proxy} << true << QString();
    QTest::newRow("http beside https_proxy alone") << QByteArrayList {"https_proxy=" + proxy} << false << QString();
    QTest::newRow("https, its host in no_proxy")
        << QByteArrayList {"https_proxy=" + proxy, "no_proxy=example.org,127.0.0.1"} << true << QString();
    QTest::newRow("http, its host in no_proxy")
        << QByteArrayList {"http_proxy=" + proxy, "no_proxy=127.0.0.1"} << false << QString();
}

void TestUserNetwork::proxiesOfTheEnvironment()
{
    QFETCH(QByteArrayList, environment);
    QFETCH(bool, https);
    QFETCH(QString, proxied);
    LocalProxy proxy;
    TlsTestServer tls(TlsTestServer::Certificate::Trusted);
    LocalHttpServer plain;
    LocalHttpServer::Reply hello;
    hello.body = "hello";
    plain.script("/f", hello);
    const quint16 port = https ? tls.serverPort() : plain.port();
    proxy.setTunnelPort(tls.serverPort());
    for (const QByteArray& variable : environment) {
        const int equals = variable.indexOf('=');
        qputenv(variable.left(equals).constData(), variable.mid(equals + 1).replace("PROXY", proxy.url().toLatin1()));
    }

    BoundedNetworkManager manager;
    const QString address = (https ? tls.baseUrl() : plain.baseUrl()) + QStringLiteral("/f");
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(address)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    WAIT_COMPARE(finished.count(), 1);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("hello"));
    QCOMPARE(https ? tls.requests() : plain.requests().size(), 1);
    const QList<QByteArray> expected =
        proxied.isEmpty() ? QList<QByteArray>() : QList<QByteArray> {proxied.arg(port).toLatin1()};
    QCOMPARE(proxy.requestLines(), expected);
    reply->deleteLater();
}

// The user whose environment names only https_proxy signs in: the web API is https.
void TestUserNetwork::logInWithHttpsProxyAlone()
{
    LocalProxy proxy;
    TlsTestServer server(TlsTestServer::Certificate::Trusted);
    const QByteArray answer = R"({"code":0,"data":{"nickname":"Nick"}})";
    server.setAnswer("HTTP/1.1 200 OK\r\nAuthorization: tok-7\r\nContent-Length: " + QByteArray::number(answer.size())
                     + "\r\n\r\n" + answer);
    proxy.setTunnelPort(server.serverPort());
    qputenv("https_proxy", proxy.url().toLatin1());
    KNetBase::setApiBase(server.baseUrl());

    RecordingServices services;
    KNetLogin login;
    QSignalSpy results(&login, &KNetBase::sigRequestFinished);
    login.login(QStringLiteral("a@b.c"), QStringLiteral("secret"));
    WAIT_COMPARE(results.count(), 1);
    QCOMPARE(results.first().at(0).toInt(), 0);
    QCOMPARE(services.logins, QStringList {"a@b.c|Nick|tok-7"});
    QCOMPARE(proxy.requestLines(), QList<QByteArray> {"CONNECT 127.0.0.1:" + QByteArray::number(server.serverPort())
                                                      + " HTTP/1.1"});
    QVERIFY(server.lastHead().startsWith("POST /v1/user/login HTTP/1.1\r\n"));
}

int main(int argc, char** argv)
{
    // Before any thread: the name's hosts file is then every thread's.
    DualStackName::prepareProcess();
    QCoreApplication app(argc, argv);
    TestUserNetwork test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_usernetwork.moc"
