// The main of the benchmarks that write files: one temporary folder for the
// whole run, handed out by ScratchDir().

#include "ChildProcess.h"
#include "ScratchDir.h"
#include "common/BookGenerator.h"
#include "core/store/DataFile.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// This points at main's own temporary folder, so it is valid only while main runs.
QTemporaryDir* g_dir = nullptr;

} // namespace

// Only benchmarks run from main may call this; g_dir is null before main sets it.
QTemporaryDir& ScratchDir()
{
    return *g_dir;
}

std::string ScratchBookFile(int items)
{
    // Paths are cached per size, so each size is generated and written once per process.
    static std::map<int, std::string> files;
    auto found = files.find(items);
    if (found != files.end())
        return found->second;
    const std::string path = ScratchDir().filePath(QStringLiteral("book%1.QVL").arg(items)).toStdString();
    Measure unused;
    // The child generates and writes the book, and its memory ends with the child. The setup
    // returns a dummy value that the work ignores.
    InChild([] { return 0; },
            [&](int) {
                std::unique_ptr<URLBOOK_T, BookDeleter> book(GenerateBook(items, kBookSeed));
                WriteDataFile(QString::fromStdString(path), *book);
            },
            unused);
    return files[items] = path;
}

int main(int argc, char** argv)
{
    // Destroying dir at the end of main removes the folder with every file written into it.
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
