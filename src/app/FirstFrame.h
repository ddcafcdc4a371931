#pragma once

#include <functional>

class QQuickWindow;

// Start-up work the first window does not need waits until the user sees that window.
//
// Threads: GUI thread only; the work runs there, whichever thread renders the window.
namespace FirstFrame {

// Runs `work` once, after `window` has shown its first frame; at once when there is no window or it is not shown
// (a program started hidden draws no frame until it is asked for). With atMostMs, after at most that long in any
// case: a window mapped but never exposed (covered, on another desktop) draws no frame either.
void after(QQuickWindow* window, std::function<void()> work, int atMostMs = -1);

} // namespace FirstFrame
