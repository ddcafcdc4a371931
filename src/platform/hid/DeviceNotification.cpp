/*
 * Turns the system's hidraw hotplug events into one signal per collection path. start() either
 * forwards the signals of a backend that announces its own events, or records the paths of every
 * present node and opens a udev monitor whose socket notifier drives readMonitor(). Each udev
 * event then reaches handleNodeEvent(), which keeps m_nodePaths so that a removal can repeat the
 * paths announced when the node arrived. stop() drops both sources; start() may be called again
 * afterwards.
 */
#include "platform/hid/DeviceNotification.h"

#include "platform/hid/HidBackend.h"
#include "platform/hid/HidHotplugEvents.h"
#include "platform/hid/HidrawBackend.h"

#include <QSocketNotifier>

#include <cerrno>

#include <libudev.h>

namespace KHID {

DeviceNotification::DeviceNotification(QObject* parent)
    : QObject(parent)
{
}

DeviceNotification::~DeviceNotification()
{
    stop();
}

HidrawBackend* DeviceNotification::hidraw()
{
    // Describe nodes the way the backend in use does (it may look at another sysfs root).
    if (auto* backend = dynamic_cast<HidrawBackend*>(hidBackend()))
        return backend;
    // Made lazily and only when the backend in use is not hidraw, so it lives as long as this
    // object.
    if (!m_ownHidraw)
        m_ownHidraw = std::make_unique<HidrawBackend>();
    return m_ownHidraw.get();
}

bool DeviceNotification::start()
{
    // A second start() neither connects twice nor reopens the monitor.
    if (m_active)
        return true;
    m_error = 0;
    // With a backend that announces its events, no udev monitor is opened and m_nodePaths is not
    // used.
    if (HidHotplugEvents* events = hidBackend()->hotplugEvents()) {
        m_backendEvents = events;
        connect(events, &HidHotplugEvents::deviceArrived, this, &DeviceNotification::deviceArrived);
        connect(events, &HidHotplugEvents::deviceRemoved, this, &DeviceNotification::deviceRemoved);
        connect(events, &HidHotplugEvents::deviceChanged, this, &DeviceNotification::deviceChanged);
        m_active = true;
        return true;
    }

    // Remember what is present now, so that the removal of a device plugged in before we started is
    // reported with the paths it had.
    m_nodePaths.clear();
    HidrawBackend* backend = hidraw();
    for (const QString& path : backend->enumerate())
        m_nodePaths[HidrawBackend::nodeOfPath(path)].append(path);

    // On failure m_error is already set and the recorded paths stay, unused until the next
    // start().
    m_active = startMonitor();
    return m_active;
}

bool DeviceNotification::startMonitor()
{
    errno = 0;
    m_udev = udev_new();
    if (!m_udev) {
        // udev_new may fail without setting errno; ENOMEM then stands in so error() is never 0
        // after a failure.
        m_error = errno ? errno : ENOMEM;
        return false;
    }
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor
        || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor) < 0) {
        // stopMonitor() also releases the udev context made above, so a failed start leaves
        // nothing open.
        m_error = errno ? errno : EIO;
        stopMonitor();
        return false;
    }
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DeviceNotification::readMonitor);
    return true;
}

void DeviceNotification::stopMonitor()
{
    // The notifier goes first, while the socket it watches is still open; every step accepts what
    // was never made.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
    if (m_udev)
        udev_unref(m_udev);
    m_udev = nullptr;
}

void DeviceNotification::stop()
{
    if (m_backendEvents)
        disconnect(m_backendEvents, nullptr, this, nullptr);
    m_backendEvents = nullptr;
    stopMonitor();
    m_active = false;
}

void DeviceNotification::readMonitor()
{
    // The monitor socket does not block: take everything that is queued.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* action = udev_device_get_action(device);
        const char* sysname = udev_device_get_sysname(device);
        if (action && sysname)
            handleNodeEvent(QString::fromLatin1(action), QString::fromLatin1(sysname));
        udev_device_unref(device);
    }
}

void DeviceNotification::handleNodeEvent(const QString& action, const QString& node)
{
    if (action == QLatin1String("add")) {
        // A node seen again without its removal: retract what it was before.
        const QStringList stale = m_nodePaths.take(node);
        for (const QString& path : stale)
            emit deviceRemoved(path);
        QStringList paths;
        for (const HidInterfaceInfo& info : hidraw()->describeNode(node))
            paths << info.path;
        // A node that cannot be described (vanished, refused descriptor) is not recorded: a later
        // "remove" emits nothing, and a later "change" retries it as an arrival.
        if (paths.isEmpty())
            return;
        m_nodePaths.insert(node, paths);
        for (const QString& path : qAsConst(paths))
            emit deviceArrived(path);
    } else if (action == QLatin1String("remove")) {
        const QStringList paths = m_nodePaths.take(node);
        for (const QString& path : paths)
            emit deviceRemoved(path);
    } else if (action == QLatin1String("change")) {
        if (!m_nodePaths.contains(node)) {
            // Recurses at most once, since the "add" branch never comes back here.
            handleNodeEvent(QStringLiteral("add"), node);
            return;
        }
        for (const QString& path : m_nodePaths.value(node))
            emit deviceChanged(path);
    }
}

} // namespace KHID
