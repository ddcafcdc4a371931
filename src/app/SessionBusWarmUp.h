#pragma once

#include <QString>

#include <thread>

// The session bus, connected on a thread of its own while the program sets up its window. Qt's accessibility
// bridge connects to it from the GUI thread while the window's first items are made, and waits there for the
// bus to answer (about 2 ms here, more on a busy desktop); connected ahead, the bridge finds Qt's shared
// connection ready. Nothing is started where no such bridge runs (platforms without a desktop: offscreen,
// minimal) or where the environment names no session bus, so that no bus is launched that would not have been.
//
// Threads: made and ended on the GUI thread, after the application object is made and before it goes; the
// connection is made on a thread of its own, which the object waits for when it goes.
class SessionBusWarmUp
{
public:
    explicit SessionBusWarmUp(const QString& platformName);
    ~SessionBusWarmUp();

    SessionBusWarmUp(const SessionBusWarmUp&) = delete;
    SessionBusWarmUp& operator=(const SessionBusWarmUp&) = delete;

    // Whether a connection was started.
    bool started() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
};
