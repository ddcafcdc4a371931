#pragma once

#include "hid/khid/KHidDetail.h"
#include "platform/hid/HidStatus.h"
#include "platform/hid/HidTypes.h"

#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace KHID {

class HidEventWatch;

// One opened HID interface: a write handle, a read handle, the interface's record and two fixed staging
// buffers. Takes no lock of its own for transfers: callers serialise transactions on a shared channel.
//
// Every report goes at its own id's length (the id byte and the report's bytes, as the descriptor gives it),
// not at the interface's largest: hidraw hands the count to the device unchanged. Each transfer keeps the
// system's reason when it fails (lastStatus): a failure is logged with it and noted for the user's tip, and
// once the device is gone (ENODEV, EIO) every later transfer fails at once, without reaching the system,
// until the channel is closed or opened again.
//
// Threads: the transfers on the thread that holds the channel; lastStatus, isGone and the failure note from
// any thread.
class KUSBDevice : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 kBufferSize = 2048;

    explicit KUSBDevice(QObject* parent = nullptr);
    ~KUSBDevice() override;

    // Finds the first interface with these ids, usage and usage page, and, when featureReportLength is not
    // 0, that feature report length; then opens it.
    bool initDevice(quint16 vendorId, quint16 productId, quint16 usage, quint16 usagePage,
                    quint16 featureReportLength);
    // The same, for the first interface whose path contains pathPart (case-sensitive).
    bool initDevice(quint16 vendorId, quint16 productId, quint16 usage, quint16 usagePage,
                    const QString& pathPart);

    // The same, for a device that is arriving: its interface may not be there yet (a device's interfaces
    // appear one after the other) or the system may not yet have set its node up (udev gives the user's
    // access last). Then the open waits for the system's next device event and tries again, never on a clock,
    // for at most arrivalWaitMs(). A node the system has set up that refuses the open (no access, a device
    // error), or a device none of whose interfaces is present, ends it at once: waiting would change nothing.
    // Blocks the calling thread, so not for the GUI thread (KBaseDevice::openOffGuiThread).
    bool openArriving(quint16 vendorId, quint16 productId, quint16 usage, quint16 usagePage,
                      quint16 featureReportLength);
    bool openArriving(quint16 vendorId, quint16 productId, quint16 usage, quint16 usagePage,
                      const QString& pathPart);
    // How long an arriving interface is waited for; tests shorten it.
    static constexpr int kArrivalWaitMs = 10000;
    static int arrivalWaitMs();
    static void setArrivalWaitMs(int ms);
    // Ends the wait of an openArriving in progress on this channel at once (it fails); nothing when none waits.
    // Any thread.
    void cancelArriving();

    bool open();
    bool close();

    // Feature report of the interface's report id: payload of 1 to R-1 bytes (R = that report's length),
    // zeros up to R.
    bool sendFeature(const BYTE* payload, quint32 length);
    // Reads the interface's feature report and copies F-1 bytes (F = the interface's feature report length):
    // the report without its id, zeros after a report shorter than F. False when outSize is smaller.
    bool readFeature(BYTE* out, quint32 outSize);
    bool sendFeature(const BYTE& reportId, const BYTE* payload, quint32 length);
    // Reads the feature report reportId and copies F bytes, id byte first, zeros after a shorter report;
    // false when outSize is smaller than F.
    bool readFeature(const BYTE& reportId, BYTE* out, quint32 outSize);

    bool writeData(const BYTE* buffer, quint32 length, DWORD* written);
    bool readData(BYTE* buffer, quint32 length, DWORD* read, int timeoutMs = -1);

    // Output report: id, payload of at most R-1 bytes, zero tail up to R (R = that report's length).
    bool sendOutputReport(const BYTE& reportId, const BYTE* payload, quint32 length);
    // Input report reportId, id byte included, zeros after it up to the interface's input report length;
    // copies at most length bytes of that to out.
    bool readInputReport(const BYTE& reportId, BYTE* out, quint32 length);

    // Interface report id, then length payload bytes (at most kBufferSize - 1), as one raw write or read.
    bool writeReportWithId(const BYTE* payload, quint32 length, DWORD* written);
    bool readReportWithId(BYTE* out, quint32 length, DWORD* read);
    // Runs of reports of chunk + 1 bytes (id, then chunk bytes); refused when the run does not fit the
    // receive buffer it is staged in.
    bool writeReportChunks(const BYTE* payload, quint32 total, quint32 chunk);
    bool readReportChunks(BYTE* out, quint32 chunk, quint32 count);

    bool setDeviceDetail(const KHidDetail& detail);
    KHidDetail deviceDetail() const;
    HANDLE writeHandle() const;
    HANDLE readHandle() const;
    bool isOpened() const;
    // Whether a channel of this process holds the interface at path open. Any thread.
    static bool isPathOpen(const QString& path);
    void printDeviceDetail() const;

    // The length of report id of a kind on this interface, id byte included; 0 when it has no such report.
    quint32 reportLength(HidReportKind kind, quint8 id) const;
    // The outcome of the channel's last transfer; success before the first.
    HidStatus lastStatus() const;
    // A transfer found the device gone; nothing reaches it any more.
    bool isGone() const { return m_gone.load(); }

    // The last request of any channel that failed, for the user: which interface, what was asked and why it
    // failed. Taking it clears it; a later successful transfer of the same channel clears it too, so what is
    // taken belongs to the operation that just failed. Reads without a time-out (interrupt readers) are no
    // requests and leave it alone.
    struct Failure {
        QString path;
        QString operation;
        HidStatus status;
    };
    static Failure takeLastFailure();
    // The reason of a failed transfer as the user is told it.
    static QString failureText(const HidStatus& status);

private:
    enum class Operation { SetFeature, GetFeature, OutputReport, GetInputReport, Write, Read };

    bool initDeviceMatching(const std::function<bool(const KHidDetail&)>& matches);
    // The first present interface that matches, into m_detail; false when none does.
    bool findInterface(const std::function<bool(const KHidDetail&)>& matches);
    bool openArrivingMatching(quint16 vendorId, quint16 productId,
                              const std::function<bool(const KHidDetail&)>& matches);
    enum class Attempt { Opened, Wait, Refused };
    Attempt tryArriving(quint16 vendorId, quint16 productId, const std::function<bool(const KHidDetail&)>& matches);
    // Runs one transfer unless the device is gone, and settles its outcome (see the class comment).
    // A read that polls (timeout 0) and finds nothing, or is cancelled, is no failure worth reporting.
    bool transfer(Operation operation, quint8 reportId, const std::function<bool()>& call, int timeoutMs = -1);
    // Refuses a transfer without trying it, for the reason error.
    bool refuse(int error);
    // Asks for report id of a kind (feature or input) into the receive buffer at the report's own length,
    // zeros behind it up to span bytes (the interface's length, as callers read it).
    bool requestReport(HidReportKind kind, quint8 id, quint32 span);
    // Refuses a report the interface does not have (its descriptor gives it no length), and says so.
    bool noSuchReport(HidReportKind kind, quint8 id);
    void setStatus(const HidStatus& status);

    KHidDetail m_detail;
    HANDLE m_writeHandle = INVALID_HANDLE_VALUE;
    HANDLE m_readHandle = INVALID_HANDLE_VALUE;
    BYTE m_sendBuffer[kBufferSize];
    BYTE m_receiveBuffer[kBufferSize];
    bool m_opened = false;
    std::atomic<bool> m_gone{false};
    mutable QMutex m_statusMutex;
    HidStatus m_lastStatus;
    // The event watch of an openArriving in progress (under m_statusMutex).
    std::shared_ptr<HidEventWatch> m_arrivalWatch;
};

} // namespace KHID
