#include "app/ClickThroughGuard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QtGlobal>

void ClickThroughGuard::install(QQuickWindow* window)
{
    // On the application, not on the window: a window calls the filter installed on it last first, and Qt Quick's
    // popup layer installs its own on the window when the first popup is made, which takes the press that closes
    // a popup before a filter installed earlier on the window sees it. The application's filters come first.
    if (window)
        QCoreApplication::instance()->installEventFilter(new ClickThroughGuard(window));
}

ClickThroughGuard::ClickThroughGuard(QQuickWindow* window)
    : QObject(window)
    , m_window(window)
{
}

int ClickThroughGuard::openPopupItems() const
{
    // An open popup's item lies on the window's overlay, which Qt Quick makes the first time a popup opens.
    const QList<QQuickItem*> layers = m_window->contentItem()->childItems();
    for (QQuickItem* layer : layers) {
        if (qstrcmp(layer->metaObject()->className(), "QQuickOverlay") != 0)
            continue;
        int open = 0;
        for (const QQuickItem* item : layer->childItems())
            open += item->isVisible() ? 1 : 0;
        return open;
    }
    return 0;
}

bool ClickThroughGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        // As the application tells a double click: the same button again, soon and close by.
        const QStyleHints* hints = QGuiApplication::styleHints();
        const QPointF moved = press->localPos() - m_pressPos;
        const bool second = press->button() == m_pressButton
            && press->timestamp() - m_pressTime < ulong(hints->mouseDoubleClickInterval())
            && qAbs(moved.x()) <= hints->mouseDoubleClickDistance()
            && qAbs(moved.y()) <= hints->mouseDoubleClickDistance();
        const int open = openPopupItems();
        if (second && open < m_popupsAtPress) {
            m_swallowing = true;
            m_pressButton = Qt::NoButton;
            return true;
        }
        m_swallowing = false;
        m_pressButton = second ? Qt::NoButton : press->button();
        m_pressTime = press->timestamp();
        m_pressPos = press->localPos();
        m_popupsAtPress = open;
        return false;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return m_swallowing;
    case QEvent::MouseButtonRelease:
        if (!m_swallowing)
            return false;
        m_swallowing = false;
        return true;
    default: return false;
    }
}
