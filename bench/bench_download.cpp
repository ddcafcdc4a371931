// A 50 MB download as the firmware and installer downloads make it (BoundedNetworkManager, ReplyGuard streaming
// into a file), from a server in a process of its own on 127.0.0.1: the longest turn of the GUI thread's event
// loop while it runs (a 1 ms timer's longest gap), the GUI thread's CPU time, the throughput, and every thread that
// ran beside the GUI thread meanwhile. The same download through Qt's own network manager is measured in the same
// run for comparison (its HTTP engine runs on a thread of its own).
//
//   build/bench_download [megabytes]
#include "online/BoundedNetworkManager.h"
#include "online/CurlLibrary.h"
#include "online/ReplyGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTimer>

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Serves `connections` answers of `bytes` bytes each, then ends. Runs in a child forked before any thread exists.
[[noreturn]] void serve(int listener, qint64 bytes, int connections)
{
    static char block[64 * 1024];
    std::memset(block, 'x', sizeof block);
    for (int served = 0; served < connections; ++served) {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0)
            break;
        char request[8192];
        qint64 got = 0;
        while (got < qint64(sizeof request) - 1) {
            const ssize_t n = ::read(peer, request + got, sizeof request - 1 - size_t(got));
            if (n <= 0)
                break;
            got += n;
            request[got] = '\0';
            if (std::strstr(request, "\r\n\r\n"))
                break;
        }
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(bytes)
            + "\r\nConnection: close\r\n\r\n";
        bool ok = ::write(peer, head.constData(), size_t(head.size())) == head.size();
        for (qint64 sent = 0; ok && sent < bytes;) {
            const ssize_t n = ::write(peer, block, size_t(qMin<qint64>(sizeof block, bytes - sent)));
            ok = n > 0;
            sent += n;
        }
        ::close(peer);
    }
    ::_exit(0);
}

double threadCpuMs()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

QHash<QString, QByteArray> threads()
{
    QHash<QString, QByteArray> names;
    for (const QString& id : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        if (comm.open(QIODevice::ReadOnly))
            names.insert(id, comm.readAll().trimmed());
    }
    return names;
}

struct Figures {
    bool ok = false;
    qint64 received = 0;
    double wallMs = 0;
    double cpuMs = 0;
    qint64 longestTurnMs = 0;
    QStringList otherThreads;
};

Figures download(QNetworkAccessManager& manager, const QUrl& address, bool guarded)
{
    Figures figures;
    QTemporaryFile sink;
    sink.open();
    const QHash<QString, QByteArray> before = threads();
    const QByteArray ownName = before.value(QString::number(QCoreApplication::applicationPid()));
    QSet<QString> others;
    QElapsedTimer gap;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        figures.longestTurnMs = qMax(figures.longestTurnMs, gap.restart());
        // Every 50th tick: which threads run now.
        static int ticks = 0;
        if (++ticks % 50)
            return;
        const QHash<QString, QByteArray> now = threads();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (!before.contains(it.key()))
                others.insert(QString::fromLatin1(it.value() == ownName ? "(unnamed, like the GUI thread)" : it.value()));
        }
    });
    QEventLoop loop;
    QElapsedTimer wall;
    const double cpuBefore = threadCpuMs();
    wall.start();
    QNetworkReply* reply = manager.get(QNetworkRequest(address));
    if (guarded) {
        ReplyGuard::Limits limits = ReplyGuard::limits(ReplyGuard::Kind::Installer);
        ReplyGuard* guard = ReplyGuard::watchFile(reply, limits, &sink);
        QObject::connect(guard, &ReplyGuard::finished, &loop, [&] {
            figures.ok = guard->succeeded();
            figures.received = guard->received();
            loop.quit();
        });
    } else {
        // Read as the guard reads: at most its buffer held unread.
        reply->setReadBufferSize(ReplyGuard::kReadBuffer);
        QObject::connect(reply, &QNetworkReply::readyRead, [&] { figures.received += sink.write(reply->readAll()); });
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            figures.received += sink.write(reply->readAll());
            figures.ok = reply->error() == QNetworkReply::NoError;
            loop.quit();
        });
    }
    gap.start();
    tick.start(1);
    loop.exec();
    tick.stop();
    figures.wallMs = wall.nsecsElapsed() / 1e6;
    figures.cpuMs = threadCpuMs() - cpuBefore;
    figures.otherThreads = others.values();
    reply->deleteLater();
    return figures;
}

QString line(const char* name, const Figures& figures, qint64 bytes)
{
    return QStringLiteral("%1: %2, %3 MB in %4 ms (%5 MB/s), GUI thread CPU %6 ms, longest event-loop turn %7 ms, "
                          "threads beside it: %8")
        .arg(QLatin1String(name), figures.ok ? QStringLiteral("whole") : QStringLiteral("FAILED"))
        .arg(double(figures.received) / 1e6, 0, 'f', 1)
        .arg(figures.wallMs, 0, 'f', 0)
        .arg(double(bytes) / 1e6 / (figures.wallMs / 1000.0), 0, 'f', 0)
        .arg(figures.cpuMs, 0, 'f', 0)
        .arg(figures.longestTurnMs)
        .arg(figures.otherThreads.isEmpty() ? QStringLiteral("none") : figures.otherThreads.join(QStringLiteral(", ")));
}

} // namespace

int main(int argc, char* argv[])
{
    const qint64 bytes = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 50) * 1000 * 1000;
    // The server, forked while this process has one thread.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 1;
    const pid_t server = ::fork();
    if (server == 0)
        serve(listener, bytes, 2);
    ::close(listener);

    QCoreApplication app(argc, argv);
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/firmware.bin").arg(ntohs(address.sin_port)));
    BoundedNetworkManager bounded;
    // The process's first request has libcurl opened on a thread of its own; the program's first is its check at start.
    // Opened here beforehand: the download alone is measured.
    if (!CurlLibrary::load()) {
        QTextStream(stderr) << "libcurl cannot be opened: " << CurlLibrary::error() << '\n';
        return 1;
    }
    const Figures ours = download(bounded, url, true);
    QNetworkAccessManager qt;
    const Figures theirs = download(qt, url, false);
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);

    QTextStream out(stdout);
    out << line("BoundedNetworkManager (libcurl), into a file through ReplyGuard", ours, bytes) << '\n'
        << line("Qt's QNetworkAccessManager, for comparison", theirs, bytes) << '\n'
        << QStringLiteral("longest turn %1 ms (target < 16); GUI thread CPU per MB %2 ms against Qt's %3 ms (%4)\n")
               .arg(ours.longestTurnMs)
               .arg(ours.cpuMs / (bytes / 1e6), 0, 'f', 2)
               .arg(theirs.cpuMs / (bytes / 1e6), 0, 'f', 2)
               .arg(theirs.cpuMs > 0 ? ours.cpuMs / theirs.cpuMs : 0.0, 0, 'f', 2);
    return ours.ok && theirs.ok ? 0 : 1;
}
