/*
 * Reads how much memory a process holds and has held at most from the Linux status file, and
 * restarts this process's peak through clear_refs.
 */
#include "PeakMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace PeakMemory {
namespace {

// Returns the first number after "name:", so "VmRSS:   1234 kB" gives 1234; -1 when the file
// cannot be opened or has no such line; a pid of 0 or below reads this process.
qint64 statusField(qint64 pid, const QByteArray& name)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(name + ':')) {
            const QList<QByteArray> fields = line.mid(name.size() + 1).simplified().split(' ');
            return fields.value(0).toLongLong();
        }
    }
    return -1;
}

} // namespace

qint64 residentKiB(qint64 pid)
{
    return statusField(pid, "VmRSS");
}

qint64 peakKiB(qint64 pid)
{
    return statusField(pid, "VmHWM");
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Succeeds only when the file opens and the one byte is written whole.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace PeakMemory
