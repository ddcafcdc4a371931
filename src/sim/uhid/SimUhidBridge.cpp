/*
 * Mirrors simulated bus devices into the kernel through uhid, so they appear as kernel HID
 * devices. The bus calls devicePlugged, deviceUnplugged and inputSent, and each call becomes a
 * Work item queued under the mutex, with an eventfd write to wake the bridge thread. That thread
 * applies the queued work in order, as create, destroy or sendInput, then polls the eventfd and
 * every device's file. serve turns the kernel's output, get-report and set-report requests into
 * bus calls on handles opened per collection. m_nodes and m_ports are touched only on that thread,
 * while m_work, m_mirrored and m_stopping are shared under the mutex.
 */
#include "sim/uhid/SimUhidBridge.h"

#include "sim/uhid/SimReportDescriptor.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

using KHID::HidReportKind;
using KHID::HidStatus;

namespace {

constexpr quint16 kBusUsb = 0x03;
// Prefix of each device's phys string, which is followed by the port and interface number.
const char* const kController = "usb-0000:00:14.0";

// Cuts the text to size minus one bytes, so the terminating zero always fits.
void copyText(__u8* target, size_t size, const QString& text)
{
    const QByteArray bytes = text.toUtf8().left(int(size) - 1);
    std::memcpy(target, bytes.constData(), size_t(bytes.size()));
    target[bytes.size()] = 0;
}

// One whole event per write; a short write, or any error other than an interrupted call, returns
// false with errno as the write left it.
bool writeEvent(int fd, const uhid_event& event)
{
    for (;;) {
        const ssize_t n = ::write(fd, &event, sizeof event);
        if (n == ssize_t(sizeof event))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// Any type other than input or output is treated as feature.
HidReportKind kindOf(__u8 rtype)
{
    switch (rtype) {
    case UHID_INPUT_REPORT:
        return HidReportKind::Input;
    case UHID_OUTPUT_REPORT:
        return HidReportKind::Output;
    default:
        return HidReportKind::Feature;
    }
}

} // namespace

struct SimUhidBridge::Node {
    int deviceId = -1;
    int fd = -1;
    SimDevice device;
    QList<KHID::HANDLE> handles;    // one per collection, on the bus
    // Kept per device rather than per collection: a kind counts as numbered when any collection
    // numbers it, and that decides whether the first data byte of that kind is an id.
    bool numbered[KHID::kHidReportKinds] = {false, false, false};

    // The collection that has report id of kind; -1 when none does.
    int collectionOf(HidReportKind kind, quint8 id) const
    {
        // The first collection declaring the id wins; a length of 0 means undeclared.
        for (int c = 0; c < device.collections.size(); ++c) {
            if (device.collections.at(c).lengthOf(kind, id) != 0)
                return c;
        }
        return -1;
    }
};

struct SimUhidBridge::Work {
    enum Kind { Plug, Unplug, Input } kind = Plug;
    int deviceId = -1;
    SimDevice device;
    int collection = -1;
    QByteArray report;
};

SimUhidBridge::SimUhidBridge(SimBus* bus)
    : m_bus(bus)
{
}

SimUhidBridge::~SimUhidBridge()
{
    stop();
}

QString SimUhidBridge::uhidPath()
{
    return QStringLiteral("/dev/uhid");
}

bool SimUhidBridge::start(QString* error)
{
    // Starting again while running succeeds and changes nothing.
    if (isRunning())
        return true;
    // Tried once here, so that a machine without uhid (or a user who may not use it) is told at once.
    const int probe = ::open(QFile::encodeName(uhidPath()).constData(), O_RDWR | O_CLOEXEC);
    if (probe < 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(uhidPath(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(probe);
    // Nonblocking, so the drain loop in run ends once the counter has been read.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    {
        QMutexLocker lock(&m_mutex);
        // Reset before the thread starts, so a bridge that was stopped can start again.
        m_stopping = false;
    }
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("uhid bridge"));
    m_thread->start();
    // What is on the bus already, then everything that comes and goes.
    m_bus->setMirror(this);
    for (int id : m_bus->deviceIds())
        devicePlugged(id, m_bus->deviceOf(id));
    return true;
}

void SimUhidBridge::stop()
{
    if (!m_thread)
        return;
    // Detached from the bus first so no new work comes in; m_stopping then makes post drop
    // anything still arriving.
    m_bus->setMirror(nullptr);
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
    }
    const quint64 one = 1;
    // The wake makes a blocked poll return; run applies any work still queued, leaves its loop and
    // destroys every remaining node before wait returns.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    m_thread->wait();
    m_thread.reset();
    ::close(m_wakeFd);
    m_wakeFd = -1;
    QMutexLocker lock(&m_mutex);
    m_work.clear();
    m_mirrored.clear();
}

bool SimUhidBridge::isRunning() const
{
    return m_thread != nullptr;
}

QList<int> SimUhidBridge::mirroredDevices() const
{
    QMutexLocker lock(&m_mutex);
    return m_mirrored;
}

void SimUhidBridge::devicePlugged(int deviceId, const SimDevice& device)
{
    Work work;
    work.kind = Work::Plug;
    work.deviceId = deviceId;
    work.device = device;
    post(std::move(work));
}

void SimUhidBridge::deviceUnplugged(int deviceId)
{
    Work work;
    work.kind = Work::Unplug;
    work.deviceId = deviceId;
    post(std::move(work));
}

void SimUhidBridge::inputSent(int deviceId, int collection, const QByteArray& report)
{
    Work work;
    work.kind = Work::Input;
    work.deviceId = deviceId;
    work.collection = collection;
    work.report = report;
    post(std::move(work));
}

void SimUhidBridge::post(Work work)
{
    {
        QMutexLocker lock(&m_mutex);
        // Dropped before start or after stop begins. m_mirrored changes at posting time, so
        // mirroredDevices lists a device before the thread has created it.
        if (m_stopping || m_wakeFd < 0)
            return;
        if (work.kind == Work::Plug)
            m_mirrored.append(work.deviceId);
        else if (work.kind == Work::Unplug)
            m_mirrored.removeAll(work.deviceId);
        m_work.append(std::move(work));
    }
    const quint64 one = 1;
    // Several posts before the thread wakes add up in the eventfd counter and are drained by one
    // read.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void SimUhidBridge::run()
{
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (;;) {
        QList<Work> work;
        bool stopping = false;
        {
            QMutexLocker lock(&m_mutex);
            // The whole queue is taken under the lock and run unlocked, so posting never waits on
            // uhid writes.
            work.swap(m_work);
            stopping = m_stopping;
        }
        for (const Work& w : qAsConst(work)) {
            if (w.kind == Work::Plug)
                create(w.deviceId, w.device);
            else if (w.kind == Work::Unplug)
                destroy(w.deviceId);
            else
                sendInput(w.deviceId, w.collection, w.report);
        }
        // Work queued before stop is still applied before the loop ends.
        if (stopping)
            break;

        fds.clear();
        ids.clear();
        // Slot 0 is always the eventfd and slot i>0 belongs to ids[i-1]; the set is rebuilt each
        // pass because create and destroy change m_nodes.
        fds.push_back({m_wakeFd, POLLIN, 0});
        for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it) {
            fds.push_back({it.value()->fd, POLLIN, 0});
            ids.push_back(it.key());
        }
        const int r = ::poll(fds.data(), nfds_t(fds.size()), -1);
        // No time-out: only the eventfd or a device file wakes the thread. An interrupted poll
        // loops again, and any other error ends the thread, which then destroys every device.
        if (r < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            quint64 count;
            while (::read(m_wakeFd, &count, sizeof count) > 0) {
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (Node* node = m_nodes.value(ids[i - 1]))
                serve(*node);
        }
    }
    // keys() is a copy, so destroy can remove entries while this loops.
    for (int id : m_nodes.keys())
        destroy(id);
}

int SimUhidBridge::portFor(const SimDevice& device)
{
    // The interfaces of one device share its port, as on a USB hub; a device plugged again gets a new one.
    const quint32 key = quint32(device.vendorId) << 16 | device.productId;
    // A port is reused only while a node of the same vendor and product exists and the key is
    // mapped. Two such devices plugged together share a port; otherwise a fresh number is given,
    // and numbers count up without reuse.
    for (const Node* node : qAsConst(m_nodes)) {
        if (node->device.vendorId == device.vendorId && node->device.productId == device.productId
            && m_ports.contains(key))
            return m_ports.value(key);
    }
    m_ports.insert(key, m_nextPort);
    return m_nextPort++;
}

void SimUhidBridge::create(int deviceId, const SimDevice& device)
{
    const QByteArray descriptor = SimReportDescriptor::of(device);
    // Rejected before anything is opened, since CREATE2 carries at most HID_MAX_DESCRIPTOR_SIZE
    // descriptor bytes.
    if (descriptor.size() > HID_MAX_DESCRIPTOR_SIZE) {
        qWarning().noquote() << "[Error] uhid bridge: the descriptor of" << device.productName << "is too long";
        return;
    }
    // Each device gets its own uhid file, opened nonblocking so serve can read until the queue is
    // empty.
    const int fd = ::open(QFile::encodeName(uhidPath()).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        qWarning().noquote() << "[Error] uhid bridge:" << uhidPath() << std::strerror(errno);
        return;
    }
    auto* node = new Node;
    node->deviceId = deviceId;
    node->fd = fd;
    node->device = device;
    for (int c = 0; c < device.collections.size(); ++c) {
        // Handles are index-matched to device.collections, so collectionOf's result indexes
        // handles directly.
        node->handles.append(m_bus->openForMirror(deviceId, c));
        const SimCollection& collection = device.collections.at(c);
        for (int kind = 0; kind < KHID::kHidReportKinds; ++kind) {
            const QMap<quint8, quint16>& declared = collection.reportLengths.byId[kind];
            bool numbered = false;
            for (auto it = declared.cbegin(); it != declared.cend(); ++it)
                numbered = numbered || it.key() != 0;
            if (HidReportKind(kind) == HidReportKind::Feature && declared.isEmpty())
                numbered = SimReportDescriptor::featureId(collection) != 0;
            node->numbered[kind] = node->numbered[kind] || numbered;
        }
    }

    uhid_event event;
    std::memset(&event, 0, sizeof event);
    event.type = UHID_CREATE2;
    copyText(event.u.create2.name, sizeof event.u.create2.name, device.productName);
    // A negative interface number becomes 0: port 3 and interface 1 give the controller prefix
    // followed by -3/input1.
    const int interface = device.interfaceNumber < 0 ? 0 : device.interfaceNumber;
    copyText(event.u.create2.phys, sizeof event.u.create2.phys,
             QStringLiteral("%1-%2/input%3").arg(QLatin1String(kController)).arg(portFor(device)).arg(interface));
    event.u.create2.rd_size = __u16(descriptor.size());
    event.u.create2.bus = kBusUsb;
    event.u.create2.vendor = device.vendorId;
    event.u.create2.product = device.productId;
    event.u.create2.version = device.versionNumber;
    std::memcpy(event.u.create2.rd_data, descriptor.constData(), size_t(descriptor.size()));
    // On refusal the handles and file are released and the node never enters m_nodes, so the
    // device is not mirrored.
    if (!writeEvent(fd, event)) {
        qWarning().noquote() << "[Error] uhid bridge: the kernel refused" << device.productName << std::strerror(errno);
        for (KHID::HANDLE h : qAsConst(node->handles))
            m_bus->close(h);
        ::close(fd);
        delete node;
        return;
    }
    m_nodes.insert(deviceId, node);
}

void SimUhidBridge::destroy(int deviceId)
{
    // Taken out first, so the next poll set no longer includes its file.
    Node* node = m_nodes.take(deviceId);
    if (!node)
        return;
    uhid_event event;
    std::memset(&event, 0, sizeof event);
    event.type = UHID_DESTROY;
    // The file is closed whether or not DESTROY was written.
    writeEvent(node->fd, event);
    ::close(node->fd);
    for (KHID::HANDLE h : qAsConst(node->handles))
        m_bus->close(h);
    // The last interface of a device gone: its port is free for the next device.
    bool others = false;
    for (const Node* other : qAsConst(m_nodes))
        others = others || (other->device.vendorId == node->device.vendorId && other->device.productId == node->device.productId);
    if (!others)
        m_ports.remove(quint32(node->device.vendorId) << 16 | node->device.productId);
    delete node;
}

void SimUhidBridge::sendInput(int deviceId, int collection, const QByteArray& report)
{
    Node* node = m_nodes.value(deviceId);
    if (!node || report.isEmpty() || collection < 0 || collection >= node->device.collections.size())
        return;
    // A device sends each report whole (the kernel drops one shorter than its id's length), and the id byte only
    // when it numbers its input reports.
    const quint8 id = quint8(report.at(0));
    // A report id the collection does not declare as input is not sent.
    const int length = node->device.collections.at(collection).lengthOf(HidReportKind::Input, id);
    if (length == 0)
        return;
    // A 4-byte report for an id declared 9 bytes long is padded to 9 with zeros; with unnumbered
    // input reports the leading id byte is then dropped, leaving 8.
    QByteArray whole = report.left(length);
    whole.append(QByteArray(length - whole.size(), '\0'));
    if (!node->numbered[int(HidReportKind::Input)])
        whole.remove(0, 1);
    // An unnumbered report whose declared length is only its id byte ends up empty and is not
    // sent.
    if (whole.size() > UHID_DATA_MAX || whole.isEmpty())
        return;
    uhid_event event;
    std::memset(&event, 0, sizeof event);
    event.type = UHID_INPUT2;
    event.u.input2.size = __u16(whole.size());
    std::memcpy(event.u.input2.data, whole.constData(), size_t(whole.size()));
    writeEvent(node->fd, event);
}

void SimUhidBridge::serve(Node& node)
{
    for (;;) {
        uhid_event event;
        const ssize_t n = ::read(node.fd, &event, sizeof event);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;   // nothing more queued (the file does not block)

        if (event.type == UHID_OUTPUT) {
            // Capped at the event's data area.
            const quint32 size = qMin<quint32>(event.u.output.size, UHID_DATA_MAX);
            if (size == 0)
                continue;
            // Without numbered output reports the first byte is data, so the lookup uses id 0.
            // UHID_OUTPUT takes no reply, so the bus result is not used.
            const int c = node.collectionOf(HidReportKind::Output,
                                            node.numbered[int(HidReportKind::Output)] ? event.u.output.data[0] : 0);
            if (c < 0)
                continue;   // no such report: the device ignores it
            quint32 written = 0;
            m_bus->write(node.handles.at(c), event.u.output.data, size, &written);
        } else if (event.type == UHID_GET_REPORT) {
            const HidReportKind kind = kindOf(event.u.get_report.rtype);
            const quint8 id = event.u.get_report.rnum;
            uhid_event reply;
            std::memset(&reply, 0, sizeof reply);
            reply.type = UHID_GET_REPORT_REPLY;
            reply.u.get_report_reply.id = event.u.get_report.id;
            const int c = node.collectionOf(kind, id);
            // Output reports cannot be read, so they keep this EPIPE failure, as does an id that
            // no collection declares.
            HidStatus status = HidStatus::failure(EPIPE);
            quint32 length = 0;
            if (c >= 0 && kind != HidReportKind::Output) {
                length = qMin<quint32>(node.device.collections.at(c).lengthOf(kind, id), UHID_DATA_MAX);
                QByteArray buffer(int(length), '\0');
                // The requested id goes in byte 0 before the bus call fills the buffer.
                buffer[0] = char(id);
                auto* bytes = reinterpret_cast<quint8*>(buffer.data());
                status = kind == HidReportKind::Feature ? m_bus->getFeature(node.handles.at(c), bytes, length)
                                                         : m_bus->getInputReport(node.handles.at(c), bytes, length);
                if (status.ok())
                    std::memcpy(reply.u.get_report_reply.data, bytes, length);
            }
            // A device that stopped answering leaves the request to the kernel's own time-out.
            if (status.error() == ETIMEDOUT)
                continue;
            // Errors go back as their errno value; a success carries the declared length, capped
            // at UHID_DATA_MAX.
            reply.u.get_report_reply.err = __u16(status.ok() ? 0 : status.error());
            reply.u.get_report_reply.size = __u16(status.ok() ? length : 0);
            writeEvent(node.fd, reply);
        } else if (event.type == UHID_SET_REPORT) {
            const HidReportKind kind = kindOf(event.u.set_report.rtype);
            const quint32 size = qMin<quint32>(event.u.set_report.size, UHID_DATA_MAX);
            uhid_event reply;
            std::memset(&reply, 0, sizeof reply);
            reply.type = UHID_SET_REPORT_REPLY;
            reply.u.set_report_reply.id = event.u.set_report.id;
            const int c = node.collectionOf(kind, event.u.set_report.rnum);
            HidStatus status = HidStatus::failure(EPIPE);
            // Only feature and output reports can be set; an input set, an undeclared id or an
            // empty body answers EPIPE.
            if (c >= 0 && kind == HidReportKind::Feature && size > 0)
                status = m_bus->setFeature(node.handles.at(c), event.u.set_report.data, size);
            else if (c >= 0 && kind == HidReportKind::Output && size > 0)
                status = m_bus->write(node.handles.at(c), event.u.set_report.data, size, nullptr);
            reply.u.set_report_reply.err = __u16(status.ok() ? 0 : status.error());
            writeEvent(node.fd, reply);
        }
        // UHID_START, UHID_STOP, UHID_OPEN and UHID_CLOSE: the kernel's own bookkeeping.
    }
}
