#include "app/FirstFrame.h"

#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace FirstFrame {

void after(QQuickWindow* window, std::function<void()> work, int atMostMs)
{
    if (!window || !window->isVisible()) {
        work();
        return;
    }
    // frameSwapped may come from the render thread: the receiver's thread runs the work, queued. The frames
    // queued before the disconnection arrive are ignored; so is the bound once the frame came first, and the frame
    // once the bound ran out. The bound's timer goes with the work.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto done = std::make_shared<bool>(false);
    QTimer* bound = atMostMs >= 0 ? new QTimer(window) : nullptr;
    auto once = [connection, done, bound, work = std::move(work)] {
        QObject::disconnect(*connection);
        if (*done)
            return;
        *done = true;
        if (bound)
            bound->deleteLater();
        work();
    };
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, once, Qt::QueuedConnection);
    if (bound) {
        bound->setSingleShot(true);
        QObject::connect(bound, &QTimer::timeout, window, once);
        bound->start(atMostMs);
    }
}

} // namespace FirstFrame
