/*
 * Guards one QNetworkReply against unbounded size, time and stalls. limits() picks the limits for
 * a kind from a test override, the built-in defaults and the test environment. watch and watchFile
 * attach a guard that the reply owns. The constructor connects the reply's readyRead,
 * metaDataChanged and finished signals, and starts a single-shot deadline timer and a repeating
 * window timer. readAvailable moves the body into memory or a sink, or drops it. Any breach goes
 * through stop, which records the first failure and aborts the reply; the reply's finished then
 * runs onFinished, which classifies the outcome once and emits finished(). m_done and m_failure
 * make every later handler call return without effect.
 */
#include "online/ReplyGuard.h"

#include "common/WholeFile.h"
#include "online/BoundedHttpReply.h"

#include <QDebug>
#include <QFileDevice>
#include <QHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// A process-wide peak shared by every guard, raised by noteHeld and set back to zero only by
// resetHighestHeld.
qint64 g_highestHeld = 0;

// A function-local table keyed by int(kind); inserting a kind again replaces its earlier override.
QHash<int, ReplyGuard::Limits>& overrides()
{
    static QHash<int, ReplyGuard::Limits> table;
    return table;
}

// "deadlineMs,windowMs" for every kind, in test runs only: a program a test starts cannot be reached otherwise.
bool environmentLimits(ReplyGuard::Limits* limits)
{
    // Only deadline and window are replaced; maxBytes and floorBytes keep the kind's defaults. A
    // value such as "5000" with no comma leaves field 1 empty, its toInt fails, and the defaults
    // stand.
    if (!qEnvironmentVariableIsSet("CORVANE_TEST") || !qEnvironmentVariableIsSet("CORVANE_TRANSFER_LIMITS"))
        return false;
    const QList<QByteArray> fields = qgetenv("CORVANE_TRANSFER_LIMITS").split(',');
    bool deadlineOk = false;
    bool windowOk = false;
    const int deadline = fields.value(0).toInt(&deadlineOk);
    const int window = fields.value(1).toInt(&windowOk);
    // A window of 0 is accepted and turns the progress floor off; "60000,0" gives a one-minute
    // deadline and no floor.
    if (!deadlineOk || !windowOk || deadline <= 0 || window < 0)
        return false;
    limits->deadlineMs = deadline;
    limits->windowMs = window;
    return true;
}

} // namespace

ReplyGuard::Limits ReplyGuard::defaults(Kind kind)
{
    constexpr qint64 MiB = 1024 * 1024;
    // Each entry lists maxBytes, deadlineMs, windowMs and floorBytes in that order. For example,
    // Archive is a 16 MiB cap, a five-minute deadline and 1024 bytes per 30 s window.
    switch (kind) {
    case Kind::Api:
        // The web API's clients keep a time-out per request of their own.
        return {4 * MiB, 0, 0, 1};
    case Kind::Analytics: return {64 * 1024, 30000, 0, 1};
    case Kind::Archive: return {16 * MiB, 5 * 60000, 30000, 1024};
    case Kind::Firmware: return {64 * MiB, 10 * 60000, 30000, 1024};
    case Kind::Installer: return {1024 * MiB, 60 * 60000, 30000, 4096};
    }
    // Reached only by a value outside the enum.
    return {4 * MiB, 60000, 30000, 1};
}

ReplyGuard::Limits ReplyGuard::limits(Kind kind)
{
    // An override wins over the environment as well, and Api never takes the environment's limits.
    if (overrides().contains(int(kind)))
        return overrides().value(int(kind));
    Limits limits = defaults(kind);
    if (kind != Kind::Api)
        environmentLimits(&limits);
    return limits;
}

void ReplyGuard::overrideLimits(Kind kind, const Limits& limits)
{
    overrides().insert(int(kind), limits);
}

void ReplyGuard::resetLimits()
{
    overrides().clear();
}

ReplyGuard* ReplyGuard::watch(QNetworkReply* reply, const Limits& limits, QIODevice* sink, bool discard)
{
    // A null reply gets no guard. The guard is the reply's child, so it is deleted together with
    // the reply.
    return reply ? new ReplyGuard(reply, limits, sink, discard, false) : nullptr;
}

ReplyGuard* ReplyGuard::watchFile(QNetworkReply* reply, const Limits& limits, QIODevice* sink)
{
    return reply ? new ReplyGuard(reply, limits, sink, false, true) : nullptr;
}

ReplyGuard::ReplyGuard(QNetworkReply* reply, const Limits& limits, QIODevice* sink, bool discard, bool file)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
    , m_sink(sink)
    , m_discard(discard)
    , m_file(file)
{
    // The reply stops reading its socket while this much waits: what a server sends beyond it stays in the
    // network. Qt's own replies hand the size to their network thread only once the request has started there,
    // which for some requests is after this: it is set again once the request runs and when the answer's head has
    // come.
    reply->setReadBufferSize(kReadBuffer);
    // The zero-delay call runs once the event loop has started the request, which is when Qt
    // passes the buffer size on.
    QTimer::singleShot(0, this, [this] {
        if (m_reply && !m_reply->isFinished())
            m_reply->setReadBufferSize(kReadBuffer);
    });
    connect(reply, &QIODevice::readyRead, this, &ReplyGuard::readAvailable);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyGuard::onMetaData);
    connect(reply, &QNetworkReply::finished, this, &ReplyGuard::onFinished);
    if (m_limits.deadlineMs > 0) {
        m_deadline = new QTimer(this);
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, [this] { stop(Failure::Deadline); });
        m_deadline->start(m_limits.deadlineMs);
    }
    if (m_limits.windowMs > 0) {
        m_window = new QTimer(this);
        connect(m_window, &QTimer::timeout, this, &ReplyGuard::onWindow);
        m_window->start(m_limits.windowMs);
    }
    // A reply that has already finished is handled on the next loop turn, so the caller can
    // connect to finished() before it fires.
    if (reply->isFinished())
        QTimer::singleShot(0, this, &ReplyGuard::onFinished);
}

void ReplyGuard::onMetaData()
{
    if (!m_reply || m_done)
        return;
    m_reply->setReadBufferSize(kReadBuffer);
    const QByteArray coding = m_reply->rawHeader("Content-Encoding").trimmed();
    // For example, "gzip" ends the transfer as Encoded, with "gzip" (at most 64 characters) as the
    // detail.
    if (!coding.isEmpty() && coding.compare("identity", Qt::CaseInsensitive) != 0) {
        m_detail = QString::fromLatin1(coding.left(64));
        stop(Failure::Encoded);
        return;
    }
    // A part is never the whole: no request asks for a range.
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_status == 206) {
        stop(Failure::NotWhole);
        return;
    }
    // A body announced larger than the cap is not waited for.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A Content-Length of 20 MiB against the Archive cap of 16 MiB stops the transfer before any
    // body arrives. A body with no announced length is capped in readAvailable instead.
    if (m_limits.maxBytes > 0 && length.isValid() && length.toLongLong() > m_limits.maxBytes)
        stop(Failure::TooLarge);
}

bool ReplyGuard::bodyWhole(QString* why) const
{
    const QByteArray coding = m_reply->rawHeader("Transfer-Encoding").trimmed();
    // The transport ends a chunked body that is cut or malformed as an error: one that ended well is whole.
    if (coding.compare("chunked", Qt::CaseInsensitive) == 0)
        return true;
    // The value must be digits only: an empty value, a sign, a space or "12a" each fail. A length
    // of "5000" with 4096 bytes received gives "4096 of 5000 bytes".
    const QByteArray length = m_reply->rawHeader("Content-Length").trimmed();
    bool number = !length.isEmpty();
    for (const char c : length)
        number = number && c >= '0' && c <= '9';
    if (!number) {
        *why = length.isEmpty() ? QStringLiteral("no length announced")
                                : QStringLiteral("length \"%1\" is no number").arg(QString::fromLatin1(length.left(64)));
        return false;
    }
    if (length.toLongLong() != m_received) {
        *why = QStringLiteral("%1 of %2 bytes").arg(m_received).arg(QString::fromLatin1(length));
        return false;
    }
    return true;
}

qint64 ReplyGuard::highestHeld()
{
    return g_highestHeld;
}

void ReplyGuard::resetHighestHeld()
{
    g_highestHeld = 0;
}

void ReplyGuard::noteHeld(qint64 held)
{
    m_peakHeld = qMax(m_peakHeld, held);
    g_highestHeld = qMax(g_highestHeld, held);
}

QByteArray ReplyGuard::takeBody()
{
    QByteArray body;
    // The swap leaves m_body empty, so body() is empty afterwards.
    body.swap(m_body);
    return body;
}

void ReplyGuard::readAvailable()
{
    if (m_done || !m_reply || m_failure != Failure::None || !m_reply->isReadable())
        return;
    // This counts what Qt has buffered plus the kept body before any of it is taken.
    noteHeld(qint64(m_body.size()) + m_reply->bytesAvailable());
    while (m_reply->bytesAvailable() > 0) {
        // With a cap of 1024 and 1000 bytes received, room is 24 and at most 24 bytes are read. If
        // more remains, the next pass finds room 0 and stops as TooLarge.
        const qint64 room = m_limits.maxBytes > 0 ? m_limits.maxBytes - m_received : kReadBuffer;
        if (room <= 0) {
            stop(Failure::TooLarge);
            return;
        }
        const QByteArray chunk = m_reply->read(qMin(room, kReadBuffer));
        if (chunk.isEmpty())
            break;
        m_received += chunk.size();
        // The head fills across chunks until it holds kHeadBytes, whatever happens to the rest of
        // the body.
        if (m_head.size() < kHeadBytes)
            m_head += chunk.left(kHeadBytes - m_head.size());
        // A sink takes precedence over discard, and either way m_body stays empty.
        if (m_sink) {
            if (!WholeFile::write(*m_sink, chunk, &m_detail)) {
                stop(Failure::WriteFailed);
                return;
            }
        } else if (!m_discard) {
            m_body += chunk;
        }
        noteHeld(qint64(m_body.size()) + m_reply->bytesAvailable());
    }
}

void ReplyGuard::onWindow()
{
    if (m_done)
        return;
    // Silence counts as zero bytes. With the Archive floor, 1000 bytes in a 30 s window ends the
    // transfer as TooSlow.
    if (m_received - m_receivedAtWindow < m_limits.floorBytes) {
        stop(Failure::TooSlow);
        return;
    }
    m_receivedAtWindow = m_received;
}

void ReplyGuard::stop(Failure why)
{
    // The first failure wins, and any later breach is ignored.
    if (m_done || m_failure != Failure::None)
        return;
    m_failure = why;
    qDebug().noquote() << "[Error] transfer stopped:" << describe()
                       << (m_reply ? m_reply->url().toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)
                                   : QString());
    // Aborting makes the reply emit finished, so onFinished still runs and emits the guard's own
    // finished().
    if (m_reply)
        m_reply->abort(); // its finished() ends the watch
}

void ReplyGuard::onFinished()
{
    if (m_done || !m_reply)
        return;
    // The final drain comes before classification, so bytes that arrived with the end are counted
    // against the cap.
    if (m_failure == Failure::None)
        readAvailable(); // what came with the end
    // An answer that is still larger after the last read is over the cap.
    if (m_failure == Failure::None && m_reply->bytesAvailable() > 0)
        m_failure = Failure::TooLarge;
    m_done = true;
    if (m_deadline)
        m_deadline->stop();
    if (m_window)
        m_window->stop();
    // The status is read again here because onMetaData may never have run, for a reply without
    // headers.
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An abort caused by stop also sets a reply error, but the failure recorded earlier is kept.
    if (m_failure == Failure::None && m_reply->error() != QNetworkReply::NoError) {
        const auto* bounded = qobject_cast<const BoundedHttpReply*>(m_reply.data());
        m_failure = bounded && !bounded->certificateErrors().isEmpty() ? Failure::Certificate : Failure::Transport;
    }
    if (m_failure == Failure::None && m_status == 206)
        m_failure = Failure::NotWhole;
    // A file download needs exactly 200: a 204 passes watch but fails watchFile.
    if (m_failure == Failure::None && (m_status < 200 || m_status > 299 || (m_file && m_status != 200)))
        m_failure = Failure::HttpStatus;
    if (m_failure == Failure::None && m_file && !bodyWhole(&m_detail))
        m_failure = Failure::NotWhole;
    // A file written through a buffer meets a full disk only here: its last bytes go out now.
    if (m_failure == Failure::None && m_sink) {
        auto* file = qobject_cast<QFileDevice*>(m_sink.data());
        if (file && !WholeFile::flush(*file, &m_detail))
            m_failure = Failure::WriteFailed;
    }
    // On failure the body is cleared, so body() never returns a partial or rejected answer.
    if (m_failure != Failure::None)
        m_body.clear();
    emit finished();
}

QString ReplyGuard::describe(Failure failure)
{
    switch (failure) {
    case Failure::None: return QStringLiteral("none");
    case Failure::Transport: return QStringLiteral("transport error");
    case Failure::HttpStatus: return QStringLiteral("HTTP status not 2xx");
    case Failure::TooLarge: return QStringLiteral("answer over its size limit");
    case Failure::Deadline: return QStringLiteral("transfer past its deadline");
    case Failure::TooSlow: return QStringLiteral("transfer below its progress floor");
    case Failure::WriteFailed: return QStringLiteral("file write failed");
    case Failure::Encoded: return QStringLiteral("answer compressed though none was asked for");
    case Failure::NotWhole: return QStringLiteral("answer not whole");
    // Certificate has the same text as Transport; describe() appends the reply's errorString to
    // both.
    case Failure::Certificate: return QStringLiteral("transport error");
    }
    return QString();
}

QString ReplyGuard::describe() const
{
    QString text = describe(m_failure);
    if ((m_failure == Failure::Transport || m_failure == Failure::Certificate) && m_reply)
        text += QStringLiteral(": ") + m_reply->errorString();
    // A NotWhole failure shows the status only for 206; otherwise its reason comes from bodyWhole
    // through m_detail.
    if (m_failure == Failure::HttpStatus || (m_failure == Failure::NotWhole && m_status == 206))
        text += QStringLiteral(": ") + QString::number(m_status);
    if (!m_detail.isEmpty())
        text += QStringLiteral(": ") + m_detail;
    return text;
}
