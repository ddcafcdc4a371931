/*
 * Builds and sends the requests of the web API's clients and turns their answers into result codes
 * and messages for the user. A send sets or clears the "Authorization" header on the shared
 * request, joins the endpoint path to the API base, posts or gets through KBaseApi and arms a
 * single-shot timer owned by the reply. At the time-out, timeOut marks the reply with a property,
 * aborts it and reports a network error once; replyAnswered then tells the dispatch to only delete
 * the late reply. parseEnvelope reads the server's JSON envelope in a fixed order (HTTP status,
 * transport error, JSON), and the code it returns goes through codeMessage for the user.
 */
#include "online/KNetBase.h"

#include "common/AppServices.h"
#include "online/BoundedHttpReply.h"
#include "online/KNetCommon.h"

#include <QDebug>
#include <QHash>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {
// The property name that marks a reply aborted at its time-out: timeOut sets it, and replyAnswered
// reads it so the reply's late finish is only deleted.
const char kTimedOut[] = "corvaneTimedOut";

// A function-local static, made on the first call, so setApiBase changes the base for every client
// at once.
QString& apiBaseSetting()
{
    static QString base = QStringLiteral("https://api.corvane.com");
    return base;
}

// Indexed by ApiType minus one: Login (1) is element 0 and DriverVersion (12) element 11, so the
// order must follow the enum.
const char* const kPaths[] = {
    "/v1/user/login",
    "/v1/user/register",
    "/v1/user/updatePassword",
    "/v1/user/findPassword",
    "/v1/user/validatePassword",
    "/v1/user/newPassword",
    "/v1/file/upload",
    "/v1/driver/config2/save",
    "/v1/driver/macro/config/save",
    "/v1/driver/config2/get",
    "/v1/driver/macro/config/get",
    "/v1/driver/version",
};

// What was wrong with a refused certificate, as the code the user reads it by.
struct CertificateCode {
    QSslError::SslError error;
    int code;
};
// Looked up by the first match; any certificate error not listed becomes kCertificateUnverified.
constexpr CertificateCode kCertificateCodes[] = {
    {QSslError::SelfSignedCertificate, KNetBase::kCertificateSelfSigned},
    {QSslError::SelfSignedCertificateInChain, KNetBase::kCertificateUntrusted},
    {QSslError::UnableToGetIssuerCertificate, KNetBase::kCertificateUntrusted},
    {QSslError::UnableToGetLocalIssuerCertificate, KNetBase::kCertificateUntrusted},
    {QSslError::UnableToVerifyFirstCertificate, KNetBase::kCertificateUntrusted},
    {QSslError::InvalidCaCertificate, KNetBase::kCertificateUntrusted},
    {QSslError::CertificateExpired, KNetBase::kCertificateExpired},
    {QSslError::CertificateNotYetValid, KNetBase::kCertificateNotYetValid},
    {QSslError::HostNameMismatch, KNetBase::kCertificateOtherName},
};

// -1 for a transport error, or the code of a refused certificate.
int transportCode(const QNetworkReply* reply)
{
    // Only a BoundedHttpReply records refused certificates; any other reply, or one with none
    // recorded, is a plain transport error, -1.
    const auto* bounded = qobject_cast<const BoundedHttpReply*>(reply);
    if (!bounded || bounded->certificateErrors().isEmpty())
        return -1;
    // Only the first recorded error decides: an expired certificate listed before a name mismatch
    // gives -13, not -15.
    const QSslError::SslError error = bounded->certificateErrors().first().error();
    for (const CertificateCode& known : kCertificateCodes) {
        if (known.error == error)
            return known.code;
    }
    return KNetBase::kCertificateUnverified;
}
} // namespace

QString KNetBase::apiBase() { return apiBaseSetting(); }

void KNetBase::setApiBase(const QString& base)
{
    QString value = base;
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    apiBaseSetting() = value;
}

KNetBase::KNetBase(QObject* parent) : KBaseApi(parent)
{
    // Set once on the shared request; later sends change only its URL and "Authorization".
    request.setRawHeader("lang", "zh");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
}

KNetBase::~KNetBase() = default;

void KNetBase::setTimeouts(int postMs, int getMs)
{
    // A value of 0 or below restores the default: setTimeouts(0, 2000) gives posts 15000 ms and
    // gets 2000 ms.
    m_postTimeoutMs = postMs > 0 ? postMs : kPostTimeoutMs;
    m_getTimeoutMs = getMs > 0 ? getMs : kGetTimeoutMs;
}

QString KNetBase::apiUrl(int id)
{
    // Keeps kPaths from being read out of range: 0 or 13 gives an empty URL.
    if (id < Login || id > DriverVersion)
        return QString();
    // For example, ConfigGet (10) reads kPaths[9] and gives the base followed by
    // "/v1/driver/config2/get".
    return apiBase() + QLatin1String(kPaths[id - 1]);
}

QString KNetBase::codeMessage(int code)
{
    // Negative codes are the client's own (network, HTTP status, certificate) and 0 and above are
    // the server's; any code not listed reads as "System busy".
    switch (code) {
    case kServerError: return tr("The server could not answer the request, please try later");
    case -1: return tr("Network connection error, please try later");
    case kCertificateSelfSigned:
        return tr("The server's certificate was refused: it is signed by itself, and no authority this system trusts vouches for it");
    case kCertificateUntrusted:
        return tr("The server's certificate was refused: it was issued by an authority this system does not trust");
    case kCertificateExpired: return tr("The server's certificate was refused: it has expired");
    case kCertificateNotYetValid: return tr("The server's certificate was refused: it is not valid yet");
    case kCertificateOtherName: return tr("The server's certificate was refused: it was issued for another name");
    case kCertificateUnverified: return tr("The server's certificate was refused: it could not be verified");
    case 0: return tr("Successful");
    case 1: return tr("Failed");
    case 2: return tr("Signature error");
    case 3: return tr("Remote call timeout");
    case 4: return tr("Wrong request");
    case 5: return tr("Request has expired");
    case 6: return tr("No access rights");
    case 7: return tr("Lack of necessary parameters");
    case 10001: return tr("User does not exist");
    case 10002: return tr("Invalid user");
    case 10003: return tr("Mailbox or password error");
    case 10004: return tr("User login failed");
    case 10005: return tr("Registration failed");
    case 10006: return tr("This mailbox has already been registered. Please register again with another mailbox");
    case 10007: return tr("The old and new passwords are the same.");
    case 10008: return tr("You are not a registered member yet, please register first");
    case 10009: return tr("The two passwords input are inconsistent");
    case 10010: return tr("Mailbox format error");
    case 10011: return tr("Login timeout");
    case 10012: return tr("Old password error");
    case 10013: return tr("The mailbox address cannot be blank");
    case 10014: return tr("The password cannot be blank");
    case 10015: return tr("Verification code has expired");
    case 10016: return tr("The verification code has been sent too many times. Please try again tomorrow");
    case 10017: return tr("Verification code error");
    case 10018: return tr("You have verified, no need repeating");
    case 10019:
        return tr("Verification code error: Please fill in the verification code successfully verified at that time");
    case 10020: return tr("The user has been frozen or logged out");
    case 10021: return tr("The cell phone number cannot exceed 20 characters");
    case 10022: return tr("The mailbox address length cannot exceed 50 characters");
    case 10023: return tr("Pet name length cannot exceed 50 characters");
    case 10024: return tr("The length of user name cannot exceed 50 characters");
    case 10025: return tr("Password length cannot exceed 20 characters");
    case 10026: return tr("Platform parameter error");
    case 10027: return tr("User name cannot be blank");
    case 10028: return tr("Pet name cannot be blank");
    case 10029: return tr("Verification code cannot be empty");
    case 10030: return tr("Please input 6 digits of verification code");
    case 10031: return tr("This account has been disabled due to its being in too frequent operations");
    case 10047: return tr("The mailbox is not registered");
    case 10050:
        // One literal: the translation table is matched against the source text as written.
        // clang-format off
        return tr("Pet name must not exceed 21 characters, one Chinese character takes up 3 characters, one emoticon takes up 4 characters");
        // clang-format on
    case 10056: return tr("Nicknames cannot contain sensitive words");
    case 10057: return tr("Email cannot contain sensitive words");
    default: return tr("System busy");
    }
}

KNetBase::Envelope KNetBase::parseEnvelope(QNetworkReply* reply, const QByteArray& body)
{
    Envelope envelope;
    // The server answered, but with an error status: its fault, not the network's.
    const QVariant status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        envelope.code = kServerError;
        return envelope;
    }
    if (reply && reply->error() != QNetworkReply::NoError) {
        envelope.code = transportCode(reply);
        return envelope;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Text that is not JSON, or JSON that is not an object, leaves the code at -1, which reads as
    // a network error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return envelope;
    const QJsonObject object = document.object();
    const QJsonValue code = object.value(QStringLiteral("code"));
    // Only the envelope is an answer: "code" must be a whole number.
    if (!code.isDouble() || code.toDouble() != double(code.toInt()))
        return envelope;
    envelope.code = code.toInt();
    // Every request that carries the log-in may find it expired: wherever it is, the user is signed out.
    if (envelope.code == kLoginExpired)
        AppServices::instance()->sessionExpired();
    // A missing "msg" or "data", or one of another type, gives an empty value; object keeps the
    // whole answer for handlers that read other fields.
    envelope.msg = object.value(QStringLiteral("msg")).toString();
    envelope.data = object.value(QStringLiteral("data")).toObject();
    envelope.object = object;
    return envelope;
}

int KNetBase::versionAnswer(const Envelope& envelope, const QByteArray& body, QString* version, QString* downloadUrl)
{
    // A failure code is passed on unchanged, and version and downloadUrl are left untouched.
    if (envelope.code != 0)
        return envelope.code;
    const QJsonValue named = envelope.data.value(QStringLiteral("version"));
    if (!named.isString() || named.toString().trimmed().isEmpty()) {
        // Only the first 200 bytes of the body go to the log.
        qDebug() << "[Error] the version answer names no version:" << body.left(200);
        return kServerError;
    }
    *version = named.toString();
    *downloadUrl = envelope.data.value(QStringLiteral("downloadUrl")).toString();
    // The download address is taken as it comes and may be empty.
    return 0;
}

KNetBase::Envelope KNetBase::reportReply(QNetworkReply* reply, const QByteArray& body, bool checkOnline)
{
    // A transport error first refreshes the online state, then the reply is parsed and reported.
    if (checkOnline && reply->error() != QNetworkReply::NoError)
        KNetCommon::instance()->checkOnline();
    const Envelope envelope = parseEnvelope(reply, body);
    // Each reply that reaches here emits sigRequestFinished once, with the message matching its
    // code.
    emit sigRequestFinished(envelope.code, codeMessage(envelope.code));
    return envelope;
}

bool KNetBase::isToken(const QString& token)
{
    // An empty string or one of 2049 characters is refused, as is any character outside the loop's
    // range.
    if (token.isEmpty() || token.size() > kMaxTokenLength)
        return false;
    for (const QChar c : token) {
        // 0x21..0x7E is printable ASCII without the space, so a token that passes converts to
        // Latin-1 without loss.
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

void KNetBase::setAuthorization()
{
    const QString token = AppServices::instance()->getToken();
    // A null value removes the header: nothing of an earlier login stays on the request. A stored value that is
    // no token (a settings file of an earlier version took any) is not sent either.
    if (!token.isEmpty() && !isToken(token))
        qDebug() << "[Error] the stored login token is no token; the request goes without it";
    // A null QByteArray removes the header, so the token of an earlier send never stays on the
    // shared request.
    request.setRawHeader("Authorization", isToken(token) ? token.toLatin1() : QByteArray());
}

QNetworkReply* KNetBase::post(ApiType id, const QByteArray& body)
{
    return postWithin(id, body, m_postTimeoutMs);
}

QNetworkReply* KNetBase::postJson(ApiType id, const QJsonObject& body)
{
    return post(id, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QNetworkReply* KNetBase::postJson(ApiType id, const QJsonObject& body, int timeoutMs)
{
    return postWithin(id, QJsonDocument(body).toJson(QJsonDocument::Compact), timeoutMs);
}

QNetworkReply* KNetBase::postWithin(ApiType id, const QByteArray& body, int timeoutMs)
{
    // Login and register go without a token. The header is cleared explicitly because the shared
    // request keeps it from the previous send.
    if (id == Login || id == Register)
        request.setRawHeader("Authorization", QByteArray());
    else
        setAuthorization();
    QNetworkReply* reply = KBaseApi::post(apiUrl(id), body);
    armTimeout(reply, timeoutMs);
    return reply;
}

QNetworkReply* KNetBase::get(ApiType id)
{
    // Gets go without a token, whatever an earlier post left on the shared request.
    request.setRawHeader("Authorization", QByteArray());
    QNetworkReply* reply = KBaseApi::get(apiUrl(id));
    armTimeout(reply, m_getTimeoutMs);
    return reply;
}

QNetworkReply* KNetBase::post(ApiType id, QHttpMultiPart* parts)
{
    if (id == Login || id == Register)
        request.setRawHeader("Authorization", QByteArray());
    else
        setAuthorization();
    // No time-out is armed on this path.
    return KBaseApi::post(apiUrl(id), parts);
}

QNetworkReply* KNetBase::postOwnRequest(ApiType id, QHttpMultiPart* parts, int timeoutMs)
{
    // A fresh request, so the shared "lang", Content-Type and "Authorization" headers are not on
    // it.
    QNetworkReply* reply = KBaseApi::post(QNetworkRequest(QUrl(apiUrl(id))), parts);
    // The reply reads the body until it has finished or been aborted (also at the time-out): they go together.
    parts->setParent(reply);
    armTimeout(reply, timeoutMs);
    return reply;
}

void KNetBase::armTimeout(QNetworkReply* reply, int ms)
{
    // A null reply, or one already finished, gets no timer, so nothing fires for a request that is
    // over.
    if (!reply || reply->isFinished())
        return;
    // One timer per request, owned by its reply: another request neither restarts nor stops it.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    // The lambda holds the raw reply; the timer is a child of that reply, so it is gone before the
    // reply could be deleted under it.
    connect(timer, &QTimer::timeout, this, [this, reply] { timeOut(reply); });
    // With ms of 0 the timer fires at the next turn of the event loop.
    timer->start(ms);
}

void KNetBase::timeOut(QNetworkReply* reply)
{
    // Makes the time-out happen once: a second call, from the timer or from a progress watch, does
    // nothing.
    if (reply->isFinished() || reply->property(kTimedOut).toBool())
        return;
    reply->setProperty(kTimedOut, true);
    reply->abort(); // its finished reply is only deleted (replyAnswered)
    // Set only while requestTimedOut is emitted, so its slots can ask timedOutReply which request
    // ran out.
    m_timingOut = reply;
    emit requestTimedOut();
    m_timingOut = nullptr;
    // A time-out is reported as a network error, -1, like a failed connection.
    emit sigRequestFinished(-1, codeMessage(-1));
}

// Only replies marked by timeOut count as answered; every other reply goes on to handleReply.
bool KNetBase::replyAnswered(QNetworkReply* reply) const { return reply->property(kTimedOut).toBool(); }
