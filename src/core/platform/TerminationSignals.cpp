// Termination signals (SIGTERM, SIGHUP, SIGINT) delivered to the event loop.
#include "core/platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int CaughtSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe from the handler to the event loop: read end, write end.
int g_pipe[2] = {-1, -1};

void setAction(int signal, void (*handler)(int), int flags)
{
    struct sigaction action
    { };
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

extern "C" void writeSignalNumber(int signal)
{
    const int savedErrno = errno;
    // Any of the signals a second time ends the program at once, even while
    // the event loop is busy and has not read this one yet (sigaction is safe here).
    for (const int caught : CaughtSignals)
        setAction(caught, SIG_DFL, 0);
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a request: nothing is lost when this one is.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = savedErrno;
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
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::ReadSignals);
    Arm();
}

TerminationSignals::~TerminationSignals()
{
    Disarm();
    delete m_notifier;
    for (int& end : g_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void TerminationSignals::Arm()
{
    if (!m_notifier)
        return;
    for (const int caught : CaughtSignals)
        setAction(caught, writeSignalNumber, SA_RESTART);
}

void TerminationSignals::Disarm()
{
    for (const int caught : CaughtSignals)
        setAction(caught, SIG_DFL, 0);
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
    if (first == 0)
        return;
    Disarm();
    emit terminationRequested(first);
}
