#include "store/Search.h"

#include "platform/CodePage.h"

#include <QCollator>

#include <algorithm>
#include <array>

namespace {

// Addresses are told apart by the user's locale with case ignored. The
// collator follows the default locale, which tests may change.
const QCollator& addressCollator()
{
    static QCollator collator = [] {
        QCollator created;
        created.setCaseSensitivity(Qt::CaseInsensitive);
        return created;
    }();
    if (collator.locale() != QLocale())
        collator.setLocale(QLocale());
    return collator;
}

QString entryAddress(const URLDUP_T& entry)
{
    return NormalizedAddress(FromAnsi(entry.pItem->strAddress));
}

// An entry's place in the duplicate order: an empty address first, then by
// its key; entries with equal keys keep their order in the book.
template <typename Key>
struct RankedEntry
{
    bool bNonEmpty;
    Key key;
    size_t index;
};

int compareKeys(const QString& a, const QString& b)
{
    return a.compare(b);
}

int compareKeys(const QCollatorSortKey& a, const QCollatorSortKey& b)
{
    return a.compare(b);
}

template <typename Key>
bool sameAddress(const RankedEntry<Key>& a, const RankedEntry<Key>& b)
{
    return a.bNonEmpty == b.bNonEmpty && compareKeys(a.key, b.key) == 0;
}

// Sorts the ranked entries and lists every entry that has an equal
// neighbour, run after run.
template <typename Key>
std::vector<const URLDUP_T*> listEqualRuns(const std::vector<URLDUP_T>& entries,
                                           std::vector<RankedEntry<Key>>& ranked)
{
    std::sort(ranked.begin(), ranked.end(), [](const RankedEntry<Key>& a, const RankedEntry<Key>& b) {
        if (a.bNonEmpty != b.bNonEmpty)
            return b.bNonEmpty;
        const int order = compareKeys(a.key, b.key);
        return order < 0 || (order == 0 && a.index < b.index);
    });

    std::vector<const URLDUP_T*> listed;
    bool currentListed = false;
    for (size_t i = 1; i < ranked.size(); ++i) {
        const bool equal = sameAddress(ranked[i - 1], ranked[i]);
        if (equal && !currentListed)
            listed.push_back(&entries[ranked[i - 1].index]);
        if (equal)
            listed.push_back(&entries[ranked[i].index]);
        currentListed = equal;
    }
    return listed;
}

template <typename Key, typename MakeKey>
std::vector<const URLDUP_T*> listDuplicatesBy(const std::vector<URLDUP_T>& entries, MakeKey makeKey)
{
    std::vector<RankedEntry<Key>> ranked;
    ranked.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const QString address = entryAddress(entries[i]);
        ranked.push_back({!address.isEmpty(), makeKey(address), i});
    }
    return listEqualRuns(entries, ranked);
}

bool isAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether the locale upper-cases as Unicode's default mapping does. Turkish
// and Azerbaijani give the letter i a dotted capital, Lithuanian keeps dots
// over i and j, Greek drops accents and Armenian splits a ligature otherwise.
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

// Whether the system code page reads printable ASCII as ASCII.
bool codePageKeepsAscii()
{
    std::string printable;
    for (char c = ' '; c < '\x7f'; ++c)
        printable += c;
    return FromAnsi(printable) == QLatin1String(printable.data(), static_cast<qsizetype>(printable.size()));
}

} // namespace

TextSearch::TextSearch(const QString& text, SearchFields fields)
    : m_bDefaultCasing(hasDefaultCasing(m_locale))
    , m_bAsciiShortcut(m_bDefaultCasing && codePageKeepsAscii())
    , m_upperText(ToUpper(text))
    , m_fields(fields)
{
    const auto isAsciiChar = [](QChar c) {
        return c.unicode() < 0x80;
    };
    m_bAsciiText = std::all_of(m_upperText.begin(), m_upperText.end(), isAsciiChar);
}

bool TextSearch::Matches(const URLITEM_T& item) const
{
    return (m_fields.bTitle && Contains(item.strTitle)) || (m_fields.bAddress && Contains(item.strAddress))
        || (m_fields.bRemark && Contains(item.strRemark));
}

bool TextSearch::Contains(const std::string& ansiText) const
{
    // Most texts are plain ASCII: with the default casing their capitals are
    // ASCII, so they hold an ASCII search text exactly when a comparison
    // ignoring ASCII case finds it, and never hold any other.
    if (m_bAsciiShortcut && isAscii(ansiText)) {
        return m_bAsciiText
            && QLatin1String(ansiText.data(), static_cast<qsizetype>(ansiText.size()))
                   .contains(m_upperText, Qt::CaseInsensitive);
    }
    return ToUpper(FromAnsi(ansiText)).contains(m_upperText);
}

QString TextSearch::ToUpper(const QString& text) const
{
    // Qt's own mapping is Unicode's default one, and much faster than asking
    // the locale each time.
    return m_bDefaultCasing ? text.toUpper() : m_locale.toUpper(text);
}

QString NormalizedAddress(const QString& address)
{
    static const std::array<QLatin1String, 5> prefixes {
        QLatin1String("http://www."), QLatin1String("https://www."), QLatin1String("https://"),
        QLatin1String("http://"), QLatin1String("www.")};
    QStringView rest(address);
    for (const QLatin1String prefix : prefixes) {
        if (rest.startsWith(prefix)) {
            rest = rest.mid(prefix.size());
            break;
        }
    }
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    return rest.toString();
}

int CompareURLDup(const URLDUP_T* a, const URLDUP_T* b)
{
    return addressCollator().compare(entryAddress(*a), entryAddress(*b));
}

std::vector<const URLDUP_T*> ListDuplicates(const std::vector<URLDUP_T>& entries)
{
    const QCollator& collator = addressCollator();
    // The plain C locale compares case-folded UTF-16 units (its collator's
    // sort keys would keep the case); elsewhere the collator's sort keys
    // spare a collation per comparison.
    if (collator.locale().language() == QLocale::C)
        return listDuplicatesBy<QString>(entries,
                                         [](const QString& address) { return address.toCaseFolded(); });
    return listDuplicatesBy<QCollatorSortKey>(
        entries, [&](const QString& address) { return collator.sortKey(address); });
}
