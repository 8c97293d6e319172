// The browser definition lines of the settings file: how a line splits into
// fields, how the program writes one, and the section's line count.

#include "core/platform/IniFile.h"
#include "core/store/BrowserLine.h"

#include <QTemporaryDir>
#include <QTest>

// Checks the helpers that read and write the browser definition lines of the BROWSER section.
// Split turns one line into fields by strict comma-delimited rules, and DefinesBrowser and
// IsDefault judge the split fields. Compose, with Quote for the path, builds a line that Split
// must give back as name, path and an optional "Default". ReadCount, ReadLine, WriteLine and
// WriteCount go through a TIniFile kept in a temporary folder, so each data row starts from an
// empty settings file. Each test slot runs once per row of its _data slot and fetches the row's
// columns by name.
class TestBrowserLine : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a raw line with the fields Split must return. A quote opens a quoted field
    // only as a field's first character; a quote anywhere else stays as a plain character.
    void splitsLikeStrictDelimitedText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");

        // An empty line gives no field at all, while a line of one blank (the "blank line" row)
        // gives one field holding that blank.
        QTest::newRow("empty line has no field") << "" << QStringList {};
        QTest::newRow("written default line")
            << "Internet Explorer,\"C:\\Program Files\\iexplore.exe\",Default"
            << QStringList {"Internet Explorer", "C:\\Program Files\\iexplore.exe", "Default"};
        QTest::newRow("path without quotes")
            << "Firefox,/usr/bin/firefox" << QStringList {"Firefox", "/usr/bin/firefox"};
        // Nothing is trimmed, and because the second field begins with a blank rather than a
        // quote, its quotes stay in the text.
        QTest::newRow("blanks belong to the fields")
            << " Fire fox , \"/a b\" " << QStringList {" Fire fox ", " \"/a b\" "};
        QTest::newRow("comma inside quotes")
            << "N,\"/opt/a,b/x\",Default" << QStringList {"N", "/opt/a,b/x", "Default"};
        QTest::newRow("doubled quote stands for one")
            << "N,\"/opt/say \"\"hi\"\"/x\"" << QStringList {"N", "/opt/say \"hi\"/x"};
        // With no closing quote, the quoted field swallows the rest of the line, commas and the
        // marker included.
        QTest::newRow("unclosed quote runs to the end")
            << "N,\"/opt/x,Default" << QStringList {"N", "/opt/x,Default"};
        // Text between a closing quote and the next comma becomes a field of its own, so "/a" and
        // "b" are two fields.
        QTest::newRow("text after the closing quote is a further field")
            << "N,\"/a\"b,Default" << QStringList {"N", "/a", "b", "Default"};
        // A trailing comma always adds one more empty field, after a plain field or after a quoted
        // one.
        QTest::newRow("final comma adds an empty field") << "N," << QStringList {"N", ""};
        QTest::newRow("final comma after quotes") << "N,\"/a\"," << QStringList {"N", "/a", ""};
        QTest::newRow("lone comma") << "," << QStringList {"", ""};
        QTest::newRow("empty field between commas") << "a,,b" << QStringList {"a", "", "b"};
        QTest::newRow("quote inside a plain field is kept") << "a\"b,c" << QStringList {"a\"b", "c"};
        QTest::newRow("empty quotes") << "\"\",x" << QStringList {"", "x"};
        QTest::newRow("quoted name with a comma") << "\"a,b\",\"/x\"" << QStringList {"a,b", "/x"};
        QTest::newRow("blank line is one field") << " " << QStringList {" "};
        QTest::newRow("fields beyond the marker")
            << "N,\"/a\",Default,more,\"x\"" << QStringList {"N", "/a", "Default", "more", "x"};
    }

    void splitsLikeStrictDelimitedText()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(BrowserLine::Split(line), fields);
    }

    // DefinesBrowser needs at least a name and a path field. IsDefault needs the third field to be
    // exactly "Default", with case and blanks counting; fields after it do not matter, and
    // "Default" in a later field does not count.
    void recognisesDefinitionsAndTheDefaultMarker_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("definesBrowser");
        QTest::addColumn<bool>("isDefault");

        QTest::newRow("name only") << "Firefox" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("name and path") << "F,\"/f\"" << true << false;
        QTest::newRow("marked") << "F,\"/f\",Default" << true << true;
        QTest::newRow("marker in another case") << "F,\"/f\",default" << true << false;
        QTest::newRow("marker with a blank") << "F,\"/f\", Default" << true << false;
        QTest::newRow("marker then more fields") << "F,\"/f\",Default,x" << true << true;
        QTest::newRow("marker in the wrong field") << "F,\"/f\",,Default" << true << false;
    }

    void recognisesDefinitionsAndTheDefaultMarker()
    {
        QFETCH(QString, line);
        QFETCH(bool, definesBrowser);
        QFETCH(bool, isDefault);
        const QStringList fields = BrowserLine::Split(line);
        QCOMPARE(BrowserLine::DefinesBrowser(fields), definesBrowser);
        QCOMPARE(BrowserLine::IsDefault(fields), isDefault);
    }

    // Each row gives a name, a raw path, the default flag and the exact line expected. Quote wraps
    // the path in quotes and doubles any quote inside it. The name is quoted only when it holds a
    // comma or begins with a quote.
    void composedLinesSplitBackWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<QString>("line");

        QTest::newRow("plain default")
            << "Firefox"
            << "/usr/bin/firefox" << true << "Firefox,\"/usr/bin/firefox\",Default";
        QTest::newRow("plain") << "Firefox"
                               << "/usr/bin/firefox" << false << "Firefox,\"/usr/bin/firefox\"";
        QTest::newRow("blanks kept as typed")
            << "  My Browser "
            << "/opt/my browser/run" << false << "  My Browser ,\"/opt/my browser/run\"";
        QTest::newRow("path with commas") << "B"
                                          << "/opt/a,b,c/run" << true << "B,\"/opt/a,b,c/run\",Default";
        QTest::newRow("path with quotes") << "B"
                                          << "/opt/\"odd\"/run" << false << "B,\"/opt/\"\"odd\"\"/run\"";
        QTest::newRow("path with shell characters")
            << "B"
            << "/opt/$(x);`y`&/run" << false << "B,\"/opt/$(x);`y`&/run\"";
        QTest::newRow("name with a comma") << "Fire,fox"
                                           << "/f" << true << "\"Fire,fox\",\"/f\",Default";
        // The name begins with a quote, so it is quoted and its quotes are doubled: the name Split
        // reads back starts with a quote.
        QTest::newRow("name beginning with a quote") << "\"Fox\" nightly"
                                                     << "/f" << false << "\"\"\"Fox\"\" nightly\",\"/f\"";
        // A quote that is not at the start of the name leaves the name unquoted; Split keeps such
        // a quote as plain text.
        QTest::newRow("quote inside a name is kept plain") << "Fox \"n\""
                                                           << "/f" << false << "Fox \"n\",\"/f\"";
        // An empty path still gets its pair of quotes, so the line keeps its path field.
        QTest::newRow("empty path") << "B"
                                    << "" << false << "B,\"\"";
    }

    void composedLinesSplitBackWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(bool, isDefault);
        QFETCH(QString, line);

        // The path goes through Quote before Compose; Compose itself takes the already-quoted path
        // as given.
        QCOMPARE(BrowserLine::Compose(name, BrowserLine::Quote(path), isDefault), line);
        // Split must return the raw path, with the quotes of Quote undone, plus "Default" only for
        // a default line.
        QStringList expected {name, path};
        if (isDefault)
            expected << QStringLiteral("Default");
        QCOMPARE(BrowserLine::Split(line), expected);
    }

    // ReadCount reads a missing, non-numeric or negative Count as 0, and a value above
    // BrowserLine::kMaxCount as kMaxCount.
    void readsAndWritesTheSection_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("expected");

        QTest::newRow("missing") << QString() << 0;
        QTest::newRow("number") << "3" << 3;
        QTest::newRow("not a number") << "three" << 0;
        QTest::newRow("negative") << "-4" << 0;
        QTest::newRow("damaged, huge") << "2000000000" << BrowserLine::kMaxCount;
    }

    void readsAndWritesTheSection()
    {
        QFETCH(QString, count);
        QFETCH(int, expected);

        // QTemporaryDir removes its folder when the slot ends, so every row writes to a fresh
        // settings file.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TIniFile ini(dir.filePath(QStringLiteral("Quarvel.ini")));
        // A null count leaves the key unwritten; an empty but non-null string would be written as
        // an empty value.
        if (!count.isNull())
            ini.WriteString(QStringLiteral("BROWSER"), QStringLiteral("Count"), count);
        QCOMPARE(BrowserLine::ReadCount(ini), expected);

        // WriteLine stores line number 2 under the key "Browser2" of the BROWSER section, which
        // the raw ReadString below confirms.
        BrowserLine::WriteLine(ini, 2, QStringLiteral("B,\"/b\",Default"));
        QCOMPARE(ini.ReadString(QStringLiteral("BROWSER"), QStringLiteral("Browser2"), QString()),
                 QStringLiteral("B,\"/b\",Default"));
        QCOMPARE(BrowserLine::ReadLine(ini, 2), QStringLiteral("B,\"/b\",Default"));
        // A line number never written reads back as an empty string.
        QCOMPARE(BrowserLine::ReadLine(ini, 1), QString());
        // WriteCount stores the number as decimal text under "Count".
        BrowserLine::WriteCount(ini, 2);
        QCOMPARE(ini.ReadString(QStringLiteral("BROWSER"), QStringLiteral("Count"), QString()),
                 QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(TestBrowserLine)
#include "tst_browserline.moc"
