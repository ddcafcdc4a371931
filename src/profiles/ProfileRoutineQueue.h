#pragma once

#include "hid/HWork.h"

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <functional>

class KBaseDevice;

// The profile routines' queue: one routine at a time, in the order they were launched, so two routines never
// work on the same profile at once. A routine starts on the GUI thread, where it takes what it needs (start),
// runs on a pool thread, and its completion (done) comes back to the GUI thread. A routine bound to its device
// runs only on the device that was current when it was launched: another device opened meanwhile refuses it
// as a device gone does. KConfigFileController launches its routines here.
//
// Threads: GUI thread; only the work start hands back runs on the pool.
class ProfileRoutineQueue : public QObject
{
    Q_OBJECT
public:
    // Whether a routine needs the device it was launched for (it reads or writes the device), or runs on
    // whichever device is current when it starts (it only reads files).
    enum class Bound { ToItsDevice, ToNone };
    // Called when the routine starts, on the GUI thread: the work for the pool thread.
    using Start = std::function<std::function<bool()>()>;

    // currentDevice: the device current now; takeWriteFailure: why the last profile write of the calling
    // thread failed, emptied (run on the pool before and after each routine's work).
    ProfileRoutineQueue(std::function<KBaseDevice*()> currentDevice, std::function<QString()> takeWriteFailure,
                        QObject* parent = nullptr);

    // Queues a routine behind the ones launched before. False when no device is there to run it (its
    // completion then reports the failure in its turn).
    bool launch(Start start, std::function<void(bool)> done, Bound bound = Bound::ToItsDevice);
    // Whether a routine is running or waiting.
    bool hasPending() const { return m_running || !m_tasks.isEmpty(); }
    // In a completion: why a write of the routine failed; empty otherwise.
    QString writeFailure() const { return m_writeFailure; }

private:
    struct Task {
        Start start;
        std::function<void(bool)> done;
        Bound bound = Bound::ToItsDevice;
        QPointer<KBaseDevice> device; // current at the launch
    };

    void startNext();
    void finished();

    std::function<KBaseDevice*()> m_currentDevice;
    std::function<QString()> m_takeWriteFailure;
    HWork m_work;
    QQueue<Task> m_tasks;
    bool m_running = false;
    // Why the write of the routine whose completion runs failed; empty otherwise.
    QString m_writeFailure;
};
