/*
 * Simulates a two-page gaming mouse on the simulated bus: it holds a settings image of two
 * report-sized pages and serves it through a vendor command collection. Output reports arrive in
 * onOutput, which writes or reads pages, collects macro packets through macroDataLocked and queues
 * accept or refuse replies as input reports. The decoding helpers (dpiValues, keyEntry,
 * decodeRoot, decodeLocked) turn the raw image and macro bytes back into values, so the raw image
 * can be checked against what was written. The Root and Locked dialects differ in their collection
 * list, button codes, DPI table, macro framing and reply count. All state is shared under m_mutex,
 * and the fault counters let the caller make chosen reports fail, lose their replies or be
 * refused.
 */
#include "sim/mouse/twopage/SimTwoPageMouse.h"

#include "sim/bus/SimBus.h"
#include "sim/bus/SimHidUsages.h"
#include "sim/mouse/twopage/SimTwoPageTables.h"

#include <QMutexLocker>

using namespace SimTwoPage;

namespace {

using namespace SimHid;

// Indices into the collection list built by interfaceOf; they must follow any reordering of that
// list and of the responder list in plug.
constexpr int kRootCommandCollection = 1;
constexpr int kLockedCommandCollection = 3;   // "col04"
constexpr int kLockedInterruptCollection = 4; // "col05"

const QString kProductName = QStringLiteral("Gaming Mouse");

// Key function values of the codes the mouse knows (the program's numbering of functions).
struct NamedCode {
    quint8 code;
    int function;
};
constexpr NamedCode kNamedCodes[] = {
    {0x90, 24}, {0x91, 23}, {0x92, 25}, {0x93, 19}, {0x94, 20}, {0x95, 21}, {0x96, 22}, {0x98, 3},
    {0x9A, 4},  {0x9D, 2},  {0xA0, 18}, {0xA5, 28}, {0xB0, 9},  {0xB1, 11}, {0xB2, 10}, {0xB5, 37},
    {0xB6, 38}, {0xB9, 27}, {0xBB, 39}, {0xBC, 40}, {0xBF, -1}, {0xC2, 26},
};
constexpr int kFunctionForward = 12;
constexpr int kFunctionBack = 13;
constexpr int kFunctionDpiCycle = 36;
constexpr int kFunctionMacro = 29;
constexpr int kFunctionLeft = 9;
constexpr int kFunctionCombination = 30;
constexpr int kFunctionKeyboardKey = 42;
constexpr int kUnknown = -2;

// QByteArray::mid returns a shorter array when the range runs past the end, so a short image gives
// a short entry rather than an error.
QByteArray codesAt(const QByteArray& image, int offset, int length)
{
    return image.mid(offset, length);
}

// The sign byte 0xFF marks a negative move: low 0xFE with sign 0xFF gives 254 - 256 = -2; any
// other sign byte keeps the low byte as a positive value.
int signedMove(quint8 low, quint8 sign)
{
    return sign == 0xFF ? int(low) - 256 : int(low);
}

// A code byte of a stage value in a table of 61 entries for 200..6200, or the extended one.
int tableIndexOfValue(int value)
{
    // Only whole hundreds in range map to an index, e.g. 800 gives (800 - 200) / 100 = 6, while
    // 250 or 6300 give -1.
    if (value < 200 || value > 6200 || value % 100 != 0)
        return -1;
    return (value - 200) / 100;
}

quint8 factoryCode(SimTwoPageMouse::DpiTable table, int value)
{
    const int index = tableIndexOfValue(value);
    // A value with no index is stored as code 0.
    if (index < 0)
        return 0;
    switch (table) {
    case SimTwoPageMouse::DpiTable::A: return kTableA[index];
    case SimTwoPageMouse::DpiTable::B: return kTableB[index];
    case SimTwoPageMouse::DpiTable::Linear: return quint8(index);
    }
    return 0;
}

} // namespace

// Locked devices start on the Linear table and the others on table A, and the factory image is
// built with that same table so that its stage codes decode back to the factory DPI values.
SimTwoPageMouse::SimTwoPageMouse(quint16 productId, Dialect dialect)
    : m_productId(productId)
    , m_dialect(dialect)
{
    m_table = dialect == Dialect::Locked ? DpiTable::Linear : DpiTable::A;
    m_image = factoryImage(dialect, m_table);
}

SimTwoPageMouse::~SimTwoPageMouse()
{
    // Taking the device off the bus here keeps the bus from calling into a destroyed responder.
    unplug();
}

SimTwoPageMouse::Dialect SimTwoPageMouse::dialectOf(quint16 productId)
{
    // Only these two product ids use the Locked dialect; every other id falls back to Root.
    return productId == DeviceIds::kHarloHollis || productId == DeviceIds::kDunmorHollis ? Dialect::Locked
                                                                                          : Dialect::Root;
}

// --- on the bus -------------------------------------------------------------------------------------------

SimDevice SimTwoPageMouse::interfaceOf(quint16 productId, Dialect dialect)
{
    SimDevice device = describe(productId, 0x0103, kProductName);
    // Several collections on one interface: every report carries its id.
    using Kind = KHID::HidReportKind;
    // The mouse report is fed by no responder here; it only has to exist so that the collection
    // indices line up.
    const SimCollection mouse =
        SimCollection::make(kUsagePageGenericDesktop, kUsageMouse, 8, 0, 0).withReport(Kind::Input, kMouseReportId, 8);
    const SimCollection command = SimCollection::make(kVendorUsagePage, kCommandUsage, kReportSize, kReportSize, 0)
                                      .withReport(Kind::Output, kReportId, kReportSize)
                                      .withReport(Kind::Input, kReportId, kReportSize);
    // Root exposes mouse then command (command at index 1); Locked inserts keyboard and consumer
    // before command (index 3) and adds the interrupt collection at index 4.
    if (dialect == Dialect::Root) {
        device.collections << mouse << command;
    } else {
        device.collections << mouse
                           << SimCollection::make(kUsagePageGenericDesktop, kUsageKeyboard, 9, 0, 0)
                                  .withReport(Kind::Input, kKeyboardReportId, 9)
                           << SimCollection::make(kUsagePageConsumer, kUsageConsumerControl, 3, 0, 0)
                                  .withReport(Kind::Input, kConsumerReportId, 3)
                           << command
                           << SimCollection::make(kVendorUsagePage, kInterruptUsage, kInterruptReportSize, 0, 0)
                                  .withReport(Kind::Input, kInterruptReportId, kInterruptReportSize);
    }
    return device;
}

bool SimTwoPageMouse::plug(SimBus* bus)
{
    // The responder list runs parallel to the collections from interfaceOf: null entries for
    // collections this object never answers, this object for the command collection and
    // m_interrupt for the interrupt collection.
    QList<SimResponder*> responders;
    if (m_dialect == Dialect::Root)
        responders << nullptr << this;
    else
        responders << nullptr << nullptr << nullptr << this << &m_interrupt;
    return plugInterfaces(bus, {{interfaceOf(m_productId, m_dialect), responders}});
}

QString SimTwoPageMouse::commandPath() const
{
    return collectionPath(m_dialect == Dialect::Root ? kRootCommandCollection : kLockedCommandCollection);
}

QString SimTwoPageMouse::interruptPath() const
{
    // Root has no interrupt collection, so an empty path is returned.
    return m_dialect == Dialect::Root ? QString() : collectionPath(kLockedInterruptCollection);
}

// --- image --------------------------------------------------------------------------------------------------

QByteArray SimTwoPageMouse::factoryImage(Dialect dialect, DpiTable table)
{
    // Each page starts with the report id, the page marker and its page number (1 or 2), the same
    // header onOutput checks before it accepts a page write.
    QByteArray image(kImageSize, '\0');
    image[0] = char(kReportId);
    image[1] = char(kPageMarker);
    image[2] = 1;
    image[kPageSize] = char(kReportId);
    image[kPageSize + 1] = char(kPageMarker);
    image[kPageSize + 2] = 2;
    image[kStageByte] = char(kFactoryStage);
    image[kMaskByte] = 0x7F;
    for (int stage = 0; stage < kStages; ++stage)
        image[kFirstCodeByte + kCodeStride * stage] = char(factoryCode(table, kFactoryDpi[stage]));
    image[kReportRateByte] = char(kFactoryReportRate);
    image[kLightModeByte] = char(kFactoryLightMode);
    // The Locked dialect stores the light speed inverted, so a factory speed of 1 is stored as 3.
    image[kSpeedByte] = char(dialect == Dialect::Locked ? 4 - kFactorySpeed : kFactorySpeed);
    image[kBrightnessByte] = char(kFactoryBrightness);
    image[kFlagByte] = char(kFactoryFlag);
    // The attribute byte is 0x7F on Locked images and zero on Root images.
    image[kAttributeByte] = char(dialect == Dialect::Locked ? 0x7F : 0);
    for (int i = 0; i < 3; ++i)
        image[kColourByte + i] = char(kFactoryColour[i]);

    // Every button does its own job; the custom button fires.
    struct Factory {
        int key;
        quint8 code[4];
    };
    const Factory root[] = {{0, {0xF4, 1, 2, 3}}, {1, {0xB1, 0, 0, 0}}, {2, {0xB2, 0, 0, 0}}, {4, {0xB4, 0, 0, 0}},
                            {3, {0xB3, 0, 0, 0}}, {11, {0xB5, 0, 0, 0}}, {12, {0xB6, 0, 0, 0}}, {6, {0xBC, 0, 0, 0}},
                            {5, {0xBB, 0, 0, 0}}, {7, {0xB9, 2, 0, 0}}};
    const Factory locked[] = {{0, {0xB0, 0, 0, 0}}, {2, {0xB2, 0, 0, 0}}, {1, {0xB1, 0, 0, 0}}, {3, {0xB4, 0, 0, 0}},
                              {4, {0xB3, 0, 0, 0}}, {13, {0xC1, 0, 0, 0}}, {11, {0xB5, 0, 0, 0}}, {12, {0xB6, 0, 0, 0}},
                              {5, {0xBB, 0, 0, 0}}, {7, {0xB9, 2, 0, 0}}};
    // Entry n of the image takes row n of the dialect's table, so each table must have at least
    // kKeyEntries rows, ordered like the key table that entryOfKey searches.
    const Factory* rows = dialect == Dialect::Locked ? locked : root;
    for (int n = 0; n < kKeyEntries; ++n) {
        for (int i = 0; i < 4; ++i)
            image[kFirstKeyByte + kKeyStride * n + i] = char(rows[n].code[i]);
    }
    return image;
}

void SimTwoPageMouse::resetToDefaults()
{
    QMutexLocker lock(&m_mutex);
    // The table goes back to the dialect default as well, so a choice made through setDpiTable
    // does not survive a reset.
    m_table = m_dialect == Dialect::Locked ? DpiTable::Linear : DpiTable::A;
    m_image = factoryImage(m_dialect, m_table);
    m_written.clear();
    m_received.clear();
    m_readRequests = 0;
    m_failReports.clear();
    m_dropReports.clear();
    m_refuseReports.clear();
    // Dropping m_pending discards a macro upload that is only half received.
    m_pending = Macro();
    m_macros.clear();
}

QByteArray SimTwoPageMouse::image() const { return locked(m_image); }
void SimTwoPageMouse::setImage(const QByteArray& image) { setLockedMemory(m_image, image, kImageSize); }
quint8 SimTwoPageMouse::imageByte(int index) const { return lockedByte(m_image, index); }
void SimTwoPageMouse::setImageByte(int index, quint8 value) { setLockedByte(m_image, index, value); }
void SimTwoPageMouse::setDpiTable(DpiTable table) { setLocked(m_table, table); }
QList<QByteArray> SimTwoPageMouse::writtenPages() const { return locked(m_written).entries(); }
int SimTwoPageMouse::readRequests() const { return locked(m_readRequests); }

// Unlike resetToDefaults, this keeps the image, the stored macros and the armed faults, and clears
// only the logs.
void SimTwoPageMouse::clearLog()
{
    QMutexLocker lock(&m_mutex);
    m_written.clear();
    m_received.clear();
    m_readRequests = 0;
    // Faults armed before count on from the new start.
    m_failReports.restart();
    m_dropReports.restart();
    m_refuseReports.restart();
}

// --- decoded settings -----------------------------------------------------------------------------------------

int SimTwoPageMouse::dpiStage() const { return imageByte(kStageByte); }
int SimTwoPageMouse::enableMask() const { return imageByte(kMaskByte); }
int SimTwoPageMouse::reportRate() const { return imageByte(kReportRateByte); }
int SimTwoPageMouse::lightMode() const { return imageByte(kLightModeByte); }
int SimTwoPageMouse::lightSpeedByte() const { return imageByte(kSpeedByte); }
int SimTwoPageMouse::lightBrightness() const { return imageByte(kBrightnessByte); }

QList<int> SimTwoPageMouse::colour() const
{
    return {imageByte(kColourByte), imageByte(kColourByte + 1), imageByte(kColourByte + 2)};
}

int SimTwoPageMouse::codeToValueLocked(quint8 code) const
{
    // Only the kUlverdLow product also decodes codes from the extended table, giving values from
    // 6400 upward in steps of 200.
    const bool extended = m_productId == DeviceIds::kUlverdLow;
    for (int i = 0; i < kDpiCount; ++i) {
        // On the Linear table the code is simply the index, so code 3 decodes as 200 + 100 * 3 =
        // 500.
        const quint8 c = m_table == DpiTable::A ? kTableA[i] : m_table == DpiTable::B ? kTableB[i] : quint8(i);
        if (c == code)
            return 200 + 100 * i;
    }
    // The base table is searched first, so a code present in both tables decodes as its base
    // value.
    if (extended && m_table != DpiTable::Linear) {
        for (int i = 0; i < kExtendedCount; ++i) {
            if (kExtended[i] == code)
                return 6400 + 200 * i;
        }
    }
    // -1 marks a code that matches no table entry.
    return -1;
}

QList<int> SimTwoPageMouse::dpiValues() const
{
    QMutexLocker lock(&m_mutex);
    QList<int> values;
    for (int stage = 0; stage < kStages; ++stage)
        values << codeToValueLocked(quint8(m_image.at(kFirstCodeByte + kCodeStride * stage)));
    return values;
}

int SimTwoPageMouse::entryOfKey(int key) const
{
    // The key number is matched against the dialect's key table; its position there is the entry's
    // slot in the image.
    const int* keys = m_dialect == Dialect::Locked ? kLockedKeys : kRootKeys;
    for (int n = 0; n < kKeyEntries; ++n) {
        if (keys[n] == key)
            return n;
    }
    return -1;
}

SimTwoPageMouse::KeyEntry SimTwoPageMouse::decodeEntry(const QByteArray& entry) const
{
    KeyEntry out;
    out.code = entry.left(4);
    out.trailer = quint8(entry.at(4));
    const quint8 b0 = quint8(entry.at(0));
    const quint8 b1 = quint8(entry.at(1));
    const quint8 b2 = quint8(entry.at(2));
    const quint8 b3 = quint8(entry.at(3));
    const bool locked = m_dialect == Dialect::Locked;
    out.function = kUnknown;
    // An all-zero entry decodes as function 0.
    if (b0 == 0 && b1 == 0 && b2 == 0 && b3 == 0) {
        out.function = 0;
        return out;
    }
    // The loop does not break, so the last matching row would win; the checks below then override
    // the table for the codes they handle.
    for (const NamedCode& named : kNamedCodes) {
        if (named.code == b0)
            out.function = named.function;
    }
    // 0xB3 and 0xB4 swap meaning between dialects: on Root 0xB3 is forward, on Locked it is back.
    if (b0 == 0xB3)
        out.function = locked ? kFunctionBack : kFunctionForward;
    else if (b0 == 0xB4)
        out.function = locked ? kFunctionForward : kFunctionBack;
    else if (b0 == 0xC1 && locked)
        out.function = kFunctionDpiCycle;
    else if (b0 >= 0xF0 && b0 <= 0xF3) {
        out.function = kFunctionMacro;
        out.macroKind = b0;
        out.macroSlot = b1;
        // The repeat count is big-endian: b2 = 0x01 and b3 = 0x02 give 258.
        out.repeat = b2 << 8 | b3;
    } else if (b0 == 0xF4 && b1 == 1 && b2 == 2 && b3 == 3) {
        out.function = kFunctionLeft;
    } else if (b0 == 0xFC) {
        out.mask = b1;
        out.usage = b2;
        // On Locked, 0xFC with an empty modifier byte counts as a plain keyboard key; any other
        // mask, and every Root 0xFC entry, counts as a combination.
        out.function = locked && b1 == 0 ? kFunctionKeyboardKey : kFunctionCombination;
    } else if (b0 < 0x90 && !locked && b1 == 0 && b2 == 0 && b3 == 0) {
        out.function = kFunctionKeyboardKey;
        out.usage = b0;
    }
    return out;
}

SimTwoPageMouse::KeyEntry SimTwoPageMouse::keyEntry(int key) const
{
    const int n = entryOfKey(key);
    // A key missing from the dialect's key table is reported as unknown without taking the lock.
    if (n < 0) {
        KeyEntry none;
        none.function = kUnknown;
        return none;
    }
    QMutexLocker lock(&m_mutex);
    return decodeEntry(codesAt(m_image, kFirstKeyByte + kKeyStride * n, kKeyStride));
}

// --- macros ---------------------------------------------------------------------------------------------------

SimTwoPageMouse::Macro SimTwoPageMouse::macro(int slot) const { return locked(m_macros).value(slot); }
QList<int> SimTwoPageMouse::macroSlots() const { return locked(m_macros).keys(); }
QList<QByteArray> SimTwoPageMouse::received() const { return locked(m_received).entries(); }

QList<SimTwoPageMouse::Event> SimTwoPageMouse::decodeRoot(const QByteArray& events)
{
    QList<Event> out;
    int i = 0;
    while (i < events.size()) {
        const quint8 code = quint8(events.at(i));
        Event e;
        // Each event is a code byte and its operands: 01 00 64 is a 100-unit delay (big-endian)
        // and takes 3 bytes, key and button events take 2 bytes, and moves take 5.
        if (code == 1 && i + 2 < events.size()) {
            e.kind = Event::Delay;
            e.value1 = quint8(events.at(i + 1)) << 8 | quint8(events.at(i + 2));
            i += 3;
        } else if ((code == 2 || code == 3) && i + 1 < events.size()) {
            e.kind = Event::Key;
            e.up = code == 3;
            e.value1 = quint8(events.at(i + 1));
            i += 2;
        } else if ((code == 4 || code == 5) && i + 1 < events.size()) {
            e.kind = Event::Button;
            e.up = code == 5;
            e.value1 = quint8(events.at(i + 1));
            i += 2;
        } else if (code == 6 && i + 4 < events.size()) {
            e.kind = Event::Move;
            e.value1 = signedMove(quint8(events.at(i + 1)), quint8(events.at(i + 2)));
            e.value2 = signedMove(quint8(events.at(i + 3)), quint8(events.at(i + 4)));
            i += 5;
        } else {
            // An unknown code or an event cut short discards the whole list, so an empty result
            // can mean either empty input or bad input.
            return QList<Event>();  // not an event string
        }
        out << e;
    }
    return out;
}

QList<SimTwoPageMouse::Event> SimTwoPageMouse::decodeLocked(const QByteArray& events)
{
    QList<Event> out;
    int i = 0;
    while (i + 4 < events.size() + 0) {
        Event e;
        const quint8 set = quint8(events.at(i));
        // Each Locked event opens with a set byte of 0 or 1; when it is 1, bytes 1 and 2 hold a
        // little-endian delay, and otherwise the delay is -1.
        e.delay = set == 1 ? (quint8(events.at(i + 1)) | quint8(events.at(i + 2)) << 8) : -1;
        if (set != 0 && set != 1)
            return QList<Event>();
        const quint8 code = quint8(events.at(i + 3));
        // Key and button events take 5 bytes and moves take 8, with the event code always at
        // offset 3.
        if (code == 2 || code == 3 || code == 4 || code == 5) {
            e.kind = code <= 3 ? Event::Key : Event::Button;
            e.up = code == 3 || code == 5;
            e.value1 = quint8(events.at(i + 4));
            i += 5;
        } else if (code == 6 && i + 7 < events.size()) {
            e.kind = Event::Move;
            e.value1 = signedMove(quint8(events.at(i + 4)), quint8(events.at(i + 5)));
            e.value2 = signedMove(quint8(events.at(i + 6)), quint8(events.at(i + 7)));
            i += 8;
        } else {
            return QList<Event>();
        }
        out << e;
    }
    // Bytes left over that cannot form a whole event make the entire string invalid.
    if (i != events.size())
        return QList<Event>();
    return out;
}

void SimTwoPageMouse::macroDataLocked(const QByteArray& report, bool* accept)
{
    const int slot = quint8(report.at(2));
    const int events = quint8(report.at(3));
    const int index = quint8(report.at(4));
    const int count = quint8(report.at(5));
    const int length = quint8(report.at(6));
    // Packet 1 restarts the upload but keeps declaredLength, which the Root length command sets
    // before any data arrives.
    const bool first = index == 1;
    if (first) {
        const int declared = m_pending.declaredLength;
        m_pending = Macro();
        m_pending.declaredLength = declared;
        m_pending.slot = slot;
    }
    // Packets must come in order 1, 2, 3... for one slot with a nonzero total; any break refuses
    // the packet and drops the partial macro.
    if (m_pending.slot != slot || index != m_pending.packets + 1 || count < index || count == 0) {
        *accept = false;
        m_pending = Macro();
        return;
    }
    m_pending.packets = index;
    m_pending.eventCount = events;
    m_pending.rawPackets << report;
    if (first) {
        if (count == 1) {
            // A single packet carries the declared length minus 31 event bytes, capped to what the
            // report holds: length 40 gives 9 bytes.
            const int eventBytes = qMax(0, length - 31);
            m_pending.events = report.mid(kMacroFirstEventByte, qMin(eventBytes, kReportSize - kMacroFirstEventByte));
        } else {
            m_pending.events = report.mid(kMacroFirstEventByte);
        }
    } else {
        m_pending.events += report.mid(kMacroHeaderSize, qMin(length, kReportSize - kMacroHeaderSize));
    }
    // The macro is stored only after the last packet, the one whose index equals count.
    if (index < count)
        return;

    Macro done = m_pending;
    m_pending = Macro();
    done.decoded = m_dialect == Dialect::Locked ? decodeLocked(done.events) : decodeRoot(done.events);
    // Locked checks the decoded event count against the count in the header; Root checks the
    // collected byte count against the declared length less kMacroLengthExtra, and requires a
    // successful decode when any bytes were sent.
    if (m_dialect == Dialect::Locked)
        done.valid = done.decoded.size() == done.eventCount && (!done.events.isEmpty() || done.eventCount == 0);
    else
        done.valid = done.declaredLength - kMacroLengthExtra == done.events.size()
            && (done.events.isEmpty() || !done.decoded.isEmpty());
    // A finished macro replaces any earlier macro in the same slot.
    m_macros.insert(done.slot, done);
}

// --- faults -----------------------------------------------------------------------------------------------------

void SimTwoPageMouse::failReport(int n)
{
    QMutexLocker lock(&m_mutex);
    m_failReports.armFromNow(n);
}

void SimTwoPageMouse::dropReplyTo(int n)
{
    QMutexLocker lock(&m_mutex);
    m_dropReports.armFromNow(n);
}

void SimTwoPageMouse::refuseReport(int n)
{
    QMutexLocker lock(&m_mutex);
    m_refuseReports.armFromNow(n);
}

void SimTwoPageMouse::clearFaults()
{
    QMutexLocker lock(&m_mutex);
    m_failReports.disarm();
    m_dropReports.disarm();
    m_refuseReports.disarm();
}

void SimTwoPageMouse::setOnPageWrite(std::function<void(int)> hook) { setLocked(m_onPageWrite, std::move(hook)); }

// --- interrupt source ---------------------------------------------------------------------------------------

QByteArray SimTwoPageMouse::stageReport(int dpiValue, int stage) const
{
    QByteArray report(kInterruptReportSize, '\0');
    report[0] = char(kInterruptReportId);
    // The DPI value goes out little-endian: 1600 = 0x0640 is sent as 0x40 then 0x06.
    report[kInterruptDpiByte] = char(dpiValue & 0xFF);
    report[kInterruptDpiByte + 1] = char((dpiValue >> 8) & 0xFF);
    report[kInterruptStageByte] = char(stage);
    return report;
}

void SimTwoPageMouse::pushStageReport(int dpiValue, int stage)
{
    {
        QMutexLocker lock(&m_mutex);
        // The stage byte changes only for a valid stage, but the report is sent with the given
        // stage either way.
        if (stage >= 0 && stage < kStages)
            m_image[kStageByte] = char(stage);
    }
    pushInterruptReport(stageReport(dpiValue, stage));
}

void SimTwoPageMouse::pushInterruptReport(const QByteArray& report)
{
    // Root has no interrupt collection, so nothing is sent.
    if (m_dialect == Dialect::Locked)
        m_interrupt.pushInputReport(report);
}

// --- the command collection -------------------------------------------------------------------------------

QByteArray SimTwoPageMouse::replyLocked(quint8 command, quint8 a, quint8 b, bool accept) const
{
    QByteArray reply(kReportSize, '\0');
    reply[0] = char(kReportId);
    reply[1] = char(command);
    reply[2] = char(a);
    // Replies share one layout: report id, command, argument a, the accept flag at
    // kReplyAcceptByte and argument b at byte 4.
    reply[kReplyAcceptByte] = char(accept ? 1 : 0);
    reply[4] = char(b);
    return reply;
}

bool SimTwoPageMouse::onOutput(const QByteArray& report)
{
    QList<QByteArray> replies;
    std::function<void(int)> hook;
    int hookPage = 0;
    {
        QMutexLocker lock(&m_mutex);
        // All three counters are taken before any early return, so each report advances every
        // armed fault, whether or not it fails.
        const bool fail = m_failReports.take();
        const bool drop = m_dropReports.take();
        const bool refuse = m_refuseReports.take();
        if (fail)
            return false;
        m_received << report;
        const quint8 command = quint8(report.at(1));
        const bool locked = m_dialect == Dialect::Locked;

        // A page write needs the page marker and page 1 or 2 in byte 2; the first kPageSize bytes
        // then replace that page of the image, e.g. page 2 overwrites bytes kPageSize up to 2 *
        // kPageSize - 1.
        if (command == kPageMarker && (report.at(2) == 1 || report.at(2) == 2)) {
            const int page = report.at(2);
            m_written << report.left(kPageSize);
            m_image.replace((page - 1) * kPageSize, kPageSize, report.left(kPageSize));
            replies << replyLocked(kPageMarker, quint8(page), 0, !refuse);
            hook = m_onPageWrite;
            hookPage = page;
        } else if (command == kCmdRead) {
            ++m_readRequests;
            // A read answers with both pages at once and no accept flag, so a refuse fault has no
            // effect on it.
            replies << m_image.left(kPageSize) << m_image.mid(kPageSize, kPageSize);
        } else if (command == kCmdMacroSelect) {
            m_pending = Macro();
            m_pending.slot = quint8(report.at(2));
            replies << replyLocked(command, quint8(report.at(2)), 0, !refuse);
            // Locked answers a macro select with two replies, the second carrying 1 in byte 4.
            if (locked)
                replies << replyLocked(command, quint8(report.at(2)), 1, !refuse);
        } else if (command == kCmdMacroLength && !locked) {
            m_pending.declaredLength = quint8(report.at(3)) << 8 | quint8(report.at(4));
            replies << replyLocked(command, quint8(report.at(2)), 0, !refuse);
        } else if (command == kCmdMacroBegin && locked) {
            replies << replyLocked(command, 1, 0, !refuse);
        } else if (command == kCmdMacroData) {
            bool accept = !refuse;
            if (accept)
                macroDataLocked(report, &accept);
            if (locked)
                replies << replyLocked(command, quint8(report.at(2)), 0, true);
            replies << replyLocked(command, quint8(report.at(2)), quint8(report.at(4)), accept);
        }
        // Anything else is ignored, as the firmware does.
        if (drop)
            replies.clear();
    }
    // The hook runs and the replies are pushed only after the lock is released, so neither runs
    // while m_mutex is held.
    if (hook)
        hook(hookPage);
    for (const QByteArray& reply : qAsConst(replies))
        pushInputReport(reply);
    return true;
}
