/*
 * Drives a mouse whose whole configuration is an image of two pages, in two dialects, Root and
 * Locked, that differ in pacing, value ranges, speed encoding and macro protocol. Readers decode
 * values from the cached image under m_stateLock without I/O. Setters go through editImage: it
 * holds the operation, copies the image, changes the copy and passes it to commitImage, which
 * sends both pages and replaces the cache only after both are acknowledged. DPI values map to
 * codes through two tables, and macros go to numbered slots with their own packet exchange.
 */
#include "devices/mouse/twopage/HDeviceUlverd.h"

#include "common/DeviceIds.h"
#include "devices/mouse/twopage/UlverdMacro.h"
#include "devices/mouse/twopage/UlverdProtocol.h"
#include "hid/HCommunicateManager.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/sys/PlatformTime.h"

#include <QDebug>
#include <QMutexLocker>

using namespace Ulverd;
using namespace TwoPage;

namespace {

// How long opening waits for its first image read before giving up on it.
constexpr int kStartupReadTimeoutMs = 10000;

} // namespace

// The default constructor uses the Root dialect.
HDeviceUlverd::HDeviceUlverd(QObject* parent)
    : HDeviceUlverd(DeviceIds::kUlverd, Dialect::Root, parent)
{
}

HDeviceUlverd::HDeviceUlverd(quint16 pid, Dialect dialect, QObject* parent)
    : MouseSessionDevice(DeviceIds::layoutPath(pid), parent)
    , m_pid(pid)
    , m_dialect(dialect)
    , m_image(kImageSize, '\0')
{
    // Default tables; subclasses can replace them with setDpiTables.
    m_dpi.setTableA(dpiTable(kDpiTableA, false));
    m_dpi.setTableB(dpiTable(kDpiTableB, false));
    // Every slot from kFirstMacroSlot to kLastMacroSlot starts at -1.
    for (int slot = kFirstMacroSlot; slot <= kLastMacroSlot; ++slot)
        m_macroSlots.insert(slot, -1);
    // The transport uses the manager's mutex for its exchanges.
    m_transport.setMutex(HCommunicateManager::instance()->getMutex());
}

HDeviceUlverd::~HDeviceUlverd() = default;

// Both tables change together under the state lock, so a lookup never mixes old and new.
void HDeviceUlverd::setDpiTables(const DpiTable& a, const DpiTable& b)
{
    QMutexLocker lock(&m_stateLock);
    m_dpi = DpiCodeTables(a, b);
}

// --- opening ------------------------------------------------------------------------------------------------

bool HDeviceUlverd::initDevice()
{
    // A failed first read counts as not opened here.
    opened = openForInit();
    if (opened && !runStartupRead())
        opened = false;
    return opened;
}

bool HDeviceUlverd::openForInit()
{
    // Operations hold the operation lock while they use the channel, so it is replaced only while the lock
    // is free; the GUI thread never waits for it. With work in flight an open channel is kept.
    MouseOperation op(m_session);
    if (!op.isHeld()) {
        if (m_channel && m_channel->isOpened())
            return true;
        qWarning() << "[ERROR] init device: the device is busy, try again";
        return false;
    }
    const bool ok = openChannel();
    qDebug() << "[INFO] init device" << ok;
    return ok;
}

bool HDeviceUlverd::openChannel()
{
    // The old channel is deleted later rather than at once; the new one is a child of this object.
    if (m_channel)
        m_channel->deleteLater();
    m_channel = new KHID::KUSBDevice(this);
    m_transport.setChannel(m_channel);
    KHID::KUSBDevice* channel = m_channel;
    return openOffGuiThread({channel}, [this, channel] {
        return channel->openArriving(DeviceIds::kVendorId, m_pid, kUsage, kUsagePage, quint16(0));
    });
}

// Returns false when the read fails or does not finish within kStartupReadTimeoutMs.
bool HDeviceUlverd::runStartupRead()
{
    // The read runs on the pool like every other exchange; the GUI thread keeps its events flowing meanwhile.
    return m_session.runAndWait(work, [this] { return readData(); }, kStartupReadTimeoutMs);
}

int HDeviceUlverd::getFwVersion()
{
    QMutexLocker lock(&m_stateLock);
    return m_fwVersion;
}

// --- the image ----------------------------------------------------------------------------------------------

bool HDeviceUlverd::readData()
{
    MouseOperation op(m_session);
    // readImageLocked expects the operation to be held, so it is reached only through this call or
    // through callers that hold it.
    return op.isHeld() && readImageLocked();
}

bool HDeviceUlverd::readImageLocked()
{
    // Does no I/O when the device was not opened.
    if (!opened || !m_channel)
        return false;
    const int pacing = locked() ? kLockedPacingMs : kRootPacingMs;
    QList<QByteArray> pages;
    // Sends one read request, then reads two pages; anything other than exactly kPageCount pages
    // leaves the cached image untouched.
    const bool ok = m_transport.exchange(
        {UlverdTransport::write(0, UlverdTransport::request({kCmdReadImage, kRequestArgument, kRequestArgument}),
                                "[Info] write data:"),
         UlverdTransport::read(pacing, "[Info] read data1:"), UlverdTransport::read(pacing, "[Info] read data2:")},
        &pages);
    if (!ok || pages.size() != kPageCount)
        return false;
    {
        QMutexLocker lock(&m_stateLock);
        // The image is page one followed by page two; the firmware version is taken from the
        // channel in the same locked step.
        m_image = pages.at(0) + pages.at(1);
        m_fwVersion = m_channel->deviceDetail().versionNumber;
    }
    // Subclass hook, called after the state lock is released; the locked variant uses it to
    // refresh the current DPI.
    imageRead();
    return true;
}

bool HDeviceUlverd::writeData()
{
    MouseOperation op(m_session);
    // Writes the cached image back unchanged apart from what commitImage sets.
    return op.isHeld() && commitImage(image());
}

bool HDeviceUlverd::commitImage(QByteArray next)
{
    // Only a whole image of kImageSize bytes is sent.
    if (!opened || !m_channel || next.size() != kImageSize)
        return false;
    // Both direction bytes mark a write. The Locked dialect clears the write flag; the Root
    // dialect turns a read flag into a write flag and keeps any other value.
    next[kDirection1Byte] = char(kDirectionWrite);
    next[kDirection2Byte] = char(kDirectionWrite);
    if (locked()) {
        next[kWriteFlagByte] = 0;
    } else if (quint8(next.at(kWriteFlagByte)) == kWriteFlagRead) {
        next[kWriteFlagByte] = char(kWriteFlagWrite);
    }
    quint32 reportsBefore;
    {
        QMutexLocker lock(&m_stateLock);
        // Snapshot of the stage-report counter, to be compared after the write.
        reportsBefore = m_stageReports;
    }
    const int pacing = locked() ? kLockedPacingMs : kRootPacingMs;
    // Page one, an acknowledgement read, page two, another read; a failure at any step stops the
    // exchange.
    const bool ok = m_transport.exchange({UlverdTransport::write(pacing, next.left(kPageSize), nullptr,
                                                                 "[Error] writeData page1"),
                                          UlverdTransport::read(pacing),
                                          UlverdTransport::write(pacing, next.mid(kPageSize, kPageSize), nullptr,
                                                                 "[Error] writeData page2"),
                                          UlverdTransport::read(pacing)});
    // On failure the cached image stays as it was.
    if (!ok)
        return false;
    QMutexLocker lock(&m_stateLock);
    // A stage the mouse reported while the pages were on their way is newer than the one sent.
    if (m_stageReports != reportsBefore)
        next[kDpiStageByte] = m_image.at(kDpiStageByte);
    m_image = next;
    return true;
}

bool HDeviceUlverd::editImage(const std::function<void(QByteArray&)>& change)
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    // The change runs on a copy, with the operation held but without the state lock.
    QByteArray next = image();
    change(next);
    return commitImage(next);
}

QByteArray HDeviceUlverd::image() const
{
    QMutexLocker lock(&m_stateLock);
    return m_image;
}

QMap<int, int> HDeviceUlverd::macroSlots() const
{
    QMutexLocker lock(&m_stateLock);
    return m_macroSlots;
}

// --- DPI ------------------------------------------------------------------------------------------------------

int HDeviceUlverd::dpiCodeToValue(quint8 code)
{
    QMutexLocker lock(&m_stateLock);
    return m_dpi.codeToValue(code);
}

quint8 HDeviceUlverd::dpiValueToCode(int value)
{
    QMutexLocker lock(&m_stateLock);
    return m_dpi.valueToCode(value);
}

int HDeviceUlverd::getDpiIndex()
{
    QMutexLocker lock(&m_stateLock);
    return quint8(m_image.at(kDpiStageByte));
}

// Counts the set bits of the mask: 0b0111 gives 3.
int HDeviceUlverd::getDpiStagesOn()
{
    QMutexLocker lock(&m_stateLock);
    // The mask switches on the first stages, one bit each.
    int on = 0;
    for (quint8 mask = quint8(m_image.at(kDpiEnableMaskByte)); mask; mask >>= 1)
        on += mask & 1;
    return on;
}

QVector<int> HDeviceUlverd::getDpiList()
{
    const QByteArray current = image();
    QVector<int> values;
    // Decodes every stage through the tables, switched off or not.
    for (int stage = 0; stage < kDpiStages; ++stage)
        values << dpiCodeToValue(quint8(current.at(dpiCodeByte(stage))));
    return values;
}

bool HDeviceUlverd::setDpiIndex(const int& index)
{
    if (index < 0 || index >= kDpiStages)
        return false;
    // Out-of-range indexes are refused before the operation is taken.
    return editImage([index](QByteArray& next) { next[kDpiStageByte] = char(index); });
}

// Reorders the stages: switched-on ones first, then switched-off ones, then code 0 for stages not
// given. For example values {400, 800, 1600} with enable {true, false, true} are stored as 400,
// 1600, 800, with one stage plus the missing ones counted as disabled. A currentStage of -1 makes
// the method pick the selected stage itself.
bool HDeviceUlverd::planDpi(const QVector<int>& values, const QVector<bool>& enable, int currentStage,
                            QByteArray& next)
{
    // enable may be longer than values, but not shorter.
    if (values.size() > kDpiStages || enable.size() < values.size())
        return false;
    QMutexLocker lock(&m_stateLock);
    QVector<int> order;
    QVector<int> kept;
    for (int i = 0; i < values.size(); ++i) {
        const int value = values.at(i);
        // A value of 0 is let through without a table lookup; any other value must be in the
        // table.
        if (value != 0 && !m_dpi.hasValue(value))
            return false;
        (enable.at(i) ? order : kept) << value;
    }
    if (order.isEmpty())
        return false;
    const int disabled = kept.size() + (kDpiStages - values.size());
    // highest is the index of the last switched-on stage.
    const int highest = kDpiStages - 1 - disabled;
    order += kept;
    for (int stage = 0; stage < kDpiStages; ++stage)
        next[dpiCodeByte(stage)] = char(stage < order.size() ? m_dpi.valueToCode(order.at(stage)) : 0);
    next[kDpiEnableMaskByte] = char(enableMask(disabled));
    int stage = currentStage;
    if (currentStage < 0) {
        // The root goes back to its third stage (or the highest one left, when fewer are on); the variant
        // keeps a stage that is still on.
        const int current = quint8(next.at(kDpiStageByte));
        // With highest 3 and stage byte 5 the stage becomes 3. With stage byte 1, Locked keeps 1
        // while Root takes qMin(2, 3) = 2.
        stage = current > highest ? highest : locked() ? current : qMin(2, highest);
    }
    next[kDpiStageByte] = char(stage);
    return true;
}

bool HDeviceUlverd::setDpiList(const QVector<int>& values)
{
    // The switches come from the UI state rather than from the caller.
    return setDpiStages(values, m_session.uiState().dpiEnable);
}

bool HDeviceUlverd::setDpiStages(const QVector<int>& values, const QVector<bool>& enable)
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    QByteArray next = image();
    // -1 lets planDpi choose the selected stage.
    if (!planDpi(values, enable, -1, next)) {
        qDebug() << "[Error] setDpiList" << values;
        return false;
    }
    return commitImage(next);
}

// --- report rate and light ----------------------------------------------------------------------------------

int HDeviceUlverd::getReportRate()
{
    QMutexLocker lock(&m_stateLock);
    return quint8(m_image.at(kReportRateByte));
}

int HDeviceUlverd::getLightModel(int)
{
    QMutexLocker lock(&m_stateLock);
    return quint8(m_image.at(kLightModeByte));
}

int HDeviceUlverd::getLightSpeed(int)
{
    QMutexLocker lock(&m_stateLock);
    const int stored = quint8(m_image.at(kLightSpeedByte));
    // Locked stores speed inverted as kLockedSpeedMax minus the speed; Root stores it as is.
    return locked() ? kLockedSpeedMax - stored : stored;
}

int HDeviceUlverd::getLightBrightness(int)
{
    QMutexLocker lock(&m_stateLock);
    return quint8(m_image.at(kLightBrightnessByte));
}

QMap<QString, int> HDeviceUlverd::getRGB(int)
{
    QMutexLocker lock(&m_stateLock);
    return {{QStringLiteral("r"), quint8(m_image.at(kColourByte))},
            {QStringLiteral("g"), quint8(m_image.at(kColourByte + 1))},
            {QStringLiteral("b"), quint8(m_image.at(kColourByte + 2))}};
}

bool HDeviceUlverd::setReportRate(const int& rate)
{
    // Rates from 0 to kReportRates - 1 are accepted.
    if (rate < 0 || rate >= kReportRates)
        return false;
    return editImage([rate](QByteArray& next) { next[kReportRateByte] = char(rate); });
}

bool HDeviceUlverd::validLightMode(int mode) const
{
    return mode >= 0 && mode < (locked() ? kLockedLightSetterModes : kRootLightSetterModes);
}

bool HDeviceUlverd::validSpeed(int speed) const
{
    return speed >= 0 && speed <= (locked() ? kLockedSpeedMax : kRootSpeedMax);
}

bool HDeviceUlverd::validBrightness(int brightness) const
{
    return brightness >= 0 && brightness <= (locked() ? kLockedBrightnessMax : kRootBrightnessMax);
}

bool HDeviceUlverd::setLightModel(const int& mode, int)
{
    if (!validLightMode(mode))
        return false;
    // Each mode comes with an attribute byte from the dialect's table, and both are written in one
    // image commit.
    const quint8 attribute = locked() ? kLockedLightAttribute[mode] : kLightAttribute[mode];
    return editImage([mode, attribute](QByteArray& next) {
        next[kLightModeByte] = char(mode);
        next[kLightAttributeByte] = char(attribute);
    });
}

bool HDeviceUlverd::setLightSpeed(const int& speed, int)
{
    if (!validSpeed(speed))
        return false;
    const int stored = locked() ? kLockedSpeedMax - speed : speed;
    return editImage([stored](QByteArray& next) { next[kLightSpeedByte] = char(stored); });
}

bool HDeviceUlverd::setLightBrightness(const int& brightness, int)
{
    if (!validBrightness(brightness))
        return false;
    return editImage([brightness](QByteArray& next) { next[kLightBrightnessByte] = char(brightness); });
}

bool HDeviceUlverd::setRGB(const QMap<QString, int>& rgb, int)
{
    const QString keys[] = {QStringLiteral("r"), QStringLiteral("g"), QStringLiteral("b")};
    for (const QString& key : keys) {
        // All three channels must be present and within 0..255, or nothing is sent.
        if (!rgb.contains(key) || rgb.value(key) < 0 || rgb.value(key) > 0xFF) {
            qDebug() << "[ERROR] setRGB";
            return false;
        }
    }
    // The lambda captures by reference; that is sound because editImage calls it before returning.
    return editImage([&rgb, &keys](QByteArray& next) {
        for (int i = 0; i < 3; ++i)
            next[kColourByte + i] = char(rgb.value(keys[i]));
    });
}

// --- macros -----------------------------------------------------------------------------------------------

int HDeviceUlverd::getMacroBufferSize()
{
    return locked() ? kLockedMacroBufferSize : kMacroBufferSize;
}

int HDeviceUlverd::macroPacingMs() const
{
    return locked() ? kLockedPacingMs : kRootMacroPacingMs;
}

bool HDeviceUlverd::encodeMacro(const QVector<KMacroItem>& items, bool ignoreDelay, QByteArray* events,
                                int* records) const
{
    // Only the Locked encoding counts records; Root sends 0 records.
    if (locked())
        return UlverdMacro::encodeLockedEvents(items, ignoreDelay, events, records);
    *records = 0;
    return UlverdMacro::encodeEvents(items, ignoreDelay, events);
}

int HDeviceUlverd::setMacro(bool ignoreDelay, const MacroPlayType& playType, const QVector<KMacroItem>& items,
                            QVariant times, const int& slot)
{
    // Only the slots the mouse has: 4..8 on the root, a button's place 1..8 on the variant.
    const bool validSlot = locked() ? slot >= 1 && slot <= kLockedReadEntries
                                    : slot >= kFirstMacroSlot && slot <= kLastMacroSlot;
    if (!validSlot) {
        qDebug() << "[Error] setMacro: no such macro slot" << slot;
        return 0;
    }
    QByteArray events;
    int records = 0;
    if (!encodeMacro(items, ignoreDelay, &events, &records)) {
        qDebug() << "[Error] setMacro: the macro is longer than the mouse takes";
        return 0;
    }
    {
        // The play code and repeat count feed the next macro key code.
        QMutexLocker lock(&m_stateLock);
        // The play state is set before the operation is taken, so it changes even when sending
        // then fails. Cycles take the repeat count from times, bounded to 0..65535; the other two
        // play types repeat once.
        switch (playType) {
        case MacroPlayToggle:
            m_playCode = kPlayCodeToggle;
            m_repeat = 1;
            break;
        case MacroPlayWhilePressed:
            m_playCode = kPlayCodeWhilePressed;
            m_repeat = 1;
            break;
        default:
            m_playCode = kPlayCodeCycles;
            m_repeat = qBound(0, times.toInt(), 0xFFFF);
            break;
        }
    }
    MouseOperation op(m_session);
    // Returns 1 when every exchange is accepted, 0 otherwise, and also 0 when the operation cannot
    // be held.
    return op.isHeld() ? sendMacro(slot, events, records) : 0;
}

int HDeviceUlverd::sendMacro(int slot, const QByteArray& events, int records)
{
    if (!opened || !m_channel)
        return 0;
    const int pacing = macroPacingMs();
    const quint8 s = quint8(slot);
    // Packets are built before any exchange, from the slot, the events and the record count.
    const QList<QByteArray> packets = UlverdMacro::dataPackets(s, events, quint8(records));
    QList<QByteArray> replies;
    // Locked selects the slot and reads two replies, then sends the begin request. Root selects
    // the slot, then announces the length and needs a nonzero accept byte in reply.
    if (locked()) {
        if (!m_transport.exchange({UlverdTransport::write(pacing, UlverdTransport::request({kCmdMacroSelect, s})),
                                   UlverdTransport::read(pacing), UlverdTransport::read(pacing)}))
            return 0;
        if (!m_transport.exchange({UlverdTransport::write(pacing, UlverdTransport::request(
                                                                       {kCmdMacroBegin, kRequestArgument,
                                                                        kRequestArgument})),
                                   UlverdTransport::read(pacing)}))
            return 0;
    } else {
        if (!m_transport.exchange({UlverdTransport::write(kRootPacingMs,
                                                          UlverdTransport::request({kCmdMacroSelect, s})),
                                   UlverdTransport::read(pacing)}))
            return 0;
        // The length goes high byte first: a total of 0x0123 is sent as 0x01, 0x23.
        const int total = events.size() + kMacroLengthExtra;
        if (!m_transport.exchange({UlverdTransport::write(pacing, UlverdTransport::request(
                                                                       {kCmdMacroLength, s, quint8(total >> 8),
                                                                        quint8(total & 0xFF)})),
                                   UlverdTransport::read(pacing)},
                                  &replies)
            || quint8(replies.last().at(kReplyAcceptByte)) == 0)
            return 0;
    }
    for (const QByteArray& packet : packets) {
        replies.clear();
        QList<UlverdTransport::Step> steps{UlverdTransport::write(pacing, packet), UlverdTransport::read(pacing)};
        if (locked())
            steps << UlverdTransport::read(pacing);
        // Each packet needs its last reply's accept byte to be nonzero; the first refused packet
        // stops the macro, and packets already sent stay sent.
        if (!m_transport.exchange(steps, &replies) || quint8(replies.last().at(kReplyAcceptByte)) == 0) {
            qDebug() << "[Error] setMacro packet" << quint8(packet.at(4));
            return 0;
        }
    }
    return 1;
}
