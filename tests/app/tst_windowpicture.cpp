#include "app/NextFrame.h"
#include "app/WindowPicture.h"

#include "TestWait.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

// The picture a device switch keeps of the page area: the window's last frame where the area lies, shown in the
// area's place while what the area holds changes, and gone when dropped. The area lies away from the window's
// corner and holds a mark away from its own, so that a picture of the wrong part shows other pixels.
class TestWindowPicture : public QObject
{
    Q_OBJECT

private:
    static constexpr char kScene[] = R"(
import QtQuick 2.12
import WindowPicture 1.0
Item {
    width: 320; height: 220
    Rectangle { anchors.fill: parent; color: "white" }
    Rectangle {
        id: area
        objectName: "area"
        x: 50; y: 40; width: 150; height: 100
        color: "#c03020"
        Rectangle { objectName: "mark"; x: 100; y: 60; width: 30; height: 20; color: "#2040c0" }
    }
    WindowPicture { objectName: "picture"; anchors.fill: area; visible: taken }
}
)";

    QQuickView* m_view = nullptr;

    QQuickItem* item(const char* name) const { return m_view->rootObject()->findChild<QQuickItem*>(name); }

    // The window's next frame as drawn.
    QImage nextFrame()
    {
        QSignalSpy swapped(m_view, &QQuickWindow::frameSwapped);
        m_view->update();
        if (!swapped.wait(TestWait::kBoundMs))
            return {};
        return m_view->grabWindow();
    }

    static QImage part(const QImage& frame, QQuickItem* area)
    {
        return frame.copy(area->mapRectToScene(area->boundingRect()).toAlignedRect())
            .convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void initTestCase()
    {
        // As the program draws on a machine without a graphics device.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        qmlRegisterType<WindowPicture>("WindowPicture", 1, 0, "WindowPicture");
    }

    void init()
    {
        m_view = new QQuickView;
        QQmlComponent component(m_view->engine());
        component.setData(kScene, QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        m_view->setContent(QUrl(), &component, component.create());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }

    void cleanup()
    {
        delete m_view;
        m_view = nullptr;
    }

    // Taken, the picture shows the area as it was in its place while the area changes; dropped, the area shows as
    // it is. Taken again after a change, it shows the area as it is then.
    void showsTheAreaAsItWas()
    {
        QQuickItem* area = item("area");
        auto* picture = qobject_cast<WindowPicture*>(item("picture"));
        QVERIFY(area && picture && item("mark"));
        const QImage before = part(nextFrame(), area);
        QVERIFY(!before.isNull());

        QVERIFY(picture->take(area));
        QVERIFY(picture->taken());
        area->setProperty("color", QColor("#20a040"));
        item("mark")->setVisible(false);
        QCOMPARE(part(nextFrame(), area), before);

        picture->drop();
        QVERIFY(!picture->taken());
        const QImage after = part(nextFrame(), area);
        QVERIFY(after != before);
        QCOMPARE(after.pixelColor(5, 5), QColor("#20a040"));
        QCOMPARE(after.pixelColor(110, 70), QColor("#20a040"));

        QVERIFY(picture->take(area));
        area->setProperty("color", QColor("#808080"));
        QCOMPARE(part(nextFrame(), area), after);
    }

    // Nothing taken from an item of no window or of another window, or from nothing.
    void refusesWhatIsNotInItsWindow()
    {
        auto* picture = qobject_cast<WindowPicture*>(item("picture"));
        QVERIFY(picture);
        QQuickView other;
        other.setResizeMode(QQuickView::SizeRootObjectToView);
        other.resize(100, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QQuickItem elsewhere(other.contentItem());
        elsewhere.setSize(QSizeF(50, 50));
        QQuickItem nowhere;
        nowhere.setSize(QSizeF(50, 50));
        QVERIFY(!picture->take(&elsewhere));
        QVERIFY(!picture->take(&nowhere));
        QVERIFY(!picture->take(nullptr));
        QVERIFY(!picture->taken());
    }

    // What waits for the next frame hears of it once, in a later turn, after a frame; a request while one waits is
    // that one; a cancelled one tells nothing.
    void nextFrameTellsOnceAfterTheFrame()
    {
        NextFrame next;
        next.setParentItem(m_view->rootObject());
        QSignalSpy drawn(&next, &NextFrame::drawn);
        next.request();
        next.request();
        QCOMPARE(drawn.count(), 0);
        QVERIFY(!nextFrame().isNull());
        WAIT_COMPARE(drawn.count(), 1);
        QVERIFY(!nextFrame().isNull());
        QTest::qWait(50);
        QCOMPARE(drawn.count(), 1);

        next.request();
        next.cancel();
        QVERIFY(!nextFrame().isNull());
        QVERIFY(!nextFrame().isNull());
        QTest::qWait(50);
        QCOMPARE(drawn.count(), 1);
    }
};

QTEST_MAIN(TestWindowPicture)
#include "tst_windowpicture.moc"
