// A preloaded library (LD_PRELOAD) that makes chosen system calls fail with
// EIO on chosen files, for tests of what a program does when the disk
// reports an error. Nothing fails until both variables are set:
//   QUARVEL_FAULT_PATH   a shell pattern (fnmatch) for the file's path, as
//                        /proc/self/fd names it: "/tmp/x/*". A temporary file
//                        made with O_TMPFILE has no name yet and shows as
//                        "/tmp/x/#123 (deleted)": match its folder.
//   QUARVEL_FAULT_CALLS  the calls that fail, separated by commas, among
//                        read, write, fsync, fdatasync, close
// A failing close still closes the file, as Linux does. The variables are
// read at every call, so a test can change them while it runs. A test may
// also set quarvel_fault_limit: how many more calls fail before the rest pass
// again, as the kernel reports a failed write-back to one sync only (-1: all).
// QUARVEL_FAULT_ERRNO, when set, is the error number the calls fail with in
// place of EIO (22: EINVAL, a file system that cannot sync).
// "pthread_create" among the calls makes new threads fail (EAGAIN), whatever
// the path, once QUARVEL_FAULT_PATH is set at all.
// Apart from failing, calls can be slowed down, for tests of what happens
// while a save takes its time: QUARVEL_SLOW_PATH and QUARVEL_SLOW_CALLS name
// files and calls as above, and each such call waits QUARVEL_SLOW_MS first.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// Whether `call` on `fd` is among the calls named by the variable `callsVariable`
// on a file that the variable `pathVariable` matches.
bool chosen(const char* pathVariable, const char* callsVariable, std::string_view call, int fd)
{
    const char* pattern = std::getenv(pathVariable);
    const char* calls = std::getenv(callsVariable);
    if (!pattern || !calls || !listed(calls, call))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    if (size < 0)
        return false;
    path[size] = '\0';
    return ::fnmatch(pattern, path, 0) == 0;
}

bool shouldFail(std::string_view call, int fd)
{
    return chosen("QUARVEL_FAULT_PATH", "QUARVEL_FAULT_CALLS", call, fd) && withinLimit();
}

// Waits the time asked for, also when a signal comes meanwhile.
void slowDown(std::string_view call, int fd)
{
    const char* ms = std::getenv("QUARVEL_SLOW_MS");
    if (!ms || !chosen("QUARVEL_SLOW_PATH", "QUARVEL_SLOW_CALLS", call, fd))
        return;
    const long wait = std::atol(ms);
    timespec left {wait / 1000, (wait % 1000) * 1000000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) { }
}

int failed()
{
    const char* error = std::getenv("QUARVEL_FAULT_ERRNO");
    errno = error ? std::atoi(error) : EIO;
    return -1;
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
    slowDown("write", fd);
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

__attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                                                          void* (*run)(void*), void* argument)
{
    static const auto real = nextDefinition(&pthread_create, "pthread_create");
    const char* calls = std::getenv("QUARVEL_FAULT_CALLS");
    const bool fail
        = std::getenv("QUARVEL_FAULT_PATH") && calls && listed(calls, "pthread_create") && withinLimit();
    return fail ? EAGAIN : real(thread, attributes, run, argument);
}

__attribute__((visibility("default"))) int close(int fd)
{
    static const auto real = nextDefinition(&close, "close");
    const bool fail = shouldFail("close", fd);
    const int result = real(fd);
    return fail ? failed() : result;
}

} // extern "C"
