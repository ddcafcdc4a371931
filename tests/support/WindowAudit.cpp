#include "WindowAudit.h"

#include "app/KAppCommon.h"
#include "app/KAppManager.h"
#include "app/KAppModel.h"
#include "app/KConfigCommon.h"
#include "app/UIManager.h"
#include "devices/SimulatedModels.h"
#include "sim/SimulationSetup.h"

#include "KeyboardAudit.h"
#include "LogCapture.h"
#include "QuickTree.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace WindowTestSupport;

namespace WindowAudit {

namespace {

// Lengths are compared with this much room: text metrics and scaled lengths round.
constexpr qreal kSlack = 1.5;

bool inherits(const QObject* object, const char* className)
{
    return object && object->inherits(className);
}

bool isControl(const QQuickItem* item)
{
    return inherits(item, "QQuickAbstractButton") || inherits(item, "QQuickTextInput")
           || inherits(item, "QQuickTextEdit") || inherits(item, "QQuickSlider") || inherits(item, "QQuickComboBox")
           || inherits(item, "QQuickSpinBox");
}

// A rectangle that is drawn: a fill that is not transparent, or a border.
bool drawsABox(const QQuickItem* item)
{
    if (!inherits(item, "QQuickRectangle") || item->width() <= 0 || item->height() <= 0)
        return false;
    const QColor fill = item->property("color").value<QColor>();
    QObject* border = item->property("border").value<QObject*>();
    // A border of the default look (1 pixel, black) is one that was never set, and is not drawn.
    const qreal borderWidth = border ? border->property("width").toReal() : 0;
    const QColor borderColor = border ? border->property("color").value<QColor>() : QColor();
    const bool framed = borderWidth > 0 && borderColor.alpha() > 0
                        && !(borderWidth == 1 && borderColor == QColor(Qt::black));
    return fill.alpha() > 0 || framed;
}

bool within(const QRectF& inner, const QRectF& outer)
{
    return inner.left() >= outer.left() - kSlack && inner.top() >= outer.top() - kSlack
           && inner.right() <= outer.right() + kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

// The smallest text and the smallest thing to click the interface draws at scale 1.
constexpr int kSmallestText = 11;
constexpr int kSmallestTarget = 24;

QObject* contextObject(const QString& name)
{
    return KAppManager::instance()->getUIManager()->getEngine()->rootContext()->contextProperty(name).value<QObject*>();
}

// A length at the interface's scale, as the documents draw it.
qreal scaledLength(int length)
{
    int scaled = length;
    if (QObject* resolution = contextObject(QStringLiteral("g_resolution")))
        QMetaObject::invokeMethod(resolution, "getScaleLength", Q_RETURN_ARG(int, scaled), Q_ARG(int, length));
    return scaled;
}

// What the user clicks: an enabled button, field, slider, box or click area that takes a mouse button. (Texts take
// the left button for their links, scroll views and scroll bars are dragged.)
bool takesClicks(const QQuickItem* item)
{
    if (!item->isEnabled() || item->acceptedMouseButtons() == Qt::NoButton)
        return false;
    return inherits(item, "QQuickMouseArea") || isControl(item) || inherits(item, "QQuickDial")
           || inherits(item, "QQuickRangeSlider") || inherits(item, "QQuickPaintedItem");
}

// How much the item is drawn larger or smaller than its own size (the scales of it and its ancestors).
qreal drawnScale(const QQuickItem* item)
{
    const QRectF unit = item->mapRectToScene(QRectF(0, 0, 100, 100));
    return unit.height() / 100;
}

// A text's letters in pixels as drawn.
qreal drawnTextSize(const QQuickItem* text)
{
    const QFont font = text->property("font").value<QFont>();
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return size * drawnScale(text);
}

QString rectText(const QRectF& rect)
{
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(qRound(rect.x()))
        .arg(qRound(rect.y()))
        .arg(qRound(rect.width()))
        .arg(qRound(rect.height()));
}

QString describe(const QQuickItem* item, const QRectF& rect)
{
    QString what = typeOf(const_cast<QQuickItem*>(item));
    if (!item->objectName().isEmpty())
        what += " '" + item->objectName() + "'";
    const QString text = item->property("text").toString();
    if (!text.isEmpty())
        what += " \"" + text.left(40) + "\"";
    return what + " " + rectText(rect);
}

// Where a text item paints its text, by its alignment, in scene coordinates.
QRectF paintedRect(const QQuickItem* text)
{
    const qreal w = text->property("contentWidth").toReal();
    const qreal h = text->property("contentHeight").toReal();
    const int horizontal = text->property("horizontalAlignment").toInt();
    const int vertical = text->property("verticalAlignment").toInt();
    qreal x = 0;
    if (horizontal & Qt::AlignRight)
        x = text->width() - w;
    else if (horizontal & Qt::AlignHCenter)
        x = (text->width() - w) / 2;
    qreal y = 0;
    if (vertical & Qt::AlignBottom)
        y = text->height() - h;
    else if (vertical & Qt::AlignVCenter)
        y = (text->height() - h) / 2;
    return text->mapRectToScene(QRectF(x, y, w, h));
}

struct Context
{
    QRectF clip;           // what clipping ancestors leave visible
    QRectF hardClip;       // the same without scroll views, whose content is cut on purpose
    QRectF box;            // the nearest drawn box around the item (null: none)
    const QQuickItem* layer = nullptr; // the popup the item lies in (null: the window itself)
    QRectF inside;         // the popup's area within its padding (null: no popup)
};

struct Shown
{
    QQuickItem* item;
    QRectF rect;
    const QQuickItem* layer;
    int order; // the place in the order of painting
};

class Auditor
{
public:
    Auditor(QQuickWindow* window, const QString& language, const QSet<QString>& untranslated)
        : m_window(window)
        , m_chinese(language == QLatin1String("zh"))
        , m_untranslated(untranslated)
        , m_windowRect(0, 0, window->width(), window->height())
        , m_smallestText(scaledLength(kSmallestText))
        , m_smallestTarget(scaledLength(kSmallestTarget))
    {
    }

    QStringList run()
    {
        if (const QScreen* screen = m_window->screen()) {
            if (!within(m_window->geometry(), screen->availableGeometry()))
                m_findings << "screen: the window " + rectText(m_window->geometry()) + " lies beyond the available area "
                                  + rectText(screen->availableGeometry());
        }
        // The content item holds the pages and, in the overlay, the popups.
        QQuickItem* root = m_window->contentItem();
        Context context;
        context.clip = m_windowRect.adjusted(-1e6, -1e6, 1e6, 1e6);
        context.hardClip = context.clip;
        for (QQuickItem* child : paintOrder(root))
            visit(child, context);
        checkOverlaps();
        checkNotice(root);
        checkLeaders();
        m_findings.removeDuplicates();
        return m_findings;
    }

    // The window's passing notice lies where it covers nothing of the window, wherever it shows (it is placed
    // whether it shows or not: its place is checked with the text it holds).
    void checkNotice(QQuickItem* root)
    {
        QQuickItem* notice = nullptr;
        for (QObject* object : quickTreeBelow(root)) {
            auto* item = qobject_cast<QQuickItem*>(object);
            if (item && item->objectName() == QLatin1String("suspension")) {
                notice = item;
                break;
            }
        }
        if (!notice)
            return;
        const QRectF place = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()));
        if (!within(place, m_windowRect))
            m_findings << "outside: the passing notice " + rectText(place);
        for (const QList<Shown>* shown : {&m_texts, &m_controls}) {
            for (const Shown& thing : *shown) {
                if (thing.layer || !uncovered(thing))
                    continue;
                const QRectF common = thing.rect.intersected(place);
                if (common.width() > 2 && common.height() > 2)
                    m_findings << "covers: the passing notice " + rectText(place) + " lies over "
                                      + describe(thing.item, thing.rect);
            }
        }
    }

private:
    void visit(QQuickItem* item, Context context)
    {
        if (!item->isVisible() || item->opacity() < 0.05)
            return;
        ++m_order;
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRectF shown = rect.intersected(context.clip);
        // The window's passing notice ("suspension") floats over the page for a few seconds, as a popup would: it is
        // a layer of its own, checked against itself, not against the page it passes over.
        if (item->objectName() == QLatin1String("suspension"))
            context.layer = item;
        if (inherits(item, "QQuickPopupItem")) {
            context.layer = item;
            const qreal left = item->property("leftPadding").toReal();
            const qreal top = item->property("topPadding").toReal();
            context.inside = item->mapRectToScene(QRectF(left, top, item->width() - left - item->property("rightPadding").toReal(),
                                                         item->height() - top - item->property("bottomPadding").toReal()));
        }

        if (inherits(item, "QQuickText"))
            checkText(item, context);
        if (item->objectName().startsWith(QLatin1String("leader")) && item->parentItem()
            && item->parentItem()->objectName().startsWith(QLatin1String("button")))
            m_leaders.append(item);
        if (!shown.isEmpty() && !within(shown, m_windowRect) && rect.width() > 0 && rect.height() > 0)
            m_findings << "outside: " + describe(item, shown);
        if (isControl(item) && item->isEnabled() && shown.width() > 2 && shown.height() > 2) {
            m_controls.append({item, shown, context.layer, m_order});
            // A popup's controls keep its margin: none runs to its edge.
            if (!context.inside.isNull() && !within(shown, context.inside))
                m_findings << "cut: runs into the margin of its popup " + rectText(context.inside) + ": "
                                  + describe(item, shown);
        }
        // Something to click, seen, smaller than a finger's tip at the mouse.
        if (takesClicks(item) && !shown.isEmpty() && rect.width() > 0 && rect.height() > 0
            && (rect.width() < m_smallestTarget - kSlack || rect.height() < m_smallestTarget - kSlack))
            m_findings << "small: a target smaller than " + QString::number(qRound(m_smallestTarget)) + " px: "
                              + describe(item, rect);

        // A one-line field lower than its text, less its padding above and below, shows the text cut (the macro
        // delays and the colour values at scale 0.75 showed the lower half of their digits).
        if (inherits(item, "QQuickTextInput") && !shown.isEmpty() && !item->property("text").toString().isEmpty()
            && item->property("contentHeight").toReal()
                   > item->height() - item->property("topPadding").toReal() - item->property("bottomPadding").toReal()
                         + kSlack)
            m_findings << "cut: a field lower than its text: " + describe(item, shown);

        // A list or a scrolled page that holds more than it shows says so at rest: its scroll bar shows while the
        // pointer is elsewhere.
        if (inherits(item, "QQuickFlickable") && !shown.isEmpty() && item->height() > 0
            && item->property("contentHeight").toReal() > item->height() + kSlack && !scrollBarAtRest(item))
            m_findings << "cut: holds more than it shows, without a scroll bar at rest: " + describe(item, shown);
        if (item->clip()) {
            context.clip = context.clip.intersected(rect);
            if (!inherits(item, "QQuickFlickable"))
                context.hardClip = context.hardClip.intersected(rect);
        }
        if (drawsABox(item)) {
            context.box = rect;
            // An opaque box hides what was painted before it where it lies (a panel over the page, a page's
            // ground over the pages it replaced).
            if (item->property("color").value<QColor>().alpha() == 255)
                m_opaque.append({item, shown, context.layer, m_order});
        }
        for (QQuickItem* child : paintOrder(item))
            visit(child, context);
    }

    // The leader lines of a mouse drawing, each from its button's middle (where its dot is) to its label: a user
    // follows a line from the label to the button, so no line crosses another, and none runs over another button's
    // dot, where it would seem to end (within the dot's width of its middle).
    void checkLeaders()
    {
        struct Leader
        {
            QString name;
            QPointF from;
            QLineF line;
            qreal dot;
        };
        QList<Leader> leaders;
        for (QQuickItem* item : qAsConst(m_leaders)) {
            const QList<QQuickItem*> parts = item->childItems();
            if (parts.size() < 2)
                continue;
            QQuickItem* line = parts.at(0);
            QString name = item->objectName();
            for (QQuickItem* sibling : item->parentItem()->childItems()) {
                if (sibling->objectName().startsWith(QLatin1String("key")))
                    name = sibling->property("mText").toString();
            }
            const QPointF from = item->mapToScene(QPointF(0, 0));
            leaders.append({name, from, QLineF(from, line->mapToScene(QPointF(line->width(), line->height() / 2))),
                            parts.at(1)->width()});
        }
        for (const Leader& mine : qAsConst(leaders)) {
            for (const Leader& other : qAsConst(leaders)) {
                if (&mine == &other)
                    continue;
                if (distanceToLine(other.from, mine.line) < other.dot)
                    m_findings << "leader: the line of \"" + mine.name + "\" runs over the button of \"" + other.name
                                      + "\" at " + rectText(QRectF(other.from, QSizeF(0, 0)));
                QPointF at;
                if (&mine < &other && mine.line.intersects(other.line, &at) == QLineF::BoundedIntersection
                    && QLineF(at, mine.from).length() > 1 && QLineF(at, other.from).length() > 1)
                    m_findings << "leader: the lines of \"" + mine.name + "\" and \"" + other.name + "\" cross";
            }
        }
    }

    static qreal distanceToLine(const QPointF& point, const QLineF& line)
    {
        const QPointF d = line.p2() - line.p1();
        const qreal length = QPointF::dotProduct(d, d);
        const qreal t = length > 0 ? qBound(0.0, QPointF::dotProduct(point - line.p1(), d) / length, 1.0) : 0;
        return QLineF(point, line.p1() + t * d).length();
    }

    // The children of an item in the order they are painted: by their z, then as they stand.
    static QList<QQuickItem*> paintOrder(const QQuickItem* item)
    {
        QList<QQuickItem*> children = item->childItems();
        std::stable_sort(children.begin(), children.end(),
                         [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
        return children;
    }

    // Whether the item is seen: no opaque box of its layer painted after it, outside it, holds it whole.
    bool uncovered(const Shown& shown) const
    {
        for (const Shown& box : m_opaque) {
            if (box.layer == shown.layer && box.order > shown.order && !box.item->isAncestorOf(shown.item)
                && within(shown.rect, box.rect))
                return false;
        }
        return true;
    }

    void checkText(QQuickItem* text, const Context& context)
    {
        const QString content = text->property("text").toString();
        if (content.trimmed().isEmpty())
            return;
        // The legends of the keyboard picture are printed on the keys in English.
        const bool legend = text->objectName() == QLatin1String("legend");
        const QRectF painted = paintedRect(text);
        if (painted.intersected(context.clip).isEmpty())
            return; // scrolled out of view
        static const QRegularExpression chinese(QStringLiteral("[\\x{3400}-\\x{9fff}\\x{ff01}-\\x{ff5e}]"));
        // The language switch names the other language in its own script.
        static const QSet<QString> languageNames = {QStringLiteral("中"), QStringLiteral("中文"),
                                                    QStringLiteral("简体中文")};
        if (!m_chinese && chinese.match(content).hasMatch() && !languageNames.contains(content.trimmed()))
            m_findings << "language: Chinese in the English window: " + describe(text, painted);
        if (m_chinese && !legend && !englishOf(content).isEmpty())
            m_findings << "language: English \"" + englishOf(content) + "\" in the Chinese window: "
                              + describe(text, painted);

        m_texts.append({text, painted.intersected(context.clip), context.layer, m_order});

        // A title that names what follows it, and nothing follows ("Configuration: " without a profile).
        static const QRegularExpression emptyTitle(QStringLiteral("[:\\x{ff1a}]\\s+$"));
        if (emptyTitle.match(content).hasMatch())
            m_findings << "empty: a title with nothing after it: " + describe(text, painted);

        const qreal size = drawnTextSize(text);
        if (size < m_smallestText - 0.5)
            m_findings << "small: text of " + QString::number(size, 'f', 1) + " px, below "
                              + QString::number(qRound(m_smallestText)) + " px: " + describe(text, painted);

        // Eliding and a line limit are the document's own choice of cutting. A text elided now must have a tip
        // that shows it whole (HTextTip).
        const int elideNone = 3;
        const bool elided = text->property("elide").toInt() != elideNone;
        if (elided && text->property("truncated").toBool() && !hasWholeTextTip(text))
            m_findings << "cut: elided without a tip that shows it whole: " + describe(text, painted);
        const bool lineLimited = text->property("truncated").toBool() && !elided;
        if (!elided && !lineLimited) {
            if (text->property("contentWidth").toReal() > text->width() + kSlack)
                m_findings << "cut: wider than its box: " + describe(text, text->mapRectToScene(text->boundingRect()));
            else if (text->property("lineCount").toInt() > 1
                     && text->property("contentHeight").toReal() > text->height() + kSlack)
                m_findings << "cut: taller than its box: " + describe(text, text->mapRectToScene(text->boundingRect()));
        }
        if (!within(painted, context.hardClip))
            m_findings << "cut: clipped by its container: " + describe(text, painted);
        // Across a box's side: a line's height holds more than its letters, so only the sides count.
        else if (!context.box.isNull()
                 && (painted.left() < context.box.left() - kSlack || painted.right() > context.box.right() + kSlack))
            m_findings << "cut: runs past its box " + rectText(context.box) + ": " + describe(text, painted);
    }

    // The part of a text that the Chinese table would have translated: the whole text, a run of Latin words in
    // it, or one of those words; empty when there is none.
    QString englishOf(const QString& content) const
    {
        const QString whole = content.trimmed();
        if (m_untranslated.contains(whole))
            return whole;
        static const QRegularExpression runs(QStringLiteral("[A-Za-z][A-Za-z0-9 '/.-]*[A-Za-z0-9]"));
        auto matches = runs.globalMatch(whole);
        while (matches.hasNext()) {
            const QString run = matches.next().captured(0).trimmed();
            if (m_untranslated.contains(run))
                return run;
            for (const QString& word : run.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (word.size() > 1 && m_untranslated.contains(word))
                    return word;
            }
        }
        return {};
    }

    // A vertical scroll bar of the flickable that shows without being moved or hovered.
    static bool scrollBarAtRest(const QQuickItem* flickable)
    {
        constexpr int alwaysOn = 2; // ScrollBar.AlwaysOn
        const QList<QQuickItem*> near = flickable->childItems()
                                        + (flickable->parentItem() ? flickable->parentItem()->childItems()
                                                                   : QList<QQuickItem*>());
        for (const QQuickItem* candidate : near) {
            if (inherits(candidate, "QQuickScrollBar") && candidate->isVisible()
                && candidate->property("orientation").toInt() == Qt::Vertical
                && candidate->property("policy").toInt() == alwaysOn)
                return true;
        }
        return false;
    }

    static bool hasWholeTextTip(const QQuickItem* text)
    {
        for (const QQuickItem* child : text->childItems()) {
            if (child->objectName() == QLatin1String("textTip"))
                return true;
        }
        return false;
    }

    void checkOverlaps()
    {
        // Two texts drawn over each other read as neither (a gauge's figure over the user's name): each text has
        // its own place on its layer. The keycaps' legends lie on their keys, which are not texts.
        // Only what is seen counts; a control's own texts (a check box's mark and its label) are laid out by the
        // control.
        for (int i = 0; i < m_texts.size(); ++i) {
            for (int j = i + 1; j < m_texts.size(); ++j) {
                const Shown& a = m_texts.at(i);
                const Shown& b = m_texts.at(j);
                if (a.item == b.item || a.layer != b.layer || a.rect.isEmpty() || b.rect.isEmpty() || !uncovered(a)
                    || !uncovered(b))
                    continue;
                const QQuickItem* control = controlOf(a.item);
                if (control && control == controlOf(b.item))
                    continue;
                const QRectF common = a.rect.intersected(b.rect);
                if (common.width() > 2 && common.height() > 2)
                    m_findings << "overlap: texts " + describe(a.item, a.rect) + " and " + describe(b.item, b.rect);
            }
        }
        // Under an opaque panel only the panel and what lies above it can be reached.
        {
            QList<Shown> reachable;
            for (const Shown& shown : m_controls) {
                if (uncovered(shown))
                    reachable.append(shown);
            }
            m_controls = reachable;
        }
        for (int i = 0; i < m_controls.size(); ++i) {
            for (int j = i + 1; j < m_controls.size(); ++j) {
                const Shown& a = m_controls.at(i);
                const Shown& b = m_controls.at(j);
                if (a.layer != b.layer || a.item->isAncestorOf(b.item) || b.item->isAncestorOf(a.item))
                    continue;
                const QRectF common = a.rect.intersected(b.rect);
                if (common.width() > 2 && common.height() > 2)
                    m_findings << "overlap: " + describe(a.item, a.rect) + " and " + describe(b.item, b.rect);
            }
        }
    }

    // The nearest control the item lies in (null: none).
    static const QQuickItem* controlOf(const QQuickItem* item)
    {
        for (const QQuickItem* at = item; at; at = at->parentItem()) {
            if (isControl(at))
                return at;
        }
        return nullptr;
    }

    QQuickWindow* m_window;
    bool m_chinese;
    const QSet<QString>& m_untranslated;
    QRectF m_windowRect;
    QStringList m_findings;
    QList<Shown> m_controls;
    QList<Shown> m_texts;
    QList<QQuickItem*> m_leaders;
    QList<Shown> m_opaque;
    int m_order = 0;
    qreal m_smallestText;
    qreal m_smallestTarget;
};

// Records the items a mouse button press or release is delivered to (the window hands each to its items one by
// one, each through the application's event filters).
class PressRecorder : public QObject
{
public:
    QList<QQuickItem*> receivers;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
            if (auto* item = qobject_cast<QQuickItem*>(watched))
                receivers.append(item);
        }
        return false;
    }
};

// The item of a popup that holds what it draws (its background and content).
QQuickItem* popupItemOf(QObject* popup)
{
    auto* item = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    while (item && !inherits(item, "QQuickPopupItem"))
        item = item->parentItem();
    return item;
}

// Everything below item that takes clicks and is seen, outside the overlay that holds the popups.
void collectTargets(QQuickItem* item, QList<QQuickItem*>* targets)
{
    if (!item->isVisible() || item->opacity() < 0.05 || inherits(item, "QQuickOverlay"))
        return;
    if (takesClicks(item) && item->width() > 0 && item->height() > 0)
        targets->append(item);
    for (QQuickItem* child : item->childItems())
        collectTargets(child, targets);
}

// What the audit compares to see that the window has come to rest: where every text and control is.
QString layoutSignature(QQuickItem* item)
{
    if (!item->isVisible())
        return {};
    QString signature;
    if (inherits(item, "QQuickText") || isControl(item))
        signature += rectText(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    for (QQuickItem* child : item->childItems())
        signature += layoutSignature(child);
    return signature;
}

// One start of the program at a language and scale: opens what the user can open and audits each.
class Tour
{
public:
    Tour(QQuickWindow* window, const QString& language, const QSet<QString>& untranslated)
        : m_window(window)
        , m_language(language)
        , m_untranslated(untranslated)
        , m_keys(window)
    {
    }

    QStringList findings() const { return m_findings; }

    void check(const QString& state, QQuickItem* scope = nullptr)
    {
        // The passing notice is placed with a text a user meets (it shows none before the first).
        if (QQuickItem* notice = findItem(m_window, QStringLiteral("suspension"))) {
            if (notice->property("mText").toString().isEmpty())
                notice->setProperty("mText", m_language == QLatin1String("zh")
                                                 ? QStringLiteral("已成功恢复出厂设置")
                                                 : QStringLiteral("Factory settings restored successfully"));
        }
        settle();
        // What lies under a popup was audited with its page: each finding is told once, where first seen.
        for (const QString& finding : audit(m_window, m_language, m_untranslated)) {
            if (!m_seen.contains(finding))
                m_findings << state + ": " + finding;
            m_seen.insert(finding);
        }
        // What cannot act and what a canvas draws, each where it is first met.
        for (const QString& finding : m_keys.offItemsAndCanvases(&m_met, scope))
            m_findings << state + ": " + finding;
    }

    // The window by keyboard with no popup open.
    void checkTabs(const QString& state)
    {
        for (const QString& finding : m_keys.tabThroughWindow()) {
            if (!m_seen.contains(finding))
                m_findings << state + ": " + finding;
            m_seen.insert(finding);
        }
    }

    // The popup, open now, by keyboard; open opens it as the user did.
    void checkKeys(QObject* popup, const QString& state, const std::function<void()>& open)
    {
        const auto reopen = [&] {
            open();
            return QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 3000);
        };
        for (const QString& finding : m_keys.popupByKeys(popup, reopen, [this] { tidy(); }))
            m_findings << state + ": " + finding;
    }

    // Closes whatever popup or panel is open (what Enter on a default button led to).
    void tidy()
    {
        settle();
        closePopups(m_window);
        for (const QString& name : {QStringLiteral("FSelectMouseConfig_new"), QStringLiteral("HSelectEquipment"),
                                    QStringLiteral("FFirmwareRestore"), QStringLiteral("HSystemNotice"),
                                    QStringLiteral("FFirmwareSuccess"), QStringLiteral("HProgressBar_new")}) {
            if (QObject* popup = findOfType(m_window, name))
                QMetaObject::invokeMethod(popup, "close");
        }
        for (const QVariant& panel : m_window->property("mRectangles").toList()) {
            if (QObject* object = panel.value<QObject*>())
                object->setProperty("visible", false);
        }
        if (QObject* busy = contextObject(QStringLiteral("h_loaddialog")))
            QMetaObject::invokeMethod(busy, "stopLoading");
        static_cast<void>(QTest::qWaitFor([this] { return WindowTestSupport::openPopups(m_window).isEmpty(); }, 3000));
        idle();
    }

    void miss(const QString& what) { m_findings << "unreachable: " + what; }

    // With the popup open, a click at the centre of every control behind it, where it shows beside the popup: none
    // of them may take the click (the popup's modal layer does), and the popup stays open.
    void clickBehind(QObject* popup, const QString& state)
    {
        QQuickItem* popupItem = popupItemOf(popup);
        if (!popupItem || !popup->property("visible").toBool()) {
            miss("the popup of " + state);
            return;
        }
        settle();
        // A notice that closes itself may be gone by now.
        if (!popup->property("visible").toBool())
            return;
        const QRectF window(0, 0, m_window->width(), m_window->height());
        const QRectF covered = popupItem->mapRectToScene(QRectF(0, 0, popupItem->width(), popupItem->height()));
        QList<QQuickItem*> targets;
        collectTargets(m_window->contentItem(), &targets);
        PressRecorder recorder;
        qApp->installEventFilter(&recorder);
        for (QQuickItem* target : targets) {
            const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            if (!window.contains(at) || covered.contains(at))
                continue;
            recorder.receivers.clear();
            const QString what = describe(target, target->mapRectToScene(target->boundingRect()));
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, at, m_window->mapToGlobal(at.toPoint()), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(m_window, &event);
            }
            for (QQuickItem* receiver : qAsConst(recorder.receivers)) {
                if (receiver != popupItem && !popupItem->isAncestorOf(receiver) && !inherits(receiver, "QQuickOverlay"))
                    m_findings << state + ": through: a click on " + what + " behind the popup reached " + typeOf(receiver);
            }
            if (!popup->property("visible").toBool()) {
                m_findings << state + ": through: a click on " + what + " behind the popup closed it";
                break;
            }
        }
        qApp->removeEventFilter(&recorder);
    }

    bool idle() const
    {
        return QTest::qWaitFor([this] { return !isShown(m_window, QStringLiteral("HLoadDialog_new")); }, 15000);
    }

    // Waits until no text or control moves any more (animations of pages and popups at their end).
    void settle() const
    {
        QQuickItem* root = m_window->contentItem();
        QString before = layoutSignature(root);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QTest::qWait(120);
            const QString now = layoutSignature(root);
            if (now == before)
                return;
            before = now;
        }
    }

    // A click at the centre of where the item is drawn.
    bool click(QQuickItem* item)
    {
        if (!item || !item->isVisible())
            return false;
        idle();
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        return true;
    }

    QQuickItem* entry(int n) const
    {
        for (QQuickItem* item : findItems(findItem(m_window, QStringLiteral("navigationBar")), QString::number(n))) {
            if (item->property("mText").isValid())
                return item;
        }
        return nullptr;
    }

    QString shownPage() const
    {
        QQuickItem* area = findItem(m_window, QStringLiteral("pageArea"));
        for (QQuickItem* page : area ? area->childItems() : QList<QQuickItem*>()) {
            if (page->isVisible())
                return page->objectName();
        }
        return {};
    }

    void choosePickedDevice()
    {
        // The picker is made when the device controller first asks for it.
        if (!QTest::qWaitFor([&] { return isShown(m_window, QStringLiteral("HSelectEquipment")); }, 4000))
            return;
        QObject* picker = findObject(m_window, QStringLiteral("selectEquipment"));
        QQuickItem* first = nullptr;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                for (QObject* object : quickTreeBelow(findItem(m_window, QStringLiteral("equipmentList")))) {
                    auto* item = qobject_cast<QQuickItem*>(object);
                    if (!first && item && item->objectName().startsWith(QLatin1String("equipment_"))
                        && item->isVisible())
                        first = item;
                }
                return first != nullptr;
            },
            4000));
        check(QStringLiteral("device picker"));
        if (!click(first) || !QTest::qWaitFor([&] { return !picker->property("visible").toBool(); }, 5000))
            miss(QStringLiteral("choosing a device in the picker"));
    }

    // A device whose settings match none of its profiles asks at once whether to keep them: audited, then kept.
    void answerStartQuestion()
    {
        // The question is made when the profile controller first asks it.
        if (!isShown(m_window, QStringLiteral("FSelectMouseConfig_new")))
            return;
        QObject* question = findOfType(m_window, QStringLiteral("FSelectMouseConfig_new"));
        check(QStringLiteral("question at start"));
        clickBehind(question, QStringLiteral("question at start"));
        if (!click(findItem(m_window, QStringLiteral("retain")))
            || !QTest::qWaitFor([&] { return !question->property("visible").toBool(); }, 5000))
            miss(QStringLiteral("keeping the device's settings"));
        idle();
    }

    void visitPages()
    {
        for (int n = 1; n <= 9; ++n) {
            QQuickItem* button = entry(n);
            if (!button || !button->isVisible())
                continue;
            if (n == 9 && KAppModel::instance()->getToken().isEmpty()) {
                // The personal centre needs an account: signed in as the log-in popup does on success.
                KAppModel::instance()->setToken(QStringLiteral("audit"));
                KAppModel::instance()->setNickname(QStringLiteral("audit"));
            }
            click(button);
            if (!QTest::qWaitFor([&] { return entry(n)->property("checked").toBool(); }, 5000)) {
                miss("navigation entry " + QString::number(n));
                continue;
            }
            // A page not made yet is made in slices first: the one shown until then stays.
            static_cast<void>(QTest::qWaitFor([&] { return m_window->property("mShownPage").toInt() == n; }, 5000));
            idle();
            const QString page = shownPage();
            check("page " + page);
            checkTabs("page " + page);
            if (page == QLatin1String("pageKbSetting"))
                openDialogOfKey(QStringLiteral("kbDevicePanel"), QStringLiteral("key30"),
                                QStringLiteral("keySettingDialog"));
            else if (page == QLatin1String("pageParameter"))
                openDialogOfKey(QStringLiteral("msDevicePanel"), QStringLiteral("key1"),
                                QStringLiteral("mouseKeySettingDialog"));
            else if (page == QLatin1String("pageKbLight"))
                openDialogOfKey(QStringLiteral("kbDeviceLightPanel"), QStringLiteral("light30"),
                                contextObject("g_image")->property("deviceName").toString() == "Quenby-RGB"
                                    ? QStringLiteral("keyColorDialog")
                                    : QStringLiteral("keyLightDialog"));
            else if (page == QLatin1String("page1"))
                openProfileMenu();
        }
    }

    void openDialogOfKey(const QString& panelName, const QString& keyName, const QString& dialogName)
    {
        QQuickItem* panel = nullptr;
        for (QQuickItem* candidate : findItems(m_window, panelName)) {
            if (candidate->isVisible())
                panel = candidate;
        }
        QQuickItem* key = panel ? findItem(panel, keyName) : nullptr;
        // The dialog of the page shown (other pages have dialogs of the same name), made by the click if not before.
        const auto findDialog = [&] { return findObject(findItem(m_window, shownPage()), dialogName); };
        QObject* dialog = nullptr;
        if (!click(key) || !QTest::qWaitFor([&] { return (dialog = findDialog()) != nullptr; }, 5000)
            || !QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 5000)) {
            miss("the dialog " + dialogName);
            return;
        }
        check("dialog " + dialogName);
        clickBehind(dialog, "dialog " + dialogName);
        checkKeys(dialog, "dialog " + dialogName, [&] { click(key); });
        if (!dialog->property("visible").toBool() && (!click(key) || !QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 5000)))
            return;
        const bool ownClose = dialog->metaObject()->indexOfMethod("closeDialog()") >= 0;
        QMetaObject::invokeMethod(dialog, ownClose ? "closeDialog" : "close");
        static_cast<void>(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 3000));
    }

    void openProfileMenu()
    {
        QQuickItem* button = findItem(m_window, QStringLiteral("configButton"));
        QObject* label = findObject(m_window, QStringLiteral("userLabel"));
        if (!click(button) || !QTest::qWaitFor([&] { return label->property("mIsSelect").toBool(); }, 3000)) {
            miss(QStringLiteral("the profile menu"));
            return;
        }
        check(QStringLiteral("profile menu"));
        if (QObject* menu = findOfType(m_window, QStringLiteral("HProfileMenu"))) {
            checkKeys(menu, QStringLiteral("profile menu"), [&] {
                label->setProperty("mIsSelect", false);
                click(button);
            });
        }
        label->setProperty("mIsSelect", false);
    }

    void openPopups()
    {
        for (int n : popupNumbers(m_window)) {
            QObject* popup = WindowTestSupport::popup(m_window, n);
            if (!popup || typeOf(popup) == QLatin1String("HMask"))
                continue;
            QMetaObject::invokeMethod(m_window, "mGeter", Q_ARG(QVariant, n));
            if (!QTest::qWaitFor([&] { return popup->property("visible").toBool(); }, 3000)) {
                miss("popup " + typeOf(popup));
                continue;
            }
            check("popup " + typeOf(popup));
            clickBehind(popup, "popup " + typeOf(popup));
            checkKeys(popup, "popup " + typeOf(popup),
                      [&] { QMetaObject::invokeMethod(m_window, "mGeter", Q_ARG(QVariant, n)); });
            QMetaObject::invokeMethod(popup, "close");
            static_cast<void>(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 3000));
        }
        // The two full-window panels.
        for (int n : {3, 4}) {
            QMetaObject::invokeMethod(m_window, "showRectangle", Q_ARG(QVariant, n));
            QObject* panel = m_window->property("mRectangles").toList().value(n).value<QObject*>();
            if (!panel) {
                miss("panel " + QString::number(n));
                continue;
            }
            check("panel " + typeOf(panel), qobject_cast<QQuickItem*>(panel));
            panel->setProperty("visible", false);
        }
        // The popups shown by their visibility; those the window makes when first opened are made first.
        for (const char* maker : {"firmwareRestore", "firmwareSuccess", "progressBar", "systemNotice",
                                  "selectEquipment", "selectMouseConfig"}) {
            if (m_window->metaObject()->indexOfMethod((QByteArray(maker) + "()").constData()) >= 0)
                QMetaObject::invokeMethod(m_window, maker);
        }
        for (const QString& type : {QStringLiteral("FSelectMouseConfig_new"), QStringLiteral("HSelectEquipment"),
                                    QStringLiteral("FFirmwareRestore"), QStringLiteral("HSystemNotice"),
                                    QStringLiteral("FFirmwareSuccess"), QStringLiteral("HProgressBar_new")}) {
            QObject* popup = findOfType(m_window, type);
            if (!popup)
                continue;
            popup->setProperty("visible", true);
            check("popup " + type);
            clickBehind(popup, "popup " + type);
            checkKeys(popup, "popup " + type, [&] { popup->setProperty("visible", true); });
            if (popup->metaObject()->indexOfMethod("close()") >= 0)
                QMetaObject::invokeMethod(popup, "close");
            else
                popup->setProperty("visible", false);
            static_cast<void>(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 3000));
        }
    }

private:
    QQuickWindow* m_window;
    QString m_language;
    const QSet<QString>& m_untranslated;
    QStringList m_findings;
    QSet<QString> m_seen;
    KeyboardAudit m_keys;
    QSet<const QObject*> m_met;
};

class AuditTest : public QObject
{
    Q_OBJECT

public:
    explicit AuditTest(QString devices)
        : m_devices(std::move(devices))
    {
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(setupSimulation(m_devices));
        useSimulatedModels(simulatedProductIds());
        m_untranslated = translatedTexts();
        QVERIFY(!m_untranslated.isEmpty());
    }

    void everyPageAndPopup_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<float>("scale");
        for (const char* language : {"en", "zh"}) {
            QTest::addRow("%s, scale 0.75", language) << QString::fromLatin1(language) << 0.75f;
            QTest::addRow("%s, scale 1", language) << QString::fromLatin1(language) << 1.0f;
            QTest::addRow("%s, scale 1.5", language) << QString::fromLatin1(language) << 1.5f;
        }
    }

    void everyPageAndPopup()
    {
        QFETCH(QString, language);
        QFETCH(float, scale);
        KConfigCommon::instance();
        KAppModel::instance()->setLanguage(language);
        KAppModel::instance()->setDisableUpdate(true);
        KAppModel::instance()->setToken(QString());
        KAppModel::instance()->setNickname(QString());
        KAppCommon::instance()->setScale(scale);
        LogCapture log;
        QQuickWindow* window = startMainWindow();
        QVERIFY(window);
        Tour tour(window, language, m_untranslated);
        tour.choosePickedDevice();
        QObject* controller = contextObject(QStringLiteral("g_deviceCtl"));
        QTRY_VERIFY_WITH_TIMEOUT(controller->property("online").toBool(), 15000);
        QVERIFY(tour.idle());
        tour.answerStartQuestion();
        tour.visitPages();
        tour.openPopups();
        const QStringList faults = stopProgram(log);
        QStringList findings = tour.findings();
        findings.removeDuplicates();
        // Listed on the standard error: the program's log handler keeps the log lines to itself.
        for (const QString& finding : findings)
            std::fprintf(stderr, "  %s\n", qPrintable(finding));
        QVERIFY2(findings.isEmpty(), qPrintable(QString::number(findings.size()) + " findings, listed above"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

private:
    QString m_devices;
    QSet<QString> m_untranslated;
};

} // namespace

QStringList audit(QQuickWindow* window, const QString& language, const QSet<QString>& untranslated)
{
    return Auditor(window, language, untranslated).run();
}

QSet<QString> translatedTexts()
{
    QFile file(QStringLiteral(":/trans/language_zh.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> texts;
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value("trans").toArray();
    for (const QJsonValue& value : entries) {
        const QString key = value.toObject().value("key").toString();
        if (key != value.toObject().value("value").toString() && !key.trimmed().isEmpty())
            texts.insert(key.trimmed());
    }
    return texts;
}

int runTest(int argc, char** argv, const QString& devices)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    AuditTest test(devices);
    return QTest::qExec(&test, argc, argv);
}

} // namespace WindowAudit

#include "WindowAudit.moc"
