// The bookmark HTML and Firefox places readers over inputs written from
// generated books of 10k and 100k URL items. Beside each reader runs its
// floor, measured in the same run: a plain read of the HTML file's bytes, and
// the places query alone (rows fetched, no folders built). The ratio counters
// say how far each reader stands above its floor.

#include "common/BookGenerator.h"
#include "exchange/Export.h"
#include "exchange/FirefoxImport.h"
#include "exchange/HtmlImport.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <map>
#include <sqlite3.h>

namespace {

QTemporaryDir* g_dir = nullptr;

struct Inputs
{
    QString html;
    QString places;
};

// The places database of `book`: folder rows below "1", bookmark rows with
// their places, ids given in book order.
void writePlaces(const QString& path, const URLBOOK_T& book)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR);"
                 "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER,"
                 " parent INTEGER, title LONGVARCHAR); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* place = nullptr;
    sqlite3_stmt* mark = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO moz_places VALUES (?, ?)", -1, &place, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO moz_bookmarks VALUES (?, ?, ?, ?, ?)", -1, &mark, nullptr);
    int nextId = 2;
    auto addRow = [&](int type, int fk, int parent, const std::string& title) {
        const int id = nextId++;
        const QByteArray utf8 = FromAnsi(title).toUtf8();
        sqlite3_bind_int(mark, 1, id);
        sqlite3_bind_int(mark, 2, type);
        fk ? sqlite3_bind_int(mark, 3, fk) : sqlite3_bind_null(mark, 3);
        sqlite3_bind_int(mark, 4, parent);
        sqlite3_bind_text(mark, 5, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_step(mark);
        sqlite3_reset(mark);
        return id;
    };
    std::function<void(const URLFOLDER_T*, int)> addFolder = [&](const URLFOLDER_T* folder, int parent) {
        const int id = addRow(2, 0, parent, folder->strName);
        for (const URLFOLDER_T* sub : folder->lstFolders)
            addFolder(sub, id);
        for (const URLITEM_T* item : folder->lstItems) {
            const QByteArray url = FromAnsi(item->strAddress).toUtf8();
            const int placeId = nextId;
            sqlite3_bind_int(place, 1, placeId);
            sqlite3_bind_text(place, 2, url.constData(), int(url.size()), SQLITE_TRANSIENT);
            sqlite3_step(place);
            sqlite3_reset(place);
            addRow(1, placeId, id, item->strTitle);
        }
    };
    for (const URLFOLDER_T* root : book.lstFolders)
        addFolder(root, 1);
    sqlite3_finalize(place);
    sqlite3_finalize(mark);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

const Inputs& inputsFor(int items)
{
    static std::map<int, Inputs> inputs;
    auto found = inputs.find(items);
    if (found != inputs.end())
        return found->second;
    URLBOOK_T* book = GenerateBook(items, 11);
    const QString folder = g_dir->filePath(QString::number(items));
    QDir().mkpath(folder);
    WriteBookmarkHTML(folder, ExportFoldersOf(book->lstFolders));
    Inputs made {folder + QStringLiteral("/Quarvel_Bookmarks.html"),
                 folder + QStringLiteral("/places.sqlite")};
    writePlaces(made.places, *book);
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

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
