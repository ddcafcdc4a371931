/*
 * Drives one mouse of the register family: opening its HID channel, entering game mode, and
 * reading and writing its settings registers through the FarrantNordicTransport member. Opening
 * runs on the GUI thread, but the game-mode step runs on a worker pool while a bounded event loop
 * waits. An interrupt reader thread feeds battery, DPI and mode changes back to the GUI thread.
 * Each getter and setter first takes a MouseOperation on the shared session and returns -1, empty
 * or false when it cannot take it. Reads passed with mirror set are copied into m_image, a byte
 * image of the key table followed by the settings block, which configImage hands out under
 * m_imageLock.
 */
#include "devices/mouse/register/KDeviceFarrant_Nordic.h"

#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "devices/LayoutDocument.h"
#include "devices/mouse/register/FarrantNordicBattery.h"
#include "devices/mouse/register/FarrantNordicModels.h"
#include "devices/mouse/register/FarrantNordicProtocol.h"
#include "hid/FarrantInterruputRead.h"
#include "hid/HCommunicateManager.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/sys/PlatformTime.h"

#include "common/LoopDeadline.h"

#include <QDebug>
#include <QEventLoop>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace FarrantNordic;

namespace {

// Layout and open delay of the default model, used by the parameterless constructor.
const char* const kRootLayout = ":/common/newUI/Jarrow/JarrowLayout.json";
constexpr int kRootDelayMs = 200;

// Defaults of the settings block in the image, by register byte.
struct ImageDefault {
    // A register byte address; imageOffset maps it into m_image.
    quint32 reg;
    quint8 value;
};
// Written into the zero-filled image by the constructor, so that a mouse never read still yields a
// usable configuration.
constexpr ImageDefault kImageDefaults[] = {
    {kRegReportRate, 1},
    {kRegDpiIndex, 1},          // DPI stage
    {kRegDpiIndex + 1, 4},      // light mode
    {kRegPicTime, 3},
    {kRegZoneColour + 3, 0xFF},
    {kRegZoneColour + 7, 0xFF},
    {kRegZoneColour + 11, 0xFF},
};

// Maps a settings register to its byte in the image. It is only meaningful for reg >=
// kRegSettingsBase, since the unsigned difference would wrap below it; storeImage checks this
// first.
constexpr int imageOffset(quint32 reg)
{
    return kImageSettingsOffset + int(reg - kRegSettingsBase);
}
// Pins the layout at compile time: each register step of one is one image byte, so kRegDpiIndex
// lies 24 registers past kRegReportRate (663 - 639).
static_assert(imageOffset(kRegReportRate) == 639 && imageOffset(kRegDpiIndex) == 663
                  && imageOffset(kRegPicTime) == 691 && imageOffset(kRegZoneColour + 3) == 698,
              "the settings block starts at image byte 639");

// Light speed: the user's speed to the stored code and back (0 fastest).
int lightSpeedCode(int speed)
{
    // Speeds 0 and 1 both fall into bucket 1, and any other speed is halved: 4 -> bucket 2 -> code
    // 3, 6 -> bucket 3 -> default code 2, 10 -> bucket 5 -> code 0. Odd speeds round down, so 7
    // also gives code 2.
    const int t = (speed == 0 || speed == 1) ? 1 : speed / 2;
    switch (t) {
    case 1: return 4;
    case 2: return 3;
    case 4: return 1;
    case 5: return 0;
    default: return 2;
    }
}

// The inverse of lightSpeedCode for codes 0..4 (code 0 -> 10, code 4 -> 2). Any other code is
// returned unchanged, so a value the table does not know still reaches the caller.
int lightSpeedFromCode(int code)
{
    static constexpr int kSpeeds[] = {10, 8, 6, 4, 2};
    return code >= 0 && code < 5 ? kSpeeds[code] : code;
}

// Pause after each picture chunk, which gives the mouse time between separate write transactions.
constexpr int kPictureChunkPauseMs = 10;
// Largest DPI code that fits in a stage's two bytes.
constexpr quint32 kMaxStageCode = 0xFFFF;

} // namespace

// The default model: it is wired, with the root layout and the 200 ms delay.
KDeviceFarrant_Nordic::KDeviceFarrant_Nordic(QObject* parent)
    : KDeviceFarrant_Nordic(DeviceIds::kJarrowNordic, kAddressWired, kRootDelayMs, QLatin1String(kRootLayout), parent)
{
}

// Looks up the model row by pid for the address byte, delay and layout.
KDeviceFarrant_Nordic::KDeviceFarrant_Nordic(int pid, QObject* parent)
    : KDeviceFarrant_Nordic(pid, modelRow(pid)->address, modelRow(pid)->delayMs,
                            QLatin1String(modelRow(pid)->layoutPath), parent)
{
}

// Every constructor ends here. It builds the image, hands the address byte to the transport,
// creates the reader and loads the layout.
KDeviceFarrant_Nordic::KDeviceFarrant_Nordic(int pid, quint8 address, int delayMs, const QString& layoutPath,
                                             QObject* parent)
    : KBaseDevice(parent)
    , m_layoutPath(layoutPath)
    , m_pid(pid)
    , m_delay(delayMs)
    , m_image(kImageSize, '\0')
{
    // The defaults go into the settings block first; the root key table then fills image bytes
    // 0..kKeyTableSize, which is where storeImage keeps the key registers.
    for (const ImageDefault& d : kImageDefaults)
        m_image[imageOffset(d.reg)] = char(d.value);
    m_image.replace(0, kKeyTableSize, FarrantNordicKeyCodec::defaultTable(KeyLine::Root));
    m_transport.setAddressByte(address);

    // The reader is created here but only started by startReader, either on sigStartThread or
    // after the open steps.
    m_readThread = new FarrantInterruputRead();
    connect(this, &KBaseDevice::sigStartThread, this, &KDeviceFarrant_Nordic::startReader);
    connect(m_readThread, &KInterruptReadThread::postMsg, this, &KDeviceFarrant_Nordic::onReaderText);
    connect(m_readThread, &KInterruptReadThread::sigData, this, &KDeviceFarrant_Nordic::onReaderData);

    // The layout JSON also supplies the session's device name.
    m_layout = LayoutDocument::read(m_layoutPath);
    m_session.setDeviceName(m_layout.value(QStringLiteral("deviceName")).toString());
}

KDeviceFarrant_Nordic::~KDeviceFarrant_Nordic()
{
    // m_readThread is set to null after deletion, so a second teardown path cannot delete it
    // twice.
    if (m_readThread) {
        // Cooperative stop and join; the thread frees its own channel.
        m_readThread->stop();
        delete m_readThread;
        m_readThread = nullptr;
        qDebug() << "mReadThread:" << static_cast<void*>(m_readThread);
    }
}

// --- opening ----------------------------------------------------------------------------------------------------

bool KDeviceFarrant_Nordic::initDevice()
{
    // The warning is cleared on each attempt; afterOpen sets it again if game mode cannot be
    // entered.
    setOpenWarning(false);
    {
        // The GUI thread only tries the lock: with an operation in flight the open channel is kept as it is.
        MouseOperation op(m_session);
        // When the lock is busy, the result reports whether the existing channel is still open,
        // without reopening it.
        if (!op.isHeld()) {
            opened = m_channel && m_channel->isOpened();
            qDebug() << "[INFO] init device: work in flight, channel kept" << opened;
            return opened;
        }
        // The block ends before afterOpen, so this operation lock is released before the game-mode
        // step tries to take its own on the pool.
        opened = openChannel();
    }
    qDebug() << "[INFO] init device" << opened;
    if (!opened)
        return false;
    // The session follows the models only after a successful open.
    m_session.followModels();
    return afterOpen();
}

// The transport keeps its own pointer, so every channel change must go through here to keep both
// in step.
void KDeviceFarrant_Nordic::setChannel(KHID::KUSBDevice* channel)
{
    m_channel = channel;
    m_transport.setChannel(channel);
}

// A channel that is already open is closed before the registry's channel replaces it.
bool KDeviceFarrant_Nordic::openChannel()
{
    // The registry's channel: a reopen closes it, the registry frees it with this object.
    if (m_channel && m_channel->isOpened())
        m_channel->close();
    setChannel(HCommunicateManager::instance()->getDevice(this));
    // Both open paths set the registry's mutex, so transactions on either channel are serialised
    // against other devices.
    m_transport.setMutex(HCommunicateManager::instance()->getMutex());
    return openAttempts();
}

bool KDeviceFarrant_Nordic::openOwnChannel()
{
    // A channel of this object's own; the exchanges on it still take the shared transaction mutex.
    if (m_channel && m_channel->isOpened())
        m_channel->close();
    // An existing channel is reused, and a new one is parented to this object.
    if (!m_channel)
        setChannel(new KHID::KUSBDevice(this));
    m_transport.setMutex(HCommunicateManager::instance()->getMutex());
    return openAttempts();
}

bool KDeviceFarrant_Nordic::openAttempts()
{
    // A removed mouse is never reopened.
    if (isRemoved())
        return false;
    // The channel is copied into the lambda, so the pool opens the channel chosen now even if
    // m_channel changes later.
    KHID::KUSBDevice* channel = m_channel;
    return openOffGuiThread({channel}, [this, channel] {
        return channel->openArriving(DeviceIds::kVendorId, quint16(m_pid), kCommandUsage, kCommandUsagePage, 0);
    });
}

// Returns Gone when the object or its device went away during the wait, NoAnswer when the deadline
// passed first, and otherwise Ok or Failed from the step's own result.
StepResult KDeviceFarrant_Nordic::runOpeningStep(const std::function<bool()>& step)
{
    // The step runs on the pool; the GUI thread keeps its events flowing meanwhile, for a bounded time. The
    // mouse may be unplugged and deleted while it waits: the guard notices.
    struct Outcome {
        bool done = false;
        bool ok = false;
    };
    // The outcome is shared with the callback, because the callback may run after this function
    // has returned and its stack is gone.
    auto outcome = std::make_shared<Outcome>();
    QPointer<KDeviceFarrant_Nordic> self(this);
    QEventLoop loop;
    // If the callback comes after a timeout, the guard stops it from quitting a loop that no
    // longer exists.
    QPointer<QEventLoop> loopGuard(&loop);
    work.run(step,
             [outcome, loopGuard](bool ok) {
                 outcome->done = true;
                 outcome->ok = ok;
                 if (loopGuard)
                     loopGuard->quit();
             });
    // The step may already have finished before the loop starts; entering the loop then would wait
    // the whole deadline for a quit that already happened.
    if (!outcome->done) {
        execWithDeadline(loop, kGameModeWaitMs);
    }
    // This must be checked before any member is touched, because the object may have been deleted
    // during the nested event loop.
    if (!self)
        return StepResult::gone();
    if (isRemoved()) {
        // Unplugged while waiting: the registry deletes it once its tasks are over.
        opened = false;
        return StepResult::gone();
    }
    if (!outcome->done) {
        const StepResult late = StepResult::noAnswer(QStringLiteral("[ERROR] enter gameMode: no answer in time"));
        qWarning() << late.logLine().toUtf8().constData();
        return late;
    }
    return outcome->ok ? StepResult::ok() : StepResult::failed(QStringLiteral("[ERROR] enter gameMode error"));
}

bool KDeviceFarrant_Nordic::afterOpen()
{
    // Enters game mode on the pool with retries, and reads the battery on receiver models.
    const StepResult step = runOpeningStep([this] { return enterGameMode(); });
    // Gone returns at once without touching the reader, since the object may be on its way out.
    if (step == StepResult::Kind::Gone)
        return false;
    if (!step) {
        opened = false;
        setOpenWarning(true);
    }
    // On the registry path the reader starts even when game mode failed; the return value still
    // reports failure.
    startReader();
    return opened;
}

// A single attempt with no retries, for the own-channel path. It is true when game mode was
// already on or was set on.
bool KDeviceFarrant_Nordic::enterGameModeOnce()
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    if (getGameMode() == kGameModeOn)
        return true;
    if (!setGameMode(kGameModeOn)) {
        qDebug() << "[ERROR] enter gameMode error";
        return false;
    }
    return true;
}

bool KDeviceFarrant_Nordic::afterOwnOpening()
{
    // Unlike afterOpen, a failure here returns before any reader is started.
    const StepResult step = runOpeningStep([this] { return enterGameModeOnce(); });
    if (step == StepResult::Kind::Gone)
        return false;
    if (!step) {
        opened = false;
        setOpenWarning(true);
        return false;
    }
    // Only a mouse behind the receiver reports through it.
    if (DeviceIds::inReceiverRange(m_pid))
        startReader();
    return opened;
}

// True once the thread has been started, whether it is still running or has finished.
bool KDeviceFarrant_Nordic::readerStarted() const
{
    return m_readThread && (m_readThread->isRunning() || m_readThread->isFinished());
}

void KDeviceFarrant_Nordic::startReader()
{
    // A running reader is never restarted. The pid is set on each start, before the thread begins.
    if (!m_readThread || m_readThread->isRunning())
        return;
    m_readThread->setPid(m_pid);
    m_readThread->start(QThread::InheritPriority);
}

bool KDeviceFarrant_Nordic::enterGameMode()
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    // The read fills the transport's cache, which the loop below checks. When the read fails, -1
    // means no exchange worked, so no write is tried.
    if (m_transport.getGameMode() == -1)
        return false;
    // The loop makes at most kGameModeTries writes and skips them all when the cache already holds
    // kGameModeOn. A success breaks out, and a failure on the last pass ends the step with false.
    for (int pass = 0; pass < kGameModeTries && m_transport.cachedGameMode() != kGameModeOn; ++pass) {
        if (m_transport.setGameMode(kGameModeOn))
            break;
        qDebug() << "[ERROR] enter gameMode error";
        if (pass + 1 == kGameModeTries)
            return false;
    }
    // Only receiver models report battery. A reading of -1 leaves m_battery and the signal
    // untouched.
    if (DeviceIds::inReceiverRange(m_pid)) {
        const int battery = getBatteryValue();
        qDebug() << "mBattrey:" << battery;
        if (battery != -1) {
            m_battery = battery;
            emit sigBattrey(battery);
        }
    }
    return true;
}

// The pointer refers to the member and stays valid only as long as this object.
QJsonObject* KDeviceFarrant_Nordic::getLayout()
{
    return &m_layout;
}

// --- reader handlers (GUI thread) -------------------------------------------------------------------------------

bool KDeviceFarrant_Nordic::reportForNobody() const
{
    // A mouse left for another device lives on until its work is done, and its reader with it: what it reports
    // then is not the device shown, and nothing more is started on it.
    if (!isRemoved())
        return false;
    qDebug() << "[Info] the report of a mouse no longer shown is dropped";
    return true;
}

// The reader's text doubles as a command: this exact string starts a battery read on the pool, and
// the result is emitted only when it is not -1.
void KDeviceFarrant_Nordic::onReaderText(QString text)
{
    if (reportForNobody())
        return;
    if (text == QLatin1String("start getBatteryValue")) {
        work.run([this] { return getBatteryValue(); }, [this](int battery) {
            if (battery == -1)
                return;
            m_battery = battery;
            qDebug() << "mBattrey:" << battery;
            emit sigBattrey(battery);
        });
        return;
    }
    // All other text is only logged, with its whitespace removed.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    qDebug().noquote() << "InterruputRead:" << text;
}

void KDeviceFarrant_Nordic::onReaderData(QString data)
{
    if (reportForNobody())
        return;
    // The report arrives as a QString, one character per byte. Latin-1 turns it back into bytes
    // without changing their values.
    const QByteArray report = data.toLatin1();
    if (report.size() < kInterruptBatteryByte + 1)
        return;  // too short to hold the status fields
    const auto byteAt = [&report](int i) { return int(quint8(report[i])); };
    const int mode = byteAt(kInterruptModeByte);
    // The DPI field is little-endian: bytes 0x20 and 0x03 give 3 * 256 + 32 = 800.
    const int dpiRaw = byteAt(kInterruptDpiByte + 1) * 256 + byteAt(kInterruptDpiByte);
    const int battery = byteAt(kInterruptBatteryByte);

    // A change in the raw DPI only triggers a register read of the stage index on the pool; the
    // index, not the raw value, is emitted.
    if (dpiRaw != m_dpiRaw) {
        m_dpiRaw = dpiRaw;
        work.run([this] { return getDpiIndex(); }, [this](int index) {
            if (index >= 0)
                emit sigcurrentCPI(index);
        });
    }
    m_battery = battery;
    // The mouse's own report of its mode replaces the cache, so the next setter's game-mode step
    // knows when the mode was left.
    if (mode != m_transport.cachedGameMode())
        m_transport.setCachedGameMode(mode);
    qDebug() << "mBattrey:" << battery;
    if (DeviceIds::inReceiverRange(m_pid))
        emit sigBattrey(battery);
}

// --- transport pieces -------------------------------------------------------------------------------------------

int KDeviceFarrant_Nordic::getGameMode()
{
    // Each wrapper below takes the operation lock and then makes one transport call; a busy lock
    // gives -1 or false with no exchange.
    MouseOperation op(m_session);
    return op.isHeld() ? m_transport.getGameMode() : -1;
}

bool KDeviceFarrant_Nordic::setGameMode(int mode)
{
    MouseOperation op(m_session);
    // Modes outside 0..255 are rejected before the conversion to a byte.
    return op.isHeld() && mode >= 0 && mode <= 0xFF && m_transport.setGameMode(quint8(mode));
}

bool KDeviceFarrant_Nordic::ensureGameMode()
{
    MouseOperation op(m_session);
    return op.isHeld() && m_transport.ensureGameMode();
}

int KDeviceFarrant_Nordic::readStatusA9()
{
    MouseOperation op(m_session);
    return op.isHeld() ? m_transport.readStatusA9() : -1;
}

bool KDeviceFarrant_Nordic::sendCommandA7()
{
    MouseOperation op(m_session);
    return op.isHeld() && m_transport.sendBare(kCmdBareA7);
}

bool KDeviceFarrant_Nordic::sendCommandA8()
{
    MouseOperation op(m_session);
    return op.isHeld() && m_transport.sendBare(kCmdBareA8);
}

int KDeviceFarrant_Nordic::getFwVersion()
{
    MouseOperation op(m_session);
    return op.isHeld() ? m_transport.readVersion() : -1;
}

bool KDeviceFarrant_Nordic::setDefaultFlash()
{
    MouseOperation op(m_session);
    return op.isHeld() && m_transport.factoryReset();
}

// No lock is taken here or in writeWord and readBytes; their callers must already hold a
// MouseOperation.
bool KDeviceFarrant_Nordic::updateWord(quint32 word, const QList<QPair<int, quint8>>& changes, bool gameModeStep,
                                       const QString& name)
{
    return m_transport.updateWord(word, changes, gameModeStep, name);
}

bool KDeviceFarrant_Nordic::writeWord(quint32 address, const QByteArray& data, bool gameModeStep)
{
    return m_transport.writeRegisters(address, data, gameModeStep);
}

QByteArray KDeviceFarrant_Nordic::readBytes(quint32 address, int length, bool mirror)
{
    const QByteArray bytes = m_transport.readRegisters(address, length);
    // A failed read leaves the image as it was.
    if (mirror && !bytes.isEmpty())
        storeImage(address, bytes);
    return bytes;
}

// Returns the byte as 0..255, or -1 on a failed read.
int KDeviceFarrant_Nordic::readByte(quint32 address, bool mirror)
{
    // The word that holds the byte, as the mouse reads whole words.
    const quint32 word = address & ~quint32(kWordSize - 1);
    const QByteArray bytes = readBytes(word, kWordSize, mirror);
    return bytes.isEmpty() ? -1 : int(quint8(bytes[int(address - word)]));
}

// Keeps the image in step with the registers: key-table registers map to the image start, and
// settings registers map through imageOffset.
void KDeviceFarrant_Nordic::storeImage(quint32 address, const QByteArray& bytes)
{
    QMutexLocker lock(&m_imageLock);
    for (int i = 0; i < bytes.size(); ++i) {
        const quint32 reg = address + quint32(i);
        // The key table is checked before the settings base, so a key register is never treated as
        // a settings one.
        if (reg >= kKeyTableAddress && reg < kKeyTableAddress + quint32(kKeyTableSize)) {
            m_image[int(reg - kKeyTableAddress)] = bytes[i];
            continue;
        }
        // Registers below the settings block that are not key registers have no place in the image
        // and are skipped.
        if (reg < kRegSettingsBase)
            continue;
        const int offset = imageOffset(reg);
        // Registers beyond the end of the image are dropped without an error.
        if (offset < m_image.size())
            m_image[offset] = bytes[i];
    }
}

QByteArray KDeviceFarrant_Nordic::configImage() const
{
    // The image is returned as a copy under the lock, so a reader never sees a half-written
    // mirror.
    QMutexLocker lock(&m_imageLock);
    return m_image;
}

// --- getters ----------------------------------------------------------------------------------------------------

int KDeviceFarrant_Nordic::getDpiStagesOn()
{
    MouseOperation op(m_session);
    const int highest = op.isHeld() ? readByte(kRegDpiHighestIndex, true) : -1;
    // The register holds the highest stage index; adding one turns it into a count, so 3 means
    // four stages.
    return highest == -1 ? -1 : highest + 1;
}

int KDeviceFarrant_Nordic::getDpiIndex()
{
    MouseOperation op(m_session);
    return op.isHeld() ? readByte(kRegDpiIndex, true) : -1;
}

QVector<int> KDeviceFarrant_Nordic::getDpiList()
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return {};
    const QByteArray bytes = readBytes(kRegDpiStages, kDpiListLength, true);
    if (bytes.isEmpty())
        return {};
    QVector<int> values;
    for (int stage = 0; stage < kDpiStages; ++stage)
        values << (quint8(bytes[2 * stage]) | quint8(bytes[2 * stage + 1]) << 8) * kDpiUnit;
    return values;
}

int KDeviceFarrant_Nordic::getReportRate()
{
    MouseOperation op(m_session);
    const int code = op.isHeld() ? readByte(kRegReportRate, true) : -1;
    return code == -1 ? -1 : reportRateFromDevice(quint8(code));
}

int KDeviceFarrant_Nordic::getLightModel(int)
{
    MouseOperation op(m_session);
    return op.isHeld() ? readByte(kRegDpiIndex + 1, true) : -1;
}

int KDeviceFarrant_Nordic::getLightSpeed(int)
{
    MouseOperation op(m_session);
    // The speed shares the DPI-index word, at byte 2.
    const int code = op.isHeld() ? readByte(kRegDpiIndex + 2, true) : -1;
    return code == -1 ? -1 : lightSpeedFromCode(code);
}

int KDeviceFarrant_Nordic::getLightBrightness(int)
{
    MouseOperation op(m_session);
    const int stored = op.isHeld() ? readByte(kRegDpiIndex + 3, true) : -1;
    // The stored level starts at 0, and the value shown starts at 1; setLightBrightness subtracts
    // the one again.
    return stored == -1 ? -1 : stored + 1;
}

QMap<QString, int> KDeviceFarrant_Nordic::getRGB(int zone)
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return {};
    // A zone out of range reads zone 0 rather than failing.
    const quint32 word = kRegZoneColour + quint32(zone >= 0 && zone < kZones ? zone : 0) * kWordSize;
    const QByteArray bytes = readBytes(word, kWordSize, true);
    if (bytes.isEmpty())
        return {};
    return {{QStringLiteral("r"), quint8(bytes[0])},
            {QStringLiteral("g"), quint8(bytes[1])},
            {QStringLiteral("b"), quint8(bytes[2])}};
}

int KDeviceFarrant_Nordic::getConfigByte()
{
    MouseOperation op(m_session);
    return op.isHeld() ? readByte(kRegConfig, true) : -1;
}

// Same register as getConfigByte, but the read is not copied into the image.
int KDeviceFarrant_Nordic::readConfigByte()
{
    MouseOperation op(m_session);
    return op.isHeld() ? readByte(kRegConfig, false) : -1;
}

int KDeviceFarrant_Nordic::getOLEDLightIntensity()
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return -1;
    const int value = readByte(kRegOled, true);
    // The extra game-mode read only refreshes the transport's cache; its result is not used.
    m_transport.getGameMode();
    return value;
}

int KDeviceFarrant_Nordic::getPressMacroCode()
{
    MouseOperation op(m_session);
    return op.isHeld() ? readByte(kRegOled + 1, true) : -1;
}

int KDeviceFarrant_Nordic::getDefinedPressMacro()
{
    MouseOperation op(m_session);
    return op.isHeld() ? readByte(kRegOled + 2, true) : -1;
}

int KDeviceFarrant_Nordic::getCurrentPicIndex()
{
    MouseOperation op(m_session);
    const QByteArray bytes = op.isHeld() ? readBytes(kRegPicIndex, kWordSize, true) : QByteArray();
    if (bytes.isEmpty()) {
        qDebug() << "[ERROR] getCurrentPicIndex:readCmd";
        return -1;
    }
    // A flag of 1 in byte 2 stands for kPicIndexMax; otherwise byte 1 is the index. This matches
    // the encoding in setCurrentPicIndex.
    return quint8(bytes[2]) == 1 ? kPicIndexMax : quint8(bytes[1]);
}

QList<int> KDeviceFarrant_Nordic::getCurrentPicIndexList()
{
    MouseOperation op(m_session);
    const QByteArray bytes = op.isHeld() ? readBytes(kRegPicTable, kPictureCount, true) : QByteArray();
    if (bytes.isEmpty()) {
        qDebug() << "[ERROR] getCurrentPicIndex:readCmd";
        return {};
    }
    QList<int> list;
    for (char b : bytes)
        list << quint8(b);
    return list;
}

bool KDeviceFarrant_Nordic::getPowerSaving()
{
    MouseOperation op(m_session);
    return op.isHeld() && readByte(kRegPicIndex + 3, true) == 1;
}

int KDeviceFarrant_Nordic::getPicCount()
{
    MouseOperation op(m_session);
    return op.isHeld() ? readByte(kRegPicCount, true) : -1;
}

int KDeviceFarrant_Nordic::getPicShowType()
{
    MouseOperation op(m_session);
    return op.isHeld() ? readByte(kRegPicShowType, true) : -1;
}

int KDeviceFarrant_Nordic::getPicTime()
{
    MouseOperation op(m_session);
    return op.isHeld() ? readByte(kRegPicTime, true) : -1;
}

int KDeviceFarrant_Nordic::dpiToCode(int mode, int value)
{
    // Mode 2 counts in steps of 100 above 200, so 1600 gives code 14. Other modes divide by
    // kDpiUnit.
    return mode == 2 ? (value - 200) / 100 : value / kDpiUnit;
}

// --- setters ----------------------------------------------------------------------------------------------------

bool KDeviceFarrant_Nordic::setDpiIndex(const int& index)
{
    if (index < 0 || index > kDpiStages)
        return false;
    MouseOperation op(m_session);
    // Only byte 0 of the word changes; updateWord reads the word first and keeps the light bytes
    // that share it.
    return op.isHeld() && updateWord(kRegDpiIndex, {{0, quint8(index)}}, true, QStringLiteral("setDpiIndex"));
}

bool KDeviceFarrant_Nordic::setDpiList(const QVector<int>& values)
{
    // Uses the enable switches the session holds for the stages.
    return setDpiStages(values, m_session.uiState().dpiEnable);
}

bool KDeviceFarrant_Nordic::setDpiStages(const QVector<int>& values, const QVector<bool>& enable)
{
    // A list longer than the model's stage count, or an empty list, is rejected before any
    // exchange.
    const int stages = dpiStageCount();
    if (values.isEmpty() || values.size() > stages)
        return false;
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;

    // Enabled stages first, then the others, each as a word of 50 DPI; a stage the DPI model holds no switch
    // for counts as enabled. The highest selectable index follows the seven stage slots.
    QVector<int> enabled;
    QVector<int> disabled;
    for (int i = 0; i < values.size(); ++i) {
        // Negative values and codes above 0xFFFF are rejected, since a stage holds only two bytes.
        if (values[i] < 0 || quint32(values[i] / kDpiUnit) > kMaxStageCode)
            return false;
        (i >= enable.size() || enable[i] ? enabled : disabled) << values[i];
    }
    if (enabled.isEmpty())
        return false;
    QByteArray block(kDpiListLength, '\0');
    int slot = 0;
    for (int value : enabled + disabled) {
        const int code = value / kDpiUnit;
        block[2 * slot] = char(code & 0xFF);
        block[2 * slot + 1] = char(code >> 8);
        ++slot;
    }
    const int highest = enabled.size() - 1;
    // The highest index is part of the same block, at its offset from the stage start, so stages
    // and count are written in one transaction.
    block[int(kRegDpiHighestIndex - kRegDpiStages)] = char(highest);

    // The current stage must stay selectable; without knowing it nothing is written.
    const int current = readByte(kRegDpiIndex, true);
    // If the current stage is 2 but highest is 1, the index is first moved to 1, and a failure
    // there stops the write.
    if (current == -1 || (current > highest && !setDpiIndex(highest)))
        return false;
    return writeWord(kRegDpiStages, block, true);
}

bool KDeviceFarrant_Nordic::setReportRate(const int& rate)
{
    // The rate is an index into kReportIntervalCodes, not a rate. Whole words are written here, so
    // the word's other three bytes become zero.
    if (rate < 0 || rate >= int(sizeof(kReportIntervalCodes)))
        return false;
    MouseOperation op(m_session);
    return op.isHeld() && writeWord(kRegReportRate, QByteArray(1, char(kReportIntervalCodes[rate])) + QByteArray(3, '\0'), true);
}

bool KDeviceFarrant_Nordic::writeReportRate(const int& rate)
{
    if (rate < 0 || rate > 0xFF)
        return false;
    MouseOperation op(m_session);
    // Writes the raw code with no game-mode step and no table lookup.
    return op.isHeld() && writeWord(kRegReportRate, QByteArray(1, char(rate)) + QByteArray(3, '\0'), false);
}

bool KDeviceFarrant_Nordic::setLightModel(const int& mode, int)
{
    if (mode < 0 || mode >= kLightModes)
        return false;
    MouseOperation op(m_session);
    return op.isHeld() && updateWord(kRegDpiIndex, {{1, quint8(mode)}}, true, QStringLiteral("setLightModel"));
}

bool KDeviceFarrant_Nordic::setLightSpeed(const int& speed, int)
{
    MouseOperation op(m_session);
    // Byte 2 of the DPI-index word takes the code from lightSpeedCode.
    return op.isHeld()
        && updateWord(kRegDpiIndex, {{2, quint8(lightSpeedCode(speed))}}, true, QStringLiteral("setLightSpeed"));
}

bool KDeviceFarrant_Nordic::setLightBrightness(const int& brightness, int)
{
    // Brightness 0 is stored like 1. Otherwise stored is brightness - 1, so 10 becomes 9, which
    // must be below kBrightnessLevels.
    const int stored = (brightness == 0 ? 1 : brightness) - 1;
    if (stored < 0 || stored >= kBrightnessLevels) {
        qDebug() << "[ERROR] Exceeding the settable brightness";
        return false;
    }
    MouseOperation op(m_session);
    return op.isHeld()
        && updateWord(kRegDpiIndex, {{3, quint8(stored)}}, true, QStringLiteral("setLightBrightness"));
}

bool KDeviceFarrant_Nordic::setRGB(const QMap<QString, int>& rgb, int zone)
{
    const QStringList channels{QStringLiteral("r"), QStringLiteral("g"), QStringLiteral("b")};
    bool valid = zone >= 0 && zone < kZones;
    // All three channels must be present and within 0..255, and the zone must be valid, before the
    // lock is taken.
    for (const QString& c : channels)
        valid = valid && rgb.contains(c) && rgb.value(c) >= 0 && rgb.value(c) <= 0xFF;
    if (!valid) {
        qDebug() << "[ERROR] setRGB";
        return false;
    }
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    QByteArray word;
    for (const QString& c : channels)
        word.append(char(rgb.value(c)));
    // The fourth byte is always written as 0xFF, which matches the image defaults at
    // kRegZoneColour + 3, + 7 and + 11.
    word.append(char(0xFF));
    const quint32 address = kRegZoneColour + quint32(zone) * kWordSize;
    if (!writeWord(address, word, true))
        return false;
    // writeWord does not mirror, so the image is updated here, and only after the write succeeded.
    storeImage(address, word);
    return true;
}

bool KDeviceFarrant_Nordic::setOLEDLightIntensity(const int& intensity)
{
    if (intensity < kOledIntensityMin || intensity > kOledIntensityMax) {
        qDebug() << "[ERROR] setOLEDLightIntensity";
        return false;
    }
    MouseOperation op(m_session);
    // Byte 3 of the word is cleared together with the intensity.
    return op.isHeld()
        && updateWord(kRegOled, {{0, quint8(intensity)}, {3, 0}}, true, QStringLiteral("setOLEDLightIntensity"));
}

bool KDeviceFarrant_Nordic::setCurrentPicIndex(const int& index)
{
    if (index < 0 || index > kPicIndexMax) {
        qDebug() << "[ERROR] setCurrentPicIndex";
        return false;
    }
    // kPicIndexMax is not stored directly: it becomes byte 1 = 3 with flag byte 2 = 1, which
    // getCurrentPicIndex reads back as kPicIndexMax.
    const bool flagged = index == kPicIndexMax;
    MouseOperation op(m_session);
    return op.isHeld()
        && updateWord(kRegPicIndex, {{1, quint8(flagged ? 3 : index)}, {2, quint8(flagged ? 1 : 0)}}, true, QString());
}

bool KDeviceFarrant_Nordic::setPicNumber(const int& number)
{
    // kPictureCount is the only accepted count.
    if (number != kPictureCount) {
        qDebug() << "[ERROR] setPicNumber";
        return false;
    }
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    const QByteArray word = QByteArray(1, char(number)) + QByteArray(3, '\0');
    if (!writeWord(kRegPicCount, word, false))
        return false;
    storeImage(kRegPicCount, word);
    return true;
}

bool KDeviceFarrant_Nordic::setPressMacroCode(const int& code)
{
    if (code < 0 || code > kPressMacroMax)
        return false;
    MouseOperation op(m_session);
    // Byte 3 is cleared again; these writes skip the game-mode step.
    return op.isHeld()
        && updateWord(kRegOled, {{1, quint8(code)}, {3, 0}}, false, QStringLiteral("setPressMacroCode"));
}

bool KDeviceFarrant_Nordic::setDefinedPressMacro(const int& count)
{
    if (count < 0 || count > kPressMacroMax)
        return false;
    MouseOperation op(m_session);
    // The count goes to byte 2, with bytes 1 and 3 cleared in the same write.
    if (!op.isHeld()
        || !updateWord(kRegOled, {{2, quint8(count)}, {1, 0}, {3, 0}}, false, QStringLiteral("setDefinedPressMacro")))
        return false;
    // A success is followed by the model's delay before the next exchange.
    Platform::sleepMs(m_delay);
    return true;
}

bool KDeviceFarrant_Nordic::setPowerSaving(bool on)
{
    MouseOperation op(m_session);
    return op.isHeld() && updateWord(kRegPicIndex, {{3, quint8(on ? 1 : 0)}}, true, QString());
}

bool KDeviceFarrant_Nordic::setOperatingMode(const int& mode, int)
{
    // The stored byte is mode + 1, so -1 is stored as 0 and the accepted range -1..254 fills
    // 0..255.
    if (mode < -1 || mode >= 0xFF)
        return false;
    MouseOperation op(m_session);
    return op.isHeld() && updateWord(kRegConfig, {{1, quint8(mode + 1)}}, false, QString());
}

bool KDeviceFarrant_Nordic::setDpiCount(int highestIndex)
{
    // The value is the highest index, so it must be below the model's stage count.
    if (highestIndex < 0 || highestIndex >= dpiStageCount())
        return false;
    MouseOperation op(m_session);
    return op.isHeld()
        && updateWord(kRegDpiCount, {{2, quint8(highestIndex)}}, false, QStringLiteral("setDpiCount"));
}

bool KDeviceFarrant_Nordic::setPicShowType(int type)
{
    if (type < 0 || type > kPicShowTypeMax) {
        qDebug() << "[ERROR] setPicShowType";
        return false;
    }
    MouseOperation op(m_session);
    return op.isHeld() && updateWord(kRegPicShowType, {{0, quint8(type)}}, false, QStringLiteral("setPicShowType"));
}

bool KDeviceFarrant_Nordic::setPicTime(int time)
{
    if (time < 0 || time > kPicTimeMax) {
        qDebug() << "[ERROR] setPicTime";
        return false;
    }
    MouseOperation op(m_session);
    return op.isHeld() && updateWord(kRegPicTime, {{0, quint8(time)}}, false, QStringLiteral("setPicTime"));
}

bool KDeviceFarrant_Nordic::setShortCutModel(const int& preset, int)
{
    if (preset < 0 || preset > 3)
        return false;
    MouseOperation op(m_session);
    return op.isHeld() && setShortCutSteps(preset);
}

bool KDeviceFarrant_Nordic::setShortCutSteps(int preset)
{
    // The presets as sequences of the setters above; the first failure ends the sequence.
    switch (preset) {
    case 0:
        return setOLEDLightIntensity(100) && setLightBrightness(10, 0) && setLightModel(4, 1) && setPowerSaving(false)
            && setCurrentPicIndex(1);
    case 1:
        return setOLEDLightIntensity(80) && setLightBrightness(8, 0) && setLightModel(4, 1) && setPowerSaving(true)
            && setCurrentPicIndex(1);
    case 2:
        return setLightModel(0, 1) && setCurrentPicIndex(kPicIndexMax);
    default:
        return true;
    }
}

// --- battery ----------------------------------------------------------------------------------------------------

int KDeviceFarrant_Nordic::batteryPercent(int reading) const
{
    // Converts a battery reading to a percentage through the protocol's table.
    return FarrantNordic::batteryPercent(reading);
}

int KDeviceFarrant_Nordic::getBatteryValue()
{
    MouseOperation op(m_session);
    const QByteArray reply = op.isHeld() ? m_transport.readBatteryReply() : QByteArray();
    // A first byte of zero counts as a failed reply.
    if (reply.size() < 4 || quint8(reply[0]) == 0)
        return -1;
    // Bytes 0-3 form a little-endian 32-bit reading. It is capped at 0x7FFFFFFF so that the
    // conversion to int never turns it negative.
    const quint32 reading = quint32(quint8(reply[0])) | quint32(quint8(reply[1])) << 8
        | quint32(quint8(reply[2])) << 16 | quint32(quint8(reply[3])) << 24;
    return batteryPercent(int(qMin<quint32>(reading, 0x7FFFFFFF)));
}

int KDeviceFarrant_Nordic::readBatteryByte()
{
    MouseOperation op(m_session);
    const QByteArray reply = op.isHeld() ? m_transport.readBatteryReply() : QByteArray();
    if (reply.size() < 2 || quint8(reply[0]) == 0)
        return -1;
    // Unlike getBatteryValue, this takes byte 1 as the level itself, with no conversion.
    m_battery = quint8(reply[1]);
    return m_battery;
}

// --- OLED picture -----------------------------------------------------------------------------------------------

bool KDeviceFarrant_Nordic::ImageToByteArr(const QImage& image, quint8* out, int length)
{
    qDebug() << "ImageToByteArr image.byteCount()  imageDataLen" << image.size() << image.sizeInBytes() << length;
    // Only the screen's own size: a picture of another shape with the same byte count would be scrambled.
    if (!out || image.sizeInBytes() != kPictureSize || length != kPictureSize || image.width() != kPictureWidth
        || image.height() != kPictureHeight || image.format() != QImage::Format_MonoLSB) {
        qDebug() << "ImageToByteArr 参数长度不正确,必须为6*64个字节";
        return false;
    }
    // The output is cleared first because the loop only sets bits.
    std::fill(out, out + length, quint8(0));
    const int bytesPerLine = kPictureWidth / 8;
    // The screen is packed in pages of eight rows. Byte page * width + x holds column x of that
    // page, one bit per row. The pixel at x = 10, y = 13 is on page 1 at row 5, so it sets bit 5
    // of byte width + 10.
    for (int page = 0; page < kPictureHeight / 8; ++page) {
        for (int row = 0; row < 8; ++row) {
            const uchar* line = image.constScanLine(8 * page + row);
            for (int c = 0; c < bytesPerLine; ++c) {
                for (int bit = 0; bit < 8; ++bit) {
                    // In Format_MonoLSB, pixel x lives in bit x % 8 of byte x / 8. A clear source
                    // bit sets the output bit, so the picture is inverted.
                    if (!(line[c] & (1 << bit)))
                        out[kPictureWidth * page + 8 * c + bit] |= quint8(1 << row);
                }
            }
        }
    }
    return true;
}

bool KDeviceFarrant_Nordic::writeImageData(const quint8* data)
{
    if (!data)
        return false;
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    // The transaction mutex is released between chunks; the operation lock keeps other work of this mouse out.
    for (int offset = 0; offset < kPictureSize; offset += kPictureChunk) {
        const QByteArray chunk(reinterpret_cast<const char*>(data + offset), kPictureChunk);
        if (!writeWord(kRegPicture + quint32(offset), chunk, false))
            return false;
        Platform::sleepMs(kPictureChunkPauseMs);
    }
    return true;
}

bool KDeviceFarrant_Nordic::writeImageToMouse()
{
    // The picture the user drew, saved as "test.bmp" in the profile folder; it must be the screen's size.
    const QString path = ProgramFolders::profileRoot() + QStringLiteral("/test.bmp");
    QImage loaded;
    if (!loaded.load(path) || loaded.width() != kPictureWidth || loaded.height() != kPictureHeight) {
        qDebug().noquote() << "[ERROR] writeImageToMouse: no 64x48 picture at" << path;
        return false;
    }
    // The picture is converted to one bit per pixel before packing; ImageToByteArr accepts no
    // other format.
    const QImage image = loaded.convertToFormat(QImage::Format_MonoLSB);
    // The buffer lives on the stack and is sized by a constant, so its length always matches what
    // ImageToByteArr checks.
    quint8 buffer[kPictureSize] = {};
    if (!ImageToByteArr(image, buffer, kPictureSize))
        return false;
    MouseOperation op(m_session);
    // The count is written only after every chunk has been written.
    return op.isHeld() && writeImageData(buffer) && setPicNumber(kPictureCount);
}

// --- keys and macros --------------------------------------------------------------------------------------------
// The key table, its codes and the macro records: KDeviceFarrant_Nordic_keys.cpp.

bool KDeviceFarrant_Nordic::getMacro(QVector<KMacroItem>&, const KKey&)
{
    return true;
}
