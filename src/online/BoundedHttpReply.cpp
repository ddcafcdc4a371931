#include "online/BoundedHttpReply.h"

#include <QCoreApplication>
#include <QSslSocket>
#include <QTcpSocket>

#include <cstring>

namespace {

constexpr qint64 kHeadStep = 16 * 1024;

bool isHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

bool isToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain && (c == '\0' || !std::strchr("!#$%&'*+-.^_`|~", c)))
            return false;
    }
    return true;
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
    default: return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

QByteArray methodOf(QNetworkAccessManager::Operation operation, const QNetworkRequest& request)
{
    switch (operation) {
    case QNetworkAccessManager::HeadOperation: return "HEAD";
    case QNetworkAccessManager::GetOperation: return "GET";
    case QNetworkAccessManager::PutOperation: return "PUT";
    case QNetworkAccessManager::PostOperation: return "POST";
    case QNetworkAccessManager::DeleteOperation: return "DELETE";
    case QNetworkAccessManager::CustomOperation:
        return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    case QNetworkAccessManager::UnknownOperation: break;
    }
    return QByteArray();
}

} // namespace

BoundedHttpReply::BoundedHttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                                   QIODevice* outgoingData, QObject* parent)
    : QNetworkReply(parent)
    , m_method(methodOf(operation, request))
    , m_parser(operation == QNetworkAccessManager::HeadOperation)
    , m_sslConfiguration(request.sslConfiguration())
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!isToken(m_method)) {
        m_startCode = ProtocolInvalidOperationError;
        m_startError = QStringLiteral("The request method is no token");
    }
    // The body is taken now, while the caller's device surely lives.
    if (outgoingData && m_startCode == NoError) {
        if (!outgoingData->isReadable()) {
            m_startCode = ContentReSendError;
            m_startError = QStringLiteral("The request body cannot be read");
        }
        while (m_startCode == NoError && !outgoingData->atEnd()) {
            const QByteArray chunk = outgoingData->read(kSocketBuffer);
            if (chunk.isEmpty())
                break;
            m_body += chunk;
            if (m_body.size() > kMaxRequestBody) {
                m_startCode = ContentReSendError;
                m_startError = QStringLiteral("The request body is larger than %1 bytes").arg(kMaxRequestBody);
                m_body.clear();
            }
        }
    }
    // Started from the event loop: nothing is reported before the caller has connected to the reply.
    QMetaObject::invokeMethod(this, &BoundedHttpReply::start, Qt::QueuedConnection);
}

BoundedHttpReply::~BoundedHttpReply()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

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
    if (!address.isValid() || address.host().isEmpty()) {
        fail(HostNotFoundError, QStringLiteral("Host %1 not found").arg(address.host()));
        return;
    }
    const QNetworkRequest asked = request();
    for (const QByteArray& name : asked.rawHeaderList()) {
        if (!isToken(name) || !isHeaderText(asked.rawHeader(name))) {
            fail(ProtocolInvalidOperationError, QStringLiteral("The request header \"%1\" is malformed")
                                                    .arg(QString::fromLatin1(name.toPercentEncoding())));
            return;
        }
    }

    if (scheme == QLatin1String("https")) {
        if (!QSslSocket::supportsSsl()) {
            fail(ProtocolUnknownError, QStringLiteral("TLS is not available"));
            return;
        }
        auto* socket = new QSslSocket(this);
        socket->setSslConfiguration(m_sslConfiguration);
        socket->setPeerVerifyName(address.host());
        connect(socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), this,
                &BoundedHttpReply::onSslErrors);
        connect(socket, &QSslSocket::encrypted, this, [this] {
            emit encrypted();
            sendRequest();
        });
        m_socket = socket;
    } else {
        auto* socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this, &BoundedHttpReply::sendRequest);
        m_socket = socket;
    }
    // What the reader leaves unread waits in the socket up to this, then in the network.
    m_socket->setReadBufferSize(kSocketBuffer);
    connect(m_socket, &QAbstractSocket::readyRead, this, &BoundedHttpReply::pump);
    connect(m_socket, &QAbstractSocket::disconnected, this, [this] {
        m_peerClosed = true;
        pump();
    });
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &BoundedHttpReply::onSocketError);
    connect(m_socket, &QAbstractSocket::bytesWritten, this, [this](qint64 written) {
        m_written += written;
        const qint64 sent = qBound<qint64>(0, m_written - m_headBytesSent, m_body.size());
        if (!m_body.isEmpty())
            emit uploadProgress(sent, m_body.size());
    });
    const bool tls = scheme == QLatin1String("https");
    const quint16 port = quint16(address.port(tls ? 443 : 80));
    if (auto* socket = qobject_cast<QSslSocket*>(m_socket.data()))
        socket->connectToHostEncrypted(address.host(), port);
    else
        m_socket->connectToHost(address.host(), port);
}

void BoundedHttpReply::sendRequest()
{
    if (m_ended || !m_socket)
        return;
    const QUrl address = url();
    QByteArray target = address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = address.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    const bool tls = address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (address.port() >= 0 && address.port() != (tls ? 443 : 80))
        host += ':' + QByteArray::number(address.port());

    QByteArray head = m_method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    bool userAgent = false;
    bool connection = false;
    const QNetworkRequest asked = request();
    for (const QByteArray& name : asked.rawHeaderList()) {
        const QByteArray lower = name.toLower();
        // The framing, the coding and the host are this reply's own.
        if (lower == "host" || lower == "content-length" || lower == "transfer-encoding" || lower == "te"
            || lower == "accept-encoding" || lower == "expect")
            continue;
        userAgent = userAgent || lower == "user-agent";
        connection = connection || lower == "connection";
        head += name + ": " + asked.rawHeader(name) + "\r\n";
    }
    if (!userAgent)
        head += "User-Agent: Mozilla/5.0\r\n";
    // Nothing compressed: a compressed answer could inflate far beyond what came over the wire.
    head += "Accept-Encoding: identity\r\n";
    // One exchange per connection; the answer's end never depends on a connection kept for later.
    if (!connection)
        head += "Connection: close\r\n";
    if (!m_body.isEmpty() || m_method == "POST" || m_method == "PUT")
        head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
    head += "\r\n";
    m_headBytesSent = head.size();
    m_socket->write(head);
    if (!m_body.isEmpty())
        m_socket->write(m_body);
}

void BoundedHttpReply::schedulePump()
{
    if (m_ended || !m_socket || m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pumpScheduled = false;
            pump();
        },
        Qt::QueuedConnection);
}

void BoundedHttpReply::pump()
{
    if (m_ended || !m_socket || m_pumping)
        return;
    m_pumping = true;
    const QPointer<BoundedHttpReply> self(this);
    // Reports end the step when the reader ended the reply meanwhile (abort) or let it go.
    const auto ended = [&self] { return !self || self->m_ended; };
    for (;;) {
        qint64 want = kHeadStep;
        if (m_parser.isHeadComplete()) {
            const qint64 limit = readBufferSize() > 0 ? readBufferSize() : kSocketBuffer;
            want = qMin(kSocketBuffer, limit - m_buffer.size());
            if (want <= 0)
                break; // the reader has not taken what waits; the rest stays in the socket
        }
        const QByteArray bytes = m_socket->read(want);
        if (bytes.isEmpty())
            break;
        const bool hadHead = m_parser.isHeadComplete();
        const int before = m_buffer.size();
        m_parser.feed(bytes, &m_buffer);
        if (!hadHead && m_parser.isHeadComplete()) {
            applyHead();
            emit metaDataChanged();
            if (ended())
                return;
        }
        if (m_buffer.size() > before) {
            emit readyRead();
            if (ended())
                return;
            emit downloadProgress(m_parser.bodyReceived(), m_parser.contentLength());
            if (ended())
                return;
        }
        if (m_parser.state() == HttpResponseParser::State::Done) {
            m_pumping = false;
            complete();
            return;
        }
        if (m_parser.state() == HttpResponseParser::State::Failed) {
            m_pumping = false;
            fail(ProtocolFailure, m_parser.error());
            return;
        }
    }
    m_pumping = false;
    if (m_peerClosed && m_socket && m_socket->bytesAvailable() == 0) {
        const bool hadHead = m_parser.isHeadComplete();
        m_parser.finish();
        if (m_parser.state() == HttpResponseParser::State::Done) {
            if (!hadHead) {
                applyHead();
                emit metaDataChanged();
                if (ended())
                    return;
            }
            complete();
        } else {
            fail(RemoteHostClosedError, m_parser.error());
        }
    }
}

void BoundedHttpReply::applyHead()
{
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_parser.status());
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_parser.reason());
    // Fields of one name are joined as Qt's replies join them.
    QList<QPair<QByteArray, QByteArray>> joined;
    for (const auto& field : m_parser.headers()) {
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
    const int status = m_parser.status();
    const QByteArray location = rawHeader("Location");
    if (status >= 300 && status < 400 && !location.isEmpty())
        setAttribute(QNetworkRequest::RedirectionTargetAttribute, QUrl::fromEncoded(location));
}

qint64 BoundedHttpReply::readData(char* data, qint64 maxSize)
{
    if (m_buffer.isEmpty())
        return m_ended ? -1 : 0;
    const int count = int(qMin<qint64>(maxSize, m_buffer.size()));
    std::memcpy(data, m_buffer.constData(), size_t(count));
    m_buffer.remove(0, count);
    // Room again: what waits in the socket comes on from the event loop.
    if (m_socket && (m_socket->bytesAvailable() > 0 || m_peerClosed))
        schedulePump();
    return count;
}

qint64 BoundedHttpReply::bytesAvailable() const
{
    return m_buffer.size() + QNetworkReply::bytesAvailable();
}

void BoundedHttpReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    if (m_socket && m_socket->bytesAvailable() > 0)
        schedulePump();
}

void BoundedHttpReply::onSslErrors(const QList<QSslError>& errors)
{
    emit sslErrors(errors);
    auto* socket = qobject_cast<QSslSocket*>(m_socket.data());
    if (!socket || m_ended)
        return;
    if (m_ignoreAllSsl)
        socket->ignoreSslErrors();
    else if (!m_expectedSslErrors.isEmpty())
        socket->ignoreSslErrors(m_expectedSslErrors);
}

void BoundedHttpReply::ignoreSslErrors()
{
    m_ignoreAllSsl = true;
    if (auto* socket = qobject_cast<QSslSocket*>(m_socket.data()))
        socket->ignoreSslErrors();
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
    const auto* socket = qobject_cast<const QSslSocket*>(m_socket.data());
    configuration = socket ? socket->sslConfiguration() : m_sslConfiguration;
}

void BoundedHttpReply::onSocketError()
{
    if (m_ended || !m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    const QString text = m_socket->errorString();
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        m_peerClosed = true;
        pump();
        return;
    case QAbstractSocket::ConnectionRefusedError: fail(ConnectionRefusedError, text); return;
    case QAbstractSocket::HostNotFoundError: fail(HostNotFoundError, text); return;
    case QAbstractSocket::SocketTimeoutError: fail(TimeoutError, text); return;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: fail(SslHandshakeFailedError, text); return;
    default: fail(UnknownNetworkError, text); return;
    }
}

void BoundedHttpReply::complete()
{
    if (m_ended || m_ending)
        return;
    m_ending = true;
    dropSocket();
    const int status = m_parser.status();
    if (status >= 400) {
        const NetworkError code = errorForStatus(status);
        setError(code, QCoreApplication::translate("QNetworkReply", "Error transferring %1 - server replied: %2")
                           .arg(url().toString(), QString::fromLatin1(m_parser.reason())));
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
    dropSocket();
    setError(code, text);
    const QPointer<BoundedHttpReply> self(this);
    emit errorOccurred(code);
    if (self)
        end();
}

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

void BoundedHttpReply::abort()
{
    if (m_ended || m_ending)
        return;
    m_buffer.clear();
    QNetworkReply::close();
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

void BoundedHttpReply::dropSocket()
{
    if (!m_socket)
        return;
    QAbstractSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
