#pragma once

#include "online/CurlMulti.h"
#include "online/HttpHeadCheck.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>

// One HTTP/1.1 exchange carried out by libcurl on its thread's multi handle (CurlMulti), in place of Qt's HTTP engine
// (which takes a head of any size, inflates compressed bodies and trusts the first of two lengths). curl connects
// (the address families raced), speaks TLS 1.2 or later with the peer and its name checked, and goes through the
// proxy the environment names; http and https only, HTTP/1.1, no redirect followed, no compression asked for, the
// connection closed after the answer (unless the request names a connection), no header with a line break. The
// answer's head is checked as its lines come (HttpHeadCheck): a refused one ends as ProtocolFailure with the reason,
// one cut short as RemoteHostClosedError, an error status as Qt's replies report it. The body waits for its reader:
// once the read buffer (or kSocketBuffer) holds that much, the transfer pauses and the rest stays in the network. A
// certificate the checks refuse goes to sslErrors() and ends the reply as SslHandshakeFailedError ("The server's
// certificate was refused: ..."), unless the owner ignores the errors: then the exchange, nothing of it sent yet,
// starts again without the checks. A TLS configuration that names trusted authorities trusts those alone.
// The request body is read whole when the reply is made. finished() comes once, never from within the call that
// made the reply nor from within curl. The error texts are for the log. The process's first request has libcurl
// opened on a thread of its own (CurlLibrary) and starts once it is; a library that cannot be opened ends the reply as
// UnknownNetworkError with the reason.
//
// Threads: the thread that made it (the manager's).
class BoundedHttpReply : public QNetworkReply
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxRequestBody = 64 * 1024 * 1024;
    // The most body held unread when the reader set no read buffer size.
    static constexpr qint64 kSocketBuffer = 64 * 1024;
    // How long connecting may take, shared among the addresses of a name (each family's first is tried after the
    // other's has had 200 ms).
    static constexpr long kConnectTimeoutMs = 20000;

    BoundedHttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                     QIODevice* outgoingData, QObject* parent);
    ~BoundedHttpReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    void setReadBufferSize(qint64 size) override;
    void ignoreSslErrors() override;
    // What was wrong with the server's certificate, when the reply ended as SslHandshakeFailedError for it.
    QList<QSslError> certificateErrors() const { return m_certificateErrors; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    void ignoreSslErrorsImplementation(const QList<QSslError>& errors) override;
    void setSslConfigurationImplementation(const QSslConfiguration& configuration) override;
    void sslConfigurationImplementation(QSslConfiguration& configuration) const override;

private:
    friend class CurlMulti;
    static size_t onHeader(char* data, size_t size, size_t count, void* reply);
    static size_t onBody(char* data, size_t size, size_t count, void* reply);
    static int onProgress(void* reply, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);

    void start();
    bool setUp();
    void run();
    void resume();
    qint64 bufferLimit() const { return readBufferSize() > 0 ? readBufferSize() : kSocketBuffer; }
    void transferEnded(CURLcode result);
    void deliver();
    void ended(CURLcode result);
    bool certificateIgnored();
    void applyHead();
    void complete();
    void fail(NetworkError code, const QString& text);
    void end();
    void stopTransfer();

    QByteArray m_method;
    QByteArray m_body;
    QString m_startError;
    NetworkError m_startCode = NoError;
    QPointer<CurlMulti> m_multi;
    const CurlLibrary* m_curl = nullptr; // set once the library is open
    CURL* m_easy = nullptr;
    curl_slist* m_headers = nullptr;
    QByteArray m_authorities; // the trusted authorities of a request's own, PEM
    char m_curlError[CURL_ERROR_SIZE] = {};
    bool m_running = false;   // on the multi handle
    bool m_paused = false;    // curl holds a body piece until the reader made room
    bool m_headTold = false;
    bool m_bodyTold = true;   // no body bytes that readyRead has not told of
    qint64 m_uploaded = 0;
    qint64 m_uploadTold = 0;
    bool m_transferEnded = false;
    CURLcode m_result = CURLE_OK;
    HttpHeadCheck m_head;
    qint64 m_received = 0;
    QByteArray m_buffer; // body bytes the reader has not taken yet
    bool m_ending = false; // the one end is being reported
    bool m_ended = false;
    bool m_ignoreAllSsl = false;
    QList<QSslError> m_expectedSslErrors;
    QList<QSslError> m_certificateErrors;
    QSslConfiguration m_sslConfiguration;
};
