#pragma once

// The seam between the KHID layer and the operating system. Two implementations exist: hidraw for real
// devices and the simulated bus. Both present one interface per top-level collection, with Windows-like
// paths (HidPath.h), report lengths that count the id byte, and reads that deliver only the collection's
// own input reports, id byte first, padded to the collection's input report length.

#include "platform/hid/HidStatus.h"
#include "platform/hid/HidTypes.h"

#include <QDeadlineTimer>
#include <QStringList>

#include <memory>

namespace KHID {

class HidHotplugEvents;

// The system's device events (arrivals, removals, changes) as a thread that waits for an interface sees them.
// Made before a try, so that nothing that happens between the try and the wait is missed.
// Threads: wait on one thread; cancel from any.
class HidEventWatch
{
public:
    virtual ~HidEventWatch() = default;
    // Blocks until an event arrived since the watch was made or since the last wait that returned true
    // (true), or until the deadline passes or the watch is cancelled (false).
    virtual bool wait(const QDeadlineTimer& deadline) = 0;
    // Ends the wait in progress, and every later one, at once.
    virtual void cancel() = 0;
};

enum class HidAccess {
    None,       // attributes only
    Read,
    ReadWrite,
};

class HidBackend
{
public:
    virtual ~HidBackend() = default;

    // Paths of every present interface, in a stable order (device node, then collection index).
    virtual QStringList enumerate() = 0;

    // Describes one interface; false when it cannot be opened or its attributes cannot be read.
    virtual bool queryInterface(const QString& path, HidInterfaceInfo& info) = 0;

    // Opens an interface; INVALID_HANDLE_VALUE on failure.
    virtual HANDLE open(const QString& path, HidAccess access) = 0;
    virtual void close(HANDLE handle) = 0;

    // Transfers give the system's reason when they fail (HidStatus): ENODEV or EIO once the device is gone,
    // EPIPE for a request the device stalled, ETIMEDOUT for one it never answered, EINVAL for a length no
    // report can have (a transfer below 2 bytes is never attempted).

    // buffer[0] is the report id; length counts it.
    virtual HidStatus setFeature(HANDLE handle, const quint8* buffer, quint32 length) = 0;
    // buffer[0] holds the requested report id on entry; on success the report, id byte first. A reply
    // shorter than length fails as a short reply.
    virtual HidStatus getFeature(HANDLE handle, quint8* buffer, quint32 length) = 0;
    virtual HidStatus getInputReport(HANDLE handle, quint8* buffer, quint32 length) = 0;

    // Output report as written by the caller (id byte first).
    virtual HidStatus write(HANDLE handle, const quint8* buffer, quint32 length, quint32* written) = 0;

    // Blocks until an input report of the handle's collection arrives, the handle is cancelled (ECANCELED) or
    // closed (EBADF), the device goes away (ENODEV), or timeoutMs passes (ETIMEDOUT; negative: no time-out).
    virtual HidStatus read(HANDLE handle, quint8* buffer, quint32 length, quint32* read, int timeoutMs = -1) = 0;

    // Wakes every read blocked on the handle; they return false. Later reads block again.
    virtual void cancel(HANDLE handle) = 0;

    // A backend that knows its own arrivals and removals announces them here; null when the system's device
    // events are to be watched instead (hidraw).
    virtual HidHotplugEvents* hotplugEvents() { return nullptr; }

    // Whether the system has finished setting up the interface's node: its owner and access rights are given
    // last, so until then an open may be refused for a reason that passes by itself. True where nothing is set
    // up after the node appears.
    virtual bool isSettled(const QString& path)
    {
        Q_UNUSED(path);
        return true;
    }
    // Watches the system's device events from now on. This default sees none: its waits end at their
    // deadline or when cancelled.
    virtual std::unique_ptr<HidEventWatch> watchEvents();
};

// The last interface that could not be opened, and the system's reason (an errno value; 0 when the backend
// knows none), or a reason of its own when the system had none to give (a report descriptor that was refused
// names what is wrong with it). Backends note their failed opens; the device layer reads it to tell the user
// why a device stays closed. Safe from any thread.
struct HidOpenFailure {
    QString path;
    int error = 0;
    QString reason;
};
void noteOpenFailure(const QString& path, int error, const QString& reason = QString());
HidOpenFailure lastOpenFailure();
void clearOpenFailure();
// The system's text for an errno value, in the user's locale.
QString systemErrorText(int error);

// The backend in use by the process. Defaults to hidraw; the program selects the simulated bus when asked
// (CORVANE_SIMULATE) and tests install one of their own. The caller keeps ownership.
HidBackend* hidBackend();
void setHidBackend(HidBackend* backend);

} // namespace KHID
