// A disk that fills, for a process that cannot mount one: preloaded (LD_PRELOAD), this library lets the writes to
// files below one folder add at most a budget of bytes in all; the write that passes it is cut short where the
// budget ends and every later one fails with ENOSPC, as on a disk that has filled. Everything else goes to the C
// library unchanged.
//
// Armed by the environment a process starts with (CORVANE_FULLDISK_DIR, CORVANE_FULLDISK_BYTES), so programs a test
// starts meet the same disk, and in the test's own process by corvane_fulldisk_arm() and corvane_fulldisk_disarm()
// (looked up with dlsym: present only while the library is preloaded). The bytes are counted per process.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/sendfile.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

std::mutex g_folderMutex;
char g_folder[4096] = {};       // with a trailing '/'; empty: disarmed
std::atomic<long long> g_left{-1};

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void armFrom(const char* folder, long long budget)
{
    std::lock_guard<std::mutex> lock(g_folderMutex);
    g_folder[0] = '\0';
    if (folder && *folder) {
        size_t length = strnlen(folder, sizeof g_folder - 2);
        memcpy(g_folder, folder, length);
        if (g_folder[length - 1] != '/')
            g_folder[length++] = '/';
        g_folder[length] = '\0';
    }
    g_left = g_folder[0] ? budget : -1;
}

[[gnu::constructor]] void armFromEnvironment()
{
    const char* folder = getenv("CORVANE_FULLDISK_DIR");
    const char* bytes = getenv("CORVANE_FULLDISK_BYTES");
    if (folder && bytes)
        armFrom(folder, atoll(bytes));
}

bool below(const char* path)
{
    std::lock_guard<std::mutex> lock(g_folderMutex);
    return g_folder[0] && strncmp(path, g_folder, strlen(g_folder)) == 0;
}

// Whether writes to fd count: a file below the folder.
bool counts(int fd)
{
    if (g_left.load() < 0)
        return false;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    return below(path);
}

// How many of size bytes the disk still takes (0: none, errno set).
size_t allowed(int fd, size_t size)
{
    if (size == 0 || !counts(fd))
        return size;
    long long left = g_left.load();
    long long take;
    do {
        take = left < static_cast<long long>(size) ? left : static_cast<long long>(size);
    } while (take > 0 && !g_left.compare_exchange_weak(left, left - take));
    if (take <= 0) {
        errno = ENOSPC;
        return 0;
    }
    return static_cast<size_t>(take);
}

size_t total(const struct iovec* vectors, int count)
{
    size_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += vectors[i].iov_len;
    return sum;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void corvane_fulldisk_arm(const char* folder, long long budget)
{
    armFrom(folder, budget);
}

__attribute__((visibility("default"))) void corvane_fulldisk_disarm()
{
    armFrom(nullptr, -1);
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void* buffer, size_t size)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    const size_t take = allowed(fd, size);
    return size > 0 && take == 0 ? -1 : next(fd, buffer, take);
}

__attribute__((visibility("default"))) ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    const size_t take = allowed(fd, size);
    return size > 0 && take == 0 ? -1 : next(fd, buffer, take, offset);
}

__attribute__((visibility("default"))) ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    const size_t take = allowed(fd, size);
    return size > 0 && take == 0 ? -1 : next(fd, buffer, take, offset);
}

__attribute__((visibility("default"))) ssize_t writev(int fd, const struct iovec* vectors, int count)
{
    static auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    const size_t size = total(vectors, count);
    const size_t take = allowed(fd, size);
    if (size > 0 && take == 0)
        return -1;
    if (take == size)
        return next(fd, vectors, count);
    // Cut short: only what the budget takes, from the first buffers on.
    static auto plain = real<ssize_t (*)(int, const void*, size_t)>("write");
    return plain(fd, vectors[0].iov_base, take < vectors[0].iov_len ? take : vectors[0].iov_len);
}

__attribute__((visibility("default"))) ssize_t sendfile(int out, int in, off_t* offset, size_t size)
{
    static auto next = real<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    const size_t take = allowed(out, size);
    return size > 0 && take == 0 ? -1 : next(out, in, offset, take);
}

__attribute__((visibility("default"))) ssize_t sendfile64(int out, int in, off64_t* offset, size_t size)
{
    static auto next = real<ssize_t (*)(int, int, off64_t*, size_t)>("sendfile64");
    const size_t take = allowed(out, size);
    return size > 0 && take == 0 ? -1 : next(out, in, offset, take);
}

__attribute__((visibility("default"))) ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset,
                                                              size_t size, unsigned int flags)
{
    static auto next = real<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
    const size_t take = allowed(out, size);
    return size > 0 && take == 0 ? -1 : next(in, inOffset, out, outOffset, take, flags);
}

__attribute__((visibility("default"))) int fallocate(int fd, int mode, off_t offset, off_t length)
{
    static auto next = real<int (*)(int, int, off_t, off_t)>("fallocate");
    if (length > 0 && counts(fd) && allowed(fd, static_cast<size_t>(length)) < static_cast<size_t>(length))
        return -1;
    return next(fd, mode, offset, length);
}

} // extern "C"
