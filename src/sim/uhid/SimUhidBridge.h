#pragma once

// Plugs the simulated bus's devices into the running kernel through /dev/uhid, so that each becomes a real HID
// device with real hidraw nodes and udev events, and the program meets it through its hidraw backend and its
// udev watch, unchanged. Every interface the bus holds, now and later, is made a kernel device of its own with
// the report descriptor its collections declare, its vendor and product ids, its name and a USB-like
// "usb-<controller>-<port>/input<N>" phys (the interfaces of one device share the port); every request the
// kernel passes on (a feature read or write, an output report) goes to the interface's collection on the bus,
// fault injection, latency and transcript included, and every input report an emulator sends goes to the
// kernel. A device unplugged from the bus is destroyed in the kernel, a request in flight included.
//
// The kernel holds a feature read until uhid answers (5 s at most), and the thread that asked waits in its
// ioctl all that time: so the bridge answers on a thread of its own, never on one that may ask.
//
// A request the bus refuses is answered with its reason, which the kernel turns into EIO for the caller; one
// the bus times out (a device that stopped answering) is not answered at all, so that the caller waits as it
// does for a real device, 5 s, and gets the kernel's EIO.
//
// Threads: start, stop and the accessors on any thread; the bus's calls (plugs, unplugs, input) on the thread
// that makes them, where they only queue work for the bridge's thread.

#include "sim/bus/SimBus.h"
#include "sim/bus/SimDevice.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <memory>

class SimUhidBridge : public SimBusMirror
{
public:
    explicit SimUhidBridge(SimBus* bus);
    ~SimUhidBridge() override;
    SimUhidBridge(const SimUhidBridge&) = delete;
    SimUhidBridge& operator=(const SimUhidBridge&) = delete;

    // The kernel's uhid device.
    static QString uhidPath();

    // Starts the bridge's thread and mirrors the bus from now on, the devices it holds already included.
    // False, with the system's reason in error, when /dev/uhid cannot be opened.
    bool start(QString* error = nullptr);
    // Destroys every kernel device of the bridge and ends its thread. The destructor does it too.
    void stop();
    bool isRunning() const;

    // The bus devices that are kernel devices now (the kernel may not have made their nodes yet).
    QList<int> mirroredDevices() const;

    void devicePlugged(int deviceId, const SimDevice& device) override;
    void deviceUnplugged(int deviceId) override;
    void inputSent(int deviceId, int collection, const QByteArray& report) override;

private:
    struct Node;
    struct Work;

    void post(Work work);
    void run();
    void create(int deviceId, const SimDevice& device);
    void destroy(int deviceId);
    void sendInput(int deviceId, int collection, const QByteArray& report);
    // Reads and answers what the kernel sent on node's uhid file.
    void serve(Node& node);
    int portFor(const SimDevice& device);

    SimBus* m_bus;
    std::unique_ptr<QThread> m_thread;
    int m_wakeFd = -1;

    mutable QMutex m_mutex;          // m_work, m_stopping, m_mirrored
    QList<Work> m_work;
    bool m_stopping = false;
    QList<int> m_mirrored;

    // The bridge's thread only.
    QHash<int, Node*> m_nodes;
    QHash<quint32, int> m_ports;     // vendor and product id -> port of the device's interfaces
    int m_nextPort = 1;
};
