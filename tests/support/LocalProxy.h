#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A forward proxy on 127.0.0.1 for tests, as a stock one behaves: "CONNECT host:port" opens a tunnel to that
// address ("200 Connection established", then the bytes relayed both ways); a request in absolute form
// ("GET http://host:port/path HTTP/1.1") goes on to its server in origin form, and the answer comes back. A
// tunnel to a port other than tunnelPort() is refused (403), as caching proxies refuse tunnels to ports that speak
// no TLS. Records the request line of every connection.
//
// Threads: lives on the test's thread; everything arrives through its event loop.
class LocalProxy : public QObject
{
    Q_OBJECT
public:
    explicit LocalProxy(QObject* parent = nullptr);

    // "http://127.0.0.1:<port>", as http_proxy and https_proxy name it.
    QString url() const;
    // The one port tunnels may go to (0: any).
    void setTunnelPort(quint16 port) { m_tunnelPort = port; }
    const QList<QByteArray>& requestLines() const { return m_lines; }

private:
    void onConnection();
    void onHead(QTcpSocket* client);
    static void relay(QTcpSocket* from, QTcpSocket* to);

    QTcpServer m_server;
    quint16 m_tunnelPort = 0;
    QList<QByteArray> m_lines;
};
