/*
 * Runs one firmware update at a time through an external update program. stateUpdateFirm clears
 * leftovers, opens a local TCP server, writes a one-time token file and starts the program
 * elevated with that file's path. server_New_Connect holds each incoming socket as a candidate,
 * and readProof accepts the first whose first line proves the token, refuses the rest, closes the
 * listener and sends the job line. readData then turns status bytes into sigProgress and a result,
 * and every ending (a result, either deadline, a dropped connection) goes through finish and
 * releaseServer. The static counters are shared by every instance and drive
 * FirmwareUpdateActivity's runningChanged.
 */
#include "update/FUpdateGFirmWare.h"

#include "common/AnalyticsEvents.h"
#include "common/AppServices.h"
#include "common/ProgramFolders.h"
#include "online/DownloadFault.h"
#include "platform/process/ProcessControl.h"
#include "platform/sys/PlatformTime.h"

#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

const QString FUpdateGFirmWare::kProgramName = QStringLiteral("Tessaly");
// Counts instances that hold a server: raised in stateUpdateFirm, lowered in releaseServer, so
// only the 0→1 and 1→0 steps emit runningChanged.
int FUpdateGFirmWare::s_running = 0;
// Only starts that got as far as creating the server count; a held flash lock, a leftover that
// would not end or an unwritten token file leave it unchanged.
int FUpdateGFirmWare::s_started = 0;

namespace {

// Every event goes under the same two category names; only the label differs.
void sendEvent(const char* label)
{
    AppServices::instance()->sendEvent(QLatin1String(AnalyticsEvents::kDeviceFirmware),
                                       QLatin1String(AnalyticsEvents::kFirmwareUpdate), QLatin1String(label));
}

} // namespace

FirmwareUpdateActivity* FirmwareUpdateActivity::instance()
{
    // Function-local static, built on first use and shared by every updater.
    static FirmwareUpdateActivity activity;
    return &activity;
}

FUpdateGFirmWare::FUpdateGFirmWare(QObject* parent)
    : QObject(parent)
    , m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    // Acts only while a server exists and no socket has proved itself, so a timeout queued just
    // after readProof accepted the program does nothing.
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (!m_server || m_socket)
            return;
        qDebug() << "update program did not connect in time";
        m_failureText = tr("The firmware update program did not answer");
        finish(UpdateProtocol::Failed);
    });
    m_updateDeadline = new QTimer(this);
    m_updateDeadline->setSingleShot(true);
    // Restarted by readData on every chunk from the proved socket; the m_server check makes a
    // timeout queued after finish a no-op.
    connect(m_updateDeadline, &QTimer::timeout, this, [this] {
        if (!m_server)
            return;
        qDebug() << "[Error] the update program sent nothing for" << m_updateDeadlineMs << "ms: it is ended";
        m_failureText = tr("The firmware update program stopped answering: please re-plug the device and try again");
        finish(UpdateProtocol::Failed);
    });
}

FUpdateGFirmWare::~FUpdateGFirmWare()
{
    releaseServer();
}

void FUpdateGFirmWare::setConnectDeadline(int ms)
{
    // Zero or a negative value restores the default: setConnectDeadline(0) gives 30000 ms.
    m_deadlineMs = ms > 0 ? ms : kConnectDeadlineMs;
}

void FUpdateGFirmWare::setUpdateDeadline(int ms)
{
    m_updateDeadlineMs = ms > 0 ? ms : kUpdateDeadlineMs;
}

void FUpdateGFirmWare::setDownloadUrl(QString url)
{
    m_downloadUrl = url;
}

qint64 FUpdateGFirmWare::findProcessId(const QString& name)
{
    const qint64 id = Platform::findProcessId(name);
    qDebug() << "processID:" << id;
    return id;
}

bool FUpdateGFirmWare::killProcess(qint64 processId)
{
    return Platform::killProcess(processId);
}

bool FUpdateGFirmWare::anyRunning()
{
    return s_running > 0;
}

int FUpdateGFirmWare::updatesStarted()
{
    return s_started;
}

// A lookup of 0 means nothing is left and a kill reported as done is trusted without a second
// lookup; otherwise it sleeps and retries, so with 3 rounds and 500 ms it gives up after three
// failed kills and 1.5 s of sleep.
bool FUpdateGFirmWare::Sorrel(const QString& name)
{
    for (int round = 0; round < kEndRounds; ++round) {
        const qint64 id = findProcessId(name);
        if (id == 0)
            return true;
        qDebug() << "getprocesspid success";
        qDebug() << "mProcessId:" << id;
        if (killProcess(id))
            return true;
        qDebug() << "killProcess error";
        Platform::sleepMs(kEndRetryMs);
    }
    return false;
}

void FUpdateGFirmWare::stateUpdateFirm(QString type)
{
    // One update at a time: the pages start one and wait for its result.
    if (m_server) {
        qDebug() << "an update is running; ignored:" << type;
        return;
    }
    // Cleared before any check so a failure text always belongs to this run.
    m_failureText.clear();
    // An update program still writing to a device (one of an earlier run of Corvane) is never ended: the device
    // would stay in its bootloader. The user waits for it instead.
    if (UpdateProtocol::flashLockHeld()) {
        qDebug() << "[Error] an update program is still flashing a device:" << UpdateProtocol::flashLockPath();
        failStart(tr("A firmware update is still being written to a device: please wait until it has ended, then try again"));
        return;
    }
    if (!Sorrel(kProgramName)) {
        qDebug() << "Sorrel error";
        failStart(tr("The firmware update program of an earlier update is still running and cannot be ended"));
        return;
    }
    mouseType = type;
    qDebug() << "device:" << mouseType;
    // Fresh parser state and no sockets from an earlier run, so nothing of a previous update's
    // stream is read.
    m_reader = UpdateProtocol::StatusReader();
    m_socket = nullptr;
    m_clients.clear();
    m_candidates.clear();
    // A token for this run alone: only the program started now can read it.
    m_token = UpdateProtocol::newToken();
    m_tokenFile = UpdateProtocol::writeTokenFile(m_token);
    if (m_tokenFile.isEmpty()) {
        qDebug() << "[Error] the update program's token could not be written";
        failStart(tr("The firmware update program could not be started"));
        return;
    }

    // From here s_running counts this update, so every later failure path must pass through
    // releaseServer to lower it again, as both failures below do.
    m_server = new QTcpServer(this);
    ++s_started;
    if (s_running++ == 0)
        emit FirmwareUpdateActivity::instance()->runningChanged(true);
    connect(m_server, &QTcpServer::newConnection, this, &FUpdateGFirmWare::server_New_Connect);
    if (!startListen()) {
        // Tessaly could never connect: start nothing and tell the page.
        const bool taken = m_server->serverError() == QAbstractSocket::AddressInUseError;
        releaseServer();
        failStart(taken ? tr("The firmware update cannot start: port %1 of this computer is used by another program")
                              .arg(UpdateProtocol::port())
                        : tr("The firmware update program could not be started"));
        return;
    }
    if (!startUpdateProgram())
        return;
    // The connect deadline starts only once the program was launched.
    m_deadline->start(m_deadlineMs);
}

bool FUpdateGFirmWare::startListen()
{
    if (m_server->listen(QHostAddress::LocalHost, UpdateProtocol::port())) {
        qDebug() << "listening client";
        return true;
    }
    qDebug() << "error listen" << m_server->errorString();
    return false;
}

bool FUpdateGFirmWare::startUpdateProgram()
{
    const QString path = ProgramFolders::programFolder() + QLatin1Char('/') + kProgramName;
    qDebug() << "szPath:" << path;
    qint64 pid = 0;
    const Platform::StartError error =
        Platform::processLauncher()->startElevated(
            path, {QStringLiteral("-log"), QLatin1String(UpdateProtocol::kTokenFileArgument), m_tokenFile}, &pid);
    if (error == Platform::StartError::None) {
        // Nobody waits for Tessaly: its end is collected in the background.
        Platform::processLauncher()->release(pid);
        return true;
    }
    failStart(tr("The firmware update program could not be started"));
    releaseServer();
    // Each known start error gets its own log line and analytics label; any other value only
    // fails.
    switch (error) {
    case Platform::StartError::PathNotFound:
        qDebug() << "error path not found";
        sendEvent(AnalyticsEvents::kPathFail);
        break;
    case Platform::StartError::AccessDenied:
        qDebug() << "error access denied";
        sendEvent(AnalyticsEvents::kAccessFail);
        break;
    case Platform::StartError::FileNotFound:
        qDebug() << "error file not found";
        sendEvent(AnalyticsEvents::kFileFail);
        break;
    case Platform::StartError::Declined:
        qDebug() << "error_cancelled";
        sendEvent(AnalyticsEvents::kCancelledFail);
        break;
    default:
        break;
    }
    return false;
}

void FUpdateGFirmWare::server_New_Connect()
{
    if (!m_server)
        return;
    // Drains every pending connection, since one newConnection may stand for several.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // The program has proved itself: no other peer gets a job or is heard.
        if (m_socket) {
            refuse(socket, "a further connection");
            continue;
        }
        // With kMaxCandidates 8, a ninth unproved connection is refused before it can send
        // anything.
        if (m_candidates.size() >= kMaxCandidates) {
            refuse(socket, "too many connections that have not proved themselves");
            continue;
        }
        // Heard only until its first line: the token, or it is refused.
        m_candidates.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readProof(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Only a socket still waiting as a candidate is deleted here; readProof takes it out
            // of the map before accepting or refusing it.
            if (m_candidates.remove(socket))
                socket->deleteLater();
        });
    }
}

void FUpdateGFirmWare::refuse(QTcpSocket* socket, const char* why)
{
    qDebug().noquote() << "[Error] update connection refused (" + QLatin1String(why) + "):"
                       << socket->peerAddress().toString() << socket->peerPort();
    // Cut off first so the abort's disconnected signal reaches neither the candidate handler nor
    // disConnected.
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void FUpdateGFirmWare::readProof(QTcpSocket* socket)
{
    if (!m_server || m_socket || !m_candidates.contains(socket))
        return;
    // A reference into the map: bytes accumulate across readyRead calls.
    QByteArray& line = m_candidates[socket];
    // Reads at most the room left, so the line never exceeds kMaxProofLine; with a limit of 64 and
    // 50 bytes held, at most 14 more are read.
    line += socket->read(UpdateProtocol::kMaxProofLine - line.size());
    // It waits only while there is no newline and room remains; a full buffer without one is
    // judged as it stands.
    if (!line.contains('\n') && line.size() < UpdateProtocol::kMaxProofLine)
        return; // the rest of the first line is on its way
    const bool proved = UpdateProtocol::provesToken(line, m_token);
    m_candidates.remove(socket);
    if (!proved) {
        refuse(socket, "no token of the update program");
        return;
    }
    // The program started for this update: it alone gets the job, and the token is spent.
    disconnect(socket, nullptr, this, nullptr);
    // erase returns the next entry, so refusing every other candidate also empties the map.
    for (auto it = m_candidates.begin(); it != m_candidates.end(); it = m_candidates.erase(it))
        refuse(it.key(), "the update program has connected");
    // The token file is removed and the listener closed at once: the token cannot be read again
    // and no further connection arrives.
    dropTokenFile();
    m_deadline->stop();
    m_server->close();
    m_socket = socket;
    m_clients.append(socket);
    qDebug() << "connect:" << socket;
    // The silence deadline takes over from the connect deadline at the proof.
    m_updateDeadline->start(m_updateDeadlineMs);
    writeStartLine();
    connect(socket, &QTcpSocket::readyRead, this, &FUpdateGFirmWare::readData);
    connect(socket, &QTcpSocket::disconnected, this, &FUpdateGFirmWare::disConnected);
    // Whatever came after the proof line is no status message: the job was not sent yet.
    socket->readAll();
}

void FUpdateGFirmWare::dropTokenFile()
{
    if (!m_tokenFile.isEmpty())
        QFile::remove(m_tokenFile);
    m_tokenFile.clear();
}

void FUpdateGFirmWare::writeStartLine()
{
    const QByteArray line =
        UpdateProtocol::jobLine(mouseType, AppServices::instance()->getLanguage(), m_downloadUrl);
    m_reader.expectEcho(line);
    m_socket->write(line);
    // Blocks the GUI thread for up to kWriteWaitMs (30 s); the outcome is only logged and does not
    // end the update.
    if (m_socket->waitForBytesWritten(kWriteWaitMs))
        qDebug() << "write success";
    else
        qDebug() << "write error";
}

void FUpdateGFirmWare::readData()
{
    for (const QPointer<QTcpSocket>& socket : m_clients) {
        // After the end nothing counts, whatever is still in flight.
        if (!m_server)
            return;
        // Entries are QPointers and become null once their socket is deleted.
        if (!socket)
            continue;
        const QByteArray bytes = socket->readAll();
        if (bytes.isEmpty())
            continue;
        qDebug() << "buffer:" << bytes.size();
        // Tessaly is alive and at work: the deadline counts its silence, never the length of a flash.
        if (socket == m_socket)
            m_updateDeadline->start(m_updateDeadlineMs);
        const QString peer = socket->peerAddress().toString();
        // Logged only when the peer changes, not for every chunk.
        if (peer != m_lastPeer) {
            m_lastPeer = peer;
            qDebug() << "Ip:" << peer;
        }
        const UpdateProtocol::StatusReader::Reading reading = m_reader.read(bytes);
        for (const auto& step : reading.progress)
            emit sigProgress(step.first, step.second);
        qDebug().noquote() << "[Info] " + reading.text;
        // Only refines the failure text; the result stays Failed.
        if (reading.result == UpdateProtocol::Failed && UpdateProtocol::namesSeveralDevices(reading.text))
            m_failureText = tr("More than one device of this model is connected: connect only the device to update, then try again");
        if (reading.result == UpdateProtocol::DownloadFailed) {
            // Why, when the update program told it: the page says it in place of a bare failure.
            const QString reason = DownloadFault::reason(DownloadFault::fromWord(reading.reason));
            if (!reason.isEmpty())
                m_failureText = tr("The firmware could not be downloaded: %1").arg(reason);
        }
        // Any result other than NoResult ends the update, with the failure text above already set
        // when finish emits it.
        if (reading.result != UpdateProtocol::NoResult)
            finish(reading.result);
    }
}

void FUpdateGFirmWare::disConnected()
{
    qDebug() << "disconnected";
    // Walked backwards so removeAt does not shift entries not yet visited.
    for (int i = m_clients.size() - 1; i >= 0; --i) {
        if (!m_clients.at(i) || m_clients.at(i)->state() != QAbstractSocket::ConnectedState)
            m_clients.removeAt(i);
    }
    // A drop before any result counts as failed; after finish m_server is null and nothing is sent
    // twice.
    if (m_server)
        finish(UpdateProtocol::Failed);
    if (m_socket)
        disconnect(m_socket, &QTcpSocket::readyRead, this, &FUpdateGFirmWare::readData);
}

void FUpdateGFirmWare::finish(int result)
{
    // Both timers stop before the result is sent, then the program is ended and the server
    // released.
    m_deadline->stop();
    m_updateDeadline->stop();
    emit sigUpdateRequest(result);
    endProgram();
    sendEvent(AnalyticsEvents::kSuccess);
    releaseServer();
    // Only Failed also shows the generic tip; other results do not.
    if (result == UpdateProtocol::Failed)
        AppServices::instance()->showTips(AppServices::TipFail, tr("updateFirm fail"));
}

void FUpdateGFirmWare::failStart(const QString& reason)
{
    m_failureText = reason;
    emit sigUpdateRequest(UpdateProtocol::Failed);
}

void FUpdateGFirmWare::endProgram()
{
    // The first lookup feeds the kill; if the kill fails, a second lookup of 0 means the process
    // already went, and only one still running leads to kKillFail and Sorrel's rounds.
    if (killProcess(findProcessId(kProgramName)))
        return;
    // Already gone counts as ended; one that would not go gets more rounds.
    if (findProcessId(kProgramName) == 0)
        return;
    sendEvent(AnalyticsEvents::kKillFail);
    if (!Sorrel(kProgramName))
        qDebug() << "Sorrel error";
}

void FUpdateGFirmWare::releaseServer()
{
    if (!m_server)
        return;
    QTcpServer* server = m_server;
    // Nulled before anything else so every handler that checks m_server treats the update as
    // ended, and a second call returns at once, keeping s_running lowered once per server.
    m_server = nullptr;
    server->close();
    server->deleteLater();
    dropTokenFile();
    m_token.clear();
    // Unproved sockets are aborted and deleted; erase advances the loop.
    for (auto it = m_candidates.begin(); it != m_candidates.end(); it = m_candidates.erase(it)) {
        disconnect(it.key(), nullptr, this, nullptr);
        it.key()->abort();
        it.key()->deleteLater();
    }
    // Proved clients are only cut off from this object's slots, so nothing they send later counts.
    for (const QPointer<QTcpSocket>& socket : m_clients) {
        if (socket)
            disconnect(socket, nullptr, this, nullptr);
    }
    // Pairs with the raise in stateUpdateFirm.
    if (--s_running == 0)
        emit FirmwareUpdateActivity::instance()->runningChanged(false);
}

void FUpdateGFirmWare::slot_progress(int value, int totleValue)
{
    // Only logs the values.
    qDebug() << "value:" << value << "totleValue:" << totleValue;
}
