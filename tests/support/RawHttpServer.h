#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

// A server on 127.0.0.1 that answers every request with the same bytes, however wrong, once the request's head
// came: then it closes the connection, or keeps it open when told to (an answer whose end must not depend on the
// close). Counts the requests.
//
// Threads: lives on the test's thread; everything arrives through its event loop.
class RawHttpServer : public QTcpServer
{
public:
    explicit RawHttpServer(const QByteArray& answer, bool keepOpen = false);
    QString url(const QString& path = QStringLiteral("/f")) const;
    int requests() const { return m_requests; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QByteArray m_answer;
    bool m_keepOpen = false;
    int m_requests = 0;
};
