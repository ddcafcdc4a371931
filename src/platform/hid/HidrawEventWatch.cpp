/*
 * Watches the hidraw events that udev broadcasts and tells whether udev has finished with a node.
 * create builds a udev context, a monitor limited to hidraw, and a non-blocking eventfd. wait
 * polls the monitor and the eventfd together until an event comes, the deadline passes or cancel
 * writes to the eventfd. The eventfd is never read, so after one cancel every later wait returns
 * false at once.
 */
#include "platform/hid/HidrawEventWatch.h"

#include <QByteArray>

#include <cerrno>
#include <climits>

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace KHID {

// Each member is checked because create can give up part way and its unique_ptr then destroys a
// partly built watch.
HidrawEventWatch::~HidrawEventWatch()
{
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

std::unique_ptr<HidrawEventWatch> HidrawEventWatch::create()
{
    std::unique_ptr<HidrawEventWatch> watch(new HidrawEventWatch);
    watch->m_udev = udev_new();
    if (!watch->m_udev)
        return nullptr;
    // udev's own broadcast, not the kernel's: an event arrives once udev has set the node up.
    watch->m_monitor = udev_monitor_new_from_netlink(watch->m_udev, "udev");
    if (!watch->m_monitor || udev_monitor_filter_add_match_subsystem_devtype(watch->m_monitor, "hidraw", nullptr) < 0
        || udev_monitor_enable_receiving(watch->m_monitor) < 0)
        return nullptr;
    watch->m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (watch->m_wakeFd < 0)
        return nullptr;
    return watch;
}

bool HidrawEventWatch::isNodeSettled(const QString& node)
{
    udev* context = udev_new();
    if (!context)
        return true;
    bool settled = true;
    udev_queue* queue = udev_queue_new(context);
    // Without udev running nobody sets the node up: it is as it stays.
    const bool active = queue && udev_queue_get_udev_is_active(queue);
    if (queue)
        udev_queue_unref(queue);
    if (active) {
        const QByteArray name = node.toLatin1();
        udev_device* device = udev_device_new_from_subsystem_sysname(context, "hidraw", name.constData());
        settled = device && udev_device_get_is_initialized(device) > 0;
        if (device)
            udev_device_unref(device);
    }
    udev_unref(context);
    return settled;
}

bool HidrawEventWatch::wait(const QDeadlineTimer& deadline)
{
    for (;;) {
        const qint64 remaining = deadline.remainingTime();
        // A negative remaining time means no deadline and becomes poll's -1, wait forever; longer
        // times are capped to fit poll's int.
        const int timeout = remaining < 0 ? -1 : int(qMin<qint64>(remaining, INT_MAX));
        pollfd fds[2] = {{udev_monitor_get_fd(m_monitor), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int r = ::poll(fds, 2, timeout);
        if (r < 0 && errno == EINTR)
            continue;
        // A time-out, a poll error or a cancel ends the wait with false, and a cancel wins even
        // when udev events are pending.
        if (r <= 0 || (fds[1].revents & POLLIN))
            return false;
        // Everything queued counts as one change: the caller looks at the whole state again.
        bool seen = false;
        while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
            seen = true;
            udev_device_unref(device);
        }
        if (seen)
            return true;
        // Readable with nothing received: poll again unless the deadline has passed.
        if (deadline.hasExpired())
            return false;
    }
}

void HidrawEventWatch::cancel()
{
    const quint64 one = 1;
    // Adds one to the eventfd counter, which makes it readable for every poll from then on.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

} // namespace KHID
