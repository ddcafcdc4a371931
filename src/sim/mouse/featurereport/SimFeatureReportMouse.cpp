/*
 * Simulates a HID gaming mouse whose vendor collection runs a command protocol. The host sends a
 * command as a feature report and reads the reply back with a get-feature report; bulk data moves
 * as pages, which the host writes as output reports and the device answers with input reports.
 * onSetFeature parses each command under m_mutex, updates the settings and may open a pending
 * transfer that later onOutput calls fill page by page. Test-side getters and setters share that
 * mutex, and armed fault counters make single bus operations fail. The product id fixes the model,
 * which picks the DPI code table and the macro header and wheel encoding.
 */
#include "sim/mouse/featurereport/SimFeatureReportMouse.h"

#include "sim/bus/SimBus.h"
#include "sim/bus/SimHidUsages.h"
#include "sim/mouse/featurereport/SimFeatureReportTables.h"

#include <QMutexLocker>

using namespace SimFeatureReport;

namespace {

using namespace SimHid;

constexpr int kVendorCollection = 1;
constexpr quint8 kMouseReportId = 1;
const QString kProductName = QStringLiteral("Gaming Mouse");

constexpr int kKinlochDpi[] = {250, 500, 750, 1000, 1250, 1500, 1750, 2000, 3000, 4000};

int rootDpi(int code)
{
    // Root codes map linearly to hundreds: code 1 gives 200, code 15 gives 1600, code 49 gives
    // 5000; any other code, including the 0xFF terminator, gives 0.
    return code >= 1 && code <= 49 ? (code + 1) * 100 : 0;
}

int kinlochDpi(int code)
{
    // Kinloch codes index the fixed table from 1: code 4 gives 1000, code 10 gives 4000, and codes
    // outside 1..10 give 0.
    return code >= 1 && code <= 10 ? kKinlochDpi[code - 1] : 0;
}

// The inverse of the two code tables above, used to build the factory DPI page.
quint8 codeOf(SimFeatureReportMouse::Model model, int value)
{
    // Kinloch values are found by exact match in the table, so a value not listed, such as 1100,
    // yields 0.
    if (model == SimFeatureReportMouse::Model::Kinloch) {
        for (int i = 0; i < 10; ++i) {
            if (kKinlochDpi[i] == value)
                return quint8(i + 1);
        }
        return 0;
    }
    // Root codes are the value in hundreds minus one: 1600 gives 15, which rootDpi maps back to
    // 1600, and any remainder below 100 is dropped.
    return quint8(value / 100 - 1);
}

// Linear search of a usage-to-function table; the first matching row wins, and fallback is
// returned when none matches.
int lookup(const UsageFunction* table, int size, int usage, int fallback)
{
    for (int i = 0; i < size; ++i) {
        if (table[i].usage == usage)
            return table[i].function;
    }
    return fallback;
}

// The hundreds come as a plain binary byte and the tens and units as packed BCD, so hundreds 1 and
// bcd 0x25 give 125.
int bcdAmount(quint8 hundreds, quint8 bcd, bool* ok)
{
    const int tens = bcd >> 4;
    const int units = bcd & 0x0F;
    // ok is only ever cleared here, never set, so the caller must initialise it; the sum is still
    // returned, so 0x3A counts as 40.
    if (tens > 9 || units > 9)
        *ok = false;
    return hundreds * 100 + tens * 10 + units;
}

} // namespace

SimFeatureReportMouse::SimFeatureReportMouse(quint16 productId)
    : m_productId(productId)
    , m_model(modelOf(productId))
{
    // Fills every setting plus the log and fault state, so a fresh object answers as a factory
    // device; the model stays fixed for the object's life.
    resetToDefaults();
}

SimFeatureReportMouse::~SimFeatureReportMouse()
{
    // Detaches from the bus before the members that the report handlers use are destroyed.
    unplug();
}

SimFeatureReportMouse::Model SimFeatureReportMouse::modelOf(quint16 productId)
{
    // Only the Kinloch product id gets the Kinloch model; every other id is treated as Root.
    return productId == DeviceIds::kKinloch ? Model::Kinloch : Model::Root;
}

SimDevice SimFeatureReportMouse::interfaceOf(quint16 productId)
{
    // commandPath and the read fault address collection index kVendorCollection, 1, which is the
    // vendor collection's position in this list, so the pointer collection must stay first.
    return describe(productId, 0x0105, kProductName,
                    // The pointer's reports carry an id beside the maker's pages, which carry none (0).
                    {SimCollection::make(kUsagePageGenericDesktop, kUsageMouse, 8, 0, 0)
                         .withReport(KHID::HidReportKind::Input, kMouseReportId, 8),
                     SimCollection::make(kVendorUsagePage, kVendorUsage, kPageSize, kPageSize, kFeatureReportSize)});
}

// --- on the bus -----------------------------------------------------------------------------------------------

bool SimFeatureReportMouse::plug(SimBus* bus)
{
    // Registers the single interface, with this object passed as the handler of its reports.
    return plugInterfaces(bus, {{interfaceOf(m_productId), {nullptr, this}}});
}

QString SimFeatureReportMouse::commandPath() const
{
    // The path of the vendor collection, where the host sends commands and pages.
    return collectionPath(kVendorCollection);
}

// --- state ----------------------------------------------------------------------------------------------------

QList<int> SimFeatureReportMouse::factoryDpi(Model model)
{
    // One value per factory stage, taken from the table of the given model.
    QList<int> values;
    for (int i = 0; i < kFactoryStages; ++i)
        values << (model == Model::Kinloch ? kKinlochFactoryDpi[i] : kFactoryDpi[i]);
    return values;
}

// Builds the factory DPI page in the layout that kGetDpiList sends and dpiValues reads.
QByteArray SimFeatureReportMouse::factoryDpiPage() const
{
    QByteArray page(kPageSize, '\0');
    // Byte 0 is left for the report id, which kGetDpiList stamps in when it sends the page.
    int at = 1;
    for (int value : factoryDpi(m_model))
        page[at++] = char(codeOf(m_model, value));
    // 0xFF ends the list; with Root and stages 400 and 800 the page starts 00 03 07 FF.
    page[at] = char(0xFF);
    return page;
}

void SimFeatureReportMouse::resetToDefaults()
{
    // Holding the mutex keeps bus callbacks from seeing a half-reset device.
    QMutexLocker lock(&m_mutex);
    m_firmware = kFactoryFirmware;
    m_interval = kFactoryInterval;
    m_stage = kFactoryStage;
    m_dpiPage = factoryDpiPage();
    m_effect = kFactoryEffect;
    m_parameter = kFactoryParameter;
    m_flag = kFactoryFlag;
    for (int i = 0; i < 3; ++i)
        m_rgb[i] = kFactoryColour[i];
    // Copies kSlots rows of kSlotSize bytes from the factory table into one flat buffer, so slot n
    // starts at n * kSlotSize.
    m_slots = QByteArray(reinterpret_cast<const char*>(&kFactorySlots[0][0]), kSlots * kSlotSize);
    m_macros.clear();
    for (int i = 0; i < kMacroSlots; ++i)
        m_macros << QByteArray(kMacroBufferSize, '\0');
    m_reply = QByteArray(kCommandSize, '\0');
    // Drops any half-finished page transfer, so the next output report is only logged.
    m_pending = Pending::None;
    m_commands.clear();
    m_pages.clear();
    m_commandFaults.clear();
    m_replyFaults.clear();
    m_pageFaults.clear();
}

quint16 SimFeatureReportMouse::firmware() const { return locked(m_firmware); }
void SimFeatureReportMouse::setFirmware(quint16 version) { setLocked(m_firmware, version); }
int SimFeatureReportMouse::reportInterval() const { return locked(m_interval); }
// The interval is stored as a byte, so 300 is kept as 44.
void SimFeatureReportMouse::setReportInterval(int interval) { setLocked(m_interval, quint8(interval)); }
int SimFeatureReportMouse::dpiStage() const { return locked(m_stage); }
void SimFeatureReportMouse::setDpiStage(int stage) { setLocked(m_stage, quint8(stage)); }
QByteArray SimFeatureReportMouse::dpiPage() const { return locked(m_dpiPage); }
void SimFeatureReportMouse::setDpiPage(const QByteArray& page) { setLockedMemory(m_dpiPage, page, kPageSize); }

// Reads only the model; dpiValues calls it while already holding m_mutex.
int SimFeatureReportMouse::dpiFromCodeLocked(int code) const
{
    return m_model == Model::Kinloch ? kinlochDpi(code) : rootDpi(code);
}

QList<int> SimFeatureReportMouse::dpiValues() const
{
    QMutexLocker lock(&m_mutex);
    QList<int> values;
    // Starts at byte 1 because byte 0 holds the report id; with Root, a page 01 03 07 FF yields
    // 400 and 800, and a page with no 0xFF is read to its end.
    for (int i = 1; i < kPageSize; ++i) {
        const quint8 code = quint8(m_dpiPage.at(i));
        if (code == 0xFF)
            break;
        values << dpiFromCodeLocked(code);
    }
    return values;
}

int SimFeatureReportMouse::lightEffect() const { return locked(m_effect); }
int SimFeatureReportMouse::lightParameter() const { return locked(m_parameter); }
int SimFeatureReportMouse::lightFlag() const { return locked(m_flag); }

void SimFeatureReportMouse::setLight(int effect, int parameter, int flag)
{
    QMutexLocker lock(&m_mutex);
    m_effect = quint8(effect);
    m_parameter = quint8(parameter);
    m_flag = quint8(flag);
}

QList<int> SimFeatureReportMouse::colour() const
{
    QMutexLocker lock(&m_mutex);
    // Kept as red, green, blue; only the wire order in kGetRgb and kSetRgb differs.
    return {m_rgb[0], m_rgb[1], m_rgb[2]};
}

void SimFeatureReportMouse::setColour(int r, int g, int b)
{
    QMutexLocker lock(&m_mutex);
    m_rgb[0] = quint8(r);
    m_rgb[1] = quint8(g);
    m_rgb[2] = quint8(b);
}

QByteArray SimFeatureReportMouse::slotCode(int slot) const
{
    QMutexLocker lock(&m_mutex);
    // An out-of-range slot yields an empty array rather than failing.
    return slot >= 0 && slot < kSlots ? m_slots.mid(slot * kSlotSize, kSlotSize) : QByteArray();
}

void SimFeatureReportMouse::setSlotCode(int slot, const QByteArray& code)
{
    QMutexLocker lock(&m_mutex);
    // A wrong slot, or a code that is not exactly kSlotSize bytes, is ignored silently, which
    // keeps m_slots at its fixed length.
    if (slot >= 0 && slot < kSlots && code.size() == kSlotSize)
        m_slots.replace(slot * kSlotSize, kSlotSize, code);
}

QByteArray SimFeatureReportMouse::keyCode(int key) const
{
    // Maps a key to its slot through kSlotKey, where the first slot naming the key wins; slotCode
    // takes the lock itself, so this method does not.
    for (int slot = 0; slot < kSlots; ++slot) {
        if (kSlotKey[slot] == key)
            return slotCode(slot);
    }
    return QByteArray();
}

int SimFeatureReportMouse::keyFunction(int key) const
{
    const QByteArray code = keyCode(key);
    // The empty code of an unmapped key becomes Function::Unknown.
    return code.size() == kSlotSize ? decodeKey(code) : Function::Unknown;
}

int SimFeatureReportMouse::decodeKey(const QByteArray& code)
{
    // Decodes only the kind byte and the three bytes after it, without touching device state.
    if (code.size() != kSlotSize)
        return Function::Unknown;
    const quint8 kind = quint8(code.at(0));
    const quint8 a = quint8(code.at(1));
    const quint8 b = quint8(code.at(2));
    const quint8 c = quint8(code.at(3));
    switch (kind) {
    case 0x0A:
        return Function::Fire;
    case 0x09:
        // A macro key is known only when b names a slot that exists, 1..kMacroSlots.
        return b >= 1 && b <= kMacroSlots ? Function::Macro : Function::Unknown;
    case 0x07:
        switch (b) {
        case 0: return Function::Disable;
        case 3: return Function::DpiCycle;
        case 4: return Function::Sniper;
        default: return Function::Unknown;
        }
    case 0x04:
        return b == 1 ? Function::RollerForward : b == 2 ? Function::RollerBack : Function::Unknown;
    case 0x03:
        // The consumer usage is 16 bits, with the low byte in b and the high byte in c: b 0x34 and
        // c 0x12 look up 0x1234.
        return lookup(kConsumer, int(sizeof(kConsumer) / sizeof(kConsumer[0])), b | (c << 8), Function::Unknown);
    case 0x01:
        return lookup(kMouseButtons, int(sizeof(kMouseButtons) / sizeof(kMouseButtons[0])), b, Function::Unknown);
    case 0x00:
        // A keyboard code without a usage is still a keyboard key: one that sends nothing.
        switch (a) {
        case 0: return Function::KeyboardKey;
        case 1: return Function::Ctrl;
        case 2: return Function::Shift;
        // With modifier 4 alone, two particular key bytes select combination functions, and any
        // other key falls back to Alt.
        case 4: return b == 0x3D ? Function::CloseWindow : b == 0x2B ? Function::SwitchProgram : Function::Alt;
        case 8:
            // Win together with a listed key gives that action; otherwise the result is plain Win.
            return lookup(kWinActions, int(sizeof(kWinActions) / sizeof(kWinActions[0])), b, Function::Win);
        default:
            // A combined mask returns 47 plus its index in kComboMasks, so the table's order fixes
            // these function numbers: the third entry gives 49.
            for (int i = 0; i < int(sizeof(kComboMasks) / sizeof(kComboMasks[0])); ++i) {
                if (kComboMasks[i] == a)
                    return 47 + i;
            }
            return Function::Unknown;
        }
    default:
        return Function::Unknown;
    }
}

QByteArray SimFeatureReportMouse::macroBuffer(int slot) const
{
    QMutexLocker lock(&m_mutex);
    // Slots are numbered from 1; 0 or anything above kMacroSlots yields an empty buffer, which
    // decodeMacro turns into a default Macro.
    return slot >= 1 && slot <= kMacroSlots ? m_macros.at(slot - 1) : QByteArray();
}

SimFeatureReportMouse::Macro SimFeatureReportMouse::macro(int slot) const
{
    // The buffer is copied under the lock and decoded outside it.
    return decodeMacro(macroBuffer(slot), m_model);
}

SimFeatureReportMouse::Macro SimFeatureReportMouse::decodeMacro(const QByteArray& buffer, Model model)
{
    Macro macro;
    // Only full-size buffers are decoded; anything else returns the default Macro.
    if (buffer.size() != kMacroBufferSize)
        return macro;
    // Reads past the end return 0, so a truncated record reads as zeros instead of going out of
    // bounds.
    const auto at = [&buffer](int i) { return i < buffer.size() ? quint8(buffer.at(i)) : quint8(0); };
    const quint8 h0 = at(0);
    const quint8 h1 = at(1);
    // The two header bytes select the play mode: FF FE is toggle, FF FF is while pressed, and
    // anything else is a repeat count.
    if (h0 == 0xFF && h1 == 0xFE) {
        macro.play = Play::Toggle;
    } else if (h0 == 0xFF && h1 == 0xFF) {
        macro.play = Play::WhilePressed;
    } else {
        macro.play = Play::Count;
        // Kinloch keeps the count in h1 alone; Root reads both bytes big-endian, so h0 1 and h1 2
        // give 258.
        macro.count = model == Model::Kinloch ? h1 : h0 * 256 + h1;
    }
    // A Kinloch count header with a non-zero high byte is marked invalid but is still decoded.
    macro.valid = model != Model::Kinloch || macro.play != Play::Count || h0 == 0;
    // The two models use opposite codes, 5 and 6, for wheel up and wheel down.
    const quint8 wheelUp = model == Model::Kinloch ? 6 : 5;
    const quint8 wheelDown = model == Model::Kinloch ? 5 : 6;
    int i = 2;
    // Records start at byte 2 as state and code pairs; a 00 00 pair ends the list, and the loop
    // also stops when no full pair is left.
    while (i + 1 < buffer.size()) {
        const quint8 state = at(i);
        const quint8 code = at(i + 1);
        if (state == 0 && code == 0)
            break;
        i += 2;
        // The Root record 00 05 01 25 is wheel up by 125; on Kinloch the same bytes are wheel
        // down, giving value1 -125.
        if (state == 0 && code >= 5 && code <= 8) {
            // A wheel record: the direction, then the amount.
            bool ok = i + 1 < buffer.size();
            const int amount = bcdAmount(at(i), at(i + 1), &ok);
            i += 2;
            if (!ok)
                macro.valid = false;
            Event wheel;
            wheel.kind = Event::Wheel;
            if (code == wheelUp)
                wheel.value1 = amount;
            else if (code == wheelDown)
                wheel.value1 = -amount;
            else
                wheel.value2 = code == 7 ? amount : -amount;
            macro.events << wheel;
            // A wheel record carries no delay, so the delay step below is skipped for it.
            continue;
        }
        // The kRelease bit of the state marks a release, and the low seven bits encode the delay.
        const bool up = state & kRelease;
        if (code >= 0xF0 && code <= 0xF2) {
            Event button;
            button.kind = Event::Button;
            button.up = up;
            for (int n = 0; n < 3; ++n) {
                // Buttons are numbered 1..3 by their position in kButtonCodes; a code in range but
                // absent from the table leaves value1 at its default.
                if (kButtonCodes[n] == code)
                    button.value1 = n + 1;
            }
            macro.events << button;
        } else if (code != 0) {
            Event key;
            key.kind = Event::Key;
            key.up = up;
            key.value1 = code;
            macro.events << key;
        }
        int delay = 0;
        // Low 1, followed by 00 and a unit index 1..4, is a long delay: the next two bytes
        // big-endian times that unit, consuming four more bytes, so 00 02 00 05 gives 5 times
        // kDelayUnitMs[2]. Low 2 or more gives (low - 1) * 10 ms, so 4 gives 30 ms; 0 gives none,
        // and so does 1 without the long form.
        const int low = state & 0x7F;
        if (low == 1 && at(i) == 0 && at(i + 1) >= 1 && at(i + 1) <= 4) {
            delay = (at(i + 2) * 256 + at(i + 3)) * kDelayUnitMs[at(i + 1)];
            i += 4;
        } else if (low >= 2) {
            delay = (low - 1) * 10;
        }
        if (delay > 0) {
            Event pause;
            pause.kind = Event::Delay;
            pause.value1 = delay;
            macro.events << pause;
        }
    }
    return macro;
}

// --- what came in -----------------------------------------------------------------------------------------------

QList<QByteArray> SimFeatureReportMouse::commands() const { return locked(m_commands).entries(); }
QList<QByteArray> SimFeatureReportMouse::pagesWritten() const { return locked(m_pages).entries(); }

void SimFeatureReportMouse::clearLog()
{
    // Leaves the settings and the pending page-read failure untouched.
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
    m_pages.clear();
    m_commandFaults.restart();
    m_replyFaults.restart();
    m_pageFaults.restart();
}

void SimFeatureReportMouse::failCommand(int n)
{
    QMutexLocker lock(&m_mutex);
    // onSetFeature checks this counter before parsing a command; failReply feeds onGetFeature and
    // failPageWrite feeds onOutput.
    m_commandFaults.arm(n);
}

void SimFeatureReportMouse::failReply(int n)
{
    QMutexLocker lock(&m_mutex);
    m_replyFaults.arm(n);
}

void SimFeatureReportMouse::failPageWrite(int n)
{
    QMutexLocker lock(&m_mutex);
    m_pageFaults.arm(n);
}

// One-shot: the next command that produces pages consumes it and makes a read on the vendor
// collection fail.
void SimFeatureReportMouse::failPageRead() { setLocked(m_failPageRead, true); }

void SimFeatureReportMouse::clearFaults()
{
    QMutexLocker lock(&m_mutex);
    m_commandFaults.clear();
    m_replyFaults.clear();
    m_pageFaults.clear();
    // Unlike clearLog, this also drops a pending page-read failure.
    m_failPageRead = false;
}

// --- the command machine ----------------------------------------------------------------------------------------

bool SimFeatureReportMouse::onSetFeature(const QByteArray& report)
{
    // The pages to send and the read fault are gathered under the lock and delivered only after it
    // is released.
    QList<QByteArray> pagesOut;
    bool failRead = false;
    {
        QMutexLocker lock(&m_mutex);
        // Short reports are refused before a fault is consumed or anything is logged.
        if (report.size() < kFeatureReportSize)
            return false;
        // An armed command fault rejects this report without logging it.
        if (m_commandFaults.take())
            return false;
        // The command is the kCommandSize bytes after the report id, and it is logged even when
        // its opcode is unknown.
        const QByteArray command = report.mid(1, kCommandSize);
        m_commands << command;
        const auto b = [&command](int i) { return quint8(command.at(i)); };
        const quint8 id = quint8(report.at(0));
        // A command ends a data transfer still waiting for pages.
        m_pending = Pending::None;
        // The reply is rebuilt for every command with the opcode and byte 1 echoed, and the cases
        // below overwrite parts of it; onGetFeature returns it until the next command.
        m_reply = QByteArray(kCommandSize, '\0');
        m_reply[0] = char(b(0));
        m_reply[1] = char(b(1));
        // One outgoing page: the report id, then up to kPageData bytes of data, zero-padded to
        // kPageSize.
        auto page = [id](const QByteArray& data) {
            QByteArray p(kPageSize, '\0');
            p[0] = char(id);
            p.replace(1, kPageData, data.left(kPageData));
            return p;
        };
        switch (b(0)) {
        case kGetFwVersion:
            // Firmware goes big-endian into bytes 1 and 2, replacing the echoed byte 1: version
            // 0x0203 puts 02 in byte 1 and 03 in byte 2.
            m_reply[1] = char(m_firmware >> 8);
            m_reply[2] = char(m_firmware & 0xFF);
            break;
        case kGetReportRate:
            m_reply[1] = char(m_interval);
            break;
        case kSetReportRate:
            // Stored as given; nothing checks the value.
            m_interval = b(1);
            break;
        case kGetDpiIndex:
            // The stage is read back in reply byte 3 but set from command byte 2.
            m_reply[3] = char(m_stage);
            break;
        case kSetDpiIndex:
            m_stage = b(2);
            break;
        case kGetDpiList: {
            QByteArray dpi = m_dpiPage;
            // The stored page's byte 0 is replaced by this command's report id.
            dpi[0] = char(id);
            pagesOut << dpi;
            break;
        }
        case kSetDpiList:
            // Only this exact header opens a DPI page write; other arguments are accepted and
            // ignored.
            if (b(1) == 1 && b(2) == 7 && b(3) == 0x10) {
                m_pending = Pending::DpiPage;
                m_pendingPage = 0;
            }
            break;
        case kGetLight:
            m_reply[2] = char(m_effect);
            m_reply[3] = char(m_parameter);
            m_reply[4] = char(m_flag);
            break;
        case kSetLight:
            m_effect = b(2);
            m_parameter = b(3);
            m_flag = b(4);
            break;
        case kGetRgb:
            // On the wire, the colour goes green, red, blue.
            m_reply[2] = char(m_rgb[1]);
            m_reply[3] = char(m_rgb[0]);
            m_reply[4] = char(m_rgb[2]);
            break;
        case kSetRgb:
            m_rgb[1] = b(2);
            m_rgb[0] = b(3);
            m_rgb[2] = b(4);
            break;
        case kGetKeys:
            // The slot table goes out as two pages: its first kPageData bytes, then the next
            // kPageData.
            pagesOut << page(m_slots.left(kPageData)) << page(m_slots.mid(kPageData, kPageData));
            break;
        case kSetKeys:
            // Two key pages are then expected, and onOutput fills them in order.
            if (b(1) == 1 && b(3) == 0x40) {
                m_pending = Pending::Keys;
                m_pendingPage = 0;
            }
            break;
        case kSetMacro:
            // The macro slot comes from byte 2 and must exist; kMacroPages pages then fill it.
            if (b(1) == 1 && b(2) >= 1 && b(2) <= kMacroSlots && b(3) == 2) {
                m_pending = Pending::Macro;
                m_pendingPage = 0;
                m_pendingSlot = b(2);
            }
            break;
        // Unknown opcodes are still logged and answered with the echoed reply.
        default:
            break;
        }
        if (!pagesOut.isEmpty() && m_failPageRead) {
            // The host's first read of these pages fails (armed now, after any reads it did before the command).
            m_failPageRead = false;
            failRead = true;
        }
    }
    if (failRead)
        failOnBus(SimBus::Fault::Read, kVendorCollection);
    // Pushed outside the lock, in the order the case queued them.
    for (const QByteArray& p : pagesOut)
        pushInputReport(p);
    return true;
}

bool SimFeatureReportMouse::onGetFeature(quint8 reportId, QByteArray& report)
{
    QMutexLocker lock(&m_mutex);
    // Unlike onSetFeature, this consumes an armed reply fault before the size check, even for a
    // short buffer.
    if (m_replyFaults.take() || report.size() < kFeatureReportSize)
        return false;
    // The caller's report id is echoed; the reply is not cleared, so repeated reads return the
    // same bytes.
    report[0] = char(reportId);
    report.replace(1, kCommandSize, m_reply);
    return true;
}

bool SimFeatureReportMouse::onOutput(const QByteArray& report)
{
    QMutexLocker lock(&m_mutex);
    // A page fault rejects the report before it is logged or applied.
    if (m_pageFaults.take())
        return false;
    // Every page is logged, including one that arrives with no transfer pending.
    m_pages << report.left(kPageSize);
    const QByteArray data = report.mid(1, kPageData);
    switch (m_pending) {
    case Pending::DpiPage:
        // The whole page is stored, byte 0 included; dpiValues skips that byte and kGetDpiList
        // replaces it.
        m_dpiPage = report.left(kPageSize);
        m_pending = Pending::None;
        break;
    case Pending::Keys:
        // Page 0 fills the first kPageData bytes of the slot table and page 1 the next ones, after
        // which the transfer closes.
        m_slots.replace(m_pendingPage * kPageData, kPageData, data);
        if (++m_pendingPage == 2)
            m_pending = Pending::None;
        break;
    case Pending::Macro:
        // m_pendingSlot is 1-based and was checked in onSetFeature; page n lands at n * kPageData
        // in that slot's buffer.
        m_macros[m_pendingSlot - 1].replace(m_pendingPage * kPageData, kPageData, data);
        if (++m_pendingPage == kMacroPages)
            m_pending = Pending::None;
        break;
    case Pending::None:
        break;
    }
    return true;
}
