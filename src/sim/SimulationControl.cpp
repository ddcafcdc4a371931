/*
 * Serves the simulation socket: each client's complete lines are read as requests, handled one by
 * one, and answered with one line each. A plug or unplug request goes to plugSimulated or
 * unplugSimulated, and a successful plug emits devicePlugged with the product id so the device
 * layer hears of the new device. No client can connect until listen has succeeded.
 */
#include "sim/SimulationControl.h"

#include "common/DeviceIds.h"
#include "sim/SimulationSetup.h"
#include "sim/SimulationSocket.h"

#include <QDebug>
#include <QLocalSocket>

namespace {

// A request is a verb and a type name: anything longer is not one.
constexpr qint64 kMaxRequestBytes = 256;

} // namespace

SimulationControl::SimulationControl(QObject* parent)
    : QObject(parent)
{
    // Only the user who runs the program may connect to the socket.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting clients, so the loop takes every
        // pending socket.
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
            // The socket is deleted once its client leaves, so a finished client leaves nothing
            // behind.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

SimulationControl::~SimulationControl() = default;

QString SimulationControl::socketPath() const
{
    return simulationSocketPath();
}

bool SimulationControl::listen(QString* error)
{
    // A socket left by a run that ended (or crashed) is taken over; a run still listening keeps its own.
    QLocalSocket probe;
    probe.connectToServer(socketPath());
    // A server that answers within 200 ms means another run is alive, and its socket is left
    // alone.
    if (probe.waitForConnected(200)) {
        if (error)
            *error = QStringLiteral("another simulated run listens on %1").arg(socketPath());
        return false;
    }
    // Removes a stale socket file; without this, listen would fail on the name a dead run left
    // behind.
    QLocalServer::removeServer(socketPath());
    if (!m_server.listen(socketPath())) {
        if (error)
            *error = m_server.errorString();
        return false;
    }
    return true;
}

void SimulationControl::serve(QLocalSocket* socket)
{
    // Only complete lines are handled; a partial line stays buffered until a later readyRead
    // completes it.
    while (socket->canReadLine()) {
        const QString request = QString::fromUtf8(socket->readLine(kMaxRequestBytes)).trimmed();
        socket->write(handle(request).toUtf8() + '\n');
    }
    // A buffered partial line longer than 256 bytes can never become a request, so the client is
    // told why and dropped.
    if (socket->bytesAvailable() > kMaxRequestBytes) {
        socket->write("error the request is too long\n");
        socket->disconnectFromServer();
    }
}

QString SimulationControl::handle(const QString& request)
{
    // For "PLUG  TYPE", SectionSkipEmpty skips the doubled blank, giving verb "plug" (lowered) and
    // type "TYPE" as written.
    const QString verb = request.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toLower();
    const QString type = request.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty);
    QString why;
    if (verb == QLatin1String("list"))
        return QStringLiteral("ok %1").arg(pluggedSimulated().join(QLatin1Char(' '))).trimmed();
    if (verb == QLatin1String("plug") && !type.isEmpty()) {
        quint16 pid = 0;
        if (!plugSimulated(type, &why, &pid))
            return QStringLiteral("error ") + why;
        qInfo().noquote() << "[Info] simulation: plugged" << type;
        emit devicePlugged(pid);
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("unplug") && !type.isEmpty()) {
        if (!unplugSimulated(type, &why))
            return QStringLiteral("error ") + why;
        qInfo().noquote() << "[Info] simulation: unplugged" << type;
        return QStringLiteral("ok");
    }
    // Echoes at most 64 characters of the request, so the answer stays short.
    return QStringLiteral("error unknown request \"%1\" (plug TYPE, unplug TYPE, list)").arg(request.left(64));
}
