/*
 * Translates between button functions and the four-byte key codes of the two-collection mice in
 * two dialects, root and Orlan. encode takes a function's row from kRootCodes and fills the
 * parameter bytes that the row's fill kind names. decode works back from the type byte and the
 * three other bytes, and on certain keys some codes mean different functions. settleCombination
 * maps a modifier mask and usage back to a named combination function.
 */
#include "devices/mouse/twocollection/EdrisKeyCodec.h"

#include "devices/mouse/twocollection/EdrisProtocol.h"

using namespace Edris;

namespace EdrisKeyCodec {

namespace {

// Orlan cannot encode the functions numbered from KFuncCtrl to KFuncWin, nor the modifier
// combinations, so encode refuses them.
bool orlanHasNoCode(int function)
{
    return (function >= KFuncCtrl && function <= KFuncWin)
        || (function >= KFuncModifierComboFirst && function <= KFuncModifierComboLast);
}

// Linear search in which the first row with the function wins. Gives null when no row has it.
const CodeRow* rowOf(int function)
{
    for (const CodeRow& row : kRootCodes) {
        if (row.function == function)
            return &row;
    }
    return nullptr;
}

// Keyboard-type codes (type 0) by their modifier mask in byte 1.
constexpr int kByMask[16] = {
    KFuncKeyboardKey, KFuncCtrl,    KFuncShift,        KFuncCtrlShift,    KFuncAlt,          KFuncCtrlAlt,
    KFuncShiftAlt,    KFuncCtrlShiftAlt, KFuncWin,     KFuncCtrlWin,      KFuncShiftWin,     KFuncCtrlShiftWin,
    KFuncAltWin,      KFuncCtrlAltWin,   KFuncShiftAltWin, KFuncCtrlShiftAltWin,
};

} // namespace

// Returns false, leaving *out untouched, for an unknown function, a null out or a function Orlan
// lacks. For Macro, parameter1 goes to byte 1 and parameter2 to byte 3. For Combination, byte 1
// takes the mask and byte 2 the usage.
bool encode(Dialect dialect, int function, quint8 parameter1, quint8 parameter2, KKeyCode* out)
{
    if (dialect == Dialect::Orlan && orlanHasNoCode(function))
        return false;
    const CodeRow* row = rowOf(function);
    if (!row || !out)
        return false;
    quint8 b[4] = {row->bytes[0], row->bytes[1], row->bytes[2], row->bytes[3]};
    switch (row->fill) {
    case Fill::Fixed:
        break;
    case Fill::Macro:
        b[1] = parameter1;
        b[3] = parameter2;
        break;
    case Fill::Combination:
        b[1] = parameter1;
        b[2] = parameter2;
        break;
    }
    if (dialect == Dialect::Orlan && function == KFuncCustomButton2)
        b[2] = kOrlanCustomButton2Code;
    *out = KKeyCode::fromBytes(b);
    return true;
}

int decode(Dialect dialect, const KKeyCode& code, int key)
{
    const bool orlan = dialect == Dialect::Orlan;
    const quint8 b1 = code.param1, b2 = code.code, b3 = code.param2;
    switch (code.type) {
    case 0:
        // The empty code sends nothing: the button is switched off (Disable and Null are stored alike, and
        // Null would put the button's own function back when a saved profile is applied).
        if (b1 == 0 && b2 == 0 && b3 == 0)
            return KFuncDisable;
        // A plain key has modifier byte 0. The exception is key 8 carrying its dialect's
        // CustomButton2 code.
        if (b1 == 0)
            return key == 8 && b2 == (orlan ? kOrlanCustomButton2Code : kRootCustomButton2Code) ? KFuncCustomButton2
                                                                                              : KFuncKeyboardKey;
        // Ctrl with usage 9, 26, 45 or 46 names a shortcut. Any other usage is a plain Ctrl
        // combination.
        if (b1 == 1) {
            switch (b2) {
            case 9: return KFuncFind;
            case 26: return KFuncCloseWindow;
            case 45: return KFuncZoomOut;
            case 46: return KFuncZoomIn;
            default: return KFuncCtrl;
            }
        }
        if (b1 == 8) {
            switch (b2) {
            case 7: return KFuncShowDesktop;
            case 15: return KFuncLockComputer;
            case 21: return KFuncRun;
            default: return KFuncWin;
            }
        }
        // The remaining masks index kByMask (bit 1 Ctrl, 2 Shift, 4 Alt, 8 Win), so a mask of 5
        // gives CtrlAlt. Masks of 16 and up decode as Null.
        return b1 < 16 ? kByMask[b1] : KFuncNull;
    case 1:
        switch (b2) {
        case kButtonLeft: return KFuncMouseLeft;
        case kButtonRight: return KFuncMouseRight;
        case kButtonMiddle: return KFuncMouseMiddle;
        case 0xF3: return KFuncMouseBack;
        case 0xF4: return KFuncMouseForward;
        default: return KFuncNull;
        }
    case 3:
        if (b2 == 131 && b3 == 1)
            return KFuncPlayer;
        if (b2 == 226)
            return KFuncMute;
        // Orlan reuses the volume codes 233 and 234 as side-roller functions on keys 10 and 9.
        if (b2 == 233)
            return orlan && key == 10 ? KFuncSideRollerDown : KFuncVolumeUp;
        if (b2 == 234)
            return orlan && key == 9 ? KFuncSideRollerUp : KFuncVolumeDown;
        return KFuncNull;
    case 4:
        return b2 == 1 ? KFuncRollerForward : b2 == 2 ? KFuncRollerBack : KFuncNull;
    case 7:
        switch (b2) {
        case 1: return KFuncDpiUp;
        case 2: return KFuncDpiDown;
        case 3: return KFuncDpiCycle;
        case 4: return KFuncSniper;
        default: return KFuncNull;
        }
    case 8:
        if (b2 != 3)
            return KFuncNull;
        // On the root dialect, key 9 reads code 3 as CustomButton3. Any other key, and Orlan, read
        // it as ModeSwitch.
        return key == 9 && !orlan ? KFuncCustomButton3 : KFuncModeSwitch;
    case kTypeMacro:
        return KFuncMacro;
    case 10:
        return b1 == 0xF0 && b2 == 16 && b3 == 2 ? KFuncFire : KFuncNull;
    case 16:
        return b2 == 3 ? KFuncMacroSwitch : KFuncNull;
    case kTypePressMacros:
        if (b2 != 0)
            return KFuncNull;
        // Code 0 of the press-macro type is CustomButton1 on key 7 and a left button everywhere
        // else.
        return key == 7 ? KFuncCustomButton1 : KFuncMouseLeft;
    default:
        return KFuncNull;
    }
}

// Macro passes through unchanged. Otherwise the first row matching both mask and usage names the
// function, and no match leaves function as given.
int settleCombination(int function, int mask, int usage)
{
    if (function == KFuncMacro)
        return function;
    for (const CombinationRow& row : kCombinationFunctions) {
        if (row.mask == mask && row.usage == usage)
            return row.function;
    }
    return function;
}

} // namespace EdrisKeyCodec
