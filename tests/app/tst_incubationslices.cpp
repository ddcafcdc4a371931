#include "app/IncubationSlices.h"

#include "SpinningWindow.h"
#include "TestWait.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Counts the turns of the event loop as the slices do, the frames of a window, and the objects made in a turn
// after a frame was drawn in it.
class TurnWatch : public QObject
{
    Q_OBJECT
public:
    TurnWatch() { SpinningWindow::countTurns(this, turn); }
    void watch(QQuickWindow* window)
    {
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            frameTurn = turn;
            ++frames;
        });
    }
    Q_INVOKABLE void made()
    {
        ++count;
        if (frameTurn != turn)
            return;
        ++afterFrame;
        madeThisTurn = madeTurn == turn ? madeThisTurn + 1 : 1;
        madeTurn = turn;
        mostAfterFrame = std::max(mostAfterFrame, madeThisTurn);
    }

    quint64 turn = 0;
    quint64 frameTurn = ~quint64(0);
    int frames = 0;
    int count = 0;
    // Objects made in a turn after its frame: in all, and the most in one turn.
    int afterFrame = 0;
    int mostAfterFrame = 0;
    quint64 madeTurn = ~quint64(0);
    int madeThisTurn = 0;
};

// An item holding a repeater of count delegates, to be made asynchronously.
std::unique_ptr<QQmlComponent> repeater(QQmlEngine& engine, int count, const QByteArray& delegate)
{
    auto component = std::make_unique<QQmlComponent>(&engine);
    component->setData("import QtQuick 2.12\n"
                       "Item {\n"
                       "  Repeater {\n"
                       "    model: " + QByteArray::number(count) + "\n"
                       "    " + delegate + "\n"
                       "  }\n"
                       "}",
                       QUrl());
    return component;
}

} // namespace

// What the documents make asynchronously is made over several turns of the event loop, each a short slice, until
// all of it is there; then no slice waits any more (an idle program keeps no timer).
class TestIncubationSlices : public QObject
{
    Q_OBJECT

private slots:
    void makesInSlicesUntilDone()
    {
        QQmlEngine engine;
        IncubationSlices slices;
        engine.setIncubationController(&slices);
        // Many items, each with bindings: far more than one slice makes.
        const auto component = repeater(
            engine, 20000, "Rectangle { x: index % 100; y: Math.floor(index / 100); width: parent ? 2 : 1; height: width }");
        QVERIFY2(component->isReady(), qPrintable(component->errorString()));
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        component->create(incubator);
        QVERIFY(!incubator.isReady());
        QVERIFY(slices.isSlicing());
        // One turn of the event loop makes a slice of it, not all.
        QCoreApplication::processEvents();
        QVERIFY(!incubator.isReady());
        WAIT_VERIFY(incubator.isReady());
        std::unique_ptr<QObject> root(incubator.object());
        QVERIFY(root);
        auto* item = qobject_cast<QQuickItem*>(root.get());
        QVERIFY(item);
        // The repeater's items are made with their parent (asynchronously too).
        WAIT_COMPARE(item->childItems().size(), 20001);
        // The last slice may still be finishing what it made; then none waits any more.
        WAIT_VERIFY(!slices.isSlicing());
        QCOMPARE(slices.incubatingObjectCount(), 0);
    }

    // A slice in the turn of a frame has what the frame left of the turn: after a frame longer than the turn it
    // makes only the one object it must (each object here takes 2 ms, a slice of its own 4 ms makes two), and what
    // is made still gets made while the window draws frame after frame.
    void sliceAfterAFrameMakesWhatTheTurnLeaves()
    {
        // Frames drawn on this thread: the software renderer's (where OpenGL draws on a thread of its own, its frames
        // do not take this thread's turns).
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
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
        // Every frame takes longer than a turn may.
        connect(quick, &QQuickWindow::beforeRendering, this, [] { QTest::qSleep(IncubationSlices::kTurnMs + 4); },
                Qt::DirectConnection);
        QVERIFY(QTest::qWaitForWindowExposed(quick, TestWait::kBoundMs));

        const int count = 150;
        const auto component = repeater(
            engine, count, "Item { Component.onCompleted: { var end = Date.now() + 2; while (Date.now() < end) {} watch.made() } }");
        QVERIFY2(component->isReady(), qPrintable(component->errorString()));
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        component->create(incubator);
        WAIT_COMPARE(watch.count, count);
        QVERIFY2(watch.frames > 2, "the window drew no frames while the objects were made");
        QVERIFY2(watch.afterFrame > 0, "no slice came in the turn of a frame: the check saw nothing");
        QCOMPARE(watch.mostAfterFrame, 1);
        std::unique_ptr<QObject> root(incubator.object());
    }
};

QTEST_MAIN(TestIncubationSlices)
#include "tst_incubationslices.moc"
