// Benchmarks whose every measured run is a first run in a fresh process.
#pragma once

// The benchmark program starts itself again for each measured run, with the
// run it is to make named in its environment; that process makes its state
// (a window over its book, say), times the one piece of work, prints what it
// measured and ends. So each side of a comparison, ours and the peer's, is
// measured as a user meets it: the first time, in a process of its own, with
// nothing warmed by the runs before.

#include "ChildProcess.h"

#include <QDir>
#include <QString>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// One side of a comparison: makes its state and hands back the work to time,
// which answers a number to compare with the other side's (0 when nothing is
// compared).
using TimedWork = std::function<std::uint64_t()>;
using Side = std::function<TimedWork()>;

namespace FirstRunsDetail {

constexpr const char* RunVariable = "QUARVEL_BENCH_RUN";

// "name side arg..." of a run.
inline std::string RunText(const char* name, size_t side, const benchmark::State& state, int argCount)
{
    std::ostringstream text;
    text << name << ' ' << side;
    for (int i = 0; i < argCount; ++i)
        text << ' ' << state.range(i);
    return text.str();
}

// In the started process: the side asked for, made and timed; never returns.
[[noreturn]] inline void MeasureAndExit(const Side& side)
{
    const TimedWork work = side();
    std::ofstream("/proc/self/clear_refs") << "5";
    const long baseKiB = StatusKiB("self", "VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t check = work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peakKiB = StatusKiB("self", "VmHWM:") - baseKiB;
    std::printf("first_run %.9f %ld %llu\n", seconds, peakKiB, static_cast<unsigned long long>(check));
    std::fflush(stdout);
    ::_exit(0); // what the run made goes with the process, unfreed
}

// Starts this program again for one run and reads what it measured.
inline bool RunFresh(const std::string& run, const char* name, Measure& measure)
{
    const std::string output
        = QDir::temp().filePath(QStringLiteral("quarvel-bench-%1.txt").arg(::getpid())).toStdString();
    RunningProgram program({"/proc/self/exe",
                            {std::string("--benchmark_filter=^") + name + "(/|$)"},
                            {std::string(RunVariable) + '=' + run},
                            "/dev/null",
                            output});
    const bool finished = program.Finish();
    std::ifstream lines(output);
    std::string word;
    bool found = false;
    while (lines >> word) {
        if (word == "first_run") {
            long peakKiB = 0;
            unsigned long long check = 0;
            lines >> measure.seconds >> peakKiB >> check;
            measure.peakMiB = static_cast<double>(peakKiB) / 1024.0;
            measure.check = check;
            found = true;
        }
    }
    std::remove(output.c_str());
    return finished && found;
}

} // namespace FirstRunsDetail

// Measures `sides` (ours first, then peers) over `state`'s iterations, each
// run of each side a fresh process; ours is the iteration time, each peer is
// reported as peer_ms (peer2_ms, ...) with the speed-up (a peer's time over
// ours), and every side's peak. `argCount` of the state's arguments tell the
// runs apart. Sides that answer a number must all answer the same.
inline void FirstRuns(benchmark::State& state, const char* name, int argCount, const std::vector<Side>& sides)
{
    using namespace FirstRunsDetail;
    if (const char* asked = std::getenv(RunVariable)) {
        for (size_t side = 0; side < sides.size(); ++side) {
            if (RunText(name, side, state, argCount) == asked)
                MeasureAndExit(sides[side]);
        }
        state.SkipWithError("not the run asked for");
        return;
    }
    std::vector<Measure> totals(sides.size());
    for (auto _ : state) {
        std::vector<Measure> runs(sides.size());
        for (size_t side = 0; side < sides.size(); ++side) {
            if (!RunFresh(RunText(name, side, state, argCount), name, runs[side])) {
                state.SkipWithError("a measured run failed");
                return;
            }
            if (runs[side].check != runs[0].check) {
                state.SkipWithError("the sides found different things");
                return;
            }
            totals[side].seconds += runs[side].seconds;
            totals[side].peakMiB += runs[side].peakMiB;
        }
        state.SetIterationTime(runs[0].seconds);
    }
    const double count = static_cast<double>(state.iterations());
    state.counters["peak_MiB"] = totals[0].peakMiB / count;
    for (size_t side = 1; side < sides.size(); ++side) {
        const std::string peer = side == 1 ? "peer" : "peer" + std::to_string(side);
        state.counters[peer + "_ms"] = 1000 * totals[side].seconds / count;
        state.counters[peer + "_speedup"] = totals[side].seconds / totals[0].seconds;
        state.counters[peer + "_peak_MiB"] = totals[side].peakMiB / count;
    }
}
