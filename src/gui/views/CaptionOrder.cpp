// The order of captions in the folder tree and the URL list: the locale's collation over the stored bytes.
#include "gui/views/CaptionOrder.h"

#include "core/platform/CodePage.h"

#include <QByteArrayView>
#include <QLocale>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <unicode/ucol.h>
#include <unicode/uset.h>

namespace {

struct CloseCollator
{
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorHandle = std::unique_ptr<UCollator, CloseCollator>;

// An ICU collator for `locale`, set as QCollator sets its own: normalizing,
// the locale's own strength, digits compared one by one, punctuation counted.
// The C locale, which has no collation of its own (a session without LANG),
// gets the root collation, ICU's language-neutral order that every locale
// builds on, so plain names sort there as in any locale. Null where ICU has
// none at all.
CollatorHandle openCollator(const QLocale& locale)
{
    const QByteArray name = locale.language() == QLocale::C
        ? QByteArray("root")
        : locale.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    CollatorHandle collator(ucol_open(name.constData(), &status));
    if (U_FAILURE(status))
        return nullptr;
    const std::pair<UColAttribute, UColAttributeValue> settings[] = {
        {UCOL_NORMALIZATION_MODE, UCOL_ON},
        {UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH},
        {UCOL_NUMERIC_COLLATION, UCOL_OFF},
        {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
    };
    for (const auto& [attribute, value] : settings) {
        status = U_ZERO_ERROR;
        ucol_setAttribute(collator.get(), attribute, value, &status);
    }
    return collator;
}

// The ASCII characters that the tailoring of `collator` weighs its own way
// (Turkish "I"), or that begin there a contraction or the context of a
// character going on in ASCII (Czech "ch", Danish "aa"); all where that
// cannot be read. The root collation weighs each ASCII character by one
// collation element, and its contractions and contexts all go on in other
// characters.
std::array<bool, 128> asciiTailoredIn(const UCollator* collator)
{
    std::array<bool, 128> tailored {};
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<USet, decltype(&uset_close)> set(ucol_getTailoredSet(collator, &status),
                                                           uset_close);
    if (U_FAILURE(status)) {
        tailored.fill(true);
        return tailored;
    }
    std::array<UChar, 64> text {};
    for (int32_t item = 0; item < uset_getItemCount(set.get()); ++item) {
        UChar32 first = 0;
        UChar32 last = 0;
        status = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set.get(), item, &first, &last, text.data(),
                                            static_cast<int32_t>(text.size()), &status);
        if (U_FAILURE(status))
            tailored.fill(true);
        else if (length == 0)
            for (UChar32 c = first; c <= std::min<UChar32>(last, 127); ++c)
                tailored[static_cast<size_t>(c)] = true;
        else if (length > 1 && text[0] < 128 && text[1] < 128)
            tailored[text[0]] = true;
    }
    return tailored;
}

// The primary part of the sort key of character `c` (its bytes up to the
// first level separator).
std::string primaryKeyOf(const UCollator* collator, UChar c)
{
    std::array<uint8_t, 64> key {};
    const int32_t length = ucol_getSortKey(collator, &c, 1, key.data(), static_cast<int32_t>(key.size()));
    if (length <= 0 || length > static_cast<int32_t>(key.size()))
        return {};
    const auto end = std::find(key.begin(), key.begin() + length, uint8_t {1});
    return std::string(key.begin(), end);
}

// The printable ASCII characters that `collator` weighs alone each by one
// primary weight: none ignorable, none tailored as above. Each gets its rank
// among their primary weights, from 1 up, equal weights equal ranks; any
// other byte 0.
// Where two texts' ranks, read from the start, first differ, with ASCII or
// the end after both, no contraction reaches back over that place, and so
// their primary weights differ there too, which decides ICU's comparison
// before any other level.
AsciiPrimaryRanks primaryRanksOf(const UCollator* collator)
{
    const std::array<bool, 128> tailored = asciiTailoredIn(collator);
    std::array<std::string, 128> keys;
    std::vector<std::string> weights;
    for (UChar c = 0x20; c < 0x7F; ++c) {
        if (tailored[c])
            continue;
        keys[c] = primaryKeyOf(collator, c);
        if (!keys[c].empty())
            weights.push_back(keys[c]);
    }
    std::sort(weights.begin(), weights.end());
    weights.erase(std::unique(weights.begin(), weights.end()), weights.end());
    AsciiPrimaryRanks ranks {};
    for (UChar c = 0x20; c < 0x7F; ++c) {
        if (!keys[c].empty()) {
            const auto rank = std::lower_bound(weights.begin(), weights.end(), keys[c]) - weights.begin();
            ranks[c] = static_cast<uint8_t>(rank + 1);
        }
    }
    return ranks;
}

// The default locale's collation as a QCollator made now would use it;
// made again only when the default locale has changed.
struct DefaultCollation
{
    QLocale locale;
    CollatorHandle collator;
    AsciiPrimaryRanks ranks {};

    void open(const QLocale& current)
    {
        locale = current;
        collator = openCollator(current.collation());
        ranks = collator ? primaryRanksOf(collator.get()) : AsciiPrimaryRanks {};
    }
};

const DefaultCollation& defaultCollation()
{
    static DefaultCollation collation;
    static bool opened = false;
    const QLocale current;
    if (!opened || current != collation.locale) {
        collation.open(current);
        opened = true;
    }
    return collation;
}

// A caption's text as the user interface shows it, in UTF-8: the stored bytes
// themselves when they are UTF-8 in a UTF-8 code page and do not open with a
// byte-order mark (which the shown text drops), else made in `storage`.
std::string_view readingOf(std::string_view caption, std::string& storage)
{
    if (CodePage::SystemIsUtf8() && !caption.starts_with("\xEF\xBB\xBF")
        && QByteArrayView(caption.data(), static_cast<qsizetype>(caption.size())).isValidUtf8())
        return caption;
    storage = FromAnsi(caption).toStdString();
    return storage;
}

// Whether the byte after `at` in `text`, if any, is ASCII.
bool asciiAfter(std::string_view text, size_t at)
{
    return at + 1 >= text.size() || static_cast<unsigned char>(text[at + 1]) < 128;
}

// The place of the first byte where `a` and `b` differ, or the shorter's
// length; read eight bytes at a time.
size_t firstDifference(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    size_t at = 0;
    for (; at + 8 <= common; at += 8) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a.data() + at, 8);
        std::memcpy(&y, b.data() + at, 8);
        if (x != y) {
            const uint64_t differ = x ^ y;
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                       : std::countl_zero(differ);
            return at + static_cast<size_t>(bit / 8);
        }
    }
    while (at < common && a[at] == b[at])
        ++at;
    return at;
}

} // namespace

CaptionCollation::CaptionCollation()
    : m_collator(defaultCollation().collator.get())
    , m_ranks(defaultCollation().ranks)
{ }

int CaptionCollation::Compare(std::string_view a, std::string_view b) const
{
    std::string readingA;
    std::string readingB;
    return CompareReadings(readingOf(a, readingA), readingOf(b, readingB));
}

int CaptionCollation::CompareReadings(std::string_view a, std::string_view b) const
{
    if (!m_collator)
        return a.compare(b);
    // An empty text goes first without asking ICU, as in QCollator, which
    // would find it equal to a text of ignorable characters.
    if (a.empty() || b.empty())
        return int(!a.empty()) - int(!b.empty());
    if (const int primaryOrder = ComparePrimaries(a, b))
        return primaryOrder;
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(m_collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                            static_cast<int32_t>(b.size()), &status);
}

int CaptionCollation::ComparePrimaries(std::string_view a, std::string_view b) const
{
    const auto rankAt = [&](std::string_view text, size_t at) {
        return m_ranks[static_cast<unsigned char>(text[at])];
    };
    // The bytes both share must each have a rank, read without a branch
    // each: most texts differ within a few words.
    const size_t same = firstDifference(a, b);
    bool ranked = true;
    for (size_t at = 0; at < same; ++at)
        ranked &= rankAt(a, at) != 0;
    if (!ranked)
        return 0;
    const size_t common = std::min(a.size(), b.size());
    for (size_t at = same; at < common; ++at) {
        const uint8_t x = rankAt(a, at);
        const uint8_t y = rankAt(b, at);
        if (x == 0 || y == 0)
            return 0;
        if (x != y)
            return asciiAfter(a, at) && asciiAfter(b, at) ? (x < y ? -1 : 1) : 0;
    }
    // One text's weights a proper start of the other's: the shorter first,
    // when the longer has a weight more.
    const std::string_view longer = a.size() > b.size() ? a : b;
    if (a.size() == b.size() || rankAt(longer, common) == 0 || !asciiAfter(longer, common))
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

CaptionPrefix CaptionCollation::PrefixOf(std::string_view reading) const
{
    std::array<uint8_t, 16> ranks {};
    size_t place = 0;
    for (; place < ranks.size() && place < reading.size(); ++place) {
        const uint8_t rank = m_ranks[static_cast<unsigned char>(reading[place])];
        if (rank == 0 || !asciiAfter(reading, place))
            break;
        ranks[place] = rank;
    }
    // Past the end every byte 0, which goes before every rank; from a place
    // that does not decide, every byte unknown.
    if (place < reading.size())
        std::fill(ranks.begin() + static_cast<std::ptrdiff_t>(place), ranks.end(), uint8_t {kUnknown});
    const auto packed = [&](size_t from) {
        uint64_t bytes = 0;
        for (size_t at = from; at < from + 8; ++at)
            bytes = bytes << 8 | ranks[at];
        return bytes;
    };
    return {packed(0), packed(8)};
}

int CaptionCollation::ComparePrefixes(const CaptionPrefix& x, const CaptionPrefix& y)
{
    const auto compare = [](uint64_t p, uint64_t q) {
        const int shift = 56 - (std::countl_zero(p ^ q) & ~7);
        if ((p >> shift & 0xFF) == kUnknown || (q >> shift & 0xFF) == kUnknown)
            return 0;
        return p < q ? -1 : 1;
    };
    if (x.first != y.first)
        return compare(x.first, y.first);
    return x.second != y.second ? compare(x.second, y.second) : 0;
}

CaptionReadings::CaptionReadings(size_t count, size_t bytes)
{
    m_bytes.reserve(bytes);
    m_ends.reserve(count);
}

void CaptionReadings::Add(std::string_view caption)
{
    std::string reading;
    m_bytes += readingOf(caption, reading);
    m_ends.push_back(m_bytes.size());
}

std::string_view CaptionReadings::operator[](size_t index) const
{
    const size_t start = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_bytes).substr(start, m_ends[index] - start);
}

std::vector<size_t> CaptionOrder(const CaptionReadings& readings)
{
    return MergedCaptionOrder(readings, readings.size());
}

std::vector<size_t> MergedCaptionOrder(const CaptionReadings& readings, size_t middle)
{
    // Each reading's prefix beside its position, so that most comparisons
    // read neither the readings nor the collator.
    struct Entry
    {
        CaptionPrefix prefix;
        size_t position;
    };
    const CaptionCollation collation;
    std::vector<Entry> entries(readings.size());
    for (size_t position = 0; position < readings.size(); ++position)
        entries[position] = {collation.PrefixOf(readings[position]), position};
    const auto before = [&](const Entry& a, const Entry& b) {
        if (const int order = CaptionCollation::ComparePrefixes(a.prefix, b.prefix))
            return order < 0;
        return collation.CompareReadings(readings[a.position], readings[b.position]) < 0;
    };
    const auto split = entries.begin() + static_cast<std::ptrdiff_t>(middle);
    // Either part sorted (the first on its own when it is all), then merged.
    std::stable_sort(entries.begin(), split, before);
    std::inplace_merge(entries.begin(), split, entries.end(), before);
    std::vector<size_t> order(entries.size());
    std::transform(entries.begin(), entries.end(), order.begin(),
                   [](const Entry& entry) { return entry.position; });
    return order;
}
