#pragma once

#include <functional>

// The requests to end that the system sends a desktop program by signal: SIGTERM when the session ends or the
// machine shuts down, SIGHUP when the terminal it was started from goes, SIGINT for Ctrl+C in that terminal.
// Left to their default action they end the process on the spot, with device and profile work cut off; here
// each becomes a call of the handler on the thread that installed it, through its event loop, so the program
// can end as after its own Exit. A second signal of the same kind ends the process at once, for a program that
// no longer gets back to its event loop.
//
// Threads: install on the GUI thread, once per process, after the application object exists (signal
// dispositions are the process's); the handler runs on that thread.
namespace EndRequests {

// False (and nothing installed) when the notification channel cannot be made.
bool install(std::function<void(int signal)> handler);

}
