// The three imports as whole processes against buku (Debian's buku), on the
// same generated files of 10k, 100k and 1M bookmarks: a bookmark HTML file,
// Chrome's bookmarks JSON and a Firefox places database.
//
// Ours is bench_import_program: it reads the file into a new root folder and
// writes the book as a data file, as buku stores what it reads in its
// database; the same read alone is reported beside it. buku runs with a home
// of its own and an empty database each time, no prompts (--tacit, and
// answers waiting on its input): "-i" for the HTML file, its browser
// auto-import "--ai" for Chrome's file and the places database, which it
// finds where Chrome and Firefox keep them in that home. Every run is a fresh
// process; peaks are read from /proc while it runs (ours prints its own).
// run_import_peer.sh installs buku when it is missing.

#include "ChildProcess.h"
#include "ImportInputs.h"
#include "ScratchDir.h"
#include "common/BookGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>

namespace {

const char* const kBuku = "/usr/bin/buku";

enum Kind
{
    Html,
    Chrome,
    Places
};

const char* const kKindNames[] = {"html", "chrome", "places"};

// The inputs of one size, each in a home laid out as its browser keeps it.
struct Inputs
{
    QString root;
    QString html;
    QString chromeHome;
    QString placesHome;

    QString fileOf(Kind kind) const
    {
        switch (kind) {
        case Html:
            return html;
        case Chrome:
            return chromeHome + QStringLiteral("/.config/google-chrome/Default/Bookmarks");
        case Places:
            break;
        }
        return placesHome + QStringLiteral("/.mozilla/firefox/profile/places.sqlite");
    }
};

const Inputs& inputsFor(int items)
{
    static std::map<int, Inputs> inputs;
    auto found = inputs.find(items);
    if (found != inputs.end())
        return found->second;
    Inputs made;
    made.root = ScratchDir().filePath(QString::number(items));
    made.chromeHome = made.root + QStringLiteral("/chrome-home");
    made.placesHome = made.root + QStringLiteral("/places-home");
    QDir().mkpath(made.chromeHome + QStringLiteral("/.config/google-chrome/Default"));
    QDir().mkpath(made.placesHome + QStringLiteral("/.mozilla/firefox/profile"));
    QFile profiles(made.placesHome + QStringLiteral("/.mozilla/firefox/profiles.ini"));
    if (!profiles.open(QIODevice::WriteOnly)
        || profiles.write("[Profile0]\nName=default\nIsRelative=1\nPath=profile\nDefault=1\n") < 0)
        qFatal("cannot write profiles.ini");
    profiles.close();
    // Written by a child, so that this process never holds a book.
    Measure unused;
    InChild([] { return 0; },
            [&](int) {
                const URLBOOK_T* book = GenerateBook(items, 11);
                WriteHtmlInput(*book, made.root);
                WriteChromeInput(*book, made.fileOf(Chrome));
                WritePlacesInput(*book, made.fileOf(Places));
            },
            unused);
    made.html = made.root + QStringLiteral("/Quarvel_Bookmarks.html");
    return inputs.emplace(items, made).first->second;
}

std::string freshPath(const char* name)
{
    static int count = 0;
    return ScratchDir().filePath(QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(++count)).toStdString();
}

bool runOurs(Kind kind, const Inputs& inputs, bool save, Measure& measure)
{
    const std::string log = freshPath("ours.log");
    std::vector<std::string> arguments {kKindNames[kind], inputs.fileOf(kind).toStdString()};
    if (save)
        arguments.push_back(freshPath("Record.QVL"));
    RunningProgram program({IMPORT_PROGRAM, arguments, {}, "/dev/null", log});
    if (!program.Finish())
        return false;
    measure.seconds = program.seconds();
    measure.peakMiB = PrintedPeakMiB(log);
    return true;
}

// Answers for any prompt buku might still show.
std::string answersFile()
{
    static const std::string path = [] {
        const std::string made = freshPath("answers");
        QFile file(QString::fromStdString(made));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray("y\n").repeated(100)) < 0)
            qFatal("cannot write the answers");
        return made;
    }();
    return path;
}

bool runBuku(Kind kind, const Inputs& inputs, Measure& measure)
{
    const std::string data = freshPath("buku-data");
    QDir().mkpath(QString::fromStdString(data));
    const QString home = kind == Chrome ? inputs.chromeHome
        : kind == Places                ? inputs.placesHome
                                        : inputs.root;
    std::vector<std::string> arguments {"--nostdin", "--tacit"};
    if (kind == Html)
        arguments.insert(arguments.end(), {"-i", inputs.html.toStdString()});
    else
        arguments.push_back("--ai");
    RunningProgram program({kBuku,
                            arguments,
                            {"HOME=" + home.toStdString(), "XDG_DATA_HOME=" + data},
                            answersFile(),
                            data + ".log"});
    if (!program.Finish())
        return false;
    measure.seconds = program.seconds();
    measure.peakMiB = program.peakMiB();
    // buku reports what it cannot read and goes on: check that it stored them.
    return QFileInfo(QString::fromStdString(data + "/buku/bookmarks.db")).size() > 0;
}

void BM_ImportProcess(benchmark::State& state)
{
    if (!QFile::exists(QLatin1String(kBuku))) {
        state.SkipWithError("buku is not installed: run bench/run_import_peer.sh");
        return;
    }
    const auto kind = static_cast<Kind>(state.range(0));
    const Inputs& inputs = inputsFor(static_cast<int>(state.range(1)));
    Measure ours;
    Measure readOnly;
    Measure buku;
    for (auto _ : state) {
        Measure oursRun;
        Measure readRun;
        Measure bukuRun;
        if (!runOurs(kind, inputs, true, oursRun) || !runOurs(kind, inputs, false, readRun)
            || !runBuku(kind, inputs, bukuRun)) {
            state.SkipWithError("a measured process failed");
            return;
        }
        state.SetIterationTime(oursRun.seconds);
        ours.seconds += oursRun.seconds;
        ours.peakMiB += oursRun.peakMiB;
        readOnly.seconds += readRun.seconds;
        buku.seconds += bukuRun.seconds;
        buku.peakMiB += bukuRun.peakMiB;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["read_only_ms"] = 1000 * readOnly.seconds / runs;
    state.counters["buku_ms"] = 1000 * buku.seconds / runs;
    state.counters["speedup"] = buku.seconds / ours.seconds;
    state.counters["peak_MiB"] = ours.peakMiB / runs;
    state.counters["buku_peak_MiB"] = buku.peakMiB / runs;
}

// buku takes minutes for a million: one run of each there.
void kindsAndSizes(benchmark::internal::Benchmark* bench, std::initializer_list<int> sizes)
{
    for (const int kind : {Html, Chrome, Places}) {
        for (const int items : sizes)
            bench->Args({kind, items});
    }
    bench->ArgNames({"kind", "items"})->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ImportProcess)
    ->Apply([](benchmark::internal::Benchmark* bench) {
        kindsAndSizes(bench, {10000, 100000});
    })
    ->Iterations(3);
BENCHMARK(BM_ImportProcess)
    ->Apply([](benchmark::internal::Benchmark* bench) { kindsAndSizes(bench, {1000000}); })
    ->Iterations(1);

} // namespace
