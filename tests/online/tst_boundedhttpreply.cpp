#include "LocalHttpServer.h"
#include "TestWait.h"

#include "online/BoundedNetworkManager.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QtTest>

namespace {

// A certificate of its own for 127.0.0.1, signed by itself: no system trusts it.
const char kCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDHDCCAgSgAwIBAgIUTcjhG+59keyVnZhI1GNJJ71HyzEwDQYJKoZIhvcNAQEL\n"
    "BQAwFDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMjIyMjAyOVoYDzIxMjYx\n"
    "MTE4MjIyMDI5WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwggEiMA0GCSqGSIb3DQEB\n"
    "AQUAA4IBDwAwggEKAoIBAQCXu2oelfN5GBeyXGTCexFE0lwMXLDlyPKoAjGBFFNb\n"
    "Pw7PlELlRPzKH/jUtLHnbQovKm6ETn7Ab6CFdDGjyeAvgGbfq/J2Bt15tXeLCkYh\n"
    "1NLdiCNxFxyP+2aRXdPuMhtk+nr3NVjMWdVpp6QsN+GYOcVZMCX8WqUdmXhS8uDe\n"
    "yQHRWamYWw3N2llXcnS5pMqwn/emnv6UMUlVIgNkLnt8U/ek/Cwjmg1DhSCJculg\n"
    "I+smnSKiSN6/lu3bM6tG7Oe791ROEgni5rCJBPFES8xpVRGKT6K5Rqy48srMGBrE\n"
    "j3r7wHtiqe8d/VNvh2plL53nQLVVKXl2ln2oai7YYgQbAgMBAAGjZDBiMB0GA1Ud\n"
    "DgQWBBRwQ+sXEaC5+UwdOJfUxPB4XrhZAzAfBgNVHSMEGDAWgBRwQ+sXEaC5+Uwd\n"
    "OJfUxPB4XrhZAzAPBgNVHRMBAf8EBTADAQH/MA8GA1UdEQQIMAaHBH8AAAEwDQYJ\n"
    "KoZIhvcNAQELBQADggEBAHlqxqpmhMwbIqMiDzXWq2DicOTrtACk0IgYSNlE5Lil\n"
    "pMRPQcdmaXSj0JyB1gZ7yMap4JelesSnzPRvp/fF86FZzXGXE6NmVXq3MSpxXf1m\n"
    "T067aMvPJYoQgx8a3cKMyxa+4msKA/3rRy0j1KPGR6/zRzUAU5FlrngAPKFaM2nz\n"
    "lslf3vVcgexS5SprFxGjmY5WkdEMmYw0qvcMdRhB6lMRk8qXg6P36CKb6wx4ENPR\n"
    "GNSnZlETn+FIVDQVmXChGiwPa9Y7GrwUcfnbduSb3uS+E8NkyTLlDmQyZ+KPqpej\n"
    "5zU9jWlrPoc9D9W+wjV9L9K/kHN8ZmMjSRWlP+q6FwY=\n"
    "-----END CERTIFICATE-----\n";
const char kKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvgIBADANBgkqhkiG9w0BAQEFAASCBKgwggSkAgEAAoIBAQCXu2oelfN5GBey\n"
    "XGTCexFE0lwMXLDlyPKoAjGBFFNbPw7PlELlRPzKH/jUtLHnbQovKm6ETn7Ab6CF\n"
    "dDGjyeAvgGbfq/J2Bt15tXeLCkYh1NLdiCNxFxyP+2aRXdPuMhtk+nr3NVjMWdVp\n"
    "p6QsN+GYOcVZMCX8WqUdmXhS8uDeyQHRWamYWw3N2llXcnS5pMqwn/emnv6UMUlV\n"
    "IgNkLnt8U/ek/Cwjmg1DhSCJculgI+smnSKiSN6/lu3bM6tG7Oe791ROEgni5rCJ\n"
    "BPFES8xpVRGKT6K5Rqy48srMGBrEj3r7wHtiqe8d/VNvh2plL53nQLVVKXl2ln2o\n"
    "ai7YYgQbAgMBAAECggEARQnZ9bO99hXfxmCi2hi8GUfr6RYNyWge/RIOa1CPwv9U\n"
    "ol+v9njm2qMkicf0ALyM+zv/0ESVCMNh0wc1BPT4hDSU2mX26vwhrtzCWWnh0kfv\n"
    "cCwfEDh3Xw4BM9hw8zsqWs5bv/qufkDLyYilOxdsFuMGaBfv2Lx3z5mCdZ+ccNFq\n"
    "PPbZBlmu38wRSA5lmF3awVs7misJk3lnoy0aBzcX8/oMfkDX8Fh8Cwvu9pDOeMGZ\n"
    "enA0sT6uDErHvYJGYODmgdLeIo2YvtZL+PYaH2z++RwFTnLWAN13ABsdoQ5ghY/G\n"
    "S62rvRFzJltrer0hCrspmBeptYMgI6CaXpLb1NKxFQKBgQDSbDSIHIwfJW3Fd31c\n"
    "keiJGgOHO8MCgySN4U1MgNScSDY6acppoC1XsbbWeodtPOPlaP49nVlvCe/QZ2VZ\n"
    "DQM5tEKnEZI1Y/hRrZVnarkoeoTruYavF9GY997lTW6k/RqnE9cSYDrLPzWI32wZ\n"
    "BhsZtrz0odgjA+fdDw+iaQwGVQKBgQC4mNsg2L0wgCk6TWSae0w6y7jixkriJf9M\n"
    "0SoymWy5G2rKKXNbJgVJcP6D7xjoYp+0UgPPXBqjRonuG6RtbBF1lhAmbDRA/Tl5\n"
    "P97tjkF2K3C3vTfzoQP2aP2Pg8C3VI+Z7F4el8FnZI9HF1ClN8a85lV5CA/BdA/v\n"
    "E8GozFLwrwKBgHofus1UZC6fdnoow2U6eY84vdt6389RdaGypT5Fdx/M+Uwloghz\n"
    "ol1HEyqfqoHH2SyIJyZzcDh1t+1oVPW+C6Ut7ZExLX43KyOcbx26XwQTN5nn7zcn\n"
    "x8nT8lV6/0BadWGKrkRH/VeAs/1gTkintorR+BCy7dJErgkqeJR2CziRAoGBAIFr\n"
    "ydZRnvLuJ/mUYUBdyag/RLTZyY6cjU3SJ/+pyaxOKKTsQtBY68P90LO3YoMrAkVu\n"
    "avVq4dIvlmy2PKXq6qLCPzhxDIG0CCOWQDnVTtgGxNRNeXj6HskX+w4vlWHzi2qj\n"
    "aamRRCu1OS7ijcwIOvIdmzdsC3/aW4GHHHO4LT5JAoGBAMBUToFjTgQ+e8r0Agqp\n"
    "ILi8rtO0KN3zGyUV80xbdsZ/+gsQb196M2rS1aBvQpvB8B04uHG5VAjqjfXp8mjN\n"
    "wb9G6ULoosf4js62zQmCdj720ToB1J3kglL1hd40SoNHAGvFThYFpubR3TEcrbhJ\n"
    "h4uFWgg02aaX8p/6ilaZsMJK\n"
    "-----END PRIVATE KEY-----\n";

// Answers every connection with TLS and "hello" once a request's head came.
class TlsServer : public QTcpServer
{
public:
    TlsServer() { listen(QHostAddress::LocalHost, 0); }
    int requests = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(QSslCertificate(QByteArray(kCertificate)));
        socket->setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Rsa));
        auto* head = new QByteArray;
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, head] {
            *head += socket->readAll();
            if (head->contains("\r\n\r\n")) {
                ++requests;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
                socket->disconnectFromHost();
            }
        });
        connect(socket, &QObject::destroyed, [head] { delete head; });
        socket->startServerEncryption();
    }
};

} // namespace

// The one HTTP exchange every client makes: what it asks, what it refuses before asking, how it ends.
class TestBoundedHttpReply : public QObject
{
    Q_OBJECT
private slots:
    void asksForNoCompression();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void errorStatusKeepsItsBody();
    void readerSetsThePace();
    void abortEndsAtOnce();
    void tlsTrustsWhatTheSystemTrusts();
};

void TestBoundedHttpReply::asksForNoCompression()
{
    LocalHttpServer server;
    server.scriptJson("/v1/x", "{\"code\":0}");
    BoundedNetworkManager manager;
    QNetworkRequest request(QUrl(server.url("/v1/x?a=1&b=%20")));
    // What Qt asks for unless told: compressed answers. Never here.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    request.setRawHeader("lang", "zh");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = manager.post(request, QByteArray("{\"a\":1}"));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    WAIT_COMPARE(finished.count(), 1);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(reply->readAll(), QByteArray("{\"code\":0}"));
    const LocalHttpServer::Request& asked = server.requests().value(0);
    QCOMPARE(asked.method, QByteArray("POST"));
    QCOMPARE(asked.path, QByteArray("/v1/x?a=1&b=%20"));
    QCOMPARE(asked.header("Accept-Encoding"), QByteArray("identity"));
    QCOMPARE(asked.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
    QCOMPARE(asked.header("Connection"), QByteArray("close"));
    QCOMPARE(asked.header("User-Agent"), QByteArray("Mozilla/5.0"));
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
    QTest::addColumn<int>("error");
    QTest::newRow("a local file") << "file:///etc/hostname" << QByteArray() << int(QNetworkReply::ProtocolUnknownError);
    QTest::newRow("another scheme") << "ftp://127.0.0.1/f" << QByteArray() << int(QNetworkReply::ProtocolUnknownError);
    QTest::newRow("no host") << "http:///f" << QByteArray() << int(QNetworkReply::HostNotFoundError);
    QTest::newRow("a header with a line break")
        << "SERVER" << QByteArray("tok\r\nX-Injected: 1") << int(QNetworkReply::ProtocolInvalidOperationError);
}

// Nothing is reported from within the call that made the reply; the one end comes from the event loop.
void TestBoundedHttpReply::refusedBeforeAnythingIsSent()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, header);
    QFETCH(int, error);
    LocalHttpServer server;
    server.scriptJson("/f", "{}");
    BoundedNetworkManager manager;
    QNetworkRequest request(QUrl(address == QLatin1String("SERVER") ? server.url("/f") : address));
    if (!header.isEmpty())
        request.setRawHeader("Authorization", header);
    QNetworkReply* reply = manager.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QSignalSpy errors(reply, &QNetworkReply::errorOccurred);
    QCOMPARE(finished.count(), 0);
    WAIT_COMPARE(finished.count(), 1);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(int(reply->error()), error);
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
    QVERIFY(server.requests().isEmpty());
    reply->deleteLater();
}

void TestBoundedHttpReply::errorStatusKeepsItsBody()
{
    LocalHttpServer server;
    LocalHttpServer::Reply missing;
    missing.status = 404;
    missing.body = "<html>gone</html>";
    server.script("/f", missing);
    BoundedNetworkManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.url("/f"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    WAIT_COMPARE(finished.count(), 1);
    // As Qt's own replies report it: the error, the status and the page.
    QCOMPARE(reply->error(), QNetworkReply::ContentNotFoundError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    QCOMPARE(reply->readAll(), missing.body);
    reply->deleteLater();
}

// What the reader leaves unread stays in the network, not in memory; read, it all comes.
void TestBoundedHttpReply::readerSetsThePace()
{
    LocalHttpServer server;
    LocalHttpServer::Reply big;
    big.body = QByteArray(8 * 1024 * 1024, 'x');
    server.script("/big", big);
    BoundedNetworkManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.url("/big"))));
    reply->setReadBufferSize(32 * 1024);
    QSignalSpy ready(reply, &QIODevice::readyRead);
    WAIT_VERIFY(ready.count() > 0);
    QTest::qWait(300);
    QVERIFY2(reply->bytesAvailable() <= 64 * 1024, qPrintable(QString::number(reply->bytesAvailable())));
    QVERIFY(!reply->isFinished());
    QByteArray body;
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
    silent.silent = true;
    server.script("/f", silent);
    BoundedNetworkManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.url("/f"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(server.waitForRequests(1));
    reply->abort();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    reply->abort();
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
    reply->deleteLater();
}

void TestBoundedHttpReply::tlsTrustsWhatTheSystemTrusts()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("this Qt has no TLS");
    TlsServer server;
    const QUrl address(QStringLiteral("https://127.0.0.1:%1/f").arg(server.serverPort()));
    BoundedNetworkManager manager;
    QSignalSpy sslErrors(&manager, &QNetworkAccessManager::sslErrors);

    // A certificate no one vouches for: the manager hears why, and the reply fails before any request.
    QNetworkReply* refused = manager.get(QNetworkRequest(address));
    QSignalSpy refusedEnd(refused, &QNetworkReply::finished);
    WAIT_COMPARE(refusedEnd.count(), 1);
    QCOMPARE(refused->error(), QNetworkReply::SslHandshakeFailedError);
    QCOMPARE(sslErrors.count(), 1);
    QCOMPARE(server.requests, 0);

    // The owner may take it anyway, as with Qt's replies.
    connect(&manager, &QNetworkAccessManager::sslErrors, this,
            [](QNetworkReply* reply, const QList<QSslError>&) { reply->ignoreSslErrors(); });
    QNetworkReply* taken = manager.get(QNetworkRequest(address));
    QSignalSpy takenEnd(taken, &QNetworkReply::finished);
    WAIT_COMPARE(takenEnd.count(), 1);
    QCOMPARE(taken->error(), QNetworkReply::NoError);
    QCOMPARE(taken->readAll(), QByteArray("hello"));
    QCOMPARE(server.requests, 1);
}

QTEST_GUILESS_MAIN(TestBoundedHttpReply)
#include "tst_boundedhttpreply.moc"
