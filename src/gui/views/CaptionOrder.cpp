// The order of captions in the folder tree and the URL list: the locale's collation over the stored bytes.
#include "gui/views/CaptionOrder.h"

#include "core/platform/CodePage.h"

#include <QByteArrayView>
#include <QLocale>

#include <memory>
#include <numeric>
#include <unicode/ucol.h>

namespace {

struct CloseCollator
{
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorHandle = std::unique_ptr<UCollator, CloseCollator>;

// An ICU collator for `locale`, set as QCollator sets its own: normalizing,
// the locale's own strength, digits compared one by one, punctuation counted.
// Null for the C locale, or where ICU has none, which QCollator then
// compares in UTF-16 order.
CollatorHandle openCollator(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return nullptr;
    const QByteArray name = locale.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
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

// The collator of the default locale's collation, as a QCollator made now
// would use; opened again only when the default locale has changed.
UCollator* defaultCollator()
{
    static QLocale opened = QLocale();
    static CollatorHandle collator = openCollator(opened.collation());
    const QLocale current;
    if (current != opened) {
        collator = openCollator(current.collation());
        opened = current;
    }
    return collator.get();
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

// Valid UTF-8 compared as its UTF-16 code units compare. The bytes keep the
// order of the characters, and so of the code units but for one pair of
// ranges: a character above U+FFFF (lead byte F0-F4) is a surrogate pair,
// below the units U+E000-U+FFFF (lead bytes EE and EF). The first differing
// byte shows it: past a common prefix both texts are at the same place in a
// character, and only lead bytes tell the ranges apart.
int compareInUtf16Order(std::string_view a, std::string_view b)
{
    const auto [inA, inB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (inA == a.end() || inB == b.end())
        return int(inA != a.end()) - int(inB != b.end());
    const auto x = static_cast<unsigned char>(*inA);
    const auto y = static_cast<unsigned char>(*inB);
    const bool xAbove = x >= 0xF0;
    const bool yAbove = y >= 0xF0;
    if (xAbove != yAbove && x >= 0xEE && y >= 0xEE)
        return xAbove ? -1 : 1;
    return x < y ? -1 : 1;
}

} // namespace

CaptionCollation::CaptionCollation()
    : m_collator(defaultCollator())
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
        return compareInUtf16Order(a, b);
    // An empty text goes first without asking ICU, as in QCollator, which
    // would find it equal to a text of ignorable characters.
    if (a.empty() || b.empty())
        return int(!a.empty()) - int(!b.empty());
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(m_collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                            static_cast<int32_t>(b.size()), &status);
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
    std::vector<size_t> order(readings.size());
    std::iota(order.begin(), order.end(), size_t {0});
    const CaptionCollation collation;
    const auto before = [&](size_t a, size_t b) {
        return collation.CompareReadings(readings[a], readings[b]) < 0;
    };
    const auto split = order.begin() + static_cast<std::ptrdiff_t>(middle);
    // Either part sorted (the first on its own when it is all), then merged.
    std::stable_sort(order.begin(), split, before);
    std::inplace_merge(order.begin(), split, order.end(), before);
    return order;
}
