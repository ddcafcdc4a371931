#include "app/WindowBuffer.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtMath>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace WindowBuffer {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The hexadecimal number that is all of [from, to), or false.
bool parseHex(const char* from, const char* to, unsigned long long* value)
{
    if (from == to)
        return false;
    unsigned long long result = 0;
    for (const char* at = from; at < to; ++at) {
        const char c = *at;
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return false;
        if (result > (~0ULL >> 4))
            return false;
        result = result << 4 | digit;
    }
    *value = result;
    return true;
}

} // namespace

// Read by the worker while the drawing thread allocates at full speed: one line at a time, in place, with no
// allocation but the result (split into lines and fields, the text of a process's thousand mappings took thousands of
// allocations, each waiting on the allocator's lock the drawing thread held, and the worker found the buffer
// milliseconds late).
QList<Range> pixelBuffers(const QByteArray& maps, int width, int height, unsigned long pageSize)
{
    QList<Range> found;
    if (width <= 0 || height <= 0 || pageSize == 0)
        return found;
    const unsigned long long pixels = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    const unsigned long long least = pixels * 2;
    const unsigned long long most = (pixels * 4 + pageSize - 1) / pageSize * pageSize;
    // "start-end perms offset device inode [path]"
    const char* at = maps.constData();
    const char* const textEnd = at + maps.size();
    while (at < textEnd) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', size_t(textEnd - at)));
        if (!lineEnd)
            lineEnd = textEnd;
        // The line's first five fields, separated by blanks.
        const char* fieldStart[5] = {};
        const char* fieldEnd[5] = {};
        int fields = 0;
        for (const char* c = at; c < lineEnd && fields < 5;) {
            while (c < lineEnd && isBlank(*c))
                ++c;
            if (c == lineEnd)
                break;
            fieldStart[fields] = c;
            while (c < lineEnd && !isBlank(*c))
                ++c;
            fieldEnd[fields++] = c;
        }
        at = lineEnd + 1;
        if (fields < 5 || fieldEnd[1] - fieldStart[1] != 4 || std::memcmp(fieldStart[1], "rw-s", 4) != 0)
            continue;
        const char* dash =
            static_cast<const char*>(std::memchr(fieldStart[0], '-', size_t(fieldEnd[0] - fieldStart[0])));
        unsigned long long start = 0;
        unsigned long long end = 0;
        if (!dash || !parseHex(fieldStart[0], dash, &start) || !parseHex(dash + 1, fieldEnd[0], &end) || end <= start)
            continue;
        const unsigned long long size = end - start;
        if (size >= least && size <= most)
            found.append({start, end});
    }
    return found;
}

void PageSweep::setRanges(const QList<Range>& ranges, unsigned long pageSize)
{
    m_pageSize = pageSize > 0 ? pageSize : 4096;
    const unsigned long long chunk = static_cast<unsigned long long>(kChunkPages) * m_pageSize;
    m_chunks.clear();
    size_t count = 0;
    for (const Range& range : ranges)
        count += size_t((range.end - range.start + chunk - 1) / chunk);
    m_chunks.reserve(count);
    for (const Range& range : ranges) {
        for (unsigned long long at = range.start; at < range.end; at += chunk)
            m_chunks.push_back({at, std::min(range.end, at + chunk)});
    }
    m_next.store(0);
}

size_t PageSweep::run(std::mutex* guard, const bool* stopped)
{
    // With a guard, the pages are used only while it is held, and not at all once *stopped is set.
    auto use = [guard, stopped](auto&& action) {
        if (!guard) {
            action();
            return true;
        }
        std::lock_guard<std::mutex> lock(*guard);
        if (*stopped)
            return false;
        action();
        return true;
    };
    size_t done = 0;
    for (;;) {
        const size_t index = m_next.fetch_add(1);
        if (index >= m_chunks.size())
            return done;
        const Range chunk = m_chunks[index];
        if (!use([&chunk] {
#ifdef Q_OS_LINUX
                madvise(reinterpret_cast<void*>(chunk.start), chunk.end - chunk.start, MADV_POPULATE_WRITE);
#endif
            }))
            return done;
        // The drawing thread may be writing these pages: an atomic read of one byte takes nothing from it.
        for (unsigned long long page = chunk.start; page < chunk.end; page += m_pageSize) {
            if (!use([page] { (void)__atomic_load_n(reinterpret_cast<const unsigned char*>(page), __ATOMIC_RELAXED); }))
                return done;
        }
        ++done;
    }
}

namespace {

// The first frame's buffer, between the worker that finds it and the thread that draws. The worker holds it as
// long as it runs; it reads the buffer's pages only under `guard`, and not once `stopped` is set.
struct FirstFrameBuffer {
    PageSweep sweep;
    std::atomic<bool> found {false};
    std::mutex guard;
    bool stopped = false; // under guard
};

// The text of /proc/self/maps, read in one buffer that grows only when full (read through a file object, it grew
// step by step, each step an allocation that waited on the drawing thread's).
bool readMaps(QByteArray* text)
{
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    text->resize(256 * 1024);
    int used = 0;
    for (;;) {
        if (used == text->size())
            text->resize(text->size() * 2);
        const ssize_t got = ::read(fd, text->data() + used, size_t(text->size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ::close(fd);
            text->truncate(used);
            return got == 0;
        }
        used += int(got);
    }
}

// The worker: finds the buffer among the process's mappings, then takes chunks of it until none is left or it is
// stopped. It ends by itself; nothing waits for it.
void findAndSweep(const std::shared_ptr<FirstFrameBuffer>& buffer, int width, int height)
{
    {
        std::lock_guard<std::mutex> lock(buffer->guard);
        if (buffer->stopped)
            return;
    }
    const unsigned long pageSize = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
    QByteArray maps;
    if (!readMaps(&maps))
        return;
    buffer->sweep.setRanges(pixelBuffers(maps, width, height, pageSize), pageSize);
    buffer->found.store(true, std::memory_order_release);
    buffer->sweep.run(&buffer->guard, &buffer->stopped);
}

} // namespace

void prepareForFirstFrame(QQuickWindow* window)
{
#ifdef Q_OS_LINUX
    if (!window)
        return;
    // The buffer is made (or made again at a new size) as the frame starts, before the scene is animated and
    // synchronised: it exists when afterAnimating is emitted, and nothing has been drawn into it yet. The scene is
    // then synchronised, beforeRendering emitted, the scene drawn and afterRendering emitted, in the same call on
    // the same thread: the buffer cannot go away before the worker is stopped.
    auto started = std::make_shared<QMetaObject::Connection>();
    *started = QObject::connect(
        window, &QQuickWindow::afterAnimating, window,
        [window, started] {
            QObject::disconnect(*started);
            QSGRendererInterface* renderer = window->rendererInterface();
            if (!renderer || renderer->graphicsApi() != QSGRendererInterface::Software)
                return;
            const qreal ratio = window->effectiveDevicePixelRatio();
            auto buffer = std::make_shared<FirstFrameBuffer>();
            try {
                std::thread(findAndSweep, buffer, qCeil(window->width() * ratio), qCeil(window->height() * ratio))
                    .detach();
            } catch (const std::system_error&) {
                return; // no thread to be had: the pages fault in as the frame is drawn
            }
            // Just before the frame is drawn, the drawing thread takes the chunks left too, if the worker has found
            // the buffer (it does not wait for one that has not): a page swept costs about half what its fault in
            // the frame's drawing does, whichever thread sweeps it. Once the frame is drawn, the worker is stopped:
            // it has let go of the buffer when this returns (at most the chunk it is making present, or the page
            // it is reading, is waited for).
            auto drawing = std::make_shared<QMetaObject::Connection>();
            *drawing = QObject::connect(
                window, &QQuickWindow::beforeRendering, window,
                [buffer, drawing] {
                    QObject::disconnect(*drawing);
                    if (buffer->found.load(std::memory_order_acquire))
                        buffer->sweep.run();
                },
                Qt::DirectConnection);
            auto drawn = std::make_shared<QMetaObject::Connection>();
            *drawn = QObject::connect(
                window, &QQuickWindow::afterRendering, window,
                [buffer, drawn] {
                    QObject::disconnect(*drawn);
                    std::lock_guard<std::mutex> lock(buffer->guard);
                    buffer->stopped = true;
                },
                Qt::DirectConnection);
        },
        Qt::DirectConnection);
#else
    (void)window;
#endif
}

} // namespace WindowBuffer
