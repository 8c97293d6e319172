// The main window with big books: the folder tree built and sorted, the
// refill of a long URL list, and deletes of many rows; the same for the
// views' models. (The start of the program is bench_start's.)

#include "common/BookGenerator.h"
#include "core/store/DataFile.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/Prompts.h"
#include "gui/views/FolderTreeModel.h"
#include "gui/views/URLListModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr int kBookItems = 1000000;

// One generated book for the whole run.
struct BigBook
{
    URLBOOK_T* book = GenerateBook(kBookItems, 7);

    ~BigBook()
    {
        FreeFolders(*book);
        delete book;
    }
};

BigBook& bigBook()
{
    static BigBook instance;
    return instance;
}

int countFolders(const URLFOLDER_LIST& folders)
{
    int count = static_cast<int>(folders.size());
    for (const URLFOLDER_T* folder : folders)
        count += countFolders(folder->lstFolders);
    return count;
}

// The data file of a work folder inside `home`, as the window looks for it.
QString dataFileIn(const QTemporaryDir& home)
{
    const QString folder = home.path() + QStringLiteral("/Halvory/Quarvel");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Record.QVL");
}

// A main window started over `roots` written as the data file of a work
// folder inside `home`, as the program's start makes it. The records stay the caller's.
std::unique_ptr<TfrmMain> windowOver(const QTemporaryDir& home, const URLFOLDER_LIST& roots)
{
    URLBOOK_T book;
    book.lstFolders = roots;
    WriteDataFile(dataFileIn(home), book);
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

QTreeView* view(const TfrmMain& frm, const char* name)
{
    return control<QTreeView>(frm, name);
}

void trigger(const TfrmMain& frm, const char* action)
{
    control<QAction>(frm, action)->trigger();
}

// Books of the sizes asked for, made once each.
URLBOOK_T* bookOf(int items)
{
    static std::map<int, BookPtr> books;
    BookPtr& book = books[items];
    if (!book)
        book.reset(GenerateBook(items, 7));
    return book.get();
}

// A shown window's book read again from its data file, its folder tree
// rebuilt and sorted at every level (a switch to the same file).
void BM_LoadBookInWindow(benchmark::State& state)
{
    QTemporaryDir home;
    URLBOOK_T* book = bookOf(static_cast<int>(state.range(0)));
    auto frm = windowOver(home, book->lstFolders);
    for (auto _ : state) {
        frm->LoadDataFile(dataFileIn(home), false);
        QCoreApplication::processEvents(); // the one layout and repaint
    }
    state.counters["folders"] = countFolders(book->lstFolders);
}
BENCHMARK(BM_LoadBookInWindow)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A shown window whose book is one root folder of `items` URL items, selected.
std::unique_ptr<TfrmMain> windowWithFolder(const QTemporaryDir& home, int items)
{
    URLFOLDER_T folder {"listed", {}, {}};
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        // Pairs of equal addresses: every item is a duplicate.
        folder.lstItems.push_back(
            new URLITEM_T {"title " + n, "http://example.com/" + std::to_string(i / 2), ""});
    }
    auto frm = windowOver(home, {&folder});
    FreeFolderContents(&folder);
    QTreeView* tree = view(*frm, "m_tvFolder");
    tree->setCurrentIndex(tree->model()->index(0, 0));
    QCoreApplication::processEvents();
    return frm;
}

// Deleting every row of a folder's list, answered Yes; the window frees the items.
void BM_DeleteAllRowsOfFolder(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    Prompts::StartScript();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        auto frm = windowWithFolder(home, rows);
        QTreeView* list = view(*frm, "m_lvURL");
        list->setFocus();
        list->selectAll();
        Prompts::QueueAnswer(MsgResult::Yes);
        state.ResumeTiming();
        trigger(*frm, "m_muiDelete");
        QCoreApplication::processEvents(); // the one repaint
        state.PauseTiming();
        if (list->model()->rowCount() != 0)
            state.SkipWithError("rows left");
        frm.reset();
        state.ResumeTiming();
    }
    Prompts::StopScript();
}
BENCHMARK(BM_DeleteAllRowsOfFolder)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Deleting every row of a duplicate search, answered Yes.
void BM_DeleteAllDuplicateResults(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    Prompts::StartScript();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        auto frm = windowWithFolder(home, rows);
        trigger(*frm, "m_muiSearchDup");
        QTreeView* results = view(*frm, "m_lvFind");
        results->selectAll();
        Prompts::QueueAnswer(MsgResult::Yes);
        state.ResumeTiming();
        trigger(*frm, "m_pmuiFDelete");
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (results->model()->rowCount() != 0 || !frm->Book().lstFolders.front()->lstItems.empty())
            state.SkipWithError("rows or items left");
        frm.reset();
        state.ResumeTiming();
    }
    Prompts::StopScript();
}
BENCHMARK(BM_DeleteAllDuplicateResults)
    ->Arg(1000)
    ->Arg(18000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_RefillURLList(benchmark::State& state)
{
    const auto rows = static_cast<size_t>(state.range(0));
    QTemporaryDir home;
    // One folder listing items borrowed from the big book.
    URLFOLDER_T listed {"listed", {}, {}};
    std::vector<const URLFOLDER_T*> pending(bigBook().book->lstFolders.begin(),
                                            bigBook().book->lstFolders.end());
    while (!pending.empty() && listed.lstItems.size() < rows) {
        const URLFOLDER_T* folder = pending.back();
        pending.pop_back();
        for (URLITEM_T* item : folder->lstItems) {
            if (listed.lstItems.size() < rows)
                listed.lstItems.push_back(item);
        }
        pending.insert(pending.end(), folder->lstFolders.begin(), folder->lstFolders.end());
    }
    // The window opens on an empty folder; each refill timed is a click from
    // it to the big folder, the first one that folder's first showing (the
    // list keeps a shown folder's order).
    URLFOLDER_T opened {"a", {}, {}};
    auto frm = windowOver(home, {&opened, &listed});
    QTreeView* tree = view(*frm, "m_tvFolder");
    const QModelIndex empty = tree->model()->index(0, 0);
    const QModelIndex big = tree->model()->index(1, 0);
    for (auto _ : state) {
        state.PauseTiming();
        tree->setCurrentIndex(empty);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        tree->setCurrentIndex(big);
        QCoreApplication::processEvents(); // the one repaint
    }
    state.counters["rows"] = view(*frm, "m_lvURL")->model()->rowCount();
}
// A large folder, and one of the size users keep by the thousands.
BENCHMARK(BM_RefillURLList)->Arg(50000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first refill alone: run it in a process of its own to see what a user's
// first click on a big folder costs.
void BM_RefillURLListFirst(benchmark::State& state)
{
    BM_RefillURLList(state);
}
BENCHMARK(BM_RefillURLListFirst)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the views' models ----

// An editor that borrows `folders` for one benchmark and gives them back.
struct BorrowedBook
{
    BookEditor editor;

    explicit BorrowedBook(const URLFOLDER_LIST& folders)
    {
        URLBOOK_T book;
        book.lstFolders = folders;
        editor.ReplaceBook(book);
    }
    ~BorrowedBook() { editor.Book().lstFolders.clear(); }
};

// The folder tree's model built for a loaded book, every level sorted, and
// laid out once by a shown view.
void BM_FolderTreeModel(benchmark::State& state)
{
    URLBOOK_T* book = bookOf(static_cast<int>(state.range(0)));
    BorrowedBook borrowed(book->lstFolders);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.show();
    for (auto _ : state) {
        FolderTreeModel model(borrowed.editor);
        view.setModel(&model);
        QCoreApplication::processEvents(); // the one layout and repaint
        state.PauseTiming();
        view.setModel(nullptr);
        state.ResumeTiming();
    }
    state.counters["folders"] = countFolders(book->lstFolders);
}
BENCHMARK(BM_FolderTreeModel)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A folder listing `rows` items borrowed from the big book.
URLFOLDER_T* listedFolder(size_t rows)
{
    auto* listed = new URLFOLDER_T {"listed", {}, {}};
    std::vector<const URLFOLDER_T*> pending(bigBook().book->lstFolders.begin(),
                                            bigBook().book->lstFolders.end());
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

// The URL list's model refilled for one folder and shown in a view as the
// window shows it. The first refill of a folder sorts its rows; later ones
// reuse the order the model keeps.
void refillListModel(benchmark::State& state, bool again)
{
    URLFOLDER_T* listed = listedFolder(static_cast<size_t>(state.range(0)));
    BorrowedBook borrowed({listed});
    QTreeView view;
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.show();
    std::unique_ptr<URLListModel> model;
    for (auto _ : state) {
        if (!model || !again) {
            state.PauseTiming();
            view.setModel(nullptr);
            model = std::make_unique<URLListModel>(borrowed.editor);
            view.setModel(model.get());
            QCoreApplication::processEvents();
            if (again) {
                model->ShowFolder(listed);
                QCoreApplication::processEvents();
            }
            state.ResumeTiming();
        }
        model->ShowFolder(listed);
        QCoreApplication::processEvents(); // the one repaint
    }
    state.counters["rows"] = model->rowCount();
    view.setModel(nullptr);
    model.reset();
    listed->lstItems.clear();
}

void BM_URLListModelRefillAgain(benchmark::State& state)
{
    refillListModel(state, true);
}
BENCHMARK(BM_URLListModelRefillAgain)->Arg(50000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(10);

// Run in a process of its own for what a user's first click on a big folder costs.
void BM_URLListModelRefillFirst(benchmark::State& state)
{
    refillListModel(state, false);
}
BENCHMARK(BM_URLListModelRefillFirst)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
