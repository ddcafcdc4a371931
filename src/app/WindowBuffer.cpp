#include "app/WindowBuffer.h"

#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtMath>

#include <memory>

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

void populateBeforeFirstFrame(QQuickWindow* window)
{
#ifdef Q_OS_LINUX
    if (!window)
        return;
    // The buffer is made (or made again at a new size) as the frame starts, before the scene is animated and
    // synchronised: it exists when afterAnimating is emitted, and nothing has been drawn into it yet.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        window, &QQuickWindow::afterAnimating, window,
        [window, connection] {
            QObject::disconnect(*connection);
            QSGRendererInterface* renderer = window->rendererInterface();
            if (!renderer || renderer->graphicsApi() != QSGRendererInterface::Software)
                return;
            QFile maps(QStringLiteral("/proc/self/maps"));
            if (!maps.open(QIODevice::ReadOnly))
                return;
            const qreal ratio = window->effectiveDevicePixelRatio();
            const auto ranges = pixelBuffers(maps.readAll(), qCeil(window->width() * ratio),
                                             qCeil(window->height() * ratio), sysconf(_SC_PAGESIZE));
            for (const Range& range : ranges)
                madvise(reinterpret_cast<void*>(range.start), range.end - range.start, MADV_POPULATE_WRITE);
        },
        Qt::DirectConnection);
#else
    (void)window;
#endif
}

} // namespace WindowBuffer
