#include "TlsTestServer.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>

namespace {

// Yields an empty array when the file cannot be opened, so a missing certificate shows up as a
// failed handshake, not a crash here.
QByteArray certificateFile(const char* name)
{
    QFile file(QStringLiteral(CORVANE_TEST_CERTIFICATES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char* fileOf(TlsTestServer::Certificate certificate)
{
    switch (certificate) {
    case TlsTestServer::Certificate::Trusted: return "trusted.pem";
    case TlsTestServer::Certificate::OtherName: return "other-name.pem";
    case TlsTestServer::Certificate::Expired: return "expired.pem";
    case TlsTestServer::Certificate::SelfSigned: return "self-signed.pem";
    }
    return "";
}

} // namespace

// The certificate is read once here and reused for every connection.
TlsTestServer::TlsTestServer(Certificate certificate, QSsl::SslProtocol protocol)
    : m_certificate(certificateFile(fileOf(certificate)))
    , m_protocol(protocol)
{
    // Port 0 lets the system choose a free port; baseUrl reads it back through serverPort().
    listen(QHostAddress::LocalHost, 0);
}

QString TlsTestServer::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(serverPort());
}

QSslCertificate TlsTestServer::authority()
{
    return QSslCertificate(certificateFile("authority.pem"));
}

QSslConfiguration TlsTestServer::trustingTheAuthority()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({authority()});
    return configuration;
}

void TlsTestServer::incomingConnection(qintptr descriptor)
{
    // Parenting to the server means a socket still open is destroyed with it.
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(QSslKey(certificateFile("key.pem"), QSsl::Rsa));
    socket->setProtocol(m_protocol);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // The head is kept as a socket property because one request may come in several reads;
    // m_lastHead follows the newest socket's partial head.
    connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
        QByteArray& head = m_lastHead;
        // Once answered, later bytes on the socket are ignored and no second reply is written.
        if (socket->property("answered").toBool())
            return;
        head = socket->property("head").toByteArray() + socket->readAll();
        socket->setProperty("head", head);
        // A blank line ends an HTTP head; until it arrives the socket only accumulates.
        if (!head.contains("\r\n\r\n"))
            return;
        socket->setProperty("answered", true);
        ++m_requests;
        socket->write(m_answer);
        socket->disconnectFromHost();
    });
    // Encryption starts only after the handlers are connected, so no decrypted data arrives before
    // readyRead is handled.
    socket->startServerEncryption();
}
