// A preloaded library (LD_PRELOAD) that makes chosen system calls fail with
// EIO on chosen files, for tests of what a program does when the disk
// reports an error. Nothing fails until both variables are set:
//   QUARVEL_FAULT_PATH   a shell pattern (fnmatch) for the file's path, as
//                        /proc/self/fd names it: "/tmp/x/*". A temporary file
//                        made with O_TMPFILE (QSaveFile's) has no name yet
//                        and shows as "/tmp/x/#123 (deleted)": match its folder.
//   QUARVEL_FAULT_CALLS  the calls that fail, separated by commas, among
//                        read, write, fsync, fdatasync, close; and thread:
//                        pthread_create fails with EAGAIN, as at a limit of
//                        processes, whatever the path
// Optional: QUARVEL_FAULT_DELAY_MS, how long a failing call waits before it
// fails, as a slow disk would. A failing close still closes the file, as
// Linux does. The variables are
// read at every call, so a test can change them while it runs. A test may
// also set quarvel_fault_limit: how many more calls fail before the rest pass
// again, as the kernel reports a failed write-back to one sync only (-1: all).

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fnmatch.h>
#include <pthread.h>
#include <string_view>
#include <unistd.h>

namespace {

template <class Function>
Function nextDefinition(Function, const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool listed(std::string_view calls, std::string_view call)
{
    while (!calls.empty()) {
        const std::size_t comma = calls.find(',');
        if (calls.substr(0, comma) == call)
            return true;
        if (comma == std::string_view::npos)
            break;
        calls.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) std::atomic<int> quarvel_fault_limit {-1};
}

namespace {

bool withinLimit()
{
    int limit = quarvel_fault_limit.load();
    while (limit != 0) {
        if (limit < 0 || quarvel_fault_limit.compare_exchange_weak(limit, limit - 1))
            return true;
    }
    return false;
}

bool shouldFail(std::string_view call, int fd)
{
    const char* pattern = std::getenv("QUARVEL_FAULT_PATH");
    const char* calls = std::getenv("QUARVEL_FAULT_CALLS");
    if (!pattern || !calls || !listed(calls, call))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    if (size < 0)
        return false;
    path[size] = '\0';
    return ::fnmatch(pattern, path, 0) == 0 && withinLimit();
}

int failed()
{
    if (const char* delay = std::getenv("QUARVEL_FAULT_DELAY_MS"))
        ::usleep(static_cast<useconds_t>(std::atoi(delay)) * 1000);
    errno = EIO;
    return -1;
}

bool threadShouldFail()
{
    const char* pattern = std::getenv("QUARVEL_FAULT_PATH");
    const char* calls = std::getenv("QUARVEL_FAULT_CALLS");
    return pattern && calls && listed(calls, "thread") && withinLimit();
}

} // namespace

extern "C" {

// Lets a test see that the library is loaded.
__attribute__((visibility("default"))) int quarvel_fault_shim = 1;

__attribute__((visibility("default"))) ssize_t read(int fd, void* data, size_t size)
{
    static const auto real = nextDefinition(&read, "read");
    return shouldFail("read", fd) ? failed() : real(fd, data, size);
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = nextDefinition(&write, "write");
    return shouldFail("write", fd) ? failed() : real(fd, data, size);
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    static const auto real = nextDefinition(&fsync, "fsync");
    return shouldFail("fsync", fd) ? failed() : real(fd);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    static const auto real = nextDefinition(&fdatasync, "fdatasync");
    return shouldFail("fdatasync", fd) ? failed() : real(fd);
}

__attribute__((visibility("default"))) int close(int fd)
{
    static const auto real = nextDefinition(&close, "close");
    const bool fail = shouldFail("close", fd);
    const int result = real(fd);
    return fail ? failed() : result;
}

__attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                                                          void* (*start)(void*), void* argument)
{
    static const auto real = nextDefinition(&pthread_create, "pthread_create");
    return threadShouldFail() ? EAGAIN : real(thread, attributes, start, argument);
}

} // extern "C"
