#pragma once

#include <QList>
#include <QPointer>

#include <functional>

class KBaseDevice;

// Runs a model's device writes one after the other, in the order they were asked for. The executor runs
// its tasks on a thread pool, where two quick writes of one setting may reach the device in either order;
// through this queue the device ends with the last value asked for, which is the one the model shows.
//
// A step gets the device it was asked for, or null when that device is no longer the current one (a device
// object unplugged meanwhile may already be gone: the step must then fail without touching it). Each step
// calls done() once its last completion has run; the next step starts then. The device may also change while
// the step's write is under way: once another device is shown its answer is not the page's: dropIfStale()
// ends the step instead of touching the page or the profile shown now, which are the other
// device's. A device unplugged meanwhile answers as before (its failure is told).
//
// Threads: GUI thread only.
class DeviceWriteQueue
{
public:
    using Step = std::function<void(KBaseDevice* device)>;

    void enqueue(KBaseDevice* device, Step step);
    void done();
    // The running step was given a device and another one is current now: the step ends without its answer
    // (the busy indicator stops, the next step runs) and true is returned; the caller leaves the page alone.
    bool dropIfStale();

private:
    void runNext();

    struct Queued {
        QPointer<KBaseDevice> device;
        Step step;
    };
    QList<Queued> m_steps;
    bool m_running = false;
    QPointer<KBaseDevice> m_stepDevice; // of the running step; null when it was given none
    bool m_stepHadDevice = false;
};
