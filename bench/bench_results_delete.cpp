// Deleting every row of the search results through the main window, as a
// user does it: a generated book (its rows spread over thousands of
// folders) read from its data file, a search or a duplicate search run, all
// results selected, Delete answered Yes, timed until the window has
// repainted. Each size runs once: run the program more than once and quote
// ranges.

#include "common/BookGenerator.h"
#include "core/store/DataFile.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <memory>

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
    book->strPwdHash.clear(); // no prompt at the window's start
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

// A main window started over `book` written as the data file of a work
// folder inside `home`, as the program's start makes it.
std::unique_ptr<TfrmMain> windowOver(const QTemporaryDir& home, const URLBOOK_T& book)
{
    const QString folder = home.path() + QStringLiteral("/Halvory/Quarvel");
    QDir().mkpath(folder);
    WriteDataFile(folder + QStringLiteral("/Record.QVL"), book);
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    auto frm = std::make_unique<TfrmMain>();
    frm->ShowAsCreated();
    QCoreApplication::processEvents();
    return frm;
}

template <typename Widget>
Widget* control(const TfrmMain& frm, const char* name)
{
    return frm.findChild<Widget*>(QLatin1String(name));
}

void textSearch(const TfrmMain& frm)
{
    control<QLineEdit>(frm, "m_edtFind")->setText(QString::fromStdString(kSearchedWord));
    control<QPushButton>(frm, "m_btnSearch")->click();
}

void duplicateSearch(const TfrmMain& frm)
{
    control<QAction>(frm, "m_muiSearchDup")->trigger();
}

// Runs `search` in a window over a book of `state.range(0)` items, then
// times the delete of all its results.
template <typename Search>
void deleteAllResults(benchmark::State& state, Search search)
{
    const BookPtr book(bookForResults(static_cast<int>(state.range(0))));
    Prompts::StartScript();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        auto frm = windowOver(home, *book);
        search(*frm);
        QCoreApplication::processEvents();
        QTreeView* results = control<QTreeView>(*frm, "m_lvFind");
        const int rows = results->model()->rowCount();
        results->setFocus();
        results->selectAll();
        Prompts::QueueAnswer(MsgResult::Yes);
        state.ResumeTiming();
        control<QAction>(*frm, "m_muiDelete")->trigger();
        QCoreApplication::processEvents(); // the one repaint
        state.PauseTiming();
        state.counters["rows"] = rows;
        if (rows == 0 || results->model()->rowCount() != 0)
            state.SkipWithError("no rows found, or rows left");
        frm.reset();
        state.ResumeTiming();
    }
    Prompts::StopScript();
}

void BM_DeleteAllDuplicateResults(benchmark::State& state)
{
    deleteAllResults(state, duplicateSearch);
}
BENCHMARK(BM_DeleteAllDuplicateResults)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_DeleteAllSearchResults(benchmark::State& state)
{
    deleteAllResults(state, textSearch);
}
BENCHMARK(BM_DeleteAllSearchResults)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
