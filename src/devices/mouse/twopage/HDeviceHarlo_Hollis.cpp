/*
 * Runs a locked-dialect mouse on the Ulverd base. It uses a channel from the shared communication
 * manager, its own table A of DPI codes, and a reader thread for interrupt reports. Each report
 * updates the stage byte of the cached image and the current DPI, and counts the update so that a
 * write in flight keeps the newer stage. Opening keeps the mouse usable even when the first image
 * read fails.
 */
#include "devices/mouse/twopage/HDeviceHarlo_Hollis.h"

#include "common/DeviceIds.h"
#include "devices/mouse/twopage/UlverdProtocol.h"
#include "hid/FarrantInterruputRead.h"
#include "hid/HCommunicateManager.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/sys/PlatformTime.h"

#include <QDebug>
#include <QMutexLocker>
#include <QRegularExpression>

using namespace Ulverd;
using namespace TwoPage;

namespace {

// Steps from kDpiMin to kDpiMax by kDpiStep, mapping each value to its code with lockedTableACode.
DpiTable linearTableA()
{
    DpiTable table;
    for (int value = kDpiMin; value <= kDpiMax; value += kDpiStep)
        table.insert(value, lockedTableACode(value));
    return table;
}

} // namespace

HDeviceHarlo_Hollis::HDeviceHarlo_Hollis(QObject* parent)
    : HDeviceHarlo_Hollis(DeviceIds::kHarloHollis, parent)
{
}

HDeviceHarlo_Hollis::HDeviceHarlo_Hollis(quint16 pid, QObject* parent)
    : HDeviceUlverd(pid, Dialect::Locked, parent)
{
    // Replaces both tables the base constructor installed.
    setDpiTables(linearTableA(), dpiTable(kDpiTableB, false));
    m_readThread = new FarrantInterruputRead();
    connect(m_readThread, &FarrantInterruputRead::postMsg, this, &HDeviceHarlo_Hollis::onInterruptMessage);
    connect(m_readThread, &FarrantInterruputRead::sigData, this, &HDeviceHarlo_Hollis::onInterruptData);
    // startReader returns early when the thread already runs, so this signal and initDevice can
    // both call it.
    connect(this, &KBaseDevice::sigStartThread, this, &HDeviceHarlo_Hollis::startReader);
}

HDeviceHarlo_Hollis::~HDeviceHarlo_Hollis()
{
    // Stopped and joined before anything it reports into goes.
    if (m_readThread) {
        m_readThread->stop();
        delete m_readThread;
        m_readThread = nullptr;
    }
}

bool HDeviceHarlo_Hollis::initDevice()
{
    // initDevice is redone here rather than taken from the base, whose failed first read leaves
    // the device closed.
    opened = openForInit();
    // A first read that fails is shown (openWarning), but the mouse counts as opened; the reader starts in
    // every case.
    setOpenWarning(opened && !runStartupRead());
    startReader();
    return opened;
}

bool HDeviceHarlo_Hollis::openChannel()
{
    // The shared channel belongs to HCommunicateManager: an open again only closes it.
    if (m_channel && m_channel->isOpened())
        m_channel->close();
    // The manager hands out the channel for this device; it is not created or deleted here.
    m_channel = HCommunicateManager::instance()->getDevice(this);
    m_transport.setChannel(m_channel);
    KHID::KUSBDevice* channel = m_channel;
    // The open runs off the GUI thread and goes through the path part of the locked command
    // interface.
    return openOffGuiThread({channel}, [this, channel] {
        return channel->openArriving(DeviceIds::kVendorId, m_pid, kUsage, kUsagePage,
                                     QString::fromLatin1(kLockedCommandPathPart));
    });
}

bool HDeviceHarlo_Hollis::enterGameMode()
{
    // Entering game mode only rereads the image.
    return readData();
}

void HDeviceHarlo_Hollis::imageRead()
{
    const int stage = getDpiIndex();
    // A stage byte outside 0..kDpiStages - 1 leaves m_currentDpi unchanged.
    if (stage >= 0 && stage < kDpiStages)
        m_currentDpi = dpiCodeToValue(quint8(image().at(dpiCodeByte(stage))));
}

void HDeviceHarlo_Hollis::startReader()
{
    if (!m_readThread || m_readThread->isRunning())
        return;
    m_readThread->setPid(m_pid);
    m_readThread->start(QThread::InheritPriority);
}

void HDeviceHarlo_Hollis::onInterruptMessage(QString message)
{
    message.remove(QRegularExpression(QStringLiteral("\\s")));
    qDebug() << "InterruputRead:" << message;
}

void HDeviceHarlo_Hollis::onInterruptData(QString data)
{
    // A mouse left for another device: its stage is not the one of the device shown.
    if (isRemoved() || data.size() < kInterruptMinLength)
        return;
    // Stage numbers above kInterruptMaxStage are ignored.
    const int stage = data.at(kInterruptStageByte).unicode();
    if (stage > kInterruptMaxStage)
        return;
    // The DPI is two bytes, low byte first: bytes 0x20 and 0x03 give 32 + 3 × 256 = 800.
    const int dpi = (data.at(kInterruptDpiByte).unicode() & 0xFF) + 256 * (data.at(kInterruptDpiByte + 1).unicode() & 0xFF);
    {
        QMutexLocker lock(&m_stateLock);
        m_image[kDpiStageByte] = char(stage);
        // commitImage compares this counter before and after a write to see whether a stage report
        // arrived meanwhile.
        ++m_stageReports;
    }
    m_currentDpi = dpi;
    qDebug() << "mCurrentCpi:" << dpi;
    // The signal carries the stage index, not the DPI value.
    emit sigcurrentCPI(stage);
}
