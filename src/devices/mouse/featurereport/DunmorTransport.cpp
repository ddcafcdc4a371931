/*
 * Runs short scripted exchanges with the mouse over one HID channel. The static helpers build the
 * steps: a command feature report, a feature-report reply, an input-report page read or an
 * output-report page write. exchange runs the steps in order under one mutex and stops at the
 * first step that fails. If a script reads a page, reports still queued on the channel are drained
 * first, so that a late page is not taken as the answer. Each step is paced before it runs; reply
 * and page results are appended to the caller's list in step order.
 */
#include "devices/mouse/featurereport/DunmorTransport.h"

#include "devices/mouse/featurereport/DunmorProtocol.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/sys/PlatformTime.h"

#include <QDebug>
#include <QMutexLocker>

using namespace Dunmor;

namespace {
// Stale pages dropped before an exchange, at most (an input queue never holds more).
constexpr int kMaxStalePages = 64;
}

// Pads the bytes with zeros to kCommandSize and drops any bytes past that size. For example, three
// bytes become those three followed by zeros. Because of this, every command built here passes the
// exact-size check in sendCommand.
QByteArray DunmorTransport::commandBytes(std::initializer_list<quint8> bytes)
{
    QByteArray command(kCommandSize, '\0');
    int i = 0;
    for (quint8 byte : bytes) {
        if (i >= kCommandSize)
            break;
        command[i++] = char(byte);
    }
    return command;
}

DunmorTransport::Step DunmorTransport::command(std::initializer_list<quint8> bytes)
{
    Step step;
    step.kind = Step::Command;
    step.bytes = commandBytes(bytes);
    return step;
}

DunmorTransport::Step DunmorTransport::reply()
{
    Step step;
    step.kind = Step::Reply;
    return step;
}

// size is the least length of the page handed back; a shorter input report is padded with zeros in
// readPageInto.
DunmorTransport::Step DunmorTransport::readPage(int size)
{
    Step step;
    step.kind = Step::ReadPage;
    step.readSize = size;
    return step;
}

// The page must be exactly kPageSize bytes, or this step fails when the script runs.
DunmorTransport::Step DunmorTransport::writePage(const QByteArray& page)
{
    Step step;
    step.kind = Step::WritePage;
    step.bytes = page;
    return step;
}

quint8 DunmorTransport::reportId() const
{
    // Returns 0 while no channel has been set.
    return m_channel ? m_channel->deviceDetail().reportId() : 0;
}

// failedStep is zeroed first, so a script refused before any step runs (no channel, or channel
// closed) reports step 0, the same as a failure of its first step.
bool DunmorTransport::exchange(const QList<Step>& steps, QList<QByteArray>* results, int* failedStep)
{
    if (failedStep)
        *failedStep = 0;
    if (!m_channel || !m_channel->isOpened())
        return false;
    // The lock covers the whole script, so a command and its reply are never split by another
    // exchange that uses the same mutex.
    QMutexLocker lock(m_mutex);
    bool reads = false;
    for (const Step& step : steps)
        reads = reads || step.kind == Step::ReadPage;
    // Draining happens only when the script reads pages, since feature replies do not pass through
    // the input queue.
    if (reads)
        dropStalePages();
    bool afterCommand = false;
    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        const bool isRead = step.kind == Step::Reply || step.kind == Step::ReadPage;
        // Before a page is read the pacing is spent reading: the pages share the kernel's input queue with the
        // pointer's reports.
        const bool pageRead = step.kind == Step::ReadPage;
        // Every step is paced, the first one included.
        pageRead ? m_channel->waitDraining(kPacingMs) : Platform::sleepMs(kPacingMs);
        // afterCommand stays true once any command has run, so every later read waits twice. For
        // example, in command, reply, readPage: the command waits once, the reply sleeps twice,
        // and the page drains twice.
        if (isRead && afterCommand)
            pageRead ? m_channel->waitDraining(kPacingMs) : Platform::sleepMs(kPacingMs);
        bool ok = false;
        QByteArray got;
        switch (step.kind) {
        case Step::Command:
            ok = sendCommand(step.bytes);
            afterCommand = true;
            break;
        case Step::Reply:
            ok = readReply(&got);
            break;
        case Step::ReadPage:
            ok = readPageInto(step.readSize, &got);
            break;
        case Step::WritePage:
            ok = writePageBytes(step.bytes);
            break;
        }
        // The index of the failing step lets callers tell which exchange broke. In readDpiPage, 0
        // or 1 is the feature command or reply and 2 is the page read.
        if (!ok) {
            if (failedStep)
                *failedStep = i;
            return false;
        }
        // Only reads add results, so a result's index counts reads only. In command, reply,
        // readPage, the page is results[1].
        if (isRead && results)
            results->append(got);
    }
    return true;
}

bool DunmorTransport::sendCommand(const QByteArray& command)
{
    if (command.size() != kCommandSize)
        return false;
    return m_channel->sendFeature(reinterpret_cast<const quint8*>(command.constData()), quint32(command.size()));
}

bool DunmorTransport::readReply(QByteArray* reply)
{
    // The feature report's payload after its id; a longer report than ours is refused by the channel.
    QByteArray buffer(int(KHID::KUSBDevice::kBufferSize), '\0');
    // The buffer is the channel's full buffer size; only the first kCommandSize bytes are kept as
    // the reply.
    if (!m_channel->readFeature(reinterpret_cast<quint8*>(buffer.data()), quint32(buffer.size())))
        return false;
    *reply = buffer.left(kCommandSize);
    return true;
}

bool DunmorTransport::readPageInto(int size, QByteArray* page)
{
    // A read takes one input report; the buffer is at least the channel's input report.
    const int length = qMax(size, int(m_channel->deviceDetail().capabilities.inputReportByteLength));
    // The length is at least the channel's input report length and at most kBufferSize; a zero or
    // larger length fails without a read.
    if (length <= 0 || length > int(KHID::KUSBDevice::kBufferSize))
        return false;
    QByteArray buffer(length, '\0');
    KHID::DWORD got = 0;
    // A read that times out after kReadTimeoutMs, or that returns no bytes, fails the step.
    if (!m_channel->readData(reinterpret_cast<quint8*>(buffer.data()), quint32(buffer.size()), &got, kReadTimeoutMs)
        || got == 0)
        return false;
    // Bytes past the report read are zero, as the caller's buffer was.
    *page = buffer.left(int(got));
    // For example, with size 64 and 33 bytes read, 31 zero bytes are appended.
    if (page->size() < size)
        page->append(QByteArray(size - page->size(), '\0'));
    return true;
}

bool DunmorTransport::writePageBytes(const QByteArray& page)
{
    if (page.size() != kPageSize)
        return false;
    KHID::DWORD written = 0;
    // A short write counts as a failure.
    return m_channel->writeData(reinterpret_cast<const quint8*>(page.constData()), quint32(page.size()), &written)
        && written == KHID::DWORD(page.size());
}

void DunmorTransport::dropStalePages()
{
    QByteArray buffer(int(KHID::KUSBDevice::kBufferSize), '\0');
    KHID::DWORD got = 0;
    // Each read uses timeout 0 and returns as soon as nothing is queued. Every report it does get
    // is discarded, at most kMaxStalePages per script.
    for (int i = 0; i < kMaxStalePages; ++i) {
        if (!m_channel->readData(reinterpret_cast<quint8*>(buffer.data()), quint32(buffer.size()), &got, 0))
            return;
        qDebug() << "[Warning] dropped a late page of the mouse";
    }
}
