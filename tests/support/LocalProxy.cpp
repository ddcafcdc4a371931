/*
 * Acts as a forward HTTP proxy on a loopback port for tests. onHead gathers a client's head,
 * records its request line in m_lines and checks it; a CONNECT opens a tunnel to the named host
 * and port, answered 200 once the upstream connects, and any other request must name an absolute
 * http URL with a port and is sent upstream in origin form. From then on relay copies bytes both
 * ways, and a close on either side closes the other. A nonzero m_tunnelPort limits CONNECT to that
 * port.
 */
#include "LocalProxy.h"

#include <QTcpSocket>
#include <QUrl>

namespace {
constexpr int kMaxHead = 64 * 1024;
} // namespace

LocalProxy::LocalProxy(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalProxy::onConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString LocalProxy::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LocalProxy::onConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { onHead(client); });
    }
}

void LocalProxy::onHead(QTcpSocket* client)
{
    // The head gathers across readyRead calls in the socket's "head" property, at most 64 KiB read
    // per call; one that reaches 64 KiB without a blank line is aborted.
    QByteArray head = client->property("head").toByteArray() + client->read(kMaxHead);
    client->setProperty("head", head);
    const int end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() >= kMaxHead)
            client->abort();
        return;
    }
    // With onHead detached, any bytes after the head stay in the socket until relay takes them.
    client->disconnect(this);
    const QByteArray line = head.left(head.indexOf("\r\n"));
    m_lines << line;
    const QList<QByteArray> words = line.split(' ');
    const bool tunnel = words.value(0) == "CONNECT";
    QUrl target = tunnel ? QUrl(QStringLiteral("//") + QString::fromLatin1(words.value(1)))
                         : QUrl(QString::fromLatin1(words.value(1)));
    if (words.size() != 3 || target.host().isEmpty() || target.port() <= 0
        || (!tunnel && target.scheme() != QLatin1String("http"))) {
        client->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    if (tunnel && m_tunnelPort != 0 && target.port() != m_tunnelPort) {
        client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    // The upstream socket is a child of the client, so it is destroyed with it.
    auto* upstream = new QTcpSocket(client);
    // What goes on once connected: for a tunnel whatever came after the CONNECT head, for a request the same
    // request in origin form.
    QByteArray onward = head.mid(end + 4);
    if (!tunnel) {
        QByteArray path = target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (path.isEmpty())
            path = "/";
        onward = words.at(0) + ' ' + path + ' ' + words.at(2) + head.mid(line.size(), end + 4 - line.size()) + onward;
    }
    connect(upstream, &QTcpSocket::connected, client, [client, upstream, tunnel, onward] {
        if (tunnel)
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        upstream->write(onward);
        relay(client, upstream);
        relay(upstream, client);
    });
    // A failed upstream connection closes the client without an answer.
    connect(upstream, &QTcpSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
    upstream->connectToHost(target.host(), quint16(target.port()));
}

void LocalProxy::relay(QTcpSocket* from, QTcpSocket* to)
{
    connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
    connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
    // Bytes already buffered when the relay starts, such as those the client sent after its head,
    // are passed on at once.
    if (from->bytesAvailable() > 0)
        to->write(from->readAll());
}
