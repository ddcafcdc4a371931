/*
 * Checks that a QML engine built with LocalOnlyNetworkAccess's factory loads an image from a local
 * file but refuses both an image and an XMLHttpRequest aimed at a local HTTP server. The server is
 * scripted with a PNG at /p.png and a JSON reply at /data, so any refusal comes from the engine's
 * network access rather than from a missing reply. The test waits for each status to settle, then
 * checks that the server never saw a request.
 */
#include "LocalHttpServer.h"
#include "TestWait.h"

#include "app/LocalOnlyNetworkAccess.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The documents' engine loads local and resource files, and nothing from the network: an image or a request of a
// document that names a server is refused before a byte goes out.
class TestQmlNetworkAccess : public QObject
{
    Q_OBJECT
private slots:
    void onlyLocalFilesAreFetched()
    {
        LocalHttpServer server;
        LocalHttpServer::Reply picture;
        picture.headers = {{"Content-Type", "image/png"}};
        QTemporaryDir folder;
        // The same PNG is saved here and served remotely, so the two Images differ only in where
        // their file lives.
        const QString local = folder.filePath(QStringLiteral("p.png"));
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(local));
        QFile file(local);
        QVERIFY(file.open(QIODevice::ReadOnly));
        picture.body = file.readAll();
        server.script("/p.png", picture);
        server.scriptJson("/data", "{}");

        QQmlEngine engine;
        engine.setNetworkAccessManagerFactory(LocalOnlyNetworkAccess::factory());
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick 2.15\n"
                                         "Item {\n"
                                         "  property alias remote: remote.status\n"
                                         "  property alias local: local.status\n"
                                         "  property int request: -1\n"
                                         "  Image { id: remote; source: '%1/p.png' }\n"
                                         "  Image { id: local; source: '%2' }\n"
                                         "  Component.onCompleted: {\n"
                                         "    var r = new XMLHttpRequest();\n"
                                         "    r.onreadystatechange = function() { if (r.readyState === XMLHttpRequest.DONE) request = r.status; };\n"
                                         "    r.open('GET', '%1/data'); r.send();\n"
                                         "  }\n"
                                         "}\n")
                              .arg(server.baseUrl(), QUrl::fromLocalFile(local).toString())
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/probe.qml")));
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));
        // Image.Ready is 1, Image.Error 3.
        WAIT_COMPARE(item->property("local").toInt(), 1);
        WAIT_COMPARE(item->property("remote").toInt(), 3);
        // An XMLHttpRequest that reaches DONE without any HTTP reply reports status 0; a served
        // reply would have given 200.
        WAIT_COMPARE(item->property("request").toInt(), 0);
        // Checked after the statuses have settled: not even one request may reach the server
        // within 300 ms, so the refusal came before anything was sent.
        QVERIFY(!server.waitForRequests(1, 300));
    }
};

QTEST_MAIN(TestQmlNetworkAccess)
#include "tst_qmlnetworkaccess.moc"
