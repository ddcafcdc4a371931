/*
 * Keeps three pieces of process-wide state (the sleep scale, the sleep log and the fixed clock) as
 * function-local statics, each built on first use. Every wait, whether sleepMs, scaledWaitMs or
 * InterruptibleSleep::sleepMs, goes through recordSleep. recordSleep logs the request under the
 * log's mutex and multiplies it by the scale, so at a scale of 0 nothing sleeps while the log
 * still shows every request. currentDateTime gives the fixed value while it is valid and the real
 * local time otherwise.
 */
#include "platform/sys/PlatformTime.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace Platform {
namespace {

double initialScale()
{
    return qEnvironmentVariableIsSet("CORVANE_TEST") ? 0.0 : 1.0;
}

// Being a function-local static, the scale is built on its first use, so a call made while other
// statics are being initialised still sees the environment's starting value.
std::atomic<double>& scaleRef()
{
    static std::atomic<double> scale{initialScale()};
    return scale;
}

struct SleepLog {
    QMutex mutex;
    QList<int> sleeps;
    bool recording = qEnvironmentVariableIsSet("CORVANE_TEST");
};

SleepLog& sleepLog()
{
    static SleepLog log;
    return log;
}

// Once 100000 entries are logged, later requests are still scaled but no longer logged, so a long
// run with recording on cannot grow the list without end.
constexpr int kMaxRecordedSleeps = 100000;

struct FixedClock {
    QMutex mutex;
    QDateTime fixed;
};

FixedClock& fixedClock()
{
    static FixedClock clock;
    return clock;
}

// Records the request and returns how long to sleep for it, in milliseconds.
unsigned long recordSleep(int ms)
{
    if (ms < 0)
        ms = 0;
    {
        SleepLog& log = sleepLog();
        QMutexLocker lock(&log.mutex);
        if (log.recording && log.sleeps.size() < kMaxRecordedSleeps)
            log.sleeps.append(ms);
    }
    // The product is truncated, and anything under one millisecond becomes 0. For example, 250 ms
    // at scale 0.004 gives 1.0, so the call sleeps 1 ms; at scale 0.003 it gives 0.75, so the call
    // does not sleep.
    const double scaled = ms * scaleRef().load();
    return scaled >= 1.0 ? static_cast<unsigned long>(scaled) : 0;
}

} // namespace

QDateTime currentDateTime()
{
    FixedClock& clock = fixedClock();
    QMutexLocker lock(&clock.mutex);
    return clock.fixed.isValid() ? clock.fixed : QDateTime::currentDateTime();
}

void setCurrentDateTime(const QDateTime& fixed)
{
    FixedClock& clock = fixedClock();
    QMutexLocker lock(&clock.mutex);
    clock.fixed = fixed;
}

void sleepMs(int ms)
{
    if (const unsigned long scaled = recordSleep(ms))
        QThread::msleep(scaled);
}

int scaledWaitMs(int ms)
{
    return int(recordSleep(ms));
}

bool InterruptibleSleep::sleepMs(int ms)
{
    // The flag is checked under the mutex, and wait releases the mutex only as it starts waiting,
    // so an interrupt() that comes between the check and the wait is not missed.
    QMutexLocker lock(&m_mutex);
    if (m_interrupted)
        return false;
    const unsigned long scaled = recordSleep(ms);
    if (scaled == 0)
        return true;
    // The deadline is fixed once, so each pass of the loop waits only for what is left of the
    // original span.
    const QDeadlineTimer deadline{static_cast<qint64>(scaled)};
    while (!m_interrupted) {
        if (!m_wake.wait(&m_mutex, deadline))
            break; // timed out (a spurious wake-up waits again for what is left)
    }
    return !m_interrupted;
}

void InterruptibleSleep::interrupt()
{
    QMutexLocker lock(&m_mutex);
    m_interrupted = true;
    m_wake.wakeAll();
}

bool InterruptibleSleep::isInterrupted() const
{
    QMutexLocker lock(&m_mutex);
    return m_interrupted;
}

qint64 monotonicMs()
{
    // The timer starts on the first call, so values count from then and not from process start.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void setSleepScale(double scale)
{
    // A negative scale is stored as 0, so the product in recordSleep never goes below zero.
    scaleRef().store(scale < 0.0 ? 0.0 : scale);
}

double sleepScale()
{
    return scaleRef().load();
}

QList<int> recordedSleeps()
{
    SleepLog& log = sleepLog();
    QMutexLocker lock(&log.mutex);
    return log.sleeps;
}

void setSleepRecording(bool on)
{
    SleepLog& log = sleepLog();
    QMutexLocker lock(&log.mutex);
    log.recording = on;
}

void clearRecordedSleeps()
{
    SleepLog& log = sleepLog();
    QMutexLocker lock(&log.mutex);
    log.sleeps.clear();
}

} // namespace Platform
