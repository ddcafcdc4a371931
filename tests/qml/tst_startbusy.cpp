#include "app/HLoadDialog.h"
#include "app/KAppManager.h"
#include "app/UIManager.h"
#include "online/KNetBase.h"

#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "TestWait.h"
#include "WindowTestSupport.h"

#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace WindowTestSupport;

// The busy indicator of the program check that the main window starts as it is loaded: the window's first frame
// does not wait for it, and it opens after that frame only while the check still waits for its answer. The window
// is made from its document with the program's context properties, once per case; the check goes to a local
// server that holds its answer back.
class TestStartBusy : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<LocalHttpServer> m_server;
    QString m_apiBase;

    static HLoadDialog* busy() { return KAppManager::instance()->getUIManager()->getLoadDialog(); }

    static bool loadDialogMade(QObject* window) { return madeObject(window, QStringLiteral("loadDialog")); }

    // The program check's answer held back by the server; the number of requests it had before.
    int holdTheCheck()
    {
        LocalHttpServer::Reply reply = LocalHttpServer::jsonReply(R"({"code":-1,"msg":"no"})");
        reply.held = true;
        m_server->script(QUrl(KNetBase::apiUrl(KNetBase::DriverVersion)).path().toUtf8(), reply);
        return m_server->requests().size();
    }

    // The main window made from its document with the program's context, not shown yet; null (and why) when it
    // cannot be.
    static std::unique_ptr<QObject> makeMainWindow()
    {
        QQmlComponent component(KAppManager::instance()->getUIManager()->getEngine(),
                                QUrl(QStringLiteral("qrc:/windows/HWindowMain.qml")));
        std::unique_ptr<QObject> root(component.isReady() ? component.create() : nullptr);
        if (!qobject_cast<QQuickWindow*>(root.get())) {
            qWarning("main window not made: %s", qPrintable(component.errorString()));
            root.reset();
        }
        return root;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_server = std::make_unique<LocalHttpServer>();
        m_apiBase = KNetBase::apiBase();
        KNetBase::setApiBase(m_server->baseUrl());
        m_log = std::make_unique<LogCapture>();
        QVERIFY(KAppManager::instance()->init());
    }

    void cleanupTestCase()
    {
        KAppManager::instance()->shutdown();
        KNetBase::setApiBase(m_apiBase);
        const QStringList faults = qmlFaults(*m_log);
        m_log.reset();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // The indicator's document cannot be had (here: looked for where there is none): the window, which takes no
    // input while the indicator is being made, takes it again once that fails, while the check still waits.
    void windowTakesInputWhenTheIndicatorCannotBeMade()
    {
        struct Elsewhere : QQmlAbstractUrlInterceptor {
            QUrl intercept(const QUrl& url, DataType) override
            {
                return url.path() == QLatin1String("/popup/HLoadDialog_new.qml")
                           ? QUrl(QStringLiteral("qrc:/popup/HLoadDialog_none.qml"))
                           : url;
            }
        } elsewhere;
        QQmlApplicationEngine* engine = KAppManager::instance()->getUIManager()->getEngine();
        engine->setUrlInterceptor(&elsewhere);
        const auto restore = qScopeGuard([engine] { engine->setUrlInterceptor(nullptr); });

        const int asked = holdTheCheck();
        std::unique_ptr<QObject> root = makeMainWindow();
        QVERIFY(root);
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        QQuickItem* blocker = findItem(window, QStringLiteral("busyPending"));
        QVERIFY(blocker);
        QVERIFY(blocker->isVisible());

        QVERIFY(QTest::qWaitForWindowExposed(window, TestWait::kBoundMs));
        WAIT_VERIFY(!blocker->isVisible());
        QVERIFY(!loadDialogMade(window));
        QVERIFY(busy()->remainingMs() > 0);

        QVERIFY(m_server->waitForRequests(asked + 1));
        QCOMPARE(m_server->releaseHeld(), 1);
        WAIT_COMPARE(busy()->remainingMs(), 0);
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Asked for while the window is loaded, the indicator is not part of the first frame; made after it, it
    // opens while the check waits for its answer, and goes with the answer. Stopped before it is made (an answer
    // that came at once), it is made closed: opened then, it would cover the window until its time ran out.
    void indicatorAskedBeforeTheFirstFrame_data()
    {
        QTest::addColumn<bool>("answeredBeforeMade");
        QTest::newRow("still asked once made") << false;
        QTest::newRow("answered before it is made") << true;
    }

    void indicatorAskedBeforeTheFirstFrame()
    {
        QFETCH(bool, answeredBeforeMade);
        const int asked = holdTheCheck();
        std::unique_ptr<QObject> root = makeMainWindow();
        QVERIFY(root);
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        // Loaded, not drawn yet: the check was started, the indicator not made.
        QVERIFY(busy()->remainingMs() > 0);
        QVERIFY(!loadDialogMade(window));
        if (answeredBeforeMade)
            busy()->stopLoading();

        // Until it is made, the window takes no input while the check still waits, as under the indicator: the
        // layer that stops it covers the whole window.
        QQuickItem* blocker = findItem(window, QStringLiteral("busyPending"));
        QVERIFY(blocker);
        bool madeAtFirstFrame = true;
        bool blockedAtFirstFrame = false;
        bool framed = false;
        const QMetaObject::Connection frames = connect(window, &QQuickWindow::frameSwapped, this, [&] {
            if (!framed) {
                madeAtFirstFrame = loadDialogMade(window);
                blockedAtFirstFrame = blocker->isVisible() && blocker->isEnabled()
                    && blocker->mapRectToScene(blocker->boundingRect()).contains(window->contentItem()->boundingRect());
            }
            framed = true;
        });
        QVERIFY(QTest::qWaitForWindowExposed(window, TestWait::kBoundMs));
        WAIT_VERIFY(framed);
        disconnect(frames);
        QVERIFY(!madeAtFirstFrame);
        QCOMPARE(blockedAtFirstFrame, !answeredBeforeMade);

        WAIT_VERIFY(loadDialogMade(window));
        QVERIFY(!blocker->isVisible());
        if (answeredBeforeMade) {
            QTest::qWait(100);
            QVERIFY(!isShown(window, QStringLiteral("HLoadDialog_new")));
        } else {
            WAIT_VERIFY(isShown(window, QStringLiteral("HLoadDialog_new")));
        }
        QVERIFY(m_server->waitForRequests(asked + 1));
        QCOMPARE(m_server->releaseHeld(), 1);
        WAIT_COMPARE(busy()->remainingMs(), 0);
        WAIT_VERIFY(!isShown(window, QStringLiteral("HLoadDialog_new")));

        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(qmlFaults(*m_log).isEmpty(), qPrintable(qmlFaults(*m_log).join('\n')));
    }
};

QTEST_MAIN(TestStartBusy)
#include "tst_startbusy.moc"
