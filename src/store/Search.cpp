#include "store/Search.h"

#include "platform/CodePage.h"

#include <QCollator>

#include <algorithm>
#include <array>
#include <numeric>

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

// Sorts `entries` (by index, stably) with `less` and lists every entry that
// has an equal neighbour, run after run.
template <typename Less>
std::vector<const URLDUP_T*> listEqualRuns(const std::vector<URLDUP_T>& entries, Less less)
{
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t {0});
    std::stable_sort(order.begin(), order.end(), less);

    std::vector<const URLDUP_T*> listed;
    bool currentListed = false;
    for (size_t i = 1; i < order.size(); ++i) {
        const bool equal = !less(order[i - 1], order[i]);
        if (equal && !currentListed)
            listed.push_back(&entries[order[i - 1]]);
        if (equal)
            listed.push_back(&entries[order[i]]);
        currentListed = equal;
    }
    return listed;
}

} // namespace

TextSearch::TextSearch(const QString& text, SearchFields fields)
    : m_upperText(m_locale.toUpper(text))
    , m_fields(fields)
{ }

bool TextSearch::Matches(const URLITEM_T& item) const
{
    return (m_fields.bTitle && Contains(item.strTitle)) || (m_fields.bAddress && Contains(item.strAddress))
        || (m_fields.bRemark && Contains(item.strRemark));
}

bool TextSearch::Contains(const std::string& ansiText) const
{
    return m_locale.toUpper(FromAnsi(ansiText)).contains(m_upperText);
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
    std::vector<QString> addresses;
    addresses.reserve(entries.size());
    for (const URLDUP_T& entry : entries)
        addresses.push_back(entryAddress(entry));

    const QCollator& collator = addressCollator();
    // The plain C locale compares without sort keys (and its keys would keep
    // the case); elsewhere a key per address spares a collation per comparison.
    if (collator.locale().language() == QLocale::C) {
        return listEqualRuns(
            entries, [&](size_t a, size_t b) { return collator.compare(addresses[a], addresses[b]) < 0; });
    }
    // An empty address sorts first, also before one whose characters the
    // collation ignores altogether.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const QString& address : addresses)
        keys.push_back(collator.sortKey(address));
    return listEqualRuns(entries, [&](size_t a, size_t b) {
        if (addresses[a].isEmpty() || addresses[b].isEmpty())
            return addresses[a].isEmpty() && !addresses[b].isEmpty();
        return keys[a].compare(keys[b]) < 0;
    });
}
