/*
 * Reader-thread machinery shared by the interrupt readers: a channel kept behind a mutex, an open
 * loop with retries, a read loop that posts each report as hex text and as raw-character text, and
 * a stop that sets an atomic flag, cuts a pause short and cancels a blocked read. The reader
 * thread calls renewChannel, then open with its own attempt, then readLoop. The owner ends it with
 * stopAndJoin.
 */
#include "hid/KInterruptReadLoop.h"

#include "hid/khid/KHidFunctions.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/sys/PlatformTime.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <cstring>

KInterruptReadLoop::KInterruptReadLoop(Emit postMsg, Emit sigData)
    : m_postMsg(std::move(postMsg)), m_sigData(std::move(sigData))
{
}

KInterruptReadLoop::~KInterruptReadLoop()
{
    delete m_channel;
}

void KInterruptReadLoop::requestStop()
{
    m_stop.store(true);
    m_sleep.interrupt();
    // The lock keeps renewChannel from swapping or freeing the channel while its read handle is
    // being cancelled.
    QMutexLocker lock(&m_lock);
    if (m_channel && m_channel->isOpened())
        KHID::cancelHandleIo(m_channel->readHandle());
}

// A cancel wakes only the reads already blocked; one that lands between the loop's check and its next read
// is missed, so the stop is repeated until the thread has ended.
void KInterruptReadLoop::stopAndJoin(QThread& thread)
{
    requestStop();
    if (QThread::currentThread() == &thread)
        return;
    while (!thread.wait(kStopRetryMs))
        requestStop();
}

KHID::KUSBDevice* KInterruptReadLoop::renewChannel()
{
    KHID::KUSBDevice* previous = nullptr;
    {
        QMutexLocker lock(&m_lock);
        // The swap happens under the lock so requestStop never reaches a freed channel; the old
        // channel is deleted only after it can no longer be reached.
        previous = m_channel;
        m_channel = new KHID::KUSBDevice();
    }
    delete previous;
    return m_channel;
}

bool KInterruptReadLoop::open(const std::function<bool(KHID::KUSBDevice*)>& attempt)
{
    bool opened = false;
    // Retries run from 0 to kOpenRetries, so there are six attempts with five 1000 ms pauses
    // between them, about 5 s before "Device pull out" is reported.
    for (int retry = 0;; ++retry) {
        if (m_stop.load())
            return false;
        {
            QMutexLocker lock(&m_lock);
            opened = m_channel && attempt(m_channel);
        }
        if (opened || retry >= kOpenRetries)
            break;
        pause(kOpenRetryPauseMs);
        qDebug() << "[ERROR] init fail retry" << retry;
    }
    if (m_stop.load())
        return false;
    if (!opened) {
        m_postMsg(QStringLiteral("Device pull out"));
        return false;
    }
    // An attempt can report success and still leave no usable read handle, so this is checked
    // before reading starts.
    if (m_channel->readHandle() == KHID::INVALID_HANDLE_VALUE) {
        m_postMsg(QStringLiteral("[error] devHandle == INVALID_HANDLE_VALUE"));
        return false;
    }
    m_postMsg(QStringLiteral("open device"));
    return true;
}

void KInterruptReadLoop::readLoop(int firstByte, bool logEachRead)
{
    KHID::BYTE buffer[kReportSize];
    int failures = 0; // over the thread's life, not in a row
    while (!m_stop.load()) {
        std::memset(buffer, 0, sizeof buffer);
        if (firstByte >= 0)
            buffer[0] = static_cast<KHID::BYTE>(firstByte);
        KHID::DWORD count = 0;
        const bool ok = m_channel->readData(buffer, kReportSize, &count);
        if (m_stop.load())
            break;
        if (!ok && m_channel->isGone()) {
            // Unplugged: no report will come any more, so the reader ends now instead of trying again.
            m_postMsg(QStringLiteral("[error] readfile"));
            break;
        }
        pause(kReadPauseMs);
        if (logEachRead)
            qDebug() << "[Info] read data:" << ok;
        if (ok) {
            // The count is clamped to the buffer, so a larger reported count, such as 200, posts
            // only 128 bytes.
            const int length = int(qMin<KHID::DWORD>(count, kReportSize));
            m_postMsg(hexText(buffer, length));
            m_sigData(byteText(buffer, length));
        } else {
            m_postMsg(QStringLiteral("[error] readfile"));
            // The failures need not come in a row: the fourth failed read ends the loop.
            if (++failures >= kMaxReadFailures)
                break;
        }
    }
}

void KInterruptReadLoop::pause(int ms)
{
    m_sleep.sleepMs(ms);
}

QString KInterruptReadLoop::hexText(const KHID::BYTE* bytes, int length)
{
    QString text;
    text.reserve(length * 3);
    for (int i = 0; i < length; ++i) {
        // Bytes are not zero-padded, so {0x01, 0xff} becomes "1 ff ".
        text += QString::number(bytes[i], 16);
        text += QLatin1Char(' ');
    }
    return text;
}

QString KInterruptReadLoop::byteText(const KHID::BYTE* bytes, int length)
{
    QString text(length, Qt::Uninitialized);
    // Each byte becomes the QChar with the same code (0 to 255), so the text has exactly one
    // character per byte.
    for (int i = 0; i < length; ++i)
        text[i] = QChar(ushort(bytes[i]));
    return text;
}
