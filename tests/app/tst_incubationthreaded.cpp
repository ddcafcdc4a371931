#include "app/IncubationSlices.h"

#include "SpinningWindow.h"
#include "TestWait.h"

#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickWindow>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

// Beside a renderer that draws on a thread of its own (OpenGL's threaded loop, what a machine with a graphics card
// runs), a frame does not take the GUI thread's turn: a slice keeps its whole time even in a turn in which the
// renderer ended a frame. Its own program: the render loop is chosen once per process, and the other slice tests
// draw with the software renderer on the GUI thread.

namespace {

// The frame each render takes on the renderer's thread: longer than a turn may take with a frame in it.
constexpr int kRenderMs = IncubationSlices::kTurnMs + 6;

// Counts the turns of the event loop as the slices do. Before each slice, in the same turn (a timer queued ahead of
// the slice's), waits a short while for the renderer to end a frame; then counts what the slice makes in that turn.
class TurnWatch : public QObject
{
    Q_OBJECT
public:
    TurnWatch()
    {
        SpinningWindow::countTurns(this, turn);
        ahead.setSingleShot(true);
        ahead.setInterval(0);
        connect(&ahead, &QTimer::timeout, this, &TurnWatch::awaitFrameEnd);
    }
    void watch(QQuickWindow* window)
    {
        // Emitted on the thread that draws.
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (QThread::currentThread() != thread())
                    framesElsewhere.fetch_add(1);
                frameEnded.release();
            },
            Qt::DirectConnection);
    }
    Q_INVOKABLE void made()
    {
        ++count;
        // Queued now, inside a slice: ahead of the next slice's timer, which the slice starts as it ends.
        if (!ahead.isActive())
            ahead.start();
        if (turn != frameEndTurn)
            return;
        madeThisTurn = madeTurn == turn ? madeThisTurn + 1 : 1;
        if (madeTurn != turn)
            ++slicesAfterFrameEnd;
        madeTurn = turn;
        if (madeThisTurn == 2)
            ++slicesAfterFrameEndMakingMore;
    }

    QTimer ahead;
    QSemaphore frameEnded;
    std::atomic<int> framesElsewhere {0};
    quint64 turn = 0;
    quint64 frameEndTurn = ~quint64(0);
    int count = 0;
    // Slices run in a turn in which the renderer ended a frame, and those of them that made more than one object.
    int slicesAfterFrameEnd = 0;
    int slicesAfterFrameEndMakingMore = 0;
    quint64 madeTurn = ~quint64(0);
    int madeThisTurn = 0;

private:
    void awaitFrameEnd()
    {
        frameEnded.tryAcquire(frameEnded.available());
        if (frameEnded.tryAcquire(1, 4 * kRenderMs))
            frameEndTurn = turn;
    }
};

} // namespace

class TestIncubationThreaded : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QOpenGLContext context;
        if (!context.create())
            QSKIP("no OpenGL context can be made here");
        qputenv("QSG_RENDER_LOOP", "threaded");
    }

    // Each object takes 2 ms to make: a whole slice makes two or more, a slice cut to the turn's rest after a long
    // frame makes one.
    void sliceKeepsItsTimeBesideARendererThread()
    {
        QQmlEngine engine;
        IncubationSlices slices;
        engine.setIncubationController(&slices);
        TurnWatch watch;
        engine.rootContext()->setContextProperty("watch", &watch);
        QString error;
        std::unique_ptr<QObject> window = SpinningWindow::make(engine, &error);
        auto* quick = qobject_cast<QQuickWindow*>(window.get());
        QVERIFY2(quick, qPrintable(error));
        watch.watch(quick);
        connect(
            quick, &QQuickWindow::beforeRendering, this, [] { QThread::msleep(kRenderMs); }, Qt::DirectConnection);
        QVERIFY(QTest::qWaitForWindowExposed(quick, TestWait::kBoundMs));
        WAIT_VERIFY(watch.framesElsewhere.load() > 0 || watch.frameEnded.available() > 0);
        if (watch.framesElsewhere.load() == 0)
            QSKIP("the renderer draws on the GUI thread here");

        const int count = 150;
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick 2.12\n"
            "Item { Repeater { model: "
                + QByteArray::number(count)
                + "\n"
                  "  Item { Component.onCompleted: { var end = Date.now() + 2; while (Date.now() < end) {} "
                  "watch.made() } } } }",
            QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        component.create(incubator);
        WAIT_COMPARE(watch.count, count);
        WAIT_VERIFY(slices.incubatingObjectCount() == 0);
        std::unique_ptr<QObject> root(incubator.object());
        qDebug() << watch.slicesAfterFrameEndMakingMore << "of" << watch.slicesAfterFrameEnd
                 << "slices after a frame end made more than one object";

        QVERIFY2(watch.slicesAfterFrameEnd >= 5, "too few slices came in a turn in which the renderer ended a frame");
        // A slice can be cut short by the machine (another process on the core); most are not.
        QVERIFY2(2 * watch.slicesAfterFrameEndMakingMore > watch.slicesAfterFrameEnd,
                 qPrintable(QStringLiteral("%1 of %2 slices after a frame end on the renderer's thread made one object")
                                .arg(watch.slicesAfterFrameEnd - watch.slicesAfterFrameEndMakingMore)
                                .arg(watch.slicesAfterFrameEnd)));
    }
};

QTEST_MAIN(TestIncubationThreaded)
#include "tst_incubationthreaded.moc"
