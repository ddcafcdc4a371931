#pragma once

#include "online/KBaseApi.h"

#include <QJsonObject>
#include <QString>

class QTimer;

// The base of the web API's clients: the "lang" and Content-Type headers, the endpoint table, the login token
// header and the table that turns the server's result codes into the user's messages. Every request has its own
// time-out; at the time-out the request is aborted and reported once as a network error (sigRequestFinished and
// requestTimedOut), so its late reply, if any, reports nothing. The "Authorization" header is set or removed at
// every send from the token stored at that moment. The API address is a setting (https by default).
//
// Threads: GUI thread only.
class KNetBase : public KBaseApi
{
    Q_OBJECT
public:
    enum ApiType {
        Login = 1,
        Register = 2,
        UpdatePassword = 3,
        FindPassword = 4,
        ValidatePassword = 5,
        NewPassword = 6,
        FileUpload = 7,
        ConfigSave = 8,
        MacroConfigSave = 9,
        ConfigGet = 10,
        MacroConfigGet = 11,
        DriverVersion = 12,
    };
    Q_ENUM(ApiType)

    // The code of an answer with an HTTP error status (a server fault; -1 is a network error or no answer).
    static constexpr int kServerError = -2;
    // A certificate of the server's that the transport refused, by what was wrong with it: told in the user's words,
    // never a code of the server's (those are 0 or more).
    static constexpr int kCertificateSelfSigned = -11;
    static constexpr int kCertificateUntrusted = -12;
    static constexpr int kCertificateExpired = -13;
    static constexpr int kCertificateNotYetValid = -14;
    static constexpr int kCertificateOtherName = -15;
    static constexpr int kCertificateUnverified = -16;
    // The server's code for a log-in that expired ("Login timeout"): reading it signs the user out.
    static constexpr int kLoginExpired = 10011;
    static constexpr int kPostTimeoutMs = 15000;
    static constexpr int kGetTimeoutMs = 5000;

    // The address in front of every path: scheme, host and optional port, without a trailing "/".
    static QString apiBase();
    static void setApiBase(const QString& base);

    explicit KNetBase(QObject* parent = nullptr);
    ~KNetBase() override;

    // The endpoint of id; empty outside 1..12.
    static QString apiUrl(int id);
    static QString codeMessage(int code);
    // The common reading of a reply envelope: the code ("code" must be an integer in a JSON object, else -1)
    // and the "data" object. A transport error is -1 (a refused certificate one of the kCertificate codes), an HTTP
    // error status kServerError.
    struct Envelope
    {
        int code = -1;
        QString msg;
        QJsonObject data;
        QJsonObject object;
    };
    static Envelope parseEnvelope(QNetworkReply* reply, const QByteArray& body);
    // The code of a version answer, and for one of success its version and download address ("data"."version"
    // and "data"."downloadUrl"). A success that names no version (none, not a text, or an empty one) is the
    // server's fault, kServerError: read as "no newer version", it would tell the user the program or firmware
    // is current when nothing was learnt. (A text without a number is a version, never newer than any.)
    static int versionAnswer(const Envelope& envelope, const QByteArray& body, QString* version,
                             QString* downloadUrl);

    // A login token is short printable ASCII: 1 to kMaxTokenLength visible characters (no blank, no control
    // character). A longer or other one is neither stored nor sent.
    static constexpr int kMaxTokenLength = 2048;
    static bool isToken(const QString& token);

    // Time-outs in tests; 0 puts the defaults back.
    void setTimeouts(int postMs, int getMs);
    // How long a post of this client may take before it is answered as a network error: a busy indicator
    // shown for it lasts as long.
    Q_INVOKABLE int postTimeout() const { return m_postTimeoutMs; }

signals:
    void sigRequestFinished(int code, QString msg);
    // The request in flight of this object ran out of time (already aborted).
    void requestTimedOut();

protected:
    QNetworkReply* post(ApiType id, const QByteArray& body);
    QNetworkReply* postJson(ApiType id, const QJsonObject& body);
    // A post whose time-out is what is left of a limit that began earlier (a query that first looked its host
    // up); 0 times it out at the next turn of the event loop.
    QNetworkReply* postJson(ApiType id, const QJsonObject& body, int timeoutMs);
    QNetworkReply* get(ApiType id);
    QNetworkReply* post(ApiType id, QHttpMultiPart* parts);
    // A multipart post to id on a request that carries only the URL, with its own time-out (the file upload:
    // the body brings its Content-Type, the part its "Authorization"). The body is freed with the reply.
    QNetworkReply* postOwnRequest(ApiType id, QHttpMultiPart* parts, int timeoutMs);
    // The request requestTimedOut is telling about; null otherwise.
    QNetworkReply* timedOutReply() const { return m_timingOut; }
    // Sets "Authorization" to the stored token, or removes it when none (or none that is a token) is stored.
    void setAuthorization();
    // The common parsing, the online check on a transport error (when checkOnline), then sigRequestFinished;
    // returns the envelope for handlers that read more.
    Envelope reportReply(QNetworkReply* reply, const QByteArray& body, bool checkOnline = true);

    bool replyAnswered(QNetworkReply* reply) const override;
    void handleReply(QNetworkReply* reply, QByteArray body, int httpStatus) override = 0;
    // Ends a request in flight as its time-out does (once; nothing after it counts).
    void timeOut(QNetworkReply* reply);

private:
    QNetworkReply* postWithin(ApiType id, const QByteArray& body, int timeoutMs);
    void armTimeout(QNetworkReply* reply, int ms);

    int m_postTimeoutMs = kPostTimeoutMs;
    int m_getTimeoutMs = kGetTimeoutMs;
    QNetworkReply* m_timingOut = nullptr;
};
