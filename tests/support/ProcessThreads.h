#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The threads of this process as the kernel lists them (/proc/self/task): a test sees which run beside the GUI
// thread while a transfer goes on.
//
// Threads: any.
namespace ProcessThreads {

// Each thread's id with its name (a thread made without one carries the name of the thread that made it).
QHash<QString, QByteArray> names();
// Whether Qt's HTTP engine runs its thread ("QNetworkAccessManager thread"); no client of ours starts it.
bool qtNetworkThreadRuns();

} // namespace ProcessThreads
