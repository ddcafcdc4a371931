#include "LocalHttpServer.h"
#include "TestWait.h"

#include "online/BoundedNetworkManager.h"
#include "online/CurlLibrary.h"
#include "online/KNetCommon.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The network's library is opened with the process's first request, on a thread of its own. Here it cannot be opened (a
// named pipe stands in for a system without it): requests end with the reason, and nothing is sent. The functions run
// in their order: the first one's requests are the process's first.
//
// The pipe holds the opening thread in its open() until the test opens the pipe's other end, and then reads as an
// empty file, which is no library: the replies' ends while the library opens are met every time, however fast the
// thread would otherwise be.
class TestCurlLibrary : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qRegisterMetaType<QNetworkReply*>();
        KNetCommon::setCheckHost(QStringLiteral("localhost"));
        QVERIFY(m_folder.isValid());
        m_libraryPath = QFile::encodeName(m_folder.filePath(QStringLiteral("libcorvane-absent.so.4")));
        QCOMPARE(mkfifo(m_libraryPath.constData(), 0600), 0);
        CurlLibrary::setFileName(m_libraryPath.constData());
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
        QCOMPARE(droppedFinished.count(), 0);
        delete dropped;
        QVERIFY(!CurlLibrary::wasTried());
        // The opening thread is in the pipe's open() by now or soon: opened for writing without waiting, the pipe
        // answers ENXIO until it is; closed at once, the thread reads an empty file.
        // (Opened in a loop of its own: the wait macros evaluate their condition once more at the end.)
        int writer = -1;
        QElapsedTimer waited;
        waited.start();
        while ((writer = ::open(m_libraryPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO
               && waited.elapsed() < TestWait::kBoundMs)
            QTest::qWait(1);
        QVERIFY2(writer >= 0, qPrintable(QString::fromLocal8Bit(strerror(errno))));
        ::close(writer);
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

private:
    QTemporaryDir m_folder;
    QByteArray m_libraryPath;
};

QTEST_MAIN(TestCurlLibrary)
#include "tst_curllibrary.moc"
