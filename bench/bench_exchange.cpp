// The Chrome bookmarks reader and both exports over generated books of 10k and
// 100k URL items. The reader stands beside two peers measured in the same run
// on the same file: a bare parse of the JSON (the floor any reader pays) and
// Qt's own JSON document. The shortcut export is measured writing new files
// and updating files that exist, as a second export into the same folder does.

#include "common/BookGenerator.h"
#include "exchange/ChromeImport.h"
#include "exchange/Export.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

QTemporaryDir* g_dir = nullptr;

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

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void WriteText(JsonWriter& json, const std::string& text)
{
    json.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void WriteChromeFolder(JsonWriter& json, const URLFOLDER_T& folder)
{
    json.StartObject();
    json.Key("children");
    json.StartArray();
    for (const URLFOLDER_T* sub : folder.lstFolders)
        WriteChromeFolder(json, *sub);
    for (const URLITEM_T* item : folder.lstItems) {
        json.StartObject();
        json.Key("date_added");
        json.String("13312345678901234");
        json.Key("name");
        WriteText(json, item->strTitle);
        json.Key("type");
        json.String("url");
        json.Key("url");
        WriteText(json, item->strAddress);
        json.EndObject();
    }
    json.EndArray();
    json.Key("name");
    WriteText(json, folder.strName);
    json.Key("type");
    json.String("folder");
    json.EndObject();
}

// The book as Chrome would keep it: its root folders in the bookmark bar.
QString ChromeFileOf(int items)
{
    const QString path = g_dir->filePath(QStringLiteral("Bookmarks-%1").arg(items));
    if (QFile::exists(path))
        return path;
    URLFOLDER_T bar;
    bar.strName = "Bookmarks bar";
    bar.lstFolders = BookOf(items).lstFolders;
    rapidjson::StringBuffer text;
    JsonWriter json(text);
    json.StartObject();
    json.Key("roots");
    json.StartObject();
    json.Key("bookmark_bar");
    WriteChromeFolder(json, bar);
    for (const char* key : {"other", "synced"}) {
        json.Key(key);
        WriteChromeFolder(json, URLFOLDER_T {key, {}, {}});
    }
    json.EndObject();
    json.Key("version");
    json.Int(1);
    json.EndObject();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.GetString(), static_cast<qint64>(text.GetSize())) < 0)
        qFatal("cannot write %s", qPrintable(path));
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
    const QString path = g_dir->filePath(QStringLiteral("out-%1").arg(++count));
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

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
