#pragma once

// The hidraw nodes' events as udev broadcasts them, once it has set a node up (its owner, group and the seat
// user's access are given by then), for a thread that waits for an interface to come or to become usable; and
// whether udev has finished with a node.
//
// Threads: wait on one thread; cancel from any.

#include "platform/hid/HidBackend.h"

#include <QString>

#include <memory>

struct udev;
struct udev_monitor;

namespace KHID {

class HidrawEventWatch : public HidEventWatch
{
public:
    ~HidrawEventWatch() override;

    // A watch of udev's hidraw events from now on; null when udev's events cannot be received.
    static std::unique_ptr<HidrawEventWatch> create();

    // Whether udev has finished setting up the node ("hidraw3"). True when udev does not run (nothing will
    // set the node up: it is as it stays); false for a node udev does not know yet.
    static bool isNodeSettled(const QString& node);

    bool wait(const QDeadlineTimer& deadline) override;
    void cancel() override;

private:
    HidrawEventWatch() = default;

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    int m_wakeFd = -1;
};

} // namespace KHID
