/*
 * Counts live instances in an atomic and opens without device traffic, passing on the set warning.
 */
#include "CoreTestDevice.h"

#include <atomic>

namespace {
std::atomic<int> g_live{0};
}

CoreTestDevice::CoreTestDevice(int pid)
    : m_pid(pid)
{
    ++g_live;
}

CoreTestDevice::~CoreTestDevice()
{
    --g_live;
}

int CoreTestDevice::liveCount()
{
    return g_live.load();
}

bool CoreTestDevice::initDevice()
{
    opened = true;
    setOpenWarning(m_warnOnOpen);
    return opened;
}
