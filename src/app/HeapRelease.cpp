#include "app/HeapRelease.h"

#include "app/FirstFrame.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace HeapRelease {

void limitArenas()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
#endif
}

void releaseNow()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void releaseAfterFirstFrame(QQuickWindow* window, int settleMs)
{
    if (!window)
        return;
    FirstFrame::after(window, [window, settleMs] {
        QTimer::singleShot(settleMs, window, [window] {
            // The script objects start-up left behind first: what their collection frees goes back too.
            if (QQmlEngine* engine = qmlEngine(window))
                engine->collectGarbage();
            releaseNow();
        });
    });
}

} // namespace HeapRelease
