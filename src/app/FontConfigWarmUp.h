#pragma once

#include <thread>

// The system's font configuration read on a thread of its own while the application object connects to the X
// server. Reading it (every configuration file, then the cache of every font folder) is the first thing the
// interface font's look-up does, about 8 ms of the GUI thread here; started before the application object, it
// runs while the GUI thread mostly waits on the display server's answers, and the look-up then finds it read.
// Fontconfig keeps one configuration for the process and installs it atomically, so a reader that comes early
// only finds it the sooner; wait() is still called before the first look-up, so that the GUI thread never reads
// a second configuration in parallel with this one.
//
// Threads: made, waited for and ended on the GUI thread, in main(); the reading runs on a thread of its own,
// which wait() (or the destructor) joins.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();

    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Until the configuration is read. Once done, at once.
    void wait();

private:
    std::thread m_thread;
};
