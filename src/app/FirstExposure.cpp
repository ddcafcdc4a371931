#include "app/FirstExposure.h"

#include <QCoreApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QRegion>
#include <QWindow>

namespace FirstExposure {

namespace {

// Owned by the window it filters: gone with it, and with it any exposure not handed on yet.
class Deferral : public QObject
{
public:
    explicit Deferral(QWindow* window)
        : QObject(window)
        , m_window(window)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::Expose)
            return false;
        // The exposures of one turn (the map's and the server's) become one, the union of their regions.
        m_region += static_cast<QExposeEvent*>(event)->region();
        if (!m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(
                this, [this] { handOn(); }, Qt::QueuedConnection);
        }
        return true;
    }

private:
    void handOn()
    {
        QWindow* window = m_window;
        window->removeEventFilter(this);
        QExposeEvent exposure(m_region);
        deleteLater();
        QCoreApplication::sendEvent(window, &exposure);
    }

    QWindow* const m_window;
    QRegion m_region;
    bool m_pending = false;
};

} // namespace

void handleAfterItsTurn(QWindow* window)
{
    if (!window)
        return;
    window->installEventFilter(new Deferral(window));
}

} // namespace FirstExposure
