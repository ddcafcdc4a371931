#include "app/IncubationSlices.h"

#include <QTimer>

IncubationSlices::IncubationSlices(QObject* parent)
    : QObject(parent), m_next(new QTimer(this))
{
    // Queued behind the events already waiting: input and frames come between two slices.
    m_next->setSingleShot(true);
    m_next->setInterval(0);
    connect(m_next, &QTimer::timeout, this, &IncubationSlices::slice);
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

void IncubationSlices::slice()
{
    incubateFor(kSliceMs);
    if (incubatingObjectCount() > 0)
        m_next->start();
}
