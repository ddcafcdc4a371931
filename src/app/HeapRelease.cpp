#include "app/HeapRelease.h"

#include "app/FirstFrame.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <future>
#include <system_error>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// The sanitizers bring allocators of their own: the C library's arena is not where the memory comes from.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVANE_OWN_ALLOCATOR 1
#endif
#endif

namespace HeapRelease {

void limitArenas()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
#endif
}

namespace {

// The allocator's own default for the free memory it keeps at the top of the main arena.
constexpr int kDefaultTopPad = 128 * 1024;

// The pages a start-up reservation makes present per call to the kernel: the call holds the process's memory map
// for reading, and a library loaded meanwhile (which maps) waits for it at most that long.
constexpr uintptr_t kPopulateStep = 512 * 1024;

// The thread making the rest of the reservation present, until it has: waited for by a release, which hands the
// arena's top back. Never freed, so that a process ending while the thread runs leaves it valid.
struct Populating {
    std::promise<void> done;
    std::shared_future<void> finished = done.get_future().share();
};
std::atomic<Populating*> g_populating {nullptr};

#if defined(__GLIBC__) && !defined(CORVANE_OWN_ALLOCATOR)
bool populate(uintptr_t from, uintptr_t to)
{
    for (uintptr_t at = from; at < to; at += kPopulateStep) {
        if (madvise(reinterpret_cast<void*>(at), std::min(kPopulateStep, to - at), MADV_POPULATE_WRITE) != 0)
            return false;
    }
    return true;
}
#endif

} // namespace

unsigned long reserveStartHeap(unsigned long bytes)
{
#if defined(__GLIBC__) && !defined(CORVANE_OWN_ALLOCATOR)
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // One thread at a time makes a reservation present.
    waitForStartHeap();
    if (bytes < page || !mallopt(M_TOP_PAD, int(bytes)))
        return 0;
    // Blocks below the size the allocator maps on its own come from the main arena; taking them until the
    // arena grows makes it grow by `bytes` beyond them. Freed, they go back to its top, which now stays that
    // large. An arena that cannot grow in place (the break is blocked and the allocator maps memory instead)
    // is given up after as many blocks as the reservation holds.
    void* const before = sbrk(0);
    std::vector<void*> blocks;
    constexpr size_t kBlock = 64 * 1024;
    const size_t most = bytes / kBlock + 16;
    while (sbrk(0) == before && blocks.size() < most) {
        void* block = malloc(kBlock);
        if (!block)
            break;
        blocks.push_back(block);
    }
    for (void* block : blocks)
        free(block);
    const uintptr_t end = uintptr_t(sbrk(0)) & ~(page - 1);
    const uintptr_t start = (end - bytes + page - 1) & ~(page - 1);
    if (end <= uintptr_t(before) || start >= end)
        return 0;
    // The start-up's first allocations come from the reservation's bottom, made present here (which also tells
    // whether the kernel can); the rest on a thread of its own while the program goes on (the pages the program
    // writes first meanwhile fault in as they would have).
    const uintptr_t first = std::min(end, start + kPopulateStep);
    if (!populate(start, first))
        return 0;
    if (first < end) {
        auto* populating = new Populating;
        try {
            std::thread([populating, first, end] {
                populate(first, end);
                populating->done.set_value();
            }).detach();
            g_populating = populating;
        } catch (const std::system_error&) {
            // No thread to be had: the rest is made present here.
            delete populating;
            populate(first, end);
        }
    }
    return end - start;
#else
    (void)bytes;
    return 0;
#endif
}

void waitForStartHeap()
{
    if (Populating* populating = g_populating.load())
        populating->finished.wait();
}

namespace {

void restoreTopPad()
{
#if defined(__GLIBC__) && !defined(CORVANE_OWN_ALLOCATOR)
    mallopt(M_TOP_PAD, kDefaultTopPad);
#endif
}

void trim()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Returns asked for and not yet begun, counted while a return runs: 0 when none runs.
std::atomic<int> g_backgroundReturns{0};

} // namespace

void releaseNow()
{
    waitForStartHeap();
    restoreTopPad();
    trim();
}

void releaseInBackground()
{
    restoreTopPad();
    // One thread at a time: a request while it runs makes it return once more before it ends.
    if (g_backgroundReturns.fetch_add(1) > 0)
        return;
    try {
        std::thread([] {
            // The reservation's thread ended within milliseconds of the start, long before the first release.
            waitForStartHeap();
            do
                trim();
            while (g_backgroundReturns.fetch_sub(1) > 1);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the memory is returned here, as before.
        g_backgroundReturns = 0;
        waitForStartHeap();
        trim();
    }
}

void releaseAfterFirstFrame(QQuickWindow* window, int settleMs)
{
    if (!window)
        return;
    FirstFrame::after(window, [window, settleMs] {
        QTimer::singleShot(settleMs, window, [window] {
            // The script objects start-up left behind first: what their collection frees goes back too. The
            // collection runs in a turn of its own, the return on a thread of its own.
            if (QQmlEngine* engine = qmlEngine(window))
                engine->collectGarbage();
            QTimer::singleShot(0, window, [] { releaseInBackground(); });
        });
    });
}

} // namespace HeapRelease
