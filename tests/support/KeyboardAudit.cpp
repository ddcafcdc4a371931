#include "KeyboardAudit.h"

#include "TestWait.h"
#include "WindowTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace WindowTestSupport;

namespace {

bool inherits(const QObject* object, const char* className)
{
    return object && object->inherits(className);
}

bool isControl(const QQuickItem* item)
{
    return inherits(item, "QQuickAbstractButton") || inherits(item, "QQuickTextInput")
           || inherits(item, "QQuickTextEdit") || inherits(item, "QQuickSlider") || inherits(item, "QQuickComboBox")
           || inherits(item, "QQuickSpinBox") || inherits(item, "QQuickDial") || inherits(item, "QQuickRangeSlider");
}

// Something a user acts on with the mouse, whether it can act now or not: a mouse area that takes a button, or a
// control (scroll bars and flickables are moved, not acted on). A blocker (the ground of a panel, which keeps
// clicks from the window behind) and the window's top edge, which moves the window, are no controls.
bool interactive(const QQuickItem* item)
{
    if (inherits(item, "QQuickMouseArea"))
        return item->acceptedMouseButtons() != Qt::NoButton && typeOf(const_cast<QQuickItem*>(item)) != QLatin1String("HClickBlocker")
               && item->objectName() != QLatin1String("windowDragBar");
    return isControl(item);
}

QString rectText(const QRectF& rect)
{
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(qRound(rect.x()))
        .arg(qRound(rect.y()))
        .arg(qRound(rect.width()))
        .arg(qRound(rect.height()));
}

QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QString describe(const QQuickItem* item)
{
    if (!item)
        return QStringLiteral("nothing");
    QString what = typeOf(const_cast<QQuickItem*>(item));
    if (!item->objectName().isEmpty())
        what += " '" + item->objectName() + "'";
    for (const char* property : {"text", "mText", "mTextName"}) {
        const QString text = item->property(property).toString();
        if (!text.isEmpty()) {
            what += " \"" + text.left(40) + "\"";
            break;
        }
    }
    return what + " " + rectText(sceneRect(item));
}

// Seen: visible all the way up and not faded out.
bool seen(const QQuickItem* item)
{
    return item->isVisible() && item->opacity() >= 0.05 && item->width() > 0 && item->height() > 0;
}

// The item the keyboard's focus goes to for what item draws: the item or its nearest ancestor in the tab chain,
// not above stop (null: none).
QQuickItem* focusOwner(QQuickItem* item, const QQuickItem* stop)
{
    for (QQuickItem* at = item; at && at != stop; at = at->parentItem()) {
        if (at->activeFocusOnTab())
            return at;
    }
    return nullptr;
}

// Whether the item shows that the keyboard's focus is on it: its focus mark shows, a text field its caret, or (Qt's
// own controls) it draws its visual focus itself.
bool showsFocusMark(const QQuickItem* item)
{
    if ((inherits(item, "QQuickTextInput") || inherits(item, "QQuickTextEdit")) && item->property("cursorVisible").toBool())
        return true;
    for (const QQuickItem* child : item->childItems()) {
        if (child->objectName() == QLatin1String("focusMark") && child->isVisible())
            return true;
    }
    return item->property("visualFocus").toBool() && !item->property("mShowsFocus").isValid();
}

// Where a text of the item draws its letters, in the scene.
QRectF lettersRect(const QQuickItem* text)
{
    const qreal w = text->property("contentWidth").toReal();
    const qreal h = text->property("contentHeight").toReal();
    const int horizontal = text->property("horizontalAlignment").toInt();
    const int vertical = text->property("verticalAlignment").toInt();
    const qreal x = horizontal & Qt::AlignRight ? text->width() - w
                    : horizontal & Qt::AlignHCenter ? (text->width() - w) / 2 : 0;
    const qreal y = vertical & Qt::AlignBottom ? text->height() - h
                    : vertical & Qt::AlignVCenter ? (text->height() - h) / 2 : 0;
    return text->mapRectToScene(QRectF(x, y, w, h));
}

// Where the item shows the keyboard's focus: the item, and its focus mark where that stands outside it.
QRectF focusArea(const QQuickItem* item)
{
    QRectF area = sceneRect(item);
    for (const QQuickItem* child : item->childItems()) {
        if (child->objectName() == QLatin1String("focusMark"))
            area = area.united(sceneRect(child));
    }
    return area;
}

// A finding when the item's focus ring lies over its own words (a text button whose letters run to its edges wore
// the ring across its first and last letter and its underline); empty when it frames them.
QString ringOverText(const QQuickItem* item)
{
    const QQuickItem* mark = nullptr;
    for (const QQuickItem* child : item->childItems()) {
        if (child->objectName() == QLatin1String("focusMark") && child->isVisible())
            mark = child;
    }
    if (!mark || !mark->property("mShows").toBool())
        return {};
    // The ring and the white line inside it. A line's height holds more than its letters (the room above capitals
    // and below the line): above and below, only the middle half of the line counts.
    const qreal ring = mark->property("mRing").toReal() + 1;
    const QRectF inside = sceneRect(mark).adjusted(ring - 0.5, ring - 0.5, 0.5 - ring, 0.5 - ring);
    QList<const QQuickItem*> pending{item};
    while (!pending.isEmpty()) {
        const QQuickItem* at = pending.takeFirst();
        for (const QQuickItem* child : at->childItems()) {
            if (!child->isVisible() || child == mark)
                continue;
            pending.append(child);
            if (!inherits(child, "QQuickText") || child->property("text").toString().trimmed().isEmpty())
                continue;
            const QRectF line = lettersRect(child);
            const QRectF letters = line.adjusted(0, line.height() / 4, 0, -line.height() / 4);
            if (letters.width() > 0 && !inside.contains(letters))
                return "focus: the focus ring lies over the words \"" + child->property("text").toString() + "\" "
                       + rectText(letters) + " of " + describe(item);
        }
    }
    return {};
}

// Overrides a property for as long as it lives, as a Binding element does, and gives the property back its own
// binding or value when it goes: the audit leaves the window as it found it.
class Override
{
public:
    Override(QObject* target, const char* property, const QVariant& value)
    {
        QQmlEngine* engine = qmlEngine(target);
        if (!engine)
            return;
        QQmlComponent component(engine);
        component.setData("import QtQml 2.15\nBinding { when: false; restoreMode: Binding.RestoreBindingOrValue }",
                          QUrl());
        m_binding.reset(component.create());
        if (!m_binding) {
            std::fprintf(stderr, "the audit's override of %s could not be made: %s\n", property,
                         qPrintable(component.errorString()));
            return;
        }
        m_binding->setProperty("target", QVariant::fromValue(target));
        m_binding->setProperty("property", QString::fromLatin1(property));
        // The element takes its value as a script value.
        m_binding->setProperty("value", QVariant::fromValue(engine->toScriptValue(value)));
        m_binding->setProperty("when", true);
    }

    ~Override()
    {
        if (m_binding)
            m_binding->setProperty("when", false);
    }

    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

private:
    std::unique_ptr<QObject> m_binding;
};

// How many pixels of rect differ between two pictures of the window (by more than a rounding's worth).
int differingPixels(const QImage& a, const QImage& b, const QRectF& rect)
{
    const QRect area = rect.toAlignedRect().intersected(a.rect()).intersected(b.rect());
    int differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 12 || qAbs(qGreen(p) - qGreen(q)) > 12 || qAbs(qBlue(p) - qBlue(q)) > 12)
                ++differing;
        }
    }
    return differing;
}

// What a canvas has drawn, read from the canvas itself (null: nothing could be read).
QImage canvasPicture(QQuickItem* canvas)
{
    QString url;
    if (!QMetaObject::invokeMethod(canvas, "toDataURL", Q_RETURN_ARG(QString, url)))
        return {};
    const int comma = url.indexOf(QLatin1Char(','));
    if (!url.startsWith(QLatin1String("data:image/png;base64,")) || comma < 0)
        return {};
    return QImage::fromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()), "PNG");
}

bool hasInk(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

// The item of a popup that holds what it draws.
QQuickItem* popupItemOf(QObject* popup)
{
    auto* item = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    while (item && !inherits(item, "QQuickPopupItem"))
        item = item->parentItem();
    return item;
}

void collect(QQuickItem* item, QList<QQuickItem*>* all, bool skipOverlay)
{
    if (!item->isVisible() || item->opacity() < 0.05 || (skipOverlay && inherits(item, "QQuickOverlay")))
        return;
    all->append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, all, skipOverlay);
}

QList<QQuickItem*> seenBelow(QQuickItem* root, bool skipOverlay)
{
    QList<QQuickItem*> all;
    if (root)
        collect(root, &all, skipOverlay);
    return all;
}

// Whether going from a to b goes back where a reader looks: up, unless into a column on the right, or left
// along a line.
bool goesBack(const QRectF& a, const QRectF& b)
{
    if (b.bottom() <= a.top() + 2)
        return b.left() < a.right() - 2;
    if (a.bottom() <= b.top() + 2)
        return false;
    return b.right() <= a.left() + 2;
}

} // namespace

KeyboardAudit::KeyboardAudit(QQuickWindow* window)
    : m_window(window)
{
}

QStringList KeyboardAudit::offItemsAndCanvases(QSet<const QObject*>* met, QQuickItem* scope)
{
    QStringList findings;
    const QRectF window(0, 0, m_window->width(), m_window->height());
    const QList<QQuickItem*> items = seenBelow(scope ? scope : m_window->contentItem(), false);
    QList<QQuickItem*> reasons;
    for (QQuickItem* item : items) {
        if (typeOf(item) == QLatin1String("HReasonTip") && item->property("mOff").toBool()
            && !item->property("mText").toString().isEmpty())
            reasons.append(item);
    }
    QImage before;
    for (QQuickItem* item : items) {
        if (met->contains(item))
            continue;
        // An item that cannot act by its own enabled: false, inside what can.
        const bool off = !item->property("enabled").toBool() && item->parentItem() && item->parentItem()->isEnabled();
        if (off && seen(item)) {
            met->insert(item);
            const QList<QQuickItem*> below = [item] {
                QList<QQuickItem*> all;
                collect(item, &all, false);
                return all;
            }();
            const QRectF rect = sceneRect(item).intersected(window);
            const bool acts = std::any_of(below.begin(), below.end(), [](QQuickItem* at) { return interactive(at); })
                              || item->activeFocusOnTab();
            if (!acts || rect.isEmpty() || rect.width() * rect.height() > window.width() * window.height() / 4)
                continue;
            const bool told = std::any_of(reasons.begin(), reasons.end(), [&](QQuickItem* tip) {
                return sceneRect(tip).contains(rect.center());
            });
            if (!told)
                findings << "off: no tip says why it cannot act: " + describe(item);
            if (before.isNull())
                before = m_window->grabWindow();
            QImage acting;
            {
                Override enabled(item, "enabled", true);
                acting = m_window->grabWindow();
            }
            if (differingPixels(before, acting, rect) < 3)
                findings << "off: looks as it does when it acts: " + describe(item);
        }
        if (inherits(item, "QQuickCanvasItem") && seen(item)) {
            met->insert(item);
            if (!hasInk(canvasPicture(item))) {
                findings << "canvas: has drawn nothing: " + describe(item);
                continue;
            }
            QSignalSpy painted(item, SIGNAL(painted()));
            const qreal width = item->width();
            bool again = false;
            {
                Override wider(item, "width", width + 16);
                // The picture comes with a frame of the window: a loaded machine may take its time.
                again = QTest::qWaitFor([&] { return painted.count() > 0; }, TestWait::kBoundMs);
                if (again && !hasInk(canvasPicture(item)))
                    findings << "canvas: has drawn nothing after its size changed: " + describe(item);
            }
            if (!again)
                findings << "canvas: does not draw again when its size changes: " + describe(item);
            // Its size changed while it was not shown (a page made in slices lays out before it shows): it draws
            // again once it shows.
            static_cast<void>(QTest::qWaitFor([&] { return painted.count() > 1; }, 3000));
            {
                auto hidden = std::make_unique<Override>(item, "visible", false);
                Override wider(item, "width", width + 24);
                QCoreApplication::processEvents();
                painted.clear();
                hidden.reset();
                if (!QTest::qWaitFor([&] { return painted.count() > 0; }, TestWait::kBoundMs))
                    findings << "canvas: does not draw again when it shows after its size changed: " + describe(item);
            }
            // Back at its own size, drawn for it.
            painted.clear();
            static_cast<void>(QTest::qWaitFor([&] { return painted.count() > 0; }, 3000));
            before = QImage();
        }
    }
    return findings;
}

QStringList KeyboardAudit::tabThroughWindow()
{
    QStringList findings;
    QQuickItem* root = m_window->contentItem();
    QList<QQuickItem*> owners;
    for (QQuickItem* item : seenBelow(root, true)) {
        if (!interactive(item) || !item->isEnabled() || sceneRect(item).intersected(QRectF(0, 0, m_window->width(), m_window->height())).isEmpty())
            continue;
        QQuickItem* owner = focusOwner(item, root);
        if (!owner)
            findings << "focus: takes clicks but never the keyboard's focus: " + describe(item);
        else if (!owners.contains(owner))
            owners.append(owner);
    }
    m_window->requestActivate();
    static_cast<void>(QTest::qWaitForWindowActive(m_window, 5000));
    QList<QQuickItem*> reached;
    QQuickItem* first = nullptr;
    const int most = 2 * owners.size() + 20;
    for (int step = 0; step < most; ++step) {
        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem* focused = m_window->activeFocusItem();
        QQuickItem* owner = focused ? focusOwner(focused, root) : nullptr;
        if (!owner) {
            findings << "focus: Tab leads to " + describe(focused) + ", which is in no tab chain";
            break;
        }
        if (owner == first)
            break;
        if (!first)
            first = owner;
        if (!reached.contains(owner)) {
            reached.append(owner);
            if (!showsFocusMark(owner))
                findings << "focus: shows no mark with the keyboard's focus on it: " + describe(owner);
            const QString overText = ringOverText(owner);
            if (!overText.isEmpty())
                findings << overText;
        }
    }
    for (QQuickItem* owner : qAsConst(owners)) {
        if (!reached.contains(owner))
            findings << "focus: Tab does not reach " + describe(owner);
    }
    return findings;
}

QStringList KeyboardAudit::popupByKeys(QObject* popup, const std::function<bool()>& reopen,
                                       const std::function<void()>& tidy)
{
    QStringList findings;
    QQuickItem* popupItem = popupItemOf(popup);
    if (!popupItem || !popup->property("visible").toBool())
        return findings;
    // A notice that closes itself after a count of seconds ("countDown") stays while the audit works it: on a
    // slow build the walk outlasted the count, and Tab found the notice gone.
    std::unique_ptr<Override> heldCount;
    if (QObject* count = popup->findChild<QObject*>(QStringLiteral("countDown")))
        heldCount = std::make_unique<Override>(count, "interval", 3600 * 1000);
    m_window->requestActivate();
    static_cast<void>(QTest::qWaitForWindowActive(m_window, 5000));
    static_cast<void>(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 3000));
    const auto inPopup = [popupItem](const QQuickItem* item) {
        return item && (item == popupItem || popupItem->isAncestorOf(item));
    };
    auto* defaultButton = popup->property("mDefaultButton").value<QQuickItem*>();
    auto* cancelButton = popup->property("mCancelButton").value<QQuickItem*>();
    auto* destructive = popup->property("mDestructiveButton").value<QQuickItem*>();

    QList<QQuickItem*> owners;
    bool buttons = false;
    for (QQuickItem* item : seenBelow(popupItem, false)) {
        if (!interactive(item) || !item->isEnabled())
            continue;
        QQuickItem* owner = focusOwner(item, popupItem);
        if (!owner)
            findings << "focus: takes clicks but never the keyboard's focus: " + describe(item);
        else if (!owners.contains(owner))
            owners.append(owner);
        if (owner && owner->property("mTakesEnter").toBool() && owner != cancelButton)
            buttons = true;
    }
    QQuickItem* focused = m_window->activeFocusItem();
    if (!inPopup(focused))
        findings << "keys: opens with the keyboard's focus on " + describe(focused) + ", outside it";
    // A question or dialog (which dims the window) has a default button; a menu has none.
    if (buttons && !defaultButton && popup->property("dim").toBool())
        findings << "keys: no default button";
    if (defaultButton && focused != defaultButton && !inherits(focused, "QQuickTextInput"))
        findings << "keys: opens with the focus on " + describe(focused) + ", not on its default button";
    if (destructive && destructive == defaultButton)
        findings << "keys: its default button destroys data";

    // Round by Tab, then back by Shift+Tab, a picture of each step: the pointer rests beside the popup, so that
    // only the focus changes what a control looks like.
    QTest::mouseMove(m_window, QPoint(1, 1));
    QList<QPair<QQuickItem*, QImage>> steps;
    steps.append({focusOwner(focused, popupItem), m_window->grabWindow()});
    QList<QQuickItem*> forward;
    for (int step = 0; step < owners.size() + 1; ++step) {
        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem* now = m_window->activeFocusItem();
        if (!inPopup(now)) {
            findings << "focus: Tab leaves the popup for " + describe(now);
            break;
        }
        QQuickItem* owner = focusOwner(now, popupItem);
        forward.append(owner);
        const QString overText = owner ? ringOverText(owner) : QString();
        if (!overText.isEmpty() && !findings.contains(overText))
            findings << overText;
        steps.append({owner, m_window->grabWindow()});
    }
    QList<QQuickItem*> backward;
    for (int step = 0; step < forward.size(); ++step) {
        QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
        QQuickItem* now = m_window->activeFocusItem();
        if (!inPopup(now)) {
            findings << "focus: Shift+Tab leaves the popup for " + describe(now);
            break;
        }
        backward.append(focusOwner(now, popupItem));
    }
    for (QQuickItem* owner : qAsConst(owners)) {
        if (!forward.contains(owner)) {
            findings << "focus: Tab does not reach " + describe(owner);
            continue;
        }
        // The owner's picture with the focus on it against one with the focus elsewhere.
        const QImage* with = nullptr;
        const QImage* without = nullptr;
        for (const auto& step : qAsConst(steps)) {
            (step.first == owner ? with : without) = &step.second;
        }
        if (with && without && differingPixels(*with, *without, focusArea(owner)) < 3)
            findings << "focus: looks the same with the keyboard's focus on it: " + describe(owner);
    }
    // Shift+Tab goes back the way Tab came: from the last stop, the stops before it in turn.
    for (int i = 0; i + 1 < backward.size() && i + 1 < forward.size(); ++i) {
        if (backward.at(i) != forward.at(forward.size() - 2 - i)) {
            findings << "focus: Shift+Tab does not go back the way Tab came, at " + describe(backward.at(i));
            break;
        }
    }
    // The order of one round as the eye reads the popup: one jump back only, from the last stop to the first.
    int jumps = 0;
    for (int i = 0; i + 1 < forward.size() && i + 1 < owners.size() + 1; ++i) {
        if (forward.at(i) && forward.at(i + 1) && goesBack(sceneRect(forward.at(i)), sceneRect(forward.at(i + 1))))
            ++jumps;
    }
    if (jumps > 1)
        findings << "focus: Tab jumps about the popup (" + QString::number(jumps) + " times back)";

    const bool escapes = (popup->property("closePolicy").toInt() & 0x10) || cancelButton; // Popup.CloseOnEscape
    // A popup with a button to close it by closes on Escape too, unless it is a question that must be answered.
    if (!escapes && buttons && !popup->property("mMustAnswer").toBool())
        findings << "keys: Escape does nothing";
    if (destructive && defaultButton) {
        // Space acts only where the focus shows: on the default button, not on the one that destroys.
        QSignalSpy destroyed(destructive, SIGNAL(clicked()));
        defaultButton->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Space);
        if (destroyed.count() > 0)
            findings << "keys: Space reached the destructive button " + describe(destructive) + " without the focus";
        if (popup->property("visible").toBool())
            QMetaObject::invokeMethod(popup, "close");
        if (!QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 3000) || !reopen())
            return findings << "keys: could not open it again";
    }
    if (escapes) {
        QTest::keyClick(m_window, Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 3000)) {
            findings << "keys: Escape does not close it";
            QMetaObject::invokeMethod(popup, "close");
        }
        if (!QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 3000) || !reopen())
            return findings << "keys: could not open it again";
    }
    if (defaultButton && defaultButton->isVisible() && defaultButton->isEnabled()) {
        QSignalSpy taken(defaultButton, SIGNAL(clicked()));
        std::unique_ptr<QSignalSpy> destroyed;
        if (destructive)
            destroyed = std::make_unique<QSignalSpy>(destructive, SIGNAL(clicked()));
        defaultButton->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return taken.count() > 0; }, 2000))
            findings << "keys: Enter does not take its default button " + describe(defaultButton);
        if (destroyed && destroyed->count() > 0)
            findings << "keys: Enter reached the destructive button " + describe(destructive);
        tidy();
    }
    return findings;
}
