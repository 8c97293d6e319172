// The memory of a long session: a large bookmark file imported, searched,
// its duplicates deleted and then its root, thirty times over. What an
// import made must go back once it is deleted, or the program grows with
// every round.
//
// The session's book is a generated book of 100k items read from its data
// file; the bookmark HTML file imported is that book exported, so each
// imported item has a duplicate in the book. A round: the file imported
// under a new root folder (as the import dialog does, through the book's
// editor), a text search over every item, the duplicate search, every
// listed item but the first of its run deleted (the book's own come first,
// so the imported copies go), then the imported root deleted with what is
// left in it. Reported: the process's resident memory after the second and
// after the last round, and their ratio (wanted: 1.3 at most), and the time
// of a round.

#include "ChildProcess.h"
#include "ImportInputs.h"
#include "ScratchDir.h"
#include "core/exchange/HtmlImport.h"
#include "core/store/BookEditor.h"
#include "core/store/DataFile.h"
#include "core/store/DuplicateSearch.h"
#include "core/store/TextSearch.h"

#include <QSet>

#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <vector>

namespace {

constexpr int kItems = 100000;
constexpr int kRounds = 30;

double residentMiB()
{
    return static_cast<double>(StatusKiB("self", "VmRSS:")) / 1024.0;
}

// Every item of the book with the folder holding it, in book order.
struct BookItems
{
    std::vector<URLDUP_T> entries;
    std::vector<URLFOLDER_T*> folders;
    URLITEM_LIST items;
};

BookItems itemsOf(const URLBOOK_T& book)
{
    BookItems all;
    std::vector<std::pair<URLFOLDER_T*, QString>> pending;
    for (auto it = book.lstFolders.rbegin(); it != book.lstFolders.rend(); ++it)
        pending.emplace_back(*it, QStringLiteral("\\"));
    while (!pending.empty()) {
        auto [folder, path] = pending.back();
        pending.pop_back();
        const QString folderPath = path + QString::fromStdString(folder->strName);
        for (URLITEM_T* item : folder->lstItems) {
            all.entries.push_back({item, folderPath});
            all.folders.push_back(folder);
            all.items.push_back(item);
        }
        for (auto it = folder->lstFolders.rbegin(); it != folder->lstFolders.rend(); ++it)
            pending.emplace_back(*it, folderPath + QStringLiteral("\\"));
    }
    return all;
}

// Deletes every listed duplicate but the first of its run, folder by folder.
void deleteDuplicates(BookEditor& editor)
{
    const BookItems all = itemsOf(editor.Book());
    const std::vector<const URLDUP_T*> listed = ListDuplicates(all.entries);
    std::map<URLFOLDER_T*, QSet<URLITEM_T*>> doomed;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const bool runGoesOn = i > 0 && CompareURLDup(listed[i - 1], listed[i]) == 0;
        if (!runGoesOn)
            continue;
        const auto index = static_cast<std::size_t>(listed[i] - all.entries.data());
        doomed[all.folders[index]].insert(listed[i]->pItem);
    }
    for (const auto& [folder, items] : doomed)
        editor.DeleteItems(folder, items);
}

int search(const BookEditor& editor)
{
    const BookItems all = itemsOf(editor.Book());
    int found = 0;
    TextSearch(QStringLiteral("example"), {}).ForEachMatch(all.items, [&found](size_t) { ++found; });
    return found;
}

void importRound(BookEditor& editor, const QString& html)
{
    auto* root = new URLFOLDER_T;
    root->strName = "From Quarvel_Bookmarks.html";
    ReadBookmarkHTML(html, root);
    editor.ImportRoot(root);
    benchmark::DoNotOptimize(search(editor));
    deleteDuplicates(editor);
    editor.DeleteFolder(nullptr, root);
}

void BM_ImportDeleteRounds(benchmark::State& state)
{
    const QString book = QString::fromStdString(ScratchBookFile(kItems));
    const QString html = ScratchDir().path() + QStringLiteral("/Quarvel_Bookmarks.html");
    Measure unused;
    InChild([&book] { return ReadDataFile(book).release(); },
            [&html](URLBOOK_T* read) { WriteHtmlInput(*read, ScratchDir().path()); }, unused);
    for (auto _ : state) {
        BookEditor editor;
        BookPtr read = ReadDataFile(book);
        editor.ReplaceBook(*read);
        read.reset();
        const std::size_t items = itemsOf(editor.Book()).items.size();
        double afterSecond = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int round = 1; round <= kRounds; ++round) {
            importRound(editor, html);
            if (round == 2)
                afterSecond = residentMiB();
        }
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds / kRounds);
        state.counters["rss_round2_MiB"] = afterSecond;
        state.counters["rss_round30_MiB"] = residentMiB();
        state.counters["rss_ratio"] = residentMiB() / afterSecond;
        state.counters["items_kept"] = static_cast<double>(itemsOf(editor.Book()).items.size());
        state.counters["items_read"] = static_cast<double>(items);
    }
}

BENCHMARK(BM_ImportDeleteRounds)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
