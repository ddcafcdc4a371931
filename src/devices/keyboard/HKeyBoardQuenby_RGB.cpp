/*
 * Drives the RGB model of the keyboard: a FDeviceQuenby_8a with its own product id and macro slot
 * count, whose settings are registers reached through the shared transport. Besides the base's
 * state it keeps m_keyTable, a cache of the device's key codes that starts at the factory codes,
 * changes after each accepted key write under m_stateLock and feeds playsMacroSlot and the profile
 * plan. Unlike the base, each register helper here takes m_operationLock itself, so public
 * operations and the profile commit call the helpers one after another without holding it. A
 * profile is applied in two steps: a plan that does no device I/O, then a commit that reads the
 * colour table, writes the lights, hands out macro slots, writes macros and key codes and finally
 * the colour table.
 */
#include "devices/keyboard/HKeyBoardQuenby_RGB.h"

#include "devices/shared/ProfileSteps.h"

#include "common/DeviceIds.h"
#include "devices/keyboard/Quenby8aKeyCodec.h"
#include "devices/keyboard/Quenby8aMacroRecord.h"
#include "devices/keyboard/Quenby8aProtocol.h"
#include "hid/DeviceResultWait.h"
#include "hid/khid/KUSBDevice.h"
#include "models/device/FKeyLightModelItem.h"
#include "profiles/ProfileDocument.h"

#include <QDebug>
#include <QMutexLocker>

#include <memory>

using namespace Quenby8a;

namespace {

// Reading the work mode and up to three writes of it, each with its retries, and the wait for the shared
// transaction mutex.
constexpr int kWorkModeTimeoutMs = 10000;

// The HID usage each position sends from the factory; 0 at the empty positions and at the four positions
// with a code of their own (kSpecialCodes).
constexpr quint8 kFactoryUsage[kKeyPositions] = {
    0x29, 0x35, 0x2B, 0x39, 0xE1, 0xE0, 0x53, 0,    0x3A, 0x1E, 0x14, 0x04, 0x64, 0xE3, 0x54, 0,
    0x3B, 0x1F, 0x1A, 0x16, 0x1D, 0xE2, 0x55, 0,    0x3C, 0x20, 0x08, 0x07, 0x1B, 0,    0x56, 0,
    0x3D, 0x21, 0x15, 0x09, 0x06, 0,    0x5F, 0,    0x3E, 0x22, 0x17, 0x0A, 0x19, 0x2C, 0x60, 0,
    0x3F, 0x23, 0x1C, 0x0B, 0x05, 0,    0x61, 0,    0x40, 0x24, 0x18, 0x0D, 0x11, 0,    0x5C, 0,
    0x41, 0x25, 0x0C, 0x0E, 0x10, 0,    0x5D, 0,    0x42, 0x26, 0x12, 0x0F, 0x36, 0xE6, 0x5E, 0,
    0x43, 0x27, 0x13, 0x33, 0x37, 0xE7, 0x57, 0,    0x44, 0x2D, 0x2F, 0x34, 0x38, 0x65, 0x5A, 0,
    0x45, 0x2E, 0x30, 0x32, 0,    0xE4, 0x5B, 0,    0x46, 0x2A, 0x31, 0x28, 0xE5, 0x50, 0x62, 0,
    0x47, 0x49, 0x4C, 0x4B, 0x52, 0x51, 0x63, 0,    0x48, 0x4A, 0x4D, 0x4E, 0x59, 0x4F, 0x58, 0,
};

// A position whose factory code is not a plain keyboard usage; factoryCode looks these up before
// it reads kFactoryUsage.
struct SpecialCode {
    int position;
    KKeyCode code;
};
// Searched first by factoryCode, so these four positions never take the 0 they hold in
// kFactoryUsage.
constexpr SpecialCode kSpecialCodes[] = {
    {87, KKeyCode(KKeyCode::kKeyboardFn, 0x01)},          // Fn
    {95, KKeyCode(KKeyCode::kConsumer, 0x00, 0, 0xE2)},   // Mute
    {103, KKeyCode(KKeyCode::kKeyboardFn, 0x04)},         // WinLock
    {111, KKeyCode(KKeyCode::kKeyboardFn, 0x10)},         // WorkMode
};

// Red, green and blue of a colour map (a missing component counts 0); false when one does not fit a byte.
bool colorBytes(const QMap<QString, int>& rgb, QByteArray* out)
{
    // A missing channel reads as 0, so a map of just {"r": 255} gives the bytes 255, 0, 0; setRGB
    // asks for all three channels first, setKeyRGB does not.
    const int components[] = {rgb.value(QStringLiteral("r"), 0), rgb.value(QStringLiteral("g"), 0),
                              rgb.value(QStringLiteral("b"), 0)};
    QByteArray bytes;
    for (int component : components) {
        // One component out of register range refuses the whole colour, and *out is left
        // untouched.
        if (!Rgb::fitsRegister(component))
            return false;
        bytes.append(char(quint8(component)));
    }
    *out = bytes;
    return true;
}

// The special table is checked first; a position with no key gives an empty code before the usage
// table is read, and any other position gets a plain keyboard code with its usage.
KKeyCode factoryCode(int position)
{
    for (const SpecialCode& special : kSpecialCodes) {
        if (special.position == position)
            return special.code;
    }
    if (Rgb::keyAtPosition(position) < 0)
        return KKeyCode();
    return KKeyCode(KKeyCode::kKeyboard, kFactoryUsage[position]);
}

} // namespace

// The product id and this model's macro slot count go to the protected base constructor;
// m_keyTable is sized to every position before initKeyMatrix writes through its raw pointer.
HKeyBoardQuenby_RGB::HKeyBoardQuenby_RGB(QObject* parent)
    : FDeviceQuenby_8a(DeviceIds::kRgbKeyboard, Rgb::kMacroSlots, parent)
    , m_keyTable(kKeyPositions)
{
    initKeyMatrix(m_keyTable.data());
}

// Writes kKeyPositions entries, so the buffer must hold at least that many.
void HKeyBoardQuenby_RGB::initKeyMatrix(KKeyCode* table)
{
    for (int position = 0; position < kKeyPositions; ++position)
        table[position] = factoryCode(position);
}

// A copy taken under m_stateLock, so a plan on a pool thread reads one whole table while
// setKeyFunction or a commit may be changing it.
QVector<KKeyCode> HKeyBoardQuenby_RGB::keyTableCache() const
{
    QMutexLocker lock(&m_stateLock);
    return m_keyTable;
}

HKeyBoardQuenby_RGB::~HKeyBoardQuenby_RGB() = default;

// --- opening ------------------------------------------------------------------------------------------------

bool HKeyBoardQuenby_RGB::initDevice()
{
    // Cleared first so a warning from an earlier open does not outlast this one.
    setOpenWarning(false);
    // As the base: the channel is reopened only while no operation holds it.
    if (!m_operationLock.tryLock()) {
        // Busy and already open: the open still counts, and the work mode switch below runs
        // anyway.
        if (!m_channel || !m_channel->isOpened()) {
            qWarning() << "[ERROR] init device: the device is busy, try again";
            return false;
        }
        opened = true;
    } else {
        // openChannel expects the operation lock held, so it runs between tryLock and unlock; the
        // lock is released before the switch, whose getGameMode and setGameMode take it
        // themselves.
        opened = openChannel();
        m_operationLock.unlock();
        qDebug() << "[Info] init device:" << opened;
        if (!opened)
            return false;
    }

    // The switch to the program's work mode runs on the pool while the GUI thread waits, for a bounded time;
    // a failure (or no answer in time) is shown (openWarning), the device stays open.
    auto switched = std::make_shared<bool>(false);
    // The wait lasts at most kWorkModeTimeoutMs; switched is shared so that a completion arriving
    // after the wait gave up still writes into live memory.
    DeviceResultWait wait(this, kWorkModeTimeoutMs);
    work.run([this] { return enterGameMode(); },
             [switched, done = wait.finisher()](bool ok) {
                 *switched = ok;
                 done();
             });
    // The warning is set on a timeout or a failed switch; the return value depends only on the
    // channel.
    setOpenWarning(!wait.wait() || !*switched);
    return opened;
}

// Reads the mode first, which refreshes m_workMode, then writes the program mode at most
// kWorkModeTries times, stopping once m_workMode matches. A successful write sets m_workMode, so
// the next pass breaks; a failed one retries unless it was the last. With three tries: fail, fail,
// fail returns false; fail, success returns true; a keyboard already in the program mode gets no
// write.
bool HKeyBoardQuenby_RGB::enterGameMode()
{
    if (getGameMode() == -1)
        return false;
    for (int attempt = 0; attempt < Rgb::kWorkModeTries; ++attempt) {
        if (m_workMode == Rgb::kProgramWorkMode)
            break;
        if (!setGameMode(Rgb::kProgramWorkMode)) {
            qDebug() << "[ERROR] enter gameMode error";
            if (attempt + 1 == Rgb::kWorkModeTries)
                return false;
        }
    }
    return true;
}

int HKeyBoardQuenby_RGB::getGameMode()
{
    QMutexLocker op(&m_operationLock);
    // The reply buffer is one byte longer than the packet; the mode is taken from byte
    // Rgb::kReplyWorkMode of it.
    quint8 packet[kPacketSize] = {};
    quint8 reply[kPacketSize + 1] = {};
    m_transport.buildCommand(packet, Rgb::kCmdGetWorkMode, 0, 0);
    // A failed read returns -1 and leaves m_workMode as it was.
    if (!m_transport.readCommand(packet, reply, kPacketSize, kReportId))
        return -1;
    m_workMode = reply[Rgb::kReplyWorkMode];
    return m_workMode;
}

bool HKeyBoardQuenby_RGB::setGameMode(const int& mode)
{
    QMutexLocker op(&m_operationLock);
    quint8 packet[kPacketSize] = {};
    m_transport.buildCommand(packet, Rgb::kCmdSetWorkMode, quint8(mode), 0);
    if (!m_transport.writeCommand(packet, kPacketSize, kReportId))
        return false;
    // m_workMode changes only after the write was accepted, so enterGameMode sees a mode only once
    // a write of it succeeded.
    m_workMode = mode;
    return true;
}

// --- lights -------------------------------------------------------------------------------------------------

int HKeyBoardQuenby_RGB::readRgbRegister(quint32 address, int length)
{
    QMutexLocker op(&m_operationLock);
    // Reads length bytes but returns only the first, as 0..255, or -1 when nothing came back;
    // getRGB needs the later bytes and so reads the transport itself.
    const QByteArray data = m_transport.readRegister(address, length);
    return data.isEmpty() ? -1 : quint8(data.at(0));
}

bool HKeyBoardQuenby_RGB::writeRgbRegister(quint32 address, const QByteArray& data)
{
    // The lock covers this one write only, so other operations may run between two calls, as
    // between the commit's light writes.
    QMutexLocker op(&m_operationLock);
    return m_transport.writeRegister(address, data);
}

int HKeyBoardQuenby_RGB::getLightModel(int)
{
    return readRgbRegister(Rgb::kRegLightMode, Rgb::kLightReadLength);
}

int HKeyBoardQuenby_RGB::getLightSpeed(int)
{
    // -1 passes through; any other byte is turned back into the program's speed scale by
    // speedFromDevice.
    const int raw = readRgbRegister(Rgb::kRegSpeed, 1);
    return raw < 0 ? -1 : speedFromDevice(quint8(raw));
}

int HKeyBoardQuenby_RGB::getLightBrightness(int)
{
    return readRgbRegister(Rgb::kRegBrightness, 1);
}

bool HKeyBoardQuenby_RGB::getLightDirection()
{
    // Any nonzero first byte counts as on; a failed read (-1) also gives false.
    return readRgbRegister(Rgb::kRegDirection, Rgb::kLightReadLength) > 0;
}

bool HKeyBoardQuenby_RGB::getLightMonochromatic()
{
    return readRgbRegister(Rgb::kRegMonochrome, Rgb::kLightReadLength) > 0;
}

QMap<QString, int> HKeyBoardQuenby_RGB::getRGB(int)
{
    // One read returns the monochrome register and the colour behind it; the colour is what is asked for,
    // whatever the monochrome switch says.
    QByteArray data;
    {
        QMutexLocker op(&m_operationLock);
        data = m_transport.readRegister(Rgb::kRegMonochrome, Rgb::kLightReadLength);
    }
    QMap<QString, int> color;
    // A short reply gives an empty map rather than some of the channels; byte 0 is the monochrome
    // switch and bytes 1 to 3 the colour.
    if (data.size() < Rgb::kLightReadLength)
        return color;
    color.insert(QStringLiteral("r"), quint8(data.at(1)));
    color.insert(QStringLiteral("g"), quint8(data.at(2)));
    color.insert(QStringLiteral("b"), quint8(data.at(3)));
    return color;
}

bool HKeyBoardQuenby_RGB::setLightModel(const int& mode, int)
{
    // Only checked to fit the register; no mode count of this model is applied here.
    if (!Rgb::fitsRegister(mode))
        return false;
    return writeRgbRegister(Rgb::kRegLightMode, QByteArray(1, char(quint8(mode))));
}

bool HKeyBoardQuenby_RGB::setLightSpeed(const int& speed, int)
{
    // Validated in the program's scale, then converted by speedToDevice before it is written.
    if (!Rgb::validSpeed(speed))
        return false;
    return writeRgbRegister(Rgb::kRegSpeed, QByteArray(1, char(speedToDevice(speed))));
}

bool HKeyBoardQuenby_RGB::setLightBrightness(const int& brightness, int)
{
    if (!Rgb::fitsRegister(brightness))
        return false;
    return writeRgbRegister(Rgb::kRegBrightness, QByteArray(1, char(quint8(brightness))));
}

bool HKeyBoardQuenby_RGB::setRGB(const QMap<QString, int>& color, int)
{
    QByteArray bytes;
    // All three channels are required here, so a partial map never writes a missing channel as 0.
    if (!color.contains(QStringLiteral("r")) || !color.contains(QStringLiteral("g"))
        || !color.contains(QStringLiteral("b")) || !colorBytes(color, &bytes)) {
        qDebug() << "[ERROR] setRGB";
        return false;
    }
    return writeRgbRegister(Rgb::kRegColor, bytes);
}

bool HKeyBoardQuenby_RGB::setLightDirection(bool on)
{
    return writeRgbRegister(Rgb::kRegDirection, QByteArray(1, char(on ? Rgb::kSwitchOn : Rgb::kSwitchOff)));
}

bool HKeyBoardQuenby_RGB::setMonochromaticMode(bool on)
{
    return writeRgbRegister(Rgb::kRegMonochrome, QByteArray(1, char(on ? Rgb::kSwitchOn : Rgb::kSwitchOff)));
}

// Always refused; the profile commit of this model never calls it.
bool HKeyBoardQuenby_RGB::setLogoLightMode(const int&, int)
{
    qDebug() << "[ERROR] setLogoLightMode: this keyboard has no logo light";
    return false;
}

H_KEYLIGHT HKeyBoardQuenby_RGB::getKeyBrightness()
{
    // Empty, since this model keeps a colour per key (getKeyColor) rather than a level.
    return H_KEYLIGHT();
}

bool HKeyBoardQuenby_RGB::setKeyBrightness(const KKey&, const int&)
{
    qDebug() << "[ERROR] setKeyBrightness: this keyboard sets key colours, not key brightness";
    return false;
}

// --- per-key colour -----------------------------------------------------------------------------------------

H_KEYLIGHT HKeyBoardQuenby_RGB::getKeyColor()
{
    QByteArray table;
    {
        QMutexLocker op(&m_operationLock);
        table = m_transport.readBulk(Rgb::kRegKeyColor, Rgb::kKeyColorSize);
    }
    H_KEYLIGHT out;
    // A short read returns no keys at all rather than some of them.
    if (table.size() != Rgb::kKeyColorSize) {
        qDebug() << "getKEY error";
        return out;
    }
    // Unmapped positions are skipped; a mapped key's colour sits at position * kColorBytes as red,
    // green, blue.
    for (int position = 0; position < kKeyPositions; ++position) {
        const int key = Rgb::keyAtPosition(position);
        if (!Rgb::isMappedKey(key))
            continue;
        const int at = position * Rgb::kColorBytes;
        // Six lower-case hexadecimal digits, no "#".
        const QString text =
            ProfileDocument::colorText(quint8(table.at(at)), quint8(table.at(at + 1)), quint8(table.at(at + 2)));
        FKeyLightModelItem item;
        item.setKey(key);
        item.setColor(text);
        out.insert(KKey(key), item);
    }
    return out;
}

bool HKeyBoardQuenby_RGB::setKeyRGB(const KKey& key, const QMap<QString, int>& rgb, const int&, const int&)
{
    // Writes only this key's colour in the colour table: if kColorBytes were 3, position 10 would
    // be written at kRegKeyColor + 30. Missing channels are written as 0.
    const int position = Rgb::positionOfKey(int(key));
    if (position < 0)
        return false;
    QByteArray bytes;
    if (!colorBytes(rgb, &bytes))
        return false;
    const bool ok = writeRgbRegister(Rgb::kRegKeyColor + quint32(position * Rgb::kColorBytes), bytes);
    qDebug() << (ok ? "setKeyRGB: writeCmd success" : "setKeyRGB: writeCmd error");
    return ok;
}

bool HKeyBoardQuenby_RGB::writeKeyColorTable(const QByteArray& table)
{
    // Only a whole table is written, in one bulk transfer.
    if (table.size() != Rgb::kKeyColorSize)
        return false;
    QMutexLocker op(&m_operationLock);
    return m_transport.writeBulk(Rgb::kRegKeyColor, table, QStringLiteral("setKeyRGB: writeCmd error"));
}

// --- keys ---------------------------------------------------------------------------------------------------

bool HKeyBoardQuenby_RGB::setKeyFunction(const KKey& key, const KKeyFunction& function, const QVariant& a,
                                         QVariant b, QVariant)
{
    // Unlike the base, the code is built here in the codec's FullSize form without
    // encodeKeyFunction, and m_keyTable rather than the base image follows the write.
    const int position = Rgb::positionOfKey(int(key));
    if (position < 0)
        return false;

    // Null restores the key's factory code; that is also the only code that brings Mute back, which has no
    // function of its own to encode.
    KKeyCode code = factoryCode(position);
    // The slot must lie within this model's count; for a macro b is ignored and the second
    // argument is 0.
    if (function == KFuncMacro && (a.toInt() < 0 || a.toInt() >= Rgb::kMacroSlots)) {
        qDebug() << "setKeyFunc: no macro slot" << a.toInt();
        return false;
    }
    if (function != KFuncNull) {
        const int second = function == KFuncMacro ? 0 : b.toInt();
        if (!Quenby8aKeyCodec::encode(function, a.toInt(), second, &code, Quenby8aKeyCodec::FullSize)) {
            qDebug() << "setKeyFunc: no code for function" << int(function);
            return false;
        }
    }
    const auto bytes = code.bytes();
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    // The cache and the slot map change only after the device took the code, so a failed write
    // leaves both as they were.
    if (!writeRgbRegister(Rgb::kRegKeyTable + quint32(position * kKeyCodeSize), data)) {
        qDebug() << "setKeyFunc: writeCmd error";
        return false;
    }
    {
        // The slot map follows the device once it holds the code: a macro key holds its slot, any other
        // key gives its slots back.
        QMutexLocker lock(&m_stateLock);
        m_keyTable[position] = code;
        // A macro key takes the slot its code names; the loop then frees every other slot the key
        // held, so a key moving from slot 1 to slot 3 leaves slot 1 at -1.
        if (function == KFuncMacro)
            m_macroSlots[code.code] = int(key);
        for (auto it = m_macroSlots.begin(); it != m_macroSlots.end(); ++it) {
            if (it.value() == int(key) && (function != KFuncMacro || it.key() != code.code))
                it.value() = -1;
        }
    }
    qDebug() << "setKeyFunc: writeCmd success";
    return true;
}

QMap<KKey, KKeyModelItem> HKeyBoardQuenby_RGB::getKeys()
{
    QByteArray table;
    {
        QMutexLocker op(&m_operationLock);
        // Reads the whole key table in one transfer while holding the operation lock, which is
        // released before the slot map is rebuilt.
        table = m_transport.readBulk(Rgb::kRegKeyTable, kKeyTableSize);
    }
    QMap<KKey, KKeyModelItem> result;
    if (table.size() != kKeyTableSize) {
        qDebug() << "getKEY error";
        return result;
    }

    QMutexLocker lock(&m_stateLock);
    // Every slot is cleared first, so the map reflects only what this read finds.
    for (auto it = m_macroSlots.begin(); it != m_macroSlots.end(); ++it)
        it.value() = -1;
    QList<int> unplaced; // macro keys whose stored slot is unusable
    for (int position = 0; position < kKeyPositions; ++position) {
        const int key = Rgb::keyAtPosition(position);
        if (!Rgb::isMappedKey(key))
            continue;
        const auto* b = reinterpret_cast<const quint8*>(table.constData()) + kKeyCodeSize * position;
        const KKeyCode code = KKeyCode::fromBytes(b);
        KKeyModelItem item;
        // Only the type is decoded; the four raw bytes go to the item unchanged.
        item.setType(Quenby8aKeyCodec::decode(code, Quenby8aKeyCodec::FullSize), false);
        item.setValue1(b[0], false);
        item.setValue2(b[1], false);
        item.setValue3(b[2], false);
        item.setValue4(b[3], false);
        item.setKey(key, false);
        result.insert(KKey(key), item);
        if (item.getType() != KFuncMacro)
            continue;
        qDebug() << "macro key at position" << position;
        // A stored slot is used only when it is in range and no earlier position took it;
        // otherwise the key is placed later. Two keys both coding slot 0: the first gets slot 0,
        // the second the first free slot in slot order.
        if (code.code < Rgb::kMacroSlots && m_macroSlots.value(code.code) == -1)
            m_macroSlots[code.code] = key;
        else
            unplaced << key;
    }
    // Leftover keys take free slots in slot order; with none free a key stays without a slot, and
    // its code on the device still names the old one.
    for (int key : unplaced) {
        for (auto it = m_macroSlots.begin(); it != m_macroSlots.end(); ++it) {
            if (it.value() == -1) {
                it.value() = key;
                break;
            }
        }
    }
    return result;
}

// --- macros -----------------------------------------------------------------------------------------------

int HKeyBoardQuenby_RGB::setMacro(bool ignoreDelay, const MacroPlayType& playType, const QVector<KMacroItem>& items,
                                  QVariant times, const int& slot)
{
    // The whole record is built and checked before anything is sent.
    const QByteArray record =
        Quenby8aMacroRecord::encode(ignoreDelay, playType, items, times.toInt(), Quenby8aKeyCodec::FullSize);
    // Unlike the base, the record is encoded before the slot is checked and no operation lock
    // spans the call; writeMacroRecordAt takes it for the write only.
    if (slot < 0 || slot >= Rgb::kMacroSlots) {
        qDebug() << "setMacro error" << "slot" << slot;
        return -1;
    }
    // An empty record means the encoder refused the items; kMacroTooLong comes back only when
    // their encoded size exceeds one record, any other refusal gives -1.
    if (record.isEmpty()) {
        qDebug() << "setMacro error";
        // The key does not play the slot taken for the macro.
        giveBackUnplayedSlot(slot);
        return Quenby8aMacroRecord::encodedSize(items) > Quenby8aMacroRecord::kRecordSize ? kMacroTooLong : -1;
    }
    // 1 means the record is on the device; a failed write sends the slot back through
    // giveBackUnplayedSlot.
    if (writeMacroRecordAt(slot, record))
        return 1;
    giveBackUnplayedSlot(slot);
    return -1;
}

// Override read by giveBackUnplayedSlot with m_stateLock held; it checks m_keyTable instead of the
// base image, and a position beyond the cache counts as not playing.
bool HKeyBoardQuenby_RGB::playsMacroSlot(int key, int slot) const
{
    const int position = Rgb::positionOfKey(key);
    if (position < 0 || position >= m_keyTable.size())
        return false;
    const KKeyCode code = m_keyTable.at(position);
    return Quenby8aKeyCodec::decode(code, Quenby8aKeyCodec::FullSize) == KFuncMacro && code.code == slot;
}

bool HKeyBoardQuenby_RGB::writeMacroRecordAt(int slot, const QByteArray& record)
{
    QMutexLocker op(&m_operationLock);
    // Rgb::kSaveFlag goes with the record, and the address comes from Rgb::macroRecordAddress
    // rather than from a fixed stride off a base register.
    return m_transport.writeBulk(Rgb::macroRecordAddress(slot), record, QStringLiteral("setMacro error"),
                                 Rgb::kSaveFlag);
}

bool HKeyBoardQuenby_RGB::writeKeyTable(const QByteArray& table)
{
    // Refuses any table that is not exactly kKeyTableSize bytes; it takes the operation lock
    // itself, so callers call it without holding that lock.
    if (table.size() != kKeyTableSize)
        return false;
    QMutexLocker op(&m_operationLock);
    return m_transport.writeBulk(Rgb::kRegKeyTable, table, QStringLiteral("setKeyFunc: writeCmd error"));
}

// --- whole profile ------------------------------------------------------------------------------------------

namespace {

// Keys a profile of this model does not list; its arrays hold one entry per remaining key, in position order.
constexpr int kUnlistedKeys[] = {17, 20, 26, 101, 109, 113, 117, 125, 126};

// Copies a code's kKeyCodeSize bytes to position * kKeyCodeSize; the table must already be
// kKeyTableSize bytes long.
void putCode(QByteArray& table, int position, const KKeyCode& code)
{
    const auto bytes = code.bytes();
    for (int i = 0; i < kKeyCodeSize; ++i)
        table[kKeyCodeSize * position + i] = char(bytes[size_t(i)]);
}

} // namespace

// Everything the commit needs, worked out by the plan from the profile and the key table cache
// only.
struct HKeyBoardQuenby_RGB::ApplyPlan {
    // A listed macro key whose slot is chosen only in the commit; position indexes keyTable.
    struct MacroKey {
        int key = 0;
        int position = 0;
        QByteArray record; // the encoded macro record
    };

    int lightMode = 0;
    // Speed and brightness of the light entry of the mode; without an entry the keyboard keeps its own (writing
    // 0 would leave it dark).
    bool hasLightEntry = false;
    int speed = 0;
    int brightness = 0;
    // Written on every commit; false when the profile does not give it.
    bool direction = false;
    bool monochrome = false;
    // The light's colour as the profile's light entry keeps it (a save takes it from the keyboard); empty
    // when the entry has none, and the keyboard keeps its own.
    QMap<QString, int> color;
    // Starts as the key table cache; the macro keys' codes are filled in once they have their slots.
    QByteArray keyTable;
    // Kept in position order, which is the order in which checkMacroId hands them slots.
    QList<MacroKey> macros;
    // Slots that keys the profile does not list still play from (slot -> key): they are not handed out.
    QMap<int, int> keptSlots;
    // Colour per listed position; the others keep what the device shows.
    QMap<int, QByteArray> colors;
};

// The n-th entry of a profile array belongs to the n-th key that passes here, so adding a key to
// kUnlistedKeys shifts every later entry onto a different key.
bool HKeyBoardQuenby_RGB::isProfileKey(int key)
{
    for (int unlisted : kUnlistedKeys) {
        if (unlisted == key)
            return false;
    }
    return Rgb::positionOfKey(key) >= 0;
}

int HKeyBoardQuenby_RGB::getMouseConfig(QJsonObject profile, StepResult* result)
{
    ApplyPlan plan;
    // Both steps go to ProfileSteps::run, which reports into result; when it returns false the
    // profile counts as failed.
    if (!ProfileSteps::run([&] { return planProfile(profile, &plan); }, [&] { return commitProfile(plan); }, result))
        return ProfileFailed;
    qDebug() << "SET FINISH";
    return ProfileApplied;
}

StepResult HKeyBoardQuenby_RGB::planProfile(const QJsonObject& profile, ApplyPlan* plan) const
{
    namespace PD = ProfileDocument;
    const auto refuse = &ProfileSteps::refused;

    plan->lightMode = PD::modeIndex(profile, PD::kLightModel, 0);
    PD::LightEntry light;
    // Unlike the base plan, a missing or unreadable entry is not refused: hasLightEntry stays
    // false and speed and brightness are not written. Only the entry's first colour is used, and
    // one that does not parse leaves color empty.
    if (PD::lightEntry(profile, PD::kLight, plan->lightMode, &light)) {
        plan->hasLightEntry = true;
        plan->speed = light.speed;
        plan->brightness = light.brightness;
        int r = 0, g = 0, b = 0;
        if (!light.colors.isEmpty() && PD::colorFromText(light.colors.first(), &r, &g, &b))
            plan->color = {{QStringLiteral("r"), r}, {QStringLiteral("g"), g}, {QStringLiteral("b"), b}};
    }
    // Checked after the entry was read, since speed and brightness come from it; without an entry
    // they stay 0 and are still checked here, though the commit does not write them.
    if (!Rgb::fitsRegister(plan->lightMode))
        return refuse(StepSubject::LightMode, "[Error] getMouseConfig setLightModel", QStringLiteral("mode out of range"));
    if (!Rgb::validSpeed(plan->speed))
        return refuse(StepSubject::LightSpeed, "[Error] getMouseConfig setLightSpeed", QStringLiteral("speed out of range"));
    if (!Rgb::fitsRegister(plan->brightness))
        return refuse(StepSubject::LightBrightness, "[Error] getMouseConfig setLightBrightness", QStringLiteral("brightness out of range"));
    // A missing or non-boolean field gives false, which the commit then writes.
    plan->direction = profile.value(PD::kLightDirection).toBool(false);
    plan->monochrome = profile.value(PD::kLightMonochromatic).toBool(false);

    QVector<PD::KeyEntry> keys;
    QVector<PD::KeyLightEntry> lights;
    QString error;
    // Both sections are optional; one that is present but does not parse refuses the whole
    // profile.
    if (profile.contains(PD::kKey) && !PD::keyEntries(profile, &keys, &error))
        return refuse(StepSubject::KeyFunctions, "[Error] getMouseConfig setProfileKeyFunction", error);
    if (profile.contains(PD::kKeyLight) && !PD::keyLightEntries(profile, &lights, &error))
        return refuse(StepSubject::PerKeyLight, "[Error] getMouseConfig setProfileKeyLight", error);

    // The table starts as the cache, so a profile without a key section leaves every key's code as
    // cached.
    const QVector<KKeyCode> cache = keyTableCache();
    plan->keyTable = QByteArray(kKeyTableSize, '\0');
    for (int position = 0; position < kKeyPositions; ++position) {
        putCode(plan->keyTable, position, cache.at(position));
        const int key = Rgb::keyAtPosition(position);
        const KKeyCode& code = cache.at(position);
        // Slots played by unlisted keys are reserved; when two such keys name one slot, the first
        // position keeps it.
        if (key >= 0 && !isProfileKey(key) && code.type == KKeyCode::kMacro && code.code < Rgb::kMacroSlots
            && !plan->keptSlots.contains(code.code))
            plan->keptSlots.insert(code.code, key);
    }

    // A profile without a key section leaves every key as it is; one with a shorter array sets the keys past
    // its end to Null.
    const bool hasKeys = profile.contains(PD::kKey);
    // Walks the arrays in step with the listed keys: if positions 0 to 2 held keys 15, 17 and 18,
    // key 17 would be skipped and keys 15 and 18 would take entries 0 and 1.
    int entry = 0;
    for (int position = 0; position < kKeyPositions; ++position) {
        const int key = Rgb::keyAtPosition(position);
        if (!isProfileKey(key))
            continue;
        KKeyCode code = hasKeys ? KKeyCode() : cache.at(position); // past the end of the array: four zero bytes
        if (entry < keys.size()) {
            const PD::KeyEntry& item = keys.at(entry);
            const int function = item.funcIndex;
            // A key keeping its macro keeps its cached code whatever it is, and reserves a slot
            // only when that code is a macro with an in-range slot.
            if (PD::keepsDeviceMacro(item)) {
                // The profile holds no macro for the key: it keeps what the keyboard holds, slot and all.
                qDebug() << "[Info] getMouseConfig: key" << key << "keeps its macro: the profile holds none";
                code = cache.at(position);
                const bool slotHeld = code.type == KKeyCode::kMacro && code.code < Rgb::kMacroSlots;
                if (slotHeld && !plan->keptSlots.contains(code.code))
                    plan->keptSlots.insert(code.code, key);
            } else if (function == KFuncMacro) {
                // The record is encoded now so that a macro the keyboard cannot store refuses the
                // profile before any write; the key's code stays zero in keyTable until the commit
                // gives it a slot.
                PD::Macro macro;
                if (!PD::macroFromValue(item.value1, &macro, &error))
                    return refuse(StepSubject::Macro, "[Error] getMouseConfig setMacro", error);
                ApplyPlan::MacroKey macroKey;
                macroKey.key = key;
                macroKey.position = position;
                macroKey.record = Quenby8aMacroRecord::encode(macro.ignoreTime, macro.playType, macro.events,
                                                              macro.times, Quenby8aKeyCodec::FullSize);
                if (macroKey.record.isEmpty())
                    return refuse(StepSubject::Macro, "[Error] getMouseConfig setMacro", QStringLiteral("key %1").arg(key));
                plan->macros << macroKey;
            } else if (isModifierFunction(function)) {
                // A modifier function is stored as a key combination of the entry's mask and
                // usage.
                int mask = 0, usage = 0;
                if (!PD::compositeFromValue(item.value1, &mask, &usage)
                    || !Quenby8aKeyCodec::encode(KFuncKeyCombination, mask, usage, &code, Quenby8aKeyCodec::FullSize))
                    return refuse(StepSubject::KeyCombination, "[Error] getMouseConfig CompositeKey transToByte", QStringLiteral("key %1").arg(key));
            } else if (function == KFuncKeyboardKey) {
                // Only a numeric value is taken as the usage; anything else refuses the profile.
                if (!item.value1.isDouble()
                    || !Quenby8aKeyCodec::encode(function, 0, item.value1.toInt(-1), &code, Quenby8aKeyCodec::FullSize))
                    return refuse(StepSubject::KeyboardKey, "[Error] getMouseConfig KeyBoardKey transToByte", QStringLiteral("key %1").arg(key));
            } else if (function != KFuncNull) {
                // Other functions are encoded without arguments; Null skips this branch and so
                // stores four zero bytes, whereas setKeyFunction's Null restores the factory code.
                if (!Quenby8aKeyCodec::encode(function, 0, 0, &code, Quenby8aKeyCodec::FullSize))
                    return refuse(StepSubject::KeyFunction, "[Error] setFunction", QStringLiteral("key %1").arg(key));
                qDebug() << "[Info] setFunction " << "key:" << key << "KKeyFunction:" << function;
            }
        }
        putCode(plan->keyTable, position, code);
        // The n-th light entry goes to the same key as the n-th key entry; light entries beyond
        // the listed keys are never read.
        if (entry < lights.size()) {
            int r = 0, g = 0, b = 0;
            // A colour that does not parse refuses the whole profile.
            if (!PD::colorFromText(lights.at(entry).color, &r, &g, &b))
                return refuse(StepSubject::PerKeyLight, "[Error] getMouseConfig setProfileKeyLight", QStringLiteral("key %1").arg(key));
            QByteArray rgb(Rgb::kColorBytes, '\0');
            rgb[0] = char(quint8(r));
            rgb[1] = char(quint8(g));
            rgb[2] = char(quint8(b));
            plan->colors.insert(position, rgb);
        }
        // Advanced for every listed key, whether or not the arrays held an entry for it.
        ++entry;
    }
    // Checked before any write: with 4 slots, 3 new macro keys and 2 reserved slots would refuse
    // the profile.
    if (plan->macros.size() + plan->keptSlots.size() > Rgb::kMacroSlots)
        return refuse(StepSubject::MacroKeys, "[Error] getMouseConfig checkMacroId", QStringLiteral("more macro keys than slots"));
    return StepResult::ok();
}

StepResult HKeyBoardQuenby_RGB::commitProfile(ApplyPlan& plan)
{
    // The colour table starts from what the device shows, so keys the profile does not list keep their
    // colours; it is read before the first write, so a keyboard that cannot be read is left as it was.
    QByteArray colors;
    {
        QMutexLocker op(&m_operationLock);
        colors = m_transport.readBulk(Rgb::kRegKeyColor, Rgb::kKeyColorSize);
    }
    if (colors.size() != Rgb::kKeyColorSize)
        return ProfileSteps::failed(StepSubject::PerKeyLight, "[Error] getMouseConfig setProfileKeyLight");
    // Listed colours replace their kColorBytes at position * kColorBytes; every other key keeps
    // the colour read above.
    for (auto it = plan.colors.constBegin(); it != plan.colors.constEnd(); ++it)
        colors.replace(it.key() * Rgb::kColorBytes, Rgb::kColorBytes, it.value());

    // Each setter checks its value again and takes the operation lock by itself; a failure stops
    // the commit with the earlier writes already on the device.
    if (!setLightModel(plan.lightMode, 0))
        return ProfileSteps::failed(StepSubject::LightMode, "[Error] getMouseConfig setLightModel");
    if (plan.hasLightEntry && !setLightSpeed(plan.speed, 0))
        return ProfileSteps::failed(StepSubject::LightSpeed, "[Error] getMouseConfig setLightSpeed");
    if (plan.hasLightEntry && !setLightBrightness(plan.brightness, 0))
        return ProfileSteps::failed(StepSubject::LightBrightness, "[Error] getMouseConfig setLightBrightness");
    // The colour too, or a profile saved from the keyboard would not put its colour back.
    if (!plan.color.isEmpty() && !setRGB(plan.color, 0))
        return ProfileSteps::failed(StepSubject::LightColour, "[Error] getMouseConfig setRGB");
    // Direction and monochrome are written on every commit, off when the profile does not say.
    if (!setLightDirection(plan.direction))
        return ProfileSteps::failed(StepSubject::LightDirection, "[Error] setLightDirection");
    if (!setMonochromaticMode(plan.monochrome))
        return ProfileSteps::failed(StepSubject::SingleColourLight, "[Error] setMonochromaticMode");

    // Every slot is handed out anew, except those that keys outside the profile still play from.
    {
        // Each slot becomes its reserved key or -1, so the slots of all other keys are free before
        // checkMacroId hands them out.
        QMutexLocker lock(&m_stateLock);
        for (auto it = m_macroSlots.begin(); it != m_macroSlots.end(); ++it)
            it.value() = plan.keptSlots.value(it.key(), -1);
    }
    // Per macro: a slot, the record into it, then the key's code through setKeyFunction, which
    // updates m_keyTable and the slot map.
    for (const ApplyPlan::MacroKey& macro : qAsConst(plan.macros)) {
        int slot = -1;
        if (!checkMacroId(macro.key, &slot))
            return ProfileSteps::failed(StepSubject::MacroKeys, "[Error] getMouseConfig checkMacroId");
        if (!writeMacroRecordAt(slot, macro.record))
            return ProfileSteps::failed(StepSubject::Macro, "[Error] getMouseConfig setMacro");
        if (!setKeyFunction(KKey(macro.key), KFuncMacro, slot, 0, QVariant()))
            return ProfileSteps::failed(StepSubject::Macro, "[Error] getMouseConfig Macro transToByte");
        // The new code is copied into the plan's table, where it was zero, so the whole-table
        // write below does not undo it.
        putCode(plan.keyTable, macro.position, keyTableCache().at(macro.position));
    }

    qDebug() << "SET KEY";
    // Written after the macros so their codes are in place; a listed key whose entry was Null, or
    // lay past the array's end, gets four zero bytes here.
    if (!writeKeyTable(plan.keyTable))
        return ProfileSteps::failed(StepSubject::KeyFunctions, "[Error] getMouseConfig setProfileKeyFunction");
    qDebug() << "SET KEY FINISH";
    {
        // The cache follows what the keyboard now holds.
        QMutexLocker lock(&m_stateLock);
        // The cache is replaced from the plan, not read back from the device.
        for (int position = 0; position < kKeyPositions; ++position)
            m_keyTable[position] = KKeyCode::fromBytes(
                reinterpret_cast<const quint8*>(plan.keyTable.constData()) + kKeyCodeSize * position);
    }

    qDebug() << "SET lIGHT";
    // Last comes the colour table that was read at the start, with the listed colours patched in.
    if (!writeKeyColorTable(colors))
        return ProfileSteps::failed(StepSubject::PerKeyLight, "[Error] getMouseConfig setProfileKeyLight");
    qDebug() << "SET lIGHT FINISH";
    return StepResult::ok();
}
