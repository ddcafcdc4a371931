#include "app/FirstFrame.h"

#include <QQuickWindow>

#include <memory>

namespace FirstFrame {

void after(QQuickWindow* window, std::function<void()> work)
{
    if (!window || !window->isVisible()) {
        work();
        return;
    }
    // frameSwapped may come from the render thread: the receiver's thread runs the work, queued. The frames
    // queued before the disconnection arrive are ignored.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto done = std::make_shared<bool>(false);
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [connection, done, work = std::move(work)] {
            QObject::disconnect(*connection);
            if (*done)
                return;
            *done = true;
            work();
        },
        Qt::QueuedConnection);
}

} // namespace FirstFrame
