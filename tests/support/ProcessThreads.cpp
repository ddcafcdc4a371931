/*
 * Lists this process's threads by their kernel ids and names; the network check searches those
 * names.
 */
#include "ProcessThreads.h"

#include <QDir>
#include <QFile>

namespace ProcessThreads {

QHash<QString, QByteArray> names()
{
    QHash<QString, QByteArray> found;
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& id : ids) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        // A thread that ended between the listing and this read is left out.
        if (comm.open(QIODevice::ReadOnly))
            found.insert(id, comm.readAll().trimmed());
    }
    return found;
}

bool qtNetworkThreadRuns()
{
    const QHash<QString, QByteArray> all = names();
    for (const QByteArray& name : all) {
        // A prefix, since the kernel keeps only the first 15 bytes of a thread's name.
        if (name.startsWith("QNetworkAccess"))
            return true;
    }
    return false;
}

} // namespace ProcessThreads
