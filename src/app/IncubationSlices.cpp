#include "app/IncubationSlices.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

IncubationSlices::IncubationSlices(QObject* parent)
    : QObject(parent), m_next(new QTimer(this))
{
    // Queued behind the events already waiting: input and frames come between two slices.
    m_next->setSingleShot(true);
    m_next->setInterval(0);
    connect(m_next, &QTimer::timeout, this, &IncubationSlices::slice);
    // One of the two is emitted each time the loop looks for events (about to block where it may wait for them).
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { ++m_turn; });
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { ++m_turn; });
    }
}

bool IncubationSlices::isSlicing() const
{
    return m_next->isActive();
}

void IncubationSlices::incubatingObjectCountChanged(int count)
{
    if (count > 0 && !m_next->isActive())
        m_next->start();
}

void IncubationSlices::watchWindows()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // Heard where the frame ends (frameEnded keeps only the frames drawn on this thread).
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && connect(quick, &QQuickWindow::frameSwapped, this, &IncubationSlices::frameEnded,
                             Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection)))
            quick->installEventFilter(this);
    }
}

bool IncubationSlices::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest)
        m_frameStart.start();
    return QObject::eventFilter(watched, event);
}

void IncubationSlices::frameEnded()
{
    // A renderer with a thread of its own (OpenGL's) draws there: its frames do not hold this thread's turns.
    if (QThread::currentThread() != thread())
        return;
    m_frameTurn = m_turn;
    m_frameMs = m_frameStart.isValid() ? m_frameStart.elapsed() : 0;
}

void IncubationSlices::slice()
{
    watchWindows();
    const int budget = m_frameTurn == m_turn ? int(qBound<qint64>(1, kTurnMs - m_frameMs, kSliceMs)) : kSliceMs;
    incubateFor(budget);
    if (incubatingObjectCount() > 0)
        m_next->start();
}
