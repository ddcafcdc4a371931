#include "app/FirstExposure.h"

#include <QExposeEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWindow>
#include <QtTest>

namespace {

// Notes what reaches it, in order: "enter", and "expose x,y wxh" for each rectangle of an exposure's region.
class ProbeWindow : public QWindow
{
public:
    QStringList seen;

protected:
    void exposeEvent(QExposeEvent* event) override
    {
        QStringList rectangles;
        for (const QRect& rect : event->region())
            rectangles
                << QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
        seen << QStringLiteral("expose ") + rectangles.join(QLatin1Char(' '));
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Enter)
            seen << QStringLiteral("enter");
        return QWindow::event(event);
    }
};

void expose(QWindow* window, const QRect& rect)
{
    QExposeEvent event {QRegion(rect)};
    QCoreApplication::sendEvent(window, &event);
}

void enter(QWindow* window)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(105, 105));
    QCoreApplication::sendEvent(window, &event);
}

} // namespace

// A window's first exposure is handled in the turn after the one it came in, after the events that came with it
// (the pointer's entry), as one; every later exposure as it comes.
class TestFirstExposure : public QObject
{
    Q_OBJECT

private slots:
    void firstExposureAfterItsTurn()
    {
        ProbeWindow window;
        FirstExposure::handleAfterItsTurn(&window);
        // As the X layer hands them on in one turn: the map's exposure, the server's, the pointer's entry.
        expose(&window, QRect(0, 0, 100, 50));
        expose(&window, QRect(0, 50, 100, 50));
        enter(&window);
        QCOMPARE(window.seen, QStringList {QStringLiteral("enter")});

        QCoreApplication::sendPostedEvents();
        QCOMPARE(window.seen, (QStringList {QStringLiteral("enter"), QStringLiteral("expose 0,0 100x100")}));

        // Later exposures are not held.
        expose(&window, QRect(10, 10, 5, 5));
        QCOMPARE(window.seen.size(), 3);
        QCOMPARE(window.seen.last(), QStringLiteral("expose 10,10 5x5"));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window.seen.size(), 3);
    }

    // A window gone before the turn after: the exposure it held goes with it.
    void windowGoneBeforeTheTurnAfter()
    {
        QPointer<ProbeWindow> window = new ProbeWindow;
        FirstExposure::handleAfterItsTurn(window);
        expose(window, QRect(0, 0, 10, 10));
        delete window;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // Shown on the display, a window drawn as the program's is draws its first frame, and follows its size.
    void shownWindowDrawsItsFrames()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("this needs an X display");
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        QQuickWindow window;
        window.setColor(Qt::red);
        window.resize(200, 100);
        FirstExposure::handleAfterItsTurn(&window);
        int frames = 0;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { ++frames; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(frames >= 1);
        QCOMPARE(window.grabWindow().pixelColor(100, 50), QColor(Qt::red));

        window.setColor(Qt::blue);
        QTRY_COMPARE(window.grabWindow().pixelColor(100, 50), QColor(Qt::blue));
    }
};

QTEST_MAIN(TestFirstExposure)
#include "tst_firstexposure.moc"
