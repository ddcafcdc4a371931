#pragma once

// The program's device wiring as the kernel tests drive it: the device controller with its watch, the models and
// the profile controller it reloads (DeviceControllerFixture, shared with the suite's controller tests), a record
// of what it tells the user, and the simulated devices, either on the
// simulated bus as the suite has them (Bus) or plugged into the running kernel through uhid (Kernel), where the
// program meets them through its hidraw backend and udev, as real devices. One bench at a time.

#include "DeviceControllerFixture.h"
#include "EmulatedDevices.h"
#include "LogCapture.h"

#include "sim/uhid/SimUhidBridge.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class KernelBench : public DeviceControllerFixture
{
public:
    // Bus: the simulated bus is the backend. Kernel: the devices are plugged into the kernel through a bridge of
    // the bench's own, and the program meets them through hidraw and udev. System: hidraw and udev, with no bridge
    // (another process plugs the devices).
    enum class Mode { Bus, Kernel, System };

    explicit KernelBench(Mode mode);
    ~KernelBench() override;
    KernelBench(const KernelBench&) = delete;
    KernelBench& operator=(const KernelBench&) = delete;

    Mode mode() const { return m_mode; }
    static QString modeName(Mode mode) { return mode == Mode::Bus ? QStringLiteral("bus") : QStringLiteral("kernel"); }

    // Starts the watch as the program does (the devices present now, then the system's events).
    void start();
    // Whether the open device is online, no profile routine runs or waits and the busy indicator is down.
    bool idle() const;
    // Waits until the controller has a device online and is idle; false after the shared bound.
    bool waitOnline();
    bool waitOffline();
    // Runs fn on a pool thread, as device work runs, while this thread keeps its events going.
    static QVariant onPool(const std::function<QVariant()>& fn);
    // The open device; null when none.
    KBaseDevice* device() const;

    // Every line logged while the bench lives.
    LogCapture log;
    // What the controller told the pages: "select1", "online1", ...
    QStringList told;
    // Profiles the program found to differ from the device (it asks the user which to keep).
    QStringList differing;

private:
    Mode m_mode;
    std::unique_ptr<SimUhidBridge> m_bridge;
};
