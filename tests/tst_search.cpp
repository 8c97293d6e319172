// Finding items by text and by duplicate addresses, without a window.

#include "platform/CodePage.h"
#include "store/Search.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <set>

namespace {

using ItemPtr = std::unique_ptr<URLITEM_T>;

ItemPtr MakeItem(const QString& title, const QString& address, const QString& remark = {})
{
    return std::make_unique<URLITEM_T>(URLITEM_T {ToAnsi(title), ToAnsi(address), ToAnsi(remark)});
}

// Entries whose folder path is their label, so results can be read back.
struct DupBook
{
    std::vector<ItemPtr> items;
    std::vector<URLDUP_T> entries;

    explicit DupBook(const QStringList& labelledAddresses)
    {
        for (const QString& line : labelledAddresses) {
            const QString label = line.section(QLatin1Char('|'), 0, 0);
            items.push_back(MakeItem(label, line.section(QLatin1Char('|'), 1)));
        }
        for (size_t i = 0; i < items.size(); ++i)
            entries.push_back({items[i].get(), FromAnsi(items[i]->strTitle)});
    }
};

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
    explicit DefaultLocale(const QString& name)
        : m_old(QLocale())
    {
        QLocale::setDefault(QLocale(name));
    }
    ~DefaultLocale() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

const QStringList Locales {QStringLiteral("C"), QStringLiteral("en_US")};

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("accented letters fold") << QStringLiteral("é") << "T" << QStringLiteral("CAFÉ") << ""
                                               << "" << true;
        QTest::newRow("sharp s upper-cases to SS") << "strasse"
                                                   << "T" << QStringLiteral("Straße") << ""
                                                   << "" << true;
        QTest::newRow("sharp s finds SS in plain text") << QStringLiteral("ß") << "T"
                                                        << "class"
                                                        << ""
                                                        << "" << true;
        QTest::newRow("accented text not in plain text") << QStringLiteral("é") << "T"
                                                         << "cafe"
                                                         << ""
                                                         << "" << false;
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
        const DefaultLocale scoped(locale);
        const ItemPtr item = MakeItem(QStringLiteral("INFO"), {});
        QCOMPARE(TextSearch(QStringLiteral("info"), {}).Matches(*item), matches);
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

    void compareURLDup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        for (const QString& locale : Locales) {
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
        const DupBook book({QStringLiteral("a|") + a, QStringLiteral("b|") + b});
        const int result = CompareURLDup(&book.entries[0], &book.entries[1]);
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    void listDuplicates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("entries"); // "label|address"
        QTest::addColumn<QStringList>("expected"); // labels in result order
        for (const QString& locale : Locales) {
            auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", qPrintable(locale), name) << locale;
            };
            row("no duplicates") << QStringList {"a|a.example", "b|b.example", "c|a.example//"}
                                 << QStringList {};
            row("a pair among singles")
                << QStringList {"x|x.example", "a1|http://a.example/", "y|y.example", "a2|www.A.example"}
                << QStringList {"a1", "a2"};
            row("three equal give three")
                << QStringList {"a1|a.example", "a2|https://www.a.example/", "a3|http://a.example"}
                << QStringList {"a1", "a2", "a3"};
            row("runs in address order, members in book order")
                << QStringList {"b1|http://b.example", "a1|a.example", "b2|www.b.example/", "c|c.example",
                                "a2|https://A.example"}
                << QStringList {"a1", "a2", "b1", "b2"};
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
        QRandomGenerator random(42);
        QStringList lines;
        for (int i = 0; i < 300; ++i) {
            QString address = prefixes[random.bounded(int(prefixes.size()))]
                + hosts[random.bounded(int(hosts.size()))] + QString(random.bounded(3), QLatin1Char('/'));
            lines << QString::number(i) + QLatin1Char('|') + address;
        }
        const DupBook book(lines);

        const std::vector<const URLDUP_T*> listed = ListDuplicates(book.entries);
        for (size_t i = 1; i < listed.size(); ++i)
            QVERIFY(CompareURLDup(listed[i - 1], listed[i]) <= 0);
        const std::set<const URLDUP_T*> listedSet(listed.begin(), listed.end());
        QCOMPARE(listedSet.size(), listed.size());
        for (const URLDUP_T& entry : book.entries) {
            bool hasTwin = false;
            for (const URLDUP_T& other : book.entries)
                hasTwin = hasTwin || (&other != &entry && CompareURLDup(&entry, &other) == 0);
            QCOMPARE(listedSet.count(&entry) == 1, hasTwin);
        }
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
