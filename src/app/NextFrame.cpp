/*
 * Each request stores a fresh id as waiting; FirstFrame's callback emits drawn only while the item
 * lives and that id still waits.
 */
#include "app/NextFrame.h"

#include "app/FirstFrame.h"

#include <QPointer>

void NextFrame::request()
{
    if (m_waiting)
        return;
    const quint64 id = ++m_last;
    m_waiting = id;
    QPointer<NextFrame> self(this);
    FirstFrame::after(window(), [self, id] {
        if (!self || self->m_waiting != id)
            return;
        self->m_waiting = 0;
        emit self->drawn();
    });
}

void NextFrame::cancel()
{
    m_waiting = 0;
}
