// The Chrome bookmarks reader and both exports over generated books of 10k and
// 100k URL items. The reader stands beside two peers measured in the same run
// on the same file: a bare parse of the JSON (the floor any reader pays) and
// Qt's own JSON document. The shortcut export is measured writing new files
// and updating files that exist, as a second export into the same folder does.

#include "ImportInputs.h"
#include "ScratchDir.h"
#include "common/BookGenerator.h"
#include "core/exchange/ChromeImport.h"
#include "core/exchange/Export.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <rapidjson/document.h>

namespace {

struct BookDeleter
{
    void operator()(URLBOOK_T* book) const
    {
        FreeFolders(*book);
        delete book;
    }
};
using Book = std::unique_ptr<URLBOOK_T, BookDeleter>;

// One generated book per size, made once.
const URLBOOK_T& BookOf(int items)
{
    static std::map<int, Book> books;
    Book& book = books[items];
    if (!book)
        book.reset(GenerateBook(items, 20240601u + static_cast<unsigned>(items)));
    return *book;
}

// The book as Chrome would keep it, written once per size.
QString ChromeFileOf(int items)
{
    const QString path = ScratchDir().filePath(QStringLiteral("Bookmarks-%1").arg(items));
    if (!QFile::exists(path))
        WriteChromeInput(BookOf(items), path);
    return path;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SetFileCounters(benchmark::State& state, const QString& path)
{
    const auto bytes = static_cast<int64_t>(QFileInfo(path).size());
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["file_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void BM_ReadChromeBookmarks(benchmark::State& state)
{
    const QString path = ChromeFileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        URLFOLDER_T root;
        ReadChromeBookmarks(path, &root);
        state.PauseTiming();
        FreeFolderContents(&root);
        state.ResumeTiming();
    }
    SetFileCounters(state, path);
}

// The floor: the file read and parsed in place, nothing built from it.
void BM_ChromePeerBareParse(benchmark::State& state)
{
    const QString path = ChromeFileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QByteArray bytes = FileBytes(path);
        rapidjson::Document document;
        document.ParseInsitu<rapidjson::kParseIterativeFlag>(bytes.data());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    SetFileCounters(state, path);
}

void BM_ChromePeerQtJson(benchmark::State& state)
{
    const QString path = ChromeFileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(FileBytes(path));
        benchmark::DoNotOptimize(document.isObject());
    }
    SetFileCounters(state, path);
}

QString FreshFolder()
{
    static int count = 0;
    const QString path = ScratchDir().filePath(QStringLiteral("out-%1").arg(++count));
    QDir().mkpath(path);
    return path;
}

void BM_WriteShortcutFiles(benchmark::State& state)
{
    const EXPORTFOLDER_LIST folders = ExportFoldersOf(BookOf(static_cast<int>(state.range(0))).lstFolders);
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = FreshFolder();
        state.ResumeTiming();
        WriteShortcutFiles(folder, folders);
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UpdateShortcutFiles(benchmark::State& state)
{
    const EXPORTFOLDER_LIST folders = ExportFoldersOf(BookOf(static_cast<int>(state.range(0))).lstFolders);
    const QString folder = FreshFolder();
    WriteShortcutFiles(folder, folders);
    for (auto _ : state)
        WriteShortcutFiles(folder, folders);
    QDir(folder).removeRecursively();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WriteBookmarkHTML(benchmark::State& state)
{
    const EXPORTFOLDER_LIST folders = ExportFoldersOf(BookOf(static_cast<int>(state.range(0))).lstFolders);
    const QString folder = FreshFolder();
    for (auto _ : state)
        WriteBookmarkHTML(folder, folders);
    SetFileCounters(state, folder + QStringLiteral("/Quarvel_Bookmarks.html"));
}

} // namespace

BENCHMARK(BM_ReadChromeBookmarks)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChromePeerBareParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChromePeerQtJson)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBookmarkHTML)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteShortcutFiles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_UpdateShortcutFiles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
