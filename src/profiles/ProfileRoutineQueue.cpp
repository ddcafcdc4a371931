#include "profiles/ProfileRoutineQueue.h"

#include "hid/KBaseDevice.h"

#include <QDebug>

#include <memory>

ProfileRoutineQueue::ProfileRoutineQueue(std::function<KBaseDevice*()> currentDevice,
                                         std::function<QString()> takeWriteFailure, QObject* parent)
    : QObject(parent)
    , m_currentDevice(std::move(currentDevice))
    , m_takeWriteFailure(std::move(takeWriteFailure))
{
}

bool ProfileRoutineQueue::launch(Start start, std::function<void(bool)> done, Bound bound)
{
    KBaseDevice* device = m_currentDevice();
    const bool admitted = device && !device->isRemoved();
    m_tasks.enqueue(Task {std::move(start), std::move(done), bound, QPointer<KBaseDevice>(device)});
    startNext();
    return admitted;
}

void ProfileRoutineQueue::startNext()
{
    if (m_running || m_tasks.isEmpty())
        return;
    Task task = m_tasks.dequeue();
    m_running = true;
    if (task.bound == Bound::ToItsDevice && (!task.device || task.device != m_currentDevice())) {
        // Launched for a device that is no longer the current one: refused as the executor refuses a routine
        // whose device has gone, its completion in a later turn.
        qDebug() << "[Info] a profile routine of a device no longer shown is not run";
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(task.done)] {
                done(false);
                finished();
            },
            Qt::QueuedConnection);
        return;
    }
    // Taken now, on the GUI thread: the routine itself never asks the registry. A device that has gone
    // makes the executor refuse the routine, and the completion then receives false.
    std::function<bool()> work = task.start();
    // Why a write of the routine failed, for its completion's tip.
    const auto failure = std::make_shared<QString>();
    m_work.run(
        [work = std::move(work), take = m_takeWriteFailure, failure] {
            take();
            const bool ok = work();
            *failure = take();
            return ok;
        },
        [this, done = std::move(task.done), failure](bool ok) {
            m_writeFailure = *failure;
            done(ok);
            m_writeFailure.clear();
            finished();
        });
}

void ProfileRoutineQueue::finished()
{
    m_running = false;
    startNext();
}
