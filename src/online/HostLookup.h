#pragma once

#include <QFuture>
#include <QHostInfo>
#include <QString>

#include <functional>

// Name look-ups, off the GUI thread. QHostInfo::fromName blocks for as long as the resolver takes: with a name
// server that does not answer, its own time-out (10 to 30 s). The look-ups therefore run on a small pool of their
// own, which nothing waits for: not on the global pool, where the device work runs and which shutdown drains (a
// look-up stuck there held the quit and, on two cores, the device's work), nor on QHostInfo's own pool, whose
// threads end on a timer 30 s after their look-up and woke the idle program. This pool's threads wait for their
// next look-up without a deadline; one still under way at quit is left to the end of the process. The answer also
// lands in QHostInfo's cache, where a request to the same host finds it.
//
// Threads: start on the GUI thread; the future's result is read there through a QFutureWatcher.
namespace HostLookup {

QFuture<QHostInfo> start(const QString& host);

// Tests: stands in for QHostInfo::fromName (it runs on the look-up pool); an empty function puts the real one back.
void setLookupHook(std::function<QHostInfo(const QString& host)> hook);

} // namespace HostLookup
