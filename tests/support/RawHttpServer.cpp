/*
 * Answers plain TCP connections on the loopback address with fixed bytes once a request head has
 * arrived.
 */
#include "RawHttpServer.h"

#include <QTcpSocket>

RawHttpServer::RawHttpServer(const QByteArray& answer, bool keepOpen) : m_answer(answer), m_keepOpen(keepOpen)
{
    // Port 0 lets the system pick a free port, which url() reads back.
    listen(QHostAddress::LocalHost, 0);
}

QString RawHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()) + path;
}

void RawHttpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The bytes read so far are held in the socket's "head" property until the blank line that
    // ends a head arrives.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        const QByteArray head = socket->property("head").toByteArray() + socket->read(64 * 1024);
        socket->setProperty("head", head);
        // The "answered" flag stays set, so a kept-open connection is answered, and counted, once
        // only.
        if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);
        ++m_requests;
        socket->write(m_answer);
        // Data already written is still sent before the connection closes.
        if (!m_keepOpen)
            socket->disconnectFromHost();
    });
}
