#pragma once

#include "online/HttpResponseParser.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>

class QAbstractSocket;

// One HTTP/1.1 exchange of our own over a socket of its own (TLS for https), in place of Qt's HTTP engine, whose
// network thread takes a head of any size, inflates compressed bodies before anyone sees a byte, trusts the first
// of two lengths, ends garbage chunk sizes as a whole empty body, and can spin so that the thread that clears the
// manager's cache waits for it. Here everything runs on the thread of the reply, in bounded steps:
//  - the request asks for no compression (Accept-Encoding: identity) and for the connection to close after it
//    (unless it names a connection of its own); it carries no header with a line break;
//  - the answer is read by HttpResponseParser (the head at most 64 KiB, one framing, strict chunk sizes), as
//    fast as its reader takes it: no more than the reply's read buffer (and the socket's 64 KiB) waits unread,
//    the rest stays in the network;
//  - a malformed answer or one cut short ends as ProtocolFailure or RemoteHostClosedError, an HTTP error
//    status as Qt's own replies report it; redirects are never followed; abort() ends the reply at once.
// Only http and https are spoken; the request body is read whole when the reply is made (at most
// kMaxRequestBody). finished() comes once, never from within the call that made the reply. The error texts are
// for the log (the user sees the clients' own messages).
//
// Threads: the thread that made it (the manager's).
class BoundedHttpReply : public QNetworkReply
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxRequestBody = 64 * 1024 * 1024;
    // The most the socket holds unread, and the most one step reads.
    static constexpr qint64 kSocketBuffer = 64 * 1024;

    BoundedHttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                     QIODevice* outgoingData, QObject* parent);
    ~BoundedHttpReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    void setReadBufferSize(qint64 size) override;
    void ignoreSslErrors() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    void ignoreSslErrorsImplementation(const QList<QSslError>& errors) override;
    void setSslConfigurationImplementation(const QSslConfiguration& configuration) override;
    void sslConfigurationImplementation(QSslConfiguration& configuration) const override;

private:
    void start();
    void sendRequest();
    void pump();
    void schedulePump();
    void onSslErrors(const QList<QSslError>& errors);
    void onSocketError();
    void applyHead();
    void complete();
    void fail(NetworkError code, const QString& text);
    void end();
    void dropSocket();

    QByteArray m_method;
    QByteArray m_body;
    QString m_startError;
    NetworkError m_startCode = NoError;
    QPointer<QAbstractSocket> m_socket;
    HttpResponseParser m_parser;
    QByteArray m_buffer; // body bytes the reader has not taken yet
    qint64 m_headBytesSent = 0;
    qint64 m_written = 0;
    bool m_peerClosed = false;
    bool m_ending = false; // the one end is being reported
    bool m_ended = false;
    bool m_pumpScheduled = false;
    bool m_pumping = false;
    bool m_ignoreAllSsl = false;
    QList<QSslError> m_expectedSslErrors;
    QSslConfiguration m_sslConfiguration;
};
