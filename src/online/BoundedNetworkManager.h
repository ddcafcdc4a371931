#pragma once

#include <QNetworkAccessManager>

// The network manager of every client of the program and of Tessaly: each request it is given is carried out
// by a BoundedHttpReply on libcurl (Qt's HTTP engine and its network thread are never started), whatever its
// scheme; a scheme other than http and https ends as ProtocolUnknownError.
//
// Threads: the thread that made it; its replies live there too.
class BoundedNetworkManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit BoundedNetworkManager(QObject* parent = nullptr) : QNetworkAccessManager(parent) {}

    // One for a layer that cannot name this class (the crash dump uploader).
    static QNetworkAccessManager* make(QObject* parent) { return new BoundedNetworkManager(parent); }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;
};
