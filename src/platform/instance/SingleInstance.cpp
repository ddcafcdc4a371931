#include "platform/instance/SingleInstance.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A message is a 32-bit big-endian byte count and that many bytes of UTF-8.
constexpr int kHeaderBytes = 4;
// A peer that connects and sends nothing is dropped after this long.
constexpr int kPeerTimeoutMs = 5000;

QString instanceName(const QString& key)
{
    // Per user: two users of one machine each run their own copy.
    QString safe = key;
    for (QChar& c : safe) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return safe + QLatin1Char('-') + QString::number(::getuid());
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_key(key), m_socketName(instanceName(key))
{
    const QByteArray lockPath = QFile::encodeName(QDir::temp().filePath(m_socketName + QStringLiteral(".lock")));
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0) {
        qWarning() << "single instance: the lock file cannot be opened; running without the check";
        return;
    }
    int locked = -1;
    do {
        locked = ::flock(m_lockFd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        m_running = errno == EWOULDBLOCK;
        if (!m_running)
            qWarning() << "single instance: the lock file cannot be locked; running without the check";
        ::close(m_lockFd);
        m_lockFd = -1;
        return;
    }
    // The lock is ours, so a socket of that name is a leftover of a copy that died.
    QLocalServer::removeServer(m_socketName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketName)) {
        qWarning() << "single instance: cannot listen:" << m_server->errorString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    // Closing the file lets the lock go; the file itself stays for the next copy.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The time limit goes with the socket: a peer that hands its message over and leaves leaves no timer.
        auto* limit = new QTimer(socket);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, socket, &QLocalSocket::abort);
        limit->start(kPeerTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < kHeaderBytes)
                return;
            QByteArray header = socket->peek(kHeaderBytes);
            QDataStream in(header);
            quint32 length = 0;
            in >> length;
            if (length > quint32(kMaxMessageBytes)) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < kHeaderBytes + qint64(length))
                return;
            socket->read(kHeaderBytes);
            const QString message = QString::fromUtf8(socket->read(length));
            socket->disconnectFromServer();
            emit messageReceived(message);
        });
    }
}

bool SingleInstance::sendMessage(const QString& message, int timeoutMs) const
{
    const QByteArray text = message.toUtf8().left(kMaxMessageBytes);
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray packet;
    QDataStream out(&packet, QIODevice::WriteOnly);
    out << quint32(text.size());
    packet.append(text);
    socket.write(packet);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}
