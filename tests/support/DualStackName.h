#pragma once

#include <QString>
#include <QtGlobal>

// A host name as a home or office network often has it: its IPv6 address is announced but silent (the SYN goes
// unanswered, as when IPv6 is broken upstream), its IPv4 address works.
//
// The name is kName. prepareProcess() (first in main(), while the process has one thread) gives the process a
// mount namespace of its own in which /etc/hosts is the system's with kName added for ::1 and 127.0.0.1, so that
// the system's own resolver answers it, IPv6 first; nothing outside the process sees it. Needs root (or the right to
// mount); whyNot() tells why the name does not resolve so.
//
// SilentPort makes [::1]:port silent: a listener whose queue is full, so the kernel drops every SYN to it, with
// neither an answer nor a reset (a closed port would answer at once with a reset, which proves nothing).
//
// Threads: the test's.
namespace DualStackName {

constexpr const char kName[] = "dualstack.corvane.test";

void prepareProcess();
// Empty when kName resolves to ::1 and then 127.0.0.1.
QString whyNot();

} // namespace DualStackName

class SilentPort
{
public:
    explicit SilentPort(quint16 port);
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    // Empty when a connection to [::1]:port is left unanswered.
    QString whyNot() const { return m_whyNot; }
    // How many SYNs the kernel dropped at full listeners so far (its ListenOverflows count, for every listener of
    // the network namespace); -1 where the kernel does not tell.
    static qint64 droppedSyns();

private:
    int m_listener = -1;
    int m_filler = -1;
    QString m_whyNot;
};
