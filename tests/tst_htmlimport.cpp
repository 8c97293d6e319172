// The bookmark HTML reader: a line scanner over the file's lines, nesting by
// indentation.

#include "exchange/HtmlImport.h"
#include "platform/CodePage.h"
#include "platform/Utf8Lines.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// A folder's contents in list order: sub-folders as "name{...}", then items as
// "title<address>", separated by blanks.
QString describe(const URLFOLDER_T* folder)
{
    QStringList parts;
    for (const URLFOLDER_T* sub : folder->lstFolders)
        parts << FromAnsi(sub->strName) + u'{' + describe(sub) + u'}';
    for (const URLITEM_T* item : folder->lstItems)
        parts << FromAnsi(item->strTitle) + u'<' + FromAnsi(item->strAddress) + u'>';
    return parts.join(u' ');
}

// Reads `text` (lines separated by LF) into a fresh root folder.
QString readText(const QString& text)
{
    URLFOLDER_T root;
    ReadBookmarkLines(SplitLines(text), &root);
    const QString result = describe(&root);
    FreeFolderContents(&root);
    return result;
}

QString fixture(const char* name)
{
    return QStringLiteral(QUARVEL_FIXTURES "/import/") + QLatin1String(name);
}

} // namespace

class TestHtmlImport : public QObject
{
    Q_OBJECT

private slots:
    void scansLines_data();
    void scansLines();
    void remarksStayEmpty();
    void readsFileAsTheExportWritesIt();
    void refusesUnreadableFiles_data();
    void refusesUnreadableFiles();
    void splitsLinesAtEveryBreak_data();
    void splitsLinesAtEveryBreak();
};

void TestHtmlImport::scansLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nested folders and items") << "<DL><p>\n"
                                                 "    <DT><H3>A</H3>\n"
                                                 "    <DL><p>\n"
                                                 "        <DT><H3>B</H3>\n"
                                                 "        <DL><p>\n"
                                                 "            <DT><A HREF=\"http://b/\">b1</A>\n"
                                                 "        </DL><p>\n"
                                                 "        <DT><A HREF=\"http://a/\">a1</A>\n"
                                                 "    </DL><p>\n"
                                                 "    <DT><A HREF=\"http://r/\">r1</A>\n"
                                                 "</DL><p>"
                                              << "A{B{b1<http://b/>} a1<http://a/>} r1<http://r/>";
    QTest::newRow("last line is read too") << "<DL><p>\n    <DT><A HREF=\"http://x/\">last</A>"
                                           << "last<http://x/>";
    QTest::newRow("one line") << "    <DT><A HREF=\"http://x/\">only</A>"
                              << "only<http://x/>";
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("lower-case tags are not known")
        << "    <dt><h3>A</h3>\n    <dt><a href=\"http://x/\">x</a>\n"
        << "";
    QTest::newRow("indent 4 to 7 goes to the root, 8 to 11 to the folder")
        << "    <DT><H3>F</H3>\n"
           "       <DT><A HREF=\"u7\">seven</A>\n"
           "           <DT><A HREF=\"u11\">eleven</A>\n"
           "\t\t\t\t\t\t\t\t<DT><A HREF=\"tabs\">eight tabs</A>\n"
        << "F{eleven<u11> eight tabs<tabs>} seven<u7>";
    QTest::newRow("a deeper item goes into the last folder stored at its depth")
        << "    <DT><H3>A</H3>\n"
           "        <DT><H3>A1</H3>\n"
           "    <DT><H3>B</H3>\n"
           "            <DT><A HREF=\"deep\">deep</A>\n"
        << "A{A1{deep<deep>}} B{}";
    QTest::newRow("folder tag with attributes")
        << "    <DT><H3 ADD_DATE=\"1\" LAST_MODIFIED=\"2\">Tools</H3>\n"
        << "Tools{}";
    QTest::newRow("name keeps its part after the last >") << "    <DT><H3>a>b>c</H3>\n"
                                                          << "c{}";
    QTest::newRow("folder of two tags only") << "    <DT><H3></H3>\n"
                                             << "{}";
    QTest::newRow("separator alone") << "    <HR>\n"
                                     << "";
    QTest::newRow("separator then four blanks keeps the entry")
        << "    <HR>    <DT><H3>S</H3>\n    <HR>    <DT><A HREF=\"u\">i</A>\n"
        << "S{} i<u>";
    QTest::newRow("separator then other spacing loses the entry")
        << "    <HR><DT><H3>S</H3>\n    <HR>     <DT><A HREF=\"u\">i</A>\n"
        << "";
    QTest::newRow("place: addresses are skipped, PLACE: ones are not")
        << "    <DT><A HREF=\"place:sort=8\">recent</A>\n    <DT><A HREF=\"PLACE:x\">upper</A>\n"
        << "upper<PLACE:x>";
    QTest::newRow("descriptions and headings are skipped")
        << "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n"
           "    <DT><A HREF=\"u\">t</A>\n    <DD>a description\n"
        << "t<u>";
    QTest::newRow("address ends at the next quote") << "    <DT><A HREF=\"http://q/?a=\"b\"\">t</A>\n"
                                                    << "t<http://q/?a=>";
    QTest::newRow("no quotes, no address; no >, the whole anchor") << "    <DT><A HREF=abc</A>\n"
                                                                   << "HREF=abc<>";
    QTest::newRow("attributes after the address")
        << "    <DT><A HREF=\"u\" ADD_DATE=\"5\" ICON=\"data:x\">t</A>\n"
        << "t<u>";
    QTest::newRow("equal names both come in")
        << "    <DT><H3>D</H3>\n    <DT><H3>D</H3>\n"
           "    <DT><A HREF=\"1\">same</A>\n    <DT><A HREF=\"2\">same</A>\n"
        << "D{} D{} same<1> same<2>";
    QTest::newRow("long names come in whole")
        << "    <DT><H3>a name far longer than thirty-two characters: *?</H3>\n"
        << "a name far longer than thirty-two characters: *?{}";
    QTest::newRow("no folder at the level: skipped")
        << "<DT><A HREF=\"u0\">level0</A>\n<DT><H3>F0</H3>\n            <DT><H3>F3</H3>\n"
           "            <DT><A HREF=\"u3\">level3</A>\n"
        << "";
}

void TestHtmlImport::scansLines()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(readText(text), expected);
}

void TestHtmlImport::remarksStayEmpty()
{
    URLFOLDER_T root;
    ReadBookmarkLines({u"    <DT><A HREF=\"u\">t</A>", u"    <DD>remark"}, &root);
    QCOMPARE(root.lstItems.size(), size_t(1));
    QVERIFY(root.lstItems.front()->strRemark.empty());
    FreeFolderContents(&root);
}

void TestHtmlImport::readsFileAsTheExportWritesIt()
{
    // Byte-order mark, CR LF line ends, non-ASCII text, and an address holding
    // a double quote, which ends it there.
    URLFOLDER_T root;
    ReadBookmarkHTML(fixture("exported.html"), &root);
    QCOMPARE(describe(&root),
             QStringLiteral("Läsa{Kapitel 1{Schloß<https://de.example/ß?q=>} "
                            "Ünïcödé ✓<https://u.example/>} Top<http://top.example/>"));
    FreeFolderContents(&root);

    // Folders nest down to the 17th level below the root; one further is left out.
    QString deep = QStringLiteral("<DL><p>\n");
    for (int level = 1; level <= 18; ++level)
        deep += QString(level * 4, u' ') + QStringLiteral("<DT><H3>L%1</H3>\n").arg(level);
    deep += QString(19 * 4, u' ') + QStringLiteral("<DT><A HREF=\"u\">too deep</A>\n");
    QString expected = QStringLiteral("L17{}");
    for (int level = 16; level >= 1; --level)
        expected = QStringLiteral("L%1{%2}").arg(level).arg(expected);
    QCOMPARE(readText(deep), expected);
}

void TestHtmlImport::refusesUnreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("not UTF-8") << "not-utf8.html"
                               << "The text is not valid UTF-8.";
    QTest::newRow("missing") << "missing.html"
                             << "No such file or directory";
    QTest::newRow("pipe") << "pipe.html"
                          << "not a regular file";
    QTest::newRow("folder") << "."
                            << "not a regular file";
}

void TestHtmlImport::refusesUnreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.html"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile::copy(fixture("not-utf8.html"), dir.filePath(QStringLiteral("not-utf8.html")));

    const QString path = dir.filePath(name);
    URLFOLDER_T root;
    try {
        ReadBookmarkHTML(path, &root);
        QFAIL("no error raised");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Cannot read the file \"%1\": %2").arg(path, reason));
    }
    QVERIFY(root.lstFolders.empty() && root.lstItems.empty());
}

void TestHtmlImport::splitsLinesAtEveryBreak_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("CR LF, LF and CR") << QByteArray("a\r\nb\nc\rd") << QStringList {"a", "b", "c", "d"};
    QTest::newRow("final break adds no line") << QByteArray("a\r\n") << QStringList {"a"};
    QTest::newRow("empty lines stay") << QByteArray("\n\r\n\r") << QStringList {"", "", ""};
    QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBFx") << QStringList {"x"};
    QTest::newRow("empty") << QByteArray() << QStringList {};
}

void TestHtmlImport::splitsLinesAtEveryBreak()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const QString text = DecodeUtf8Text(bytes);
    QStringList split;
    for (const QStringView line : SplitLines(text))
        split << line.toString();
    QCOMPARE(split, lines);
}

QTEST_GUILESS_MAIN(TestHtmlImport)
#include "tst_htmlimport.moc"
