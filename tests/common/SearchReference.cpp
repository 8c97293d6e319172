// The searches as their definitions read, with no shortcut.
#include "common/SearchReference.h"

#include "core/platform/CodePage.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

// The stored bytes are widened with FromAnsi, and both texts are upper-cased whole before the
// search, so a letter whose upper case has another length is compared in that form and not one
// character at a time.
bool ReferenceContains(std::string_view stored, const QString& text)
{
    const QLocale locale;
    return locale.toUpper(FromAnsi(stored)).contains(locale.toUpper(text));
}

bool ReferenceMatches(const URLITEM_T& item, const QString& text, SearchFields fields)
{
    return (fields.bTitle && ReferenceContains(item.strTitle, text))
        || (fields.bAddress && ReferenceContains(item.strAddress, text))
        || (fields.bRemark && ReferenceContains(item.strRemark, text));
}

std::vector<const URLDUP_T*> ReferenceDuplicates(const std::vector<URLDUP_T>& entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const bool plainC = QLocale().language() == QLocale::C;
    std::vector<QString> addresses;
    addresses.reserve(entries.size());
    for (const URLDUP_T& entry : entries)
        addresses.push_back(NormalizedAddress(FromAnsi(entry.pItem->strAddress)));
    const auto order = [&](size_t a, size_t b) {
        const QString& x = addresses[a];
        const QString& y = addresses[b];
        // An empty address sorts before any other: with x empty and y not, 0 - 1 gives -1. Two
        // empty addresses give 0, so they count as equal and are listed as duplicates.
        if (x.isEmpty() || y.isEmpty())
            return int(y.isEmpty()) - int(x.isEmpty());
        return plainC ? x.toCaseFolded().compare(y.toCaseFolded()) : collator.compare(x, y);
    };
    std::vector<size_t> sorted(entries.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    // Indices are sorted rather than entries, so the pointers returned point into `entries`; the
    // stable sort keeps equal addresses in their input order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) { return order(a, b) < 0; });

    std::vector<const URLDUP_T*> listed;
    bool currentListed = false;
    // `currentListed` says whether the previous neighbour was already pushed. For a run of three
    // equal entries, i=1 pushes both the first and the second, and i=2 pushes only the third.
    for (size_t i = 1; i < sorted.size(); ++i) {
        const bool equal = order(sorted[i - 1], sorted[i]) == 0;
        if (equal && !currentListed)
            listed.push_back(&entries[sorted[i - 1]]);
        if (equal)
            listed.push_back(&entries[sorted[i]]);
        currentListed = equal;
    }
    return listed;
}
