/*
 * Translates between key functions and the 4-byte key codes in both directions, using the tables
 * of UlverdProtocol.h. Encoding picks a form by function in a fixed order: the root's Left on key
 * 0, macro, combination, keyboard key, then the named rows. Decoding works mostly from byte 0,
 * with the combination rows matched by mask and usage. The dialect's own rows are searched before
 * the shared ones, so a function or code present in both takes the dialect's meaning.
 */
#include "devices/mouse/twopage/UlverdKeyCodec.h"

#include "devices/mouse/twopage/UlverdProtocol.h"
#include "models/keys/KKey.h"

#include <QDebug>

using namespace Ulverd;

namespace UlverdKeyCodec {

namespace {

// Only this key gets the root's special Left code; Left on any other key uses the shared 0xB0 row.
constexpr int kLeftKey = 0;
constexpr int kMaxUsage = 0xFF;

template <std::size_t N>
const KeyCodeRow* rowOfFunction(const KeyCodeRow (&rows)[N], int function)
{
    for (const KeyCodeRow& row : rows) {
        if (row.function == function)
            return &row;
    }
    return nullptr;
}

template <std::size_t N>
const KeyCodeRow* rowOfCode(const KeyCodeRow (&rows)[N], quint8 byte0)
{
    for (const KeyCodeRow& row : rows) {
        if (row.code[0] == byte0 && byte0 != 0 && byte0 != kCodeCombination)
            return &row;
    }
    return nullptr;
}

// The named row of a function: the dialect's own rows first, then the shared ones.
const KeyCodeRow* namedRow(Dialect dialect, int function)
{
    // Own rows come first, so Forward encodes as 0xB3 on the root but 0xB4 on the locked variant.
    const KeyCodeRow* own =
        dialect == Dialect::Locked ? rowOfFunction(kLockedCodes, function) : rowOfFunction(kRootCodes, function);
    return own ? own : rowOfFunction(kSharedCodes, function);
}

const KeyCodeRow* namedRowOfCode(Dialect dialect, quint8 byte0)
{
    const KeyCodeRow* own =
        dialect == Dialect::Locked ? rowOfCode(kLockedCodes, byte0) : rowOfCode(kRootCodes, byte0);
    return own ? own : rowOfCode(kSharedCodes, byte0);
}

bool isCombination(int function)
{
    return function == KFuncKeyCombination || isModifierFunction(function);
}

// The root's keyboard key: a HID usage alone, below the named codes (the encoder writes it so).
bool isPlainUsage(Dialect dialect, const quint8* code)
{
    // For example, root {0x04,0,0,0} is usage 4, while {0x90,0,0,0} is at or above kFirstNamedCode
    // and reads as the named Volume Up.
    return dialect == Dialect::Root && code[0] != 0 && code[0] < kFirstNamedCode && code[1] == 0 && code[2] == 0
        && code[3] == 0;
}

} // namespace

bool hasCode(Dialect dialect, int function)
{
    return function == KFuncMacro || isCombination(function) || function == KFuncKeyboardKey
        || namedRow(dialect, function) != nullptr;
}

bool encode(Dialect dialect, int function, int key, const Parameters& p, Code* out)
{
    Code code;
    // This case applies only to the root dialect with Left on key 0, giving {0xF4,1,2,3}; every
    // other Left uses the named row.
    if (function == KFuncMouseLeft && key == kLeftKey && dialect == Dialect::Root) {
        for (int i = 0; i < 4; ++i)
            code.bytes[i] = kLeftOnLeftKey[i];
    } else if (function == KFuncMacro) {
        // The slot must fit in byte 1.
        if (p.slot < 0 || p.slot > 0xFF)
            return false;
        // Repeat is clamped to 16 bits and written big-endian only for the cycles code, e.g. 300
        // gives bytes 2-3 = 0x01, 0x2C. The other play codes leave bytes 2-3 zero.
        const int repeat = qBound(0, p.repeat, 0xFFFF);
        code.bytes[0] = p.playCode == kPlayCodeWhilePressed ? kMacroCodeWhilePressed
            : p.playCode == kPlayCodeToggle                 ? kMacroCodeToggle
                                                            : kMacroCodeCycles;
        code.bytes[1] = quint8(p.slot);
        if (code.bytes[0] == kMacroCodeCycles) {
            code.bytes[2] = quint8(repeat >> 8);
            code.bytes[3] = quint8(repeat);
        }
    } else if (isCombination(function)) {
        // Mask 0 passes here, so a combination with no modifier still encodes.
        if (p.mask < 0 || p.mask > KMaskAll || p.usage < 0 || p.usage > kMaxUsage)
            return false;
        code.bytes[0] = kCodeCombination;
        code.bytes[1] = quint8(p.mask);
        code.bytes[2] = quint8(p.usage);
    } else if (function == KFuncKeyboardKey) {
        if (dialect == Dialect::Locked) {
            // The locked variant writes a keyboard key as 0xFC with mask 0, so usage 0 is refused.
            if (p.usage <= 0 || p.usage > kMaxUsage)
                return false;
            code.bytes[0] = kCodeCombination;
            code.bytes[2] = quint8(p.usage);
        } else {
            // The root stores the usage alone, below the named codes.
            if (p.usage <= 0 || p.usage >= kFirstNamedCode)
                return false;
            code.bytes[0] = quint8(p.usage);
        }
    } else if (const KeyCodeRow* row = namedRow(dialect, function)) {
        for (int i = 0; i < 4; ++i)
            code.bytes[i] = row->code[i];
    } else {
        // With no form for the function, out is left as it was.
        qDebug() << "[ERROR] transToByte: There is no such function";
        return false;
    }
    *out = code;
    return true;
}

int decode(Dialect dialect, const quint8* code, int key, bool* named)
{
    int function = KFuncNull;
    // Functions from this line are overwritten by the branches below when byte 0 matches one of
    // them.
    if (code[0] == 0 && code[1] == 0 && code[2] == 0 && code[3] == 0)
        function = ownFunction(key);
    bool known = true;
    const quint8 b0 = code[0];
    if (b0 == kCodeCombination) {
        const int mask = code[1];
        // Only the locked variant reads mask 0 as a keyboard key; on the root a 0xFC code with
        // mask 0 leaves the function at KFuncNull.
        if (dialect == Dialect::Locked && mask == 0) {
            function = KFuncKeyboardKey;
        } else if (mask >= 1 && mask <= KMaskAll) {
            function = modifierMaskToFunction(mask);
            // The system functions that are combinations themselves.
            for (const KeyCodeRow& row : kSharedCodes) {
                // A shared combination row wins over the plain modifier function, so
                // {0xFC,1,0x57,0} reads as Zoom In.
                if (row.code[0] == kCodeCombination && row.code[1] == mask && row.code[2] == code[2])
                    function = row.function;
            }
        }
    } else if (b0 >= kMacroCodeWhilePressed && b0 <= kMacroCodeCycles) {
        function = KFuncMacro;
    } else if (b0 == kCodeLeftOnLeftKey) {
        function = KFuncMouseLeft;
    } else if (isPlainUsage(dialect, code)) {
        function = KFuncKeyboardKey;
    } else if (const KeyCodeRow* row = namedRowOfCode(dialect, b0)) {
        function = row->function;
    } else {
        known = false;
        qDebug() << (dialect == Dialect::Locked ? "[Warning] fenrow transToItem warning"
                                                : "[Warning] ulverd transToItem warning");
    }
    if (named)
        *named = known;
    return function;
}

int keyboardUsage(Dialect dialect, const quint8* code)
{
    // For example, root {0x04,0,0,0} gives 4, and {0xFC,1,0x57,0} gives 0x57.
    if (isPlainUsage(dialect, code))
        return code[0];
    if (code[0] == kCodeCombination)
        return code[2];
    return 0;
}

Parameters parametersFor(Dialect dialect, int function, int value, int value2)
{
    Q_UNUSED(dialect);
    Parameters p;
    if (function == KFuncMacro) {
        p.slot = value;
    } else if (function == KFuncKeyboardKey) {
        p.usage = value2;
    } else if (isCombination(function)) {
        p.mask = value;
        p.usage = value2;
    }
    return p;
}

} // namespace UlverdKeyCodec
