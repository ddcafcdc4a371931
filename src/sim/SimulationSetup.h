#pragma once

#include "common/DeviceIds.h"

#include <QList>
#include <QString>
#include <QStringList>

class SimBus;

// Trying the program without hardware: CORVANE_SIMULATE names device types (for example
// "CORVANE_SIMULATE=ZEPHRA", several separated by commas or blanks; a wireless model by its "_WIRELESS" name).
// Each named device is plugged onto the simulated bus and the bus becomes the HID backend, so the program
// finds it as it finds a real one. A name may carry options after colons, which its family's emulator takes
// ("RECEIVER:pair=never", "ABBERLY_WIRELESS:fail=2"); an option no emulator takes is warned about and ignored.
//
// "uhid:" before the names ("CORVANE_SIMULATE=uhid:ZEPHRA,EDRIS") plugs the devices into the running kernel
// through /dev/uhid instead (SimUhidBridge; root, or the right to use /dev/uhid, is needed): the program then
// meets them as real devices, through its hidraw backend and udev. The list may be empty then: devices can come
// later (SimulationControl, corvane-sim).
//
// Each family that has an emulator registers it in SimEmulators.cpp; the setup itself names no family.
//
// Threads: call it on the GUI thread, before the device watch starts.

// How an emulator family puts a model on the bus: plugs it (once per process; the emulator lives as long as
// the process, since device threads may still talk to it during shutdown) and returns its command path.
struct SimEmulatorFamily {
    DeviceIds::Family family;
    QString (*plug)(quint16 pid, SimBus* bus);
    // Applies one option ("key=value") to the emulator plugged for pid; false when the family does not take it.
    // Null for a family that takes none.
    bool (*configure)(quint16 pid, const QString& option) = nullptr;
};

// The registered emulator families (SimEmulators.cpp).
QList<SimEmulatorFamily> simEmulatorFamilies();

// Reads CORVANE_SIMULATE. True when the simulated bus was selected; false when the variable is unset or names
// no device type this build can simulate (the real HID backend stays).
bool setupSimulationFromEnvironment();

// The same for a given list of names.
bool setupSimulation(const QString& deviceTypes);

// The product ids plugged by the setup so far, in the order they were named.
QList<quint16> simulatedProductIds();

// Whether the simulated devices go through the kernel (uhid) rather than the simulated bus.
bool simulationThroughKernel();

// Plugs a device of that type while the program runs, on the bus or through the kernel as the setup chose; one
// the setup plugged before comes back with what it held, as a device plugged in again. False, with why, for a
// type this build cannot simulate or a device plugged already.
bool plugSimulated(const QString& deviceType, QString* why = nullptr, quint16* productId = nullptr);
// Unplugs it; false, with why, when it is not plugged.
bool unplugSimulated(const QString& deviceType, QString* why = nullptr);
// The types plugged now.
QStringList pluggedSimulated();

class SimEmulator;
// The emulator the setup plugged for a product id (a test steers it); null when none was.
SimEmulator* simulatedEmulator(quint16 pid);
