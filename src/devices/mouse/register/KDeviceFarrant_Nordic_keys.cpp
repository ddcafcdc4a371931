// Keys and macros of the register mouse family: the key table at 0x600 read and written under the model's key
// line, macro slots and pages, and macro records uploaded in 24-byte chunks. Every address is worked out and
// checked before anything is sent: a key without an entry, a slot without a page or a record larger than its
// page is refused with nothing written.

#include "devices/mouse/register/KDeviceFarrant_Nordic.h"

#include "devices/MacroEventFilter.h"
#include "devices/mouse/register/FarrantNordicKeyCodec.h"
#include "devices/mouse/register/FarrantNordicMacroRecord.h"
#include "devices/mouse/register/FarrantNordicModels.h"
#include "platform/sys/PlatformTime.h"

#include <QDebug>
#include <QSet>

using namespace FarrantNordic;

namespace {

// Pause between consecutive chunks of one macro record. The first chunk goes without it, and the
// last chunk is followed by the model's write delay instead.
constexpr int kMacroChunkPauseMs = 10;

// Copies kKeyCodeSize bytes of the code, in the order KKeyCode::bytes gives them, into the buffer
// that writeWord sends and storeImage mirrors.
QByteArray codeBytes(const KKeyCode& code)
{
    const auto bytes = code.bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), kKeyCodeSize);
}

} // namespace

// The model's row in FarrantNordicModels.h picks the key line. A product id without a row falls
// back to the root line, so it gets the root's rules and key order.
KeyLine KDeviceFarrant_Nordic::keyLine() const
{
    const ModelRow* row = modelRow(productId());
    return row ? row->keys : KeyLine::Root;
}

// Reads the key table in two reads of kKeyTableReadLength bytes, joins them, cuts the result to
// kKeyTableSize and mirrors it into the configuration image before decoding. A busy lock or either
// read failing gives an empty map.
QMap<KKey, KKeyModelItem> KDeviceFarrant_Nordic::getKeys()
{
    const KeyLineRules& rules = FarrantNordicKeyCodec::rules(keyLine());
    MouseOperation op(m_session);
    if (!op.isHeld())
        return QMap<KKey, KKeyModelItem>();

    QByteArray table = readBytes(kKeyTableAddress, kKeyTableReadLength, false);
    if (table.isEmpty()) {
        qDebug() << "[ERROR] getKeys:readCmd";
        return QMap<KKey, KKeyModelItem>();
    }
    // Lines whose rules ask for it wait the model's write delay between the two halves of the
    // table.
    if (rules.pauseBetweenReads)
        Platform::sleepMs(m_delay);
    const QByteArray rest = readBytes(kKeyTableAddress + kKeyTableReadLength, kKeyTableReadLength, false);
    if (rest.isEmpty()) {
        qDebug() << "[ERROR] getKeys:readCmd";
        return QMap<KKey, KKeyModelItem>();
    }
    table = (table + rest).left(kKeyTableSize);
    storeImage(kKeyTableAddress, table);

    QMap<KKey, KKeyModelItem> keys;
    // Entry n holds kKeyCodeSize bytes at n * kKeyCodeSize. The line's keyOrder maps entry n to
    // its key, so one table position can mean different keys on different lines. The raw bytes are
    // kept in value1..value4 next to the decoded function.
    for (int entry = 0; entry < kKeyTableEntries; ++entry) {
        const auto* b = reinterpret_cast<const quint8*>(table.constData()) + kKeyCodeSize * entry;
        const int key = rules.keyOrder[entry];
        KKeyModelItem item;
        item.setKey(key);
        item.setType(FarrantNordicKeyCodec::decode(KKeyCode::fromBytes(b), entry, rules.decode));
        item.setValue1(b[0]);
        item.setValue2(b[1]);
        item.setValue3(b[2]);
        item.setValue4(b[3]);
        keys.insert(KKey(key), item);
    }
    return keys;
}

bool KDeviceFarrant_Nordic::setKeyFunction(const KKey& key, const KKeyFunction& function, const QVariant& a,
                                           QVariant b, QVariant c)
{
    Q_UNUSED(c);
    const KeyLine line = keyLine();
    const KeyLineRules& rules = FarrantNordicKeyCodec::rules(line);
    // A key this line has no table entry for is refused before the lock is taken, so nothing is
    // sent.
    const int entry = FarrantNordicKeyCodec::entryOfKey(line, key);
    if (entry < 0) {
        qDebug() << "setKeyFunc: no entry for key" << int(key);
        return false;
    }

    // The code first: a function without one writes and clears nothing.
    KKeyCode code;
    bool encoded = false;
    switch (int(function)) {
    // Null writes this line's default code for the key, which gives the button back its own
    // function. KeyboardKey carries only the usage in b. Every other function passes a and b as
    // its two parameters.
    case KFuncNull:
        code = FarrantNordicKeyCodec::defaultCode(line, key);
        encoded = true;
        break;
    case KFuncKeyboardKey:
        encoded = FarrantNordicKeyCodec::encode(function, 0, b.toInt(), &code);
        break;
    default:
        encoded = FarrantNordicKeyCodec::encode(function, a.toInt(), b.toInt(), &code);
        break;
    }
    if (!encoded) {
        qDebug() << "setKeyFunc: no code for function" << int(function) << "key" << int(key);
        return false;
    }

    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    // The main button gives up its press macros before it takes another function.
    if (rules.clearPressMacroOnMainKey && key == 0 && !setDefinedPressMacro(0))
        return op.finish(false);

    // The code is written without a game-mode step and mirrored into the image only after the
    // write succeeds. A failed write leaves the image as it was. Only lines that ask for it run
    // the game-mode step afterwards.
    const QByteArray bytes = codeBytes(code);
    if (!writeWord(FarrantNordicKeyCodec::entryAddress(entry), bytes, false)) {
        if (rules.logsKeyWrites)
            qDebug() << "setKeyFunc: writeCmd error";
        return op.finish(false);
    }
    storeImage(FarrantNordicKeyCodec::entryAddress(entry), bytes);
    if (rules.gameModeAfterWrite && !ensureGameMode())
        return op.finish(false);
    if (rules.logsKeyWrites)
        qDebug() << "setKeyFunc: writeCmd success";

    // The session receives the four bytes in the order type, param1, code, param2, handed to
    // op.onSuccess as a key-items task.
    MouseKeyChange change;
    change.key = key;
    change.code[0] = quint8(code.type);
    change.code[1] = quint8(code.param1);
    change.code[2] = quint8(code.code);
    change.code[3] = quint8(code.param2);
    op.onSuccess(MouseSession::keyItemsTask({change}));
    return op.finish(true);
}

// Only looks up the slot table: no lock is taken and nothing is sent. A key without a slot gives
// false and leaves *slot untouched, and a null slot pointer just skips the store.
bool KDeviceFarrant_Nordic::checkMacroId(const int& key, int* slot)
{
    const int found = macroSlotOfKey(key);
    if (found < 0) {
        qDebug() << "[Error] checkMacroId: no macro slot for key" << key;
        return false;
    }
    if (slot)
        *slot = found;
    return true;
}

// False only when key is the sole left button left (or the lock is busy). Example: items 0 and 3
// are left buttons and no press macro is set, so lefts holds both and the result is true for
// either key. With press macros on item 0, lefts holds only item 3's key, and checking that key
// gives false.
bool KDeviceFarrant_Nordic::checkLeftKey(const int& key)
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    // The first item counts as a left button only while no press macro is defined on it.
    const QByteArray image = configImage();
    // The press-macro count is the settings byte at kRegOled + 2. It is taken from the image as
    // the getters last mirrored it, not read from the mouse.
    const int pressMacros = quint8(image[kImageSettingsOffset + int(kRegOled + 2 - kRegSettingsBase)]);
    QSet<int> lefts;
    const QVector<MouseKeyState>& keys = op.ui().keys;
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i].type != KFuncMouseLeft)
            continue;
        if (i == 0 && pressMacros != 0)
            continue;
        lefts.insert(keys[i].key);
    }
    return lefts.size() > 1 || !lefts.contains(key);
}

bool KDeviceFarrant_Nordic::macroFilter(QVector<KMacroItem>& items, int* out)
{
    // Nothing is written to out; the result is only filterMacroEvents' verdict on items.
    Q_UNUSED(out);
    return filterMacroEvents(items);
}

// Returns 1 once every chunk is written. It returns -1 when the slot has no page, the record
// cannot be encoded, the lock is busy or a chunk write fails. Chunks written before a failure stay
// on the mouse.
int KDeviceFarrant_Nordic::setMacro(bool ignoreDelay, const MacroPlayType& playType, const QVector<KMacroItem>& items,
                                    QVariant times, const int& slot)
{
    // The page and the whole record are settled before the first packet.
    const quint32 page = macroPageAddress(slot);
    if (page == 0) {
        qDebug() << "setMacro error" << "slot" << slot;
        return -1;
    }
    const QByteArray record = FarrantNordicMacroRecord::encode(ignoreDelay, playType, items, times.toInt());
    if (record.isEmpty()) {
        qDebug() << "setMacro error";
        return -1;
    }

    MouseOperation op(m_session);
    if (!op.isHeld())
        return -1;
    // Example with 24-byte chunks: a 60-byte record goes to page+0 (24 bytes), page+24 (24) and
    // page+48 (12). mid clamps the last chunk to what remains.
    for (int offset = 0; offset < record.size(); offset += kMacroChunk) {
        if (offset > 0)
            Platform::sleepMs(kMacroChunkPauseMs);
        if (!writeWord(page + quint32(offset), record.mid(offset, kMacroChunk), false)) {
            qDebug() << "setMacro error";
            return -1;
        }
    }
    Platform::sleepMs(m_delay);
    return 1;
}
