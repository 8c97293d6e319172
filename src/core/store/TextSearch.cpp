// The text search: upper-casing both texts, with a folded comparison of the
// stored bytes where that gives the same answer.
#include "core/store/TextSearch.h"

#include "core/platform/CodePage.h"

#include <algorithm>
#include <array>
#include <unicode/utf8.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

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

// The characters other than ASCII whose upper case holds ASCII, sorted;
// tst_search holds the list against Qt's upper case of every character.
constexpr std::array<char32_t, 17> UpperCaseWithAscii {0x00DF, 0x0131, 0x0149, 0x017F, 0x01F0, 0x1E96,
                                                       0x1E97, 0x1E98, 0x1E99, 0x1E9A, 0xFB00, 0xFB01,
                                                       0xFB02, 0xFB03, 0xFB04, 0xFB05, 0xFB06};

// Stands for a character other than ASCII in a folded text: no ASCII search
// text holds it.
constexpr char NotAscii = '\x80';

// The capitals of each character of UpperCaseWithAscii as a folded text
// holds them: ASCII in lower case, anything else NotAscii.
const std::array<std::string, UpperCaseWithAscii.size()>& foldedCapitals()
{
    static const auto capitals = [] {
        std::array<std::string, UpperCaseWithAscii.size()> folded;
        for (size_t i = 0; i < folded.size(); ++i) {
            for (const QChar unit : QString::fromUcs4(&UpperCaseWithAscii[i], 1).toUpper()) {
                const char16_t code = unit.unicode();
                folded[i] += code < 0x80
                    ? static_cast<char>(CodePage::LowerAscii(static_cast<unsigned char>(code)))
                    : NotAscii;
            }
        }
        return folded;
    }();
    return capitals;
}

// The upper case of a UTF-8 text as a comparison with an ASCII search text
// needs it: ASCII in lower case, each other character as its folded capitals.
// An ASCII search text is in the upper case exactly where its lower case is
// in `folded`. False for a text that is not well-formed, which the widening
// reads its own way.
bool foldUtf8(std::string_view text, std::string& folded)
{
    folded.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < length;) {
        UChar32 code = 0;
        U8_NEXT(bytes, at, length, code);
        if (code < 0)
            return false;
        if (code < 0x80) {
            folded += static_cast<char>(CodePage::LowerAscii(static_cast<unsigned char>(code)));
            continue;
        }
        const auto* special = std::lower_bound(UpperCaseWithAscii.begin(), UpperCaseWithAscii.end(),
                                               static_cast<char32_t>(code));
        if (special != UpperCaseWithAscii.end() && *special == static_cast<char32_t>(code))
            folded += foldedCapitals()[static_cast<size_t>(special - UpperCaseWithAscii.begin())];
        else
            folded += NotAscii;
    }
    return true;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What a scan for an ASCII search text found in a stored text.
enum class FoldedScan
{
    Found,
    AbsentAscii, // not there, and every byte is ASCII
    AbsentNonAscii, // not there, and some byte is not ASCII
};

// Whether `folded`, ASCII in lower case, is at `at` with ASCII case ignored.
bool foldedAt(const char* at, std::string_view folded)
{
    return std::equal(folded.begin(), folded.end(), at, [](char wanted, char c) {
        return wanted == static_cast<char>(CodePage::LowerAscii(static_cast<unsigned char>(c)));
    });
}

// One byte at a time, for what is too short for a block or has no vectors.
FoldedScan scanFoldedBytes(std::string_view text, std::string_view folded)
{
    for (size_t at = 0; at + folded.size() <= text.size(); ++at) {
        if (foldedAt(text.data() + at, folded))
            return FoldedScan::Found;
    }
    return isAscii(text) ? FoldedScan::AbsentAscii : FoldedScan::AbsentNonAscii;
}

#ifdef __SSE2__
// A byte of the search text as a block compare wants it: a letter matches
// both cases once bit 0x20 is set on the text's bytes, as a letter and its
// capital differ in that bit alone; any other byte matches only itself.
struct FoldedByte
{
    explicit FoldedByte(char folded)
        : value(_mm_set1_epi8(folded))
        , caseBit(_mm_set1_epi8(static_cast<unsigned>(folded - 'a') < 26 ? 0x20 : 0))
    { }

    // A mask with 0xff at each byte of `block` that is this byte in either case.
    __m128i Matches(__m128i block) const { return _mm_cmpeq_epi8(_mm_or_si128(block, caseBit), value); }

    __m128i value;
    __m128i caseBit;
};

// Sixteen starts at a time: the text's bytes under the search text's first
// and last bytes are compared for all of them at once, and only the starts
// where both match are compared whole. The same loads tell whether any byte
// is not ASCII, so a text is read once.
FoldedScan scanFolded(std::string_view text, std::string_view folded)
{
    if (folded.empty())
        return FoldedScan::Found;
    if (text.size() < folded.size() + 15)
        return scanFoldedBytes(text, folded);
    const size_t starts = text.size() - folded.size() + 1;
    const size_t lastOffset = folded.size() - 1;
    const FoldedByte first(folded.front());
    const FoldedByte last(folded.back());
    const std::string_view middle = folded.substr(1, folded.size() < 2 ? 0 : folded.size() - 2);
    __m128i highBits = _mm_setzero_si128();
    // Checks the 16 starts from `at` on, of which the first `skipped` were checked before.
    const auto block = [&](size_t at, unsigned skipped) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + lastOffset));
        highBits = _mm_or_si128(highBits, _mm_or_si128(head, tail));
        auto candidates = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(first.Matches(head), last.Matches(tail))));
        candidates &= ~0u << skipped;
        for (; candidates != 0; candidates &= candidates - 1) {
            const char* start = text.data() + at + static_cast<unsigned>(__builtin_ctz(candidates));
            if (foldedAt(start + 1, middle))
                return true;
        }
        return false;
    };
    size_t at = 0;
    for (; at + 16 <= starts; at += 16) {
        if (block(at, 0))
            return FoldedScan::Found;
    }
    // The last starts in one block that overlaps those checked.
    if (at < starts && block(starts - 16, static_cast<unsigned>(at + 16 - starts)))
        return FoldedScan::Found;
    return _mm_movemask_epi8(highBits) == 0 ? FoldedScan::AbsentAscii : FoldedScan::AbsentNonAscii;
}
#else
FoldedScan scanFolded(std::string_view text, std::string_view folded)
{
    return scanFoldedBytes(text, folded);
}
#endif

// Whether the upper case of a UTF-8 text holds ASCII only where the text
// itself does: it is well-formed, and none of its characters has capitals
// holding ASCII.
bool asciiStaysApart(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < length;) {
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        UChar32 code = 0;
        U8_NEXT(bytes, at, length, code);
        if (code < 0 || UpperCaseHoldsAscii(static_cast<char32_t>(code)))
            return false;
    }
    return true;
}

} // namespace

bool UpperCaseHoldsAscii(char32_t character)
{
    return std::binary_search(UpperCaseWithAscii.begin(), UpperCaseWithAscii.end(), character);
}

TextSearch::TextSearch(const QString& text, SearchFields fields)
    : m_bDefaultCasing(hasDefaultCasing(m_locale))
    , m_bAsciiShortcut(m_bDefaultCasing && CodePage::SystemKeepsAscii())
    , m_bUtf8(CodePage::SystemIsUtf8())
    , m_upperText(ToUpper(text))
    , m_fields(fields)
{
    m_bAsciiText
        = std::all_of(m_upperText.begin(), m_upperText.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (m_bAsciiText) {
        for (const QChar c : m_upperText)
            m_foldedText += static_cast<char>(CodePage::LowerAscii(static_cast<unsigned char>(c.unicode())));
    }
}

bool TextSearch::Matches(const URLITEM_T& item) const
{
    return (m_fields.bTitle && Contains(item.strTitle)) || (m_fields.bAddress && Contains(item.strAddress))
        || (m_fields.bRemark && Contains(item.strRemark));
}

void TextSearch::PrefetchTexts(const URLITEM_T& item) const
{
    if (m_fields.bTitle)
        item.strTitle.Prefetch();
    if (m_fields.bAddress)
        item.strAddress.Prefetch();
    if (m_fields.bRemark)
        item.strRemark.Prefetch();
}

bool TextSearch::Contains(std::string_view ansiText) const
{
    // With the default casing the capitals of ASCII are ASCII, and only the
    // few characters of UpperCaseWithAscii have capitals holding ASCII. So a
    // search text that is not ASCII is never in an ASCII text, and an ASCII
    // one is in a text where it is in its bytes with ASCII case ignored, in
    // ASCII or UTF-8; in UTF-8 it is nowhere else unless one of those few
    // characters, put as its capitals, makes it so.
    if (m_bAsciiShortcut && !m_bAsciiText) {
        if (isAscii(ansiText))
            return false;
    } else if (m_bAsciiShortcut) {
        switch (scanFolded(ansiText, m_foldedText)) {
        case FoldedScan::Found:
            if (m_bUtf8 || isAscii(ansiText))
                return true;
            break;
        case FoldedScan::AbsentAscii:
            return false;
        case FoldedScan::AbsentNonAscii:
            if (m_bUtf8 && asciiStaysApart(ansiText))
                return false;
            if (m_bUtf8 && foldUtf8(ansiText, m_folded))
                return scanFolded(m_folded, m_foldedText) == FoldedScan::Found;
            break;
        }
    }
    return ToUpper(FromAnsi(ansiText)).contains(m_upperText);
}

QString TextSearch::ToUpper(const QString& text) const
{
    // Qt's own mapping is Unicode's default one, and much faster than asking
    // the locale each time.
    return m_bDefaultCasing ? text.toUpper() : m_locale.toUpper(text);
}
