// The search and the duplicate search over generated books of 10k, 100k and
// 1M items: the matching and grouping alone, and through the main window
// (tree walk and results rows) for 100k items.

#include "common/BookGenerator.h"
#include "mainwindow/MainFrm.h"
#include "platform/CodePage.h"
#include "store/Search.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr unsigned kSeed = 11;
const QString kSearchText = QStringLiteral("python");

// One generated book per size for the whole run. Every tenth item takes the
// address of the item before it with another prefix and a trailing slash, so
// about a fifth of the items have a duplicate.
URLBOOK_T& book(int items)
{
    static std::map<int, std::unique_ptr<URLBOOK_T>> books;
    std::unique_ptr<URLBOOK_T>& entry = books[items];
    if (!entry) {
        entry.reset(GenerateBook(items, kSeed));
        std::vector<URLFOLDER_T*> pending(entry->lstFolders.begin(), entry->lstFolders.end());
        int count = 0;
        std::string previous;
        while (!pending.empty()) {
            URLFOLDER_T* folder = pending.back();
            pending.pop_back();
            for (URLITEM_T* item : folder->lstItems) {
                if (++count % 10 == 0 && previous.starts_with("https://www."))
                    item->strAddress = "http://" + previous.substr(12) + "/";
                previous = item->strAddress;
            }
            pending.insert(pending.end(), folder->lstFolders.begin(), folder->lstFolders.end());
        }
    }
    return *entry;
}

// Every item with the path of its folder, in book order.
std::vector<URLDUP_T> bookEntries(const URLBOOK_T& book)
{
    std::vector<URLDUP_T> entries;
    std::vector<std::pair<const URLFOLDER_T*, QString>> pending;
    for (const URLFOLDER_T* root : book.lstFolders)
        pending.emplace_back(root, QLatin1Char('\\') + FromAnsi(root->strName));
    while (!pending.empty()) {
        auto [folder, path] = pending.back();
        pending.pop_back();
        for (URLITEM_T* item : folder->lstItems)
            entries.push_back({item, path});
        for (const URLFOLDER_T* sub : folder->lstFolders)
            pending.emplace_back(sub, path + QLatin1Char('\\') + FromAnsi(sub->strName));
    }
    return entries;
}

// Benchmark argument 1: 0 for the plain C locale, 1 for en_US.
void useLocale(const benchmark::State& state)
{
    QLocale::setDefault(state.range(1) ? QLocale(QStringLiteral("en_US")) : QLocale::c());
}

void BM_TextSearch(benchmark::State& state)
{
    useLocale(state);
    const std::vector<URLDUP_T> entries = bookEntries(book(static_cast<int>(state.range(0))));
    size_t found = 0;
    for (auto _ : state) {
        const TextSearch search(kSearchText, {});
        found = 0;
        for (const URLDUP_T& entry : entries)
            found += search.Matches(*entry.pItem) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(entries.size()));
}

void BM_DuplicateSearch(benchmark::State& state)
{
    useLocale(state);
    const std::vector<URLDUP_T> entries = bookEntries(book(static_cast<int>(state.range(0))));
    size_t listed = 0;
    for (auto _ : state) {
        listed = ListDuplicates(entries).size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = static_cast<double>(listed);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(entries.size()));
}

void bookSizes(benchmark::internal::Benchmark* bench)
{
    for (const int locale : {0, 1}) {
        for (const int items : {10000, 100000, 1000000})
            bench->Args({items, locale});
    }
}
BENCHMARK(BM_TextSearch)->Apply(bookSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuplicateSearch)->Apply(bookSizes)->Unit(benchmark::kMillisecond);

// The window's searches over a book it borrows: the tree walk, the matching
// and the results rows. Argument 0: 0 for the text search, 1 for duplicates.
void BM_WindowSearch(benchmark::State& state)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    auto frm = std::make_unique<TfrmMain>();
    frm->m_book.lstFolders = book(100000).lstFolders;
    frm->BuildFolderTree();
    frm->ShowAsCreated();
    QCoreApplication::processEvents();
    // A text in every address: every item gets a row.
    frm->m_edtFind->setText(QStringLiteral("example.com"));
    for (auto _ : state) {
        if (state.range(0) == 0)
            frm->m_btnSearchClick();
        else
            frm->m_muiSearchDupClick();
        QCoreApplication::processEvents(); // the repaint
    }
    state.counters["rows"] = frm->m_lvFind->topLevelItemCount();
    frm->m_lvFind->clear();
    frm->m_tvFolder->clear();
    frm->m_book.lstFolders.clear();
}
BENCHMARK(BM_WindowSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
