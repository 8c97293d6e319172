// Termination signals (SIGTERM, SIGHUP, SIGINT) delivered to the event loop.
#include "core/platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int CaughtSignals[] = {SIGTERM, SIGHUP, SIGINT};

// A signal this long after the one that asked for the close is no echo of it:
// the sender has waited and means it.
constexpr std::int64_t RepeatAfterNs = 2'000'000'000;

// The pipe from the handler to the event loop: read end, write end.
int g_pipe[2] = {-1, -1};

// When the signal that asked for the running close came (monotonic clock,
// nanoseconds); 0 while no signal has asked for one.
std::atomic<std::int64_t> g_requestedAt {0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "used in a signal handler");

// clock_gettime is safe in a signal handler.
std::int64_t monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void setDefaultAction(int signal)
{
    struct sigaction action
    { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// Whether a signal that comes while a close runs ends the program at once:
// Ctrl+C typed again at the terminal (the kernel sends that one), or any of
// the signals after a real wait. Session managers send SIGTERM, SIGCONT and
// SIGHUP together at logout: those are the same request.
bool endsAtOnce(int signal, const siginfo_t* info, std::int64_t requestedAt)
{
    if (signal == SIGINT && info && info->si_code == SI_KERNEL)
        return true;
    return monotonicNs() - requestedAt >= RepeatAfterNs;
}

extern "C" void onTerminationSignal(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    std::int64_t requestedAt = 0;
    if (g_requestedAt.compare_exchange_strong(requestedAt, monotonicNs())) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe already holds a request: nothing is lost when this one is.
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    } else if (endsAtOnce(signal, info, requestedAt)) {
        // Blocked while its handler runs, the signal raised again ends the
        // program as soon as the handler returns (sigaction and raise are
        // safe here).
        setDefaultAction(signal);
        ::raise(signal);
    }
    errno = savedErrno;
}

void catchSignals()
{
    for (const int caught : CaughtSignals) {
        struct sigaction action
        { };
        action.sa_sigaction = onTerminationSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(caught, &action, nullptr);
    }
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    Q_ASSERT(g_pipe[0] < 0);
    // Non-blocking, so the handler never waits; closed on exec, so a started
    // browser does not inherit it.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    g_requestedAt = 0;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::ReadSignals);
    catchSignals();
}

TerminationSignals::~TerminationSignals()
{
    for (const int caught : CaughtSignals)
        setDefaultAction(caught);
    delete m_notifier;
    for (int& end : g_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void TerminationSignals::Rearm()
{
    g_requestedAt = 0;
}

void TerminationSignals::ReadSignals()
{
    // Signals that came together make one request.
    unsigned char numbers[16];
    int first = 0;
    for (ssize_t count; (count = ::read(g_pipe[0], numbers, sizeof numbers)) > 0;) {
        if (first == 0)
            first = numbers[0];
    }
    if (first != 0)
        emit terminationRequested(first);
}
