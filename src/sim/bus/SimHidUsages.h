#pragma once

#include <QtGlobal>

// The standard HID usages the emulators' collections declare (the vendor pages are each family's own).
//
// Threads: constants only.
namespace SimHid {

constexpr quint16 kUsagePageGenericDesktop = 0x01;
constexpr quint16 kUsagePageConsumer = 0x0C;
constexpr quint16 kUsageMouse = 0x02;
constexpr quint16 kUsageKeyboard = 0x06;
constexpr quint16 kUsageConsumerControl = 0x01;

} // namespace SimHid
