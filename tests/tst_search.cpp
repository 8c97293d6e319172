// Finding items by text and by duplicate addresses, without a window.

#include "common/SearchReference.h"
#include "core/platform/CodePage.h"
#include "core/store/DuplicateSearch.h"
#include "core/store/TextSearch.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>

namespace {

using ItemPtr = std::unique_ptr<URLITEM_T>;

// Fields go in the order title, address, remark, each converted from QString to the code-page
// bytes the item stores; remark defaults to empty.
ItemPtr MakeItem(const QString& title, const QString& address, const QString& remark = {})
{
    return std::make_unique<URLITEM_T>(URLITEM_T {ToAnsi(title), ToAnsi(address), ToAnsi(remark)});
}

// Entries whose folder path is their label, so results can be read back.
struct DupBook
{
    // Owns the items; unique_ptr keeps each item at one address as the vector grows, so the raw
    // pointers in entries stay valid for the DupBook's lifetime.
    std::vector<ItemPtr> items;
    // One entry per item, in input order, whose folder path is the item's label.
    std::vector<URLDUP_T> entries;

    // Each line is split at its first '|': the text before it is the label and becomes the title,
    // and everything after it, including any further '|', is the address.
    explicit DupBook(const QStringList& labelledAddresses)
    {
        for (const QString& line : labelledAddresses) {
            const QString label = line.section(QLatin1Char('|'), 0, 0);
            items.push_back(MakeItem(label, line.section(QLatin1Char('|'), 1)));
        }
        // Entries are built once all items exist; the label is read back from the stored title, so
        // it goes through the code-page conversion in both directions.
        for (size_t i = 0; i < items.size(); ++i)
            entries.push_back({items[i].get(), FromAnsi(items[i]->strTitle)});
    }
};

// Folder paths in listed order; with DupBook these are the labels, so a whole result compares as
// one QStringList.
QStringList Labels(const std::vector<const URLDUP_T*>& listed)
{
    QStringList labels;
    for (const URLDUP_T* entry : listed)
        labels << entry->strFolderPath;
    return labels;
}

// Runs a test body under the given default locale and restores the old one.
class DefaultLocale
{
public:
    // Saves the current default first, since QLocale() gives the default locale; the destructor
    // also restores it when a failing QCOMPARE returns early from a test.
    explicit DefaultLocale(const QString& name)
        : m_old(QLocale())
    {
        QLocale::setDefault(QLocale(name));
    }
    ~DefaultLocale() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

// The two locales for rows whose expectations must hold the same in both.
const QStringList Locales {QStringLiteral("C"), QStringLiteral("en_US")};

// Locales whose collations treat the tricky addresses below differently: the
// plain C locale folds case alone; Turkish has a dotless i; Danish joins "aa"
// into one letter, Hungarian "cs", Swedish equates "th" with thorn.
const QStringList CollationLocales {"C",     "en_US", "de_DE", "tr_TR", "da_DK",
                                    "hu_HU", "sv_SE", "fr_FR", "ja_JP"};

// Pieces of texts whose upper case or collation is not that of their bytes.
const QStringList TrickyPieces {"a",
                                "S",
                                "s",
                                "i",
                                "I",
                                "f",
                                "t",
                                "k",
                                "?",
                                "-",
                                QStringLiteral("ß"),
                                QStringLiteral("ſ"),
                                QStringLiteral("ı"),
                                QStringLiteral("İ"),
                                QStringLiteral("ﬁ"),
                                QStringLiteral("ﬅ"),
                                QStringLiteral("\u212A"),
                                QStringLiteral("é"),
                                QStringLiteral("e\u0301"),
                                QStringLiteral("\u00AD"),
                                QStringLiteral("ａ"),
                                QStringLiteral("Ａ"),
                                QStringLiteral("å"),
                                QStringLiteral("日")};

// "label|address" lines for the addresses, labelled by their position.
QStringList Labelled(const QStringList& addresses)
{
    // Labels are the positions 0, 1, 2 and so on, so equal addresses stay apart and a result shows
    // which copies were grouped.
    QStringList lines;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        lines << QString::number(i) + QLatin1Char('|') + addresses[i];
    return lines;
}

} // namespace

// Runs text search and duplicate search directly on items, often checked against reference
// functions under several default locales.
class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    // A match in any checked field counts, and case is ignored beyond ASCII too; with no field
    // checked, nothing matches.
    void textSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fields"); // letters T, A, R
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<bool>("matches");

        QTest::newRow("title, other case") << "abc"
                                           << "TAR"
                                           << "xAbCx"
                                           << "http://q/"
                                           << "" << true;
        QTest::newRow("search text in capitals") << "ABC"
                                                 << "T"
                                                 << "xabcx"
                                                 << ""
                                                 << "" << true;
        QTest::newRow("address only") << "abc"
                                      << "TAR"
                                      << "t"
                                      << "http://ABC.example/"
                                      << "" << true;
        QTest::newRow("address unchecked") << "abc"
                                           << "TR"
                                           << "t"
                                           << "http://abc.example/"
                                           << "" << false;
        // The text is found on the remark's second line, after the CR LF.
        QTest::newRow("remark checked") << "abc"
                                        << "R"
                                        << "t"
                                        << "a"
                                        << "line 1\r\nABC" << true;
        QTest::newRow("remark unchecked") << "abc"
                                          << "TA"
                                          << "t"
                                          << "a"
                                          << "abc" << false;
        QTest::newRow("nothing checked") << "abc"
                                         << ""
                                         << "abc"
                                         << "abc"
                                         << "abc" << false;
        QTest::newRow("no field contains it") << "abd"
                                              << "TAR"
                                              << "abc"
                                              << "abc"
                                              << "abc" << false;
        // Case folding reaches beyond ASCII, so é finds É; accents are not folded, as the row with
        // cafe shows.
        QTest::newRow("accented letters fold") << QStringLiteral("é") << "T" << QStringLiteral("CAFÉ") << ""
                                               << "" << true;
        // Upper-casing can make a text longer: ß becomes SS, so strasse finds Straße, and ß finds
        // the ss in class.
        QTest::newRow("sharp s upper-cases to SS") << "strasse"
                                                   << "T" << QStringLiteral("Straße") << ""
                                                   << "" << true;
        QTest::newRow("sharp s finds SS in plain text") << QStringLiteral("ß") << "T"
                                                        << "class"
                                                        << ""
                                                        << "" << true;
        // é must not find a plain e: case is ignored, accents are not.
        QTest::newRow("accented text not in plain text") << QStringLiteral("é") << "T"
                                                         << "cafe"
                                                         << ""
                                                         << "" << false;
        // The search text is used as is, blanks included.
        QTest::newRow("inner blanks count") << "a c"
                                            << "T"
                                            << "abc"
                                            << ""
                                            << "" << false;
    }

    void textSearch()
    {
        QFETCH(QString, text);
        QFETCH(QString, fields);
        QFETCH(QString, title);
        QFETCH(QString, address);
        QFETCH(QString, remark);
        QFETCH(bool, matches);

        const ItemPtr item = MakeItem(title, address, remark);
        // Flags in the order title, address, remark, taken from the letters in the fields column.
        const SearchFields chosen {fields.contains(QLatin1Char('T')), fields.contains(QLatin1Char('A')),
                                   fields.contains(QLatin1Char('R'))};
        QCOMPARE(TextSearch(text, chosen).Matches(*item), matches);
    }

    void textSearchFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("matches");
        // Turkish upper-cases a dotted i to a dotted capital I.
        QTest::newRow("English") << "en_US" << true;
        QTest::newRow("Turkish") << "tr_TR" << false;
    }

    void textSearchFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(bool, matches);
        // The TextSearch is built and run while the locale is set, since its case rules follow the
        // default locale.
        const DefaultLocale scoped(locale);
        const ItemPtr item = MakeItem(QStringLiteral("INFO"), {});
        QCOMPARE(TextSearch(QStringLiteral("info"), {}).Matches(*item), matches);
    }

    // The search reads ASCII texts from the stored bytes, ignoring ASCII case.
    // That holds only while the list of characters whose upper case holds
    // ASCII is whole, and no character upper-cases to nothing (which would
    // join the ASCII around it): checked here against Qt over all of Unicode.
    void upperCaseHoldingAsciiIsListedWhole()
    {
        QStringList missing;
        QStringList extra;
        // Every code point above ASCII; misses in either direction are collected, so one failure
        // reports every code at once.
        for (char32_t code = 0x80; code <= 0x10ffff; ++code) {
            // Surrogate code points are not characters and are skipped.
            if (code >= 0xd800 && code < 0xe000)
                continue;
            // Upper case of the whole character, which may be longer than the character itself.
            const QString upper = QStringView(QChar::fromUcs4(code)).toString().toUpper();
            // An empty upper case fails with the code printed in hex.
            QVERIFY2(!upper.isEmpty(), qPrintable(QString::number(code, 16)));
            // A character holds ASCII when any UTF-16 unit of its upper case is below 0x80.
            const bool holdsAscii
                = std::any_of(upper.begin(), upper.end(), [](QChar c) { return c.unicode() < 0x80; });
            if (holdsAscii && !UpperCaseHoldsAscii(code))
                missing << QString::number(code, 16);
            if (!holdsAscii && UpperCaseHoldsAscii(code))
                extra << QString::number(code, 16);
        }
        QCOMPARE(missing, QStringList());
        QCOMPARE(extra, QStringList());
    }

    // Every search text against one stored text: the search must find what
    // upper-casing both whole finds. Raw bytes that are no UTF-8 are read as
    // "?" by the widening.
    void textSearchAgreesWithUpperCasing_data()
    {
        // QByteArray keeps bytes that are not valid text, which a QString would alter.
        QTest::addColumn<QByteArray>("stored"); // UTF-8 where it is text
        // A string is split into adjacent literals wherever a hex escape would otherwise take in
        // the hex-digit letter that follows it; the list ends with an empty text.
        const QList<QByteArray> texts {"Stra\xc3\x9f"
                                       "e",
                                       "\xc5\xbftop",
                                       "\xc4\xb1nfo",
                                       "\xef\xac\x81le",
                                       "o\xef\xac\x83"
                                       "ce",
                                       "\xef\xac\x85",
                                       "\xc7\xb0ump",
                                       "\xe1\xba\x96",
                                       "\xc5\x89",
                                       "\xe2\x84\xaa"
                                       "elvin",
                                       "caf\xc3\xa9",
                                       "\xc3\x80"
                                       "BC",
                                       "abc",
                                       "ABC",
                                       "a\xff"
                                       "b",
                                       "a\xc3",
                                       "a\xed\xa0\x80"
                                       "b",
                                       "a\xc0\xaf"
                                       "b",
                                       "a\xf4\x90\x80\x80"
                                       "b",
                                       "x\xef\xbb\xbfy",
                                       "\xe6\x97\xa5\xe6\x9c\xac abc",
                                       "I\xcc\x87nfo",
                                       "Gr\xc3\xb6\xc3\x9f"
                                       "e python \xce\xb1",
                                       "caf\xc3\xa9 \xc3\x9fpy \xef\xac\x81le",
                                       "\xc3\x9f\xff"
                                       "a?b",
                                       ""};
        // Percent-encoding gives each row a printable, distinct name.
        for (const QByteArray& text : texts)
            QTest::newRow(text.toPercentEncoding().constData()) << text;
    }

    void textSearchAgreesWithUpperCasing()
    {
        QFETCH(QByteArray, stored);
        // en_US fixes the upper-casing rules that the search and the reference both use.
        const DefaultLocale scoped(QStringLiteral("en_US"));
        const QStringList searched {"ss",
                                    "SS",
                                    "strasse",
                                    "s",
                                    "stop",
                                    "i",
                                    "info",
                                    "fi",
                                    "ffi",
                                    "st",
                                    "k",
                                    "kelvin",
                                    "j",
                                    "h",
                                    "n",
                                    "?",
                                    "a?b",
                                    "abc",
                                    "x",
                                    "xy",
                                    "a",
                                    "python",
                                    "sspy",
                                    "efi",
                                    QStringLiteral("ß"),
                                    QStringLiteral("ﬁ"),
                                    QStringLiteral("ı"),
                                    QStringLiteral("é"),
                                    QStringLiteral("日本")};
        URLITEM_T item;
        // The bytes go into the title without conversion, so malformed sequences reach the search
        // exactly as they are.
        item.strTitle = stored.toStdString();
        for (const QString& text : searched) {
            // Only the title is searched; on a mismatch the search text is printed.
            QVERIFY2(TextSearch(text, {true, false, false}).Matches(item)
                         == ReferenceContains(item.strTitle, text),
                     qPrintable(text));
        }
    }

    // The stored bytes are scanned in blocks: a search text at every place
    // around the edges of a block, in texts shorter and longer than one,
    // after and before bytes other than ASCII and characters whose capitals
    // hold ASCII, must be found exactly where upper-casing both finds it.
    void textSearchAgreesWithUpperCasingAtBlockEdges_data()
    {
        // Search texts of 1, 2, 3 and 6 characters, one containing '-', the same character as the
        // padding, and one of 25 characters.
        QTest::addColumn<QString>("searched");
        QTest::addColumn<QString>("filler");
        const QStringList searched {"p", "py", "pyt", "python", "a-b", "pythonpythonpythonpython1"};
        // Fillers: a plain letter, a capital, characters beyond ASCII, and characters whose
        // capitals hold ASCII.
        const QStringList fillers {"x",
                                   "P",
                                   QStringLiteral("é"),
                                   QStringLiteral("日"),
                                   QStringLiteral("ß"),
                                   QStringLiteral("ſ"),
                                   QStringLiteral("ı"),
                                   QStringLiteral("ﬀ")};
        for (const QString& text : searched) {
            for (const QString& filler : fillers)
                QTest::addRow("%s in %s", qPrintable(text), filler.toUtf8().toPercentEncoding().constData())
                    << text << filler;
        }
    }

    void textSearchAgreesWithUpperCasingAtBlockEdges()
    {
        QFETCH(QString, searched);
        QFETCH(QString, filler);
        const DefaultLocale scoped(QStringLiteral("en_US"));
        // One search is reused for every placed text and position.
        const TextSearch search(searched, {true, false, false});
        // Found as it is, in capitals, and a near miss that differs in its last letter.
        const QStringList placed {searched, searched.toUpper(), searched.chopped(1) + QLatin1Char('#')};
        for (const QString& piece : placed) {
            // before runs from 0 to 40, moving the piece across many offsets; after takes none, 1,
            // 7 and counts near 16 and 32.
            for (int before = 0; before <= 40; ++before) {
                for (const int after : {0, 1, 7, 15, 16, 17, 33}) {
                    URLITEM_T item;
                    // First layout: dashes, one filler, the piece, then the filler repeated;
                    // before 2, after 1, filler x and piece py give "--xpyx". The second layout
                    // puts fillers before and dashes after.
                    item.strTitle
                        = ToAnsi(QString(before, QLatin1Char('-')) + filler + piece + filler.repeated(after));
                    QVERIFY2(search.Matches(item) == ReferenceContains(item.strTitle, searched),
                             qPrintable(FromAnsi(item.strTitle)));
                    item.strTitle
                        = ToAnsi(filler.repeated(before) + piece + QString(after, QLatin1Char('-')));
                    QVERIFY2(search.Matches(item) == ReferenceContains(item.strTitle, searched),
                             qPrintable(FromAnsi(item.strTitle)));
                }
            }
        }
    }

    // Random texts of tricky pieces against random search texts of them.
    void textSearchAgreesWithUpperCasingAtRandom()
    {
        const DefaultLocale scoped(QStringLiteral("en_US"));
        // A fixed seed makes the 3000 rounds the same on every run, so a failure can be
        // reproduced.
        QRandomGenerator random(7);
        const auto pieces = [&](int count) {
            QString text;
            for (int i = 0; i < count; ++i)
                text += TrickyPieces[random.bounded(int(TrickyPieces.size()))];
            return text;
        };
        for (int round = 0; round < 3000; ++round) {
            // The search text has 1 to 3 pieces and the stored title 0 to 11, so empty titles
            // occur.
            const QString text = pieces(1 + random.bounded(3));
            URLITEM_T item;
            item.strTitle = ToAnsi(pieces(random.bounded(12)));
            QVERIFY2(TextSearch(text, {true, false, false}).Matches(item)
                         == ReferenceContains(item.strTitle, text),
                     qPrintable(text + QStringLiteral(" in ") + FromAnsi(item.strTitle)));
        }
    }

    // Every printable ASCII character searched for against every other, in
    // texts from shorter than one block of the scan to several blocks long,
    // at the start, in the middle and at the end: case is ignored for the
    // letters alone, so "@" and "`", "[" and "{", "Z" and "z" are told right.
    void textSearchOverPrintableAscii_data()
    {
        // Length 3 is the piece alone; 17, 18, 19, 33 and 100 vary the length around and past
        // multiples of 16.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("length"); // of the stored text
        for (const char* locale : {"C", "en_US"}) {
            for (const int length : {3, 17, 18, 19, 33, 100})
                QTest::addRow("%s: %d bytes", locale, length) << QString::fromLatin1(locale) << length;
        }
    }

    void textSearchOverPrintableAscii()
    {
        QFETCH(QString, locale);
        QFETCH(int, length);
        const DefaultLocale scoped(locale);
        // wanted runs from space to '~', the 95 printable characters.
        for (char wanted = ' '; wanted < '\x7f'; ++wanted) {
            // The character alone, between two letters (the scan compares the
            // first and last bytes first, then the middle), and at both ends.
            const QStringList searched {QString(QLatin1Char(wanted)), QStringLiteral("k%1k").arg(wanted),
                                        QStringLiteral("%1k%1").arg(wanted)};
            // Built once for each wanted character, after the locale is set, and reused for every
            // stored text.
            std::vector<TextSearch> searches;
            for (const QString& text : searched)
                searches.emplace_back(text, SearchFields {true, false, false});
            for (char stored = ' '; stored < '\x7f'; ++stored) {
                // The stored piece puts stored between two k's, then k between two stored
                // characters.
                for (const std::string& piece :
                     {std::string {'k', stored, 'k'}, std::string {stored, 'k', stored}}) {
                    // Places at the start, middle and end: length 18 gives 0, 7 and 15, and length
                    // 3 gives 0 three times.
                    for (const size_t at : {size_t(0), (size_t(length) - 3) / 2, size_t(length) - 3}) {
                        // Dashes fill the rest; the ASCII title is assigned as is, without
                        // conversion.
                        std::string title(size_t(length), '-');
                        title.replace(at, 3, piece);
                        URLITEM_T item;
                        item.strTitle = title;
                        for (size_t i = 0; i < searches.size(); ++i) {
                            QVERIFY2(searches[i].Matches(item)
                                         == ReferenceContains(item.strTitle, searched[i]),
                                     qPrintable(searched[i] + QStringLiteral(" in ")
                                                + QString::fromStdString(title)));
                        }
                    }
                }
            }
        }
    }

    // Addresses that differ in one printable ASCII character, at every
    // place of an eight-byte word and past it, with each letter also in the
    // other case: the duplicate search groups exactly the addresses that
    // differ in the case of a letter.
    void duplicatesOverPrintableAscii_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* locale : {"C", "en_US", "de_DE", "da_DK"})
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }

    void duplicatesOverPrintableAscii()
    {
        QFETCH(QString, locale);
        const DefaultLocale scoped(locale);
        QStringList addresses;
        for (char c = ' '; c < '\x7f'; ++c) {
            // Fronts are cut from "example.com/", which has 12 characters; left() returns the
            // whole text for larger counts, so 15, 16 and 17 give exact copies, which must be
            // grouped as well.
            for (const int before : {0, 3, 7, 8, 9, 15, 16, 17}) {
                const QString front = QStringLiteral("example.com/").left(before);
                // Each character and its upper case; for a non-letter both are the same, which
                // gives an exact pair.
                for (const QChar each : {QChar::fromLatin1(c), QChar::fromLatin1(c).toUpper()})
                    addresses << QStringLiteral("http://") + front + each + QStringLiteral("/x");
            }
        }
        // The labels must come out in the same order as the reference's.
        const DupBook book(Labelled(addresses));
        QCOMPARE(Labels(ListDuplicates(book.entries)), Labels(ReferenceDuplicates(book.entries)));
    }

    void normalizedAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http://www.") << "http://www.a.example/"
                                     << "a.example";
        QTest::newRow("https://www. loses all twelve") << "https://www.a.example"
                                                       << "a.example";
        QTest::newRow("https://") << "https://a.example/"
                                  << "a.example";
        QTest::newRow("http://") << "http://a.example"
                                 << "a.example";
        QTest::newRow("www.") << "www.a.example/"
                              << "a.example";
        QTest::newRow("only one prefix") << "http://www.www.a.example"
                                         << "www.a.example";
        QTest::newRow("scheme then www. not combined") << "https://www"
                                                       << "www";
        QTest::newRow("prefix in capitals stays") << "HTTP://a.example/"
                                                  << "HTTP://a.example";
        QTest::newRow("other scheme stays") << "ftp://a.example/"
                                            << "ftp://a.example";
        QTest::newRow("one of two slashes") << "a.example//"
                                            << "a.example/";
        QTest::newRow("path keeps inner slashes") << "http://a.example/b/"
                                                  << "a.example/b";
        QTest::newRow("prefix alone") << "http://www."
                                      << "";
        QTest::newRow("slash alone") << "/"
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void normalizedAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(NormalizedAddress(address), expected);
    }

    // Addresses are compared after normalization, ignoring case: "a.example//" becomes
    // "a.example/", which sorts after "a.example", so 1; "/" becomes empty and sorts before "a",
    // so -1.
    void compareURLDup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        for (const QString& locale : Locales) {
            // Prefixes each row name with the locale, fills the locale column, and returns the row
            // so the other columns can follow.
            auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", qPrintable(locale), name) << locale;
            };
            row("prefixes and slash") << "http://www.a.example/"
                                      << "a.example" << 0;
            row("case ignored") << "https://A.Example/"
                                << "www.a.example" << 0;
            row("two slashes differ") << "a.example//"
                                      << "a.example" << 1;
            row("capital prefix differs") << "HTTP://a.example"
                                          << "http://a.example" << 1;
            row("both empty") << "http://"
                              << "" << 0;
            row("empty first") << "/"
                               << "a" << -1;
            row("empty first, reversed") << "a"
                                         << "www." << 1;
            row("plain order") << "a.example"
                               << "b.example" << -1;
        }
    }

    void compareURLDup()
    {
        QFETCH(QString, locale);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const DefaultLocale scoped(locale);
        // The labels a and b only name the two entries.
        const DupBook book({QStringLiteral("a|") + a, QStringLiteral("b|") + b});
        const int result = CompareURLDup(&book.entries[0], &book.entries[1]);
        // Only the sign of the result is specified, reduced here to -1, 0 or 1.
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    // Only entries with an equal twin are listed; runs follow CompareURLDup order, and the members
    // of a run follow book order.
    void listDuplicates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("entries"); // "label|address"
        QTest::addColumn<QStringList>("expected"); // labels in result order
        for (const QString& locale : Locales) {
            auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", qPrintable(locale), name) << locale;
            };
            // c normalizes to "a.example/", which is not equal to a's "a.example", so nothing is
            // listed.
            row("no duplicates") << QStringList {"a|a.example", "b|b.example", "c|a.example//"}
                                 << QStringList {};
            row("a pair among singles")
                << QStringList {"x|x.example", "a1|http://a.example/", "y|y.example", "a2|www.A.example"}
                << QStringList {"a1", "a2"};
            row("three equal give three")
                << QStringList {"a1|a.example", "a2|https://www.a.example/", "a3|http://a.example"}
                << QStringList {"a1", "a2", "a3"};
            // a1 and a2 normalize to a.example, b1 and b2 to b.example, and c is alone and
            // dropped; a's run comes first even though b1 is first in the book.
            row("runs in address order, members in book order")
                << QStringList {"b1|http://b.example", "a1|a.example", "b2|www.b.example/", "c|c.example",
                                "a2|https://A.example"}
                << QStringList {"a1", "a2", "b1", "b2"};
            // e1 and e2 both normalize to empty, which sorts before any address.
            row("empty addresses are a run, first")
                << QStringList {"a1|a.example", "e1|", "a2|a.example/", "e2|http://"}
                << QStringList {"e1", "e2", "a1", "a2"};
            row("a lone slash is empty") << QStringList {"e|", "s|/"} << QStringList {"e", "s"};
            row("single entry") << QStringList {"a|a.example"} << QStringList {};
            row("no entries") << QStringList {} << QStringList {};
        }
    }

    void listDuplicates()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, expected);
        const DefaultLocale scoped(locale);
        const DupBook book(entries);
        QCOMPARE(Labels(ListDuplicates(book.entries)), expected);
    }

    // Against the plain definition: an entry is listed exactly when another
    // entry compares equal to it, once, and the list is in CompareURLDup order.
    void listDuplicatesAgreesWithCompare_data()
    {
        QTest::addColumn<QString>("locale");
        for (const QString& locale : Locales)
            QTest::newRow(qPrintable(locale)) << locale;
    }

    void listDuplicatesAgreesWithCompare()
    {
        QFETCH(QString, locale);
        const DefaultLocale scoped(locale);
        // Seven prefixes, eight hosts including an empty one and capitals, and 0 to 2 slashes give
        // many chance twins among 300 entries.
        const QStringList prefixes {"",     "http://", "https://", "http://www.", "https://www.",
                                    "www.", "HTTP://"};
        const QStringList hosts {"a.example",
                                 "A.example",
                                 "b.example",
                                 QStringLiteral("é.example"),
                                 QStringLiteral("É.example"),
                                 "a-b.example",
                                 "ab.example",
                                 ""};
        // A fixed seed gives the same entries on every run.
        QRandomGenerator random(42);
        QStringList lines;
        for (int i = 0; i < 300; ++i) {
            QString address = prefixes[random.bounded(int(prefixes.size()))]
                + hosts[random.bounded(int(hosts.size()))] + QString(random.bounded(3), QLatin1Char('/'));
            lines << QString::number(i) + QLatin1Char('|') + address;
        }
        const DupBook book(lines);

        const std::vector<const URLDUP_T*> listed = ListDuplicates(book.entries);
        // The list must never go down in CompareURLDup order.
        for (size_t i = 1; i < listed.size(); ++i)
            QVERIFY(CompareURLDup(listed[i - 1], listed[i]) <= 0);
        const std::set<const URLDUP_T*> listedSet(listed.begin(), listed.end());
        // A set of the same size means no entry is listed twice.
        QCOMPARE(listedSet.size(), listed.size());
        // Each entry is listed exactly when some other entry compares equal to it; the pairwise
        // check costs 300 × 300 comparisons.
        for (const URLDUP_T& entry : book.entries) {
            bool hasTwin = false;
            for (const URLDUP_T& other : book.entries)
                hasTwin = hasTwin || (&other != &entry && CompareURLDup(&entry, &other) == 0);
            QCOMPARE(listedSet.count(&entry) == 1, hasTwin);
        }
    }

    // Addresses that are level in some collations though their bytes differ,
    // or differ though their letters fold alike: the duplicate search lists
    // exactly what the plain sort by the collation lists, in the same order.
    void listDuplicatesAsReference_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("addresses");
        // Each group, named for its kind of trouble, mixes addresses that a collation may treat as
        // level with ones it may not.
        const QList<std::pair<const char*, QStringList>> groups {
            {"accents",
             {QStringLiteral("café.example"), "cafe.example", QStringLiteral("CAFÉ.example"),
              QStringLiteral("https://www.café.example/"), QStringLiteral("cafè.example"), "CAFE.example"}},
            {"sharp s",
             {QStringLiteral("straße.example"), "strasse.example", "STRASSE.example",
              QStringLiteral("www.straße.example"), QStringLiteral("STRAẞE.example")}},
            {"full-width letters",
             {QStringLiteral("ａｂｃ.example"), "abc.example", QStringLiteral("ＡＢＣ.example"),
              "http://abc.example/", QStringLiteral("abc．example")}},
            {"ignorables",
             {QStringLiteral("ab\u00ADc.example"), QStringLiteral("a\u200Bbc.example"),
              QStringLiteral("abc\u0001.example"), QStringLiteral("ab\u200Dc.example"),
              QStringLiteral("\uFEFFabc.example"), "abc.example", QStringLiteral("a\u034Fbc.example"),
              QStringLiteral("\u00AD"), QStringLiteral("\u200B"), "", "http://", "a\tbc.example"}},
            {"dotless i",
             {"info.example", "INFO.example", QStringLiteral("ınfo.example"), QStringLiteral("İnfo.example"),
              QStringLiteral("I\u0307nfo.example"), "iNFO.example", QStringLiteral("İNFO.example")}},
            {"combining marks",
             {QStringLiteral("e\u0301.example"), QStringLiteral("é.example"),
              QStringLiteral("E\u0301.example"), QStringLiteral("É.example"), "e.example",
              QStringLiteral("e\u0301\u0301.example"), QStringLiteral("e\u0323\u0301.example"),
              QStringLiteral("e\u0301\u0323.example")}},
            {"ligatures and look-alikes",
             {QStringLiteral("ﬁle.example"), "file.example", "FILE.example",
              QStringLiteral("\u212Aey.example"), "key.example", QStringLiteral("ſt.example"), "st.example",
              QStringLiteral("ﬅ.example"), QStringLiteral("a\u00A0b"), "a b", QStringLiteral("⑴.example"),
              "(1).example", QStringLiteral("o\uFB03ce.example"), "office.example"}},
            {"joined letters",
             {"aa.example", QStringLiteral("å.example"), "AA.example", QStringLiteral("\u212B.example"),
              QStringLiteral("A\u030A.example"), "ccs.example", "cscs.example", QStringLiteral("þ.example"),
              "th.example", "v.example", "w.example", "ch.example", "c.example", "dzs.example"}},
            {"long shared fronts",
             {"example.com/a-b", "EXAMPLE.COM/A-B", "example.com/a_b", "example.com/A_B", "example.com/a",
              "www.example.com/a/", "example.com/a.b", "http://example.com/a.b", "example.com/ab",
              "example.com/AB", "example.co", "https://example.co/", "example.com/a-b/c",
              "example.com/a-b/C"}},
            {"other scripts",
             {QStringLiteral("日本.example"), QStringLiteral("日本.EXAMPLE"), QStringLiteral("пример.рф"),
              QStringLiteral("ПРИМЕР.рф"), QStringLiteral("example.com/путь"),
              QStringLiteral("example.com/ПУТЬ"), QStringLiteral("example.com/\U0001F600"),
              QStringLiteral("example.com/\U0001F600/")}},
        };
        QStringList everything;
        for (const auto& [name, addresses] : groups)
            everything += addresses;
        for (const QString& locale : CollationLocales) {
            for (const auto& [name, addresses] : groups)
                QTest::addRow("%s: %s", qPrintable(locale), name) << locale << addresses;
            // Together, so that runs found in different ways are ordered
            // among each other.
            QTest::addRow("%s: all together", qPrintable(locale)) << locale << everything + everything;
        }
    }

    void listDuplicatesAsReference()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, addresses);
        const DefaultLocale scoped(locale);
        const DupBook book(Labelled(addresses));
        QCOMPARE(Labels(ListDuplicates(book.entries)), Labels(ReferenceDuplicates(book.entries)));
    }

    // Random addresses of tricky pieces behind the five prefixes.
    void listDuplicatesAsReferenceAtRandom_data()
    {
        QTest::addColumn<QString>("locale");
        for (const QString& locale : CollationLocales)
            QTest::newRow(qPrintable(locale)) << locale;
    }

    void listDuplicatesAsReferenceAtRandom()
    {
        QFETCH(QString, locale);
        const DefaultLocale scoped(locale);
        const QStringList prefixes {"",     "http://", "https://", "http://www.", "https://www.",
                                    "www.", "HTTP://"};
        // Seeded, so the same 1500 addresses of 0 to 3 pieces and 0 to 2 slashes are built on
        // every run.
        QRandomGenerator random(11);
        QStringList addresses;
        for (int i = 0; i < 1500; ++i) {
            QString address = prefixes[random.bounded(int(prefixes.size()))];
            for (int piece = random.bounded(4); piece > 0; --piece)
                address += TrickyPieces[random.bounded(int(TrickyPieces.size()))];
            addresses << address + QString(random.bounded(3), QLatin1Char('/'));
        }
        const DupBook book(Labelled(addresses));
        QCOMPARE(Labels(ListDuplicates(book.entries)), Labels(ReferenceDuplicates(book.entries)));
    }
};

// No window is needed, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
