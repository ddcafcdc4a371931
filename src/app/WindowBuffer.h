#pragma once

#include <QByteArray>
#include <QList>

class QQuickWindow;

// The pixels of a window the scene graph draws with the CPU.
//
// Drawn by the CPU (no graphics device, or one the system draws with the CPU), a window's pixels go to the X server
// through a buffer the two share, made when the window is drawn the first time, which is after it is mapped. Its
// memory is not present until written: the first frame writes every page of it (the window's background), each
// first write a page fault. On a virtual machine each can cost 15 to 25 microseconds; for the main window (1200 by
// 760 pixels, about 900 pages) the faults held the first frame back by about 7 ms, on the GUI thread after the map.
// Just before that frame is drawn, the buffer's pages are made present in one call instead (MADV_POPULATE_WRITE,
// Linux 5.14 and later; where the kernel cannot, or the buffer is not found, the pages fault in as before).
//
// Threads: GUI thread only; the work runs on the thread that draws the window, which for the CPU's drawing is the
// GUI thread. Nothing is done for a window the graphics card draws.
namespace WindowBuffer {

// Makes the pixel buffer of `window` present just before its first frame is drawn. One time only.
void populateBeforeFirstFrame(QQuickWindow* window);

// Of the process's shared writable mappings listed in `maps` (the text of /proc/self/maps), the address ranges of
// those that can hold `width` by `height` pixels of two to four bytes, as [start, end) pairs.
struct Range {
    unsigned long long start = 0;
    unsigned long long end = 0;
};
QList<Range> pixelBuffers(const QByteArray& maps, int width, int height, unsigned long pageSize);

} // namespace WindowBuffer
