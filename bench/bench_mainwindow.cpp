// The main window with big books: the folder tree built and sorted, and the
// refill of a long URL list. (The start of the program is bench_start's.)

#include "common/BookGenerator.h"
#include "mainwindow/MainFrm.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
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

// A main window on an empty work folder, for handing books to by hand.
std::unique_ptr<TfrmMain> emptyWindow(const QTemporaryDir& home)
{
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    return std::make_unique<TfrmMain>();
}

void BM_BuildFolderTree(benchmark::State& state)
{
    QTemporaryDir home;
    auto frm = emptyWindow(home);
    URLBOOK_T* book = bigBook().book;
    frm->m_book.lstFolders = book->lstFolders;
    for (auto _ : state) {
        frm->BuildFolderTree();
        state.PauseTiming();
        frm->m_tvFolder->clear();
        state.ResumeTiming();
    }
    frm->m_book.lstFolders.clear();
    state.counters["folders"] = countFolders(book->lstFolders);
}
BENCHMARK(BM_BuildFolderTree)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefillURLList(benchmark::State& state)
{
    const auto rows = static_cast<size_t>(state.range(0));
    QTemporaryDir home;
    auto frm = emptyWindow(home);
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
    frm->m_book.lstFolders = {&listed};
    frm->BuildFolderTree();
    frm->ShowAsCreated();
    QCoreApplication::processEvents();
    QTreeWidgetItem* node = frm->m_tvFolder->topLevelItem(0);
    for (auto _ : state) {
        frm->m_tvFolderChange(node);
        QCoreApplication::processEvents(); // the one repaint
    }
    state.counters["rows"] = frm->m_lvURL->topLevelItemCount();
    frm->m_lvURL->clear();
    frm->m_tvFolder->clear();
    frm->m_book.lstFolders.clear();
}
// A large folder, and one of the size users keep by the thousands.
BENCHMARK(BM_RefillURLList)->Arg(50000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
