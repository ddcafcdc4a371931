#include "common/DeviceIds.h"
#include "devices/SimulatedModels.h"
#include "sim/mouse/featurereport/SimFeatureReportMouse.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "sim/mouse/twocollection/SimTwoCollectionMouse.h"
#include "sim/mouse/twopage/SimTwoPageMouse.h"

#include "LogCapture.h"
#include "SimBusFixture.h"
#include "TestWait.h"
#include "WindowTestSupport.h"

#include <QImage>
#include <QLineF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace WindowTestSupport;

namespace {

QRectF sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Whether the picture shows something (not a transparent pixel) within radius of the point, given in the
// window's coordinates, where the picture item lies at area and shows the picture fitted into it.
// The straight pieces a leader line is drawn as: each thin child of the leader, from its left end to its right end,
// in the scene (the pieces are rotated rectangles, a pixel or two high).
QList<QLineF> leaderPieces(QQuickItem* leader)
{
    QList<QLineF> pieces;
    for (QQuickItem* child : leader->childItems()) {
        if (child->height() > 3 || child->width() < 0.5)
            continue;
        pieces << QLineF(child->mapToScene(QPointF(0, child->height() / 2)),
                         child->mapToScene(QPointF(child->width(), child->height() / 2)));
    }
    return pieces;
}

bool drawnNear(const QImage& picture, const QRectF& area, const QPointF& point, qreal radius)
{
    const qreal scale = qMin(area.width() / picture.width(), area.height() / picture.height());
    const QPointF origin = area.center() - QPointF(picture.width(), picture.height()) * scale / 2;
    const QPointF at = (point - origin) / scale;
    const int r = qCeil(radius / scale);
    for (int y = int(at.y()) - r; y <= int(at.y()) + r; ++y) {
        for (int x = int(at.x()) - r; x <= int(at.x()) + r; ++x) {
            if (picture.valid(x, y) && qAlpha(picture.pixel(x, y)) > 200)
                return true;
        }
    }
    return false;
}

} // namespace

// The mouse picture of the DPI and key pages, in the real window, for one mouse of each family: every button's
// label sits beside the button's marker, on the page, and the picture shows a button where the marker is; the
// busy indicator turns.
class TestMousePicturePages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<SimRegisterMouse> m_register;
    std::unique_ptr<SimTwoPageMouse> m_twoPage;
    std::unique_ptr<SimTwoCollectionMouse> m_twoCollection;
    std::unique_ptr<SimFeatureReportMouse> m_featureReport;
    std::unique_ptr<LogCapture> m_log;
    QQuickWindow* m_window = nullptr;

    QQuickItem* item(const QString& name) const { return findItem(m_window, name); }
    bool idle() const { return !isShown(m_window, "HLoadDialog_new"); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_bus = std::make_unique<SimBusFixture>();
        m_register = std::make_unique<SimRegisterMouse>(DeviceIds::kAbberly);
        m_twoPage = std::make_unique<SimTwoPageMouse>(DeviceIds::kUlverd);
        m_twoCollection = std::make_unique<SimTwoCollectionMouse>(DeviceIds::kEdris);
        m_featureReport = std::make_unique<SimFeatureReportMouse>(DeviceIds::kDunmor);
        QVERIFY(m_register->plug(m_bus->bus()));
        QVERIFY(m_twoPage->plug(m_bus->bus()));
        QVERIFY(m_twoCollection->plug(m_bus->bus()));
        QVERIFY(m_featureReport->plug(m_bus->bus()));
        useSimulatedModels({DeviceIds::kAbberly, DeviceIds::kUlverd, DeviceIds::kEdris, DeviceIds::kDunmor});
        m_log = std::make_unique<LogCapture>();
        m_window = startMainWindow();
        QVERIFY(m_window);
    }

    void cleanupTestCase()
    {
        m_window = nullptr;
        const QStringList faults = m_log ? stopProgram(*m_log) : QStringList();
        m_log.reset();
        m_register.reset();
        m_twoPage.reset();
        m_twoCollection.reset();
        m_featureReport.reset();
        m_bus.reset();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void cleanup() { QVERIFY2(qmlFaults(*m_log).isEmpty(), qPrintable(qmlFaults(*m_log).join('\n'))); }

    void labelsPointAtDrawnButtons_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("number");
        const struct {
            const char* family;
            quint16 pid;
            const char* name;
        } mice[] = {{"register", DeviceIds::kAbberly, "ABBERLY"},
                    {"two-page", DeviceIds::kUlverd, "ULVERD"},
                    {"two-collection", DeviceIds::kEdris, "EDRIS"},
                    {"feature-report", DeviceIds::kDunmor, "DUNMOR"}};
        for (const auto& mouse : mice) {
            QTest::addRow("%s, key page", mouse.family) << int(mouse.pid) << mouse.name << "pageParameter" << 3;
            QTest::addRow("%s, DPI page", mouse.family) << int(mouse.pid) << mouse.name << "page2" << 2;
        }
    }

    void labelsPointAtDrawnButtons()
    {
        QFETCH(int, pid);
        QFETCH(QString, name);
        QFETCH(QString, page);
        QFETCH(int, number);
        chooseDevice(m_window, quint16(pid), name);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, number)));
        // The page of that name that shows: a page the window let go is made anew in slices, which a loaded
        // machine makes slowly.
        QQuickItem* pageItem = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pageItem = item(page)) && pageItem->isVisible(), TestWait::kBoundMs);
        QQuickItem* panel = findItem(pageItem, "msDevicePanel");
        QVERIFY(panel);
        QObject* image = contextObject("g_image");
        const QStringList keys = image->property("keyXMap").toMap().keys();
        QVERIFY(keys.size() >= 5);
        QTRY_VERIFY(findItem(panel, "key" + keys.first()) && findItem(panel, "key" + keys.first())->isVisible());

        // The picture the page shows, as the program carries it.
        QQuickItem* pictureItem = findItem(panel, "mousePicture");
        const QString source = image->property("keyBaseImg").toString();
        QVERIFY2(source.startsWith("qrc:/"), qPrintable(source));
        const QImage picture(source.mid(3));
        QVERIFY2(!picture.isNull(), qPrintable(source));
        const QRectF pictureArea = sceneRect(pictureItem);
        const QRectF pageArea = sceneRect(pageItem);
        // The drawing's own box, which the page places among its other content: the labels stand inside it.
        const QRectF drawing = sceneRect(panel).adjusted(-0.5, -0.5, 0.5, 0.5);
        QList<QRectF> labels;
        QMap<QString, QList<QLineF>> lines;

        for (const QString& key : keys) {
            QQuickItem* marker = findItem(panel, "button" + key);
            QQuickItem* label = findItem(panel, "key" + key);
            QVERIFY2(marker && label && label->isVisible(), qPrintable("button " + key));
            const QRectF m = sceneRect(marker);
            const QRectF l = sceneRect(label);
            const QString what = QStringLiteral("%1 button %2 (%3)").arg(name, key, label->property("mText").toString());
            // In a column beside the picture, clear of the mouse's body (a label over the body hid the buttons
            // it lay on), on its button's side, near its button's line: where buttons on one side stand closer
            // than a label is high, the labels stand as a run around their buttons, and a label may trade places
            // with a neighbour so that its line keeps clear of another button; none stands further off its button's
            // line than three labels one under the other (labels 4 px apart at scale 1).
            const bool left = l.center().x() < m.center().x();
            QVERIFY2(left ? l.right() <= pictureArea.left() + 0.5 : l.left() >= pictureArea.right() - 0.5,
                     qPrintable(what + ": the label lies over the picture"));
            const qreal drop = l.center().y() - m.center().y();
            QVERIFY2(qAbs(drop) <= 3 * (l.height() + 4) + 1,
                     qPrintable(what + QStringLiteral(": %1 px off the button's line").arg(drop)));
            // A leader line runs from the middle of the button to the near end of the label.
            QQuickItem* leader = findItem(panel, "leader" + key);
            QVERIFY2(leader && leader->isVisible(), qPrintable(what + ": no line to its button"));
            const QPointF from = leader->mapToScene(QPointF(0, 0));
            QQuickItem* line = leader->childItems().value(0);
            QVERIFY(line);
            const QPointF to = line->mapToScene(QPointF(line->width(), line->height() / 2));
            const QPointF end(left ? l.right() : l.left(), l.center().y());
            QVERIFY2(QLineF(from, m.center()).length() <= 1.5 && QLineF(to, end).length() <= 2,
                     qPrintable(what + ": its line does not join the button to the label"));
            // The label is read and hit as every text and button of the window: at the interface's size (the
            // window is at scale 1 here), however small the picture is drawn.
            auto* text = label->property("contentItem").value<QQuickItem*>();
            QVERIFY(text);
            const qreal drawnText = text->property("font").value<QFont>().pixelSize() * l.height() / label->height();
            QVERIFY2(l.height() >= 24 && l.width() >= 24 && drawnText >= 11,
                     qPrintable(what + QStringLiteral(": drawn %1 px high with %2 px text").arg(l.height()).arg(drawnText)));
            QVERIFY2(pageArea.adjusted(-0.5, -0.5, 0.5, 0.5).contains(l),
                     qPrintable(what + ": the label leaves the page"));
            QVERIFY2(drawing.contains(l), qPrintable(what + ": the label leaves the drawing's box"));
            for (const QRectF& other : labels)
                QVERIFY2(!other.intersected(l).isValid() || other.intersected(l).height() < 0.5,
                         qPrintable(what + ": the label covers another"));
            labels << l;
            // No two leader lines cross: a user follows each line from its label to its button.
            const QList<QLineF> pieces = leaderPieces(leader);
            QVERIFY(!pieces.isEmpty());
            for (auto other = lines.cbegin(); other != lines.cend(); ++other) {
                for (const QLineF& mine : pieces) {
                    for (const QLineF& theirs : other.value()) {
                        QPointF at;
                        if (mine.intersects(theirs, &at) != QLineF::BoundedIntersection)
                            continue;
                        // Touching at an end (a line's own bend) is not a crossing.
                        const bool atAnEnd = QLineF(at, mine.p1()).length() < 1 || QLineF(at, mine.p2()).length() < 1
                                             || QLineF(at, theirs.p1()).length() < 1
                                             || QLineF(at, theirs.p2()).length() < 1;
                        QVERIFY2(atAnEnd, qPrintable(what + ": its line crosses the line of " + other.key()));
                    }
                }
            }
            lines.insert(label->property("mText").toString(), pieces);
            QVERIFY2(drawnNear(picture, pictureArea, m.center(), m.width() / 2),
                     qPrintable(what + ": no button drawn where the label points"));
        }
    }

    // Another mouse chosen while the DPI page shows, and maybe another page asked for before it opened: the page
    // asked for shows for the new mouse, once, and until then the page area shows the page before, its picture or
    // a page, never nothing. The two-collection mouse's models read its layout while its open still waits for it
    // (the open's waits let the events through): the window heard it before the open returned, made no page, and
    // after its 5 s bound let the picture go over an empty page area.
    void switchShowsThePageAskedFor_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("asked");   // 0: none
        QTest::addColumn<QString>("page");
        QTest::newRow("two-collection mouse") << int(DeviceIds::kEdris) << 0 << "page2";
        QTest::newRow("two-collection mouse, key page asked for") << int(DeviceIds::kEdris) << 3 << "pageParameter";
        QTest::newRow("two-page mouse, key page asked for") << int(DeviceIds::kUlverd) << 3 << "pageParameter";
    }
    void switchShowsThePageAskedFor()
    {
        QFETCH(int, pid);
        QFETCH(int, asked);
        QFETCH(QString, page);
        chooseDevice(m_window, DeviceIds::kDunmor, "DUNMOR");
        QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, 2)));
        QQuickItem* area = item("pageArea");
        QQuickItem* picture = item("switchPicture");
        QVERIFY(area && picture);
        const auto shown = [area] {
            QString name;
            for (QQuickItem* child : area->childItems()) {
                if (child->isVisible())
                    name = child->objectName();
            }
            return name;
        };
        WAIT_COMPARE(shown(), QString("page2"));
        waitForLayout(m_window);
        // What each frame drew of the page area from the choice on.
        QStringList frames;
        const QMetaObject::Connection watch = connect(m_window, &QQuickWindow::frameSwapped, this, [&] {
            const QString now = picture->isVisible() ? QString("picture") : shown().isEmpty() ? QString("nothing") : shown();
            if (frames.isEmpty() || frames.last() != now)
                frames << now;
        }, Qt::DirectConnection);
        // The picker's choice as the window takes it, then the navigation bar's, before the open.
        QVERIFY(QMetaObject::invokeMethod(m_window, "switchDevice", Q_ARG(QVariant, pid)));
        QVERIFY(m_window->property("mSwitchingTo").toInt() != 0);
        if (asked)
            QVERIFY(QMetaObject::invokeMethod(m_window, "updatewindow", Q_ARG(QVariant, asked)));
        WAIT_VERIFY2(openDevicePid() == pid && m_window->property("mSwitchingTo").toInt() == 0 && shown() == page,
                     qPrintable(frames.join(", ")));
        WAIT_COMPARE(frames.last(), page);
        disconnect(watch);
        QVERIFY2(!frames.contains("nothing"), qPrintable(frames.join(", ")));
        QCOMPARE(findItems(area, page).size(), 1);
    }

    // The busy indicator turns while it is shown, and its ring is not the same all round, so the turning shows.
    void busyRingTurns()
    {
        QObject* busy = findOfType(m_window, "HLoadDialog_new");
        QVERIFY(busy);
        QVERIFY(QMetaObject::invokeMethod(busy, "startLoading"));
        QQuickItem* ring = nullptr;
        QTRY_VERIFY((ring = findItem(busy->property("contentItem").value<QQuickItem*>(), "ring")) != nullptr);
        const qreal first = ring->rotation();
        QTRY_VERIFY(qAbs(ring->rotation() - first) > 20);
        QVERIFY(QMetaObject::invokeMethod(busy, "stopLoading"));
        QTRY_VERIFY(idle());

        const QImage picture = QImage(":/common/newUI/loading.png").convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!picture.isNull());
        QTransform quarter;
        quarter.rotate(90);
        const QImage turned = picture.transformed(quarter).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(turned.size(), picture.size());
        int differing = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb a = picture.pixel(x, y);
                const QRgb b = turned.pixel(x, y);
                differing += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b))
                                 + qAbs(qAlpha(a) - qAlpha(b)) > 96;
            }
        }
        QVERIFY2(differing > picture.width(), "the ring looks the same turned");
    }
};

QTEST_MAIN(TestMousePicturePages)
#include "tst_mousepicturepages.moc"
