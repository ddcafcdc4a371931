#pragma once

#include <QByteArray>
#include <QSsl>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>

// A TLS server on 127.0.0.1 for tests, with one of the certificates of tests/support/certificates (made by its
// make.sh): every connection is encrypted with it, and a request whose head came is answered (by default "hello"
// with status 200) and closed. The certificates are for 127.0.0.1: one issued by the test authority, one the authority issued for
// another name, one of the authority's that has expired, and one signed by itself.
//
// Threads: lives on the test's thread; everything arrives through its event loop.
class TlsTestServer : public QTcpServer
{
public:
    enum class Certificate { Trusted, OtherName, Expired, SelfSigned };

    explicit TlsTestServer(Certificate certificate, QSsl::SslProtocol protocol = QSsl::TlsV1_2OrLater);

    // "https://127.0.0.1:<port>"
    QString baseUrl() const;
    // The whole answer, head and body, to every request.
    void setAnswer(const QByteArray& answer) { m_answer = answer; }
    // Requests whose head came over an encrypted connection.
    int requests() const { return m_requests; }
    QByteArray lastHead() const { return m_lastHead; }

    // The test authority, and the TLS configuration of a client that trusts it alone (set as the process's
    // default, every request of every client trusts it).
    static QSslCertificate authority();
    static QSslConfiguration trustingTheAuthority();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslCertificate m_certificate;
    QSsl::SslProtocol m_protocol;
    QByteArray m_answer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
    int m_requests = 0;
    QByteArray m_lastHead;
};
