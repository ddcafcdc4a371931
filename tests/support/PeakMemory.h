#pragma once

#include <QtGlobal>

// The memory a process holds (its resident set), as the kernel counts it: whatever allocates it, Qt's threads and
// libraries included. Linux only (/proc).
namespace PeakMemory {

// KiB resident now and at most since the process started (or since the last reset), of the process pid (0: this
// one); -1 when it cannot be read.
qint64 residentKiB(qint64 pid = 0);
qint64 peakKiB(qint64 pid = 0);
// Starts this process's peak afresh at what it holds now; false when the kernel does not let it.
bool resetPeak();

} // namespace PeakMemory
