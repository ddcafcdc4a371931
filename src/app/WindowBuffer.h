#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

class QQuickWindow;

// The pixels of a window the scene graph draws with the CPU.
//
// Drawn by the CPU (no graphics device, or one the system draws with the CPU), a window's pixels go to the X server
// through a buffer the two share, made when the window is drawn the first time, which is after it is mapped. Its
// memory is not present until written: the first frame writes every page of it (the window's background). On a
// virtual machine each page's first use costs twice: a page fault in the system (15 to 25 microseconds), and, even
// once the page is present, a first access from the program (5 to 8 microseconds, the host mapping the page for
// it). For the main window (1200 by 760 pixels, about 900 pages) that was 7 ms of faults, or, with the pages made
// present in one call, still 2 ms for the call and 5 to 6 ms of first accesses, all in the first frame's drawing.
//
// So as that frame starts (the buffer is made, nothing is drawn yet) a worker finds the buffer among the process's
// mappings and, a chunk of pages at a time, makes each chunk present (MADV_POPULATE_WRITE, Linux 5.14 and later)
// and reads one byte of each of its pages, which is the first access; meanwhile the GUI thread synchronises the
// scene. Just before it draws, the drawing thread takes the chunks still left along with the worker (it does not
// wait for a worker that has not found the buffer yet): a page made present and read in a chunk costs about half
// of what its faults cost once the drawing writes it (5 against 11 microseconds), so the drawing thread's time is
// least when it sweeps whatever the worker has not, where the worker was not given a core (a busy machine) too.
// Bounded to 3 ms of its CPU time, it left most of the buffer at scale 1.5 to fault in as the frame was drawn (about
// 11 ms of a 19 ms frame on one virtual machine). Once the frame is drawn, while the buffer still exists, the worker
// is stopped: it uses the buffer only under a lock, which the stop takes, so the drawing thread waits at most for the
// one use in hand (a chunk made present or a page read), never for a worker the system has not scheduled yet.
// Nothing is written to the buffer.
// Where the kernel cannot make pages present, or the buffer is not found, the pages fault in as before.
//
// Threads: prepareForFirstFrame() on the GUI thread. The worker is a thread of its own that ends by itself, holding
// what it shares with the drawing thread (the GUI thread for the CPU's drawing) until then; nothing joins it. Nothing
// is done for a window the graphics card draws.
namespace WindowBuffer {

// Has the pixel buffer of `window` made present and first read just before its first frame is drawn. One time only.
void prepareForFirstFrame(QQuickWindow* window);

// Of the process's shared writable mappings listed in `maps` (the text of /proc/self/maps), the address ranges of
// those that can hold `width` by `height` pixels of two to four bytes, as [start, end) pairs.
struct Range {
    unsigned long long start = 0;
    unsigned long long end = 0;
};
QList<Range> pixelBuffers(const QByteArray& maps, int width, int height, unsigned long pageSize);

// The pages of some ranges, cut into chunks that any number of threads take in turn (run()) until none is left:
// each chunk made present, then one byte of each of its pages read. The ranges must stay mapped until every
// thread that runs it has returned.
class PageSweep
{
public:
    static constexpr unsigned long kChunkPages = 32;

    // Before any thread runs it.
    void setRanges(const QList<Range>& ranges, unsigned long pageSize);
    // Takes chunks until none is left; returns how many chunks this call finished. With a `guard`, each use of the
    // pages (a chunk made present, a page read) is made while it is held, and the call returns at once, before
    // any further use, when it finds `*stopped` set (read under the guard).
    size_t run(std::mutex* guard = nullptr, const bool* stopped = nullptr);
    size_t chunks() const { return m_chunks.size(); }

private:
    std::vector<Range> m_chunks;
    unsigned long m_pageSize = 4096;
    std::atomic<size_t> m_next {0};
};

} // namespace WindowBuffer
