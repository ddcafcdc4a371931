#pragma once

#include <QString>

// The current device as a value: what the layers above the devices (the cloud backup, the updaters) need to know
// of the device the device controller opened last: its product id, its model name, the name its layout document
// gives it (its profile folder and update series) and its firmware version. Readers take a copy and never reach
// the window's models or the device object for it. (How the device models reach the device object itself is in
// models/device/CurrentDevice.h.)
//
// The controller publishes a device once it has opened, and its firmware version once the device has answered;
// the value stays after the device goes, as the window keeps showing it, until another device opens.
//
// Threads: GUI thread only, like the controller that publishes it.
namespace CurrentDevice {

struct Value {
    int pid = 0;                // product id; 0 before any device opened
    QString modelName;          // the model's name as the device list shows it ("FARRANT"); empty when unknown
    QString name;               // "deviceName" of the layout document; empty when it has none
    int firmwareVersion = -1;   // as the device reported it; -1 until it answers
};

// The device published last (an empty value before the first).
Value get();
// Makes device the current one. The device controller calls it; tests that run the layers above without a
// controller call it in its place.
void publish(const Value& device);
// Back to the empty value (the controller's shutdown, tests between cases).
void clear();

} // namespace CurrentDevice
