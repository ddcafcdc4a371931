#pragma once

#include "hid/CurrentDevice.h"

#include <QString>

// Makes a device of name the current one, as the device controller would on opening it, for tests of the layers
// above the devices (the cloud backup and restore, the updaters) that run without a controller.
inline void nameDevice(const QString& name)
{
    CurrentDevice::Value device;
    device.name = name;
    CurrentDevice::publish(device);
}
