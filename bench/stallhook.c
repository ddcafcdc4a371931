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
//
// Where a long turn's time went: with STALL_STACKS naming a file, the GUI thread's stack is sampled every
// STALL_SAMPLE_US microseconds of its own CPU time (500) while a turn runs (a timer on the thread's CPU clock,
// whose signal takes the stack), and the samples of every turn with at least STALL_STACK_MS milliseconds of CPU
// time (16) are appended to that file once it ends:
//   turn <start, us since the epoch> <length, us> <CPU time, us> <samples>
//   <module> <offset> <symbol or -> <offset from the symbol> | ...   (one line a sample, innermost frame first;
//                                                                  the symbol is the nearest one the module exports)
// bench/stacks.py names the frames of the program's own code and sums the samples by function.
//
// A tool loaded into the same program (bench/benchwalk.cpp) leaves its own work out of the turn it runs in through
// stallhook_exclude(); it is looked up by name, so the program needs nothing of this library.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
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

#ifndef SIGEV_THREAD_ID
#define SIGEV_THREAD_ID 4
#endif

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
// Work of a tool in the program that the running turn leaves out (microseconds of wall and CPU time).
static long long g_excluded_wall;
static long long g_excluded_cpu;

// The stack samples of the running turn (STALL_STACKS).
enum { kMostSamples = 512, kMostFrames = 48 };
static int g_stacks = -1;
static long long g_stack_min_cpu = 16000;
static long long g_sample_us = 500;
static timer_t g_sampler;
static int g_sampler_armed;
static void* g_sample_frames[kMostSamples][kMostFrames];
static int g_sample_depth[kMostSamples];
static volatile sig_atomic_t g_samples;
static volatile sig_atomic_t g_sampling;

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

static void write_all(int fd, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, text, size);
        if (written <= 0)
            return; // the measurement loses a line
        text += written;
        size -= (size_t)written;
    }
}

static void sampler_arm(int on)
{
    if (g_stacks < 0 || g_sampler_armed < 0)
        return;
    struct itimerspec period;
    memset(&period, 0, sizeof period);
    if (on) {
        period.it_value.tv_sec = g_sample_us / 1000000;
        period.it_value.tv_nsec = (g_sample_us % 1000000) * 1000;
        period.it_interval = period.it_value;
    }
    g_sampling = on;
    timer_settime(g_sampler, 0, &period, NULL);
}

// The sampler's signal, on the GUI thread while it runs on the CPU in a turn.
static void sample_stack(int signal_number)
{
    (void)signal_number;
    const int saved = errno;
    if (g_sampling && g_samples < kMostSamples) {
        const int at = g_samples;
        g_sample_depth[at] = backtrace(g_sample_frames[at], kMostFrames);
        g_samples = at + 1;
    }
    errno = saved;
}

// The samples of the turn that ended, named by module and offset (and symbol where the module exports one).
static void write_samples(long long wall, long long length, long long cpu)
{
    char line[512];
    int size = snprintf(line, sizeof line, "turn %lld %lld %lld %d\n", wall, length, cpu, (int)g_samples);
    write_all(g_stacks, line, (size_t)size);
    for (int sample = 0; sample < g_samples; ++sample) {
        // Frame 0 is the signal handler, frame 1 the signal's return path.
        for (int frame = 2; frame < g_sample_depth[sample]; ++frame) {
            Dl_info info;
            const void* address = g_sample_frames[sample][frame];
            if (dladdr(address, &info) && info.dli_fname) {
                // A return address points after the call: one byte back names the calling line.
                size = snprintf(line, sizeof line, "%s%s 0x%lx %s 0x%lx", frame > 2 ? " | " : "", info.dli_fname,
                                (unsigned long)((uintptr_t)address - 1 - (uintptr_t)info.dli_fbase),
                                info.dli_sname ? info.dli_sname : "-",
                                (unsigned long)(info.dli_sname ? (uintptr_t)address - (uintptr_t)info.dli_saddr : 0));
            } else {
                size = snprintf(line, sizeof line, "%s? %p - 0x0", frame > 2 ? " | " : "", address);
            }
            if (size > 0)
                write_all(g_stacks, line, (size_t)(size < (int)sizeof line ? size : (int)sizeof line - 1));
        }
        write_all(g_stacks, "\n", 1);
    }
}

static void turn_ends(void)
{
    if (g_turn_mono == 0)
        return;
    sampler_arm(0);
    const long long length = microseconds(CLOCK_MONOTONIC) - g_turn_mono - g_excluded_wall;
    const long long cpu = microseconds(CLOCK_THREAD_CPUTIME_ID) - g_turn_cpu - g_excluded_cpu;
    g_turn_mono = 0;
    if (g_stacks >= 0 && cpu >= g_stack_min_cpu)
        write_samples(g_turn_wall, length, cpu);
    if (g_log < 0 || length < g_min_us)
        return;
    char line[96];
    const int size = snprintf(line, sizeof line, "%lld %lld %lld\n", g_turn_wall, length, cpu);
    if (size > 0)
        write_all(g_log, line, (size_t)size);
}

static void turn_begins(void)
{
    g_turn_mono = microseconds(CLOCK_MONOTONIC);
    g_turn_wall = microseconds(CLOCK_REALTIME);
    g_turn_cpu = microseconds(CLOCK_THREAD_CPUTIME_ID);
    g_excluded_wall = 0;
    g_excluded_cpu = 0;
    g_samples = 0;
    sampler_arm(1);
}

// Leaves work of the given length out of the running turn of the GUI thread (a tool's own, see above).
__attribute__((visibility("default"))) void stallhook_exclude(long long wall_us, long long cpu_us)
{
    if (!is_main_thread() || g_turn_mono == 0)
        return;
    g_excluded_wall += wall_us;
    g_excluded_cpu += cpu_us;
}

// The sampler: a timer on the GUI thread's CPU clock whose signal goes to that thread.
static void sampler_init(void)
{
    const char* path = getenv("STALL_STACKS");
    if (!path || !*path)
        return;
    g_stacks = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (g_stacks < 0)
        return;
    const char* least = getenv("STALL_STACK_MS");
    if (least && *least)
        g_stack_min_cpu = atoll(least) * 1000;
    const char* every = getenv("STALL_SAMPLE_US");
    if (every && *every && atoll(every) >= 50)
        g_sample_us = atoll(every);
    // The unwinder loads what it needs on its first use: done here, not in the signal handler.
    void* warm[4];
    backtrace(warm, 4);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = sample_stack;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, NULL);
    struct sigevent event;
    memset(&event, 0, sizeof event);
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGPROF;
    event._sigev_un._tid = g_main_thread;
    if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &g_sampler) != 0)
        g_sampler_armed = -1;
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
    sampler_init();
    // The programs this one starts run unhooked.
    unsetenv("LD_PRELOAD");
    unsetenv("STALL_STACKS");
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
