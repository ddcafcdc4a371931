/*
 * Wraps the platform device notification. registerDeviceNotify starts one source and relays its
 * arrivals and removals as sigHIDDeviceChange(true or false, path) and its changes as
 * sigHIDDeviceRefresh(path). unregisterDeviceNotify stops that source, and the destructor calls
 * it.
 */
#include "hid/khid/KHIDWatcher.h"

#include "platform/hid/DeviceNotification.h"

#include <QDebug>

namespace KHID {

KHIDWatcher::KHIDWatcher() = default;

KHIDWatcher::~KHIDWatcher()
{
    unregisterDeviceNotify();
}

bool KHIDWatcher::registerDeviceNotify()
{
    // Registering twice would deliver every event twice.
    if (m_registered)
        return true;
    auto* notification = new DeviceNotification(this);
    // A source that fails to start is deleted here, leaving the watcher unregistered so that a
    // later call can try again.
    if (!notification->start()) {
        qDebug().noquote() << "error: RegisterDeviceNotification, code:" << notification->error();
        delete notification;
        return false;
    }
    connect(notification, &DeviceNotification::deviceArrived, this,
            [this](const QString& path) { emit sigHIDDeviceChange(true, path); });
    connect(notification, &DeviceNotification::deviceRemoved, this,
            [this](const QString& path) { emit sigHIDDeviceChange(false, path); });
    connect(notification, &DeviceNotification::deviceChanged, this,
            [this](const QString& path) { emit sigHIDDeviceRefresh(path); });
    m_notification = notification;
    m_registered = true;
    return true;
}

void KHIDWatcher::unregisterDeviceNotify()
{
    m_registered = false;
    if (!m_notification)
        return;
    // May run inside one of its own signals, so the source is stopped now and deleted later.
    disconnect(m_notification, nullptr, this, nullptr);
    m_notification->stop();
    m_notification->deleteLater();
    m_notification = nullptr;
}

} // namespace KHID
