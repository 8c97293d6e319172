// The order of captions in the folder tree and the URL list, and sorting records by it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

// For each byte, the rank of its character's one primary weight among those of
// the ASCII characters that have one of their own in a collation; 0 for the
// others.
using AsciiPrimaryRanks = std::array<uint8_t, 256>;

// The ranks of a reading's first sixteen characters, one byte each and the
// first highest, so that two prefixes compare as their readings do up to the
// first place they differ at.
struct CaptionPrefix
{
    uint64_t first;
    uint64_t second;
};

// Compares captions as QCollator compares their text in the collation of the
// default locale: locale-aware and case-sensitive, as
// QString::localeAwareCompare is. It compares their readings: a caption's
// text in UTF-8, which for UTF-8 stored in a UTF-8 code page is the stored
// bytes themselves, so no caption needs a UTF-16 copy, and ICU's collator
// reads UTF-8 as it is. The C locale, where QCollator would compare UTF-16
// code units, takes ICU's root collation instead, the order every locale
// builds on.
class CaptionCollation
{
public:
    CaptionCollation();

    // Compares two captions as stored, in the system code page: negative
    // when `a` sorts first.
    int Compare(std::string_view a, std::string_view b) const;
    // Compares two readings (CaptionReadings).
    int CompareReadings(std::string_view a, std::string_view b) const;

    // The first characters' ranks of a reading, to compare it without
    // reading it again.
    CaptionPrefix PrefixOf(std::string_view reading) const;
    // The order of two readings from their prefixes, 0 where those do not
    // decide it.
    static int ComparePrefixes(const CaptionPrefix& x, const CaptionPrefix& y);

private:
    // The order of two readings where their primary weights alone decide it
    // and can be read from their ASCII ranks; 0 where they cannot.
    int ComparePrimaries(std::string_view a, std::string_view b) const;

    static constexpr uint64_t kUnknown = 0xFF; // a prefix's byte that does not decide

    UCollator* m_collator; // the locale's; null without ICU data, then the bytes' order
    const AsciiPrimaryRanks& m_ranks;
};

// The readings of many captions, one after another in one block, so that a
// sort finds them close together rather than wherever the records are.
class CaptionReadings
{
public:
    // Room for `count` captions of `bytes` bytes in all, as stored.
    CaptionReadings(size_t count, size_t bytes);

    void Add(std::string_view caption); // as stored, in the system code page
    size_t size() const { return m_ends.size(); }
    std::string_view operator[](size_t index) const;

private:
    std::string m_bytes;
    std::vector<size_t> m_ends;
};

// The positions of `readings` in caption order; equal captions keep their order.
std::vector<size_t> CaptionOrder(const CaptionReadings& readings);
// The same for readings whose first `middle` and the rest are each in caption
// order already: equal captions keep the first part first.
std::vector<size_t> MergedCaptionOrder(const CaptionReadings& readings, size_t middle);

// The readings of the captions of `records`, in their order.
template <typename Record, typename Caption>
CaptionReadings ReadingsOf(const std::vector<Record>& records, Caption captionOf)
{
    size_t bytes = 0;
    for (const Record& record : records)
        bytes += std::string_view(captionOf(record)).size();
    CaptionReadings readings(records.size(), bytes);
    for (const Record& record : records)
        readings.Add(captionOf(record));
    return readings;
}

// Puts `records` in `order`, the positions they are to take theirs from,
// in place: each cycle of the order is followed once, its positions marked
// as done in `order`.
template <typename Record>
void PutInOrder(std::vector<Record>& records, std::vector<size_t> order)
{
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        Record first = std::move(records[start]);
        size_t at = start;
        while (order[at] != start) {
            const size_t from = order[at];
            records[at] = std::move(records[from]);
            order[at] = at;
            at = from;
        }
        records[at] = std::move(first);
        order[at] = at;
    }
}

// Sorts `records` by the caption `captionOf` gives each (as stored, a
// std::string_view); records with equal captions keep their order.
template <typename Record, typename Caption>
void SortByCaption(std::vector<Record>& records, Caption captionOf)
{
    if (records.size() > 1)
        PutInOrder(records, CaptionOrder(ReadingsOf(records, captionOf)));
}

// Merges `records`, whose first `middle` and the rest are each in caption
// order, into one caption order; equal captions keep the first part first.
template <typename Record, typename Caption>
void MergeByCaption(std::vector<Record>& records, size_t middle, Caption captionOf)
{
    PutInOrder(records, MergedCaptionOrder(ReadingsOf(records, captionOf), middle));
}

// Where a record captioned `caption` goes into `records`, which are in caption
// order: after the last one that does not sort after it, as a whole re-sort
// would place it.
template <typename Record, typename Caption>
size_t SortedPlace(const std::vector<Record>& records, std::string_view caption, Caption captionOf)
{
    const CaptionCollation collation;
    const auto place = std::upper_bound(records.begin(), records.end(), caption,
                                        [&](std::string_view text, const Record& record) {
                                            return collation.Compare(text, captionOf(record)) < 0;
                                        });
    return static_cast<size_t>(place - records.begin());
}
