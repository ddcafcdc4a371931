#include "LocalHttpServer.h"
#include "TestWait.h"

#include "online/BoundedNetworkManager.h"
#include "online/CurlLibrary.h"
#include "online/KNetCommon.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// The network's library is opened with the process's first request, on a thread of its own. Here it cannot be opened (a
// file that is not there stands in for a system without it): requests end with the reason, and nothing is sent. The
// functions run in their order: the first one's requests are the process's first.
class TestCurlLibrary : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qRegisterMetaType<QNetworkReply*>();
        KNetCommon::setCheckHost(QStringLiteral("localhost"));
        CurlLibrary::setFileName("libcorvane-absent.so.4");
        QVERIFY(!CurlLibrary::wasTried());
    }

    // Replies aborted or let go while the library is being opened: the aborted one ends once, at once; neither
    // hears of the opening later.
    void repliesEndedWhileTheLibraryOpens()
    {
        LocalHttpServer server;
        server.scriptJson("/f", "{}");
        BoundedNetworkManager manager;
        QNetworkReply* aborted = manager.get(QNetworkRequest(QUrl(server.url("/f"))));
        QPointer<QNetworkReply> dropped = manager.get(QNetworkRequest(QUrl(server.url("/f"))));
        QSignalSpy finished(aborted, &QNetworkReply::finished);
        QSignalSpy droppedFinished(dropped.data(), &QNetworkReply::finished);
        // Their start, which hands the opening to a thread of its own; its end is told in a later turn.
        QCoreApplication::processEvents();
        aborted->abort();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(aborted->error(), QNetworkReply::OperationCanceledError);
        delete dropped;
        WAIT_VERIFY(CurlLibrary::wasTried());
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(droppedFinished.count(), 0);
        QCOMPARE(aborted->error(), QNetworkReply::OperationCanceledError);
        aborted->deleteLater();
    }

    void requestsEndWithTheReason()
    {
        LocalHttpServer server;
        server.scriptJson("/f", "{}");
        BoundedNetworkManager manager;
        for (int i = 0; i < 2; ++i) {
            QNetworkReply* reply = manager.post(QNetworkRequest(QUrl(server.url("/f"))), QByteArray("{}"));
            QSignalSpy finished(reply, &QNetworkReply::finished);
            QSignalSpy errors(reply, &QNetworkReply::errorOccurred);
            QCOMPARE(finished.count(), 0);
            WAIT_COMPARE(finished.count(), 1);
            QCOMPARE(errors.count(), 1);
            QCOMPARE(reply->error(), QNetworkReply::UnknownNetworkError);
            QVERIFY2(reply->errorString().contains("libcorvane-absent.so.4"), qPrintable(reply->errorString()));
            QVERIFY(reply->readAll().isEmpty());
            reply->deleteLater();
        }
        QVERIFY(CurlLibrary::load() == nullptr);
        QTest::qWait(100);
        QVERIFY(server.requests().isEmpty());
    }
};

QTEST_MAIN(TestCurlLibrary)
#include "tst_curllibrary.moc"
