#pragma once

#include "common/ProgramFolders.h"
#include "hid/CurrentDevice.h"
#include "profiles/FileHelpers.h"

#include <QString>

// The device whose profiles the cloud backup and restore carry, as its layout document names it.
namespace CloudDevice {

// The current device's name when it can name its profile folder (a bare name); empty without a device,
// which would otherwise make the whole profile root the device's folder.
inline QString name()
{
    const QString deviceName = CurrentDevice::get().name;
    return isBareName(deviceName) ? deviceName : QString();
}

// The device's profile folder.
inline QString profileFolder(const QString& deviceName)
{
    return ProgramFolders::profileRoot() + QLatin1Char('/') + deviceName;
}

} // namespace CloudDevice
