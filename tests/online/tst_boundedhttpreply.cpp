/*
 * Runs BoundedNetworkManager replies against a local plain HTTP server and a local TLS server. It
 * checks what goes on the wire, what is refused before any connection, and how status codes, slow
 * reading and abort end a reply. It also checks how certificate and protocol refusals reach the
 * reply, the manager's sslErrors signal and KNetLogin's result. Each test builds its own server
 * and manager, and cleanup puts back the process-wide default SSL configuration that some tests
 * replace. main writes an OpenSSL policy file and sets OPENSSL_CONF to it before the application
 * starts, so the TLS library itself accepts old protocol versions.
 */
#include "LocalHttpServer.h"
#include "RecordingServices.h"
#include "TestWait.h"
#include "TlsTestServer.h"

#include "online/BoundedHttpReply.h"
#include "online/BoundedNetworkManager.h"
#include "online/KNetCommon.h"
#include "online/KNetLogin.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>


// Lets Certificate be a QTest data column and be read back with QFETCH in refusedConnections.
Q_DECLARE_METATYPE(TlsTestServer::Certificate)

// The one HTTP exchange every client makes: what it asks, what it refuses before asking, how it ends.
class TestBoundedHttpReply : public QObject
{
    Q_OBJECT
    const QSslConfiguration m_systemTrust = QSslConfiguration::defaultConfiguration();
private slots:
    void initTestCase()
    {
        // QSignalSpy can only record signal arguments of registered types; without these two the
        // spies on sslErrors could not hold the reply and the error list that refusedConnections
        // reads back.
        qRegisterMetaType<QNetworkReply*>();
        qRegisterMetaType<QList<QSslError>>();
        // A failed request asks whether the program is online: never of a host out there.
        KNetCommon::setCheckHost(QStringLiteral("localhost"));
    }
    void asksForNoCompression();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void errorStatusKeepsItsBody_data();
    void errorStatusKeepsItsBody();
    void readerSetsThePace();
    void abortEndsAtOnce();
    void tlsTrustsWhatTheSystemTrusts();
    void trustedAuthorityIsTrusted();
    void refusedConnections_data();
    void refusedConnections();
    void cleanup();
};

void TestBoundedHttpReply::cleanup()
{
    // Runs after every test function, so a default that trusts the test authority never carries
    // into a later test such as tlsTrustsWhatTheSystemTrusts.
    QSslConfiguration::setDefaultConfiguration(m_systemTrust);
}

void TestBoundedHttpReply::asksForNoCompression()
{
    LocalHttpServer server;
    server.scriptJson("/v1/x", "{\"code\":0}");
    BoundedNetworkManager manager;
    // The query keeps %20 as written, and the server must see it unchanged, byte for byte.
    QNetworkRequest request(QUrl(server.url("/v1/x?a=1&b=%20")));
    // What Qt asks for unless told: compressed answers. Never here.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    request.setRawHeader("lang", "zh");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The body {"a":1} is 7 bytes, which is why Content-Length must read 7 below.
    QNetworkReply* reply = manager.post(request, QByteArray("{\"a\":1}"));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    WAIT_COMPARE(finished.count(), 1);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(reply->readAll(), QByteArray("{\"code\":0}"));
    const LocalHttpServer::Request& asked = server.requests().value(0);
    QCOMPARE(asked.method, QByteArray("POST"));
    QCOMPARE(asked.path, QByteArray("/v1/x?a=1&b=%20"));
    // The request asked for gzip, deflate, yet the server sees identity: the manager replaces the
    // caller's value instead of passing it on.
    QCOMPARE(asked.header("Accept-Encoding"), QByteArray("identity"));
    // The port is part of Host because the test server does not listen on the default HTTP port.
    QCOMPARE(asked.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
    QCOMPARE(asked.header("Connection"), QByteArray("close"));
    QCOMPARE(asked.header("User-Agent"), QByteArray("Mozilla/5.0"));
    // Headers the caller set that the manager does not override, such as lang, reach the server as
    // given.
    QCOMPARE(asked.header("lang"), QByteArray("zh"));
    QCOMPARE(asked.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(asked.header("Content-Length"), QByteArray("7"));
    QCOMPARE(asked.body, QByteArray("{\"a\":1}"));
    reply->deleteLater();
}

void TestBoundedHttpReply::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("method");
    // -1 leaves the QBuffer unopened, so any attempt to read the body fails.
    QTest::addColumn<qint64>("body");  // bytes of the request body; -1: a body that cannot be read
    QTest::addColumn<int>("error");
    const QByteArray get("GET");
    QTest::newRow("a local file") << "file:///etc/hostname" << QByteArray() << get << qint64(0)
                                  << int(QNetworkReply::ProtocolUnknownError);
    QTest::newRow("another scheme") << "ftp://127.0.0.1/f" << QByteArray() << get << qint64(0)
                                    << int(QNetworkReply::ProtocolUnknownError);
    // Three slashes leave the authority, and so the host, empty.
    QTest::newRow("no host") << "http:///f" << QByteArray() << get << qint64(0) << int(QNetworkReply::HostNotFoundError);
    // The CRLF would end the Authorization line and start a new header of the sender's choosing.
    QTest::newRow("a header with a line break") << "SERVER" << QByteArray("tok\r\nX-Injected: 1") << get << qint64(0)
                                                << int(QNetworkReply::ProtocolInvalidOperationError);
    // A method holding a space and a CRLF would rewrite the request line itself.
    QTest::newRow("a method with a space") << "SERVER" << QByteArray() << QByteArray("GET /g HTTP/1.1\r\nX:") << qint64(0)
                                           << int(QNetworkReply::ProtocolInvalidOperationError);
    QTest::newRow("a body that cannot be read") << "SERVER" << QByteArray() << QByteArray("POST") << qint64(-1)
                                                << int(QNetworkReply::ContentReSendError);
    // One byte past kMaxRequestBody tests the very edge of the cap.
    QTest::newRow("a body one byte over its cap")
        << "SERVER" << QByteArray() << QByteArray("POST") << qint64(BoundedHttpReply::kMaxRequestBody + 1)
        << int(QNetworkReply::ContentReSendError);
}

// Nothing is reported from within the call that made the reply; the one end comes from the event loop.
void TestBoundedHttpReply::refusedBeforeAnythingIsSent()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, method);
    QFETCH(qint64, body);
    QFETCH(int, error);
    LocalHttpServer server;
    server.scriptJson("/f", "{}");
    BoundedNetworkManager manager;
    // SERVER rows point at a live server, so the empty request list at the end shows the refusal
    // came before any connection, not from the server.
    QNetworkRequest request(QUrl(address == QLatin1String("SERVER") ? server.url("/f") : address));
    if (!header.isEmpty())
        request.setRawHeader("Authorization", header);
    QBuffer data;
    if (body >= 0) {
        // The cap plus one must still fit an int for this buffer to be built.
        data.setData(QByteArray(int(body), 'b'));
        QVERIFY(data.open(QIODevice::ReadOnly));
    }
    // GET rows ignore the buffer; every other row sends it through sendCustomRequest with the
    // row's method.
    QNetworkReply* reply = method == "GET" ? manager.get(request) : manager.sendCustomRequest(request, method, &data);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QSignalSpy errors(reply, &QNetworkReply::errorOccurred);
    QCOMPARE(finished.count(), 0);
    WAIT_COMPARE(finished.count(), 1);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(int(reply->error()), error);
    // Gives queued events 200 ms to deliver a second finished, which would raise the count checked
    // next.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
    QVERIFY(server.requests().isEmpty());
    reply->deleteLater();
}

void TestBoundedHttpReply::errorStatusKeepsItsBody_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::newRow("400") << 400 << int(QNetworkReply::ProtocolInvalidOperationError);
    QTest::newRow("401, the login expired") << 401 << int(QNetworkReply::AuthenticationRequiredError);
    QTest::newRow("403") << 403 << int(QNetworkReply::ContentAccessDenied);
    QTest::newRow("404") << 404 << int(QNetworkReply::ContentNotFoundError);
    // 429 and 502 have no QNetworkReply code of their own, so they fall back to the generic
    // client-side and server-side errors.
    QTest::newRow("429, no code of its own") << 429 << int(QNetworkReply::UnknownContentError);
    QTest::newRow("500") << 500 << int(QNetworkReply::InternalServerError);
    QTest::newRow("502, no code of its own") << 502 << int(QNetworkReply::UnknownServerError);
    QTest::newRow("503") << 503 << int(QNetworkReply::ServiceUnavailableError);
}

void TestBoundedHttpReply::errorStatusKeepsItsBody()
{
    QFETCH(int, status);
    QFETCH(int, error);
    LocalHttpServer server;
    LocalHttpServer::Reply missing;
    missing.status = status;
    missing.body = "<html>gone</html>";
    server.script("/f", missing);
    BoundedNetworkManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.url("/f"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    WAIT_COMPARE(finished.count(), 1);
    // As Qt's own replies report it: the error, the status and the page.
    QCOMPARE(int(reply->error()), error);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    // The error page stays readable even though the reply carries an error.
    QCOMPARE(reply->readAll(), missing.body);
    reply->deleteLater();
}

// What the reader leaves unread stays in the network, not in memory; read, it all comes.
void TestBoundedHttpReply::readerSetsThePace()
{
    LocalHttpServer server;
    LocalHttpServer::Reply big;
    // 8 MiB is far more than the 32 KiB read buffer set below, so most of the body must wait.
    big.body = QByteArray(8 * 1024 * 1024, 'x');
    server.script("/big", big);
    BoundedNetworkManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.url("/big"))));
    reply->setReadBufferSize(32 * 1024);
    QSignalSpy ready(reply, &QIODevice::readyRead);
    WAIT_VERIFY(ready.count() > 0);
    QTest::qWait(300);
    // Allows up to twice the 32 KiB read buffer before counting it as the reply taking in more
    // than the reader asked for.
    QVERIFY2(reply->bytesAvailable() <= 64 * 1024, qPrintable(QString::number(reply->bytesAvailable())));
    // After 300 ms with nothing read, the reply must not have reached the end of the 8 MiB body.
    QVERIFY(!reply->isFinished());
    QByteArray body;
    // From here every readyRead is drained; the read before the wait takes what arrived earlier,
    // and the read after it takes what is left once finished.
    connect(reply, &QIODevice::readyRead, this, [&] { body += reply->readAll(); });
    body += reply->readAll();
    WAIT_VERIFY(reply->isFinished());
    body += reply->readAll();
    QCOMPARE(body.size(), big.body.size());
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();
}

void TestBoundedHttpReply::abortEndsAtOnce()
{
    LocalHttpServer server;
    LocalHttpServer::Reply silent;
    // The server takes the request and never answers, so the reply is still waiting when it is
    // aborted.
    silent.silent = true;
    server.script("/f", silent);
    BoundedNetworkManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.url("/f"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Waiting for the server to see the request makes the abort interrupt an exchange already
    // sent, not one still being set up.
    QVERIFY(server.waitForRequests(1));
    reply->abort();
    // Checked with no event loop in between: abort emits finished inside the call.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    // A second abort on a finished reply must emit nothing more, as the count after the wait
    // shows.
    reply->abort();
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
    reply->deleteLater();
}

void TestBoundedHttpReply::tlsTrustsWhatTheSystemTrusts()
{
    TlsTestServer server(TlsTestServer::Certificate::SelfSigned);
    const QUrl address(server.baseUrl() + QStringLiteral("/f"));
    BoundedNetworkManager manager;
    QSignalSpy sslErrors(&manager, &QNetworkAccessManager::sslErrors);

    // A certificate no one vouches for: the manager hears why, and the reply fails before any request.
    QNetworkReply* refused = manager.get(QNetworkRequest(address));
    QSignalSpy refusedEnd(refused, &QNetworkReply::finished);
    WAIT_COMPARE(refusedEnd.count(), 1);
    QCOMPARE(refused->error(), QNetworkReply::SslHandshakeFailedError);
    // One sslErrors emission for the one reply, carrying the reasons the certificate was refused.
    QCOMPARE(sslErrors.count(), 1);
    // The handshake failed, so no HTTP request reached the server.
    QCOMPARE(server.requests(), 0);

    // The owner may take it anyway, as with Qt's replies.
    connect(&manager, &QNetworkAccessManager::sslErrors, this,
            [](QNetworkReply* reply, const QList<QSslError>&) { reply->ignoreSslErrors(); });
    QNetworkReply* taken = manager.get(QNetworkRequest(address));
    QSignalSpy takenEnd(taken, &QNetworkReply::finished);
    WAIT_COMPARE(takenEnd.count(), 1);
    QCOMPARE(taken->error(), QNetworkReply::NoError);
    QCOMPARE(taken->readAll(), QByteArray("hello"));
    // One request in all: the refused reply sent nothing, and the accepted reply sent one.
    QCOMPARE(server.requests(), 1);
}

// The rows below trust the test authority; this shows that they do, so that what they refuse is refused for the
// certificate's fault alone.
void TestBoundedHttpReply::trustedAuthorityIsTrusted()
{
    // Process-wide, and set before the manager and reply exist, so the handshake uses a trust
    // store that holds the test authority.
    QSslConfiguration::setDefaultConfiguration(TlsTestServer::trustingTheAuthority());
    TlsTestServer server(TlsTestServer::Certificate::Trusted);
    BoundedNetworkManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/f"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    WAIT_COMPARE(finished.count(), 1);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("hello"));
    reply->deleteLater();
}

void TestBoundedHttpReply::refusedConnections_data()
{
    QTest::addColumn<TlsTestServer::Certificate>("certificate");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("sslError");     // -1: none (not the certificate's fault)
    QTest::addColumn<QString>("logReason"); // a part of the reply's error text, from the TLS library
    QTest::addColumn<int>("code");          // what the log-in tells
    QTest::addColumn<QString>("message");

    // Certificate rows use a protocol the client accepts, so only the certificate can be at fault.
    const int current = int(QSsl::TlsV1_2OrLater);
    QTest::newRow("signed by itself") << TlsTestServer::Certificate::SelfSigned << current
                                      << int(QSslError::SelfSignedCertificate) << "self-signed"
                                      << KNetBase::kCertificateSelfSigned
                                      << "The server's certificate was refused: it is signed by itself, and no "
                                         "authority this system trusts vouches for it";
    // A certificate of an authority the client trusts, for another name: only the name check refuses it.
    QTest::newRow("trusted, for another name") << TlsTestServer::Certificate::OtherName << current
                                                << int(QSslError::HostNameMismatch) << "subject name"
                                                << KNetBase::kCertificateOtherName
                                                << "The server's certificate was refused: it was issued for another name";
    QTest::newRow("trusted, expired") << TlsTestServer::Certificate::Expired << current
                                      << int(QSslError::CertificateExpired) << "expired" << KNetBase::kCertificateExpired
                                      << "The server's certificate was refused: it has expired";
    // The process's TLS library takes TLS 1.1 here (main() loosens its policy): the client's own floor refuses it.
    QTest::newRow("TLS 1.1, trusted") << TlsTestServer::Certificate::Trusted << int(QSsl::TlsV1_1) << -1
                                      << "SSL" << -1 << "Network connection error, please try later";
}

// Refused before a byte of the request goes: the reply says it was the certificate (or the protocol), the
// manager's owner hears the certificate's fault, and the user reads it in the log-in's message.
void TestBoundedHttpReply::refusedConnections()
{
    QFETCH(TlsTestServer::Certificate, certificate);
    QFETCH(int, protocol);
    QFETCH(int, sslError);
    QFETCH(QString, logReason);
    QFETCH(int, code);
    QFETCH(QString, message);
    // With the test authority trusted, each row's certificate fails only for its own flaw.
    QSslConfiguration::setDefaultConfiguration(TlsTestServer::trustingTheAuthority());
    TlsTestServer server(certificate, QSsl::SslProtocol(protocol));

    BoundedNetworkManager manager;
    QSignalSpy sslErrors(&manager, &QNetworkAccessManager::sslErrors);
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/f"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    WAIT_COMPARE(finished.count(), 1);
    QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
    QVERIFY2(reply->errorString().contains(logReason, Qt::CaseInsensitive), qPrintable(reply->errorString()));
    // The certificate prefix appears exactly when the row expects a certificate error; the
    // protocol row's error text must not carry it.
    QCOMPARE(reply->errorString().startsWith(QStringLiteral("The server's certificate was refused: ")), sslError >= 0);
    if (sslError >= 0) {
        QCOMPARE(sslErrors.count(), 1);
        // Argument 1 of sslErrors is the error list; exactly one entry shows that only the row's
        // flaw was reported.
        const auto errors = sslErrors.first().at(1).value<QList<QSslError>>();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(int(errors.first().error()), sslError);
    } else {
        QCOMPARE(sslErrors.count(), 0);
    }
    QCOMPARE(server.requests(), 0);
    reply->deleteLater();

    RecordingServices services;
    // Points the log-in at the same refusing TLS server, so the user-facing code and message come
    // from this very handshake failure.
    KNetBase::setApiBase(server.baseUrl());
    KNetLogin login;
    QSignalSpy results(&login, &KNetBase::sigRequestFinished);
    login.login(QStringLiteral("a@b.c"), QStringLiteral("secret"));
    WAIT_COMPARE(results.count(), 1);
    // Argument 0 of sigRequestFinished is the code, and argument 1 is the message the user reads.
    QCOMPARE(results.first().at(0).toInt(), code);
    QCOMPARE(results.first().at(1).toString(), message);
    // The recorded logins stay empty, so a refused connection leaves no log-in behind.
    QVERIFY(services.logins.isEmpty());
    // Even the log-in's attempt sent no HTTP request.
    QCOMPARE(server.requests(), 0);
}

// TLS 1.0 and 1.1 are refused by the client itself, not only by the system's policy: this process's TLS library
// takes every version (its configuration is set before it loads), so that only the client's floor is left.
int main(int argc, char** argv)
{
    // The folder, and so the policy file, lasts until main returns, for as long as the TLS library
    // may read it.
    QTemporaryDir folder;
    const QString policy = folder.filePath(QStringLiteral("openssl.cnf"));
    QFile file(policy);
    // If the file cannot be written, OPENSSL_CONF stays unset and the library keeps its own
    // policy.
    if (file.open(QIODevice::WriteOnly)) {
        file.write("openssl_conf = init\n[init]\nssl_conf = ssl\n[ssl]\nsystem_default = defaults\n"
                   "[defaults]\nMinProtocol = TLSv1\nCipherString = DEFAULT@SECLEVEL=0\n");
        file.close();
        // Set before QCoreApplication and qExec, so the TLS library reads the policy on its first
        // use.
        qputenv("OPENSSL_CONF", QFile::encodeName(policy));
    }
    QCoreApplication app(argc, argv);
    TestBoundedHttpReply test;
    // Records this source file's folder, so test data can be found relative to the source.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boundedhttpreply.moc"
