/*
 * Gives each thread one curl multi handle, with SocketWatch notifiers and one timer feeding curl's
 * events back into drive(). curl's socket callback creates or updates a SocketWatch per socket and
 * its timer callback arms m_timer; both paths end in multi_socket_action. drive() then takes each
 * finished transfer off the handle, tells its reply, and delivers every reply queued by
 * schedule(). Delivery runs at the end of drive() or from one queued call, never from inside a
 * curl call.
 */
#include "online/CurlMulti.h"

#include "online/BoundedHttpReply.h"

#include <QSocketNotifier>
#include <QThreadStorage>

#include <utility>

namespace {

// The two notifiers of one socket curl asked to watch; gone (later) when curl is done with the socket.
class SocketWatch : public QObject
{
public:
    // Parented to the CurlMulti, so any watch still alive goes with it; onSocket sets both
    // notifiers' enabled state right after creating one.
    SocketWatch(curl_socket_t socket, QObject* multi)
        : QObject(multi)
        , read(new QSocketNotifier(socket, QSocketNotifier::Read, this))
        , write(new QSocketNotifier(socket, QSocketNotifier::Write, this))
    {
    }
    QSocketNotifier* read;
    QSocketNotifier* write;
};

} // namespace

CurlMulti* CurlMulti::forThisThread()
{
    // The first call on a thread creates its CurlMulti, so libcurl must already be loaded by then
    // (the constructor asserts it).
    static QThreadStorage<CurlMulti*> multis;
    if (!multis.hasLocalData())
        multis.setLocalData(new CurlMulti);
    return multis.localData();
}

CurlMulti::CurlMulti()
    : m_curl(CurlLibrary::load())
{
    Q_ASSERT(m_curl);
    m_handle = m_curl->multi_init();
    m_curl->multi_setopt(m_handle, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    m_curl->multi_setopt(m_handle, CURLMOPT_SOCKETDATA, this);
    m_curl->multi_setopt(m_handle, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    m_curl->multi_setopt(m_handle, CURLMOPT_TIMERDATA, this);
    m_timer.setSingleShot(true);
    // CURL_SOCKET_TIMEOUT with no events is how curl is told to run its due timers.
    connect(&m_timer, &QTimer::timeout, this, [this] { drive(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti()
{
    // Replies still running (none once their owners went) keep their easy handles; curl lets go of them here.
    m_curl->multi_cleanup(m_handle);
}

void CurlMulti::schedule(BoundedHttpReply* reply)
{
    // A reply scheduled twice in one round is delivered once.
    if (!m_pending.contains(reply))
        m_pending.append(reply);
    // While driving, drive() delivers at its end; otherwise one queued call serves every schedule
    // made before it runs.
    if (!m_driving && !m_deliveryPosted) {
        m_deliveryPosted = true;
        QMetaObject::invokeMethod(this, &CurlMulti::deliver, Qt::QueuedConnection);
    }
}

int CurlMulti::onSocket(CURL*, curl_socket_t socket, int what, void* multi, void* watch)
{
    auto* self = static_cast<CurlMulti*>(multi);
    auto* notifiers = static_cast<SocketWatch*>(watch);
    // watch is what multi_assign stored for this socket, so it is null on curl's first call about
    // a socket.
    if (what == CURL_POLL_REMOVE) {
        // Called from within a notifier's own signal at times: it goes from the event loop.
        if (notifiers) {
            notifiers->read->setEnabled(false);
            notifiers->write->setEnabled(false);
            notifiers->deleteLater();
        }
        return 0;
    }
    if (!notifiers) {
        notifiers = new SocketWatch(socket, self);
        connect(notifiers->read, &QSocketNotifier::activated, self, [self, socket] { self->drive(socket, CURL_CSELECT_IN); });
        connect(notifiers->write, &QSocketNotifier::activated, self, [self, socket] { self->drive(socket, CURL_CSELECT_OUT); });
        // From here curl hands this SocketWatch back as watch on each later call about the socket.
        self->m_curl->multi_assign(self->m_handle, socket, notifiers);
    }
    // CURL_POLL_INOUT enables both notifiers; CURL_POLL_IN only read, CURL_POLL_OUT only write.
    notifiers->read->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    notifiers->write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    return 0;
}

int CurlMulti::onTimer(CURLM*, long timeoutMs, void* multi)
{
    auto* self = static_cast<CurlMulti*>(multi);
    // A negative timeout means curl wants no timer; zero fires on the next turn of the event loop.
    // The cap of 86,400,000 ms (a day) keeps the value within int.
    if (timeoutMs < 0)
        self->m_timer.stop();
    else
        self->m_timer.start(int(qMin<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

void CurlMulti::drive(curl_socket_t socket, int events)
{
    int running = 0;
    m_driving = true;
    m_curl->multi_socket_action(m_handle, socket, events, &running);
    int left = 0;
    // Completion is read from curl's messages, not from running; messages other than CURLMSG_DONE
    // are skipped.
    while (CURLMsg* message = m_curl->multi_info_read(m_handle, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        BoundedHttpReply* reply = nullptr;
        m_curl->easy_getinfo(easy, CURLINFO_PRIVATE, &reply);
        // Off the multi handle before transferEnded, so the reply may clean up or reuse its easy
        // handle there.
        m_curl->multi_remove_handle(m_handle, easy);
        if (reply)
            reply->transferEnded(result);
    }
    m_driving = false;
    deliver();
}

void CurlMulti::deliver()
{
    m_deliveryPosted = false;
    // Emptied before any reply runs: a reply scheduled again from its own deliver() waits for the
    // next round. QPointer skips replies deleted meanwhile.
    const QList<QPointer<BoundedHttpReply>> pending = std::exchange(m_pending, {});
    for (const QPointer<BoundedHttpReply>& reply : pending) {
        if (reply)
            reply->deliver();
    }
}
