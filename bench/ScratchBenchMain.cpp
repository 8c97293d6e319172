// The main of the benchmarks that write files: one temporary folder for the
// whole run, handed out by ScratchDir().

#include "ScratchDir.h"

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* g_dir = nullptr;

} // namespace

QTemporaryDir& ScratchDir()
{
    return *g_dir;
}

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
