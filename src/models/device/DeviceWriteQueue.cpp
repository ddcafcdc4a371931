/*
 * Runs the queued steps one at a time, in order. enqueue starts a step only when none is running;
 * done() or a successful dropIfStale() starts the next one.
 */
#include "models/device/DeviceWriteQueue.h"

#include "hid/KBaseDevice.h"
#include "models/device/CurrentDevice.h"

#include <utility>

void DeviceWriteQueue::enqueue(KBaseDevice* device, Step step)
{
    m_steps.append({QPointer<KBaseDevice>(device), std::move(step)});
    if (!m_running)
        runNext();
}

void DeviceWriteQueue::done()
{
    runNext();
}

bool DeviceWriteQueue::dropIfStale()
{
    if (!m_stepHadDevice || !CurrentDevice::dropAnswerOfAnother(m_stepDevice.data(), QStringLiteral("write")))
        return false;
    done();
    return true;
}

void DeviceWriteQueue::runNext()
{
    // The previous step's device is cleared first, so dropIfStale() never acts on a step that has
    // already ended.
    m_stepDevice.clear();
    m_stepHadDevice = false;
    if (m_steps.isEmpty()) {
        m_running = false;
        return;
    }
    m_running = true;
    const Queued next = m_steps.takeFirst();
    // A device that is gone or no longer current gives the step null and leaves m_stepHadDevice
    // false, so dropIfStale() leaves that step alone.
    KBaseDevice* device = next.device && next.device == CurrentDevice::writable() ? next.device.data() : nullptr;
    m_stepDevice = device;
    m_stepHadDevice = device != nullptr;
    next.step(device);
}
