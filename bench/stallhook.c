// Times the turns of a program's GUI event loop from outside: preloaded (LD_PRELOAD) into a program whose main
// thread runs a GLib main loop (Qt's and GTK's do), it notes when the loop's own poll() returns and when it is
// called again. The time between is one turn's work on the GUI thread: events handled, items made, a frame
// drawn. The time before the loop's first poll (the program's start-up) counts as one turn from the moment this
// library was loaded.
//
// Only the loop's poll counts: a poll called on the main thread from elsewhere (a library waiting for a reply
// inside a turn) belongs to the turn. The loop's is told by its caller: GLib's code, or QtCore's where Qt runs
// its own dispatcher (QT_NO_GLIB set).
//
// Each turn of at least STALL_MIN_US microseconds (1000) is appended to the file STALL_LOG as one line:
// "<start, microseconds since the epoch> <length in microseconds> <the GUI thread's CPU time in it, microseconds>",
// written as it ends, so a program ended by a signal leaves every turn before it. The length is what the user
// waits; the CPU time is the turn's own work, whatever else the machine runs meanwhile. Programs the hooked one
// starts are not hooked (so the program must be started directly, not through another program such as env).

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

typedef int (*PollFunction)(struct pollfd*, nfds_t, int);
typedef int (*PpollFunction)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*);

static PollFunction g_poll_next;
static PpollFunction g_ppoll_next;
static int g_log = -1;
static long long g_min_us = 1000;
static pid_t g_main_thread;
// The library whose poll is the event loop's.
static const char* g_loop_library = "libglib-2.0";
// The running turn's start (monotonic and wall clock, microseconds); 0 while the loop waits in its poll.
static long long g_turn_mono;
static long long g_turn_wall;
static long long g_turn_cpu;

// Callers already classified: code addresses and whether they are the event loop's.
enum { kCallers = 16 };
static uintptr_t g_caller_address[kCallers];
static int g_caller_is_loop[kCallers];
static int g_callers;

static long long microseconds(clockid_t clock)
{
    struct timespec now;
    clock_gettime(clock, &now);
    return (long long)now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

static int is_main_thread(void)
{
    return (pid_t)syscall(SYS_gettid) == g_main_thread;
}

static int is_loop_caller(const void* address)
{
    const uintptr_t key = (uintptr_t)address;
    for (int i = 0; i < g_callers; ++i) {
        if (g_caller_address[i] == key)
            return g_caller_is_loop[i];
    }
    Dl_info info;
    int loop = 0;
    if (dladdr(address, &info) && info.dli_fname)
        loop = strstr(info.dli_fname, g_loop_library) != NULL;
    if (g_callers < kCallers) {
        g_caller_address[g_callers] = key;
        g_caller_is_loop[g_callers] = loop;
        ++g_callers;
    }
    return loop;
}

static void turn_ends(void)
{
    if (g_turn_mono == 0)
        return;
    const long long length = microseconds(CLOCK_MONOTONIC) - g_turn_mono;
    g_turn_mono = 0;
    if (g_log < 0 || length < g_min_us)
        return;
    const long long cpu = microseconds(CLOCK_THREAD_CPUTIME_ID) - g_turn_cpu;
    char line[96];
    const int size = snprintf(line, sizeof line, "%lld %lld %lld\n", g_turn_wall, length, cpu);
    if (size > 0 && write(g_log, line, (size_t)size) < 0) {
        // Nothing to do: the measurement loses a line.
    }
}

static void turn_begins(void)
{
    g_turn_mono = microseconds(CLOCK_MONOTONIC);
    g_turn_wall = microseconds(CLOCK_REALTIME);
    g_turn_cpu = microseconds(CLOCK_THREAD_CPUTIME_ID);
}

__attribute__((constructor)) static void stallhook_init(void)
{
    g_poll_next = (PollFunction)dlsym(RTLD_NEXT, "poll");
    g_ppoll_next = (PpollFunction)dlsym(RTLD_NEXT, "ppoll");
    g_main_thread = getpid();
    const char* path = getenv("STALL_LOG");
    if (path && *path)
        g_log = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (getenv("QT_NO_GLIB"))
        g_loop_library = "libQt5Core";
    const char* least = getenv("STALL_MIN_US");
    if (least && *least)
        g_min_us = atoll(least);
    // The programs this one starts run unhooked.
    unsetenv("LD_PRELOAD");
    turn_begins();
}

int poll(struct pollfd* fds, nfds_t count, int timeout)
{
    if (!g_poll_next)
        g_poll_next = (PollFunction)dlsym(RTLD_NEXT, "poll");
    if (!is_main_thread() || !is_loop_caller(__builtin_return_address(0)))
        return g_poll_next(fds, count, timeout);
    turn_ends();
    const int result = g_poll_next(fds, count, timeout);
    turn_begins();
    return result;
}

int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask)
{
    if (!g_ppoll_next)
        g_ppoll_next = (PpollFunction)dlsym(RTLD_NEXT, "ppoll");
    if (!is_main_thread() || !is_loop_caller(__builtin_return_address(0)))
        return g_ppoll_next(fds, count, timeout, mask);
    turn_ends();
    const int result = g_ppoll_next(fds, count, timeout, mask);
    turn_begins();
    return result;
}
