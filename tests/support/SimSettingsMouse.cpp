/*
 * Emulates a mouse that keeps its settings in a byte register space and is reached through one
 * feature report. A set-feature request either writes registers or prepares a read reply, which
 * the next get-feature returns. The test reads and changes registers through accessors under
 * m_mutex, and can refuse writes to a range of registers. A separate gate can hold get-feature
 * answers back until the test releases them.
 */
#include "SimSettingsMouse.h"

#include "sim/bus/SimBus.h"

#include <QMutexLocker>

#include <cstring>

using namespace SettingsMouse;

SimSettingsMouse::~SimSettingsMouse()
{
    unplug();
}

int SimSettingsMouse::plug(SimBus* bus, quint16 productId)
{
    // Plugging again first removes the earlier interface, so the device is on the bus only once.
    unplug();
    plugInterfaces(bus, {{describe(productId, 0x0100, QStringLiteral("Settings mouse"),
                                   {SimCollection::make(kUsagePage, kUsage, 0, 0, kReportLength, kReportId)}),
                          {this}}});
    return busDeviceId();
}

QVector<int> SimSettingsMouse::stages() const
{
    QMutexLocker lock(&m_mutex);
    QVector<int> values;
    // The stage count comes from a register and is capped at kMaxStages.
    const int count = qMin(int(reg(kRegStageCount)), kMaxStages);
    for (int i = 0; i < count; ++i)
        values << (reg(kRegStages + 2 * i) | reg(kRegStages + 2 * i + 1) << 8);
    return values;
}

int SimSettingsMouse::dpiIndex() const
{
    QMutexLocker lock(&m_mutex);
    return reg(kRegDpiIndex);
}

int SimSettingsMouse::reportRate() const
{
    QMutexLocker lock(&m_mutex);
    return reg(kRegReportRate);
}

QVector<int> SimSettingsMouse::keyColor(int key) const
{
    QMutexLocker lock(&m_mutex);
    if (key < 0 || key >= kKeyCount)
        return {};
    const int at = kRegKeyColor + 3 * key;
    return {reg(at), reg(at + 1), reg(at + 2)};
}

int SimSettingsMouse::keyBrightness(int key) const
{
    QMutexLocker lock(&m_mutex);
    return key >= 0 && key < kKeyCount ? reg(kRegKeyBrightness + key) : -1;
}

void SimSettingsMouse::setDpiIndex(int index)
{
    QMutexLocker lock(&m_mutex);
    // Only the low byte of the index is kept.
    m_registers[kRegDpiIndex] = char(index);
}

void SimSettingsMouse::setKeyColor(int key, int r, int g, int b)
{
    QMutexLocker lock(&m_mutex);
    if (key < 0 || key >= kKeyCount)
        return;
    const int at = kRegKeyColor + 3 * key;
    m_registers[at] = char(r);
    m_registers[at + 1] = char(g);
    m_registers[at + 2] = char(b);
}

void SimSettingsMouse::refuseWrites(int first, int last)
{
    QMutexLocker lock(&m_mutex);
    // The range includes both ends; a first address below 0, as refuseNone() sets, refuses
    // nothing.
    m_refusedFirst = first;
    m_refusedLast = last;
}

void SimSettingsMouse::refuseNone()
{
    refuseWrites(-1, -1);
}

QList<int> SimSettingsMouse::writtenRegisters() const
{
    return locked(m_written).entries();
}

void SimSettingsMouse::clearWrites()
{
    QMutexLocker lock(&m_mutex);
    m_written.clear();
}

bool SimSettingsMouse::onSetFeature(const QByteArray& report)
{
    // A report shorter than a request is rejected, and the header is copied into a local struct
    // before its fields are read.
    if (report.size() < int(sizeof(Request)))
        return false;
    Request request;
    std::memcpy(&request, report.constData(), sizeof(request));
    const int first = request.address;
    const int length = request.length;
    // A wrong report id, too much data, or a range that runs past the register space is rejected
    // before any lock is taken.
    if (request.reportId != kReportId || length > kMaxData || first + length > kRegisterSpace)
        return false;

    QMutexLocker lock(&m_mutex);
    switch (request.op) {
    case OpWrite: {
        const int last = first + length - 1;
        // A write is refused if any of its bytes falls in the refused range: with 10 to 12
        // refused, three bytes from address 8 reach 10 and are refused.
        if (m_refusedFirst >= 0 && first <= m_refusedLast && last >= m_refusedFirst)
            return false;
        std::memcpy(m_registers.data() + first, request.data, size_t(length));
        // Only a write's first address is recorded.
        m_written << first;
        return true;
    }
    case OpRead: {
        Reply reply{};
        reply.reportId = kReportId;
        reply.status = StatusOk;
        reply.address = request.address;
        reply.length = request.length;
        std::memcpy(reply.data, m_registers.constData() + first, size_t(length));
        // Only one reply is pending, and a later read replaces it.
        m_pendingReply = QByteArray(reinterpret_cast<const char*>(&reply), sizeof(reply));
        return true;
    }
    default:
        return false;
    }
}

void SimSettingsMouse::holdAnswers()
{
    // The gate has its own mutex, so a held answer does not block register access or set-feature
    // calls.
    QMutexLocker lock(&m_gateMutex);
    m_held = true;
}

void SimSettingsMouse::releaseAnswers()
{
    QMutexLocker lock(&m_gateMutex);
    m_held = false;
    m_gateOpened.wakeAll();
}

int SimSettingsMouse::answersWaiting() const
{
    QMutexLocker lock(&m_gateMutex);
    return m_waiting;
}

bool SimSettingsMouse::onGetFeature(quint8 reportId, QByteArray& report)
{
    {
        QMutexLocker gate(&m_gateMutex);
        ++m_waiting;
        // Waits in a loop so that a spurious wakeup cannot let an answer through while the gate is
        // still held.
        while (m_held)
            m_gateOpened.wait(&m_gateMutex);
        --m_waiting;
    }
    QMutexLocker lock(&m_mutex);
    if (reportId != kReportId || m_pendingReply.isEmpty())
        return false;
    // The reply is cut to the size of the caller's report and then dropped, so a second get
    // without a new read fails.
    report = m_pendingReply.left(report.size());
    m_pendingReply.clear();
    return true;
}
