/*
 * Emulates a register-programmed mouse on the simulated bus, shaped by the model row that traitsOf
 * picks for its product id. interfaceOf lays out the HID collections: five when wired, three
 * through the receiver. plug hands this object and m_interrupt to the bus as responders for the
 * command and interrupt collections. Host commands arrive through onOutput and go to the base
 * firmware's receive. There settleLocked picks the reply status, and applyLocked carries out
 * reads, writes, resets and queries against m_memory, with a separate buffer for the picture
 * window. Every member ending in Locked expects m_mutex to be held. The public getters decode
 * memory into DPI stages, key functions and macro pages.
 */
#include "sim/mouse/register/SimRegisterMouse.h"

#include "sim/bus/SimBus.h"
#include "sim/bus/SimHidUsages.h"

#include <QMutexLocker>

using namespace SimRegister;

namespace {

using namespace SimHid;

constexpr quint16 kMouseInputLength = 8;
constexpr quint16 kKeyboardInputLength = 9;
constexpr quint16 kConsumerInputLength = 3;
// The pointer's, the keys' and the media keys' own reports.
constexpr quint8 kMouseReportId = 1;
constexpr quint8 kKeyboardReportId = 2;
constexpr quint8 kConsumerReportId = 3;
// One byte longer than a command packet. decodePacket in onOutput is told kPacketSize separately
// from this report length.
constexpr quint16 kCommandReportLength = kPacketSize + 1;
constexpr quint16 kInterruptReportLength = kInterruptReportSize;

// Collections in interface order.
constexpr int kWiredCommandCollection = 3;
// These indices follow the order interfaceOf appends collections. Wired: pointer 0, keyboard 1,
// consumer 2, command 3, interrupt 4. Receiver: pointer 0, command 1, interrupt 2.
constexpr int kWiredInterruptCollection = 4;  // the fifth: "col05"
constexpr int kReceiverCommandCollection = 1;
constexpr int kReceiverInterruptCollection = 2;

const QString kProductName = QStringLiteral("Gaming Mouse");

} // namespace

// m_traits is filled from the product id before resetMemoryLocked runs, because the factory image
// depends on its key set and DPI layout. The address byte is passed in separately and is what
// settleLocked compares each command against. The constructor calls resetMemoryLocked without
// taking m_mutex.
SimRegisterMouse::SimRegisterMouse(quint16 productId, quint8 addressByte)
    : SimCommandFirmware({kStatusOk, kStatusBusy, kStatusError, kReplyStatusByte, kReportId, kPacketSize,
                          kCommandReportLength})
    , m_productId(productId)
    , m_addressByte(addressByte)
    , m_traits(traitsOf(productId))
{
    resetMemoryLocked();
}

SimRegisterMouse::~SimRegisterMouse()
{
    // Detaches from the bus before members are destroyed, since both this and m_interrupt were
    // handed to the bus as responders in plug.
    unplug();
}

// --- on the bus -------------------------------------------------------------------------------------------

SimDevice SimRegisterMouse::interfaceOf(quint16 productId, bool throughReceiver)
{
    SimDevice device = describe(productId, 0x0100, kProductName);
    // Several collections on one interface: every report carries its id.
    using Kind = KHID::HidReportKind;
    // The pointer collection only has an input report. plug gives it no responder.
    const SimCollection mouse = SimCollection::make(kUsagePageGenericDesktop, kUsageMouse, kMouseInputLength, 0, 0)
                                    .withReport(Kind::Input, kMouseReportId, kMouseInputLength);
    // The command collection uses one report id and one length for both directions: the host
    // writes the output report and reads the reply as the input report.
    const SimCollection command =
        SimCollection::make(kCommandUsagePage, kCommandUsage, kCommandReportLength, kCommandReportLength, 0)
            .withReport(Kind::Output, kReportId, kCommandReportLength)
            .withReport(Kind::Input, kReportId, kCommandReportLength);
    // The receiver variant has no keyboard or consumer collections. So the command and interrupt
    // collections sit at different indices than in the wired layout.
    if (throughReceiver) {
        device.collections << mouse << command
                           << SimCollection::make(kInterruptUsagePage, kReceiverInterruptUsage,
                                                  kInterruptReportLength, 0, 0)
                                  .withReport(Kind::Input, kReceiverInterruptReportId, kInterruptReportLength);
    } else {
        device.collections << mouse
                           << SimCollection::make(kUsagePageGenericDesktop, kUsageKeyboard, kKeyboardInputLength,
                                                  0, 0)
                                  .withReport(Kind::Input, kKeyboardReportId, kKeyboardInputLength)
                           << SimCollection::make(kUsagePageConsumer, kUsageConsumerControl, kConsumerInputLength,
                                                  0, 0)
                                  .withReport(Kind::Input, kConsumerReportId, kConsumerInputLength)
                           << command
                           << SimCollection::make(kInterruptUsagePage, kWiredInterruptUsage, kInterruptReportLength,
                                                  0, 0)
                                  .withReport(Kind::Input, kWiredInterruptReportId, kInterruptReportLength);
    }
    return device;
}

bool SimRegisterMouse::plug(SimBus* bus)
{
    // Each responder lines up with one collection of interfaceOf, in order. nullptr marks a
    // collection nobody answers. Reordering collections means changing this list and the index
    // constants together.
    QList<SimResponder*> responders;
    if (throughReceiver())
        responders << nullptr << this << &m_interrupt;
    else
        responders << nullptr << nullptr << nullptr << this << &m_interrupt;
    return plugInterfaces(bus, {{interfaceOf(m_productId, throughReceiver()), responders}});
}

int SimRegisterMouse::interruptCollection() const
{
    return throughReceiver() ? kReceiverInterruptCollection : kWiredInterruptCollection;
}

QString SimRegisterMouse::commandPath() const
{
    return collectionPath(throughReceiver() ? kReceiverCommandCollection : kWiredCommandCollection);
}

QString SimRegisterMouse::interruptPath() const
{
    return collectionPath(interruptCollection());
}

// --- factory state ----------------------------------------------------------------------------------------

void SimRegisterMouse::resetMemoryLocked()
{
    // Rebuilds all of memory and the picture buffer as zeros, then writes the factory values. This
    // runs from the constructor, from resetToDefaults and from the factory-reset command, each of
    // which either holds m_mutex or runs before the object is shared.
    m_memory = QByteArray(int(kMemorySize), '\0');
    m_picture = QByteArray(kPictureSize, '\0');
    // Only the low byte of value is stored.
    auto put = [this](quint32 address, int value) { m_memory[int(address)] = char(quint8(value)); };

    put(kRegReportRate, kFactoryReportInterval);
    // The byte holds mode plus one, so operatingMode reads 1 back as mode 0 and an all-zero byte
    // as -1.
    put(kRegConfig + 1, 1);  // operating mode 0
    for (int i = 0; i < kKeyTableSize; ++i)
        put(kRegKeyTable + quint32(i), m_traits.keys->factoryCodes[i]);
    // Five-code layout: each stage code goes in every second byte, and the bytes between stay
    // zero. Code 2 reads back through stageCodeToDpi as (2 + 2) * 100 = 400 DPI. The highest index
    // becomes 4.
    if (m_traits.dpi == DpiBlock::FiveCodes) {
        for (int i = 0; i < kFiveStages; ++i)
            put(kRegDpiStages + 2 * quint32(i), kFactoryStageCodes[i]);
        put(kRegDpiHighestIndex, kFiveStages - 1);
    } else {
        for (int i = 0; i < kDpiStages; ++i) {
            // Seven-word layout: each stage is stored little-endian in DPI units. With the 50-DPI
            // unit, 1600 DPI gives 32: low byte 32, high byte 0.
            const int units = kFactoryStages[i] / kDpiUnit;
            put(kRegDpiStages + 2 * quint32(i), units & 0xFF);
            put(kRegDpiStages + 2 * quint32(i) + 1, units >> 8);
        }
        put(kRegDpiHighestIndex, kDpiStages - 1);
    }
    // These four consecutive bytes are what dpiIndex, lightMode, lightSpeedCode and
    // lightBrightness read back.
    put(kRegDpiIndex, kFactoryStage);
    put(kRegDpiIndex + 1, kFactoryLightMode);
    put(kRegDpiIndex + 2, kFactoryLightSpeedCode);
    put(kRegDpiIndex + 3, kFactoryBrightness);
    put(kRegOled, kFactoryOledIntensity);
    put(kRegPicCount, kPictureCount);
    // The picture table starts as the identity: entry i holds i.
    for (int i = 0; i < kPictureCount; ++i)
        put(kRegPicTable + quint32(i), i);
    // pictureIndex reads this byte unless the byte after it is 1.
    put(kRegPicIndex + 1, kFactoryPicture);
    put(kRegPicTime, kFactoryPicTime);
    // Only the fourth byte of each zone's word is set. The first three, which zoneColour returns
    // first, stay zero.
    for (int zone = 0; zone < kZones; ++zone)
        put(kRegZoneColour + quint32(zone) * kWordSize + 3, 0xFF);
}

// Unlike the factory-reset command, this also restores firmware version 1.0 and game mode 0,
// clears the reset counter and resets the replies.
void SimRegisterMouse::resetToDefaults()
{
    QMutexLocker lock(&m_mutex);
    resetMemoryLocked();
    m_versionMajor = 1;
    m_versionMinor = 0;
    m_gameMode = 0;
    m_factoryResets = 0;
    resetRepliesLocked();
}

void SimRegisterMouse::setFirmwareVersion(quint8 major, quint8 minor)
{
    QMutexLocker lock(&m_mutex);
    m_versionMajor = major;
    m_versionMinor = minor;
}

// setLocked and locked wrap a single field access in m_mutex.
void SimRegisterMouse::setBatteryReading(quint32 reading) { setLocked(m_batteryReading, reading); }
quint8 SimRegisterMouse::gameMode() const { return locked(m_gameMode); }
void SimRegisterMouse::setGameMode(quint8 mode) { setLocked(m_gameMode, mode); }
int SimRegisterMouse::factoryResets() const { return locked(m_factoryResets); }

// --- memory -----------------------------------------------------------------------------------------------

bool SimRegisterMouse::inMemory(quint32 address, int length)
{
    // A range passes only if it lies wholly below kMemorySize or wholly inside the picture window.
    // The end is computed in 64 bits, so address 0xFFFFFFFF with length 2 cannot wrap round to a
    // small end. A zero length passes here, which is why settleLocked also requires a length of at
    // least 1.
    if (length < 0)
        return false;
    const quint64 end = quint64(address) + quint64(length);
    return end <= kMemorySize || (address >= kRegPicture && end <= quint64(kRegPicture) + kPictureSize);
}

quint8 SimRegisterMouse::byteLocked(quint32 address) const
{
    // Addresses outside both regions read as 0 instead of failing.
    if (address < kMemorySize)
        return quint8(m_memory[int(address)]);
    if (address >= kRegPicture && address < kRegPicture + quint32(kPictureSize))
        return quint8(m_picture[int(address - kRegPicture)]);
    return 0;
}

quint8 SimRegisterMouse::registerValue(quint32 address) const
{
    QMutexLocker lock(&m_mutex);
    return byteLocked(address);
}

QByteArray SimRegisterMouse::memory(quint32 address, int length) const
{
    QMutexLocker lock(&m_mutex);
    // A negative length yields an empty array. Positions past 32-bit addresses stay zero.
    QByteArray bytes(qMax(0, length), '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        const quint64 at = quint64(address) + quint64(i);
        if (at <= 0xFFFFFFFFu)
            bytes[i] = char(byteLocked(quint32(at)));
    }
    return bytes;
}

void SimRegisterMouse::setMemory(quint32 address, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    // Bytes that fall in neither region are dropped without notice.
    for (int i = 0; i < bytes.size(); ++i) {
        const quint64 at = quint64(address) + quint64(i);
        if (at < kMemorySize)
            m_memory[int(at)] = bytes[i];
        else if (at >= kRegPicture && at < quint64(kRegPicture) + kPictureSize)
            m_picture[int(at - kRegPicture)] = bytes[i];
    }
}

void SimRegisterMouse::setRegister(quint32 address, quint8 value)
{
    setMemory(address, QByteArray(1, char(value)));
}

// --- decoded settings -------------------------------------------------------------------------------------

QList<int> SimRegisterMouse::dpiStages() const
{
    // Always reads the seven-word block. The five-code layout uses only its even bytes, and a code
    // above 48 decodes as 0 DPI.
    const QByteArray block = memory(kRegDpiStages, kDpiStages * 2);
    QList<int> stages;
    if (m_traits.dpi == DpiBlock::FiveCodes) {
        for (int i = 0; i < kFiveStages; ++i)
            stages << stageCodeToDpi(quint8(block[2 * i]));
        return stages;
    }
    for (int i = 0; i < kDpiStages; ++i)
        stages << (quint8(block[2 * i]) | quint8(block[2 * i + 1]) << 8) * kDpiUnit;
    return stages;
}

int SimRegisterMouse::dpiHighestIndex() const { return registerValue(kRegDpiHighestIndex); }
int SimRegisterMouse::dpiIndex() const { return registerValue(kRegDpiIndex); }
// Raw memory holds a rate byte, which SimRegister::reportRateChoice turns into the choice returned
// here.
int SimRegisterMouse::reportRateChoice() const { return SimRegister::reportRateChoice(registerValue(kRegReportRate)); }
int SimRegisterMouse::lightMode() const { return registerValue(kRegDpiIndex + 1); }
int SimRegisterMouse::lightSpeedCode() const { return registerValue(kRegDpiIndex + 2); }
int SimRegisterMouse::lightBrightness() const { return registerValue(kRegDpiIndex + 3); }
int SimRegisterMouse::oledIntensity() const { return registerValue(kRegOled); }
int SimRegisterMouse::pressMacroCode() const { return registerValue(kRegOled + 1); }
int SimRegisterMouse::definedPressMacro() const { return registerValue(kRegOled + 2); }
bool SimRegisterMouse::powerSaving() const
{
    // Only an exact match counts as on: 1 for OneIsOn models, 0 for ZeroIsOn ones. For OneIsOn,
    // any other value reads as off.
    return registerValue(kRegPicIndex + 3) == (m_traits.power == PowerSense::ZeroIsOn ? 0 : 1);
}
int SimRegisterMouse::operatingMode() const { return int(registerValue(kRegConfig + 1)) - 1; }

int SimRegisterMouse::pictureIndex() const
{
    const QByteArray word = memory(kRegPicIndex, kWordSize);
    // A 1 in the word's third byte overrides the second byte and reports index 9.
    return quint8(word[2]) == 1 ? 9 : quint8(word[1]);
}

SimRegisterMouse::Colour SimRegisterMouse::zoneColour(int zone) const
{
    // An out-of-range zone gives a default Colour without touching memory.
    if (zone < 0 || zone >= kZones)
        return Colour();
    const QByteArray word = memory(kRegZoneColour + quint32(zone) * kWordSize, kWordSize);
    return Colour{quint8(word[0]), quint8(word[1]), quint8(word[2]), quint8(word[3])};
}

QByteArray SimRegisterMouse::picture() const
{
    return memory(kRegPicture, kPictureSize);
}

// --- keys and macros ------------------------------------------------------------------------------------

SimMouseButton SimRegisterMouse::entryFunction(int entry) const
{
    if (entry < 0 || entry >= kKeyEntries)
        return SimMouseButton::decode(QByteArray());
    return SimMouseButton::decode(memory(kRegKeyTable + quint32(entry * kKeyCodeSize), kKeyCodeSize));
}

SimMouseButton SimRegisterMouse::buttonFunction(int key) const
{
    // Goes from the program's button id to the table entry through the model's buttons array. On
    // Yarrin models, button 3 lives in entry 0. On the other key sets, buttons 3 and 4 have no
    // entry and decode as empty.
    for (int entry = 0; entry < kKeyEntries; ++entry) {
        if (m_traits.keys->buttons[entry] == key)
            return entryFunction(entry);
    }
    return SimMouseButton::decode(QByteArray());
}

quint32 SimRegisterMouse::macroPageAddress(int slot)
{
    // Slot 3 maps to 0x1000 + 3 * 0x1000 = 0x4000, and slot 1002 to 0x10000 + 2 * 0x1000 =
    // 0x12000. Any other slot gives 0, which macroPage treats as having no page.
    if (slot >= 0 && slot < kKeyEntries)
        return kRegMacroPages + quint32(slot) * kMacroPageSize;
    if (slot >= kPressMacroFirst && slot < kPressMacroFirst + kPressMacros)
        return kRegPressMacroPages + quint32(slot - kPressMacroFirst) * kMacroPageSize;
    return 0;
}

SimMacroRecord SimRegisterMouse::macroPage(int slot) const
{
    const quint32 address = macroPageAddress(slot);
    if (address == 0) {
        SimMacroRecord none;
        none.error = QStringLiteral("no macro page for slot %1").arg(slot);
        return none;
    }
    return SimMacroRecord::decode(memory(address, int(kMacroPageSize)), int(kMacroPageSize));
}

// --- interrupt source -------------------------------------------------------------------------------------

QByteArray SimRegisterMouse::statusReport(quint8 mode, quint16 dpiRaw, quint8 battery) const
{
    QByteArray report(kInterruptReportSize, '\0');
    // The report id depends on which interrupt collection is in use. The DPI value is written
    // little-endian.
    report[0] = char(throughReceiver() ? kReceiverInterruptReportId : kWiredInterruptReportId);
    report[kInterruptModeByte] = char(mode);
    report[kInterruptDpiByte] = char(dpiRaw & 0xFF);
    report[kInterruptDpiByte + 1] = char(dpiRaw >> 8);
    report[kInterruptBatteryByte] = char(battery);
    return report;
}

void SimRegisterMouse::pushStatusReport(quint8 mode, quint16 dpiRaw, quint8 battery)
{
    // The game mode is stored first, so a get-game-mode command after the push agrees with the
    // report. setGameMode releases m_mutex before pushInterruptReport runs.
    setGameMode(mode);
    pushInterruptReport(statusReport(mode, dpiRaw, battery));
}

void SimRegisterMouse::pushInterruptReport(const QByteArray& report)
{
    // Never called with m_mutex held: the bus takes its own locks to deliver.
    m_interrupt.pushInputReport(report);
}

// --- command collection -----------------------------------------------------------------------------------

void SimRegisterMouse::noteLocked(Command& command)
{
    // Records whether game mode was on when the command arrived.
    command.inGameMode = m_gameMode == kGameModeOn;
}

quint8 SimRegisterMouse::settleLocked(Command& command)
{
    // A wrong address byte rejects every command, even ones that carry no data.
    if (command.address != m_addressByte)
        return kStatusError;

    switch (command.command) {
    case kCmdSetGameMode:
    case kCmdGetGameMode:
    case kCmdVersion:
    case kCmdBareA7:
    case kCmdBareA8:
    case kCmdQueryA9:
    case kCmdBattery:
        return kStatusOk;
    case kCmdFactoryReset:
        // Factory reset needs two keys at once: the length field must equal kResetKey1 and the
        // register's low byte kResetKey2.
        return command.length == kResetKey1 && (command.reg & 0xFF) == kResetKey2 ? kStatusOk : kStatusError;
    case kCmdReadRegister:
        // Reads are bounded by kMaxReadLength and must fit one region, so applyLocked can read
        // without further checks.
        if (command.length < 1 || command.length > kMaxReadLength || !inMemory(command.reg, command.length))
            return kStatusError;
        return kStatusOk;
    case kCmdWriteRegister:
        if (command.length < 1 || command.length > kMaxWriteLength || !inMemory(command.reg, command.length))
            return kStatusError;
        // After the range checks, a write fault reported by takeWriteFaultLocked turns an
        // otherwise valid write into an error.
        return takeWriteFaultLocked(command.reg, command.length) ? kStatusError : kStatusOk;
    default:
        return kStatusError;
    }
}

void SimRegisterMouse::applyLocked(const Command& command, QByteArray& reply)
{
    // Runs only for commands that settleLocked accepted, so ranges and keys are already checked
    // here.
    switch (command.command) {
    case kCmdSetGameMode:
        // The new mode travels in the command's length field.
        m_gameMode = quint8(command.length);
        break;
    case kCmdGetGameMode:
        reply[kReplyValueByte] = char(m_gameMode);
        break;
    case kCmdVersion:
        // Minor comes first in the reply, then major.
        reply[kReplyValueByte] = char(m_versionMinor);
        reply[kReplyValueByte + 1] = char(m_versionMajor);
        break;
    case kCmdQueryA9:
        reply[kReplyValueByte] = char(m_gameMode);
        break;
    case kCmdBattery:
        for (int i = 0; i < 4; ++i)
            reply[kReplyValueByte + i] = char(quint8(m_batteryReading >> (8 * i)));
        break;
    case kCmdReadRegister:
        for (int i = 0; i < command.length; ++i)
            reply[kReplyDataByte + i] = char(byteLocked(command.reg + quint32(i)));
        break;
    case kCmdWriteRegister:
        for (int i = 0; i < command.data.size(); ++i) {
            const quint32 at = command.reg + quint32(i);
            // An address at or above kMemorySize is taken to be in the picture window, on the
            // strength of settleLocked's inMemory check.
            if (at < kMemorySize)
                m_memory[int(at)] = command.data[i];
            else
                m_picture[int(at - kRegPicture)] = command.data[i];
        }
        break;
    case kCmdFactoryReset:
        // Only memory is reset. Firmware version and game mode survive, and the counter records
        // how many resets ran.
        resetMemoryLocked();
        ++m_factoryResets;
        break;
    default:
        break;
    }
}

bool SimRegisterMouse::onOutput(const QByteArray& report)
{
    Command command;
    QByteArray packet;
    // Any other report id is not one of this collection's reports: the host's write fails.
    if (!decodePacket(report, kPacketSize, &command, &packet))
        return false;
    receive(command);
    return true;
}
