#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy of the program per user and key. The first object of a key takes a lock on a file in the
// temporary folder and listens on a local socket of the same name; a later one (in this process or another) finds
// the lock taken and can hand a short text message to the first, which announces it with messageReceived. The
// lock is the system's own (flock), held as long as the object keeps the file open: a process that dies leaves no
// lock behind, and taking it writes nothing to the disk.
//
// Threads: GUI thread only (the server's socket is read there).
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // Longest message accepted from a peer; anything longer is dropped with the connection.
    static constexpr int kMaxMessageBytes = 4096;

    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another object holds the key (this one then does not listen).
    bool isRunning() const { return m_running; }

    // Hands message to the running copy; false when none answers within timeoutMs.
    bool sendMessage(const QString& message, int timeoutMs) const;

    QString key() const { return m_key; }

signals:
    void messageReceived(const QString& message);

private:
    void acceptConnections();

    QString m_key;
    QString m_socketName;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
    bool m_running = false;
};
