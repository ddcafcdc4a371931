#pragma once

#include "devices/shared/KeyMeanings.h"

#include <QtGlobal>

// The four-byte key code of the two-collection and the feature-report mice, [kind, a, b, c], as far as it
// spells the shared meanings (KeyMeanings): a shortcut is kind 0 with the mask in a and the usage in b, a
// mouse button kind 1 with 0xF0 + its number in b, a consumer key kind 3 with its usage little-endian in b
// and c. The families' own kinds and rows stay in their protocol headers.
namespace KindKeyCode {

enum Kind : quint8 {
    kKindKeyboard = 0x00,
    kKindMouse = 0x01,
    kKindConsumer = 0x03,
};

constexpr quint8 kFirstButtonCode = 0xF0;

struct Bytes {
    quint8 b[4] = {};
};

// The code of a function the meaning table names (less except); all zero when it names none (see has()).
constexpr Bytes encode(int function, const KeyMeanings::Except& except = {})
{
    Bytes out;
    if (const KeyMeanings::Shortcut* shortcut = KeyMeanings::shortcutOf(function, except)) {
        out.b[0] = kKindKeyboard;
        out.b[1] = shortcut->mask;
        out.b[2] = shortcut->usage;
    } else if (const KeyMeanings::ConsumerKey* key = KeyMeanings::consumerKeyOf(function, except)) {
        out.b[0] = kKindConsumer;
        out.b[2] = quint8(key->usage);
        out.b[3] = quint8(key->usage >> 8);
    } else if (const KeyMeanings::MouseButton* button = KeyMeanings::buttonOf(function, except)) {
        out.b[0] = kKindMouse;
        out.b[2] = quint8(kFirstButtonCode + button->button);
    }
    return out;
}

constexpr bool has(int function, const KeyMeanings::Except& except = {})
{
    return KeyMeanings::shortcutOf(function, except) || KeyMeanings::consumerKeyOf(function, except)
        || KeyMeanings::buttonOf(function, except);
}

// The function of a shortcut (mask a, usage b) or a button (b) the table names, KFuncNull when none.
constexpr int shortcutFunction(quint8 a, quint8 b, const KeyMeanings::Except& except = {})
{
    return KeyMeanings::shortcutFunction(a, b, except);
}
constexpr int buttonFunction(quint8 b, const KeyMeanings::Except& except = {})
{
    return b >= kFirstButtonCode ? KeyMeanings::buttonFunction(b - kFirstButtonCode, except) : int(KFuncNull);
}

} // namespace KindKeyCode
