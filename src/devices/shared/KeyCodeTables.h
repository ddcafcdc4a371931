#pragma once

#include "common/keys/KKey.h"
#include "devices/shared/KKeyCode.h"
#include "devices/shared/KeyMeanings.h"

#include <cstddef>

// What the families' key codecs share: tables of functions with one fixed code, and the functions whose code
// carries the caller's values (a macro slot, a modifier mask and usage, a keyboard usage).
struct FixedKeyCode {
    int function;
    KKeyCode code;
};

// The fixed code of function in table; null when the table has none.
template <std::size_t N>
const KKeyCode* fixedCodeOf(const FixedKeyCode (&table)[N], int function)
{
    for (const FixedKeyCode& fixed : table) {
        if (fixed.function == function)
            return &fixed.code;
    }
    return nullptr;
}

// The families that store KKeyCode (the keyboard and the register mice) spell the shared meanings alike: a
// shortcut as a combination (mask, usage), a consumer key as its usage (high byte in the code byte, low byte
// in parameter 2), a mouse button as its bit in the button mask.
constexpr quint8 buttonMask(KeyMeanings::Button button)
{
    return quint8(1u << button);
}

// The code of a function the meaning table names (less except); false when it names none.
inline bool meaningCode(int function, const KeyMeanings::Except& except, KKeyCode* out)
{
    if (const KeyMeanings::Shortcut* shortcut = KeyMeanings::shortcutOf(function, except)) {
        *out = KKeyCode(KKeyCode::kCombination, shortcut->mask, 0, shortcut->usage);
        return true;
    }
    if (const KeyMeanings::ConsumerKey* key = KeyMeanings::consumerKeyOf(function, except)) {
        *out = KKeyCode(KKeyCode::kConsumer, quint8(key->usage >> 8), 0, quint8(key->usage));
        return true;
    }
    if (const KeyMeanings::MouseButton* button = KeyMeanings::buttonOf(function, except)) {
        *out = KKeyCode(KKeyCode::kMouse, buttonMask(button->button));
        return true;
    }
    return false;
}

// The function of a stored shortcut or consumer code the meaning table names (less except), KFuncNull when
// none. The firmware compares a shortcut by its mask and usage and a consumer key by the low byte of its
// usage; buttons are the family's own reading.
inline int meaningFunction(const KKeyCode& code, const KeyMeanings::Except& except)
{
    switch (code.type) {
    case KKeyCode::kCombination: return KeyMeanings::shortcutFunction(code.code, code.param2, except);
    case KKeyCode::kConsumer: return KeyMeanings::consumerFunction(code.param2, except, 0xFF);
    default: return KFuncNull;
    }
}

// The fixed codes both families share beside the meaning table: nothing, no function, and Find as the
// consumer key they store for it.
constexpr FixedKeyCode kCommonFixedCodes[] = {
    {KFuncDisable, KKeyCode(KKeyCode::kDisabled, 0)},
    {KFuncNull, KKeyCode()},
    {KFuncFind, KKeyCode(KKeyCode::kConsumer, 0x00, 0, 0x21)},
};
// Their Find is that consumer key, not the shortcut; Traditional desktop has no code.
constexpr KeyMeanings::Except kCommonExceptions{KFuncFind, KFuncTraditionalDesktop};

enum class KeyParameters { NotParameterized, Encoded, OutOfRange };

// Macro: type 5 with the slot a (0 .. slotCount - 1); the key combination and the modifier functions: type 2
// with the mask a and the usage b; "Keyboard keys ": type 0 with the usage b. Masks and usages fit one byte.
inline KeyParameters encodeParameterized(int function, int a, int b, int slotCount, KKeyCode* out)
{
    auto fitsByte = [](int v) { return v >= 0 && v <= 0xFF; };
    if (function == KFuncMacro) {
        if (a < 0 || a >= slotCount || !fitsByte(a))
            return KeyParameters::OutOfRange;
        *out = KKeyCode(KKeyCode::kMacro, quint8(a));
        return KeyParameters::Encoded;
    }
    if (function == KFuncKeyCombination || isModifierFunction(function)) {
        if (!fitsByte(a) || !fitsByte(b))
            return KeyParameters::OutOfRange;
        *out = KKeyCode(KKeyCode::kCombination, quint8(a), 0, quint8(b));
        return KeyParameters::Encoded;
    }
    if (function == KFuncKeyboardKey) {
        if (!fitsByte(b))
            return KeyParameters::OutOfRange;
        *out = KKeyCode(KKeyCode::kKeyboard, quint8(b));
        return KeyParameters::Encoded;
    }
    return KeyParameters::NotParameterized;
}
