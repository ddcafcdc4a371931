/*
 * Translates between a button's function and the 4-byte slot code [kind, a, b, c] of the
 * feature-report mice. keyFunctionToCode builds a code from x and y for macros, modifier keys, key
 * combinations and plain keys, and takes any other function from the kFixedCodes table. decode
 * reads a code back by its kind byte, and keyCodeToItem wraps the raw bytes and the decoded
 * function into a key-editor item.
 */
#include "devices/mouse/featurereport/DunmorKeyCodec.h"

#include "devices/shared/KindKeyCode.h"

using namespace Dunmor;

namespace DunmorKeyCodec {

namespace {

// The first matching row wins; on no match out is left untouched and the caller gets false.
bool fixedCode(int function, Code* out)
{
    for (const KeyCodeRow& row : kFixedCodes) {
        if (row.function == function) {
            std::copy(row.code, row.code + kSlotSize, out->begin());
            return true;
        }
    }
    return false;
}

bool isModifierFunction(int function)
{
    return (function >= KFuncCtrl && function <= KFuncWin)
        || (function >= KFuncModifierComboFirst && function <= KFuncModifierComboLast);
}

} // namespace

// x is the macro slot or modifier mask, and y is the HID usage. Out-of-range input returns false
// with out unchanged. Example: a macro with x = 3 gives {kKindMacro, 0, 3, 0}.
bool keyFunctionToCode(int function, int x, int y, Code* out)
{
    if (function == KFuncMacro) {
        if (x < 1 || x > kMacroSlots)
            return false;
        *out = {kKindMacro, 0, quint8(x), 0};
        return true;
    }
    if (function == KFuncKeyCombination || isModifierFunction(function)) {
        if (x < 0 || x > kMaxMask || y < 0 || y > 0xFF)
            return false;
        *out = {kKindKeyboard, quint8(x), quint8(y), 0};
        return true;
    }
    if (function == KFuncKeyboardKey) {
        if (y < 0 || y > 0xFF)
            return false;
        *out = {kKindKeyboard, 0, quint8(y), 0};
        return true;
    }
    return fixedCode(function, out);
}

// The table index is the offset from KFuncModifierComboFirst. Mask 5 (Ctrl+Alt) is at index 1, so
// it gives KFuncModifierComboFirst + 1. A mask of one modifier or none is not in the table and
// gives KFuncNull.
int modifierFunction(int mask)
{
    for (int i = 0; i < int(sizeof(kComboMask) / sizeof(kComboMask[0])); ++i) {
        if (kComboMask[i] == mask)
            return KFuncModifierComboFirst + i;
    }
    return KFuncNull;
}

int decode(const Code& code)
{
    const quint8 a = code[1];
    const quint8 b = code[2];
    switch (code[0]) {
    case kKindFire:
        return KFuncFire;
    case kKindMacro:
        return KFuncMacro;
    // Only b is compared, so the sniper code's c byte plays no part in decoding.
    case kKindSpecial:
        switch (b) {
        case 0: return KFuncDisable;
        case 1: return KFuncRollerForward;
        case 2: return KFuncRollerBack;
        case 3: return KFuncDpiCycle;
        case 4: return KFuncSniper;
        default: return KFuncNull;
        }
    case kKindWheel:
        return b == 1 ? KFuncRollerForward : b == 2 ? KFuncRollerBack : KFuncNull;
    case kKindConsumer:
        // The mouse compares the low byte of the usage.
        return KeyMeanings::consumerFunction(b, {}, 0xFF);
    case kKindMouse:
        return KindKeyCode::buttonFunction(b);
    case kKindKeyboard:
        switch (a) {
        case 0: return KFuncKeyboardKey;
        case kMaskCtrl: return KFuncCtrl;
        case kMaskShift: return KFuncShift;
        case kMaskAlt:
        // A shared shortcut for this mask and usage is preferred; otherwise the code reads as the
        // bare Alt or Win key.
        case kMaskWin: {
            const int shortcut = KindKeyCode::shortcutFunction(a, b);
            return shortcut != KFuncNull ? shortcut : a == kMaskAlt ? KFuncAlt : KFuncWin;
        }
        default:
            // Masks of two or more modifiers map to their combination function; unmatched masks
            // give KFuncNull.
            return modifierFunction(a);
        }
    default:
        return KFuncNull;
    }
}

KKeyModelItem keyCodeToItem(const Code& code, int key)
{
    KKeyModelItem item;
    item.setKey(key);
    item.setValue1(code[0]);
    item.setValue2(code[1]);
    item.setValue3(code[2]);
    item.setValue4(code[3]);
    item.setType(decode(code), false, QString());
    item.setTxt(QString());
    return item;
}

} // namespace DunmorKeyCodec
