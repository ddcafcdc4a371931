#pragma once

#include <QSet>
#include <QStringList>

#include <functional>

class QObject;
class QQuickItem;
class QQuickWindow;

// What a user who works the window by keyboard, or who looks at what cannot act, would find broken in the window
// as it shows now. Each finding is one line, starting with its kind:
// - "focus": an interactive item that Tab does not reach, one that shows no mark while the keyboard's focus is on
//   it (pictures with and without the focus are the same), Tab leaving the open popup, Tab and Shift+Tab not
//   going the same way round, or an order that jumps about on the screen;
// - "keys": a question or dialog that does not open on its default button, whose default button Enter does not
//   take, that Escape does not close, or whose destructive button a key reached without the focus on it;
// - "off": an item with enabled: false that looks as it does when it acts, or has no tip saying why it is off;
// - "canvas": a Canvas that has drawn nothing, or that does not draw again when its size changes.
//
// Threads: GUI thread only.
class KeyboardAudit
{
public:
    explicit KeyboardAudit(QQuickWindow* window);

    // The items with enabled: false and the canvases in the window (in scope only, when given: a full-window panel
    // leaves the window behind it inert), each checked the first time it is met (the caller keeps what was met in
    // seen).
    QStringList offItemsAndCanvases(QSet<const QObject*>* seen, QQuickItem* scope = nullptr);

    // The Tab walk through the window while no popup is open: every interactive item seen is reached by Tab and
    // shows the focus mark while it has the focus.
    QStringList tabThroughWindow();

    // The popup, open now, by keyboard. reopen opens it again as the user did (false when it could not); tidy
    // closes whatever Enter on its default button led to.
    QStringList popupByKeys(QObject* popup, const std::function<bool()>& reopen, const std::function<void()>& tidy);

private:
    QQuickWindow* m_window;
};
