/*
 * Drives the image mouse. Opening creates and opens a channel; then the whole configuration image
 * is read on the pool and the startup light mode is written back, while the GUI thread waits in an
 * event loop with a deadline. A read is one request report answered by one input report. A write
 * is two pages, each followed by a one-byte acknowledgement, all under the shared communication
 * mutex. The object's image, the DPI stage byte saved at read time and the read flag live under
 * m_stateLock, which is taken only around copies. setLightModel edits a copy and commits it
 * through the same path that writeData uses.
 */
#include "devices/mouse/featurereport/HDeviceKinloch_Hollis.h"

#include "common/DeviceIds.h"
#include "devices/mouse/featurereport/DunmorProtocol.h"
#include "devices/shared/TwoPageImage.h"
#include "hid/HCommunicateManager.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/sys/PlatformTime.h"

#include "common/LoopDeadline.h"

#include <QDebug>
#include <QEventLoop>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>

#include <memory>

using namespace KinlochHollis;
using namespace TwoPage;

namespace {

// How long opening waits for its first read and write before giving up on them.
constexpr int kStartupTimeoutMs = 10000;

} // namespace

HDeviceKinloch_Hollis::HDeviceKinloch_Hollis(QObject* parent)
    : KBaseDevice(parent)
    , m_pid(DeviceIds::kKinlochHollis)
    , m_image(kImageSize, '\0')
{
}

HDeviceKinloch_Hollis::~HDeviceKinloch_Hollis() = default;

QJsonObject* HDeviceKinloch_Hollis::getLayout()
{
    return &m_layout;
}

QByteArray HDeviceKinloch_Hollis::image() const
{
    QMutexLocker lock(&m_stateLock);
    return m_image;
}

// --- opening --------------------------------------------------------------------------------------------------

bool HDeviceKinloch_Hollis::initDevice()
{
    {
        MouseOperation op(m_session);
        // When the operation lock is taken by another caller, an already open channel still counts
        // as opened.
        if (!op.isHeld()) {
            if (m_channel && m_channel->isOpened())
                return opened = true;
            qWarning() << "[ERROR] init device: the device is busy, try again";
            return false;
        }
        // The operation is released when this block ends, before runStartup, so the pool work is
        // free to take it again in readFile and setLightModel.
        opened = openChannel();
    }
    qDebug() << "[INFO] Kinloch_Hollis -> init device" << opened;
    // The startup result does not change the return value: opening succeeds even if the first read
    // or write fails or times out.
    if (opened)
        runStartup();
    return opened;
}

bool HDeviceKinloch_Hollis::openChannel()
{
    if (m_channel)
        m_channel->deleteLater();
    m_channel = new KHID::KUSBDevice(this);
    KHID::KUSBDevice* channel = m_channel;
    // The lambda captures the new channel by value, so it opens this object even if m_channel is
    // replaced meanwhile.
    return openOffGuiThread({channel}, [this, channel] {
        return channel->openArriving(DeviceIds::kVendorId, m_pid, kUsage, kUsagePage, quint16(0));
    });
}

bool HDeviceKinloch_Hollis::runStartup()
{
    // The read and the light mode it is opened in run on the pool like every other exchange; the GUI thread
    // keeps its events flowing meanwhile, for a bounded time, and the object may be deleted under the loop.
    struct Outcome {
        bool done = false;
        bool ok = false;
    };
    // The shared Outcome outlives this frame, so a callback that arrives after the deadline still
    // writes to live memory. The QPointer guard makes its quit do nothing once the loop is gone.
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    // self becomes null if the object is deleted while the loop runs, and the result is then
    // false.
    QPointer<HDeviceKinloch_Hollis> self(this);
    work.run(
        [this] {
            // Without an image read nothing is written.
            return readFile() && setLightModel(kStartupLightMode, 0);
        },
        [outcome, guard](bool ok) {
            outcome->done = true;
            outcome->ok = ok;
            if (guard)
                guard->quit();
        });
    // A quit that happens before exec does not end a later exec. So if the callback has already
    // run, the loop is skipped instead of waiting for the whole deadline.
    if (!outcome->done) {
        execWithDeadline(loop, kStartupTimeoutMs);
    }
    // Returns false on timeout (done still unset), on deletion, or when the read or the light
    // write failed.
    return self && outcome->done && outcome->ok;
}

int HDeviceKinloch_Hollis::getFwVersion()
{
    // The channel is replaced only under the operation lock.
    MouseOperation op(m_session);
    // Returns 0 while another operation holds the lock or no channel exists.
    const quint16 version = op.isHeld() && m_channel ? m_channel->deviceDetail().versionNumber : 0;
    qDebug() << "Kinloch_Hollis pid:" << m_pid << "vid:" << DeviceIds::kVendorId << "version:" << version;
    return version;
}

// --- the image ------------------------------------------------------------------------------------------------

bool HDeviceKinloch_Hollis::writeReport(const QByteArray& report)
{
    KHID::DWORD written = 0;
    // A short write counts as a failure.
    return m_channel->writeData(reinterpret_cast<const quint8*>(report.constData()), quint32(report.size()), &written)
        && written == KHID::DWORD(report.size());
}

bool HDeviceKinloch_Hollis::readReport(int size, QByteArray* report)
{
    // A read takes one input report, so the buffer holds the collection's whole report.
    const int length = qMax(size, int(m_channel->deviceDetail().capabilities.inputReportByteLength));
    if (length <= 0 || length > int(KHID::KUSBDevice::kBufferSize))
        return false;
    QByteArray buffer(length, '\0');
    KHID::DWORD got = 0;
    // Fewer bytes than size fail the read; only the first size bytes are kept.
    if (!m_channel->readData(reinterpret_cast<quint8*>(buffer.data()), quint32(buffer.size()), &got, kReadTimeoutMs)
        || int(got) < size)
        return false;
    *report = buffer.left(size);
    return true;
}

bool HDeviceKinloch_Hollis::readFile()
{
    MouseOperation op(m_session);
    // readImageLocked expects the operation lock to be held already; readFile takes it.
    return op.isHeld() && readImageLocked();
}

bool HDeviceKinloch_Hollis::readImageLocked()
{
    if (!opened || !m_channel || !m_channel->isOpened())
        return false;
    // The request is zero-padded to kRequestSize after the bytes of kReadRequest.
    QByteArray request(kRequestSize, '\0');
    for (int i = 0; i < int(sizeof(kReadRequest)); ++i)
        request[i] = char(kReadRequest[i]);
    QByteArray read;
    {
        // The shared mutex covers both the request and its answer, so no other exchange's reports
        // come between them.
        QMutexLocker exchange(HCommunicateManager::instance()->getMutex());
        const bool written = writeReport(request);
        qDebug() << "[Info] write file:" << written;
        if (!written)
            return false;
        Platform::sleepMs(kPacingMs);
        const bool ok = readReport(kImageReadSize, &read);
        qDebug() << "[Info] read file 1" << ok;
        if (!ok)
            return false;
    }
    // The copy and flags change only after a full read; a failed read leaves the previous image
    // and m_imageRead as they were.
    QMutexLocker lock(&m_stateLock);
    m_image = read;
    // The DPI stage byte is saved here so that commitImage can put it back when it rewrites key
    // entry 9.
    m_savedDpiStage = quint8(m_image.at(kDpiStageByte));
    m_imageRead = true;
    return true;
}

bool HDeviceKinloch_Hollis::writeData()
{
    MouseOperation op(m_session);
    return op.isHeld() && commitImage(image());
}

// next is a value copy, so its edits reach m_image only after both pages are acknowledged.
bool HDeviceKinloch_Hollis::commitImage(QByteArray next)
{
    {
        QMutexLocker lock(&m_stateLock);
        if (!m_imageRead) {
            qDebug() << "[ERROR] Kinloch_Hollis: no image has been read, nothing is written";
            return false;
        }
        // Both direction bytes are set to the write value on every commit.
        next[kDirection1Byte] = char(kDirectionWrite);
        next[kDirection2Byte] = char(kDirectionWrite);
        // When the flag byte holds kFlagRewriteEntry9, key entry 9 is overwritten, the saved DPI
        // stage is restored and the flag becomes kFlagWritten. The stored copy then carries
        // kFlagWritten, so later commits do not repeat this.
        if (quint8(next.at(kWriteFlagByte)) == kFlagRewriteEntry9) {
            for (int i = 0; i < int(sizeof(kKeyEntry9Fire)); ++i)
                next[kKeyEntry9Byte + i] = char(kKeyEntry9Fire[i]);
            next[kDpiStageByte] = char(m_savedDpiStage);
            next[kWriteFlagByte] = char(kFlagWritten);
        }
    }
    // This check runs after the state lock is released, so the lock is never held across I/O.
    if (!opened || !m_channel || !m_channel->isOpened())
        return false;
    {
        QMutexLocker exchange(HCommunicateManager::instance()->getMutex());
        QByteArray ack;
        Platform::sleepMs(kPacingMs);
        if (!writeReport(next.left(kPageSize))) {
            qDebug() << "[ERROR] writeData1";
            return false;
        }
        Platform::sleepMs(kPacingMs);
        // Each page must be answered by a report of at least one byte; its content is not checked.
        if (!readReport(1, &ack))
            return false;
        Platform::sleepMs(kPacingMs);
        if (!writeReport(next.mid(kPageSize, kPageSize))) {
            qDebug() << "[ERROR] writeData2";
            return false;
        }
        Platform::sleepMs(kPacingMs);
        if (!readReport(1, &ack))
            return false;
    }
    // On any failure above the object keeps its previous copy.
    QMutexLocker lock(&m_stateLock);
    m_image = next;
    return true;
}

bool HDeviceKinloch_Hollis::setLightModel(const int& mode, int)
{
    // The mode is stored in one byte, so values outside 0 to 0xFF are refused before the lock is
    // taken.
    if (mode < 0 || mode > 0xFF)
        return false;
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    QByteArray next = image();
    // Only modes that have an entry in kLightAttribute change the attribute byte; other modes
    // leave it as read.
    if (mode < int(sizeof(kLightAttribute) / sizeof(kLightAttribute[0])))
        next[kLightAttributeByte] = char(kLightAttribute[mode]);
    // Mode 1 forces full brightness. Any other mode keeps the stored brightness unless, read as a
    // signed byte, it is zero or negative. For example, 0x90 reads as -112 and is replaced by
    // kBrightnessDefault.
    if (mode == 1)
        next[kLightBrightnessByte] = char(kBrightnessFull);
    else if (qint8(next.at(kLightBrightnessByte)) <= 0)
        next[kLightBrightnessByte] = char(kBrightnessDefault);
    // The speed byte is always replaced: kSpeedStill for mode 6, kSpeedDefault otherwise.
    next[kLightSpeedByte] = char(mode == 6 ? kSpeedStill : kSpeedDefault);
    next[kLightModeByte] = char(mode);
    return commitImage(next);
}
