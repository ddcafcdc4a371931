/*
 * Drives one register keyboard. It opens the command channel through the shared manager, reads and
 * writes the light, speed, brightness and key tables through the transport, and turns interrupt
 * reports from a reader thread into state signals. Every channel operation holds the operation
 * lock. The cached config image and the macro slot map sit under a separate state lock, so copying
 * them never waits for a transfer. The reader starts only after a successful open. A start that
 * arrives while the old run is still ending is deferred, and onReaderFinished carries it out.
 */
#include "devices/keyboard/FDeviceQuenby_8a.h"

#include "common/DeviceIds.h"
#include "devices/LayoutDocument.h"
#include "devices/keyboard/Quenby8aKeyCodec.h"
#include "devices/keyboard/Quenby8aKeyTable.h"
#include "devices/keyboard/Quenby8aMacroRecord.h"
#include "devices/keyboard/Quenby8aProtocol.h"
#include "hid/HCommunicateManager.h"
#include "hid/Quenby_8aInterruputRead.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/sys/PlatformTime.h"

#include "common/LoopDeadline.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

using namespace Quenby8a;

namespace {

// How long opening waits for its first register read before giving up on it.
constexpr int kInitReadTimeoutMs = 10000;

} // namespace

// Delegates with the wired keyboard's pid and the default slot count.
FDeviceQuenby_8a::FDeviceQuenby_8a(QObject* parent)
    : FDeviceQuenby_8a(DeviceIds::kKeyboardWired, kMacroSlots, parent)
{
}

FDeviceQuenby_8a::FDeviceQuenby_8a(int pid, int macroSlots, QObject* parent)
    : KBaseDevice(parent)
    , m_layoutPath(DeviceIds::layoutPath(pid).isEmpty() ? DeviceIds::layoutPath(DeviceIds::kKeyboardWired)
                                                        : DeviceIds::layoutPath(pid))
    , m_pid(pid)
    , m_address(kAddressByte)
    , m_delay(kPacingDelayMs)
{
    m_transport.setAddressByte(m_address);
    m_transport.setPacingDelay(m_delay);
    // Slots 0 to macroSlots-1 each start at -1; macroSlots() hands out copies of this map.
    for (int slot = 0; slot < macroSlots; ++slot)
        m_macroSlots.insert(slot, -1);

    m_layout = LayoutDocument::read(m_layoutPath);

    m_readThread = new Quenby_8aInterruputRead();
    connect(m_readThread, &Quenby_8aInterruputRead::sigData, this, &FDeviceQuenby_8a::onInterruptData);
    // onReaderFinished carries out a start that startReader had to defer.
    connect(m_readThread, &QThread::finished, this, &FDeviceQuenby_8a::onReaderFinished);
}

FDeviceQuenby_8a::~FDeviceQuenby_8a()
{
    if (m_readThread) {
        // Stops the reader cooperatively and joins it; the thread object frees its own channel.
        m_readThread->stop();
        delete m_readThread;
        m_readThread = nullptr;
        qDebug() << "mReadThread:" << static_cast<void*>(m_readThread);
    }
}

// --- opening ------------------------------------------------------------------------------------------------

bool FDeviceQuenby_8a::initDevice()
{
    // Every operation that touches the channel holds the operation lock on its pool thread, so the channel
    // may be closed and reopened only while that lock is free. The GUI thread never waits for it: with work
    // in flight an open channel is kept as it is (the start-up read below then tells whether it still
    // reaches the keyboard), and a channel that was never opened cannot be opened now.
    if (!m_operationLock.tryLock()) {
        if (!m_channel || !m_channel->isOpened()) {
            qWarning() << "[ERROR] init device: the device is busy, try again";
            return false;
        }
        qDebug() << "[INFO] init device: work in flight, the open channel is kept";
        opened = true;
    } else {
        // The channel is reopened only while the operation lock is held, so no operation is using
        // it. The lock is released before the start-up read, because readInitRegister takes the
        // same lock on the pool thread.
        const bool ok = openChannel();
        m_operationLock.unlock();
        opened = ok;
        qDebug() << "[INFO] init device" << opened;
        if (!opened)
            return false;
    }

    // The first register read runs on the pool like every other one; the GUI thread keeps its events
    // flowing meanwhile, but only for a bounded time.
    struct Outcome {
        bool done = false;
        int value = -1;
    };
    // The outcome is shared, and the loop is watched through a QPointer, because the callback may
    // run after a timeout, when this frame and its loop are gone.
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    work.run([this] { return readInitRegister(); },
             [outcome, guard](int value) {
                 outcome->done = true;
                 outcome->value = value;
                 if (guard)
                     guard->quit();
             });
    // If the callback has already run, the loop is not entered: a quit sent before exec would be
    // lost, and the wait would last the full deadline.
    if (!outcome->done) {
        execWithDeadline(loop, kInitReadTimeoutMs);
    }
    // A timeout and a failed read (-1) both leave the device closed. A mode register value below
    // the USB value reports mode 1.
    if (!outcome->done || outcome->value == -1)
        opened = false;
    else if (outcome->value < int(kUsbModeRegisterValue))
        emit sigCurrentModeChange(1);

    if (opened)
        startReader();
    return opened;
}

void FDeviceQuenby_8a::startReader()
{
    if (!m_readThread)
        return;
    // The pid is set before every start, so a restarted reader serves this model.
    m_readThread->setPid(m_pid);
    if (m_readThread->isRunning()) {
        // A running reader would ignore start(): it ends on its own after its device went away.
        m_readerRestartPending = true;
        return;
    }
    m_readThread->start(QThread::InheritPriority);
}

void FDeviceQuenby_8a::onReaderFinished()
{
    // exchange(false) consumes the flag, so one deferred start causes exactly one restart. A run
    // that ends without a pending start is left stopped.
    if (!m_readThread || !m_readerRestartPending.exchange(false))
        return;
    // A removed or closed device gets no restart.
    if (isRemoved() || !opened)
        return;
    // finished() is sent just before the thread ends; the wait is that last step.
    m_readThread->wait();
    m_readThread->start(QThread::InheritPriority);
}

bool FDeviceQuenby_8a::openChannel()
{
    // The channel belongs to HCommunicateManager: a reopen only closes it, the manager frees it with us.
    if (m_channel && m_channel->isOpened())
        m_channel->close();
    m_channel = HCommunicateManager::instance()->getDevice(this);
    // The transport receives the new channel and the manager's shared mutex before any exchange
    // can use them.
    m_transport.setChannel(m_channel);
    m_transport.setMutex(HCommunicateManager::instance()->getMutex());

    // The command interface may come a moment after the interface that announced the keyboard.
    KHID::KUSBDevice* channel = m_channel;
    // The open runs off the GUI thread. The lambda captures the channel pointer by value, so it
    // opens the channel fetched here even if m_channel changes meanwhile.
    return openOffGuiThread({channel}, [this, channel] {
        return channel->openArriving(DeviceIds::kVendorId, quint16(m_pid), kCommandUsage, kCommandUsagePage, 0);
    });
}

int FDeviceQuenby_8a::readInitRegister()
{
    // Reads one byte of the mode register and caches it in the mode-register slot of the image
    // header; returns -1 on failure.
    return readByteRegister(kRegModeRegister, 1, Quenby8aConfigImage::kHeaderModeRegister);
}

bool FDeviceQuenby_8a::enterGameMode()
{
    // False only without a reader thread. A reader that is still ending is restarted later through
    // the deferred flag.
    if (!m_readThread)
        return false;
    startReader();
    return true;
}

QJsonObject* FDeviceQuenby_8a::getLayout()
{
    return &m_layout;
}

int FDeviceQuenby_8a::getFwVersion()
{
    // The operation lock keeps the version read from interleaving with another operation on this
    // keyboard.
    QMutexLocker op(&m_operationLock);
    return m_transport.readVersion();
}

// --- register helpers ---------------------------------------------------------------------------------------

int FDeviceQuenby_8a::readByteRegister(quint32 address, int length, int headerIndex)
{
    // The transfer runs under the operation lock. The state lock is taken only to store the byte,
    // so a configImage copy waits at most for that store. Only the first byte is returned and
    // cached, whatever length was read.
    QMutexLocker op(&m_operationLock);
    const QByteArray data = m_transport.readRegister(address, length);
    if (data.isEmpty())
        return -1;
    const quint8 raw = quint8(data.at(0));
    QMutexLocker lock(&m_stateLock);
    m_image.setHeader(headerIndex, raw);
    return raw;
}

bool FDeviceQuenby_8a::writeByteRegister(quint32 address, quint8 value)
{
    // Takes no lock itself; the setters here call it with the operation lock already held.
    return m_transport.writeRegister(address, QByteArray(1, char(value)));
}

bool FDeviceQuenby_8a::writeRegisterPair(quint32 first, quint32 second, quint8 value)
{
    if (!writeByteRegister(first, value))
        return false;
    // The copy register is written one pacing delay after the first register. If the first write
    // fails, the copy is not touched.
    Platform::sleepMs(m_delay);
    return writeByteRegister(second, value);
}

bool FDeviceQuenby_8a::writeKeyTable(const QByteArray& table)
{
    // The whole key table goes out as one bulk write starting at kRegKeyTable.
    return m_transport.writeBulk(kRegKeyTable, table, QStringLiteral("[error]write keyFunction"));
}

bool FDeviceQuenby_8a::writeKeyBrightnessTable(const QByteArray& table)
{
    return m_transport.writeBulk(kRegKeyBrightness, table, QStringLiteral("[error]write keyFunction"));
}

// --- lights -------------------------------------------------------------------------------------------------

int FDeviceQuenby_8a::lightModeCount() const
{
    // Number of entries in the layout's light.lightMode array; 0 when the layout has no such
    // array.
    return m_layout.value(QStringLiteral("light")).toObject().value(QStringLiteral("lightMode")).toArray().size();
}

void FDeviceQuenby_8a::layoutRange(const char* minKey, const char* maxKey, int fallbackMin, int fallbackMax, int* lo,
                                   int* hi) const
{
    // Layout values can only narrow the fallback range. For example, a speedMax above kMaxSpeed is
    // cut to kMaxSpeed, and a missing or non-numeric value keeps the fallback.
    const QJsonObject light = m_layout.value(QStringLiteral("light")).toObject();
    const QJsonValue min = light.value(QLatin1String(minKey));
    const QJsonValue max = light.value(QLatin1String(maxKey));
    *lo = min.isDouble() ? qMax(fallbackMin, min.toInt()) : fallbackMin;
    *hi = max.isDouble() ? qMin(fallbackMax, max.toInt()) : fallbackMax;
}

bool FDeviceQuenby_8a::inLayoutRange(const char* minKey, const char* maxKey, int value, int fallbackMin,
                                     int fallbackMax) const
{
    int lo = 0, hi = 0;
    layoutRange(minKey, maxKey, fallbackMin, fallbackMax, &lo, &hi);
    return value >= lo && value <= hi;
}

bool FDeviceQuenby_8a::validLightMode(int mode) const
{
    const int count = lightModeCount();
    // For example, a layout with 10 light modes allows 0 to 9; a layout without the list allows 0
    // to 0xFE.
    return mode >= 0 && mode <= (count > 0 ? count - 1 : 0xFE);
}

bool FDeviceQuenby_8a::validLogoMode(int mode)
{
    // Any byte value is accepted; the layout is not consulted.
    return mode >= 0 && mode <= 0xFF;
}

bool FDeviceQuenby_8a::validSpeed(int speed) const
{
    // The device stores the speed inverted, so the range is 0..kMaxSpeed whatever the layout says.
    return inLayoutRange("speedMin", "speedMax", speed, 0, kMaxSpeed);
}

bool FDeviceQuenby_8a::validBrightness(int brightness) const
{
    return inLayoutRange("brightnessMin", "brightnessMax", brightness, 0, 0xFF);
}

void FDeviceQuenby_8a::keyLevelRange(int* min, int* max) const
{
    // The stored level must stay a byte: the layout's range (0..10) keeps it there.
    layoutRange("keyLightMin", "keyLightMax", 0, kMaxKeyLevel, min, max);
}

int FDeviceQuenby_8a::getLightModel(int zone)
{
    Q_UNUSED(zone);
    // The cached byte is the raw device value; the caller receives it translated to the
    // application's numbering.
    const int raw = readByteRegister(kRegLightMode, kLightModeReadLength, Quenby8aConfigImage::kHeaderLightMode);
    return raw < 0 ? -1 : lightModeFromDevice(quint8(raw));
}

int FDeviceQuenby_8a::getLightSpeed(int zone)
{
    Q_UNUSED(zone);
    const int raw = readByteRegister(kRegSpeed, 1, Quenby8aConfigImage::kHeaderSpeed);
    return raw < 0 ? -1 : speedFromDevice(quint8(raw));
}

int FDeviceQuenby_8a::getLightBrightness(int zone)
{
    Q_UNUSED(zone);
    return readByteRegister(kRegBrightness, 1, Quenby8aConfigImage::kHeaderBrightness);
}

int FDeviceQuenby_8a::getLogoLightMode(int zone)
{
    Q_UNUSED(zone);
    return readByteRegister(kRegLogoMode, 1, Quenby8aConfigImage::kHeaderLightMode);
}

bool FDeviceQuenby_8a::setLightModel(const int& mode, int zone)
{
    Q_UNUSED(zone);
    // Each setter checks its value before taking the operation lock, so an out-of-range value
    // fails without any transfer.
    if (!validLightMode(mode)) {
        qDebug() << "[Error] light mode out of range" << mode;
        return false;
    }
    QMutexLocker op(&m_operationLock);
    // Light mode, speed and brightness are each written to a register and then to its copy.
    return writeRegisterPair(kRegLightMode, kRegLightModeCopy, lightModeToDevice(mode));
}

bool FDeviceQuenby_8a::setLightSpeed(const int& speed, int zone)
{
    Q_UNUSED(zone);
    if (!validSpeed(speed)) {
        qDebug() << "[Error] light speed out of range" << speed;
        return false;
    }
    QMutexLocker op(&m_operationLock);
    return writeRegisterPair(kRegSpeed, kRegSpeedCopy, speedToDevice(speed));
}

bool FDeviceQuenby_8a::setLightBrightness(const int& brightness, int zone)
{
    Q_UNUSED(zone);
    if (!validBrightness(brightness)) {
        qDebug() << "[Error] light brightness out of range" << brightness;
        return false;
    }
    QMutexLocker op(&m_operationLock);
    return writeRegisterPair(kRegBrightness, kRegBrightnessCopy, quint8(brightness));
}

bool FDeviceQuenby_8a::setLogoLightMode(const int& mode, int zone)
{
    Q_UNUSED(zone);
    // The logo mode is a single register with no copy.
    if (!validLogoMode(mode))
        return false;
    QMutexLocker op(&m_operationLock);
    return writeByteRegister(kRegLogoMode, quint8(mode));
}

bool FDeviceQuenby_8a::setKeyBrightness(const KKey& key, const int& level)
{
    // A key with no position in the table fails at once.
    const int pos = positionOfKey(key);
    if (pos < 0)
        return false;
    int minLevel = 0, maxLevel = 0;
    keyLevelRange(&minLevel, &maxLevel);
    if (level < minLevel || level > maxLevel) {
        qDebug() << "[Error] key brightness out of range" << level;
        return false;
    }
    QMutexLocker op(&m_operationLock);
    // The address is the table base plus the key's position. The register receives the level in
    // device form, while the image keeps the level as the caller gave it.
    if (!writeByteRegister(kRegKeyBrightness + quint32(pos), keyLevelToDevice(level))) {
        qDebug() << "setKeyFunc: writeCmd error";
        return false;
    }
    QMutexLocker lock(&m_stateLock);
    // The cache changes only after the write succeeded.
    m_image.setKeyBrightness(pos, quint8(level));
    return true;
}

H_KEYLIGHT FDeviceQuenby_8a::getKeyBrightness()
{
    QByteArray table;
    {
        QMutexLocker op(&m_operationLock);
        table = m_transport.readBulk(kRegKeyBrightness, kKeyBrightnessSize);
    }
    // A failed or short read yields an empty map.
    if (table.size() != kKeyBrightnessSize) {
        qDebug() << "getKEY error";
        return H_KEYLIGHT();
    }
    H_KEYLIGHT result;
    for (int pos = 0; pos < kPositionCount; ++pos) {
        const int key = keyAtPosition(pos);
        // Empty positions and ISO keys are left out of the result.
        if (key == kEmptyPosition || isIsoKey(key))
            continue;
        FKeyLightModelItem item;
        item.setKey(key);
        item.setBrightness(keyLevelFromDevice(quint8(table.at(pos))));
        result.insert(KKey(key), item);
    }
    return result;
}

// --- interrupt reports --------------------------------------------------------------------------------------

void FDeviceQuenby_8a::onInterruptData(QString data)
{
    // A report shorter than the state report cannot be read safely.
    if (data.size() < int(sizeof(StateReport)))
        return;
    StateReport report;
    quint8* bytes = reinterpret_cast<quint8*>(&report);
    // The low byte of each character is one byte of the report.
    for (int i = 0; i < int(sizeof(StateReport)); ++i)
        bytes[i] = quint8(data.at(i).unicode() & 0xFF);
    // Reports with another id, or carrying the ignored marker, emit nothing.
    if (report.reportId != kStateReportId || report.ignored == kStateReportIgnored)
        return;

    int mode = lightModeFromDevice(report.lightMode);
    int brightness = report.brightness;
    int speed = speedFromDevice(report.speed);
    const int logo = report.logoMode;
    int currentMode = 0;
    // Any mode register value other than the USB one switches to the board's own light fields and
    // reports mode 1.
    if (report.modeRegister != kUsbModeRegisterValue) {
        currentMode = 1;
        mode = lightModeFromDevice(report.boardLightMode);
        brightness = report.boardBrightness;
        speed = speedFromDevice(report.boardSpeed);
    }
    // Both signals are emitted for every accepted report, whether or not anything changed.
    emit sigcurrentChange(mode, brightness, speed, logo);
    emit sigCurrentModeChange(currentMode);
    qDebug() << "getchange  " << " mode:" << mode << "  brightness:" << brightness << "  speed:" << speed
             << " logo" << logo << " currentMode:" << currentMode;
}

// --- key codes ----------------------------------------------------------------------------------------------

bool FDeviceQuenby_8a::transToByte(int function, quint8* out, const QVariant& a, const QVariant& b)
{
    KKeyCode code;
    // Fails for any function the codec cannot encode. Passing a null out only tests whether the
    // function can be encoded.
    if (!Quenby8aKeyCodec::encode(function, a.toInt(), b.toInt(), &code))
        return false;
    if (out) {
        const auto bytes = code.bytes();
        for (int i = 0; i < 4; ++i)
            out[i] = bytes[size_t(i)];
    }
    return true;
}

void FDeviceQuenby_8a::transToItem(KKeyModelItem& item, quint8 b0, quint8 b1, quint8 b2, quint8 b3)
{
    const quint8 bytes[4] = {b0, b1, b2, b3};
    // The type is decoded from all four bytes together; the four values keep the raw bytes, and
    // the text is cleared.
    item.setType(Quenby8aKeyCodec::decode(KKeyCode::fromBytes(bytes)), false);
    item.setValue1(b0, false);
    item.setValue2(b1, false);
    item.setValue3(b2, false);
    item.setValue4(b3, false);
    item.setTxt(QString(), false);
}

bool FDeviceQuenby_8a::isModifierFunction(int function)
{
    // The scope operator sends the call to the free function, not back to this member.
    return ::isModifierFunction(function);
}

bool FDeviceQuenby_8a::keyGapAfter(int key, int* count)
{
    return Quenby8a::keyGapAfter(key, count);
}

bool FDeviceQuenby_8a::hasHiddenKeyAfter(int key)
{
    return Quenby8a::hasHiddenKeyAfter(key);
}

QMap<int, int> FDeviceQuenby_8a::macroSlots() const
{
    QMutexLocker lock(&m_stateLock);
    // Returned as a copy made under the state lock, so a caller on another thread never sees the
    // map while it is changing.
    return m_macroSlots;
}

Quenby8aConfigImage FDeviceQuenby_8a::configImage() const
{
    // Copied under the state lock, like the slot map.
    QMutexLocker lock(&m_stateLock);
    return m_image;
}
