// The window's search and duplicate search as the user waits for them: a
// click on "Search" (or the menu command) until the results are filled and
// shown, over a book of 10k, 100k or 1M items read from its data file at the
// window's start, in the plain C locale and in en_US. Each run is a first run
// in a process of its own; the peer is the plain form of the same search
// (tests/common/SearchReference) over the same book read from the same file,
// also a first run in a process of its own, and both must find as many items.

#include "FirstRuns.h"
#include "WindowRuns.h"
#include "common/BookGenerator.h"
#include "common/SearchReference.h"
#include "core/platform/CodePage.h"
#include "core/store/DataFile.h"
#include "gui/mainwindow/MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr unsigned kSeed = 11;
const QString kSearchText = QStringLiteral("python");

// A generated book. Every tenth item takes the address of the item before it
// with another prefix and a trailing slash, so about a fifth of the items
// have a duplicate.
URLBOOK_T* generateBook(int items)
{
    URLBOOK_T* book = GenerateBook(items, kSeed);
    std::vector<URLFOLDER_T*> pending(book->lstFolders.begin(), book->lstFolders.end());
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
    book->strPwdHash.clear(); // no password prompt at start
    return book;
}

// The home whose work folder holds a book of `items` items; the measuring
// process writes it once, from a forked child, so it never holds a book.
QString homeWith(int items)
{
    const QString home = QDir(RunsFolder()).filePath(QStringLiteral("home-%1").arg(items));
    const QString dataFile = home + QStringLiteral("/Halvory/Quarvel/Record.QVL");
    if (!InMeasuredRun() && !QFile::exists(dataFile)) {
        QDir().mkpath(QFileInfo(dataFile).path());
        Measure unused;
        InChild([] { return 0; },
                [&](int) {
                    const std::unique_ptr<URLBOOK_T, BookDeleter> book(generateBook(items));
                    WriteDataFile(dataFile, *book);
                },
                unused);
    }
    return home;
}

// Benchmark argument 1: 0 for the plain C locale, 1 for en_US.
void useLocale(const benchmark::State& state)
{
    QLocale::setDefault(state.range(1) ? QLocale(QStringLiteral("en_US")) : QLocale::c());
}

// The window started over the home's book, as the program starts; the timed
// work is `command` and the repaint after it, answering the results' rows.
TimedWork windowCommand(const benchmark::State& state, void (*command)(TfrmMain&))
{
    useLocale(state);
    qputenv("XDG_DATA_HOME", homeWith(static_cast<int>(state.range(0))).toUtf8());
    auto* frm = new TfrmMain; // left to the run's end
    frm->ShowAsCreated();
    QCoreApplication::processEvents();
    frm->findChild<QLineEdit*>(QStringLiteral("m_edtFind"))->setText(kSearchText);
    return [frm, command] {
        command(*frm);
        QCoreApplication::processEvents(); // the results filled, the columns fitted and painted
        return static_cast<std::uint64_t>(
            frm->findChild<QTreeView*>(QStringLiteral("m_lvFind"))->model()->rowCount());
    };
}

// The home's book read from its file, and its items with their folder paths.
struct ReadBook
{
    BookPtr book;
    std::vector<URLDUP_T> entries;

    explicit ReadBook(int items)
        : book(ReadDataFile(homeWith(items) + QStringLiteral("/Halvory/Quarvel/Record.QVL")))
    {
        std::vector<std::pair<const URLFOLDER_T*, QString>> pending;
        for (const URLFOLDER_T* root : book->lstFolders)
            pending.emplace_back(root, QLatin1Char('\\') + FromAnsi(root->strName));
        while (!pending.empty()) {
            auto [folder, path] = pending.back();
            pending.pop_back();
            for (URLITEM_T* item : folder->lstItems)
                entries.push_back({item, path});
            for (const URLFOLDER_T* sub : folder->lstFolders)
                pending.emplace_back(sub, path + QLatin1Char('\\') + FromAnsi(sub->strName));
        }
    }
};

void BM_WindowSearch(benchmark::State& state)
{
    homeWith(static_cast<int>(state.range(0)));
    const Side ours = [&state] {
        return windowCommand(state, [](TfrmMain& frm) {
            frm.findChild<QPushButton*>(QStringLiteral("m_btnSearch"))->click();
        });
    };
    const Side reference = [&state] {
        useLocale(state);
        auto* read = new ReadBook(static_cast<int>(state.range(0)));
        return [read] {
            std::uint64_t found = 0;
            for (const URLDUP_T& entry : read->entries)
                found += ReferenceMatches(*entry.pItem, kSearchText, {}) ? 1 : 0;
            return found;
        };
    };
    FirstRuns(state, "BM_WindowSearch", 2, {ours, reference});
}

void BM_WindowDuplicates(benchmark::State& state)
{
    homeWith(static_cast<int>(state.range(0)));
    const Side ours = [&state] {
        return windowCommand(state, [](TfrmMain& frm) {
            frm.findChild<QAction*>(QStringLiteral("m_muiSearchDup"))->trigger();
        });
    };
    const Side reference = [&state] {
        useLocale(state);
        auto* read = new ReadBook(static_cast<int>(state.range(0)));
        return [read] {
            return static_cast<std::uint64_t>(ReferenceDuplicates(read->entries).size());
        };
    };
    FirstRuns(state, "BM_WindowDuplicates", 2, {ours, reference});
}

void bookSizes(benchmark::internal::Benchmark* bench)
{
    for (const int locale : {0, 1}) {
        for (const int items : {10000, 100000, 1000000})
            bench->Args({items, locale});
    }
    bench->ArgNames({"items", "en_US"})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_WindowSearch)->Apply(bookSizes);
BENCHMARK(BM_WindowDuplicates)->Apply(bookSizes);

} // namespace
