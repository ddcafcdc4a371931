/*
 * Helpers that let tests of the real main window find its QML objects, drive its pages, popups and
 * device picker, and collect the QML faults it logged. The finders walk quickTreeBelow, and when
 * they find nothing below the main window they go through findMade, which calls makeEverything and
 * looks again. The window is driven through its invokable QML functions (page, popup,
 * updatewindow, the dialog makers) and read through its properties (mMade, mPopups, mPopupNumbers,
 * mShownPage, mSwitchingTo). startMainWindow must run before the device and context helpers, which
 * reach KAppManager's engine, and stopProgram ends the program and returns the QML warnings logged
 * meanwhile.
 */
#include "WindowTestSupport.h"

#include "LogCapture.h"
#include "QuickTree.h"

#include "app/KAppManager.h"
#include "app/UIManager.h"
#include "TestWait.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace WindowTestSupport {

namespace {

// Whether root is the main window, which makes its parts on demand (it answers page(n)).
bool makesOnDemand(QObject* root)
{
    // A root counts as the main window only when it is a QQuickWindow with an invokable
    // page(QVariant), so a search rooted at an item never triggers makeEverything.
    return qobject_cast<QQuickWindow*>(root) && root->metaObject()->indexOfMethod("page(QVariant)") >= 0;
}

// The two overloads let findMade decide "nothing found" both for a single object answer and for a
// list answer.
bool none(const QObject* found)
{
    return !found;
}

bool none(const QList<QQuickItem*>& found)
{
    return found.isEmpty();
}

// The first answer of find below root; when there is none below the main window, the same after everything the
// window makes on demand was made.
template <typename Find>
auto findMade(QObject* root, Find find) -> decltype(find())
{
    // The first search runs on what already exists, and only an empty answer on the main window
    // makes everything. The second answer is returned even when it is empty too.
    auto found = find();
    if (none(found) && makesOnDemand(root)) {
        makeEverything(root);
        found = find();
    }
    return found;
}

// Calls a QML function that takes one QVariant and returns one. A null window or a failed invoke
// (for example, no such function) gives null, and so does an answer that holds no QObject.
QObject* call(QObject* window, const char* function, int n)
{
    QVariant answer;
    if (!window || !QMetaObject::invokeMethod(window, function, Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, n)))
        return nullptr;
    return answer.value<QObject*>();
}

} // namespace

// The name must match exactly. Items are collected in quickTreeBelow's order, so findItem's first
// hit is the first one in that walk.
QList<QQuickItem*> findItems(QObject* root, const QString& name)
{
    if (!root) // what the test looked in is not there: nothing found, the test fails instead of crashing
        return {};
    return findMade(root, [&] {
        QList<QQuickItem*> found;
        for (QObject* object : quickTreeBelow(root)) {
            auto* item = qobject_cast<QQuickItem*>(object);
            if (item && item->objectName() == name)
                found << item;
        }
        return found;
    });
}

// Only a visible popupDimmer at opacity 0.5 or more counts, and only if its scene rectangle covers
// the whole window. A dimmer still fading in at 0.3 does not count, and neither does one that
// covers 799 of 800 pixels.
bool dimmed(QQuickWindow* window)
{
    const QRectF whole(0, 0, window->width(), window->height());
    for (QObject* object : quickTreeBelow(window)) {
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item || item->objectName() != QLatin1String("popupDimmer") || !item->isVisible() || item->opacity() < 0.5)
            continue;
        if (item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).contains(whole))
            return true;
    }
    return false;
}

QStringList entriesOutOfView(QQuickItem* list, const QString& prefix)
{
    // The list is moved to its start first, so entries are judged as the list rests at its
    // beginning.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    // The half-pixel margin keeps an entry whose edge lands on a fractional pixel from counting as
    // out of view.
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height())).adjusted(-0.5, -0.5, 0.5, 0.5);
    QStringList out;
    // The count is read again on each turn, and each entry is looked up as prefix plus index, for
    // example "row" + 3 = "row3".
    for (int i = 0; i < list->property("count").toInt(); ++i) {
        QQuickItem* entry = findItem(list, prefix + QString::number(i));
        const QRectF drawn = entry ? entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height())) : QRectF();
        // An entry counts as out of view when it is missing, hidden, or not wholly inside the
        // list's rectangle.
        if (!entry || !entry->isVisible() || !shown.contains(drawn)) {
            // The entry's own text names it, else the text of its first child that has one, else
            // its object name.
            QString text = entry ? entry->property("text").toString() : QString();
            for (QQuickItem* child : entry ? entry->childItems() : QList<QQuickItem*>()) {
                if (text.isEmpty())
                    text = child->property("text").toString();
            }
            out << (text.isEmpty() ? prefix + QString::number(i) : text);
        }
    }
    return out;
}

QQuickItem* findItem(QObject* root, const QString& name)
{
    return findItems(root, name).value(0);
}

QQuickItem* madeItem(QObject* root, const QString& name)
{
    QQuickItem* item = nullptr;
    // Polls findItem until it answers or TestWait::kBoundMs passes. The first empty search of the
    // main window also makes everything.
    const bool made = QTest::qWaitFor([&] { return (item = findItem(root, name)) != nullptr; }, TestWait::kBoundMs);
    return made ? item : nullptr;
}

// Unlike findItems, this also returns objects that are not items, such as popups.
QObject* findObject(QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    return findMade(root, [&]() -> QObject* {
        for (QObject* object : quickTreeBelow(root)) {
            if (object->objectName() == name)
                return object;
        }
        return nullptr;
    });
}

QString typeOf(QObject* object)
{
    // QML classes carry names such as "HLoadDialog_new_QMLTYPE_12". section keeps the text before
    // the first "_QMLTYPE_", here "HLoadDialog_new", while a C++ class name passes through
    // unchanged.
    return object ? QString::fromLatin1(object->metaObject()->className()).section("_QMLTYPE_", 0, 0) : QString();
}

QObject* findOfType(QObject* root, const QString& type)
{
    return findMade(root, [&]() -> QObject* {
        for (QObject* object : quickTreeBelow(root)) {
            if (typeOf(object) == type)
                return object;
        }
        return nullptr;
    });
}

QObject* madeObject(QObject* window, const QString& name)
{
    // Only reads the window's mMade map and never makes anything, so it stays null until the
    // window has made that part.
    return window ? window->property("mMade").toMap().value(name).value<QObject*>() : nullptr;
}

bool isShown(QObject* root, const QString& type)
{
    // Walks only what exists, never makes anything, and reads the QML visible property.
    for (QObject* object : quickTreeBelow(root)) {
        if (typeOf(object) == type && object->property("visible").toBool())
            return true;
    }
    return false;
}

QQuickItem* page(QObject* window, int n)
{
    return qobject_cast<QQuickItem*>(call(window, "page", n));
}

void showPage(QQuickWindow* window, int n)
{
    // updatewindow is the call the navigation uses. QVERIFY returns from this function at once if
    // the call fails, and otherwise it waits until mShownPage equals n.
    QVERIFY(QMetaObject::invokeMethod(window, "updatewindow", Q_ARG(QVariant, n)));
    WAIT_COMPARE(window->property("mShownPage").toInt(), n);
}

QObject* popup(QObject* window, int n)
{
    return call(window, "popup", n);
}

QList<int> popupNumbers(QObject* window)
{
    QList<int> numbers;
    for (const QVariant& number : window->property("mPopupNumbers").toList())
        numbers << number.toInt();
    // Sorted ascending so that callers walk the popups by number.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void makeEverything(QObject* window)
{
    // Every call below is made only for what it makes; the answers are discarded. A dialog
    // function the window lacks is skipped, because invokeMethod's result is ignored.
    for (int n = 1; n <= 9; ++n)
        page(window, n);
    for (int n : popupNumbers(window))
        popup(window, n);
    for (int n : {3, 4})
        call(window, "rectangle", n);
    for (const char* dialog : {"firmwareRestore", "firmwareSuccess", "progressBar", "loadDialog", "selectEquipment",
                               "selectMouseConfig"})
        QMetaObject::invokeMethod(window, dialog);
}

QStringList openPopups(QObject* window)
{
    QStringList open;
    // Visible popups are reported in mPopups' order, by document type.
    for (const QVariant& entry : window->property("mPopups").toList()) {
        QObject* object = entry.value<QObject*>();
        if (object && object->property("visible").toBool())
            open << typeOf(object);
    }
    return open;
}

void closePopups(QObject* window)
{
    // close is sent to every popup that was made, whether it is open or not.
    for (const QVariant& entry : window->property("mPopups").toList()) {
        if (QObject* object = entry.value<QObject*>())
            QMetaObject::invokeMethod(object, "close");
    }
}

QStringList qmlFaults(const LogCapture& log)
{
    QStringList faults;
    for (const QString& line : log.warnings()) {
        // A warning counts as a QML fault when it names a qrc:/ source or contains "QML"; all
        // other warnings are dropped.
        if (line.contains("qrc:/") || line.contains("QML"))
            faults << line;
    }
    return faults;
}

void waitForLayout(QQuickWindow* window)
{
    // The spy is made before update() asks for a frame, so the afterAnimating of that frame cannot
    // be missed.
    QSignalSpy laidOut(window, &QQuickWindow::afterAnimating);
    window->update();
    QVERIFY(laidOut.wait(TestWait::kBoundMs));
}

void clickItem(QQuickWindow* window, QQuickItem* item)
{
    // A null item fails the test here and returns before anything is clicked.
    QVERIFY(item);
    WAIT_VERIFY(!isShown(window, QStringLiteral("HLoadDialog_new")));
    waitForLayout(window);
    // The centre is read only after the busy indicator is gone and a frame has been laid out, so
    // it is where the item is drawn.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

bool pointerRestsOn(QQuickWindow* window, QQuickItem* item)
{
    // In from the window's corner, so that each try is a fresh arrival on the item.
    QTest::mouseMove(window, QPoint(1, 1));
    QTest::mouseMove(window, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    // The answer is always true, so the call can sit inside a wait condition that re-moves the
    // pointer on every try.
    return true;
}

bool activateWindow(QWindow* window)
{
    QElapsedTimer waited;
    waited.start();
    // Each round asks again and waits up to 2 s, so the last round can end up to 2 s past the
    // bound.
    while (waited.elapsed() < TestWait::kBoundMs) {
        window->requestActivate();
        if (QTest::qWaitForWindowActive(window, 2000))
            return true;
    }
    return false;
}

bool focusForKeys(QQuickWindow* window, QQuickItem* item, const std::function<void()>& arm)
{
    if (!item)
        return false;
    QElapsedTimer waited;
    waited.start();
    // Each round first makes sure the window has the keyboard again, then runs arm, because focus
    // given before the window was active could be lost.
    while (waited.elapsed() < TestWait::kBoundMs) {
        if (!activateWindow(window))
            return false;
        arm();
        // Answered as soon as the item has it: no event is handled between this and the caller's key.
        if (QTest::qWaitFor([item] { return item->hasActiveFocus(); }, 2000))
            return true;
    }
    return false;
}

QStringList stopProgram(const LogCapture& log)
{
    // Shutdown runs first, so warnings logged while the program stops also count.
    KAppManager::instance()->shutdown();
    return qmlFaults(log);
}

QQuickWindow* startMainWindow()
{
    if (!KAppManager::instance()->init() || !KAppManager::instance()->start())
        return nullptr;
    const QList<QObject*> roots = KAppManager::instance()->getUIManager()->getEngine()->rootObjects();
    // Anything other than exactly one root object, or a root that is not a QQuickWindow, makes the
    // start fail with null.
    auto* window = roots.size() == 1 ? qobject_cast<QQuickWindow*>(roots.first()) : nullptr;
    if (!window || !QTest::qWaitForWindowExposed(window, TestWait::kBoundMs))
        return nullptr;
    // The devices are looked for once the window has shown its first frame.
    if (!QTest::qWaitFor([] { return KAppManager::instance()->isStartFinished(); }, TestWait::kBoundMs))
        return nullptr;
    // The busy indicator asked for while the window was loaded is made after its first frame: made, it shows for
    // as long as the program check at start still waits, as any busy indicator does.
    const auto busyMade = [window] {
        // When the window did not ask for a busy indicator after its first frame there is nothing
        // to wait for; otherwise it waits until mMade holds loadDialog.
        return !window->property("mBusyAfterFirstFrame").toBool() || madeObject(window, QStringLiteral("loadDialog"));
    };
    if (!QTest::qWaitFor(busyMade, TestWait::kBoundMs))
        return nullptr;
    return window;
}

QObject* contextObject(const QString& name)
{
    // Null when the engine's context holds no object under that name.
    return KAppManager::instance()->getUIManager()->getEngine()->rootContext()->contextProperty(name).value<QObject*>();
}

void chooseDevice(QQuickWindow* window, quint16 pid, const QString& name)
{
    QObject* image = contextObject(QStringLiteral("g_image"));
    // Nothing is done when the device shown already has that name; the comparison upper-cases only
    // g_image's name, so name must be given in upper case.
    if (image->property("deviceName").toString().toUpper() == name)
        return;
    // The picker is made the first time the device controller asks for it.
    if (!isShown(window, QStringLiteral("HSelectEquipment")))
        QVERIFY(QMetaObject::invokeMethod(contextObject(QStringLiteral("g_deviceCtl")), "sig_showSelectEquipment",
                                          Q_ARG(bool, true)));
    QTRY_VERIFY(isShown(window, QStringLiteral("HSelectEquipment")));
    QObject* picker = findObject(window, QStringLiteral("selectEquipment"));
    QVERIFY(picker);
    QQuickItem* entry = nullptr;
    QTRY_VERIFY((entry = findItem(window, QStringLiteral("equipment_%1").arg(pid))) != nullptr);
    clickItem(window, entry);
    QTRY_VERIFY(!picker->property("visible").toBool());
    // Loading a device gets 15 s, longer than the default QTRY wait.
    QTRY_COMPARE_WITH_TIMEOUT(image->property("deviceName").toString().toUpper(), name, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!isShown(window, QStringLiteral("HLoadDialog_new")), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(window->property("mSwitchingTo").toInt() == 0, 15000);
}

int openDevicePid()
{
    QObject* controller = contextObject(QStringLiteral("g_deviceCtl"));
    int pid = 0;
    QMetaObject::invokeMethod(controller, "getPid", Q_RETURN_ARG(int, pid));
    // 0 whenever the controller is offline, even if getPid answered a number.
    return controller->property("online").toBool() ? pid : 0;
}

void switchDevice(QQuickWindow* window, quint16 pid)
{
    const QString picker = QStringLiteral("HSelectEquipment");
    // The picker is opened through "changeEquipment" only when it is not already shown.
    if (!isShown(window, picker)) {
        QQuickItem* change = findItem(window, QStringLiteral("changeEquipment"));
        QVERIFY(change);
        WAIT_VERIFY(change->isVisible());
        clickItem(window, change);
    }
    WAIT_VERIFY(isShown(window, picker));
    QQuickItem* entry = nullptr;
    WAIT_VERIFY((entry = findItem(window, QStringLiteral("equipment_%1").arg(pid))) != nullptr);
    clickItem(window, entry);
    // (The window's switch ends once the device's page shows.)
    WAIT_VERIFY(!isShown(window, picker) && openDevicePid() == int(pid)
                && !isShown(window, QStringLiteral("HLoadDialog_new")) && window->property("mSwitchingTo").toInt() == 0);
}

} // namespace WindowTestSupport
