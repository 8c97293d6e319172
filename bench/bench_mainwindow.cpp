// The main window with big books, each measured run a first run in a process
// of its own (FirstRuns.h): the book read again with the folder tree rebuilt
// and sorted, the refill of a long URL list by a click, deletes of many rows;
// the same for the views' models alone. (The start of the program is
// bench_start's, the searches bench_search's.)

#include "FirstRuns.h"
#include "WindowRuns.h"
#include "common/BookGenerator.h"
#include "gui/platform/Prompts.h"
#include "gui/views/FolderTreeModel.h"
#include "gui/views/URLListModel.h"

#include <QApplication>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr unsigned kSeed = 7;

int countFolders(const URLFOLDER_LIST& folders)
{
    int count = static_cast<int>(folders.size());
    for (const URLFOLDER_T* folder : folders)
        count += countFolders(folder->lstFolders);
    return count;
}

// A folder listing the first `rows` items of a generated book, which stays
// to the run's end.
URLFOLDER_T* listedFolder(size_t rows)
{
    URLBOOK_T* book = GenerateBook(static_cast<int>(rows) + 1000, kSeed);
    auto* listed = new URLFOLDER_T {"listed", {}, {}};
    std::vector<const URLFOLDER_T*> pending(book->lstFolders.begin(), book->lstFolders.end());
    while (!pending.empty() && listed->lstItems.size() < rows) {
        const URLFOLDER_T* folder = pending.back();
        pending.pop_back();
        for (URLITEM_T* item : folder->lstItems) {
            if (listed->lstItems.size() < rows)
                listed->lstItems.push_back(item);
        }
        pending.insert(pending.end(), folder->lstFolders.begin(), folder->lstFolders.end());
    }
    return listed;
}

// A shown window's book read again from its data file, its folder tree
// rebuilt and sorted at every level (a switch to the same file).
void BM_LoadBookInWindow(benchmark::State& state)
{
    const Side ours = [&state] {
        URLBOOK_T* book = GenerateBook(static_cast<int>(state.range(0)), kSeed);
        QString dataFile;
        TfrmMain* frm = windowOver(book->lstFolders, &dataFile);
        return [frm, book, dataFile] {
            frm->LoadDataFile(dataFile, false);
            QCoreApplication::processEvents(); // the one layout and repaint
            return static_cast<std::uint64_t>(countFolders(book->lstFolders));
        };
    };
    FirstRuns(state, "BM_LoadBookInWindow", 1, {ours});
}
BENCHMARK(BM_LoadBookInWindow)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// A shown window whose book is one root folder of `items` URL items, selected.
TfrmMain* windowWithFolder(int items)
{
    URLFOLDER_T folder {"listed", {}, {}};
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        // Pairs of equal addresses: every item is a duplicate.
        folder.lstItems.push_back(
            new URLITEM_T {"title " + n, "http://example.com/" + std::to_string(i / 2), ""});
    }
    TfrmMain* frm = windowOver({&folder});
    FreeFolderContents(&folder);
    QTreeView* tree = view(*frm, "m_tvFolder");
    tree->setCurrentIndex(tree->model()->index(0, 0));
    QCoreApplication::processEvents();
    return frm;
}

// Deleting every row of a folder's list, answered Yes; the window frees the
// items. Answers the rows left.
void BM_DeleteAllRowsOfFolder(benchmark::State& state)
{
    const Side ours = [&state] {
        TfrmMain* frm = windowWithFolder(static_cast<int>(state.range(0)));
        QTreeView* list = view(*frm, "m_lvURL");
        list->setFocus();
        list->selectAll();
        Prompts::StartScript();
        Prompts::QueueAnswer(MsgResult::Yes);
        return [frm, list] {
            trigger(*frm, "m_muiDelete");
            QCoreApplication::processEvents(); // the one repaint
            return static_cast<std::uint64_t>(list->model()->rowCount());
        };
    };
    FirstRuns(state, "BM_DeleteAllRowsOfFolder", 1, {ours});
}
BENCHMARK(BM_DeleteAllRowsOfFolder)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// A click from an empty folder to a big one, the big folder's first showing:
// its rows sorted by caption, laid out and painted. The order follows the
// locale: run with LANG=C.UTF-8 and with LANG=en_US.UTF-8.
void BM_RefillURLList(benchmark::State& state)
{
    const Side ours = [&state] {
        URLFOLDER_T* listed = listedFolder(static_cast<size_t>(state.range(0)));
        auto* opened = new URLFOLDER_T {"a", {}, {}};
        TfrmMain* frm = windowOver({opened, listed});
        QTreeView* tree = view(*frm, "m_tvFolder");
        tree->setCurrentIndex(tree->model()->index(0, 0));
        QCoreApplication::processEvents();
        return [frm, tree] {
            tree->setCurrentIndex(tree->model()->index(1, 0));
            QCoreApplication::processEvents(); // the one repaint
            return static_cast<std::uint64_t>(view(*frm, "m_lvURL")->model()->rowCount());
        };
    };
    FirstRuns(state, "BM_RefillURLList", 1, {ours});
}
// A large folder, and one of the size users keep by the thousands.
BENCHMARK(BM_RefillURLList)
    ->Arg(50000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// ---- the views' models ----

// An editor over `folders`, kept to the run's end.
BookEditor* editorOver(const URLFOLDER_LIST& folders)
{
    auto* editor = new BookEditor;
    URLBOOK_T book;
    book.lstFolders = folders;
    editor->ReplaceBook(book);
    return editor;
}

// The folder tree's model built for a loaded book, every level sorted, and
// laid out once by a shown view.
void BM_FolderTreeModel(benchmark::State& state)
{
    const Side ours = [&state] {
        URLBOOK_T* book = GenerateBook(static_cast<int>(state.range(0)), kSeed);
        BookEditor* editor = editorOver(book->lstFolders);
        auto* tree = new QTreeView;
        tree->setUniformRowHeights(true);
        tree->show();
        QCoreApplication::processEvents();
        return [tree, editor, book] {
            tree->setModel(new FolderTreeModel(*editor));
            QCoreApplication::processEvents(); // the one layout and repaint
            return static_cast<std::uint64_t>(countFolders(book->lstFolders));
        };
    };
    FirstRuns(state, "BM_FolderTreeModel", 1, {ours});
}
BENCHMARK(BM_FolderTreeModel)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The URL list's model shows a folder of `rows` items in a view as the
// window shows it: its first showing (argument 1: 0), which sorts the rows,
// or its showing again (1), which reuses the order the model keeps.
void BM_URLListModelRefill(benchmark::State& state)
{
    const Side ours = [&state] {
        URLFOLDER_T* listed = listedFolder(static_cast<size_t>(state.range(0)));
        BookEditor* editor = editorOver({listed});
        auto* list = new QTreeView;
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->show();
        auto* model = new URLListModel(*editor);
        list->setModel(model);
        QCoreApplication::processEvents();
        if (state.range(1) != 0) {
            model->ShowFolder(listed);
            QCoreApplication::processEvents();
        }
        return [model, listed] {
            model->ShowFolder(listed);
            QCoreApplication::processEvents(); // the one repaint
            return static_cast<std::uint64_t>(model->rowCount());
        };
    };
    FirstRuns(state, "BM_URLListModelRefill", 2, {ours});
}
BENCHMARK(BM_URLListModelRefill)
    ->ArgsProduct({{50000, 5000}, {0, 1}})
    ->ArgNames({"rows", "again"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace
