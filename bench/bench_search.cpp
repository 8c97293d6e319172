// The search and the duplicate search over generated books of 10k, 100k and
// 1M items, each against the way they ran before (kept below as the peer):
// every measurement in a child process of its own, a first run on a fresh
// heap; both sides must find the same. Then both through the main window for
// 100k items: the tree walk, the matching and the results rows.

#include "ChildProcess.h"
#include "common/BookGenerator.h"
#include "core/platform/CodePage.h"
#include "core/store/DataFile.h"
#include "core/store/Search.h"
#include "gui/mainwindow/MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// ---- The peer: the searches as they ran before ----

// Whether the locale upper-cases as Unicode's default mapping does.
bool hasDefaultCasing(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
    case QLocale::Lithuanian:
    case QLocale::Greek:
    case QLocale::Armenian:
        return false;
    default:
        return true;
    }
}

bool isAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Both texts upper-cased through Qt; an ASCII text searched as Latin-1 with
// Qt's case folding.
class PreviousTextSearch
{
public:
    explicit PreviousTextSearch(const QString& text)
        : m_bDefaultCasing(hasDefaultCasing(m_locale))
        , m_upperText(ToUpper(text))
        , m_bAsciiText(
              std::all_of(m_upperText.begin(), m_upperText.end(), [](QChar c) { return c.unicode() < 0x80; }))
    { }

    bool Matches(const URLITEM_T& item) const
    {
        return Contains(item.strTitle) || Contains(item.strAddress) || Contains(item.strRemark);
    }

private:
    bool Contains(const std::string& ansiText) const
    {
        if (m_bDefaultCasing && isAscii(ansiText)) {
            return m_bAsciiText
                && QLatin1String(ansiText.data(), static_cast<qsizetype>(ansiText.size()))
                       .contains(m_upperText, Qt::CaseInsensitive);
        }
        return ToUpper(FromAnsi(ansiText)).contains(m_upperText);
    }

    QString ToUpper(const QString& text) const
    {
        return m_bDefaultCasing ? text.toUpper() : m_locale.toUpper(text);
    }

    QLocale m_locale;
    bool m_bDefaultCasing;
    QString m_upperText;
    bool m_bAsciiText;
};

// Every entry ranked by the collator's sort key of its normalised address
// (case-folded text in the plain C locale), sorted, equal neighbours listed.
template <typename Key, typename MakeKey>
std::vector<const URLDUP_T*> previousDuplicatesBy(const std::vector<URLDUP_T>& entries, MakeKey makeKey)
{
    struct Ranked
    {
        bool bNonEmpty;
        Key key;
        size_t index;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const QString address = NormalizedAddress(FromAnsi(entries[i].pItem->strAddress));
        ranked.push_back({!address.isEmpty(), makeKey(address), i});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.bNonEmpty != b.bNonEmpty)
            return b.bNonEmpty;
        const int order = a.key.compare(b.key);
        return order < 0 || (order == 0 && a.index < b.index);
    });
    std::vector<const URLDUP_T*> listed;
    bool currentListed = false;
    for (size_t i = 1; i < ranked.size(); ++i) {
        const bool equal
            = ranked[i - 1].bNonEmpty == ranked[i].bNonEmpty && ranked[i - 1].key.compare(ranked[i].key) == 0;
        if (equal && !currentListed)
            listed.push_back(&entries[ranked[i - 1].index]);
        if (equal)
            listed.push_back(&entries[ranked[i].index]);
        currentListed = equal;
    }
    return listed;
}

std::vector<const URLDUP_T*> previousListDuplicates(const std::vector<URLDUP_T>& entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    if (collator.locale().language() == QLocale::C)
        return previousDuplicatesBy<QString>(entries,
                                             [](const QString& address) { return address.toCaseFolded(); });
    return previousDuplicatesBy<QCollatorSortKey>(
        entries, [&](const QString& address) { return collator.sortKey(address); });
}

// ---- Books ----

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
    return book;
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

// Which entries were listed, in their order, as one number.
std::uint64_t listedDigest(const std::vector<URLDUP_T>& entries, const std::vector<const URLDUP_T*>& listed)
{
    std::uint64_t digest = listed.size();
    for (const URLDUP_T* entry : listed)
        digest = (digest ^ static_cast<std::uint64_t>(entry - entries.data())) * 0x100000001b3;
    return digest;
}

// Benchmark argument 1: 0 for the plain C locale, 1 for en_US.
void useLocale(const benchmark::State& state)
{
    QLocale::setDefault(state.range(1) ? QLocale(QStringLiteral("en_US")) : QLocale::c());
}

// Measures `ours` and `peer` over the entries of a generated book, each in a
// child of its own that makes the book first, as the program has its book in
// memory before a search; reports both, the speed-up and the peaks.
template <typename Ours, typename Peer>
void measureAgainstPeer(benchmark::State& state, Ours ours, Peer peer)
{
    useLocale(state);
    const int items = static_cast<int>(state.range(0));
    const auto setUp = [items] {
        return new std::vector<URLDUP_T>(bookEntries(*generateBook(items)));
    };
    Measure oursTotal;
    Measure peerTotal;
    for (auto _ : state) {
        Measure oursRun;
        Measure peerRun;
        if (!InChild(setUp, ours, oursRun) || !InChild(setUp, peer, peerRun)) {
            state.SkipWithError("a measuring child failed");
            return;
        }
        if (oursRun.check != peerRun.check) {
            state.SkipWithError("the two found different things");
            return;
        }
        state.SetIterationTime(oursRun.seconds);
        oursTotal.seconds += oursRun.seconds;
        oursTotal.peakMiB += oursRun.peakMiB;
        peerTotal.seconds += peerRun.seconds;
        peerTotal.peakMiB += peerRun.peakMiB;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["peer_ms"] = 1000 * peerTotal.seconds / runs;
    state.counters["speedup"] = peerTotal.seconds / oursTotal.seconds;
    state.counters["peak_MiB"] = oursTotal.peakMiB / runs;
    state.counters["peer_peak_MiB"] = peerTotal.peakMiB / runs;
}

void BM_TextSearch(benchmark::State& state)
{
    measureAgainstPeer(
        state,
        [](const std::vector<URLDUP_T>* entries) {
            const TextSearch search(kSearchText, {});
            return std::count_if(entries->begin(), entries->end(),
                                 [&](const URLDUP_T& entry) { return search.Matches(*entry.pItem); });
        },
        [](const std::vector<URLDUP_T>* entries) {
            const PreviousTextSearch search(kSearchText);
            return std::count_if(entries->begin(), entries->end(),
                                 [&](const URLDUP_T& entry) { return search.Matches(*entry.pItem); });
        });
}

void BM_DuplicateSearch(benchmark::State& state)
{
    measureAgainstPeer(
        state,
        [](const std::vector<URLDUP_T>* entries) { return listedDigest(*entries, ListDuplicates(*entries)); },
        [](const std::vector<URLDUP_T>* entries) {
            return listedDigest(*entries, previousListDuplicates(*entries));
        });
}

void bookSizes(benchmark::internal::Benchmark* bench)
{
    for (const int locale : {0, 1}) {
        for (const int items : {10000, 100000, 1000000})
            bench->Args({items, locale});
    }
    bench->ArgNames({"items", "en_US"})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_TextSearch)->Apply(bookSizes);
BENCHMARK(BM_DuplicateSearch)->Apply(bookSizes);

// The window's searches over a book read from its data file: the tree walk,
// the matching and the results rows. Arguments: 0 for the text search (the
// same text as above), 1 for duplicates; the book's items.
void BM_WindowSearch(benchmark::State& state)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    QTemporaryDir home;
    {
        std::unique_ptr<URLBOOK_T> book(generateBook(static_cast<int>(state.range(1))));
        book->strPwdHash.clear(); // no password prompt at start
        const QString folder = home.path() + QStringLiteral("/Halvory/Quarvel");
        QDir().mkpath(folder);
        WriteDataFile(folder + QStringLiteral("/Record.QVL"), *book);
        FreeFolders(*book);
    }
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    auto frm = std::make_unique<TfrmMain>();
    frm->ShowAsCreated();
    QCoreApplication::processEvents();
    frm->findChild<QLineEdit*>(QStringLiteral("m_edtFind"))->setText(kSearchText);
    auto* search = frm->findChild<QPushButton*>(QStringLiteral("m_btnSearch"));
    auto* searchDup = frm->findChild<QAction*>(QStringLiteral("m_muiSearchDup"));
    for (auto _ : state) {
        if (state.range(0) == 0)
            search->click();
        else
            searchDup->trigger();
        QCoreApplication::processEvents(); // the repaint
    }
    state.counters["rows"] = frm->findChild<QTreeView*>(QStringLiteral("m_lvFind"))->model()->rowCount();
}
BENCHMARK(BM_WindowSearch)
    ->ArgsProduct({{0, 1}, {100000, 1000000}})
    ->ArgNames({"duplicates", "items"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
