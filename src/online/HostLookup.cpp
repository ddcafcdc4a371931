#include "online/HostLookup.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace HostLookup {
namespace {

// Two: the online check and the version query may look up side by side; more would not help while the name
// server is silent, since every look-up waits for the same one.
constexpr int kLookupThreads = 2;

QThreadPool* lookupPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool; // kept until exit, never waited for
        made->setMaxThreadCount(kLookupThreads);
        made->setExpiryTimeout(-1);
        return made;
    }();
    return pool;
}

std::function<QHostInfo(const QString&)>& lookupHook()
{
    static std::function<QHostInfo(const QString&)> hook;
    return hook;
}

} // namespace

QFuture<QHostInfo> start(const QString& host)
{
    // The hook is copied here, on the GUI thread: a test that puts the real one back does not race the pool.
    std::function<QHostInfo(const QString&)> hook = lookupHook();
    return QtConcurrent::run(lookupPool(), [host, hook] { return hook ? hook(host) : QHostInfo::fromName(host); });
}

void setLookupHook(std::function<QHostInfo(const QString& host)> hook)
{
    lookupHook() = std::move(hook);
}

} // namespace HostLookup
