#pragma once

#include <QQuickItem>

// Tells, in a later turn of the GUI thread, that the window has drawn its next frame: for work that waits until
// what was just changed is on the screen. An item so that it knows its window; it draws nothing.
//
// Frames may be drawn on the scene graph's own thread: the news comes through FirstFrame, queued to the GUI thread
// (a handler of frameSwapped in QML was called through an object Qt made per signal, left behind where the program
// ended before it was delivered).
//
// Threads: GUI thread.
class NextFrame : public QQuickItem
{
    Q_OBJECT

public:
    using QQuickItem::QQuickItem;

    // drawn() once after the window's next frame; at once where the item is in no window shown. A request made while
    // one waits is that one.
    Q_INVOKABLE void request();
    // The request waiting, if any, tells nothing.
    Q_INVOKABLE void cancel();

signals:
    void drawn();

private:
    // Which request is waiting (0: none); the news of any other is dropped.
    quint64 m_waiting = 0;
    quint64 m_last = 0;
};
