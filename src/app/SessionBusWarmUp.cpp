#include "app/SessionBusWarmUp.h"

#include <QDBusConnection>

namespace {

// The platforms whose integration makes Qt's accessibility bridge, which asks the session bus.
bool hasAccessibilityBridge(const QString& platformName)
{
    return platformName == QLatin1String("xcb") || platformName.startsWith(QLatin1String("wayland"));
}

} // namespace

SessionBusWarmUp::SessionBusWarmUp(const QString& platformName)
{
    if (!hasAccessibilityBridge(platformName) || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    m_thread = std::thread([] { QDBusConnection::sessionBus(); });
}

SessionBusWarmUp::~SessionBusWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}
