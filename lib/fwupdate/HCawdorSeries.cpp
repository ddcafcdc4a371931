/*
 * Runs a firmware update for wired Cawdor mice, usually on a worker thread. startUpdate checks the
 * model, replaces the progress window, connects the progress signals to it and starts an
 * UpdateThread whose run() calls refresh. refresh loads and checks the image, enters the
 * bootloader, transfers with progress callbacks, always asks the bootloader to run the
 * application, closes the device and emits one result. The IspTransfer reaches the mouse through
 * writeReport and readReport, which this class implements as its channel. waitForEnd joins and
 * deletes the worker, and the destructor depends on it.
 */
#include "HCawdorSeries.h"

#include "HProcessBar.h"
#include "ModelPidMap.h"

#include "common/DeviceIds.h"
#include "platform/sys/PlatformTime.h"

#include <QDebug>

namespace {

// The mouse's application-mode interface, opened only to send the enter-bootloader report.
constexpr quint16 kApplicationUsage = 14;
constexpr quint16 kApplicationUsagePage = 0xFF00;

// Log texts the transfer uses for each outcome, handed to it once at construction.
IspTransfer::Messages messages()
{
    IspTransfer::Messages m;
    m.fileMissing = QStringLiteral("file not exists!!!");
    m.fileUnreadable = QStringLiteral("file open error!!!");
    m.fileTooBig = QStringLiteral("File to big!!!");
    m.writeFailed = QStringLiteral("writeData error!");
    m.readFailed = QStringLiteral("readData error!");
    m.sizeError = QStringLiteral("error size");
    m.numberMismatch = QStringLiteral("curPacketNo != lcksum");
    m.checksumError = QStringLiteral("Checksum error!!");
    m.syncOk = QStringLiteral("send sync packno cmd OK");
    m.syncFailed = QStringLiteral("send sync packno cmd fail");
    m.resend = QStringLiteral("resend this packet");
    m.resendWriteFailed = QStringLiteral("resend packet error");
    m.rereadFailed = QStringLiteral("reRead packet error");
    m.replyFailed = QStringLiteral("readData fail");
    return m;
}

// The thread one update runs on.
class UpdateThread : public QThread
{
public:
    // Holds a raw updater pointer, so the updater must outlive the thread; the destructor's
    // waitForEnd ensures this.
    UpdateThread(HCawdorSeries* updater, int pid) : m_updater(updater), m_pid(pid) {}

protected:
    // refresh's return value is dropped: the result reaches the GUI only through
    // sig_fwUpdateRequest.
    void run() override { m_updater->refresh(m_pid); }

private:
    HCawdorSeries* m_updater;
    int m_pid;
};

const QString kFailure = QStringLiteral("CawdorSeries refresh error!");
// The image could not be read or is none: the file is at fault, not the mouse.
const QString kFileFailure = QStringLiteral("CawdorSeries firmware file error!");

} // namespace

HCawdorSeries::HCawdorSeries(QObject* parent)
    : HBaseDevice(parent)
    , m_device(new KHID::KUSBDevice(this))
    , m_transfer(this, messages())
{
}

HCawdorSeries::~HCawdorSeries()
{
    // With the default ULONG_MAX this blocks until the worker finishes, so the worker never calls
    // into a destroyed updater.
    waitForEnd();
    // The QPointer is null if the window was already deleted elsewhere, and deleting null does
    // nothing.
    delete m_window.data();
}

bool HCawdorSeries::waitForEnd(unsigned long ms)
{
    if (!m_worker)
        return true;
    // On timeout the worker is kept, so a later call can wait again.
    if (!m_worker->wait(ms))
        return false;
    delete m_worker;
    m_worker = nullptr;
    return true;
}

bool HCawdorSeries::startUpdate(int* pid, QString fileName)
{
    Q_UNUSED(fileName)
    const int id = pid ? *pid : 0;
    if (ModelPidMap::isWireless(id)) {
        emit sig_fwUpdateRequest(2, QStringLiteral("wireless cannot perform firmware upgrade!!!"));
        return false;
    }
    // One update at a time: the channel is the running update's.
    if (m_worker && m_worker->isRunning()) {
        qDebug() << "[Error] an update is running already";
        return false;
    }
    // Reaps a finished earlier worker before m_worker is overwritten; otherwise that thread object
    // would leak.
    waitForEnd();
    m_pid = id;
    // Deleting the old window also removes its connections, so each update's signals reach only
    // its own window.
    delete m_window.data();
    m_window = new HProcessBar;
    // These signals are emitted on the worker thread; Qt queues them to the window on the GUI
    // thread.
    connect(this, &HCawdorSeries::sig_Flag, m_window.data(), &HProcessBar::showWindow);
    connect(this, &HCawdorSeries::sig_Title, m_window.data(), &HProcessBar::getTitle);
    connect(this, &HCawdorSeries::sig_ProgressValue, m_window.data(), &HProcessBar::getProgress);
    emit sig_Flag();
    m_window->show();
    emit sig_Title(tr("Cawdor series flash firmware"));
    // The transfer takes its time (seconds of waits for the bootloader, then the image packet by packet): the
    // GUI thread stays free to draw the window and carry the reports.
    m_worker = new UpdateThread(this, m_pid);
    m_worker->setObjectName(QStringLiteral("cawdor update"));
    m_worker->start();
    return true;
}

void HCawdorSeries::startWork()
{
    // Runs the whole update on the thread executing this slot and blocks it until done.
    refresh(m_pid);
}

bool HCawdorSeries::refresh(int pid)
{
    // The wired models this updater flashes, by their catalogue rows.
    const DeviceIds::Model* model = DeviceIds::find(pid);
    // Unknown, wireless or non-Cawdor models fail silently, with no sig_fwUpdateRequest emitted.
    if (!model || model->link != DeviceIds::Link::Wired || model->firmware.updater != DeviceIds::Updater::Cawdor)
        return false;

    // The file is read and checked before the mouse leaves its application: a file that cannot be flashed
    // leaves the mouse as it was.
    const QString path = firmwarePath().isEmpty()
        ? programFolder() + QStringLiteral("/Update/Local") + QLatin1Char('/') + QLatin1String(model->firmwareName())
              + QStringLiteral("/Nuc123.bin")
        : firmwarePath() + QStringLiteral("/Nuc123.bin");
    qDebug() << "path:" << path;
    if (!m_transfer.loadImage(path)) {
        qDebug() << "get fileinfo error!!!";
        qDebug() << "updateFwFile error!";
        emit sig_fwUpdateRequest(2, kFileFailure);
        return false;
    }

    // enterUpdateMode may leave the device open on failure, hence the close.
    if (!enterUpdateMode(pid)) {
        qDebug() << "enterBootLoad error!";
        m_device->close();
        emit sig_fwUpdateRequest(2, kFailure);
        return false;
    }
    // true selects the APROM (application) area.
    const bool flashed = updateFwFile(true);
    if (!flashed)
        qDebug() << "updateFwFile error!";
    // Whatever the transfer did, the bootloader is told to run the application: a mouse is never left waiting
    // in its bootloader.
    if (!m_transfer.runApplication())
        qDebug() << "run appom error!";
    if (m_device->isOpened())
        m_device->close();
    if (!flashed) {
        emit sig_fwUpdateRequest(2, kFailure);
        return false;
    }
    Platform::sleepMs(2000);
    emit sig_fwUpdateRequest(0, QStringLiteral("CawdorSeries refresh success!"));
    emit finished();
    return true;
}

bool HCawdorSeries::openBootloader()
{
    return m_device->initDevice(DeviceIds::kVendorId, DeviceIds::kHidBootloader, 0, kBootloaderUsagePage,
                                quint16(0));
}

bool HCawdorSeries::enterUpdateMode(int pid)
{
    // A mouse already in its bootloader is found first and skips the switch; three quick tries, no
    // delay.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (openBootloader()) {
            qDebug() << "enterUpdateMode";
            return m_device->writeHandle() != KHID::INVALID_HANDLE_VALUE;
        }
    }

    bool opened = false;
    // Up to three opens of the application interface, 100 ms apart, with no wait after the last.
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        opened = m_device->initDevice(DeviceIds::kVendorId, quint16(pid), kApplicationUsage, kApplicationUsagePage,
                                      quint16(0));
        if (!opened && attempt < 2)
            Platform::sleepMs(100);
    }
    if (!opened || m_device->writeHandle() == KHID::INVALID_HANDLE_VALUE)
        return false;

    // Only the ID and command bytes are set; the rest of the report is zero.
    quint8 report[Isp::kEnterBootloaderSize] = {Isp::kEnterBootloaderId, Isp::kEnterBootloaderCommand};
    KHID::DWORD written = 0;
    const bool sent = m_device->writeData(report, sizeof report, &written);
    // Closed before the mouse drops its application interface to restart as bootloader.
    m_device->close();
    if (!sent)
        return false;
    Platform::sleepMs(3000);

    // At most 3 + 5 × 2 = 13 seconds of waiting before giving up.
    for (int poll = 0; poll < 5; ++poll) {
        Platform::sleepMs(2000);
        if (openBootloader())
            break;
    }
    // If no attempt opened the bootloader, isOpened is false and the switch fails.
    return m_device->isOpened() && m_device->writeHandle() != KHID::INVALID_HANDLE_VALUE;
}

bool HCawdorSeries::updateFwFile(bool aprom)
{
    // The callback runs on the transfer's thread; both signals carry the same counts.
    return m_transfer.transfer(aprom, [this](int sent, int total) {
        emit sig_ProgressValue(sent, total);
        emit sig_fwUpdateProgress(sent, total);
    });
}

bool HCawdorSeries::writeReport(const quint8* report, int length)
{
    KHID::DWORD written = 0;
    // A short write counts as failure.
    return m_device->writeData(report, quint32(length), &written) && int(written) == length;
}

int HCawdorSeries::readReport(quint8* report, int capacity)
{
    KHID::DWORD read = 0;
    // -1 covers both a failed read and no reply within kReplyTimeoutMs.
    if (!m_device->readData(report, quint32(capacity), &read, kReplyTimeoutMs))
        return -1;
    return int(read);
}
