// The caption order on stored bytes against QCollator on the text the user interface shows.
#include "core/platform/CodePage.h"
#include "gui/views/CaptionOrder.h"

#include <QCollator>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <vector>

namespace {

// Captions as stored that are hard to order: case, accents, punctuation,
// digits, prefixes, control characters, the two ranges whose UTF-8 and UTF-16
// orders differ, combining marks against precomposed forms, bytes that are
// not UTF-8, which the shown text reads as "?", and letters that some
// languages read together as one (Czech "ch", Danish "aa", Hungarian "cs",
// "dzs", "ly", Croatian "lj", Welsh "ll", Breton "c'h", "l·l" with a middle
// dot), alone, in case variants and before what ends or breaks them.
const std::vector<std::string>& hardCaptions()
{
    static const std::vector<std::string> captions = {
        "",
        "a",
        "A",
        "b",
        "B",
        "ab",
        "aB",
        "Ab",
        "abc",
        "abc ",
        "abc-d",
        "abcd",
        "abc.d",
        "abc_d",
        "a b",
        "a-b",
        "a\tb",
        "a\x01"
        "b",
        "\x1f",
        "-",
        " ",
        "!x",
        "10",
        "9",
        "2",
        "item 10",
        "item 9",
        "\xc3\xa9", // é precomposed
        "e\xcc\x81", // é as e and a combining acute
        "E\xcc\x81", // É as E and a combining acute
        "\xc3\x89", // É
        "e",
        "f",
        "\xcc\x81", // a combining acute alone
        "a\xcc\xa3\xcc\x82", // ậ as a, dot below, circumflex
        "a\xcc\x82\xcc\xa3", // the same marks the other way round, which normalizing puts in order
        "\xe1\xba\xad", // ậ
        "\xc3\xa4", // ä
        "a\xcc\x88", // ä as a and a combining diaeresis
        "\xc3\xb6", // ö
        "o",
        "z",
        "\xc3\x9f", // ß
        "ss",
        "\xc4\xb1", // ı
        "I",
        "i",
        "\xc4\xb0", // İ
        "\xc3\xa5", // å
        "\xc5\x93", // œ
        "oe",
        "\xe6\xbc\xa2\xe5\xad\x97", // 漢字
        "\xe3\x81\x8b", // か
        "\xe3\x82\xab", // カ
        "\xee\x80\x80", // U+E000
        "\xef\xbf\xbd", // U+FFFD, a character of the text
        "\xef\xbf\xbf", // U+FFFF
        "\xef\xbc\xa1", // Ａ, full width
        "\xf0\x9f\x98\x80", // U+1F600
        "\xf0\x90\x80\x80", // U+10000
        "\xf4\x8f\xbf\xbf", // U+10FFFF
        "x\xf0\x9f\x98\x80",
        "x\xee\x80\x80",
        "\xef\xbb\xbf"
        "b", // a leading byte-order mark, which the shown text drops
        "\xef\xbb\xbf",
        "a\xef\xbb\xbf"
        "b",
        "\xff", // bytes that are not UTF-8
        "a\xff",
        "\xc3",
        "\xc0\xaf", // an overlong "/"
        "\xed\xa0\x80", // a surrogate
        "\xf4\x90\x80\x80", // above U+10FFFF
        "?",
        "a?",
        "ab-",
        "ab",
        "ab ",
        "ab.",
        "ab\x01",
        "\x01"
        "ab",
        "a1",
        "a10",
        "a2",
        "ch",
        "Ch",
        "CH",
        "cH",
        "c",
        "h",
        "ci",
        "chata",
        "cihla",
        "hrad",
        "c-h",
        "c\xcc\x81h", // ć as c and a combining acute, then h
        "aa",
        "Aa",
        "AA",
        "aab",
        "ab",
        "zz",
        "a\xcc\x8a", // å as a and a combining ring
        "cs",
        "ccs",
        "dz",
        "dzs",
        "gy",
        "ly",
        "lj",
        "Lj",
        "nj",
        "ll",
        "lm",
        "l",
        "l\xc2\xb7l", // l, a middle dot, l
        "L\xc2\xb7",
        "c'h",
        "ch'",
        "rh",
        "th",
    };
    return captions;
}

// Besides the common ones, languages that read ASCII letters together or
// weigh them their own way.
const char* const kLocales[] = {"C",     "en_US", "de_DE", "sv_SE", "fr_FR", "ja_JP", "tr_TR", "cs_CZ",
                                "da_DK", "hu_HU", "lt_LT", "et_EE", "es_ES", "hr_HR", "cy_GB", "br_FR"};

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The collator whose order the captions take: QCollator of the default
// locale, and in the plain C locale, which has no collation of its own, the
// root collation, which English adds nothing to.
QCollator expectedCollator()
{
    return QLocale().language() == QLocale::C ? QCollator(QLocale(QStringLiteral("en_US"))) : QCollator();
}

// The order as it is known to be right: that collator on the shown text.
int expectedComparison(const QCollator& collator, const std::string& a, const std::string& b)
{
    return sign(collator.compare(FromAnsi(a), FromAnsi(b)));
}

std::vector<size_t> expectedOrder(const std::vector<std::string>& captions)
{
    std::vector<QString> shown;
    for (const std::string& caption : captions)
        shown.push_back(FromAnsi(caption));
    const QCollator collator = expectedCollator();
    std::vector<size_t> order(captions.size());
    std::iota(order.begin(), order.end(), size_t {0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return collator.compare(shown[a], shown[b]) < 0; });
    return order;
}

std::vector<size_t> captionOrderOf(const std::vector<std::string>& captions)
{
    std::vector<size_t> positions(captions.size());
    std::iota(positions.begin(), positions.end(), size_t {0});
    SortByCaption(positions, [&](size_t position) { return std::string_view(captions[position]); });
    return positions;
}

// Texts of up to 12 characters drawn from ASCII and from non-ASCII that
// collates in many ways, now and then with a byte that is not UTF-8.
std::vector<std::string> randomCaptions(size_t count, unsigned seed)
{
    static const char* const pieces[] = {"a",
                                         "b",
                                         "A",
                                         "B",
                                         "z",
                                         "Z",
                                         "0",
                                         "1",
                                         "9",
                                         " ",
                                         "-",
                                         ".",
                                         "_",
                                         "'",
                                         "\t",
                                         "\xc3\xa9",
                                         "\xc3\x89",
                                         "\xcc\x81",
                                         "\xcc\x88",
                                         "\xc3\xa4",
                                         "\xc3\xb6",
                                         "\xc3\xa5",
                                         "\xc3\x9f",
                                         "\xc4\xb1",
                                         "\xc4\xb0",
                                         "\xc5\x93",
                                         "\xe6\xbc\xa2",
                                         "\xe3\x81\x8b",
                                         "\xe3\x82\xab",
                                         "\xee\x80\x80",
                                         "\xef\xbf\xbf",
                                         "\xef\xbc\xa1",
                                         "\xf0\x9f\x98\x80",
                                         "\xf0\x90\x80\x80",
                                         "\xef\xbb\xbf",
                                         "\xd0\x96",
                                         "\xd7\x90",
                                         "\xe0\xa4\x95",
                                         "\xff",
                                         "\xc3"};
    std::mt19937 random(seed);
    std::vector<std::string> captions;
    for (size_t i = 0; i < count; ++i) {
        std::string caption;
        const size_t length = random() % 13;
        for (size_t piece = 0; piece < length; ++piece) {
            // Mostly ASCII letters, so that texts share prefixes.
            const size_t pick = random() % 4 == 0 ? random() % std::size(pieces) : random() % 6;
            caption += pieces[pick];
        }
        captions.push_back(caption);
    }
    return captions;
}

// Texts of up to 8 letters that languages read together, with what breaks
// such pairs up or joins them otherwise.
std::vector<std::string> randomLetterCaptions(size_t count, unsigned seed)
{
    static const char* const pieces[]
        = {"a", "c", "h", "l", "s", "z", "d",        "y",        "j",        "A",
           "C", "H", "L", "'", " ", "-", "\xc2\xb7", "\xcc\x8a", "\xcc\x8c", "\xc3\xa5"};
    std::mt19937 random(seed);
    std::vector<std::string> captions;
    for (size_t i = 0; i < count; ++i) {
        std::string caption;
        const size_t length = random() % 9;
        for (size_t piece = 0; piece < length; ++piece)
            caption += pieces[random() % std::size(pieces)];
        captions.push_back(caption);
    }
    return captions;
}

} // namespace

class TestCaptionOrder : public QObject
{
    Q_OBJECT

private slots:
    // A UTF-8 code page, whatever the host has, read once.
    void initTestCase() { qputenv("LC_ALL", "C.UTF-8"); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void comparesAsTheCollator_data();
    void comparesAsTheCollator();
    void sortsAsTheCollatorKeepingEqualsInPlace_data() { comparesAsTheCollator_data(); }
    void sortsAsTheCollatorKeepingEqualsInPlace();
    void mergesAndPlacesAsASort_data() { comparesAsTheCollator_data(); }
    void mergesAndPlacesAsASort();
    void followsTheDefaultLocale();
    void plainLocaleOrdersAsAnyLocale_data();
    void plainLocaleOrdersAsAnyLocale();
    void rootWeighsAsciiAlone();
};

void TestCaptionOrder::comparesAsTheCollator_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* locale : kLocales)
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

void TestCaptionOrder::comparesAsTheCollator()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    QVERIFY(CodePage::IsUtf8(CodePage::System()));

    const CaptionCollation collation;
    const QCollator collator = expectedCollator();
    std::vector<std::string> captions = hardCaptions();
    const std::vector<std::string> random = randomCaptions(300, 7);
    captions.insert(captions.end(), random.begin(), random.end());
    const std::vector<std::string> letters = randomLetterCaptions(150, 5);
    captions.insert(captions.end(), letters.begin(), letters.end());
    for (const std::string& a : captions) {
        for (const std::string& b : captions) {
            const int expected = expectedComparison(collator, a, b);
            if (sign(collation.Compare(a, b)) != expected)
                QFAIL(qPrintable(QStringLiteral("\"%1\" against \"%2\": %3 expected")
                                     .arg(FromAnsi(a), FromAnsi(b))
                                     .arg(expected)));
        }
    }
}

void TestCaptionOrder::sortsAsTheCollatorKeepingEqualsInPlace()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));

    // Each hard caption twice, so that equal ones show their order.
    std::vector<std::string> captions = hardCaptions();
    captions.insert(captions.end(), hardCaptions().rbegin(), hardCaptions().rend());
    QCOMPARE(captionOrderOf(captions), expectedOrder(captions));

    const std::vector<std::string> random = randomCaptions(4000, 11);
    QCOMPARE(captionOrderOf(random), expectedOrder(random));
    const std::vector<std::string> letters = randomLetterCaptions(2000, 3);
    QCOMPARE(captionOrderOf(letters), expectedOrder(letters));
}

void TestCaptionOrder::mergesAndPlacesAsASort()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));

    std::vector<std::string> captions = randomCaptions(600, 13);
    const std::vector<std::string> hard = hardCaptions();
    captions.insert(captions.end(), hard.begin(), hard.end());
    const std::vector<size_t> whole = captionOrderOf(captions);
    const QCollator collator = expectedCollator();
    const auto captionOf = [&](size_t position) {
        return std::string_view(captions[position]);
    };

    // Two sorted parts merge into the order of the whole, the first part
    // first among equals.
    const size_t middle = 250;
    std::vector<size_t> first(middle);
    std::iota(first.begin(), first.end(), size_t {0});
    std::vector<size_t> second(captions.size() - middle);
    std::iota(second.begin(), second.end(), middle);
    SortByCaption(first, captionOf);
    SortByCaption(second, captionOf);
    std::vector<size_t> merged = first;
    merged.insert(merged.end(), second.begin(), second.end());
    MergeByCaption(merged, middle, captionOf);
    QCOMPARE(merged, whole);

    // A caption placed into the sorted others goes after every one that
    // does not sort after it.
    for (size_t place = 0; place < whole.size(); place += 7) {
        std::vector<size_t> others = whole;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(place));
        const std::string& inserted = captions[whole[place]];
        const auto notAfter = std::count_if(others.begin(), others.end(), [&](size_t other) {
            return expectedComparison(collator, captions[other], inserted) <= 0;
        });
        QCOMPARE(SortedPlace(others, inserted, captionOf), static_cast<size_t>(notAfter));
    }
}

void TestCaptionOrder::followsTheDefaultLocale()
{
    // "ä" sorts after "z" in Swedish and before it in German.
    const std::string aUmlaut = "\xc3\xa4";
    QLocale::setDefault(QLocale(QStringLiteral("sv_SE")));
    QVERIFY(CaptionCollation().Compare(aUmlaut, "z") > 0);
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    QVERIFY(CaptionCollation().Compare(aUmlaut, "z") < 0);
}

// A session without a locale (LANG unset: the C or POSIX locale) orders
// plain names as any locale does: a capital beside its small letter, and an
// accented letter beside its base letter, not after "z".
void TestCaptionOrder::plainLocaleOrdersAsAnyLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    for (const char* locale : {"C", "POSIX"}) {
        QTest::addRow("%s: apple, Banana", locale)
            << QString::fromLatin1(locale) << QByteArray("apple") << QByteArray("Banana");
        QTest::addRow("%s: apple, Zebra", locale)
            << QString::fromLatin1(locale) << QByteArray("apple") << QByteArray("Zebra");
        QTest::addRow("%s: \u00e9t\u00e9, fall", locale)
            << QString::fromLatin1(locale) << QByteArray("\xc3\xa9t\xc3\xa9") << QByteArray("fall");
        QTest::addRow("%s: \u00e4, z", locale)
            << QString::fromLatin1(locale) << QByteArray("\xc3\xa4") << QByteArray("z");
        QTest::addRow("%s: \u00c5ngstr\u00f6m, Berlin", locale)
            << QString::fromLatin1(locale) << QByteArray("\xc3\x85ngstr\xc3\xb6m") << QByteArray("Berlin");
    }
}

void TestCaptionOrder::plainLocaleOrdersAsAnyLocale()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(QLocale().language(), QLocale::C);
    QVERIFY(CaptionCollation().Compare(first.toStdString(), second.toStdString()) < 0);
    QVERIFY(CaptionCollation().Compare(second.toStdString(), first.toStdString()) > 0);
    std::vector<std::string> captions {second.toStdString(), first.toStdString()};
    SortByCaption(captions, [](const std::string& caption) { return std::string_view(caption); });
    QCOMPARE(captions.front(), first.toStdString());
}

// What the order of ASCII captions takes from the root collation that
// tailorings build on: it expands no ASCII character, and no contraction or
// context there begins with two ASCII characters.
void TestCaptionOrder::rootWeighsAsciiAlone()
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCollator, decltype(&ucol_close)> root(ucol_open("", &status), ucol_close);
    const std::unique_ptr<USet, decltype(&uset_close)> contractions(uset_openEmpty(), uset_close);
    const std::unique_ptr<USet, decltype(&uset_close)> expansions(uset_openEmpty(), uset_close);
    ucol_getContractionsAndExpansions(root.get(), contractions.get(), expansions.get(), true, &status);
    QVERIFY(U_SUCCESS(status));
    for (UChar32 c = 0x20; c < 0x7F; ++c)
        QVERIFY2(!uset_contains(expansions.get(), c), qPrintable(QString(QChar(c))));
    for (USet* set : {contractions.get(), expansions.get()}) {
        for (int32_t item = 0; item < uset_getItemCount(set); ++item) {
            std::array<UChar, 64> text {};
            UChar32 first = 0;
            UChar32 last = 0;
            const int32_t length = uset_getItem(set, item, &first, &last, text.data(),
                                                static_cast<int32_t>(text.size()), &status);
            QVERIFY(U_SUCCESS(status));
            QVERIFY2(length < 2 || text[0] >= 128 || text[1] >= 128,
                     qPrintable(QString::fromUtf16(text.data(), length)));
        }
    }
}

QTEST_GUILESS_MAIN(TestCaptionOrder)
#include "tst_captionorder.moc"
