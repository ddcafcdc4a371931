/*
 * Carries the HID access layer's work from enumeration to single transfers over whichever
 * HidBackend hidBackend() gives, doing nothing or failing when there is none. Enumeration turns
 * each backend path into a KHidDetail through getHidDetail and hands it to the caller's callback.
 * Handles come from openHandle, and every transfer passes through settle, which records its
 * outcome in a per-thread status read back by lastTransferStatus. Successful transfers are dumped
 * with printBuffer, which formats nothing unless debug output of the default logging category is
 * on. The chunked helpers split a long run into fixed-size writes or reads over the
 * single-transfer functions.
 */
#include "hid/khid/KHidFunctions.h"

#include "platform/hid/HidBackend.h"

#include <QDebug>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace KHID {
namespace {

constexpr int kMaxFeatureValueCaps = 10;

// Kept per thread, like the system's last-error value, so a transfer on one thread never
// overwrites the outcome another thread is about to read.
thread_local HidStatus t_lastStatus;

// Notes the outcome of a transfer for lastTransferStatus() and gives whether it succeeded.
bool settle(const HidStatus& status)
{
    t_lastStatus = status;
    return status.ok();
}

// Writes straight to standard output, not the debug log, and flushes at once so the line appears
// even when stdout is buffered and the process stops soon after.
void printOut(const char* text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A missing backend is handled like a failed open: handle still ends as INVALID_HANDLE_VALUE, so
// callers can pass it to closeHandle without checking.
bool openHandle(const QString& path, HidAccess access, HANDLE& handle)
{
    HidBackend* backend = hidBackend();
    handle = backend ? backend->open(path, access) : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) {
        printOut("error : CreateFile");
        return false;
    }
    return true;
}

// One whole-report transfer on a handle; the bytes are dumped only when it succeeded.
template <typename Transfer>
bool reportTransfer(HANDLE handle, const BYTE* buffer, DWORD length, Transfer transfer)
{
    // Refusals before any I/O are recorded too, EBADF for no backend or no handle and EINVAL for
    // no buffer, so lastTransferStatus() never shows an earlier transfer's outcome after a refused
    // one.
    HidBackend* backend = hidBackend();
    if (!backend || handle == INVALID_HANDLE_VALUE)
        return settle(HidStatus::failure(EBADF));
    if (!buffer)
        return settle(HidStatus::failure(EINVAL));
    if (!settle(transfer(*backend)))
        return false;
    // The dump covers the full requested length, since these transfers move whole reports.
    printBuffer(buffer, int(length), 8);
    return true;
}

} // namespace

void enumHidDevices(EnumCallback callback)
{
    HidBackend* backend = hidBackend();
    if (!backend || !callback)
        return;
    const QStringList paths = backend->enumerate();
    for (const QString& path : paths) {
        // Reset for each interface so only the callback's decision about the current record ends
        // the walk; paths getHidDetail cannot read are skipped without calling back.
        bool keepGoing = true;
        KHidDetail detail;
        if (!getHidDetail(path, detail))
            continue;
        callback(detail, keepGoing);
        if (!keepGoing)
            break;
    }
}

bool getHidDetail(const QString& path, KHidDetail& detail)
{
    HidBackend* backend = hidBackend();
    HidInterfaceInfo info;
    if (!backend || !backend->queryInterface(path, info)) {
        printOut("error : CreateFile ");
        return false;
    }
    // detail is written only after the query succeeded; on failure it keeps whatever the caller
    // had in it.
    detail.devicePath = path;
    detail.vendorId = info.vendorId;
    detail.productId = info.productId;
    detail.versionNumber = info.versionNumber;
    detail.productName = info.productName;
    detail.capabilities = info.caps;
    // The capabilities are read into a fixed table of ten entries; the rest are not reported.
    detail.featureValueCaps = info.featureValueCaps.mid(0, kMaxFeatureValueCaps);
    detail.reportLengths = info.reportLengths;
    return true;
}

bool openWriteHandle(const QString& path, HANDLE& handle)
{
    return openHandle(path, HidAccess::ReadWrite, handle);
}

bool openReadHandle(const QString& path, HANDLE& handle)
{
    return openHandle(path, HidAccess::Read, handle);
}

void closeHandle(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE)
        return;
    if (HidBackend* backend = hidBackend())
        backend->close(handle);
}

void cancelHandleIo(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE)
        return;
    if (HidBackend* backend = hidBackend())
        backend->cancel(handle);
}

bool sendFeatureToHandle(HANDLE handle, const BYTE* buffer, DWORD length)
{
    return reportTransfer(handle, buffer, length,
                          [&](HidBackend& backend) { return backend.setFeature(handle, buffer, length); });
}

bool readFeatureFromHandle(HANDLE handle, BYTE* buffer, DWORD length)
{
    return reportTransfer(handle, buffer, length,
                          [&](HidBackend& backend) { return backend.getFeature(handle, buffer, length); });
}

bool sendOutputReportToHandle(HANDLE handle, const BYTE* buffer, DWORD length)
{
    return reportTransfer(handle, buffer, length, [&](HidBackend& backend) {
        quint32 written = 0;
        return backend.write(handle, buffer, length, &written);
    });
}

bool readInputReportToHandle(HANDLE handle, BYTE* buffer, DWORD length)
{
    return reportTransfer(handle, buffer, length,
                          [&](HidBackend& backend) { return backend.getInputReport(handle, buffer, length); });
}

bool writeDataToHandle(HANDLE handle, const BYTE* buffer, DWORD length, DWORD* written)
{
    HidBackend* backend = hidBackend();
    DWORD count = 0;
    // Cleared before any check, so a caller reading *written after a failure sees 0 rather than a
    // stale count.
    if (written)
        *written = 0;
    if (!backend || handle == INVALID_HANDLE_VALUE)
        return settle(HidStatus::failure(EBADF));
    if (!buffer)
        return settle(HidStatus::failure(EINVAL));
    if (!settle(backend->write(handle, buffer, length, &count)))
        return false;
    if (written)
        *written = count;
    // Only the bytes the backend reports as written are dumped, which may be fewer than length.
    printBuffer(buffer, int(count), 8);
    return true;
}

bool readDataFromHandle(HANDLE handle, BYTE* buffer, DWORD length, DWORD* read, int timeoutMs)
{
    HidBackend* backend = hidBackend();
    DWORD count = 0;
    // As in writeDataToHandle, *read is 0 on every failure, and the dump below covers only the
    // count actually received.
    if (read)
        *read = 0;
    if (!backend || handle == INVALID_HANDLE_VALUE)
        return settle(HidStatus::failure(EBADF));
    if (!buffer)
        return settle(HidStatus::failure(EINVAL));
    if (!settle(backend->read(handle, buffer, length, &count, timeoutMs)))
        return false;
    if (read)
        *read = count;
    printBuffer(buffer, int(count), 8);
    return true;
}

bool writeChunksToHandle(HANDLE handle, const BYTE* data, DWORD total, DWORD pieceSize)
{
    // An empty run counts as success and records a success status instead of leaving an older
    // failure behind.
    if (total == 0)
        return settle(HidStatus());
    if (!data || pieceSize == 0)
        return settle(HidStatus::failure(EINVAL));
    // 64-bit offset: the last step may pass the end of a run close to 4 GiB.
    for (quint64 offset = 0; offset < total; offset += pieceSize) {
        // Example: total 100, pieceSize 64: offset 0 writes 64 bytes directly; offset 64 leaves
        // 36, which are copied into a zeroed 64-byte piece so the device still receives a full
        // piece; offset then reaches 128 and the loop ends.
        const DWORD left = DWORD(total - offset);
        DWORD written = 0;
        if (left >= pieceSize) {
            if (!writeDataToHandle(handle, data + offset, pieceSize, &written))
                return false;
        } else {
            std::vector<BYTE> last(pieceSize, 0);
            std::memcpy(last.data(), data + offset, left);
            if (!writeDataToHandle(handle, last.data(), pieceSize, &written))
                return false;
        }
    }
    return true;
}

bool readChunksFromHandle(HANDLE handle, BYTE* buffer, DWORD pieceSize, DWORD count)
{
    if (count == 0)
        return settle(HidStatus());
    if (!buffer || pieceSize == 0)
        return settle(HidStatus::failure(EINVAL));
    for (DWORD i = 0; i < count; ++i) {
        DWORD read = 0;
        // The offset is computed in size_t so i * pieceSize cannot wrap in 32-bit DWORD
        // arithmetic; a failed read stops the run and the later pieces of buffer are not written.
        if (!readDataFromHandle(handle, buffer + std::size_t(i) * pieceSize, pieceSize, &read))
            return false;
    }
    return true;
}

HidStatus lastTransferStatus()
{
    return t_lastStatus;
}

void setLastTransferStatus(const HidStatus& status)
{
    t_lastStatus = status;
}

void printBuffer(const BYTE* bytes, int length, int perLine)
{
    // Every transfer comes through here: format the dump only when someone may read it.
    const QLoggingCategory* category = QLoggingCategory::defaultCategory();
    if (!category || !category->isDebugEnabled())
        return;
    qDebug().noquote() << "----- print buffer -----";
    qDebug().noquote() << QStringLiteral("bufferSize: %1").arg(length);
    if (!bytes || length <= 0)
        return;
    // A non-positive perLine falls back to eight entries per line.
    if (perLine <= 0)
        perLine = 8;
    QString line;
    int onLine = 0;
    for (int i = 0; i < length; ++i) {
        // Each byte is shown with its index; %2x pads with a space, so 0x05 prints as "0x 5".
        // Example: length 10, perLine 8 gives one line of eight entries here and a last line of
        // two below.
        line += QString::asprintf("[%2d:0x%2x] ", i, unsigned(bytes[i]));
        if (++onLine == perLine) {
            qDebug().noquote() << line;
            line.clear();
            onLine = 0;
        }
    }
    if (onLine > 0)
        qDebug().noquote() << line;
}

void printHidDetail(const KHidDetail& detail)
{
    const HidCaps& caps = detail.capabilities;
    qDebug().noquote() << "----- base info -----";
    qDebug().noquote() << "DevicePath: " + detail.devicePath;
    qDebug().noquote() << QString::asprintf("VendorID: 0x%x", unsigned(detail.vendorId));
    qDebug().noquote() << QString::asprintf("ProductID: 0x%x", unsigned(detail.productId));
    qDebug().noquote() << QStringLiteral("VersionNumber: %1").arg(detail.versionNumber);
    qDebug().noquote() << "DeviceName: " + detail.productName;
    qDebug().noquote() << "----- capAbilities -----";
    qDebug().noquote() << QString::asprintf("Usage: 0x%x", unsigned(caps.usage));
    qDebug().noquote() << QString::asprintf("UsagePage: 0x%x", unsigned(caps.usagePage));
    qDebug().noquote() << QStringLiteral("Feature report: %1").arg(caps.numberFeatureValueCaps);
    qDebug().noquote() << QStringLiteral("NumberFeatureValueCaps: %1").arg(caps.numberFeatureValueCaps);
    qDebug().noquote() << QStringLiteral("FeatureReportByteLength: %1").arg(caps.featureReportByteLength);
    qDebug().noquote() << QStringLiteral("NumberInputValueCaps: %1").arg(caps.numberInputValueCaps);
    qDebug().noquote() << QStringLiteral("InputReportByteLength: %1").arg(caps.inputReportByteLength);
    qDebug().noquote() << QStringLiteral("NumberOutputValueCaps: %1").arg(caps.numberOutputValueCaps);
    qDebug().noquote() << QStringLiteral("OutputReportByteLength: %1").arg(caps.outputReportByteLength);
    // The value-capability list follows the base record, so one call shows the whole interface.
    printValueCaps(detail);
}

void printValueCaps(const KHidDetail& detail)
{
    qDebug().noquote() << QStringLiteral("----- capAbilities Value ----- capAbilitiesValue count: %1")
                              .arg(detail.featureValueCaps.size());
    // Only the report id of each stored value capability is shown, for at most the ten entries
    // getHidDetail kept.
    for (const HidValueCaps& value : detail.featureValueCaps)
        qDebug().noquote() << QStringLiteral("ReportID: %1").arg(value.reportId);
    qDebug().noquote() << "\n";
}

} // namespace KHID
