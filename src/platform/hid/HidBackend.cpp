#include "platform/hid/HidBackend.h"

#include "platform/hid/HidrawBackend.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <cstring>

namespace KHID {
namespace {
std::atomic<HidBackend*> g_backend{nullptr};

QMutex g_openFailureMutex;
HidOpenFailure g_openFailure;

// A watch of a backend that knows no device events: its waits end at their deadline or when cancelled.
class QuietEventWatch : public HidEventWatch
{
public:
    bool wait(const QDeadlineTimer& deadline) override
    {
        QMutexLocker lock(&m_mutex);
        while (!m_cancelled && !deadline.hasExpired())
            m_wake.wait(&m_mutex, deadline);
        return false;
    }

    void cancel() override
    {
        QMutexLocker lock(&m_mutex);
        m_cancelled = true;
        m_wake.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_cancelled = false;
};
} // namespace

std::unique_ptr<HidEventWatch> HidBackend::watchEvents()
{
    return std::make_unique<QuietEventWatch>();
}

void noteOpenFailure(const QString& path, int error, const QString& reason)
{
    QMutexLocker lock(&g_openFailureMutex);
    g_openFailure = {path, error, reason};
}

HidOpenFailure lastOpenFailure()
{
    QMutexLocker lock(&g_openFailureMutex);
    return g_openFailure;
}

void clearOpenFailure()
{
    QMutexLocker lock(&g_openFailureMutex);
    g_openFailure = HidOpenFailure();
}

QString systemErrorText(int error)
{
    if (error == 0)
        return QString();
    // strerror_r in its GNU form: the text may or may not land in the buffer.
    char buffer[256] = {};
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text ? text : buffer);
}

HidBackend* hidBackend()
{
    if (HidBackend* backend = g_backend.load())
        return backend;
    // Real devices unless someone chose otherwise; created on first use and kept for the process.
    static HidrawBackend* const hidraw = new HidrawBackend;
    return hidraw;
}

void setHidBackend(HidBackend* backend)
{
    g_backend.store(backend);
}

} // namespace KHID
