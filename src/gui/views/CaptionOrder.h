// The order of captions in the folder tree and the URL list, and sorting records by it.
#pragma once

#include <QString>

#include <algorithm>
#include <vector>

// Locale-aware and case-sensitive, as QString::localeAwareCompare is.
int CompareCaptions(const QString& a, const QString& b);

// The positions of `captions` in caption order; equal captions keep their order.
std::vector<size_t> CaptionOrder(const std::vector<QString>& captions);

// Sorts `records` by the caption `captionOf` gives each (a QString); records
// with equal captions keep their order.
template <typename Record, typename Caption>
void SortByCaption(std::vector<Record>& records, Caption captionOf)
{
    if (records.size() < 2)
        return;
    std::vector<QString> captions;
    captions.reserve(records.size());
    for (const Record& record : records)
        captions.push_back(captionOf(record));
    std::vector<Record> sorted;
    sorted.reserve(records.size());
    for (const size_t index : CaptionOrder(captions))
        sorted.push_back(records[index]);
    records = std::move(sorted);
}

// Where a record captioned `caption` goes into `records`, which are in caption
// order: after the last one that does not sort after it, as a whole re-sort
// would place it.
template <typename Record, typename Caption>
size_t SortedPlace(const std::vector<Record>& records, const QString& caption, Caption captionOf)
{
    const auto place = std::upper_bound(records.begin(), records.end(), caption,
                                        [&captionOf](const QString& text, const Record& record) {
                                            return CompareCaptions(text, captionOf(record)) < 0;
                                        });
    return static_cast<size_t>(place - records.begin());
}
