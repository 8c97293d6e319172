// The start of the real program with a book of 10k, 100k or 1M items, as a
// whole process, against Boost's text archive reading the same data file
// alone in a process of its own.
//
// The program runs offscreen with a temporary home, data, settings and
// runtime folder, so it finds the book as its work folder's data file. It is
// watched from outside: once it has read the book and shown its window, it
// starts reading the requests of later starts on its local socket, from its
// event loop, and ends each connection when it has. The start counts as done
// when two requests, one after the other, have been read (so its event loop
// has gone round after the window was shown); then
// it is killed, so nothing is saved. Its peak resident set is read from /proc
// just before. Each start and each Boost read is a fresh process; the file
// itself is in the page cache for both.

#include "ChildProcess.h"
#include "ScratchDir.h"
#include "common/BookGenerator.h"
#include "core/store/DataFile.h"
#include "gui/app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

// A home for the program holding a book of `items` items (0: an empty book).
struct Home
{
    QString root;
    QString dataFile;

    std::vector<std::string> environment(const QString& runtime) const
    {
        return {"HOME=" + root.toStdString(),
                "XDG_DATA_HOME=" + (root + QStringLiteral("/data")).toStdString(),
                "XDG_CONFIG_HOME=" + (root + QStringLiteral("/config")).toStdString(),
                "XDG_RUNTIME_DIR=" + runtime.toStdString(), "QT_QPA_PLATFORM=offscreen"};
    }
};

const Home& homeWith(int items)
{
    static std::map<int, Home> homes;
    auto found = homes.find(items);
    if (found != homes.end())
        return found->second;
    Home home;
    home.root = ScratchDir().filePath(QStringLiteral("home-%1").arg(items));
    const QString work = home.root + QStringLiteral("/data/Halvory/Quarvel");
    QDir().mkpath(work);
    QDir().mkpath(home.root + QStringLiteral("/config"));
    home.dataFile = work + QStringLiteral("/Record.QVL");
    // Written by a child, so that this process never holds a book.
    Measure unused;
    InChild([] { return 0; },
            [&](int) {
                std::unique_ptr<URLBOOK_T, BookDeleter> book(items > 0 ? GenerateBook(items, 7)
                                                                       : new URLBOOK_T);
                book->strPwdHash.clear(); // no password prompt at start
                WriteDataFile(home.dataFile, *book);
            },
            unused);
    return homes.emplace(items, home).first->second;
}

// A new runtime folder, as the user's own: only its owner may enter it.
QString freshRuntimeFolder()
{
    static int count = 0;
    const QString path = ScratchDir().filePath(QStringLiteral("run-%1").arg(++count));
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Sends the running program a request it does nothing with, on its local
// socket, as a later start would; true once its event loop has read it and
// ended the connection.
bool heardBack(const std::string& socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    bool heard = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::uint32_t request = 0;
        char byte = 0;
        pollfd readable {fd, POLLIN, 0};
        heard = ::write(fd, &request, sizeof request) == sizeof request && ::poll(&readable, 1, 60000) == 1
            && ::read(fd, &byte, 1) == 0;
    }
    ::close(fd);
    return heard;
}

// Starts the program on the home's book and watches it until it has shown
// its window and its event loop has read two requests; then kills it.
bool startProgram(const Home& home, Measure& measure)
{
    const QString runtime = freshRuntimeFolder();
    const std::string socketPath = SingleInstance::ServerName(runtime).toStdString();
    const std::string log = (runtime + QStringLiteral(".log")).toStdString();
    RunningProgram program({QUARVEL_PROGRAM, {}, home.environment(runtime), "/dev/null", log});
    int heard = 0;
    while (heard < 2) {
        if (!program.Watch())
            return false; // it ended on its own: a message box would have shown in the log
        if (QFile::exists(QString::fromStdString(socketPath)) && heardBack(socketPath))
            ++heard;
        else
            ::usleep(1000);
    }
    program.Kill();
    measure.seconds = program.seconds();
    measure.peakMiB = program.peakMiB();
    return true;
}

bool readWithBoost(const Home& home, Measure& measure)
{
    const std::string log = ScratchDir().filePath(QStringLiteral("boost.log")).toStdString();
    RunningProgram program({BOOST_READ_PROGRAM, {home.dataFile.toStdString()}, {}, "/dev/null", log});
    if (!program.Finish())
        return false;
    measure.seconds = program.seconds();
    measure.peakMiB = PrintedPeakMiB(log);
    return true;
}

void BM_StartProgram(benchmark::State& state)
{
    const Home& home = homeWith(static_cast<int>(state.range(0)));
    const Home& empty = homeWith(0);
    Measure total;
    Measure boostTotal;
    double emptySeconds = 0;
    for (auto _ : state) {
        Measure ours;
        Measure boost;
        Measure emptyStart;
        if (!startProgram(home, ours) || !readWithBoost(home, boost) || !startProgram(empty, emptyStart)) {
            state.SkipWithError("a measured process failed");
            return;
        }
        state.SetIterationTime(ours.seconds);
        total.seconds += ours.seconds;
        total.peakMiB += ours.peakMiB;
        boostTotal.seconds += boost.seconds;
        boostTotal.peakMiB += boost.peakMiB;
        emptySeconds += emptyStart.seconds;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["boost_ms"] = 1000 * boostTotal.seconds / runs;
    state.counters["speedup"] = boostTotal.seconds / total.seconds;
    state.counters["peak_MiB"] = total.peakMiB / runs;
    state.counters["boost_peak_MiB"] = boostTotal.peakMiB / runs;
    state.counters["empty_book_ms"] = 1000 * emptySeconds / runs;
}
BENCHMARK(BM_StartProgram)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
