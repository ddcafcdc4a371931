#pragma once

#include <QQmlNetworkAccessManagerFactory>

// What the QML engine may fetch: local and resource files only. Its own network manager would fetch any http
// image or XMLHttpRequest address with Qt's HTTP engine (compressed bodies inflated, no cap, no deadline); the
// documents name none, so every other scheme is refused (ProtocolUnknownError) without a byte going out. Network
// requests of the program go through its clients (BoundedNetworkManager).
//
// Threads: the engine calls create() on its loader threads too; every manager made lives on the thread that
// asked. factory() is one object for the whole process, never deleted.
class LocalOnlyNetworkAccess : public QQmlNetworkAccessManagerFactory
{
public:
    static LocalOnlyNetworkAccess* factory();
    QNetworkAccessManager* create(QObject* parent) override;
};
