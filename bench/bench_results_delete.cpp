// Deleting every row of the search results through the main window, as a
// user does it: a generated book (its rows spread over thousands of
// folders) read from its data file at the window's start, a text search or
// a duplicate search run, all results selected, Delete answered Yes, timed
// until the window has repainted. Each measured run is a first run in a
// process of its own (FirstRuns.h).

#include "FirstRuns.h"
#include "WindowRuns.h"
#include "common/BookGenerator.h"
#include "gui/platform/Prompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each fifth item's title carries it: the text search's hits.
const std::string kSearchedWord = "quokka";
constexpr int kEvery = 5;

// A generated book of `items` items in which each fifth item is found by
// the text search and each tenth shares its address with an item a hundred
// thousand places before it, in another folder: the duplicates.
URLBOOK_T* bookForResults(int items)
{
    URLBOOK_T* book = GenerateBook(items, 7);
    std::vector<URLITEM_T*> all;
    std::vector<URLFOLDER_T*> pending(book->lstFolders.begin(), book->lstFolders.end());
    while (!pending.empty()) {
        URLFOLDER_T* folder = pending.back();
        pending.pop_back();
        all.insert(all.end(), folder->lstItems.begin(), folder->lstItems.end());
        pending.insert(pending.end(), folder->lstFolders.begin(), folder->lstFolders.end());
    }
    const size_t apart = std::min<size_t>(100000, all.size() / 2);
    for (size_t i = 0; i < all.size(); ++i) {
        if (i % kEvery == 0)
            all[i]->strTitle = std::string(all[i]->strTitle) + " " + kSearchedWord;
        if (i % (2 * kEvery) == 1 && i >= apart)
            all[i]->strAddress = std::string(all[i - apart]->strAddress);
    }
    return book;
}

void textSearch(const TfrmMain& frm)
{
    control<QLineEdit>(frm, "m_edtFind")->setText(QString::fromStdString(kSearchedWord));
    control<QPushButton>(frm, "m_btnSearch")->click();
}

void duplicateSearch(const TfrmMain& frm)
{
    trigger(frm, "m_muiSearchDup");
}

// A window over a book of `state.range(0)` items with every result of
// `search` selected; the timed work is the delete, answered Yes, and the
// repaint after it. A run that finds nothing to delete, or leaves rows,
// ends without a measure, which FirstRuns reports as a failed run.
void deleteAllResults(benchmark::State& state, const char* name, void (*search)(const TfrmMain&))
{
    const Side ours = [&state, search] {
        const URLBOOK_T* book = bookForResults(static_cast<int>(state.range(0))); // kept to the run's end
        TfrmMain* frm = windowOver(book->lstFolders);
        search(*frm);
        QCoreApplication::processEvents();
        QTreeView* results = view(*frm, "m_lvFind");
        const int rows = results->model()->rowCount();
        results->setFocus();
        results->selectAll();
        Prompts::StartScript();
        Prompts::QueueAnswer(MsgResult::Yes);
        return [frm, results, rows] {
            trigger(*frm, "m_muiDelete");
            QCoreApplication::processEvents(); // the one repaint
            if (rows == 0 || results->model()->rowCount() != 0)
                std::_Exit(EXIT_FAILURE);
            return static_cast<std::uint64_t>(rows);
        };
    };
    FirstRuns(state, name, 1, {ours});
}

void BM_DeleteAllDuplicateResults(benchmark::State& state)
{
    deleteAllResults(state, "BM_DeleteAllDuplicateResults", duplicateSearch);
}

void BM_DeleteAllSearchResults(benchmark::State& state)
{
    deleteAllResults(state, "BM_DeleteAllSearchResults", textSearch);
}

void bookSizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(100000)->Arg(1000000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DeleteAllDuplicateResults)->Apply(bookSizes);
BENCHMARK(BM_DeleteAllSearchResults)->Apply(bookSizes);

} // namespace
