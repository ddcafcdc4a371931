/*
 * Sets up and checks a host name that resolves to ::1 and then 127.0.0.1. It does this by
 * bind-mounting an extended copy of /etc/hosts over the real one inside a private mount namespace.
 * prepareProcess stores its outcome in a shared reason string that whyNot returns first; only when
 * that is empty does whyNot ask the resolver. SilentPort fills a zero-backlog listener with one
 * connection and then checks that a further attempt gets no reply. droppedSyns reads the kernel's
 * listen overflow counter.
 */
#include "DualStackName.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString& prepared()
{
    // Holds this message until prepareProcess replaces it, with an empty string on success, so a
    // missing call is reported.
    static QString why = QStringLiteral("the test's main() did not call DualStackName::prepareProcess()");
    return why;
}

QString systemError(const char* what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

sockaddr_in6 loopback6(quint16 port)
{
    sockaddr_in6 address = {};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(port);
    return address;
}

// A non-blocking connection to [::1]:port; whether it was answered within waitMs.
bool answered(quint16 port, int waitMs)
{
    const int probe = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A socket that cannot be made counts as answered, so the port is reported as not silent.
    if (probe < 0)
        return true;
    const sockaddr_in6 address = loopback6(port);
    // An immediate connect, or any error other than EINPROGRESS such as a refusal, counts as
    // answered. Only a pending connect is waited on.
    bool done = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno != EINPROGRESS;
    if (!done) {
        pollfd waiting = {probe, POLLOUT, 0};
        // poll returns 0 only on timeout; an event or an error counts as answered.
        done = ::poll(&waiting, 1, waitMs) != 0;
    }
    ::close(probe);
    return done;
}

} // namespace

namespace DualStackName {

void prepareProcess()
{
    if (::geteuid() != 0) {
        prepared() = QStringLiteral("not run as root, so /etc/hosts cannot be replaced in a mount namespace");
        return;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        prepared() = systemError("no mount namespace of its own");
        return;
    }
    // Without private propagation, the bind mount below could reach the parent namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        prepared() = systemError("the mounts cannot be made private");
        return;
    }
    QFile system(QStringLiteral("/etc/hosts"));
    QByteArray hosts = system.open(QIODevice::ReadOnly) ? system.readAll() : QByteArray();
    // Makes sure the added lines start on a line of their own.
    if (!hosts.isEmpty() && !hosts.endsWith('\n'))
        hosts += '\n';
    hosts += QByteArray("::1 ") + kName + "\n127.0.0.1 " + kName + "\n";
    char path[] = "/tmp/corvane-hosts-XXXXXX";
    const int file = ::mkstemp(path);
    if (file < 0 || ::write(file, hosts.constData(), size_t(hosts.size())) != hosts.size()) {
        prepared() = systemError("the hosts file cannot be written");
        return;
    }
    ::fchmod(file, 0644);
    ::close(file);
    // The mount keeps the file: its name goes at once.
    const bool mounted = ::mount(path, "/etc/hosts", nullptr, MS_BIND, nullptr) == 0;
    // Taken before unlink, so that errno still belongs to the mount call.
    const QString mountError = systemError("/etc/hosts cannot be replaced");
    ::unlink(path);
    prepared() = mounted ? QString() : mountError;
}

QString whyNot()
{
    if (!prepared().isEmpty())
        return prepared();
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The port only completes the query; nothing connects.
    if (::getaddrinfo(kName, "80", &hints, &found) != 0 || !found)
        return QStringLiteral("%1 does not resolve").arg(QLatin1String(kName));
    QStringList families;
    for (const addrinfo* at = found; at; at = at->ai_next)
        families << (at->ai_family == AF_INET6 ? QStringLiteral("IPv6") : QStringLiteral("IPv4"));
    ::freeaddrinfo(found);
    // The first result must be IPv6 and an IPv4 result must follow. Any family other than IPv6 is
    // shown as IPv4 in the message.
    if (families.value(0) != QLatin1String("IPv6") || !families.contains(QStringLiteral("IPv4")))
        return QStringLiteral("%1 resolves to %2, not IPv6 first and IPv4").arg(QLatin1String(kName), families.join(QLatin1Char(' ')));
    return QString();
}

} // namespace DualStackName

SilentPort::SilentPort(quint16 port)
{
    const sockaddr_in6 address = loopback6(port);
    const int on = 1;
    m_listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // On any failure, the descriptors opened so far stay in the members and the destructor closes
    // them.
    if (m_listener < 0 || ::setsockopt(m_listener, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0
        || ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 0) != 0) {
        m_whyNot = systemError("no listener on [::1]");
        return;
    }
    // One connection the listener never accepts fills its queue of none: the kernel drops every SYN after it.
    m_filler = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A blocking connect that completes because the kernel queues the connection on the listener's
    // behalf.
    if (m_filler < 0 || ::connect(m_filler, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        m_whyNot = systemError("the listener's queue cannot be filled");
        return;
    }
    // 300 ms without an answer is taken as silence.
    if (answered(port, 300))
        m_whyNot = QStringLiteral("[::1]:%1 answers a connection; it is not silent here").arg(port);
}

SilentPort::~SilentPort()
{
    if (m_filler >= 0)
        ::close(m_filler);
    if (m_listener >= 0)
        ::close(m_listener);
}

qint64 SilentPort::droppedSyns()
{
    QFile netstat(QStringLiteral("/proc/net/netstat"));
    if (!netstat.open(QIODevice::ReadOnly))
        return -1;
    QList<QByteArray> names;
    for (const QByteArray& line : netstat.readAll().split('\n')) {
        if (!line.startsWith("TcpExt:"))
            continue;
        // simplified collapses whitespace, so the split gives one field per value.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The first TcpExt line holds the counter names; the second holds their values in the same
        // order.
        if (names.isEmpty()) {
            names = fields;
            continue;
        }
        const int at = names.indexOf("ListenOverflows");
        // Index 0 is the TcpExt: label itself, so only a positive index names a counter.
        return at > 0 && at < fields.size() ? fields.at(at).toLongLong() : -1;
    }
    return -1;
}
