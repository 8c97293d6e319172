// The bookmark HTML and Firefox places readers over inputs written from
// generated books of 10k and 100k URL items. Beside each reader runs its
// floor, measured in the same run: a plain read of the HTML file's bytes, and
// the places query alone (rows fetched, no folders built). The ratio counters
// say how far each reader stands above its floor.

#include "ImportInputs.h"
#include "ScratchDir.h"
#include "common/BookGenerator.h"
#include "core/exchange/FirefoxImport.h"
#include "core/exchange/HtmlImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <map>

namespace {

struct Inputs
{
    QString html;
    QString places;
};

const Inputs& inputsFor(int items)
{
    static std::map<int, Inputs> inputs;
    auto found = inputs.find(items);
    if (found != inputs.end())
        return found->second;
    URLBOOK_T* book = GenerateBook(items, 11);
    const QString folder = ScratchDir().filePath(QString::number(items));
    QDir().mkpath(folder);
    Inputs made {WriteHtmlInput(*book, folder), folder + QStringLiteral("/places.sqlite")};
    WritePlacesInput(*book, made.places);
    FreeFolders(*book);
    delete book;
    return inputs.emplace(items, made).first->second;
}

// Runs `work` once per iteration and keeps its mean time per run in `seconds`.
template <typename Work>
void measure(benchmark::State& state, double& seconds, Work work)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    seconds = total / double(state.iterations());
}

std::map<int, double> g_htmlFloor;
std::map<int, double> g_placesFloor;

void BM_PlainReadHTML(benchmark::State& state)
{
    const Inputs& in = inputsFor(int(state.range(0)));
    measure(state, g_htmlFloor[int(state.range(0))], [&] {
        QFile file(in.html);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    });
    state.counters["MB"] = double(QFileInfo(in.html).size()) / 1e6;
}

void BM_ReadBookmarkHTML(benchmark::State& state)
{
    const Inputs& in = inputsFor(int(state.range(0)));
    double seconds = 0;
    measure(state, seconds, [&] {
        URLFOLDER_T root;
        ReadBookmarkHTML(in.html, &root);
        FreeFolderContents(&root);
    });
    state.counters["x_plain_read"] = seconds / g_htmlFloor[int(state.range(0))];
}

void BM_PlacesQueryOnly(benchmark::State& state)
{
    const Inputs& in = inputsFor(int(state.range(0)));
    measure(state, g_placesFloor[int(state.range(0))], [&] {
        FFBOOKMARK_LIST rows;
        ReadPlacesRows(in.places, rows);
    });
    state.counters["MB"] = double(QFileInfo(in.places).size()) / 1e6;
}

void BM_ReadPlacesDatabase(benchmark::State& state)
{
    const Inputs& in = inputsFor(int(state.range(0)));
    double seconds = 0;
    measure(state, seconds, [&] {
        URLFOLDER_T root;
        FFBOOKMARK_LIST rows;
        ReadPlacesDatabase(in.places, &root, rows);
        FreeFolderContents(&root);
    });
    state.counters["x_query"] = seconds / g_placesFloor[int(state.range(0))];
}

BENCHMARK(BM_PlainReadHTML)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadBookmarkHTML)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlacesQueryOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadPlacesDatabase)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
