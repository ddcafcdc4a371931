#pragma once

class QQuickWindow;

// What the C library's allocator keeps once start-up is over.
//
// Loading the main window compiles its documents, decodes its first pictures and reads the device: most of that
// memory is freed again within the first second, but the allocator keeps freed memory for reuse rather than
// returning it, and gives every thread that allocates an arena of its own. The program has few threads that
// allocate much, so two arenas serve it; and once the first frame is shown and the start-up work has settled, the
// free memory at the top and in the middle of the arenas goes back to the system, once.
//
// The main arena grows during start-up by about as much as the window's loading takes, a page at a time, and the
// first write to each new page costs a page fault; on a virtual machine each costs several microseconds, and they
// added up to about a tenth of the time before the first window. So the arena grows in one step at start and the
// kernel makes its pages present in a few calls (MADV_POPULATE_WRITE, Linux 5.14 and later; elsewhere the pages
// fault in as before), on a short-lived thread of its own while the program goes on. The allocator keeps that
// much free at its top until the release after the first frame.
//
// Threads: GUI thread only. limitArenas() and reserveStartHeap() before any other thread exists;
// waitForStartHeap() from any thread;
// releaseAfterFirstFrame() once the main window exists. The return itself runs on a short-lived thread of its own
// (releaseInBackground), which touches nothing but the allocator.
namespace HeapRelease {

// At most two allocation arenas for the whole process.
void limitArenas();

// What start-up takes from the main arena: the window, its documents and the device's first reading.
constexpr unsigned long kStartHeapBytes = 8ul << 20;

// Grows the main arena by `bytes` now and keeps them at its top until the release after the first frame; the
// first pages are made present now, the rest on a thread of its own. Returns the bytes reserved (0 where the
// kernel cannot make them present, or the allocator is not the C library's, as under a sanitizer).
unsigned long reserveStartHeap(unsigned long bytes = kStartHeapBytes);

// Waits until the pages of the reservation are present (at once without one).
void waitForStartHeap();

// Once `window` has shown its first frame and the start-up work has had `settleMs` to finish, the script engine
// of the window collects its garbage and the allocator returns its free memory to the system. One time only: no
// timer remains once it has run.
void releaseAfterFirstFrame(QQuickWindow* window, int settleMs = 1000);

// Returns the allocator's free memory to the system now, and lets the arena's top shrink again.
void releaseNow();

// The same, with the return on a thread of its own, so that the caller goes on at once: walking the arenas and
// handing their free pages back took 30 to 50 ms after a page was released. Calls while one runs are served by
// one more return once it ends.
void releaseInBackground();

} // namespace HeapRelease
