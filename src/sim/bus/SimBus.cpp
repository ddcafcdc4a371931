/*
 * Simulates the HID and serial-port backends in one object. Devices are plugged with a descriptor
 * and one responder per collection, and each collection gets its own path. Handles opened on those
 * paths carry feature, output and input transfers: checks run under m_mutex, and the responder
 * call runs under m_firmwareMutex alone, so only one responder call runs at a time across the bus.
 * Input reports pushed with deliverInput wait in per-handle queues until read takes them. Each
 * open, close, cancel, query and transfer is recorded in a bounded transcript, which
 * checkNoInterleaving can inspect. Wherever both locks are taken, m_firmwareMutex comes first.
 */
#include "sim/bus/SimBus.h"

#include "platform/hid/HidPath.h"
#include "platform/sys/PlatformTime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSharedPointer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

using KHID::HANDLE;
using KHID::HidAccess;
using KHID::HidReportKind;
using KHID::HidStatus;
using KHID::INVALID_HANDLE_VALUE;

namespace {

// No HID report is longer (report lengths are 16-bit); anything more is a caller's length gone wrong and
// must not reach the byte copies below. Below two bytes hidraw refuses a transfer, and so does the bus.
constexpr quint32 kMaxReportLength = 0xFFFF;
constexpr quint32 kMinReportLength = 2;

// The timer starts on the first call, and the static initialisation is thread-safe. Transcript
// times from all threads are therefore measured from one common start.
qint64 monotonicNs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed();
}

// Returns exactly length bytes, cutting or zero-filling as needed: 3 bytes padded to 8 become
// those 3 plus 5 zeros, and 10 bytes become their first 8.
QByteArray padded(const QByteArray& bytes, int length)
{
    QByteArray out = bytes.left(length);
    if (out.size() < length)
        out.append(QByteArray(length - out.size(), '\0'));
    return out;
}

} // namespace

// One plugged device. paths and responders are indexed by collection number, in the order of
// desc.collections.
struct SimBus::Device {
    int id = 0;
    SimDevice desc;
    QList<SimResponder*> responders;
    QStringList paths;
    // Milliseconds slept before each control or write transfer on this device's handles.
    int latencyMs = 0;
    // When set, gets fail with ETIMEDOUT, sets and writes reach no responder, and deliverInput
    // drops this device's input.
    bool neverAnswer = false;
    // Counts responder calls made for control and write transfers, for tests to read.
    int firmwareCalls = 0;
    bool settled = true;          // the system has set its nodes up
    int openError = EIO;          // the system's reason a failed open gives
    QString openFailureReason;    // and the backend's own, when it has one
    struct Armed {
        int count = 0;
        int error = EPIPE;
    };
    // An entry whose count has reached zero stays in the hash, but takeFault skips it.
    QHash<quint32, Armed> faults;   // (fault, collection + 1) -> remaining count and the reason given

    // Collection -1, meaning any collection, maps to a low half of 0; collection 0 maps to 1 and
    // collection 2 to 3. The fault fills the high half.
    static quint32 faultKey(Fault fault, int collection) { return (quint32(fault) << 16) | quint32(collection + 1); }
};

// Held through QSharedPointer so that a read blocked on a handle keeps it alive after close
// removes it from m_handles; the waking reader then sees closed.
struct SimBus::Handle {
    HANDLE id = INVALID_HANDLE_VALUE;
    int deviceId = -1;
    int collection = -1;
    HidAccess access = HidAccess::None;
    bool closed = false;
    bool gone = false;                // the device was unplugged
    // read notes this value before waiting; any cancel in the meantime changes it and ends that
    // read with ECANCELED.
    quint64 cancelGeneration = 0;
    // Input reports not yet read, already padded to the collection's input length and capped at
    // kInputQueueLimit.
    QList<QByteArray> queue;
};

// The bus's device events as waiting threads see them: a count that every plug, unplug and settle raises.
struct SimBus::Events {
    QMutex mutex;
    QWaitCondition changed;
    // Only rises. Watchers compare it against the value they last saw.
    quint64 count = 0;
};

// The snapshot taken in the constructor means only events after the watch was created count.
class SimBus::EventWatch : public KHID::HidEventWatch
{
public:
    explicit EventWatch(std::shared_ptr<Events> events)
        : m_events(std::move(events))
    {
        QMutexLocker lock(&m_events->mutex);
        m_seen = m_events->count;
    }

    // Returns true once the count has moved past the last value seen, and several events in
    // between collapse into one true. For example, three plugs before the call give a single true,
    // and a second call then waits again. Returns false on cancel or when the deadline passes with
    // no event.
    bool wait(const QDeadlineTimer& deadline) override
    {
        QMutexLocker lock(&m_events->mutex);
        while (!m_cancelled && m_events->count == m_seen && !deadline.hasExpired())
            m_events->changed.wait(&m_events->mutex, deadline);
        if (m_cancelled || m_events->count == m_seen)
            return false;
        m_seen = m_events->count;
        return true;
    }

    // All watchers share one condition, so this wakes them all; the others find no change and
    // sleep again.
    void cancel() override
    {
        QMutexLocker lock(&m_events->mutex);
        m_cancelled = true;
        m_events->changed.wakeAll();
    }

private:
    std::shared_ptr<Events> m_events;
    quint64 m_seen = 0;
    bool m_cancelled = false;
};

// Moving the bus to the application's thread makes the queued deviceArrived and deviceRemoved
// emissions run there. Without an application yet, the bus stays on the thread that created it.
SimBus* SimBus::instance()
{
    // Never destroyed: reader threads of devices may still be stopping while the process exits.
    static SimBus* bus = [] {
        auto* b = new SimBus;
        if (QCoreApplication* app = QCoreApplication::instance())
            b->moveToThread(app->thread());
        return b;
    }();
    return bus;
}

// Plug and unplug signals are forwarded to m_hotplugEvents, which is what hotplug listeners
// observe.
SimBus::SimBus(QObject* parent)
    : QObject(parent)
    , m_events(std::make_shared<Events>())
{
    connect(this, &SimBus::deviceArrived, &m_hotplugEvents, &KHID::HidHotplugEvents::deviceArrived);
    connect(this, &SimBus::deviceRemoved, &m_hotplugEvents, &KHID::HidHotplugEvents::deviceRemoved);
}

SimBus::~SimBus()
{
    qDeleteAll(m_devices);
}

// Replaces the process-wide HID and serial-port backends with this bus.
void SimBus::install()
{
    KHID::setHidBackend(this);
    Platform::setSerialPortBackend(this);
}

// Collections beyond the given responders get a null responder. On such a collection, sets and
// writes succeed with no effect and gets fail with EPIPE. A single collection gets path index 0;
// several get 1..n. The signals are queued and posted only after both locks are released.
int SimBus::plug(const SimDevice& desc, const QList<SimResponder*>& responders)
{
    QStringList paths;
    int id = 0;
    {
        QMutexLocker fw(&m_firmwareMutex);
        QMutexLocker lock(&m_mutex);
        auto* device = new Device;
        id = device->id = m_nextDeviceId++;
        device->desc = desc;
        // A fresh node name on each plug gives a replugged device new paths, so stale handles
        // never match it.
        const QString node = QStringLiteral("sim%1").arg(m_nextNode++);
        const int count = desc.collections.size();
        for (int i = 0; i < count; ++i) {
            device->paths.append(KHID::formatHidPath(desc.vendorId, desc.productId, desc.interfaceNumber,
                                                     count > 1 ? i + 1 : 0, node));
            SimResponder* responder = responders.value(i);
            device->responders.append(responder);
            if (responder) {
                responder->m_collection = i;
                responder->m_deviceId = id;
            }
        }
        m_devices.insert(id, device);
        paths = device->paths;
    }
    for (const QString& p : paths)
        QMetaObject::invokeMethod(this, [this, p] { emit deviceArrived(p); }, Qt::QueuedConnection);
    postEvent();
    return id;
}

// Holding m_firmwareMutex makes this wait out any responder call in progress. Open handles are
// marked gone and their queues emptied, and the wake makes blocked reads return ENODEV. Returns
// false for an unknown id.
bool SimBus::unplug(int deviceId)
{
    QStringList paths;
    {
        // Waits for a responder call in progress; none starts afterwards.
        QMutexLocker fw(&m_firmwareMutex);
        QMutexLocker lock(&m_mutex);
        Device* device = m_devices.take(deviceId);
        if (!device)
            return false;
        for (SimResponder* responder : qAsConst(device->responders)) {
            if (responder) {
                responder->m_deviceId = -1;
                responder->m_collection = -1;
            }
        }
        for (const QSharedPointer<Handle>& h : qAsConst(m_handles)) {
            if (h->deviceId == deviceId) {
                h->gone = true;
                h->queue.clear();
            }
        }
        paths = device->paths;
        delete device;
        m_inputArrived.wakeAll();
    }
    for (const QString& p : paths)
        QMetaObject::invokeMethod(this, [this, p] { emit deviceRemoved(p); }, Qt::QueuedConnection);
    postEvent();
    return true;
}

// Called after the locks are released, so watchers woken here see the device state already
// changed.
void SimBus::postEvent()
{
    QMutexLocker lock(&m_events->mutex);
    ++m_events->count;
    m_events->changed.wakeAll();
}

std::unique_ptr<KHID::HidEventWatch> SimBus::watchEvents()
{
    return std::make_unique<EventWatch>(m_events);
}

// Until settle, opens that ask for access fail with EACCES. An unknown id is ignored.
void SimBus::setUnsettled(int deviceId)
{
    QMutexLocker lock(&m_mutex);
    if (Device* device = m_devices.value(deviceId))
        device->settled = false;
}

// Posts an event only when the state actually changes, so an unknown or already settled device
// wakes no watcher.
void SimBus::settle(int deviceId)
{
    {
        QMutexLocker lock(&m_mutex);
        Device* device = m_devices.value(deviceId);
        if (!device || device->settled)
            return;
        device->settled = true;
    }
    postEvent();
}

// Paths are compared after lower-casing the query. A path no device owns counts as settled.
bool SimBus::isSettled(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    for (const Device* device : qAsConst(m_devices)) {
        if (device->paths.contains(path.toLower()))
            return device->settled;
    }
    return true;
}

// Taking both locks means no responder call is running when this returns, and later calls find a
// null responder instead.
void SimBus::forgetResponder(SimResponder* responder)
{
    QMutexLocker fw(&m_firmwareMutex);
    QMutexLocker lock(&m_mutex);
    for (Device* device : qAsConst(m_devices)) {
        for (SimResponder*& r : device->responders) {
            if (r == responder)
                r = nullptr;
        }
    }
}

// Unplugs through unplug, so signals and events are posted as usual. Device, node, handle and
// sequence counters are not reset, so later ids keep rising.
void SimBus::reset()
{
    for (int id : deviceIds())
        unplug(id);
    QMutexLocker lock(&m_mutex);
    m_transcript.clear();
    m_serialPorts.clear();
    m_serialListings = 0;
}

// The port is left out of the next hiddenListings calls to availablePorts: with 2, the first two
// listings omit it and the third includes it.
int SimBus::plugSerialPort(const QString& portName, quint16 vendorId, quint16 productId, int hiddenListings)
{
    QMutexLocker lock(&m_mutex);
    SerialPort port;
    port.info.portName = portName;
    port.info.vendorId = vendorId;
    port.info.productId = productId;
    port.info.hasIds = true;
    port.hiddenListings = hiddenListings;
    const int id = m_nextSerialPort++;
    m_serialPorts.insert(id, port);
    return id;
}

bool SimBus::unplugSerialPort(int portId)
{
    QMutexLocker lock(&m_mutex);
    return m_serialPorts.remove(portId) > 0;
}

int SimBus::serialListings() const
{
    QMutexLocker lock(&m_mutex);
    return m_serialListings;
}

// Every call counts in m_serialListings, including calls that return no ports.
QList<Platform::SerialPortInfo> SimBus::availablePorts()
{
    QMutexLocker lock(&m_mutex);
    ++m_serialListings;
    QList<Platform::SerialPortInfo> ports;
    for (SerialPort& port : m_serialPorts) {
        if (port.hiddenListings > 0) {
            --port.hiddenListings;
            continue;
        }
        ports.append(port.info);
    }
    return ports;
}

QStringList SimBus::paths(int deviceId) const
{
    QMutexLocker lock(&m_mutex);
    const Device* device = m_devices.value(deviceId);
    return device ? device->paths : QStringList();
}

// An out-of-range collection gives an empty string.
QString SimBus::path(int deviceId, int collection) const
{
    return paths(deviceId).value(collection);
}

// Sorted because QHash keys come in no defined order; enumerate relies on this for a stable order.
QList<int> SimBus::deviceIds() const
{
    QMutexLocker lock(&m_mutex);
    QList<int> ids = m_devices.keys();
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool SimBus::isPlugged(int deviceId) const
{
    QMutexLocker lock(&m_mutex);
    return m_devices.contains(deviceId);
}

// Handles of an unplugged device still count until they are closed, since only close removes them.
int SimBus::openHandleCount(int deviceId) const
{
    QMutexLocker lock(&m_mutex);
    int count = 0;
    for (const QSharedPointer<Handle>& h : m_handles)
        count += h->deviceId == deviceId ? 1 : 0;
    return count;
}

int SimBus::firmwareCalls(int deviceId) const
{
    QMutexLocker lock(&m_mutex);
    const Device* device = m_devices.value(deviceId);
    return device ? device->firmwareCalls : 0;
}

int SimBus::blockedReads() const
{
    QMutexLocker lock(&m_mutex);
    return m_blockedReads;
}

// A later call for the same fault and collection replaces the earlier arming. The count is clamped
// to at least zero, and an error of 0 becomes EPIPE. Collection -1 applies to any collection.
void SimBus::failNext(int deviceId, Fault fault, int count, int collection, int error)
{
    QMutexLocker lock(&m_mutex);
    if (Device* device = m_devices.value(deviceId))
        device->faults[Device::faultKey(fault, collection)] = {qMax(0, count), error != 0 ? error : EPIPE};
}

void SimBus::setLatency(int deviceId, int ms)
{
    QMutexLocker lock(&m_mutex);
    if (Device* device = m_devices.value(deviceId))
        device->latencyMs = qMax(0, ms);
}

// Used only when an armed open fault fires; an unsettled device always gives EACCES instead.
void SimBus::setOpenError(int deviceId, int error, const QString& reason)
{
    QMutexLocker lock(&m_mutex);
    if (Device* device = m_devices.value(deviceId)) {
        device->openError = error;
        device->openFailureReason = reason;
    }
}

void SimBus::setNeverAnswer(int deviceId, bool on)
{
    QMutexLocker lock(&m_mutex);
    if (Device* device = m_devices.value(deviceId))
        device->neverAnswer = on;
}

SimTranscript SimBus::transcript() const
{
    QMutexLocker lock(&m_mutex);
    return m_transcript;
}

void SimBus::clearTranscript()
{
    QMutexLocker lock(&m_mutex);
    m_transcript.clear();
}

// Both markers are recorded with the calling thread, which is how checkNoInterleaving assigns
// transactions to threads.
void SimBus::beginTransaction()
{
    QMutexLocker lock(&m_mutex);
    record(SimTransfer::TransactionBegin, true, -1, -1, INVALID_HANDLE_VALUE, QByteArray());
}

void SimBus::endTransaction()
{
    QMutexLocker lock(&m_mutex);
    record(SimTransfer::TransactionEnd, true, -1, -1, INVALID_HANDLE_VALUE, QByteArray());
}

// The caller must hold m_mutex. When the transcript is full, the oldest entry is dropped, while
// sequence numbers keep rising and are not reset by clearing.
void SimBus::record(SimTransfer::Op op, bool ok, int deviceId, int collection, HANDLE handle,
                    const QByteArray& bytes)
{
    SimTransfer t;
    t.sequence = m_sequence++;
    t.op = op;
    t.ok = ok;
    t.deviceId = deviceId;
    t.collection = collection;
    t.handle = handle;
    t.bytes = bytes;
    t.thread = QThread::currentThreadId();
    t.timeNs = monotonicNs();
    if (m_transcript.size() >= kTranscriptLimit)
        m_transcript.removeFirst();
    m_transcript.append(t);
}

// The exact collection is tried before the any-collection entry. Suppose Write is armed for
// collection 0 with count 1 and for -1 with count 2. Four writes on collection 0 then get the
// collection 0 error, the -1 error twice, and finally no fault. Returns 0 when nothing is armed.
int SimBus::takeFault(Device& device, int collection, Fault fault)
{
    for (int c : {collection, -1}) {
        auto it = device.faults.find(Device::faultKey(fault, c));
        if (it != device.faults.end() && it.value().count > 0) {
            --it.value().count;
            return it.value().error;
        }
    }
    return 0;
}

// The latency is read under the lock, but the sleep happens outside both locks, so delays on
// different threads overlap instead of queueing.
void SimBus::waitLatency(HANDLE handle) const
{
    int latency = 0;
    {
        QMutexLocker lock(&m_mutex);
        const QSharedPointer<Handle> h = m_handles.value(handle);
        const Device* device = h ? m_devices.value(h->deviceId) : nullptr;
        latency = device ? device->latencyMs : 0;
    }
    if (latency > 0)
        Platform::sleepMs(latency);
}

// Ordered by device id, then collection. Each step takes the lock on its own, so a device
// unplugged in between adds nothing.
QStringList SimBus::enumerate()
{
    QStringList all;
    for (int id : deviceIds())
        all += paths(id);
    return all;
}

bool SimBus::queryInterface(const QString& path, KHID::HidInterfaceInfo& info)
{
    QMutexLocker lock(&m_mutex);
    for (Device* device : qAsConst(m_devices)) {
        const int collection = device->paths.indexOf(path.toLower());
        if (collection < 0)
            continue;
        // An armed Query fault makes the path look absent, just as an unknown path does.
        if (takeFault(*device, collection, Fault::Query)) {
            record(SimTransfer::Query, false, device->id, collection, INVALID_HANDLE_VALUE, QByteArray());
            return false;
        }
        record(SimTransfer::Query, true, device->id, collection, INVALID_HANDLE_VALUE, QByteArray());
        const SimCollection& c = device->desc.collections.at(collection);
        info.path = device->paths.at(collection);
        info.vendorId = device->desc.vendorId;
        info.productId = device->desc.productId;
        info.versionNumber = device->desc.versionNumber;
        info.productName = device->desc.productName;
        info.caps = KHID::HidCaps();
        info.caps.usagePage = c.usagePage;
        info.caps.usage = c.usage;
        info.caps.inputReportByteLength = c.inputReportByteLength;
        info.caps.outputReportByteLength = c.outputReportByteLength;
        info.caps.featureReportByteLength = c.featureReportByteLength;
        info.caps.numberLinkCollectionNodes = 1;
        info.caps.numberFeatureValueCaps = quint16(c.featureValueCaps.size());
        info.featureValueCaps = c.featureValueCaps;
        info.reportLengths = c.reportLengths;
        return true;
    }
    return false;
}

// Opening with HidAccess::None skips the settle and fault checks; such a handle can query but
// never transfer. Read access draws on OpenRead faults, and other access draws on OpenWrite. An
// unknown path returns an invalid handle without a transcript entry.
HANDLE SimBus::open(const QString& path, HidAccess access)
{
    QMutexLocker lock(&m_mutex);
    for (Device* device : qAsConst(m_devices)) {
        const int collection = device->paths.indexOf(path.toLower());
        if (collection < 0)
            continue;
        // A node not yet set up belongs to root alone.
        if (access != HidAccess::None && !device->settled) {
            record(SimTransfer::Open, false, device->id, collection, INVALID_HANDLE_VALUE, QByteArray());
            KHID::noteOpenFailure(device->paths.at(collection), EACCES);
            return INVALID_HANDLE_VALUE;
        }
        const Fault fault = access == HidAccess::Read ? Fault::OpenRead : Fault::OpenWrite;
        if (access != HidAccess::None && takeFault(*device, collection, fault) != 0) {
            record(SimTransfer::Open, false, device->id, collection, INVALID_HANDLE_VALUE, QByteArray());
            KHID::noteOpenFailure(device->paths.at(collection), device->openError, device->openFailureReason);
            return INVALID_HANDLE_VALUE;
        }
        auto h = QSharedPointer<Handle>::create();
        h->id = m_nextHandle++;
        h->deviceId = device->id;
        h->collection = collection;
        h->access = access;
        m_handles.insert(h->id, h);
        record(SimTransfer::Open, true, device->id, collection, h->id, QByteArray());
        return h->id;
    }
    return INVALID_HANDLE_VALUE;
}

// Removing the handle makes later calls with it fail with EBADF. A read already waiting holds its
// own pointer and ends with EBADF when woken.
void SimBus::close(HANDLE handle)
{
    QMutexLocker lock(&m_mutex);
    const QSharedPointer<Handle> h = m_handles.take(handle);
    if (!h)
        return;
    h->closed = true;
    h->queue.clear();
    record(SimTransfer::Close, true, h->deviceId, h->collection, handle, QByteArray());
    m_inputArrived.wakeAll();
}

// Affects only reads already waiting or in progress. Queued reports stay, and later reads are
// unaffected.
void SimBus::cancel(HANDLE handle)
{
    QMutexLocker lock(&m_mutex);
    const QSharedPointer<Handle> h = m_handles.value(handle);
    if (!h)
        return;
    ++h->cancelGeneration;
    record(SimTransfer::Cancel, true, h->deviceId, h->collection, handle, QByteArray());
    m_inputArrived.wakeAll();
}

// Checks run in this order: a bad buffer or length gives EINVAL; an unknown handle or one without
// access gives EBADF; an unplugged device gives ENODEV; an unknown report or a set of the wrong
// length gives EPIPE; a get buffer shorter than the report gives EINVAL; never-answer gives
// ETIMEDOUT; then an armed fault fires, and a responder refusal gives EPIPE. The responder runs
// without m_mutex, so it may call bus methods that take it.
HidStatus SimBus::control(HANDLE handle, Control kind, quint8* buffer, quint32 length)
{
    const SimTransfer::Op op = kind == Control::SetFeature ? SimTransfer::SetFeature
        : kind == Control::GetFeature                     ? SimTransfer::GetFeature
                                                          : SimTransfer::GetInputReport;
    if (!buffer || length < kMinReportLength || length > kMaxReportLength)
        return HidStatus::failure(EINVAL);
    waitLatency(handle);

    QMutexLocker fw(&m_firmwareMutex);
    SimResponder* responder = nullptr;
    int deviceId = -1;
    int collection = -1;
    int reportLength = 0;
    const QByteArray sent = kind == Control::SetFeature ? QByteArray(reinterpret_cast<const char*>(buffer), int(length))
                                                        : QByteArray(1, char(buffer[0]));
    {
        QMutexLocker lock(&m_mutex);
        const QSharedPointer<Handle> h = m_handles.value(handle);
        Device* device = h && !h->gone ? m_devices.value(h->deviceId) : nullptr;
        if (!device || h->access == HidAccess::None) {
            if (h)
                record(op, false, h->deviceId, h->collection, handle, QByteArray());
            // A gone handle finds no device, so it gets ENODEV unless it was opened without
            // access, which gives EBADF first.
            return HidStatus::failure(!h || h->access == HidAccess::None ? EBADF : ENODEV);
        }
        deviceId = h->deviceId;
        collection = h->collection;
        const SimCollection& c = device->desc.collections.at(collection);
        const Fault fault = kind == Control::SetFeature ? Fault::SetFeature
            : kind == Control::GetFeature             ? Fault::GetFeature
                                                      : Fault::GetInputReport;
        // The length comes from the report id in the first byte, taken from the input table for
        // GetInputReport and the feature table otherwise.
        reportLength = c.lengthOf(kind == Control::GetInputReport ? HidReportKind::Input : HidReportKind::Feature,
                                  buffer[0]);
        const QByteArray failed = kind == Control::SetFeature ? sent : QByteArray();
        // A report the collection does not have, or a set at another length than the report's, is stalled as
        // the device stalls it. A get asks for the report's length: the reply to a longer request is short, a
        // shorter request cannot hold the reply.
        if (reportLength == 0 || (kind == Control::SetFeature && length != quint32(reportLength))) {
            record(op, false, deviceId, collection, handle, failed);
            return HidStatus::failure(EPIPE);
        }
        if (kind != Control::SetFeature && length < quint32(reportLength)) {
            record(op, false, deviceId, collection, handle, failed);
            return HidStatus::failure(EINVAL);
        }
        if (device->neverAnswer && kind != Control::SetFeature) {
            record(op, false, deviceId, collection, handle, failed);
            return HidStatus::failure(ETIMEDOUT);
        }
        if (const int error = takeFault(*device, collection, fault)) {
            record(op, false, deviceId, collection, handle, failed);
            return HidStatus::failure(error);
        }
        responder = device->responders.value(collection);
        // A set on a never-answering device passes every check, reaches no responder and reports
        // success.
        if (device->neverAnswer)
            responder = nullptr;
        if (responder)
            ++device->firmwareCalls;
    }

    // A set with no responder succeeds; a get with no responder fails with EPIPE below.
    bool ok = true;
    QByteArray report;
    if (kind == Control::SetFeature) {
        if (responder)
            ok = responder->onSetFeature(sent);
    } else {
        // The report starts as the id followed by zeros, and padded restores the length if the
        // responder resized it. The caller's whole buffer is zeroed before the copy. With
        // reportLength 20 and length 64, bytes 20 to 63 are zero and the status is shortReply(20,
        // 64).
        report = QByteArray(reportLength, '\0');
        report[0] = char(buffer[0]);
        ok = responder && (kind == Control::GetFeature ? responder->onGetFeature(buffer[0], report)
                                                       : responder->onGetInputReport(buffer[0], report));
        if (ok) {
            report = padded(report, reportLength);
            std::memset(buffer, 0, length);
            std::memcpy(buffer, report.constData(), size_t(report.size()));
        }
    }
    // The lock is taken again only to record; m_firmwareMutex is still held, which keeps the lock
    // order.
    QMutexLocker lock(&m_mutex);
    record(op, ok, deviceId, collection, handle,
           kind == Control::SetFeature ? sent : (ok ? report : QByteArray()));
    if (!ok)
        return HidStatus::failure(EPIPE);   // the firmware refused it
    if (kind != Control::SetFeature && length > quint32(reportLength))
        return HidStatus::shortReply(quint32(reportLength), length);
    return HidStatus();
}

HidStatus SimBus::setFeature(HANDLE handle, const quint8* buffer, quint32 length)
{
    return control(handle, Control::SetFeature, const_cast<quint8*>(buffer), length);
}

HidStatus SimBus::getFeature(HANDLE handle, quint8* buffer, quint32 length)
{
    return control(handle, Control::GetFeature, buffer, length);
}

HidStatus SimBus::getInputReport(HANDLE handle, quint8* buffer, quint32 length)
{
    return control(handle, Control::GetInputReport, buffer, length);
}

// Needs ReadWrite access, and the length must equal the output length for the report id. A write
// with no responder, or on a never-answering device, is accepted and dropped.
HidStatus SimBus::write(HANDLE handle, const quint8* buffer, quint32 length, quint32* written)
{
    if (written)
        *written = 0;
    if (!buffer || length < kMinReportLength || length > kMaxReportLength)
        return HidStatus::failure(EINVAL);
    waitLatency(handle);

    QMutexLocker fw(&m_firmwareMutex);
    const QByteArray sent(reinterpret_cast<const char*>(buffer), int(length));
    SimResponder* responder = nullptr;
    int deviceId = -1;
    int collection = -1;
    {
        QMutexLocker lock(&m_mutex);
        const QSharedPointer<Handle> h = m_handles.value(handle);
        Device* device = h && !h->gone ? m_devices.value(h->deviceId) : nullptr;
        if (!device || h->access != HidAccess::ReadWrite) {
            if (h)
                record(SimTransfer::Write, false, h->deviceId, h->collection, handle, sent);
            return HidStatus::failure(!h || h->access != HidAccess::ReadWrite ? EBADF : ENODEV);
        }
        deviceId = h->deviceId;
        collection = h->collection;
        // An output report goes at its own id's length, or the device stalls it.
        const quint16 reportLength = device->desc.collections.at(collection).lengthOf(HidReportKind::Output, buffer[0]);
        if (reportLength == 0 || length != reportLength) {
            record(SimTransfer::Write, false, deviceId, collection, handle, sent);
            return HidStatus::failure(EPIPE);
        }
        if (const int error = takeFault(*device, collection, Fault::Write)) {
            record(SimTransfer::Write, false, deviceId, collection, handle, sent);
            return HidStatus::failure(error);
        }
        responder = device->neverAnswer ? nullptr : device->responders.value(collection);
        if (responder)
            ++device->firmwareCalls;
    }
    const bool ok = !responder || responder->onOutput(sent);
    if (ok && written)
        *written = length;
    QMutexLocker lock(&m_mutex);
    record(SimTransfer::Write, ok, deviceId, collection, handle, sent);
    return ok ? HidStatus() : HidStatus::failure(EPIPE);
}

// Takes neither latency nor m_firmwareMutex. A report already queued is returned even after
// cancel; otherwise each wake-up checks closed, gone, cancelled and deadline in that order. A
// timeout of 0 with an empty queue fails at once with ETIMEDOUT, and a negative one waits without
// limit.
HidStatus SimBus::read(HANDLE handle, quint8* buffer, quint32 length, quint32* read, int timeoutMs)
{
    if (read)
        *read = 0;
    QMutexLocker lock(&m_mutex);
    const QSharedPointer<Handle> h = m_handles.value(handle);
    if (!h)
        return HidStatus::failure(EBADF);
    Device* device = m_devices.value(h->deviceId);
    const auto fail = [&](int error) {
        record(SimTransfer::Read, false, h->deviceId, h->collection, handle, QByteArray());
        return HidStatus::failure(error);
    };
    if (h->gone || !device)
        return fail(ENODEV);
    if (h->access == HidAccess::None)
        return fail(EBADF);
    // As on Windows, the caller's buffer must hold a whole input report of the collection.
    const quint32 inputLength = device->desc.collections.at(h->collection).inputReportByteLength;
    // A collection without input reports cannot be read at all.
    if (!buffer || inputLength == 0 || length < inputLength)
        return fail(EINVAL);
    if (const int error = takeFault(*device, h->collection, Fault::Read))
        return fail(error);
    const quint64 generation = h->cancelGeneration;
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    while (h->queue.isEmpty()) {
        if (h->closed)
            return fail(EBADF);
        if (h->gone)
            return fail(ENODEV);
        if (h->cancelGeneration != generation)
            return fail(ECANCELED);
        if (deadline.hasExpired())
            return fail(ETIMEDOUT);
        // m_blockedReads lets a test see that a reader is parked before it delivers input or
        // cancels.
        ++m_blockedReads;
        m_inputArrived.wait(&m_mutex, deadline);
        --m_blockedReads;
    }
    // Queued reports are already exactly inputLength bytes long, and length was checked to be at
    // least that, so the copy fits the buffer.
    const QByteArray report = h->queue.takeFirst();
    const quint32 count = quint32(report.size());
    std::memcpy(buffer, report.constData(), count);
    if (read)
        *read = count;
    record(SimTransfer::Read, true, h->deviceId, h->collection, handle, report);
    return HidStatus();
}

// The report is dropped silently when the device is unknown or never answers, the collection is
// out of range or has no input reports, or the report is empty. Otherwise every open handle with
// access on that collection gets its own padded copy. A full queue loses its oldest report, and a
// handle opened later sees none of the earlier reports.
void SimBus::deliverInput(int deviceId, int collection, const QByteArray& report)
{
    QMutexLocker lock(&m_mutex);
    const Device* device = m_devices.value(deviceId);
    if (!device || device->neverAnswer || collection < 0 || collection >= device->desc.collections.size())
        return;
    const int inputLength = device->desc.collections.at(collection).inputReportByteLength;
    if (inputLength == 0 || report.isEmpty())
        return;
    const QByteArray full = padded(report, inputLength);
    bool delivered = false;
    for (const QSharedPointer<Handle>& h : qAsConst(m_handles)) {
        if (h->deviceId != deviceId || h->collection != collection || h->access == HidAccess::None || h->gone)
            continue;
        if (h->queue.size() >= kInputQueueLimit)
            h->queue.removeFirst();
        h->queue.append(full);
        delivered = true;
    }
    if (delivered)
        m_inputArrived.wakeAll();
}

// When the transcript holds any TransactionBegin, only the markers decide. Each thread keeps a
// nesting depth, and a counted transfer by one thread while another thread's depth is above zero
// fails. For example, thread A begins, thread B does a SetFeature, and the check fails naming both
// threads. An unmatched end is ignored.
bool SimBus::checkNoInterleaving(const SimTranscript& transcript, QString* why, bool ignoreReads)
{
    auto counts = [ignoreReads](const SimTransfer& t) {
        return t.isTransfer() && !(ignoreReads && t.op == SimTransfer::Read);
    };
    // Thread ids are printed in hexadecimal, and the sequence number points to the entry in the
    // transcript.
    auto fail = [why](const SimTransfer& inside, Qt::HANDLE owner) {
        if (why) {
            *why = QStringLiteral("%1 #%2 of thread %3 inside a transaction of thread %4")
                       .arg(SimTransfer::opName(inside.op))
                       .arg(inside.sequence)
                       .arg(quintptr(inside.thread), 0, 16)
                       .arg(quintptr(owner), 0, 16);
        }
        return false;
    };

    const bool marked = std::any_of(transcript.begin(), transcript.end(), [](const SimTransfer& t) {
        return t.op == SimTransfer::TransactionBegin;
    });
    if (marked) {
        QHash<Qt::HANDLE, int> open;   // thread -> nesting depth of its marks
        for (const SimTransfer& t : transcript) {
            if (t.op == SimTransfer::TransactionBegin) {
                ++open[t.thread];
                continue;
            }
            if (t.op == SimTransfer::TransactionEnd) {
                if (open.value(t.thread) > 0)
                    --open[t.thread];
                continue;
            }
            if (!counts(t))
                continue;
            for (auto it = open.cbegin(); it != open.cend(); ++it) {
                if (it.key() != t.thread && it.value() > 0)
                    return fail(t, it.key());
            }
        }
        return true;
    }

    // No marks: a send and the same thread's next reply from the same device form one exchange.
    for (int i = 0; i < transcript.size(); ++i) {
        const SimTransfer& send = transcript.at(i);
        if (!send.isSend() || !send.ok)
            continue;
        int reply = -1;
        for (int j = i + 1; j < transcript.size(); ++j) {
            const SimTransfer& t = transcript.at(j);
            if (t.thread != send.thread || t.deviceId != send.deviceId)
                continue;
            if (t.isSend())
                break;
            if (t.isReply() && (!ignoreReads || t.op != SimTransfer::Read)) {
                reply = j;
                break;
            }
        }
        for (int j = i + 1; j < reply; ++j) {
            const SimTransfer& t = transcript.at(j);
            if (t.thread != send.thread && counts(t))
                return fail(t, send.thread);
        }
    }
    return true;
}
