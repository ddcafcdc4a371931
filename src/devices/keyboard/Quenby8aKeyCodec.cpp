#include "devices/keyboard/Quenby8aKeyCodec.h"

#include "devices/shared/KeyCodeTables.h"

#include <QDebug>

namespace {

// What the keyboard has of the shared meanings: no Find or Traditional desktop shortcut, no side buttons.
constexpr KeyMeanings::Except kExceptions{KFuncFind, KFuncTraditionalDesktop, KFuncMouseForward, KFuncMouseBack};

// Its own fixed codes beside the shared ones.
constexpr FixedKeyCode kFnCode = {KFuncFn, KKeyCode(KKeyCode::kKeyboardFn, 0x01)};

// A stored mouse code reads as a button by its mask; a parameter above 1 is no button.
int buttonFunction(const KKeyCode& code)
{
    if (code.param2 > 1)
        return KFuncNull;
    for (const KeyMeanings::MouseButton& row : KeyMeanings::kButtons) {
        if (code.code == buttonMask(row.button) && !kExceptions.contains(row.function))
            return row.function;
    }
    return KFuncNull;
}

// Keyboard-key functions lie at a fixed distance from the HID usage of their key.
struct UsageRange {
    int firstFunction;
    int lastFunction;
    int usageMinusFunction;
};

constexpr UsageRange kUsageRanges[] = {
    {KFuncKeysFirst, KFuncBackslashKey, -kFuncUsageOffsetLow}, // A ... backslash: usages 0x04-0x31
    {KFuncSemicolonKey, KFuncPrtScKey, -kFuncUsageOffsetLow},  // semicolon ... PrtSc: 0x33-0x46
    {KFuncPauseKey, KFuncPauseKey, -kFuncUsageOffsetHigh},     // Pause: 0x48
    {KFuncHomeKey, KFuncUpKey, -kFuncUsageOffsetHigh},         // Home ... Up: 0x4A-0x52
    {KFuncCtrlLKey, KFuncAltRKey, kFuncUsageOffsetModifier},   // Ctrl, Shift, Alt, left Win: 0xE0-0xE6
};

// The full-size model stores every keyboard key at its plain distance.
constexpr UsageRange kFullSizeUsageRanges[] = {
    {KFuncKeysFirst, KFuncKeysLowLast, -kFuncUsageOffsetLow},   // A ... ScrLk: usages 0x04-0x47
    {KFuncPauseKey, KFuncKeysLast, -kFuncUsageOffsetHigh},      // Pause ... App: 0x48-0x65
    {KFuncCtrlLKey, KFuncWinRKey, kFuncUsageOffsetModifier},    // the eight modifiers: 0xE0-0xE7
};

// Its keyboard-switch keys beside Fn.
constexpr FixedKeyCode kFullSizeFixedCodes[] = {
    {KFuncWinLock, KKeyCode(KKeyCode::kKeyboardFn, 0x04)},
    {KFuncWorkMode, KKeyCode(KKeyCode::kKeyboardFn, 0x10)},
};

template <std::size_t N>
constexpr const UsageRange* rangesEnd(const UsageRange (&table)[N])
{
    return table + N;
}

struct Ranges {
    const UsageRange* begin;
    const UsageRange* end;
};

Ranges usageRanges(Quenby8aKeyCodec::Model model)
{
    if (model == Quenby8aKeyCodec::FullSize)
        return {kFullSizeUsageRanges, rangesEnd(kFullSizeUsageRanges)};
    return {kUsageRanges, rangesEnd(kUsageRanges)};
}

} // namespace

bool Quenby8aKeyCodec::encode(int function, int a, int b, KKeyCode* code, Model model)
{
    KKeyCode out;
    bool known = false;

    if (const KKeyCode* fixed = fixedCodeOf(kCommonFixedCodes, function)) {
        out = *fixed;
        known = true;
    } else if (function == kFnCode.function) {
        out = kFnCode.code;
        known = true;
    } else if (meaningCode(function, kExceptions, &out)) {
        known = true;
    }
    if (!known && model == FullSize) {
        for (const FixedKeyCode& fixed : kFullSizeFixedCodes) {
            if (fixed.function == function) {
                out = fixed.code;
                known = true;
                break;
            }
        }
    }
    const Ranges ranges = usageRanges(model);
    if (!known) {
        for (const UsageRange* range = ranges.begin; range != ranges.end; ++range) {
            if (function >= range->firstFunction && function <= range->lastFunction) {
                out = KKeyCode(KKeyCode::kKeyboard, quint8(function + range->usageMinusFunction));
                known = true;
                break;
            }
        }
    }
    if (!known) {
        switch (encodeParameterized(function, a, b, 0x100, &out)) {
        case KeyParameters::Encoded: known = true; break;
        case KeyParameters::OutOfRange: return false;
        case KeyParameters::NotParameterized: break;
        }
    }
    if (!known) {
        qDebug() << "[ERROR] transToByte: There is no such function";
        return false;
    }
    if (code)
        *code = out;
    return true;
}

int Quenby8aKeyCodec::decode(const KKeyCode& code, Model model)
{
    if (code.type == KKeyCode::kConsumer && code.param2 == fixedCodeOf(kCommonFixedCodes, KFuncFind)->param2)
        return KFuncFind;
    const int meaning = meaningFunction(code, kExceptions);
    if (meaning != KFuncNull)
        return meaning;
    switch (code.type) {
    case KKeyCode::kMouse: return buttonFunction(code);
    case KKeyCode::kKeyboard: {
        const int usage = code.code;
        const Ranges ranges = usageRanges(model);
        for (const UsageRange* range = ranges.begin; range != ranges.end; ++range) {
            const int first = range->firstFunction + range->usageMinusFunction;
            const int last = range->lastFunction + range->usageMinusFunction;
            if (usage >= first && usage <= last)
                return usage - range->usageMinusFunction;
        }
        return KFuncKeyboardKey;
    }
    case KKeyCode::kCombination: return modifierMaskToFunction(code.code);
    case KKeyCode::kMacro: return KFuncMacro;
    case KKeyCode::kDisabled: return KFuncDisable;
    case KKeyCode::kKeyboardFn:
        if (model == FullSize) {
            for (const FixedKeyCode& fixed : kFullSizeFixedCodes) {
                if (fixed.code == code)
                    return fixed.function;
            }
        }
        return code.code == kFnCode.code.code ? KFuncFn : KFuncNull;
    default: return KFuncNull;
    }
}
