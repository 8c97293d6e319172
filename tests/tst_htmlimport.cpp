// The bookmark HTML reader: folders nest by their <DL> lists, texts have their
// character references decoded, and the file is read in pieces in the charset
// a browser reads it in.

#include "common/DiskFaults.h"
#include "core/exchange/HtmlCharset.h"
#include "core/exchange/HtmlImport.h"
#include "core/platform/CodePage.h"
#include "core/platform/Utf8Lines.h"
#include "tst_exchange_support.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace {

// A folder's contents in list order: sub-folders as "name{...}", then items as
// "title<address>", separated by blanks.
QString describe(const URLFOLDER_T* folder)
{
    // Sub-folders go into the list before items, so the description is always folders first and
    // then items, whatever order the file had. For example, the row "nested folders and items"
    // expects "A{...} r1<...>" even though r1 is written after A's list closes.
    QStringList parts;
    // The description recurses once per nested folder, so a folder with nothing in it comes out as
    // "name{}". The recursion depth follows the tree's depth, which boundsTheDepth shows is capped
    // by kMaxHtmlFolderDepth.
    for (const URLFOLDER_T* sub : folder->lstFolders)
        parts << FromAnsi(sub->strName) + u'{' + describe(sub) + u'}';
    // Items are listed after every sub-folder of the same folder, with the title and the address
    // inside angle brackets.
    for (const URLITEM_T* item : folder->lstItems)
        parts << FromAnsi(item->strTitle) + u'<' + FromAnsi(item->strAddress) + u'>';
    // Parts are joined with single blanks. A folder with no contents gives the empty string, which
    // is what the "empty text" and "separator alone" rows expect.
    return parts.join(u' ');
}

// Reads `text` (lines separated by LF) into a fresh root folder.
QString readText(const QString& text)
{
    // The root lives on the stack. Only its contents are released, by FreeFolderContents, once the
    // description has been taken.
    URLFOLDER_T root;
    // The text goes to the reader as UTF-8 bytes. The reader's return value is the count of
    // replaced characters, which readsTheCharsetBrowsersRead checks; it is ignored here.
    ReadBookmarkHTMLText(text.toUtf8(), &root);
    // The description must be built before FreeFolderContents runs, because it walks the
    // sub-folders and items that the free releases.
    const QString result = describe(&root);
    FreeFolderContents(&root);
    return result;
}

QString fixture(const QString& name)
{
    // QUARVEL_FIXTURES is joined to the literal at compile time, so it must expand to a string
    // literal naming the fixture folder.
    return QStringLiteral(QUARVEL_FIXTURES "/import/") + name;
}

QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    // Every call uses the same name in `dir`, so a second call on the same folder overwrites the
    // first file. The callers each use a QTemporaryDir of their own.
    const QString path = dir.filePath(QStringLiteral("bookmarks.html"));
    QFile file(path);
    // A short write counts as a failure. qFatal stops the whole run, so no test goes on to read a
    // partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The lines of `bytes` as the whole-text decoder gives them, as the byte
// splitter gives them, and as the file reader gives them from a file of those
// bytes; "!" when a reader refuses the bytes.
struct SplitResults
{
    // The lines from DecodeUtf8Text followed by SplitLines, or "!" when decoding throws.
    QStringList decoded;
    // The lines SplitUtf8Lines hands to its callback straight from the bytes, or just "!".
    QStringList split;
    // The lines ReadUtf8FileLines hands over from a file of the same bytes, or just "!".
    QStringList read;
};

SplitResults splitThreeWays(const QByteArray& bytes)
{
    // Each of the three ways sits in its own try block, so one way refusing the bytes does not
    // hide what the other two produce.
    SplitResults results;
    try {
        // A throw here leaves `decoded` empty, since the loop that fills it has not run yet. The
        // catch then makes the list exactly {"!"}.
        const QString text = DecodeUtf8Text(bytes);
        for (const QStringView line : SplitLines(text))
            results.decoded << line.toString();
    } catch (const std::runtime_error&) {
        results.decoded << QStringLiteral("!");
    }
    // QString::fromUtf8 would drop a leading U+FEFF.
    auto collect = [](QStringList& lines) {
        return [&lines](QByteArrayView line) {
            // A fresh decoder is made for each line, so no state carries over from one line to the
            // next. ConvertInitialBom keeps a U+FEFF at a line's start as a character, which the
            // row "a later byte-order mark is text" depends on.
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
            lines << QString(decoder.decode(line));
        };
    };
    try {
        // The catch assigns rather than appends, which throws away any lines already delivered
        // before the fault. The row "a fault in a later piece" expects only {"!"}, not "a"
        // followed by "!".
        SplitUtf8Lines(bytes, collect(results.split));
    } catch (const std::runtime_error&) {
        results.split = QStringList {QStringLiteral("!")};
    }
    // The folder is made outside the try block, so it still exists while the file is read. It is
    // removed when the function returns.
    QTemporaryDir dir;
    try {
        // The path comes from writeFile, which ends the run if the bytes cannot be written. A
        // throw here is therefore the reader's refusal and not a setup failure.
        ReadUtf8FileLines(writeFile(dir, bytes), collect(results.read));
    } catch (const std::runtime_error&) {
        results.read = QStringList {QStringLiteral("!")};
    }
    return results;
}

} // namespace

// Qt Test calls each private slot as a test in declaration order. A slot ending in _data supplies
// the rows that QFETCH reads in the slot of the same name.
class TestHtmlImport : public QObject
{
    Q_OBJECT

private slots:
    void scansTags_data();
    void scansTags();
    void remarksStayEmpty();
    void keepsALeadingFEFF();
    void readsFileAsTheExportWritesIt();
    void readsFilesOfOtherProducers_data();
    void readsFilesOfOtherProducers();
    void readsBackWhatItExports_data();
    void readsBackWhatItExports();
    void boundsTheDepth();
    void readsTheCharsetBrowsersRead_data();
    void readsTheCharsetBrowsersRead();
    void decodesPieceByPiece_data();
    void decodesPieceByPiece();
    void refusesUnreadableFiles_data();
    void refusesUnreadableFiles();
    void readsFilesThatWereRefused();
    void splitsLinesAtEveryBreak_data();
    void splitsLinesAtEveryBreak();
};

// Each row pairs an HTML text with the describe() form of the tree it must give.
void TestHtmlImport::scansTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Here the nesting comes from the <DL> lists alone, and the expected string shows each level's
    // folders listed before its items.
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
    // The text has no final line break, and its last line must still be read.
    QTest::newRow("last line is read too") << "<DL><p>\n    <DT><A HREF=\"http://x/\">last</A>"
                                           << "last<http://x/>";
    QTest::newRow("one line") << "    <DT><A HREF=\"http://x/\">only</A>"
                              << "only<http://x/>";
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("tags in any letter case")
        << "<dl><p>\n    <dt><h3>A</h3>\n    <dl><p>\n    <dt><a href=\"http://x/\">x</a>\n    </Dl>\n"
           "<Dt><A Href=\"http://y/\">y</a>\n</dL>"
        << "A{x<http://x/>} y<http://y/>";
    // With no <DL> anywhere, nothing nests: F stays empty and every item lands in the root,
    // however deeply it is indented with blanks or tabs.
    QTest::newRow("without lists, indentation makes no folder")
        << "    <DT><H3>F</H3>\n"
           "       <DT><A HREF=\"u7\">seven</A>\n"
           "           <DT><A HREF=\"u11\">eleven</A>\n"
           "\t\t\t\t\t\t\t\t<DT><A HREF=\"tabs\">eight tabs</A>\n"
           "<DT><A HREF=\"u0\">level0</A>\n"
        << "F{} seven<u7> eleven<u11> eight tabs<tabs> level0<u0>";
    // The <DD> between B's heading and its list does not stop the list from attaching to B. A1 is
    // a folder with no contents, so it is described as "A1{}".
    QTest::newRow("a list belongs to the folder named before it")
        << "    <DT><H3>A</H3>\n"
           "    <DL><p>\n"
           "        <DT><H3>A1</H3>\n"
           "    </DL><p>\n"
           "    <DT><H3>B</H3>\n"
           "    <DD>B's description\n"
           "    <DL><p>\n"
           "            <DT><A HREF=\"deep\">deep</A>\n"
           "    </DL><p>\n"
        << "A{A1{}} B{deep<deep>}";
    QTest::newRow("several tags on one line")
        << "<DL><p><DT><H3>F</H3><DL><p><DT><A HREF=\"a\">A</A><DT><A HREF=\"b\">B</A></DL><p>"
           "<DT><A HREF=\"c\">C</A></DL><p>"
        << "F{A<a> B<b>} C<c>";
    // Lists still open at the end of the text are closed, and A stays two levels deep.
    QTest::newRow("missing </DL> lose nothing") << "<DL><p>\n<DT><H3>F</H3>\n<DL><p>\n<DT><H3>G</H3>\n"
                                                   "<DL><p>\n<DT><A HREF=\"a\">A</A>\n"
                                                << "F{G{A<a>}}";
    // Closing tags with no open list at the root are ignored, as are the surplus closes after F's
    // list. That leaves B in the root.
    QTest::newRow("extra </DL> close nothing")
        << "</DL>\n</DL><p>\n<DT><H3>F</H3>\n<DL><p>\n<DT><A HREF=\"a\">A</A>\n</DL></DL></DL>\n"
           "<DT><A HREF=\"b\">B</A>"
        << "F{A<a>} B<b>";
    // The second <DL> has no heading before it, so it makes no folder. Its close still pairs with
    // it, which keeps A and B in F and puts C in the root.
    QTest::newRow("a list after no folder name stays in its folder")
        << "<DT><H3>F</H3>\n<DL><p>\n<DL><p>\n<DT><A HREF=\"a\">A</A>\n</DL><p>\n"
           "<DT><A HREF=\"b\">B</A>\n</DL><p>\n<DT><A HREF=\"c\">C</A>"
        << "F{A<a> B<b>} C<c>";
    QTest::newRow("folder tag with attributes")
        << "    <DT><H3 ADD_DATE=\"1\" LAST_MODIFIED=\"2\">Tools</H3>\n"
        << "Tools{}";
    // A name runs up to the closing </H3> and not to the first >, so "a>b>c" stays whole.
    QTest::newRow("a name holds > as written") << "    <DT><H3>a>b>c</H3>\n"
                                               << "a>b>c{}";
    QTest::newRow("folder of two tags only") << "    <DT><H3></H3>\n"
                                             << "{}";
    // An unclosed title or name runs to the end of its line, and trailing blanks are dropped. The
    // folder appears first only because describe lists folders before items.
    QTest::newRow("a title without closing tag runs to the line's end")
        << "    <DT><A HREF=\"u\">open title  \n    <DT><H3>open name\n"
        << "open name{} open title<u>";
    // A separator line adds neither a folder nor an item.
    QTest::newRow("separator alone") << "    <HR>\n"
                                     << "";
    QTest::newRow("a separator is skipped however the line goes on")
        << "    <HR>    <DT><H3>S</H3>\n    <HR><DT><H3>T</H3>\n    <HR>     <DT><A HREF=\"u\">i</A>\n"
           "<hr><HR>\t<HR/><DT><A HREF=\"v\">j</A>\n"
        << "S{} T{} i<u> j<v>";
    // Only the lowercase prefix is skipped, because the match is case-sensitive: the upper-case
    // address comes in.
    QTest::newRow("place: addresses are skipped, PLACE: ones are not")
        << "    <DT><A HREF=\"place:sort=8\">recent</A>\n    <DT><A HREF=\"PLACE:x\">upper</A>\n"
        << "upper<PLACE:x>";
    QTest::newRow("descriptions and headings are skipped")
        << "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n"
           "    <DT><A HREF=\"u\">t</A>\n    <DD>a description\n"
        << "t<u>";
    QTest::newRow("comments are skipped")
        << "<!-- <DT><A HREF=\"x\">x</A>\n<DT><H3>Hidden</H3> -->\n"
           "<DT><A HREF=\"a\">A</A> <!-- <DT><A HREF=\"y\">y</A> --> <DT><A HREF=\"b\">B</A>\n"
           "<!--><DT><A HREF=\"c\">C</A>"
        << "A<a> B<b> C<c>";
    // The address stops at the first double quote after the opening one, so "b" and what follows
    // are lost. The title is still read.
    QTest::newRow("address ends at the next quote") << "    <DT><A HREF=\"http://q/?a=\"b\"\">t</A>\n"
                                                    << "t<http://q/?a=>";
    // An unquoted value ends at a blank or at >. A single-quoted value may hold a double quote. In
    // the third line, the unquoted value swallows "</A", which leaves the title empty.
    QTest::newRow("unquoted and single-quoted addresses, as browsers read them")
        << "    <DT><A HREF=http://x/ ADD_DATE=1>x</A>\n    <DT><A href = 'http://y/\"'>y</A>\n"
           "    <DT><A HREF=abc</A>\n"
        << "x<http://x/> y<http://y/\"> <abc</A>";
    // A > inside a quoted attribute value does not end the tag. When HREF appears twice, the first
    // one wins.
    QTest::newRow("HREF after other attributes; the first HREF counts")
        << "    <DT><A ADD_DATE=\"1\" ICON=\"data:x>y\" HREF=\"u\" HREF=\"v\">t</A>\n"
        << "t<u>";
    QTest::newRow("an anchor without HREF is no bookmark") << "    <DT><A NAME=\"x\">x</A>\n"
                                                           << "";
    QTest::newRow("equal names both come in")
        << "    <DT><H3>D</H3>\n    <DT><H3>D</H3>\n"
           "    <DT><A HREF=\"1\">same</A>\n    <DT><A HREF=\"2\">same</A>\n"
        << "D{} D{} same<1> same<2>";
    // Names are stored at full length, however long, with their punctuation kept.
    QTest::newRow("long names come in whole")
        << "    <DT><H3>a name far longer than thirty-two characters: *?</H3>\n"
        << "a name far longer than thirty-two characters: *?{}";
    // A < that starts no tag is taken as text. What follows </A> on the same line belongs to no
    // bookmark.
    QTest::newRow("a lone < is text") << "<DT><A HREF=\"u\">a < b <= c <</A> <3 <"
                                      << "a < b <= c <<u>";
    // Tags and comments inside a title are removed and references are decoded, so "&lt;b&gt;" ends
    // up as text "<b>". A title made only of an image is empty, whatever its alt says.
    QTest::newRow("a title is the text shown: tags and comments dropped")
        << "<DT><H3><i>F</i>o<!-- x -->ld&lt;b&gt;</H3>\n<DT><A HREF=\"u\">www.<b>example</b>.com "
           "<br/>&amp;</A>\n"
           "<DT><A HREF=\"v\"><img src=\"x>y\" alt=\">\"></A>"
        << "Fold<b>{} www.example.com &<u> <v>";
    // An anchor inside a <DD> description is skipped. The anchor after </DD> on the same line is a
    // bookmark again.
    QTest::newRow("a link in a description is no bookmark")
        << "<DL><p>\n<DT><A HREF=\"a\">A</A>\n<DD>see <A HREF=\"in\">in</A>\n<a href=\"in2\">in2</a>\n"
           "<DT><A HREF=\"b\">B</A><DD>x</DD><A HREF=\"after\">after</A>\n</DL>"
        << "A<a> B<b> after<after>";
    // A description ends at a <DL>, at </DL>, or at a list such as <ul>, so the anchors B and C
    // after these become bookmarks.
    QTest::newRow("a description ends at the next entry or list")
        << "<DT><H3>F</H3>\n<DD><A HREF=\"x\">x</A>\n<DL><p>\n<DT><A HREF=\"a\">A</A>\n<DD>y\n</DL>\n"
           "<A HREF=\"b\">B</A>\n<DD>z\n<ul><li><a href=\"c\">C</a></li></ul>"
        << "F{A<a>} B<b> C<c>";
}

void TestHtmlImport::scansTags()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Each row runs through readText, which reads the text into a fresh root.
    QCOMPARE(readText(text), expected);
}

void TestHtmlImport::remarksStayEmpty()
{
    URLFOLDER_T root;
    // The text after <DD> is the only candidate for a remark, and the item's remark must still
    // come out empty.
    ReadBookmarkHTMLText("    <DT><A HREF=\"u\">t</A>\n    <DD>remark", &root);
    QCOMPARE(root.lstItems.size(), size_t(1));
    QVERIFY(root.lstItems.front()->strRemark.empty());
    FreeFolderContents(&root);
}

void TestHtmlImport::keepsALeadingFEFF()
{
    // Only the file's first byte-order mark is skipped; a name may begin with
    // U+FEFF (seen through the code page, whose reading drops it again).
    URLFOLDER_T root;
    // Both the file's leading mark and the one starting the name are given as bytes. The expected
    // name goes through ToAnsi as well, so both sides see the same code-page reading.
    ReadBookmarkHTMLText("\xEF\xBB\xBF<DT><H3>\xEF\xBB\xBFx</H3>", &root);
    QCOMPARE(root.lstFolders.size(), size_t(1));
    QCOMPARE(root.lstFolders.front()->strName, ToAnsi(QStringLiteral("\uFEFFx")));
    FreeFolderContents(&root);
}

void TestHtmlImport::readsFileAsTheExportWritesIt()
{
    // Byte-order mark, CR LF line ends, non-ASCII text, and an address holding
    // a double quote, which ends it there.
    URLFOLDER_T root;
    // This fixture comes from this program's own HTML export.
    ReadBookmarkHTML(fixture(QStringLiteral("exported.html")), &root);
    // The address is cut at the double quote it holds, so it ends in "?q=".
    QCOMPARE(describe(&root),
             QStringLiteral("Läsa{Kapitel 1{Schloß<https://de.example/ß?q=>} "
                            "Ünïcödé ✓<https://u.example/>} Top<http://top.example/>"));
    FreeFolderContents(&root);
}

void TestHtmlImport::readsFilesOfOtherProducers_data()
{
    // Each row names a file in the import fixtures folder and gives the tree it must give.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("tabs, top folders outside any list (Safari)")
        << "safari-tabs.html"
        << "Favorites{News{Daily<https://news.example/>} Apple<https://apple.example/> "
           "Maps<https://maps.example/>} Reading List{Later<https://read.example/>}";
    QTest::newRow("no indentation at all")
        << "no-indent.html"
        << "Reading{Papers{Three<https://three.example/>} Two<https://two.example/>} "
           "One<https://one.example/> Four<https://four.example/>";
    QTest::newRow("top folder at column 0")
        << "top-folder-column0.html"
        << "Generated{Inner{G2<https://g2.example/>} G1<https://g1.example/> G3<https://g3.example/>}";
    QTest::newRow("indentation that disagrees with the lists")
        << "indent-disagrees.html"
        << "Work{Old{O1<https://o1.example/>} W1<https://w1.example/> W2<https://w2.example/>} "
           "Top<https://top.example/>";
    QTest::newRow("separators as Firefox writes them")
        << "firefox-separators.html"
        << "Bookmarks Toolbar{Sub{B<https://b.example/> C<https://c.example/>} "
           "After two{D<https://d.example/>} A<https://a.example/> E<https://e.example/>} "
           "F<https://f.example/>";
    // Known named and numeric references are decoded. Unknown names, missing semicolons, malformed
    // numbers and code points that are not allowed stay as written, except "&#65" without a
    // semicolon, which ends up among the last row's "AA".
    QTest::newRow("character references")
        << "references.html"
        << QStringLiteral("C++ & Qt <6>{Tom's \"page\" \u263A \U0001F600 \u00E9t\u00E9"
                          "<https://r.example/?utm_source=x&utm_medium=y>} "
                          "Unknown &nbsp; &copy; &AMP; &amp &#65 &#; &#x; &#xZZ; &"
                          "<https://u.example/?a=1&b=2&copy=3> "
                          "Invalid &#0; &#xD800; &#1114112; &#xFFFE; &#99999999999999999999; AA"
                          "<https://v.example/>");
    QTest::newRow("links in descriptions, tags in titles (Delicious)")
        << "descriptions.html"
        << "Reading{www.read.example<https://read.example/> Next<https://next.example/>} "
           "A good tool & more<https://tool.example/> Last<https://last.example/>";
    QTest::newRow("lists of links outside <DT> (read-later services)")
        << "read-later-list.html"
        << QStringLiteral(
               "One article<https://read.example/one> "
               "www.two.example \u2013 news<https://read.example/two> Three<https://read.example/three>");
    QTest::newRow("titles holding > and <")
        << "title-with-gt.html"
        << "Scripts > Tools{C:\\tools\\run.bat $$ >a< (Run Script File)<file:///C:/tools/run.bat> "
           "1 > 0<https://x.example/?q=a>b>}";
}

void TestHtmlImport::readsFilesOfOtherProducers()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    URLFOLDER_T root;
    ReadBookmarkHTML(fixture(name), &root);
    const QString result = describe(&root);
    FreeFolderContents(&root);
    QCOMPARE(result, expected);
}

void TestHtmlImport::readsBackWhatItExports_data()
{
    QTest::addColumn<QString>("name");
    // These are fixtures of several producers and charsets. Each must import into a tree that is
    // not empty.
    for (const char* name :
         {"exported.html", "safari-tabs.html", "references.html", "netscape4-latin1.html",
          "edge-stray-cp1252.html", "gbk-meta.html", "descriptions.html", "read-later-list.html"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestHtmlImport::readsBackWhatItExports()
{
    // Imported, exported as HTML and imported again: the same tree, its
    // titles as the export writes them.
    QFETCH(QString, name);
    exchange::OwnedFolder root;
    ReadBookmarkHTML(fixture(name), root.get());
    // Without this check, a fixture that read to nothing would pass the round trip by comparing
    // two empty descriptions.
    QVERIFY(!root->lstFolders.empty() || !root->lstItems.empty());
    // The export and reimport run on the tree as imported, so this must come before CleanTitles
    // changes the titles in place.
    const QString readBack = exchange::ContentsReadBackFromHTML(root.get());
    // CleanTitles puts the original's titles into the form the export writes, so the two
    // descriptions can match.
    exchange::CleanTitles(root.get());
    QCOMPARE(readBack, exchange::Contents(root.get()));
}

void TestHtmlImport::boundsTheDepth()
{
    // Folders nest down to the bound; the two folders below it are not made,
    // their item comes into the deepest folder, and their lists still close.
    QByteArray text;
    // This builds kMaxHtmlFolderDepth + 2 nested folders. With a bound of N, the names run from L1
    // to L(N+2), each heading followed by its list.
    for (int level = 1; level <= kMaxHtmlFolderDepth + 2; ++level)
        text += "<DT><H3>L" + QByteArray::number(level) + "</H3>\n<DL><p>\n";
    text += "<DT><A HREF=\"u\">deepest</A>\n";
    // There are as many closes as opens. If the two unmade folders' lists did not close, the
    // "root" item would end up deep in the tree and not in the root.
    for (int level = 1; level <= kMaxHtmlFolderDepth + 2; ++level)
        text += "</DL><p>\n";
    text += "<DT><A HREF=\"r\">root</A>\n";

    URLFOLDER_T root;
    ReadBookmarkHTMLText(text, &root);
    const URLFOLDER_T* folder = &root;
    // The walk goes down exactly one folder per level and checks each name, stopping at the bound.
    for (int level = 1; level <= kMaxHtmlFolderDepth; ++level) {
        QCOMPARE(folder->lstFolders.size(), size_t(1));
        folder = folder->lstFolders.front();
        QCOMPARE(FromAnsi(folder->strName), QStringLiteral("L%1").arg(level));
    }
    // The deepest folder made holds only the item and no sub-folder. This shows that L(N+1) and
    // L(N+2) were not created and their item moved up.
    QCOMPARE(describe(folder), QStringLiteral("deepest<u>"));
    // The root's single item shows that every close was matched.
    QCOMPARE(root.lstItems.size(), size_t(1));
    QCOMPARE(FromAnsi(root.lstItems.front()->strTitle), QStringLiteral("root"));
    FreeFolderContents(&root);
}

void TestHtmlImport::readsTheCharsetBrowsersRead_data()
{
    // The bytes of a file, or "fixture:" and a fixture's name.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // The count of replaced characters that both readers must return, matching the U+FFFD
    // characters in the expected text.
    QTest::addColumn<qint64>("replaced");

    QTest::newRow("ISO-8859-1 without META (Netscape 4)")
        << QByteArray("fixture:netscape4-latin1.html")
        << QStringLiteral("Caf\u00e9s{Prices in \u00a4 and \u00a3<http://prices.example/>} "
                          "Stra\u00dfe<http://strasse.example/>")
        << qint64(0);
    QTest::newRow("declared UTF-8 with one windows-1252 byte (Edge)")
        << QByteArray("fixture:edge-stray-cp1252.html")
        << QStringLiteral("Favorites bar{It\uFFFDs a caf\u00e9<https://blog.example/>}") << qint64(1);
    QTest::newRow("GBK declared by its META")
        << QByteArray("fixture:gbk-meta.html")
        << QStringLiteral("\u4e66\u7b7e\u680f{\u65b0\u95fb<https://news.example/>} "
                          "\u5730\u56fe & \u8def\u7ebf<https://map.example/>")
        << qint64(0);

    // The start of a bookmark line that most rows share, so each row only adds its title bytes.
    const QByteArray item = "<DT><A HREF=\"u\">";
    // The three replacements give 3, one U+FFFD each in the expected string.
    QTest::newRow("declared UTF-8: a dash, a no-break space and a cut character")
        << "<META charset=utf-8>" + item + "a \x97 b\xA0" + "c \xE2\x82</A>"
        << QStringLiteral("a \uFFFD b\uFFFDc \uFFFD<u>") << qint64(3);
    // The expected string holds 2 + 3 + 2 = 7 U+FFFD characters, so the count is 7. Each byte that
    // starts no valid sequence is replaced on its own.
    QTest::newRow("declared UTF-8: a byte that starts nothing is one sequence each")
        << "<meta charset='UTF-8'>" + item + "\xC0\x80|\xED\xA0\x80|\xF4\x90</A>"
        << QStringLiteral("\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD<u>") << qint64(7);
    QTest::newRow("no declaration, valid UTF-8")
        << "<TITLE>x</TITLE>" + item + "caf\xC3\xA9</A>" << QStringLiteral("caf\u00e9<u>") << qint64(0);
    QTest::newRow("no declaration, not UTF-8: windows-1252")
        << item + "caf\xC3\xA9 \x92 \x80</A>" << QStringLiteral("caf\u00c3\u00a9 \u2019 \u20ac<u>")
        << qint64(0);
    QTest::newRow("ISO-8859-1 and ASCII labels are read as windows-1252")
        << "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">" + item
            + "It\x92s</A>" + "<meta content='text/html;charset=us-ascii'>"
        << QStringLiteral("It\u2019s<u>") << qint64(0);
    QTest::newRow("windows-1251, HTML5 form")
        << "<!DOCTYPE html><meta charset=\"Windows-1251\">" + item + "\xCF\xF0\xE8\xE2\xE5\xF2</A>"
        << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442<u>") << qint64(0);
    QTest::newRow("KOI8-R") << "<META CONTENT=\"text/html; charset=KOI8-R\" HTTP-EQUIV=\"Content-Type\">"
            + item + "\xF0\xD2\xC9\xD7\xC5\xD4</A>"
                            << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442<u>") << qint64(0);
    QTest::newRow("Shift_JIS under an alias iconv lacks")
        << "<meta charset=x-sjis>" + item + "\x93\xFA\x96\x7B</A>" << QStringLiteral("\u65e5\u672c<u>")
        << qint64(0);
    QTest::newRow("EUC-JP") << "<meta charset=euc-jp>" + item + "\xC6\xFC\xCB\xDC</A>"
                            << QStringLiteral("\u65e5\u672c<u>") << qint64(0);
    QTest::newRow("Big5") << "<meta charset=big5>" + item + "\xA4\xA4\xA4\xE5</A>"
                          << QStringLiteral("\u4e2d\u6587<u>") << qint64(0);
    QTest::newRow("GB18030: a byte that is no character")
        << "<meta charset=gb18030>" + item + "\xD6\xD0\xFF</A>" << QStringLiteral("\u4e2d\uFFFD<u>")
        << qint64(1);
    QTest::newRow("an unknown label is passed over")
        << "<meta charset=x-unheard-of><meta charset=koi8-r>" + item + "\xE9</A>"
        << QStringLiteral("\u0418<u>") << qint64(0);
    QTest::newRow("an unknown label alone declares nothing")
        << "<meta charset=x-unheard-of>" + item + "\xE9</A>" << QStringLiteral("\u00e9<u>") << qint64(0);
    QTest::newRow("a label with an iconv suffix is unknown")
        << "<meta charset=\"utf-8//IGNORE\">" + item + "\xE9</A>" << QStringLiteral("\u00e9<u>") << qint64(0);
    QTest::newRow("a wide charset is no label of a file of bytes: UCS-4")
        << "<meta charset=ucs-4>" + item + "caf\xC3\xA9 \x7F\xFF\xFF\xFF</A>"
        << QStringLiteral("caf\u00c3\u00a9 \u007f\u00ff\u00ff\u00ff<u>") << qint64(0);
    QTest::newRow("a wide charset is no label of a file of bytes: WCHAR_T")
        << "<meta charset=wchar_t>" + item + "caf\xC3\xA9</A>" << QStringLiteral("caf\u00e9<u>") << qint64(0);
    QTest::newRow("a wide charset is no label of a file of bytes: UTF-32")
        << "<meta charset=utf-32>" + item + "caf\xC3\xA9</A>" << QStringLiteral("caf\u00e9<u>") << qint64(0);
    // kCharsetPrescanBytes blanks push the META past the part searched for a declaration. With no
    // declaration read, the bytes are taken as valid UTF-8.
    QTest::newRow("a META past the file's start is not read")
        << QByteArray(kCharsetPrescanBytes, ' ') + "<meta charset=koi8-r>" + item + "\xC3\xA9</A>"
        << QStringLiteral("\u00e9<u>") << qint64(0);
    QTest::newRow("a UTF-8 byte-order mark beats the META")
        << "\xEF\xBB\xBF<meta charset=windows-1252>" + item + "\xC3\xA9</A>" << QStringLiteral("\u00e9<u>")
        << qint64(0);
    // The length must be given because the literal contains NUL bytes, and the bare char pointer
    // constructor would stop at the first one. The other UTF-16 row gives 34 for the same reason.
    QTest::newRow("a UTF-16 byte-order mark")
        << QByteArray("\xFF\xFE<\0D\0T\0>\0<\0A\0 \0H\0R\0E\0F\0=\0u\0>\0\xE9\0<\0/\0A\0>\0", 40)
        << QStringLiteral("\u00e9<u>") << qint64(0);
    QTest::newRow("UTF-16 with a lone surrogate")
        << QByteArray("\xFF\xFE<\0A\0 \0H\0R\0E\0F\0=\0u\0>\0\x00\xD8x\0<\0/\0A\0>\0", 34)
        << QStringLiteral("\uFFFDx<u>") << qint64(1);
    QTest::newRow("a UTF-16 label is read as UTF-8")
        << "<meta charset=utf-16>" + item + "\xC3\xA9</A>" << QStringLiteral("\u00e9<u>") << qint64(0);
}

void TestHtmlImport::readsTheCharsetBrowsersRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFETCH(qint64, replaced);

    // sliced(8) removes the "fixture:" prefix, which is eight characters long, and leaves the
    // fixture's name.
    if (bytes.startsWith("fixture:")) {
        QFile file(fixture(QString::fromLatin1(bytes.sliced(8))));
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    // The same from the bytes and from a file of them.
    URLFOLDER_T fromText;
    // The text reader and the file reader must agree on the count and on the tree, so the charset
    // choice is checked both from memory and from a file.
    QCOMPARE(ReadBookmarkHTMLText(bytes, &fromText), replaced);
    QTemporaryDir dir;
    URLFOLDER_T fromFile;
    QCOMPARE(ReadBookmarkHTML(writeFile(dir, bytes), &fromFile), replaced);
    const QString text = describe(&fromText);
    const QString file = describe(&fromFile);
    // Both trees are freed before any comparison, because a failing QCOMPARE returns from the test
    // and would leave them unfreed.
    FreeFolderContents(&fromText);
    FreeFolderContents(&fromFile);
    QCOMPARE(text, expected);
    QCOMPARE(file, expected);
}

void TestHtmlImport::decodesPieceByPiece_data()
{
    // The charset name is handed to Utf8Decoder as given.
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("UTF-8, valid and not")
        << QByteArray("UTF-8")
        << QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82x\xC0\xF4\x90\x80\x80\xED\xA0\x80z");
    QTest::newRow("UTF-8 cut at the end") << QByteArray("UTF-8") << QByteArray("ab\xF0\x9F\x98");
    QTest::newRow("GB18030, two- and four-byte characters and a fault") << QByteArray("GB18030")
                                                                        << QByteArray("\xD6\xD0"
                                                                                      "a\x81\x30\x81\x30\xFF"
                                                                                      "b\xCE");
    QTest::newRow("Shift_JIS") << QByteArray("CP932") << QByteArray("\x93\xFA\x96\x7B\x82\xA0x\x81");
    QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE") << QByteArray("\xE9\0\x3D\xD8\x00\xDEx", 7);
}

void TestHtmlImport::decodesPieceByPiece()
{
    // Every cut into two pieces, and one byte a piece, decode as the whole does.
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, bytes);

    auto decode = [&charset](const QList<QByteArrayView>& pieces) {
        // A new decoder for each run starts Replaced() at zero, so counts from different splits
        // never add up.
        Utf8Decoder decoder(charset.toStdString());
        QByteArray utf8;
        for (qsizetype i = 0; i < pieces.size(); ++i)
            decoder.Decode(pieces[i], i + 1 == pieces.size(), utf8);
        // The output and the replaced count are joined, as in "...|2", so one comparison checks
        // both.
        return utf8 + '|' + QByteArray::number(decoder.Replaced());
    };
    const QByteArray whole = decode({bytes});
    // Whatever the input charset and whatever faults it has, the output must be valid UTF-8.
    QVERIFY(whole.isValidUtf8());
    // The cut runs from 0 to size inclusive, so an empty first piece and an empty last piece are
    // both tried. The 7-byte UTF-16LE row gets 8 splits.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut)
        QCOMPARE(decode({QByteArrayView(bytes).first(cut), QByteArrayView(bytes).sliced(cut)}), whole);
    QList<QByteArrayView> bytewise;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytewise << QByteArrayView(bytes).sliced(i, 1);
    // The final empty piece carries the final flag. This means the last real byte is decoded as if
    // more could follow, and the flush happens separately.
    bytewise << QByteArrayView();
    QCOMPARE(decode(bytewise), whole);
}

void TestHtmlImport::refusesUnreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    // Each row gives the file's name in the temporary folder and the reason the error message must
    // end with.
    QTest::newRow("missing") << "missing.html"
                             << "No such file or directory";
    QTest::newRow("pipe") << "pipe.html"
                          << "not a regular file";
    QTest::newRow("folder") << "."
                            << "not a regular file";
    QTest::newRow("read fails") << "faulty.html"
                                << "Input/output error (reading from byte 0)";
}

void TestHtmlImport::refusesUnreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.html"));
    // The FIFO is made for every row but only read in the "pipe" row. mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The faulty file is a copy of a readable fixture, so its error can only come from the
    // injected read fault and not from its contents.
    QFile::copy(fixture(QStringLiteral("exported.html")), dir.filePath(QStringLiteral("faulty.html")));

    const QString path = dir.filePath(name);
    // The fault is held in an optional so that it exists only in the "faulty.html" row and is
    // removed when the test returns.
    std::optional<faults::InjectedFault> fault;
    if (name == QLatin1String("faulty.html")) {
        if (!faults::InjectedFault::Available())
            QSKIP(faults::InjectedFault::kUnavailable);
        // Reads of this one path fail from then on. The expected reason says the failure happens
        // at byte 0.
        fault.emplace(QFile::encodeName(path), "read");
    }
    URLFOLDER_T root;
    try {
        ReadBookmarkHTML(path, &root);
        // Reaching this line means the reader accepted a file it should have refused.
        QFAIL("no error raised");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Cannot read the file \"%1\": %2").arg(path, reason));
    }
    // A refused file leaves the root untouched, which is why it needs no FreeFolderContents.
    QVERIFY(root.lstFolders.empty() && root.lstItems.empty());
}

void TestHtmlImport::readsFilesThatWereRefused()
{
    // A file with no declaration whose one byte that is no UTF-8 stands far
    // behind the first piece is windows-1252 from its start.
    QByteArray bytes = "<DL><p>\n";
    // The file grows until it is at least 2 * kUtf8PieceBytes long, so the one byte that is not
    // UTF-8 comes far behind the first piece.
    while (bytes.size() < 2 * kUtf8PieceBytes)
        bytes += "    <DT><A HREF=\"http://x/\">\xC3\xA9</A>\n";
    bytes += "    <DT><A HREF=\"http://y/\">\xFF</A>\n</DL><p>\n";
    QTemporaryDir dir;
    URLFOLDER_T root;
    // Zero replacements: the whole file is read again as windows-1252 and the byte is not
    // replaced.
    QCOMPARE(ReadBookmarkHTML(writeFile(dir, bytes), &root), qint64(0));
    QVERIFY(root.lstItems.size() > 2);
    // Even the first item, which lies in bytes that were valid UTF-8, gets the windows-1252
    // reading of two characters.
    QCOMPARE(FromAnsi(root.lstItems.front()->strTitle), QStringLiteral("\u00c3\u00a9"));
    QCOMPARE(FromAnsi(root.lstItems.back()->strTitle), QStringLiteral("\u00ff"));
    FreeFolderContents(&root);
}

void TestHtmlImport::splitsLinesAtEveryBreak_data()
{
    // Each row is split three ways: from the decoded text, from the bytes, and
    // from a file read in pieces; "!" stands for a refusal.
    QTest::addColumn<QByteArray>("bytes");
    // The expected lines from all three splitters, or {"!"} when the bytes are refused.
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("CR LF, LF and CR") << QByteArray("a\r\nb\nc\rd") << QStringList {"a", "b", "c", "d"};
    // A final break ends the last line without starting an empty one. The next row checks the same
    // for a lone CR.
    QTest::newRow("final break adds no line") << QByteArray("a\r\n") << QStringList {"a"};
    QTest::newRow("final CR adds no line") << QByteArray("a\r") << QStringList {"a"};
    // The break sequence LF, CR LF, CR gives three empty lines, and the CR LF counts as one break.
    QTest::newRow("empty lines stay") << QByteArray("\n\r\n\r") << QStringList {"", "", ""};
    QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBFx") << QStringList {"x"};
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << QStringList {};
    QTest::newRow("a later byte-order mark is text")
        << QByteArray("a\n\xEF\xBB\xBF") << QStringList {"a", QStringLiteral("\uFEFF")};
    QTest::newRow("empty") << QByteArray() << QStringList {};

    // These rows are byte sequences that are not valid UTF-8, and every splitter must refuse all
    // of them.
    QTest::newRow("lone continuation byte") << QByteArray("a\n\x80") << QStringList {"!"};
    QTest::newRow("lead byte cut by a line break") << QByteArray("\xE2\n\x82\xAC") << QStringList {"!"};
    QTest::newRow("cut at the end") << QByteArray("ab\xE2\x82") << QStringList {"!"};
    QTest::newRow("overlong form") << QByteArray("\xC0\x80") << QStringList {"!"};
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QStringList {"!"};
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QStringList {"!"};

    // The filler is kUtf8PieceBytes - 1 bytes long, so the byte after it fills a piece: a CR in
    // that spot ends a piece, and the LF after it starts the next.
    const QByteArray filler(kUtf8PieceBytes - 1, 'x');
    QTest::newRow("CR ends a piece, LF starts the next")
        << filler + "\r\nb" << QStringList {QString::fromLatin1(filler), "b"};
    QTest::newRow("CR ends a piece, a line starts the next")
        << filler + "\rb" << QStringList {QString::fromLatin1(filler), "b"};
    // "a\n" plus the filler minus two comes to kUtf8PieceBytes - 1 bytes. The two-byte character
    // therefore starts on the piece's last byte and ends in the next piece.
    QTest::newRow("a character cut by the end of a piece") << "a\n" + filler.sliced(2)
            + "\xC3\xA9\nb" << QStringList {"a", QString::fromLatin1(filler.sliced(2)) + u'\u00e9', "b"};
    // This line is 3 * (kUtf8PieceBytes - 1) bytes long, so it is put together across more than
    // two pieces.
    QTest::newRow("a line longer than two pieces") << "a\n" + filler + filler + filler
            + "\nb" << QStringList {"a", QString::fromLatin1(filler + filler + filler), "b"};
    // The invalid byte only comes after the line "a" has been delivered. The expected {"!"}
    // requires the refusal to replace those earlier lines.
    QTest::newRow("a fault in a later piece") << "a\n" + filler + filler + "\n\xFF\n" << QStringList {"!"};
}

void TestHtmlImport::splitsLinesAtEveryBreak()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const SplitResults results = splitThreeWays(bytes);
    // All three ways must give the same lines, including the same refusal.
    QCOMPARE(results.decoded, lines);
    QCOMPARE(results.split, lines);
    QCOMPARE(results.read, lines);
}

// The tests need no GUI, so the main function makes no GUI application.
QTEST_GUILESS_MAIN(TestHtmlImport)
#include "tst_htmlimport.moc"
