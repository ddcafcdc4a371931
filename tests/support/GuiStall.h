#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The longest time the GUI thread went without turning its event loop (and so without drawing a frame) while
// this lives: a timer that fires every few milliseconds notes the longest gap between two of its firings.
class GuiStall : public QObject
{
public:
    GuiStall()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { note(); });
        m_clock.start();
        m_timer.start();
    }

    qint64 longestMs()
    {
        note();
        return m_longest;
    }

private:
    void note()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = qMax(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
