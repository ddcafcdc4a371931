#include "app/WindowBuffer.h"

#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtMath>

#include <algorithm>
#include <memory>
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

size_t PageSweep::run(const std::atomic<bool>* stop)
{
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    size_t done = 0;
    while (!stopped()) {
        const size_t index = m_next.fetch_add(1);
        if (index >= m_chunks.size())
            break;
        const Range& chunk = m_chunks[index];
#ifdef Q_OS_LINUX
        madvise(reinterpret_cast<void*>(chunk.start), chunk.end - chunk.start, MADV_POPULATE_WRITE);
#endif
        // The drawing thread may be writing these pages: an atomic read of one byte takes nothing from it.
        for (unsigned long long page = chunk.start; page < chunk.end && !stopped(); page += m_pageSize)
            (void)__atomic_load_n(reinterpret_cast<const unsigned char*>(page), __ATOMIC_RELAXED);
        ++done;
    }
    return done;
}

namespace {

// The first frame's buffer between the worker that finds it and the thread that draws. Made, helped and ended on
// the drawing thread; the worker finds the ranges and runs the sweep until it is done or told to stop.
class FirstFrameBuffer
{
public:
    FirstFrameBuffer(int width, int height)
        : m_width(width)
        , m_height(height)
    {
        try {
            m_worker = std::thread([this] {
                if (find())
                    m_sweep.run(&m_stop);
            });
        } catch (const std::system_error&) {
            // No thread to be had: the pages fault in as the frame is drawn.
        }
    }

    ~FirstFrameBuffer() { end(); }

    // Just before the frame is drawn: the chunks left are taken here too, if the worker has found them. The
    // drawing thread does not wait for a worker that has not.
    void help()
    {
        if (m_found.load(std::memory_order_acquire))
            m_sweep.run(&m_stop);
    }

    // Once the frame is drawn, while the buffer still exists: the worker stops at its next page and has ended
    // when this returns.
    void end()
    {
        m_stop.store(true);
        if (m_worker.joinable())
            m_worker.join();
    }

private:
    bool find()
    {
        if (m_stop.load())
            return false;
        const unsigned long pageSize = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return false;
        m_sweep.setRanges(pixelBuffers(maps.readAll(), m_width, m_height, pageSize), pageSize);
        m_found.store(true, std::memory_order_release);
        return true;
    }

    const int m_width;
    const int m_height;
    PageSweep m_sweep;
    std::atomic<bool> m_found {false};
    std::atomic<bool> m_stop {false};
    std::thread m_worker;
};

} // namespace

void prepareForFirstFrame(QQuickWindow* window)
{
#ifdef Q_OS_LINUX
    if (!window)
        return;
    // The buffer is made (or made again at a new size) as the frame starts, before the scene is animated and
    // synchronised: it exists when afterAnimating is emitted, and nothing has been drawn into it yet. The scene is
    // then synchronised, beforeRendering emitted, the scene drawn and afterRendering emitted, in the same call on
    // the same thread: the buffer cannot go away before the worker has ended.
    auto started = std::make_shared<QMetaObject::Connection>();
    *started = QObject::connect(
        window, &QQuickWindow::afterAnimating, window,
        [window, started] {
            QObject::disconnect(*started);
            QSGRendererInterface* renderer = window->rendererInterface();
            if (!renderer || renderer->graphicsApi() != QSGRendererInterface::Software)
                return;
            const qreal ratio = window->effectiveDevicePixelRatio();
            auto buffer =
                std::make_shared<FirstFrameBuffer>(qCeil(window->width() * ratio), qCeil(window->height() * ratio));
            auto drawing = std::make_shared<QMetaObject::Connection>();
            *drawing = QObject::connect(
                window, &QQuickWindow::beforeRendering, window,
                [buffer, drawing] {
                    QObject::disconnect(*drawing);
                    buffer->help();
                },
                Qt::DirectConnection);
            auto drawn = std::make_shared<QMetaObject::Connection>();
            *drawn = QObject::connect(
                window, &QQuickWindow::afterRendering, window,
                [buffer, drawn] {
                    QObject::disconnect(*drawn);
                    buffer->end();
                },
                Qt::DirectConnection);
        },
        Qt::DirectConnection);
#else
    (void)window;
#endif
}

} // namespace WindowBuffer
