/*
 * A QNetworkReply that carries out one HTTP or HTTPS exchange through libcurl, with bounds on the
 * request body, the answer's head and the body held before the reader takes it. The constructor
 * checks the method and copies the body; start() checks the address and headers and loads libcurl;
 * setUp() and run() then hand a configured easy handle to this thread's multi handle. curl's
 * callbacks only record state and schedule a report. deliver() turns that state into Qt's signals
 * in order, and ended() maps curl's result to an error or to complete(). complete(), fail() and
 * end() share m_ending and m_ended, so the reply ends once.
 */
#include "online/BoundedHttpReply.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace {

// A header value is accepted only without CR, LF or NUL, since any of them could end the line and
// start another header in what curl sends.
bool isHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// The reply error Qt's own HTTP replies give for an error status.
QNetworkReply::NetworkError errorForStatus(int status)
{
    switch (status) {
    case 400: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    // Statuses not listed split at 500: 502 gives UnknownServerError and 429 gives
    // UnknownContentError. complete() asks only for statuses of 400 and up.
    default: return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// How a transfer curl ended is told to the reader. The scheme is checked before curl is asked, so an unsupported
// protocol can only be the answer's (HTTP/0.9).
struct Failure {
    CURLcode result;
    QNetworkReply::NetworkError error;
};
// Searched in order by ended(). A curl result missing from this table becomes UnknownNetworkError,
// and curl's own text is kept as the error string.
constexpr Failure kFailures[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, QNetworkReply::ProtocolFailure},
    {CURLE_WEIRD_SERVER_REPLY, QNetworkReply::ProtocolFailure},
    {CURLE_BAD_CONTENT_ENCODING, QNetworkReply::ProtocolFailure},
    {CURLE_COULDNT_RESOLVE_PROXY, QNetworkReply::ProxyNotFoundError},
    {CURLE_PROXY, QNetworkReply::ProxyConnectionRefusedError},
    {CURLE_COULDNT_RESOLVE_HOST, QNetworkReply::HostNotFoundError},
    {CURLE_COULDNT_CONNECT, QNetworkReply::ConnectionRefusedError},
    {CURLE_OPERATION_TIMEDOUT, QNetworkReply::TimeoutError},
    {CURLE_SSL_CONNECT_ERROR, QNetworkReply::SslHandshakeFailedError},
    {CURLE_GOT_NOTHING, QNetworkReply::RemoteHostClosedError},
    {CURLE_SEND_ERROR, QNetworkReply::RemoteHostClosedError},
    {CURLE_RECV_ERROR, QNetworkReply::RemoteHostClosedError},
    {CURLE_PARTIAL_FILE, QNetworkReply::RemoteHostClosedError},
};

// What the certificate check found (OpenSSL's X.509 verification results), as Qt names it. curl checks the name
// itself once the chain was verified, and then leaves the result at the value it starts from (1).
struct Verification {
    long result;
    QSslError::SslError error;
};
// Looked up by ended() with the verification result curl reports. A result not listed becomes
// QSslError::UnspecifiedError.
constexpr Verification kVerifications[] = {
    {1, QSslError::HostNameMismatch},
    {2, QSslError::UnableToGetIssuerCertificate},
    {7, QSslError::CertificateSignatureFailed},
    {9, QSslError::CertificateNotYetValid},
    {10, QSslError::CertificateExpired},
    {18, QSslError::SelfSignedCertificate},
    {19, QSslError::SelfSignedCertificateInChain},
    {20, QSslError::UnableToGetLocalIssuerCertificate},
    {21, QSslError::UnableToVerifyFirstCertificate},
    {24, QSslError::InvalidCaCertificate},
    {26, QSslError::InvalidPurpose},
};

// kMethods is indexed by the Operation value, so its order must follow the enum's order up to
// CustomOperation. Index 0, the unknown operation, gives an empty method, as does any value past
// CustomOperation.
QByteArray methodOf(QNetworkAccessManager::Operation operation, const QNetworkRequest& request)
{
    static const char* const kMethods[] = {"", "HEAD", "GET", "PUT", "POST", "DELETE"};
    // A custom verb comes from the request attribute; an absent attribute gives an empty byte
    // array.
    if (operation == QNetworkAccessManager::CustomOperation)
        return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    return operation < QNetworkAccessManager::CustomOperation ? kMethods[operation] : "";
}

} // namespace

// Checks that need only the request store their first failure in m_startCode and m_startError
// instead of failing here, because no receiver is connected yet; start() reports that failure.
BoundedHttpReply::BoundedHttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                                   QIODevice* outgoingData, QObject* parent)
    : QNetworkReply(parent)
    , m_method(methodOf(operation, request))
    , m_sslConfiguration(request.sslConfiguration())
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    // Opened unbuffered, so reads go straight to readData() and the bytes waiting for the reader
    // stay in m_buffer.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!HttpHeadCheck::isToken(m_method)) {
        m_startCode = ProtocolInvalidOperationError;
        m_startError = QStringLiteral("The request method is no token");
    }
    // The body is taken now, while the caller's device surely lives.
    if (outgoingData && m_startCode == NoError && !outgoingData->isReadable()) {
        m_startCode = ContentReSendError;
        m_startError = QStringLiteral("The request body cannot be read");
    }
    // The loop stops at the end of the device, at an empty read, or once the body has grown past
    // kMaxRequestBody. At most one kSocketBuffer chunk beyond the bound is read before the body is
    // dropped below.
    while (outgoingData && m_startCode == NoError && m_body.size() <= kMaxRequestBody && !outgoingData->atEnd()) {
        const QByteArray chunk = outgoingData->read(kSocketBuffer);
        // An empty read before atEnd() ends the body there instead of looping without progress.
        if (chunk.isEmpty())
            break;
        m_body += chunk;
    }
    if (m_body.size() > kMaxRequestBody) {
        m_startCode = ContentReSendError;
        m_startError = QStringLiteral("The request body is larger than %1 bytes").arg(kMaxRequestBody);
        m_body.clear();
    }
    // Started from the event loop: nothing is reported before the caller has connected to the reply.
    QMetaObject::invokeMethod(this, &BoundedHttpReply::start, Qt::QueuedConnection);
}

// The handle leaves the multi handle before it is cleaned up, and the header list is freed only
// after the easy handle that refers to it.
BoundedHttpReply::~BoundedHttpReply()
{
    stopTransfer();
    if (m_easy)
        m_curl->easy_cleanup(m_easy);
    if (m_headers)
        m_curl->slist_free_all(m_headers);
}

// Runs from the event loop, and on a process's first request it runs twice: once to start loading
// the library, and once more when that load ends. The m_ended check makes a run after abort() do
// nothing.
void BoundedHttpReply::start()
{
    if (m_ended)
        return;
    if (m_startCode != NoError) {
        fail(m_startCode, m_startError);
        return;
    }
    const QUrl address = url();
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        fail(ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(address.scheme()));
        return;
    }
    // Checked after the scheme, so an unknown scheme is reported as such and not as a missing
    // host.
    if (!address.isValid() || address.host().isEmpty()) {
        fail(HostNotFoundError, QStringLiteral("Host %1 not found").arg(address.host()));
        return;
    }
    const QNetworkRequest asked = request();
    // Each header name must be a token and each value free of line breaks and NUL. The name is
    // shown percent-encoded so any odd bytes in it appear readably in the error.
    for (const QByteArray& name : asked.rawHeaderList()) {
        if (!HttpHeadCheck::isToken(name) || !isHeaderText(asked.rawHeader(name))) {
            fail(ProtocolInvalidOperationError, QStringLiteral("The request header \"%1\" is malformed")
                                                    .arg(QString::fromLatin1(name.toPercentEncoding())));
            return;
        }
    }
    if (!CurlLibrary::wasTried()) {
        // The first request of the process has libcurl opened (with its TLS libraries, about 10 ms) on a thread that
        // ends once it is open, and starts then. Not on the pool: what the TLS library sets up for the thread that
        // first calls it is freed when that thread ends, and a pool thread may outlive the library's own clean-up
        // at exit (the address build found it left behind).
        QThread* opening = QThread::create([] { CurlLibrary::load(); });
        connect(opening, &QThread::finished, opening, &QObject::deleteLater);
        // finished is emitted on the opening thread, so this connection is queued and start() runs
        // again on this reply's thread, now finding the library tried. If the reply is deleted
        // first, the connection goes with it.
        connect(opening, &QThread::finished, this, &BoundedHttpReply::start);
        opening->start();
        return;
    }
    m_curl = CurlLibrary::load();
    if (!m_curl) {
        fail(UnknownNetworkError, QStringLiteral("The network library could not be loaded: ") + CurlLibrary::error());
        return;
    }
    if (!setUp()) {
        fail(UnknownNetworkError, QStringLiteral("The transfer could not be set up"));
        return;
    }
    run();
}

// Configures the easy handle for one HTTP/1.1 exchange. Redirects are not followed; the Location
// is left to the reader through applyHead(). TLS is at least 1.2 with both peer and host checks,
// and the three callbacks receive this reply as their user data. On a false return, m_easy stays
// set for the destructor to free.
bool BoundedHttpReply::setUp()
{
    m_easy = m_curl->easy_init();
    if (!m_easy)
        return false;
    const auto set = [this](CURLoption option, auto value) {
        return m_curl->easy_setopt(m_easy, option, value) == CURLE_OK;
    };
    // The && chain stops at the first option curl refuses. The URL is sent without its fragment.
    bool ok = set(CURLOPT_URL, url().toEncoded(QUrl::RemoveFragment).constData())
        && set(CURLOPT_PROTOCOLS_STR, "http,https") && set(CURLOPT_FOLLOWLOCATION, 0L)
        && set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1)) && set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2))
        && set(CURLOPT_SSL_VERIFYPEER, 1L) && set(CURLOPT_SSL_VERIFYHOST, 2L) && set(CURLOPT_NOSIGNAL, 1L)
        && set(CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs) && set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L)
        && set(CURLOPT_HEADERFUNCTION, &BoundedHttpReply::onHeader) && set(CURLOPT_HEADERDATA, this)
        && set(CURLOPT_WRITEFUNCTION, &BoundedHttpReply::onBody) && set(CURLOPT_WRITEDATA, this)
        && set(CURLOPT_XFERINFOFUNCTION, &BoundedHttpReply::onProgress) && set(CURLOPT_XFERINFODATA, this)
        && set(CURLOPT_NOPROGRESS, 0L) && set(CURLOPT_PRIVATE, this) && set(CURLOPT_ERRORBUFFER, m_curlError);
    // HEAD asks for no body. Any other method sends the body when one was read, and POST or PUT
    // send one even when it is empty, with a size of 0. curl does not copy POSTFIELDS, so m_body
    // must stay unchanged until the transfer ends.
    if (m_method == "HEAD")
        ok = ok && set(CURLOPT_NOBODY, 1L);
    else if (!m_body.isEmpty() || m_method == "POST" || m_method == "PUT")
        ok = ok && set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_body.size())) && set(CURLOPT_POSTFIELDS, m_body.constData());
    // Setting POSTFIELDS makes curl use POST, so every method other than GET, HEAD and POST is
    // named explicitly. PUT, DELETE and custom verbs take this path.
    if (m_method != "GET" && m_method != "HEAD" && m_method != "POST")
        ok = ok && set(CURLOPT_CUSTOMREQUEST, m_method.constData());

    const QNetworkRequest asked = request();
    QList<QByteArray> lines;
    // Set when the request names its own Connection header. In that case this reply neither adds
    // Connection: close nor forbids reuse of the connection.
    bool connection = false;
    for (const QByteArray& name : asked.rawHeaderList()) {
        const QByteArray lower = name.toLower();
        // The framing, the coding and the host are this reply's own.
        if (lower == "host" || lower == "content-length" || lower == "transfer-encoding" || lower == "te"
            || lower == "accept-encoding" || lower == "expect")
            continue;
        connection = connection || lower == "connection";
        const QByteArray value = asked.rawHeader(name);
        // curl drops a header written as "Name:" with nothing after it. It sends "Name;" as a
        // header with an empty value, so an empty value keeps its header.
        lines << (value.isEmpty() ? name + ';' : name + ": " + value);
    }
    if (!asked.hasRawHeader("User-Agent"))
        lines << "User-Agent: Mozilla/5.0";
    // Nothing compressed: a compressed answer could inflate far beyond what came over the wire.
    lines << "Accept-Encoding: identity";
    // One exchange per connection; the answer's end never depends on a connection kept for later.
    if (!connection)
        lines << "Connection: close";
    // No header of curl's own that the request did not ask for.
    lines << "Expect:";
    // An empty "Accept:" or "Content-Type:" removes the value curl would add by itself, unless the
    // request set its own.
    if (!asked.hasRawHeader("Accept"))
        lines << "Accept:";
    if (!asked.hasRawHeader("Content-Type"))
        lines << "Content-Type:";
    for (const QByteArray& line : qAsConst(lines))
        m_headers = m_curl->slist_append(m_headers, line.constData());
    // Reuse is forbidden exactly when Connection: close was added, so curl does not keep a
    // connection the server was told to close.
    ok = ok && set(CURLOPT_HTTPHEADER, m_headers) && set(CURLOPT_FORBID_REUSE, connection ? 0L : 1L);

    // A request whose TLS configuration names trusted authorities trusts those alone; any other, the system's (Qt
    // names none by default: it loads the system's when it needs them).
    const QList<QSslCertificate> authorities = m_sslConfiguration.caCertificates();
    // CURL_BLOB_NOCOPY makes curl read the PEM text from m_authorities in place, so that member
    // must stay alive and unchanged for the transfer. CAINFO and CAPATH are cleared so only the
    // blob is used.
    if (!authorities.isEmpty()) {
        for (const QSslCertificate& authority : authorities)
            m_authorities += authority.toPem();
        curl_blob blob {m_authorities.data(), size_t(m_authorities.size()), CURL_BLOB_NOCOPY};
        ok = ok && set(CURLOPT_CAINFO, static_cast<char*>(nullptr)) && set(CURLOPT_CAPATH, static_cast<char*>(nullptr))
            && set(CURLOPT_CAINFO_BLOB, &blob);
    }
    return ok;
}

// Resets the state of one attempt and adds the handle to this thread's multi handle. ended() calls
// it again to repeat the exchange without verification, so every field the earlier attempt filled
// starts over. m_bodyTold starts true because no data waits yet.
void BoundedHttpReply::run()
{
    m_head = HttpHeadCheck();
    m_received = 0;
    m_buffer.clear();
    m_headTold = false;
    m_bodyTold = true;
    m_multi = CurlMulti::forThisThread();
    m_multi->add(m_easy);
    m_running = true;
}

// curl calls this for each header line. Returning 0 instead of the byte count makes curl end the
// transfer with an error, and ended() then checks the head's refusal before curl's result.
size_t BoundedHttpReply::onHeader(char* data, size_t size, size_t count, void* reply)
{
    auto* self = static_cast<BoundedHttpReply*>(reply);
    const size_t bytes = size * count;
    const bool complete = self->m_head.isComplete();
    // A line past the head's bound is refused for its size, whatever it holds beyond it.
    if (!self->m_head.take(data, int(qMin<size_t>(bytes, HttpHeadCheck::kMaxHeadBytes + 1))))
        return 0;
    // The report is scheduled once, on the line that completes the head, so the head is told
    // without waiting for body data.
    if (!complete && self->m_head.isComplete())
        self->m_multi->schedule(self);
    return bytes;
}

// The limit is tested before appending, so the buffer can pass bufferLimit() by up to one piece.
// For example, with a limit of 64 KiB and 60 KiB waiting, a 16 KiB piece is taken, giving 76 KiB,
// and the next piece pauses the transfer.
size_t BoundedHttpReply::onBody(char* data, size_t size, size_t count, void* reply)
{
    auto* self = static_cast<BoundedHttpReply*>(reply);
    // The reader has not taken what waits: curl keeps this piece and reads no more until resume().
    if (self->m_buffer.size() >= self->bufferLimit()) {
        self->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    self->m_buffer.append(data, int(size * count));
    self->m_received += qint64(size * count);
    self->m_bodyTold = false;
    self->m_multi->schedule(self);
    return size * count;
}

// Only the uploaded count is used. A change schedules a report so deliver() can emit
// uploadProgress, and returning 0 lets the transfer continue.
int BoundedHttpReply::onProgress(void* reply, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto* self = static_cast<BoundedHttpReply*>(reply);
    if (uploaded != self->m_uploaded) {
        self->m_uploaded = uploaded;
        self->m_multi->schedule(self);
    }
    return 0;
}

// Unpauses only a paused, running transfer whose buffer is back under the limit. A call made while
// the buffer is still full leaves curl paused.
void BoundedHttpReply::resume()
{
    if (!m_paused || !m_running || m_buffer.size() >= bufferLimit())
        return;
    m_paused = false;
    // curl hands on the piece it kept right here; what it tells is told from the event loop.
    const CURLcode result = m_curl->easy_pause(m_easy, CURLPAUSE_CONT);
    // A refused unpause ends the transfer through transferEnded(), so the error is reported from
    // deliver() like any other.
    if (result != CURLE_OK) {
        stopTransfer();
        transferEnded(result);
    }
}

// Stores curl's result and schedules a report. deliver() turns the result into the reply's end
// only after any head and data still waiting have been told.
void BoundedHttpReply::transferEnded(CURLcode result)
{
    m_running = false;
    m_transferEnded = true;
    m_result = result;
    m_multi->schedule(this);
}

// Tells waiting news in a fixed order: head, upload progress, data, then the end. A reader
// therefore sees the status and headers before readyRead, and readyRead for the last bytes before
// finished. Each flag is set before its signal, so a nested call does not repeat it.
void BoundedHttpReply::deliver()
{
    const QPointer<BoundedHttpReply> self(this);
    // A report ends the step when the reader ended the reply meanwhile (abort) or let it go.
    const auto gone = [&self] { return !self || self->m_ended || self->m_ending; };
    if (gone())
        return;
    if (m_head.isComplete() && !m_headTold) {
        m_headTold = true;
        applyHead();
        emit metaDataChanged();
        if (gone())
            return;
    }
    if (m_uploadTold != m_uploaded) {
        m_uploadTold = m_uploaded;
        emit uploadProgress(m_uploaded, m_body.size());
        if (gone())
            return;
    }
    if (!m_bodyTold) {
        m_bodyTold = true;
        emit readyRead();
        if (gone())
            return;
        emit downloadProgress(m_received, m_head.contentLength());
        if (gone())
            return;
    }
    if (m_transferEnded) {
        m_transferEnded = false;
        ended(m_result);
    }
}

// Decides the end in priority order. A refused head comes first, because curl only saw a write
// error. Certificate failures come next, then other curl errors, then a connection that closed
// before a whole head. Only a clean transfer reaches complete().
void BoundedHttpReply::ended(CURLcode result)
{
    if (m_head.isRefused()) {
        fail(ProtocolFailure, m_head.error());
        return;
    }
    // curl's error buffer holds the more specific text when curl filled it; otherwise the generic
    // text for the code is used.
    const QString told = QString::fromLocal8Bit(m_curlError[0] ? m_curlError : m_curl->easy_strerror(result));
    if (result == CURLE_PEER_FAILED_VERIFICATION) {
        long verification = 0;
        m_curl->easy_getinfo(m_easy, CURLINFO_SSL_VERIFYRESULT, &verification);
        const auto* found = std::find_if(std::begin(kVerifications), std::end(kVerifications),
                                         [verification](const Verification& known) { return known.result == verification; });
        m_certificateErrors = {QSslError(found != std::end(kVerifications) ? found->error : QSslError::UnspecifiedError)};
        const QPointer<BoundedHttpReply> self(this);
        emit sslErrors(m_certificateErrors);
        // A sslErrors handler may abort or delete the reply, or ask for the errors to be ignored.
        // The check after emitting catches the first two, and certificateIgnored() the third.
        if (!self || m_ended || m_ending)
            return;
        if (certificateIgnored()) {
            // As Qt's replies do: the owner takes the certificate, and the exchange goes on without the checks.
            m_certificateErrors.clear();
            m_curlError[0] = '\0';
            // With both checks off, run() repeats the whole exchange from the start on the same
            // handle.
            m_curl->easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 0L);
            m_curl->easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 0L);
            run();
            return;
        }
        fail(SslHandshakeFailedError, QStringLiteral("The server's certificate was refused: ") + told);
        return;
    }
    if (result != CURLE_OK) {
        const auto* known = std::find_if(std::begin(kFailures), std::end(kFailures),
                                         [result](const Failure& failure) { return failure.result == result; });
        fail(known != std::end(kFailures) ? known->error : UnknownNetworkError, told);
        return;
    }
    if (!m_head.isComplete()) {
        fail(RemoteHostClosedError, QStringLiteral("the connection closed before the answer's head was whole"));
        return;
    }
    complete();
}

// True after ignoreSslErrors(), or when every error found has an expected error of the same kind.
// An empty expected list ignores nothing, and only the error kind is compared, not the
// certificate.
bool BoundedHttpReply::certificateIgnored()
{
    if (m_ignoreAllSsl)
        return true;
    return !m_expectedSslErrors.isEmpty()
        && std::all_of(m_certificateErrors.cbegin(), m_certificateErrors.cend(), [this](const QSslError& found) {
               return std::any_of(m_expectedSslErrors.cbegin(), m_expectedSslErrors.cend(),
                                  [&found](const QSslError& expected) { return expected.error() == found.error(); });
           });
}

// Fields of the same name are merged, keeping the first spelling of the name. For example,
// Cache-Control "a" and "b" become "a, b", while two Set-Cookie fields are joined with a newline
// because cookie values may hold commas.
void BoundedHttpReply::applyHead()
{
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_head.status());
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_head.reason());
    // Fields of one name are joined as Qt's replies join them.
    QList<QPair<QByteArray, QByteArray>> joined;
    for (const auto& field : m_head.headers()) {
        auto same = std::find_if(joined.begin(), joined.end(), [&field](const QPair<QByteArray, QByteArray>& known) {
            return known.first.compare(field.first, Qt::CaseInsensitive) == 0;
        });
        if (same == joined.end()) {
            joined.append(field);
        } else {
            const bool cookie = field.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0;
            same->second += (cookie ? QByteArray("\n") : QByteArray(", ")) + field.second;
        }
    }
    for (const auto& field : qAsConst(joined))
        setRawHeader(field.first, field.second);
    const int status = m_head.status();
    const QByteArray location = rawHeader("Location");
    // The redirect target is set only for a 3xx status with a Location, and it is kept as given,
    // relative or not. Nothing is followed here.
    if (status >= 300 && status < 400 && !location.isEmpty())
        setAttribute(QNetworkRequest::RedirectionTargetAttribute, QUrl::fromEncoded(location));
}

// Hands out the front of m_buffer and then tries resume(), since taking bytes may have brought the
// buffer under the limit. An empty buffer returns -1 only after the end, which marks the stream as
// over; otherwise it returns 0, meaning wait for readyRead.
qint64 BoundedHttpReply::readData(char* data, qint64 maxSize)
{
    if (m_buffer.isEmpty())
        return m_ended ? -1 : 0;
    const int count = int(qMin<qint64>(maxSize, m_buffer.size()));
    std::memcpy(data, m_buffer.constData(), size_t(count));
    m_buffer.remove(0, count);
    resume();
    return count;
}

// m_buffer is unknown to QIODevice, so it is added to what the base class counts.
qint64 BoundedHttpReply::bytesAvailable() const
{
    return m_buffer.size() + QNetworkReply::bytesAvailable();
}

// A new read buffer size can change bufferLimit(), so a paused transfer is tried again.
void BoundedHttpReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    resume();
}

// Only recorded here; it takes effect when ended() meets a verification failure and asks
// certificateIgnored().
void BoundedHttpReply::ignoreSslErrors()
{
    m_ignoreAllSsl = true;
}

void BoundedHttpReply::ignoreSslErrorsImplementation(const QList<QSslError>& errors)
{
    m_expectedSslErrors = errors;
}

void BoundedHttpReply::setSslConfigurationImplementation(const QSslConfiguration& configuration)
{
    m_sslConfiguration = configuration;
}

void BoundedHttpReply::sslConfigurationImplementation(QSslConfiguration& configuration) const
{
    configuration = m_sslConfiguration;
}

// An HTTP error status still ends with the body readable: the error is set and signalled, then
// end() follows. m_ending is set first, so an abort() from the error handler does nothing, and the
// QPointer catches a handler that deletes the reply.
void BoundedHttpReply::complete()
{
    if (m_ended || m_ending)
        return;
    m_ending = true;
    stopTransfer();
    const int status = m_head.status();
    if (status >= 400) {
        const NetworkError code = errorForStatus(status);
        setError(code, QCoreApplication::translate("QNetworkReply", "Error transferring %1 - server replied: %2")
                           .arg(url().toString(), QString::fromLatin1(m_head.reason())));
        const QPointer<BoundedHttpReply> self(this);
        emit errorOccurred(code);
        if (!self)
            return;
    }
    end();
}

void BoundedHttpReply::fail(NetworkError code, const QString& text)
{
    // One end: an abort() from a handler of the error below changes nothing.
    if (m_ended || m_ending)
        return;
    m_ending = true;
    // The transfer is stopped before signalling, so no callback adds data or schedules a report
    // after the error.
    stopTransfer();
    setError(code, text);
    const QPointer<BoundedHttpReply> self(this);
    emit errorOccurred(code);
    if (self)
        end();
}

// setFinished comes before the signals, so isFinished() is already true inside their handlers.
// finished is skipped when a readChannelFinished handler deleted the reply.
void BoundedHttpReply::end()
{
    if (m_ended)
        return;
    m_ended = true;
    setFinished(true);
    const QPointer<BoundedHttpReply> self(this);
    emit readChannelFinished();
    if (self)
        emit finished();
}

// Drops waiting data and closes the device before failing, so the reader gets nothing further.
// Once an end has begun, it does nothing.
void BoundedHttpReply::abort()
{
    if (m_ended || m_ending)
        return;
    m_buffer.clear();
    QNetworkReply::close();
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

// The handle is removed only while it runs, so a second call does not remove it twice. Clearing
// m_paused along with m_running keeps a later resume() from unpausing a stopped handle.
void BoundedHttpReply::stopTransfer()
{
    if (m_running && m_multi)
        m_multi->remove(m_easy);
    m_running = false;
    m_paused = false;
}
