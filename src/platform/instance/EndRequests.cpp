#include "platform/instance/EndRequests.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// [0]: written by the signal handler; [1]: read on the GUI thread.
int g_channel[2] = {-1, -1};

void onEndSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Only async-signal-safe calls here; a full channel loses nothing that matters (one request is enough).
    const ssize_t written = ::write(g_channel[0], &number, 1);
    Q_UNUSED(written)
    errno = savedErrno;
}

} // namespace

bool EndRequests::install(std::function<void(int signal)> handler)
{
    if (g_channel[0] >= 0 || !QCoreApplication::instance())
        return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_channel) != 0) {
        g_channel[0] = g_channel[1] = -1;
        return false;
    }
    auto* notifier = new QSocketNotifier(g_channel[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
        unsigned char number = 0;
        while (::read(g_channel[1], &number, 1) == 1)
            handler(number);
    });
    struct sigaction action = {};
    action.sa_handler = &onEndSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the next signal of the same kind takes the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : kEndSignals) {
        // A signal the program was started with ignored (nohup) stays ignored.
        struct sigaction previous = {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
    return true;
}
