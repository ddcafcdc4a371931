// Buttons and macros of KDeviceDunmor: the sixteen slots read and written together, the four macro slots, the
// checks the key editor runs before it assigns a function, and the macro buffer written as 32 pages.

#include "devices/mouse/featurereport/KDeviceDunmor.h"

#include "devices/MacroEventFilter.h"
#include "devices/mouse/featurereport/DunmorProtocol.h"

#include <QDebug>
#include <QMutexLocker>

using namespace Dunmor;

namespace {

// Copies one slot's bytes out of the flat slot buffer: with sixteen four-byte slots in 64 bytes,
// slot 2 is bytes 8..11. The buffer must hold kSlots * kSlotSize bytes, which readSlots checks
// before any caller gets here.
DunmorKeyCodec::Code codeAt(const QByteArray& codes, int slot)
{
    DunmorKeyCodec::Code code{};
    for (int i = 0; i < kSlotSize; ++i)
        code[i] = quint8(codes.at(slot * kSlotSize + i));
    return code;
}

} // namespace

// Sends one exchange: the get-keys command, its reply, then two data pages. Of the three results,
// entries 1 and 2 are the pages. Each page's byte 0 is the report id, so mid(1, kPageData) drops
// it before the two halves are joined.
bool KDeviceDunmor::readSlots(QByteArray* codes)
{
    QList<QByteArray> results;
    int failed = 0;
    if (!m_transport.exchange({DunmorTransport::command({kCmdGetKeys, kProfileByte}), DunmorTransport::reply(),
                               DunmorTransport::readPage(kPageSize), DunmorTransport::readPage(kPageSize)},
                              &results, &failed)
        || results.size() != 3) {
        // The log line is picked by how far the exchange got: a failure count of at most 1 is
        // logged as the feature step, anything later as the data read.
        qDebug() << (failed <= 1 ? "[ERROR] getKeys: mDevice->readFeature" : "[ERROR] getKeys: mDevice->readData");
        return false;
    }
    *codes = results.at(1).mid(1, kPageData) + results.at(2).mid(1, kPageData);
    // Short pages leave the joined codes short of every slot; the cache keeps its old value,
    // because it is written only after this check.
    if (codes->size() != kSlots * kSlotSize)
        return false;
    QMutexLocker lock(&m_stateLock);
    m_slotCodes = *codes;
    return true;
}

// Always reads the mouse afresh and, through readSlots, refreshes the slot cache as a side effect.
// Slots whose kSlotKey entry is negative have no key and are skipped; an empty map means the
// operation was not held or the read failed.
QMap<KKey, KKeyModelItem> KDeviceDunmor::getKeys()
{
    MouseOperation op(m_session);
    QByteArray codes;
    if (!op.isHeld() || !readSlots(&codes))
        return QMap<KKey, KKeyModelItem>();
    QMap<KKey, KKeyModelItem> keys;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (kSlotKey[slot] >= 0)
            keys.insert(KKey(kSlotKey[slot]), DunmorKeyCodec::keyCodeToItem(codeAt(codes, slot), kSlotKey[slot]));
    }
    return keys;
}

// value3 is ignored. The code is encoded before the operation is taken, so an unknown function
// returns false without touching the mouse.
bool KDeviceDunmor::setKeyFunction(const KKey& key, const KKeyFunction& function, const QVariant& value,
                                   QVariant value2, QVariant)
{
    const int slot = slotOfKey(key);
    if (slot < 0) {
        qDebug() << "[ERROR] setKeyFunction: the mouse has no slot for key" << int(key);
        return false;
    }
    // The code first: a function without one sends nothing.
    DunmorKeyCodec::Code code{};
    bool encoded;
    switch (int(function)) {
    // KFuncNull puts back the key's default function rather than sending an empty code.
    case KFuncNull:
        encoded = DunmorKeyCodec::keyFunctionToCode(defaultFunction(key), 0, 0, &code);
        break;
    // For a keyboard key only value2, the key code, is passed; value is dropped.
    case KFuncKeyboardKey:
        encoded = DunmorKeyCodec::keyFunctionToCode(KFuncKeyboardKey, 0, value2.toInt(), &code);
        break;
    default:
        encoded = DunmorKeyCodec::keyFunctionToCode(function, value.toInt(), value2.toInt(), &code);
        break;
    }
    if (!encoded) {
        qDebug() << "[ERROR] setKeyFunction: no code for function" << int(function) << "on key" << int(key);
        return false;
    }

    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    // Every slot goes out: the others keep what the mouse holds.
    QByteArray codes = slotCodes();
    if (codes.isEmpty() && !readSlots(&codes)) {
        qDebug() << "[ERROR] setKeyFunction: the buttons cannot be read";
        return false;
    }
    for (int i = 0; i < kSlotSize; ++i)
        codes[slot * kSlotSize + i] = char(code[i]);

    // The 64 bytes go out as two pages, each of kPageData (32) bytes behind the report id: slots
    // 0..7 in the first page, slots 8..15 in the second.
    const quint8 id = m_transport.reportId();
    QByteArray first(1, char(id));
    first += codes.left(kPageData);
    QByteArray second(1, char(id));
    second += codes.mid(kPageData, kPageData);
    if (!m_transport.exchange({DunmorTransport::command({kCmdSetKeys, kProfileByte, 0, kKeysLength}),
                               DunmorTransport::writePage(first), DunmorTransport::writePage(second)})) {
        qDebug() << "[ERROR] setKeyFunction: mDevice->writeData";
        // What the mouse holds now is not known: read it again before the next write.
        QMutexLocker lock(&m_stateLock);
        m_slotCodes.clear();
        return op.finish(false);
    }
    {
        QMutexLocker lock(&m_stateLock);
        m_slotCodes = codes;
        if (function != KFuncMacro) {
            for (auto it = m_macroSlots.begin(); it != m_macroSlots.end(); ++it) {
                if (it.value() == key)
                    it.value() = -1;
            }
        }
    }
    qDebug() << "setSuccess";
    MouseKeyChange change;
    change.key = key;
    // Only the code's first four bytes travel to the key-item update.
    for (int i = 0; i < 4; ++i)
        change.code[i] = quint8(code[i]);
    op.onSuccess(MouseSession::keyItemsTask({change}));
    return op.finish(true);
}

// --- checks of the key editor ----------------------------------------------------------------------------------

bool KDeviceDunmor::checkMacroId(const int& key, int* slot)
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    // own points into op.ui().keys and is valid only while op lives.
    const MouseKeyState* own = nullptr;
    int macroKeys = 0;
    QMutexLocker lock(&m_stateLock);
    // Brings the slot map in line with the key list: a macro key's value3 is its slot. Values that
    // are not among the map's slots are ignored.
    for (const MouseKeyState& item : op.ui().keys) {
        if (item.key == key)
            own = &item;
        if (item.type != KFuncMacro)
            continue;
        ++macroKeys;
        // Only the mouse's slots are recorded.
        if (m_macroSlots.contains(item.value3))
            m_macroSlots[item.value3] = item.key;
    }
    // While fewer keys play macros than there are slots, the first free slot goes to the key. For
    // example, with three macro keys, a slot marked -1 is taken.
    if (macroKeys < kMacroSlots) {
        if (!own) {
            qDebug() << "[Error] checkMacroId: the key is not in the key list" << key;
            return false;
        }
        for (auto it = m_macroSlots.begin(); it != m_macroSlots.end(); ++it) {
            if (it.value() != -1)
                continue;
            it.value() = key;
            if (slot)
                *slot = it.key();
            // A key that already played another slot frees that slot, so a moved macro does not
            // keep two slots.
            const int previous = own->value3;
            if (own->type == KFuncMacro && previous != it.key() && m_macroSlots.contains(previous))
                m_macroSlots[previous] = -1;
            return true;
        }
        qDebug() << "[Error] checkMacroId: no free macro slot";
        return false;
    }
    // With every slot in use, only a key that already holds a slot gets it back, so its macro is
    // rewritten in place.
    for (auto it = m_macroSlots.cbegin(); it != m_macroSlots.cend(); ++it) {
        if (it.value() == key) {
            if (slot)
                *slot = it.key();
            return true;
        }
    }
    qDebug() << " [Error] Four macros have been set and cannot be set again";
    return false;
}

// Refuses only when key is the sole key with the left-button function. It returns true when no key
// has that function or when several keys share it.
bool KDeviceDunmor::checkLeftKey(const int& key)
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    int lefts = 0;
    int leftKey = -1;
    for (const MouseKeyState& item : op.ui().keys) {
        if (item.type == KFuncMouseLeft) {
            ++lefts;
            leftKey = item.key;
        }
    }
    if (lefts == 1 && leftKey == key) {
        qDebug() << " [Error] Keep at least one left button function";
        return false;
    }
    return true;
}

// An empty item list means the macro is cleared. On entry out carries the key, or 0 when out is
// null, and that key's slots are freed; the filter then runs either way.
bool KDeviceDunmor::macroFilter(QVector<KMacroItem>& items, int* out)
{
    if (items.isEmpty()) {
        // The key (as the caller passes it) gives up its slots.
        const int key = out ? *out : 0;
        QMutexLocker lock(&m_stateLock);
        for (auto it = m_macroSlots.begin(); it != m_macroSlots.end(); ++it) {
            if (it.value() == key)
                it.value() = -1;
        }
    }
    return filterMacroEvents(items);
}

// --- macros ---------------------------------------------------------------------------------------------------

int KDeviceDunmor::setMacro(bool ignoreDelay, const MacroPlayType& playType, const QVector<KMacroItem>& items,
                            QVariant times, const int& slot)
{
    // Root dialect; a non-numeric times value converts to 0 repeats.
    return writeMacro(DunmorMacro::Dialect::Root, ignoreDelay, playType, items, times.toInt(), slot);
}

// Returns 1 on success and -1 on failure, or kMacroTooLong when the buffer does not fit and the
// play type is valid.
int KDeviceDunmor::writeMacro(DunmorMacro::Dialect dialect, bool ignoreDelay, MacroPlayType playType,
                              const QVector<KMacroItem>& items, int repeat, int slot)
{
    if (slot < 1 || slot > kMacroSlots) {
        qDebug() << "[ERROR] setMacro: no such macro slot" << slot;
        return -1;
    }
    // The whole buffer is settled before anything is sent.
    const QByteArray buffer = DunmorMacro::encode(dialect, ignoreDelay, playType, items, repeat);
    MouseOperation op(m_session);
    if (buffer.isEmpty()) {
        qDebug() << "[ERROR] setMacro: the macro does not fit the mouse's buffer";
        // The key does not play the slot taken for the macro.
        if (op.isHeld())
            giveBackUnplayedSlot(op, slot);
        return isValidMacroPlayType(playType) ? kMacroTooLong : -1;
    }
    if (!op.isHeld())
        return -1;
    if (!m_transport.exchange({DunmorTransport::command({kCmdSetMacro, kProfileByte, quint8(slot), kMacroArg})})) {
        qDebug() << "[ERROR] setMacro : mDevice->sendFeature";
        giveBackUnplayedSlot(op, slot);
        return -1;
    }
    const char id = char(m_transport.reportId());
    // Page n carries the buffer bytes from n * kPageData onward behind the report id; page 3, for
    // instance, starts at byte 3 * kPageData.
    for (int page = 0; page < kMacroPages; ++page) {
        QByteArray bytes(1, id);
        bytes += buffer.mid(page * kPageData, kPageData);
        if (!m_transport.exchange({DunmorTransport::writePage(bytes)})) {
            qDebug() << "[ERROR] setMacro : mDevice->writeData";
            giveBackUnplayedSlot(op, slot);
            return -1;
        }
    }
    qDebug() << "setMacroSuccess";
    return 1;
}

// A slot that is free, or not in the map (value() returns -1), is left alone. The slot is also
// kept when the key list shows its key playing that very slot as a macro.
void KDeviceDunmor::giveBackUnplayedSlot(const MouseOperation& op, int slot)
{
    QMutexLocker lock(&m_stateLock);
    const int key = m_macroSlots.value(slot, -1);
    if (key < 0)
        return;
    for (const MouseKeyState& item : op.ui().keys) {
        if (item.key == key && item.type == KFuncMacro && item.value3 == slot)
            return;
    }
    qDebug() << "setMacro: slot" << slot << "is free again: key" << key << "does not play it";
    m_macroSlots[slot] = -1;
}
