/*
 * Wraps one HID interface as a channel: it picks the interface by a predicate over enumerated
 * KHidDetail records, opens a write and a read handle on its path, and stages each report in fixed
 * buffers of kBufferSize bytes. Every transfer passes through transfer(), which stores the outcome
 * in the mutex-guarded channel status, marks the channel gone once the device has left so later
 * calls are refused with ENODEV, and notes failures in a process-wide slot drained by
 * takeLastFailure(). Open paths of all channels are counted in a shared table for isPathOpen(),
 * and openArriving() keeps retrying while the system sets an interface up.
 */
#include "hid/khid/KUSBDevice.h"

#include "hid/khid/KHidFunctions.h"
#include "platform/hid/HidBackend.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace KHID {
namespace {

// The failure note of takeLastFailure, and the channel that made it.
QMutex g_failureMutex;
// A single note for the whole process: the most recently noted failure of any channel replaces the
// one before.
KUSBDevice::Failure g_failure;
// Only compared, never dereferenced: it lets a channel whose next transfer succeeds clear the note
// it made itself without erasing another channel's note.
const KUSBDevice* g_failureChannel = nullptr;

// The interfaces the process's channels hold open, each with how many channels hold it.
QMutex g_openPathsMutex;
QHash<QString, int> g_openPaths;

// Shared by every channel and atomic, so the wait can be changed on one thread while another
// starts an openArriving call.
std::atomic<int> g_arrivalWaitMs{KUSBDevice::kArrivalWaitMs};

// Keeps a count per path. Example: two channels open the same path, count 2; one closes, 1; the
// last closes and the entry is removed, so isPathOpen() reports only paths some channel still
// holds.
void noteOpenPath(const QString& path, int change)
{
    QMutexLocker lock(&g_openPathsMutex);
    const int count = g_openPaths.value(path) + change;
    if (count > 0)
        g_openPaths.insert(path, count);
    else
        g_openPaths.remove(path);
}

const char* operationName(int operation)
{
    static const char* const names[] = {"set feature report", "get feature report", "output report",
                                        "get input report", "write", "read"};
    // Indexed by the Operation value; any index outside the table's six names gives the generic
    // word "transfer".
    return operation >= 0 && operation < int(sizeof names / sizeof *names) ? names[operation] : "transfer";
}

} // namespace

KUSBDevice::KUSBDevice(QObject* parent)
    : QObject(parent)
{
    // Zeroed once here; each transfer later zeroes only the part of a buffer it uses.
    std::memset(m_sendBuffer, 0, sizeof m_sendBuffer);
    std::memset(m_receiveBuffer, 0, sizeof m_receiveBuffer);
    qDebug() << "+USBDevice";
}

KUSBDevice::~KUSBDevice()
{
    qDebug() << "~USBDevice";
    if (m_opened)
        close();
    // The failure note itself stays for takeLastFailure(); only the pointer is dropped, so a later
    // channel created at the same address is not taken for this one.
    QMutexLocker lock(&g_failureMutex);
    if (g_failureChannel == this)
        g_failureChannel = nullptr;
}

bool KUSBDevice::findInterface(const std::function<bool(const KHidDetail&)>& matches)
{
    bool found = false;
    // The first matching record in enumeration order wins; m_detail is left as it was when nothing
    // matches.
    enumHidDevices([&](KHidDetail detail, bool& keepGoing) {
        if (!matches(detail))
            return;
        m_detail = detail;
        found = true;
        keepGoing = false;
    });
    return found;
}

bool KUSBDevice::initDeviceMatching(const std::function<bool(const KHidDetail&)>& matches)
{
    if (!findInterface(matches))
        return false;
    qDebug() << "Init Device:";
    printHidDetail(m_detail);
    // Opening can still fail after a match, for example on report lengths beyond kBufferSize or a
    // refused handle; the matched record stays in m_detail either way.
    return open();
}

int KUSBDevice::arrivalWaitMs()
{
    return g_arrivalWaitMs.load();
}

void KUSBDevice::setArrivalWaitMs(int ms)
{
    g_arrivalWaitMs.store(qMax(0, ms));
}

bool KUSBDevice::openArriving(quint16 vendorId, quint16 productId, quint16 usage, quint16 usagePage,
                              quint16 featureReportLength)
{
    // A featureReportLength of 0 accepts any feature report length; otherwise it tells apart
    // interfaces of one device that share usage and usage page.
    return openArrivingMatching(vendorId, productId, [=](const KHidDetail& d) {
        return d.vendorId == vendorId && d.productId == productId && d.capabilities.usage == usage
            && d.capabilities.usagePage == usagePage
            && (featureReportLength == 0 || d.capabilities.featureReportByteLength == featureReportLength);
    });
}

bool KUSBDevice::openArriving(quint16 vendorId, quint16 productId, quint16 usage, quint16 usagePage,
                              const QString& pathPart)
{
    return openArrivingMatching(vendorId, productId, [=](const KHidDetail& d) {
        return d.vendorId == vendorId && d.productId == productId && d.capabilities.usage == usage
            && d.capabilities.usagePage == usagePage && d.devicePath.contains(pathPart, Qt::CaseSensitive);
    });
}

KUSBDevice::Attempt KUSBDevice::tryArriving(quint16 vendorId, quint16 productId,
                                            const std::function<bool(const KHidDetail&)>& matches)
{
    HidBackend* backend = hidBackend();
    if (!findInterface(matches)) {
        // Another interface of the device is here: the one asked for is on its way.
        bool arriving = false;
        // Any interface with the same vendor and product id counts; the walk stops at the first
        // one.
        enumHidDevices([&](KHidDetail detail, bool& keepGoing) {
            arriving = detail.vendorId == vendorId && detail.productId == productId;
            keepGoing = !arriving;
        });
        return arriving ? Attempt::Wait : Attempt::Refused;
    }
    if (open()) {
        qDebug() << "Init Device:";
        printHidDetail(m_detail);
        return Attempt::Opened;
    }
    // While the backend says the node is not settled, a failed open is not final and the caller
    // waits for the next event.
    if (backend && !backend->isSettled(m_detail.devicePath))
        return Attempt::Wait;
    // A node the system has set up refuses for good, unless it is going or not there yet.
    const HidOpenFailure failure = lastOpenFailure();
    // The recorded open failure may belong to another path; its error then says nothing about this
    // one and the attempt is given up.
    if (failure.path.compare(m_detail.devicePath, Qt::CaseInsensitive) != 0)
        return Attempt::Refused;
    switch (failure.error) {
    // These errors say the node is missing or not ready yet, which during arrival can change with
    // the next event.
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return Attempt::Wait;
    default:
        return Attempt::Refused;
    }
}

bool KUSBDevice::openArrivingMatching(quint16 vendorId, quint16 productId,
                                      const std::function<bool(const KHidDetail&)>& matches)
{
    if (m_opened) {
        qDebug() << "initDevice : Device正在运行，请先停止Device!";
        return false;
    }
    HidBackend* backend = hidBackend();
    if (!backend)
        return false;
    // Watched before the first try: an event between a try and the wait is not missed.
    const std::shared_ptr<HidEventWatch> watch = backend->watchEvents();
    {
        QMutexLocker lock(&m_statusMutex);
        // Published under the status mutex so cancelArriving() on another thread can wake the wait
        // below.
        m_arrivalWatch = watch;
    }
    // Runs on every return from the loop, so cancelArriving() never reaches a watch that no longer
    // belongs to a running attempt.
    struct Forget {
        KUSBDevice* channel;
        ~Forget()
        {
            QMutexLocker lock(&channel->m_statusMutex);
            channel->m_arrivalWatch.reset();
        }
    } forget{this};

    // One deadline for the whole attempt: each wake-up that leads to another Wait shortens the
    // remaining time instead of restarting it.
    const QDeadlineTimer deadline(arrivalWaitMs());
    bool told = false;
    for (;;) {
        const Attempt attempt = tryArriving(vendorId, productId, matches);
        if (attempt != Attempt::Wait)
            return attempt == Attempt::Opened;
        if (!told) {
            qDebug().noquote() << "[Info] waiting for the system to set up the interface of"
                               << QString::number(productId, 16);
            told = true;
        }
        // A false from the watch's wait ends the attempt with the warning that the interface was
        // not set up in time.
        if (!watch->wait(deadline)) {
            qWarning().noquote() << "[ERROR] the interface of" << QString::number(productId, 16)
                                 << "was not set up in time";
            return false;
        }
    }
}

void KUSBDevice::cancelArriving()
{
    QMutexLocker lock(&m_statusMutex);
    // Without an attempt in progress there is nothing to cancel and the call does nothing.
    if (m_arrivalWatch)
        m_arrivalWatch->cancel();
}

bool KUSBDevice::initDevice(quint16 vendorId, quint16 productId, quint16 usage, quint16 usagePage,
                            quint16 featureReportLength)
{
    if (m_opened) {
        qDebug() << "initDevice : Device正在运行，请先停止Device!";
        return false;
    }
    return initDeviceMatching([=](const KHidDetail& d) {
        return d.vendorId == vendorId && d.productId == productId && d.capabilities.usage == usage
            && d.capabilities.usagePage == usagePage
            && (featureReportLength == 0 || d.capabilities.featureReportByteLength == featureReportLength);
    });
}

bool KUSBDevice::initDevice(quint16 vendorId, quint16 productId, quint16 usage, quint16 usagePage,
                            const QString& pathPart)
{
    if (m_opened) {
        qDebug() << "initDevice : Device正在运行，请先停止Device!";
        return false;
    }
    return initDeviceMatching([=](const KHidDetail& d) {
        return d.vendorId == vendorId && d.productId == productId && d.capabilities.usage == usage
            && d.capabilities.usagePage == usagePage && d.devicePath.contains(pathPart, Qt::CaseSensitive);
    });
}

bool KUSBDevice::open()
{
    if (m_opened)
        return false;
    // A fresh open starts with no gone flag and a success status, so a failure from the previous
    // session does not refuse the first transfer.
    m_gone.store(false);
    setStatus(HidStatus());
    // The report lengths come from the device; every transfer stages a whole report in a fixed buffer.
    const HidCaps& caps = m_detail.capabilities;
    if (caps.inputReportByteLength > kBufferSize || caps.outputReportByteLength > kBufferSize
        || caps.featureReportByteLength > kBufferSize) {
        qWarning() << "[ERROR] report lengths exceed the transfer buffers:" << m_detail.devicePath;
        return false;
    }
    // The write handle is opened first; if the read handle then fails, the write one is closed
    // again, so a failed open leaves no handle behind and m_opened false.
    if (!openWriteHandle(m_detail.devicePath, m_writeHandle)) {
        qDebug() << "打开写入句柄失败";
        return false;
    }
    if (!openReadHandle(m_detail.devicePath, m_readHandle)) {
        qDebug() << "打开读取句柄失败";
        closeHandle(m_writeHandle);
        m_writeHandle = INVALID_HANDLE_VALUE;
        return false;
    }
    m_opened = true;
    // Counted only after both handles are open, matching close(), which lowers the count only
    // while m_opened is set.
    noteOpenPath(m_detail.devicePath, 1);
    return true;
}

bool KUSBDevice::close()
{
    // Guarded by m_opened so a repeated close(), or one after a failed open, does not lower
    // another channel's count for the same path.
    if (m_opened)
        noteOpenPath(m_detail.devicePath, -1);
    closeHandle(m_writeHandle);
    closeHandle(m_readHandle);
    m_writeHandle = INVALID_HANDLE_VALUE;
    m_readHandle = INVALID_HANDLE_VALUE;
    m_opened = false;
    m_gone.store(false);
    return true;
}

bool KUSBDevice::isPathOpen(const QString& path)
{
    QMutexLocker lock(&g_openPathsMutex);
    return g_openPaths.contains(path);
}

bool KUSBDevice::sendFeature(const BYTE* payload, quint32 length)
{
    return sendFeature(m_detail.reportId(), payload, length);
}

bool KUSBDevice::sendFeature(const BYTE& reportId, const BYTE* payload, quint32 length)
{
    const BYTE id = reportId;
    const quint32 r = reportLength(HidReportKind::Feature, id);
    if (!m_opened || !payload || length == 0)
        return refuse(EINVAL);
    if (r == 0)
        return noSuchReport(HidReportKind::Feature, id);
    // Byte 0 holds the id, so the payload may be at most r - 1 bytes. Example: r = 65 accepts up
    // to 64 bytes; a 10-byte payload goes out as the id, 10 bytes and 54 zeros, since the whole
    // report length is always sent.
    if (length >= r)
        return refuse(EINVAL);
    std::memset(m_sendBuffer, 0, r);
    m_sendBuffer[0] = id;
    std::memcpy(m_sendBuffer + 1, payload, length);
    return transfer(Operation::SetFeature, id, [&] { return sendFeatureToHandle(m_writeHandle, m_sendBuffer, r); });
}

bool KUSBDevice::readFeature(BYTE* out, quint32 outSize)
{
    const quint32 f = m_detail.capabilities.featureReportByteLength;
    // The caller gets the report without its id byte. Example: featureReportByteLength 65 needs
    // outSize of at least 64 and receives bytes 1 to 64 of the report read into the local buffer.
    if (!m_opened || !out || f == 0 || outSize < f - 1)
        return refuse(EINVAL);
    BYTE report[kBufferSize];
    if (!readFeature(m_detail.reportId(), report, f))
        return false;
    std::memcpy(out, report + 1, f - 1);
    return true;
}

bool KUSBDevice::readFeature(const BYTE& reportId, BYTE* out, quint32 outSize)
{
    const quint32 f = m_detail.capabilities.featureReportByteLength;
    // This overload keeps the id byte: out receives the whole featureReportByteLength bytes, byte
    // 0 included.
    if (!m_opened || !out || f == 0 || outSize < f)
        return refuse(EINVAL);
    if (!requestReport(HidReportKind::Feature, reportId, f))
        return false;
    std::memcpy(out, m_receiveBuffer, f);
    return true;
}

bool KUSBDevice::writeData(const BYTE* buffer, quint32 length, DWORD* written)
{
    if (!m_opened)
        return refuse(EBADF);
    // The first byte of the caller's buffer is logged as the report id; an empty or null buffer
    // shows 0 and is left to writeDataToHandle to refuse.
    return transfer(Operation::Write, buffer && length ? buffer[0] : 0,
                    [&] { return writeDataToHandle(m_writeHandle, buffer, length, written); });
}

bool KUSBDevice::readData(BYTE* buffer, quint32 length, DWORD* read, int timeoutMs)
{
    if (!m_opened)
        return refuse(EBADF);
    // timeoutMs also goes to transfer(), which uses it to decide whether a time-out stays quiet
    // and whether a failure is noted.
    return transfer(
        Operation::Read, buffer && length ? buffer[0] : 0,
        [&] { return readDataFromHandle(m_readHandle, buffer, length, read, timeoutMs); }, timeoutMs);
}

bool KUSBDevice::sendOutputReport(const BYTE& reportId, const BYTE* payload, quint32 length)
{
    const BYTE id = reportId;
    const quint32 r = reportLength(HidReportKind::Output, id);
    // A missing id on an interface that has output reports is logged as such; an interface with no
    // output reports at all is refused quietly with EINVAL.
    if (m_opened && r == 0 && m_detail.capabilities.outputReportByteLength > 0)
        return noSuchReport(HidReportKind::Output, id);
    // length may be 0, which sends a report of only the id followed by zeros.
    if (!m_opened || r == 0 || length > r - 1 || (length > 0 && !payload))
        return refuse(EINVAL);
    std::memset(m_sendBuffer, 0, r);
    m_sendBuffer[0] = id;
    if (length > 0)
        std::memcpy(m_sendBuffer + 1, payload, length);
    return transfer(Operation::OutputReport, id, [&] { return sendOutputReportToHandle(m_writeHandle, m_sendBuffer, r); });
}

bool KUSBDevice::readInputReport(const BYTE& reportId, BYTE* out, quint32 length)
{
    const quint32 in = m_detail.capabilities.inputReportByteLength;
    if (!m_opened || !out || in == 0)
        return refuse(EINVAL);
    if (!requestReport(HidReportKind::Input, reportId, in))
        return false;
    // The copy is cut to the smaller of the caller's length and the input report length; the id
    // byte is part of it.
    std::memcpy(out, m_receiveBuffer, qMin(length, in));
    return true;
}

bool KUSBDevice::writeReportWithId(const BYTE* payload, quint32 length, DWORD* written)
{
    // No interface we open has a report longer than the transfer buffers (see open()).
    if (!m_opened || (length > 0 && !payload) || length >= kBufferSize)
        return false;
    // The vector holds the id plus the payload, so writeData receives length + 1 bytes with the
    // interface's report id in front.
    std::vector<BYTE> report(std::size_t(length) + 1, 0);
    report[0] = m_detail.reportId();
    if (length > 0)
        std::memcpy(report.data() + 1, payload, length);
    return writeData(report.data(), length + 1, written);
}

bool KUSBDevice::readReportWithId(BYTE* out, quint32 length, DWORD* read)
{
    if (!m_opened || !out || length >= kBufferSize)
        return false;
    std::vector<BYTE> report(std::size_t(length) + 1, 0);
    report[0] = m_detail.reportId();
    // Reads length + 1 bytes and then hands back only what follows the id byte.
    if (!readData(report.data(), length + 1, read))
        return false;
    std::memcpy(out, report.data() + 1, length);
    return true;
}

bool KUSBDevice::writeReportChunks(const BYTE* payload, quint32 total, quint32 chunk)
{
    if (!m_opened || chunk == 0 || (total > 0 && !payload))
        return false;
    // Rounds up. Example: total 100, chunk 63 gives 2 reports and a run of 2 * 64 = 128 bytes; the
    // second report carries the last 37 bytes and 26 zeros, and writeChunksToHandle sends the run
    // as two 64-byte pieces.
    const quint64 reports = (quint64(total) + chunk - 1) / chunk;
    const quint64 runLength = reports * (quint64(chunk) + 1);
    // The whole run is staged in one buffer, so a run longer than kBufferSize is refused before
    // anything is sent.
    if (runLength > kBufferSize)
        return false;
    // Zeroing the whole buffer first pads the last report with zeros.
    std::memset(m_receiveBuffer, 0, kBufferSize);
    for (quint64 i = 0; i < reports; ++i) {
        BYTE* report = m_receiveBuffer + i * (chunk + 1);
        report[0] = m_detail.reportId();
        const quint64 offset = i * chunk;
        std::memcpy(report + 1, payload + offset, qMin<quint64>(chunk, total - offset));
    }
    return transfer(Operation::Write, m_detail.reportId(),
                    [&] { return writeChunksToHandle(m_writeHandle, m_receiveBuffer, DWORD(runLength), chunk + 1); });
}

bool KUSBDevice::readReportChunks(BYTE* out, quint32 chunk, quint32 count)
{
    if (!m_opened || !out || chunk == 0)
        return false;
    // Example: count 3, chunk 63 reads three 64-byte reports into 192 bytes and copies 189 payload
    // bytes to out, dropping each report's id byte. With count 0 nothing is read and the call
    // succeeds.
    const quint64 runLength = quint64(count) * (quint64(chunk) + 1);
    if (runLength > kBufferSize)
        return false;
    std::memset(m_receiveBuffer, 0, std::size_t(runLength));
    if (!transfer(Operation::Read, m_detail.reportId(),
                  [&] { return readChunksFromHandle(m_readHandle, m_receiveBuffer, chunk + 1, count); }))
        return false;
    for (quint32 i = 0; i < count; ++i)
        std::memcpy(out + std::size_t(i) * chunk, m_receiveBuffer + std::size_t(i) * (chunk + 1) + 1, chunk);
    return true;
}

bool KUSBDevice::setDeviceDetail(const KHidDetail& detail)
{
    // The record can be replaced only while closed, because close() uses its path to lower the
    // open-path count.
    if (m_opened) {
        qDebug() << "setDeviceDetail : Device正在运行，请先停止Device";
        return false;
    }
    m_detail = detail;
    return true;
}

KHidDetail KUSBDevice::deviceDetail() const
{
    return m_detail;
}

HANDLE KUSBDevice::writeHandle() const
{
    return m_writeHandle;
}

HANDLE KUSBDevice::readHandle() const
{
    return m_readHandle;
}

bool KUSBDevice::isOpened() const
{
    return m_opened;
}

void KUSBDevice::printDeviceDetail() const
{
    printHidDetail(m_detail);
}

quint32 KUSBDevice::reportLength(HidReportKind kind, quint8 id) const
{
    const quint32 length = KHID::reportLength(m_detail.capabilities, m_detail.reportLengths, kind, id);
    // Every report is staged in a fixed buffer; a record that claims more has nothing this channel can move.
    return length <= kBufferSize ? length : 0;
}

HidStatus KUSBDevice::lastStatus() const
{
    QMutexLocker lock(&m_statusMutex);
    return m_lastStatus;
}

void KUSBDevice::setStatus(const HidStatus& status)
{
    QMutexLocker lock(&m_statusMutex);
    m_lastStatus = status;
}

bool KUSBDevice::refuse(int error)
{
    // Once the device is gone every refusal reports ENODEV, whatever the argument, so callers see
    // the lasting cause rather than a bad-argument error.
    const HidStatus status = m_gone.load() ? HidStatus::failure(ENODEV) : HidStatus::failure(error);
    setStatus(status);
    // Also written to the thread's transfer status, so lastTransferStatus() matches a refusal that
    // never reached the handle-level functions.
    setLastTransferStatus(status);
    return false;
}

bool KUSBDevice::requestReport(HidReportKind kind, quint8 id, quint32 span)
{
    const quint32 r = reportLength(kind, id);
    if (r == 0)
        return noSuchReport(kind, id);
    // Byte 0 carries the requested id, as the handle-level get-feature and get-input transfers
    // expect.
    std::memset(m_receiveBuffer, 0, span);
    m_receiveBuffer[0] = id;
    if (kind == HidReportKind::Feature)
        return transfer(Operation::GetFeature, id, [&] { return readFeatureFromHandle(m_readHandle, m_receiveBuffer, r); });
    return transfer(Operation::GetInputReport, id,
                    [&] { return readInputReportToHandle(m_readHandle, m_receiveBuffer, r); });
}

bool KUSBDevice::noSuchReport(HidReportKind kind, quint8 id)
{
    // Indexed by the HidReportKind value, in the order input, output, feature.
    static const char* const kinds[] = {"input", "output", "feature"};
    qWarning().noquote() << QStringLiteral("[ERROR] hid: %1 has no %2 report %3; nothing sent")
                                .arg(m_detail.devicePath, QLatin1String(kinds[int(kind)]))
                                .arg(id);
    return refuse(EINVAL);
}

bool KUSBDevice::transfer(Operation operation, quint8 reportId, const std::function<bool()>& call, int timeoutMs)
{
    // After the device has gone no transfer is tried again until open() or close() clears the
    // flag.
    if (m_gone.load())
        return refuse(ENODEV);
    const bool ok = call();
    const HidStatus status = ok ? HidStatus() : lastTransferStatus();
    setStatus(status);
    if (ok) {
        QMutexLocker lock(&g_failureMutex);
        // A success clears the note only when this channel made it, leaving another channel's
        // failure for takeLastFailure().
        if (g_failureChannel == this) {
            g_failure = Failure();
            g_failureChannel = nullptr;
        }
        return true;
    }
    const bool isRead = operation == Operation::Read;
    // A cancelled read, or a time-out of a zero-timeout poll, is an expected result: it returns
    // false with the status set but nothing logged or noted.
    if (isRead && (status.error() == ECANCELED || (status.error() == ETIMEDOUT && timeoutMs == 0)))
        return false;

    const QString what = QString::fromLatin1(operationName(int(operation)));
    // deviceGone() decides whether the channel stops for good; other failures leave it usable for
    // the next call.
    if (status.deviceGone()) {
        m_gone.store(true);
        qWarning().noquote() << "[ERROR] hid: the device is gone (" + status.text() + "), its work ends:"
                             << m_detail.devicePath;
    } else {
        qWarning().noquote() << QStringLiteral("[ERROR] hid: %1 (report id %2) failed on %3: %4")
                                    .arg(what)
                                    .arg(reportId)
                                    .arg(m_detail.devicePath, status.text());
    }
    // Reads with a negative timeout are logged but not noted in the process-wide slot; every other
    // failure replaces the note.
    if (!isRead || timeoutMs >= 0) {
        QMutexLocker lock(&g_failureMutex);
        g_failure = {m_detail.devicePath, what, status};
        g_failureChannel = this;
    }
    return false;
}

KUSBDevice::Failure KUSBDevice::takeLastFailure()
{
    QMutexLocker lock(&g_failureMutex);
    // Reading empties the slot, so each noted failure is handed out once.
    const Failure failure = g_failure;
    g_failure = Failure();
    g_failureChannel = nullptr;
    return failure;
}

QString KUSBDevice::failureText(const HidStatus& status)
{
    // Checks run in order: a short reply, a vanished device, EPIPE and ETIMEDOUT get their own
    // text, and any other error falls back to the system's text for its code.
    if (status.ok())
        return QString();
    if (status.isShortReply())
        return tr("the device answered %1 of %2 bytes").arg(status.replied()).arg(status.expected());
    if (status.deviceGone())
        return tr("the device was unplugged");
    if (status.error() == EPIPE)
        return tr("the device refused the request");
    if (status.error() == ETIMEDOUT)
        return tr("the device did not answer in time");
    return systemErrorText(status.error());
}

} // namespace KHID
