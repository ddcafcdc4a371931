#include "app/WindowBuffer.h"

#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtMath>

#include <algorithm>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace WindowBuffer {

QList<Range> pixelBuffers(const QByteArray& maps, int width, int height, unsigned long pageSize)
{
    QList<Range> found;
    if (width <= 0 || height <= 0 || pageSize == 0)
        return found;
    const unsigned long long pixels = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    const unsigned long long least = pixels * 2;
    const unsigned long long most = (pixels * 4 + pageSize - 1) / pageSize * pageSize;
    // "start-end perms offset device inode [path]"
    for (const QByteArray& line : maps.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || fields.at(1) != "rw-s")
            continue;
        const QList<QByteArray> bounds = fields.at(0).split('-');
        if (bounds.size() != 2)
            continue;
        bool startOk = false;
        bool endOk = false;
        const unsigned long long start = bounds.at(0).toULongLong(&startOk, 16);
        const unsigned long long end = bounds.at(1).toULongLong(&endOk, 16);
        if (!startOk || !endOk || end <= start)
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
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    buffer->sweep.setRanges(pixelBuffers(maps.readAll(), width, height, pageSize), pageSize);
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
