#pragma once

#include "common/keys/KKey.h"

#include <QtGlobal>

#include <cstddef>
#include <initializer_list>

// What the named key functions do, once for every family: a system function is a shortcut (modifier mask and
// keyboard usage), a media function a consumer usage, a mouse function a button. Each family's key codec maps
// a meaning to its own bytes and back, so a shortcut or a usage is written here alone. Read both ways: the
// meaning of a function when encoding, the function of a meaning when decoding.
//
// A family that stores a function another way (its own code, or none) names it in its `Except` list: the
// table then neither encodes that function for it nor reads a code as that function.
namespace KeyMeanings {

struct Shortcut {
    int function;
    quint8 mask;  // KModifierMask bits
    quint8 usage; // keyboard usage
};

constexpr Shortcut kShortcuts[] = {
    {KFuncCloseWindow, KMaskAlt, 0x3D},        // Alt+F4
    {KFuncLockComputer, KMaskWin, 0x0F},       // Win+L
    {KFuncRun, KMaskWin, 0x15},                // Win+R
    {KFuncShowDesktop, KMaskWin, 0x07},        // Win+D
    {KFuncTraditionalDesktop, KMaskWin, 0x10}, // Win+M
    {KFuncSwitchProgram, KMaskAlt, 0x2B},      // Alt+Tab
    {KFuncZoomIn, KMaskWin, 0x57},             // Win+keypad plus
    {KFuncZoomOut, KMaskWin, 0x56},            // Win+keypad minus
    {KFuncFind, KMaskWin, 0x14},               // Win+Q
};

struct ConsumerKey {
    int function;
    quint16 usage; // consumer usage
};

constexpr ConsumerKey kConsumerKeys[] = {
    {KFuncPlayer, 0x183},   {KFuncPlayPause, 0xCD},  {KFuncStop, 0xB7},     {KFuncPreviousSong, 0xB6},
    {KFuncNextSong, 0xB5},  {KFuncVolumeDown, 0xEA}, {KFuncVolumeUp, 0xE9}, {KFuncMute, 0xE2},
};

// Mouse buttons by their number in the button byte of a mouse report (bit n, from 0).
enum Button : quint8 { kLeft = 0, kRight = 1, kMiddle = 2, kBack = 3, kForward = 4 };

struct MouseButton {
    int function;
    Button button;
};

constexpr MouseButton kButtons[] = {
    {KFuncMouseLeft, kLeft},  {KFuncMouseRight, kRight},     {KFuncMouseMiddle, kMiddle},
    {KFuncMouseBack, kBack},  {KFuncMouseForward, kForward},
};

// The functions a family leaves out of the table.
class Except
{
public:
    constexpr Except() = default;
    constexpr Except(std::initializer_list<int> functions)
    {
        for (int function : functions)
            if (m_count < kMax)
                m_functions[m_count++] = function;
    }
    constexpr bool contains(int function) const
    {
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_functions[i] == function)
                return true;
        return false;
    }

private:
    static constexpr std::size_t kMax = 8;
    int m_functions[kMax] = {};
    std::size_t m_count = 0;
};

template <typename Row, std::size_t N>
constexpr const Row* rowOf(const Row (&rows)[N], int function, const Except& except)
{
    if (except.contains(function))
        return nullptr;
    for (const Row& row : rows)
        if (row.function == function)
            return &row;
    return nullptr;
}

// Encoding: the meaning of function, or null when the table (less the family's exceptions) has none.
constexpr const Shortcut* shortcutOf(int function, const Except& except = {})
{
    return rowOf(kShortcuts, function, except);
}
constexpr const ConsumerKey* consumerKeyOf(int function, const Except& except = {})
{
    return rowOf(kConsumerKeys, function, except);
}
constexpr const MouseButton* buttonOf(int function, const Except& except = {})
{
    return rowOf(kButtons, function, except);
}

// Decoding: the function of a meaning, or KFuncNull when no function (less the exceptions) means it.
constexpr int shortcutFunction(int mask, int usage, const Except& except = {})
{
    for (const Shortcut& row : kShortcuts)
        if (row.mask == mask && row.usage == usage && !except.contains(row.function))
            return row.function;
    return KFuncNull;
}
// usageMask: the bits of the usage the family compares (some compare the low byte only).
constexpr int consumerFunction(int usage, const Except& except = {}, int usageMask = 0xFFFF)
{
    for (const ConsumerKey& row : kConsumerKeys)
        if ((row.usage & usageMask) == (usage & usageMask) && !except.contains(row.function))
            return row.function;
    return KFuncNull;
}
constexpr int buttonFunction(int button, const Except& except = {})
{
    for (const MouseButton& row : kButtons)
        if (row.button == button && !except.contains(row.function))
            return row.function;
    return KFuncNull;
}

} // namespace KeyMeanings
