/*
 * Stands in for the application's services during a test: it installs itself and the mouse model
 * window on construction and puts the previous ones back on destruction. Calls from the lower
 * layers become entries in public lists and counters that a test reads and clear() empties.
 */
#include "RecordingServices.h"

#include "app/MouseModelWindow.h"
#include "models/DeviceModelLinks.h"
#include "models/keys/HMacroName.h"
#include "profiles/KConfigFileController.h"

// The current services are taken before this one replaces them, so the destructor can put them
// back.
RecordingServices::RecordingServices()
    : m_previous(AppServices::instance())
{
    AppServices::install(this);
    // The mice read and change the models handed out here, as they do the application's.
    m_previousMouseWindow = MouseWindow::install(MouseModelWindow::instance());
}

RecordingServices::~RecordingServices()
{
    // Restores in the reverse order of installing.
    MouseWindow::install(m_previousMouseWindow);
    AppServices::install(m_previous);
}

void RecordingServices::showTips(int style, const QString& message)
{
    tips << QStringLiteral("%1:%2").arg(style).arg(message);
}

void RecordingServices::showSetCpiTips(int value)
{
    tips << QStringLiteral("dpi:%1").arg(value);
}

// The duration is ignored; both overloads count a start the same way.
void RecordingServices::startLoading(int)
{
    ++loadingStarts;
}

void RecordingServices::startLoading()
{
    ++loadingStarts;
}

void RecordingServices::stopLoading()
{
    ++loadingStops;
}

void RecordingServices::startWarning(int type)
{
    warnings << type;
}

void RecordingServices::sendEvent(const QString& category, const QString& action, const QString& label)
{
    events << QStringLiteral("%1/%2/%3").arg(category, action, label);
}

void RecordingServices::saveProfileSection(int section, int key)
{
    profileSaves << QStringLiteral("%1:%2").arg(section).arg(key);
    // Every save is recorded; it is passed on only when forwarding is switched on and a controller
    // has been set.
    if (saveThroughController && m_configFileController)
        m_configFileController->saveCurrentProfileSection(section, key);
}

// The logins, the token and the configuration path are kept as well.
void RecordingServices::clear()
{
    profileSaves.clear();
    tips.clear();
    events.clear();
    warnings.clear();
    openFailures.clear();
    warningStops = 0;
    analyticsStarts.clear();
    loadingStarts = 0;
    loadingStops = 0;
}

void RecordingServices::setMouseConfig(const QString& fileName, bool write)
{
    // A read leaves the current profile path as it is.
    if (write)
        configPath = fileName;
}

void RecordingServices::linkDeviceController(KDeviceController* controller)
{
    DeviceModelLinks::link(controller, this);
}

void RecordingServices::reloadMacroNames()
{
    // Does nothing until a macro-name object has been set.
    if (m_macroName)
        m_macroName->initFromFile(QString(), true);
}
