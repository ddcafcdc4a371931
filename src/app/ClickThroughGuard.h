#pragma once

#include <QObject>
#include <QPointF>
#include <Qt>

class QQuickWindow;

// A popup closed by the first click of a double click (its "Cancel", "OK" or close button, or a press beside a
// menu) leaves the window free under the pointer: the second press of that double click, its double-click event
// and its release would reach the page behind the popup (a profile card under a question's button was applied).
// They go nowhere; the next click, once the double-click time has passed or elsewhere, reaches the window as
// always.
//
// Threads: GUI thread only. An event filter of the application that looks at the events of the window it is
// installed for only, owned by that window (destroyed with it, it leaves the application's filters).
class ClickThroughGuard : public QObject
{
public:
    static void install(QQuickWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ClickThroughGuard(QQuickWindow* window);
    // The items of the popups open now (and their grey layers), on the window's popup layer.
    int openPopupItems() const;

    QQuickWindow* m_window;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    ulong m_pressTime = 0;
    QPointF m_pressPos;
    int m_popupsAtPress = 0;
    bool m_swallowing = false;
};
