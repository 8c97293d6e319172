// Writing and reading the data file over generated books of 10k, 100k and 1M
// URL items, beside Boost's text archive on the same book in the same run.
//
// Every measurement runs in a child process forked from this lean parent, so
// each is a first run on a fresh heap, and its peak memory is its own: the
// growth of the child's peak resident set over its size just before the
// measured work. Reported per size: our time (the benchmark's time), Boost's
// time, the speed-up, both peaks and their ratio, and for reads the time of a
// plain read of the file.

#include "ChildProcess.h"
#include "CrLfBuffers.h"
#include "common/BookGenerator.h"
#include "common/BoostBookSerialization.h"
#include "store/DataFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <map>

namespace {

QTemporaryDir* g_dir = nullptr;

std::string filePath(const std::string& name)
{
    return g_dir->filePath(QString::fromStdString(name)).toStdString();
}

constexpr unsigned kSeed = 7;

// The data file of a generated book, written once per size by a child, so
// this process never holds the book.
std::string bookFile(int items)
{
    static std::map<int, std::string> files;
    auto found = files.find(items);
    if (found != files.end())
        return found->second;
    const std::string path = filePath("book" + std::to_string(items) + ".QVL");
    Measure unused;
    InChild([] { return 0; },
            [&](int) {
                std::unique_ptr<URLBOOK_T, BookDeleter> book(GenerateBook(items, kSeed));
                WriteDataFile(QString::fromStdString(path), *book);
            },
            unused);
    return files[items] = path;
}

struct Totals
{
    Measure ours;
    Measure boost;
    double plainReadSeconds = 0;

    void add(const Measure& ourRun, const Measure& boostRun)
    {
        ours.seconds += ourRun.seconds;
        ours.peakMiB += ourRun.peakMiB;
        boost.seconds += boostRun.seconds;
        boost.peakMiB += boostRun.peakMiB;
    }

    void report(benchmark::State& state, bool withPlainRead) const
    {
        const double runs = static_cast<double>(state.iterations());
        state.counters["boost_ms"] = 1000 * boost.seconds / runs;
        state.counters["speedup"] = boost.seconds / ours.seconds;
        state.counters["peak_MiB"] = ours.peakMiB / runs;
        state.counters["boost_peak_MiB"] = boost.peakMiB / runs;
        state.counters["peak_ratio"] = ours.peakMiB / boost.peakMiB;
        if (withPlainRead)
            state.counters["plain_read_ms"] = 1000 * plainReadSeconds / runs;
    }
};

URLBOOK_T* generate(int items)
{
    return GenerateBook(items, kSeed);
}

void BM_ReadDataFile(benchmark::State& state)
{
    const std::string path = bookFile(static_cast<int>(state.range(0)));
    const auto noSetUp = [] {
        return 0;
    };
    Totals totals;
    for (auto _ : state) {
        Measure ours;
        Measure boost;
        Measure plain;
        const bool done
            = InChild(
                  noSetUp, [&](int) { ReadDataFile(QString::fromStdString(path)).release(); }, ours)
            && InChild(
                  noSetUp,
                  [&](int) {
                      CrLfReadBuffer buffer(path);
                      std::istream stream(&buffer);
                      auto* book = new URLBOOK_T;
                      boost::archive::text_iarchive archive(stream);
                      archive >> *book;
                  },
                  boost)
            && InChild(
                  noSetUp,
                  [&](int) {
                      std::vector<char> buffer(1 << 18);
                      const int fd = ::open(path.c_str(), O_RDONLY);
                      while (::read(fd, buffer.data(), buffer.size()) > 0) { }
                      ::close(fd);
                  },
                  plain);
        if (!done) {
            state.SkipWithError("a measuring child failed");
            return;
        }
        state.SetIterationTime(ours.seconds);
        totals.add(ours, boost);
        totals.plainReadSeconds += plain.seconds;
    }
    totals.report(state, true);
}

void BM_WriteDataFile(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    const std::string path = filePath("written.QVL");
    const auto setUp = [items] {
        return generate(items);
    };
    Totals totals;
    for (auto _ : state) {
        Measure ours;
        Measure boost;
        const bool done
            = InChild(
                  setUp, [&](URLBOOK_T* book) { WriteDataFile(QString::fromStdString(path), *book); }, ours)
            && InChild(
                  setUp,
                  [&](URLBOOK_T* book) {
                      CrLfWriteBuffer buffer(path);
                      std::ostream stream(&buffer);
                      boost::archive::text_oarchive archive(stream);
                      archive << *static_cast<const URLBOOK_T*>(book);
                  },
                  boost);
        if (!done) {
            state.SkipWithError("a measuring child failed");
            return;
        }
        state.SetIterationTime(ours.seconds);
        totals.add(ours, boost);
    }
    totals.report(state, false);
}

BENCHMARK(BM_ReadDataFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDataFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
