// Writing the book out as shortcut files and as one bookmark HTML file: the
// bytes of both formats, the names files and folders get, updates in place,
// failures, and shortcut files read back by the favorites import.

#include "exchange/Export.h"
#include "exchange/HtmlImport.h"
#include "exchange/IEImport.h"
#include "tst_exchange_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using exchange::Contents;
using exchange::NewFolder;
using exchange::NewItem;
using exchange::OwnedFolder;

namespace {

const QString kExpectedHtml = QStringLiteral(QUARVEL_FIXTURES "/exchange/export/Quarvel_Bookmarks.html");

// The book the HTML fixture was written from, as its root folders.
URLFOLDER_LIST SampleRoots()
{
    return {
        NewFolder(
            QStringLiteral("Top"),
            {NewFolder(QStringLiteral("Sub"),
                       {NewFolder(QStringLiteral("Deep"), {},
                                  {NewItem(QStringLiteral("Deep item"), QStringLiteral("http://deep/"))})},
                       {NewItem(QStringLiteral("a:b"), QStringLiteral("http://x/?a=1&b=\"2\""))}),
             NewFolder(QStringLiteral("Empty"))},
            {NewItem(QStringLiteral("T"), QStringLiteral("http://t/")),
             NewItem(QStringLiteral("Caf\u00e9 \u00fc"), QStringLiteral("http://caf\u00e9/"))}),
        NewFolder(QStringLiteral("a/b <c> & \"q\""), {},
                  {NewItem(QStringLiteral("???"), QStringLiteral("h"))}),
        NewFolder(QStringLiteral("Empty root"))};
}

// Root folders owned by the test.
struct Book
{
    OwnedFolder holder;
    explicit Book(URLFOLDER_LIST roots) { holder->lstFolders = std::move(roots); }
    const URLFOLDER_LIST& roots() { return holder->lstFolders; }
};

QByteArray HtmlOf(const QStringList& lines)
{
    QByteArray text("\xEF\xBB\xBF");
    for (const QString& line : lines)
        text += line.toUtf8() + "\r\n";
    return text;
}

const QStringList kHead {
    QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>"),
    QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">"),
    QStringLiteral("<TITLE>Bookmarks</TITLE>"), QStringLiteral("<H1>Bookmarks</H1>"),
    QStringLiteral("<DL><p>")};
const QString kTail = QStringLiteral("</DL><p>");

QByteArray ShortcutBytes(const QByteArray& url)
{
    return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void listsFoldersInTreeOrder();
    void writesTheBookmarkFile();
    void writesBookmarkLines_data();
    void writesBookmarkLines();
    void replacesTheBookmarkFileOrFailsWhole();
    void namesShortcutsInsideTheDestination_data();
    void namesShortcutsInsideTheDestination();
    void writesShortcutFiles_data();
    void writesShortcutFiles();
    void updatesExistingShortcutsInPlace_data();
    void updatesExistingShortcutsInPlace();
    void sharesOneFileBetweenEqualCleanedTitles();
    void stopsAtAShortcutItCannotWrite_data();
    void stopsAtAShortcutItCannotWrite();
    void readsExportedShortcutsBack();
    void readsTheExportedBookmarkFileBack();
};

void TestExport::listsFoldersInTreeOrder()
{
    Book book(SampleRoots());
    QStringList listed;
    for (const EXPORTFOLDER_T& folder : ExportFoldersOf(book.roots()))
        listed << QString::number(folder.nLevel) + QLatin1Char(' ') + folder.strName;
    QCOMPARE(listed,
             QStringList({"0 Top", "1 Sub", "2 Deep", "1 Empty", "0 a/b <c> & \"q\"", "0 Empty root"}));

    // A list that skips a level is refused rather than written wrongly.
    const EXPORTFOLDER_LIST skipping {{QStringLiteral("a"), book.roots()[0], 0},
                                      {QStringLiteral("b"), book.roots()[1], 2}};
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BookmarkHTMLText(skipping));
}

void TestExport::writesTheBookmarkFile()
{
    Book book(SampleRoots());
    QTemporaryDir dir;
    WriteBookmarkHTML(dir.path(), ExportFoldersOf(book.roots()));
    QCOMPARE(exchange::ReadBytes(dir.filePath(QStringLiteral("Quarvel_Bookmarks.html"))),
             exchange::ReadBytes(kExpectedHtml));
}

void TestExport::writesBookmarkLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("body"); // the lines between the head and the tail

    QTest::newRow("nothing escaped") << QStringLiteral("<b>&amp;") << QStringLiteral("x < y & \"z\"")
                                     << QStringLiteral("http://a/?q=\"<&>\"")
                                     << QStringList {
                                            "    <DT><H3><b>&amp;</H3>", "    <DL><p>",
                                            "        <DT><A HREF=\"http://a/?q=\"<&>\"\">x _ y & _z_</A>",
                                            "    </DL><p>"};
    QTest::newRow("the nine characters cleaned in titles only")
        << QStringLiteral("\\/:*?\"<>|") << QStringLiteral("\\/:*?\"<>|") << QStringLiteral("\\/:*?\"<>|")
        << QStringList {"    <DT><H3>\\/:*?\"<>|</H3>", "    <DL><p>",
                        "        <DT><A HREF=\"\\/:*?\"<>|\">_________</A>", "    </DL><p>"};
    QTest::newRow("line breaks kept off the lines")
        << QStringLiteral("one\ntwo") << QStringLiteral("a\r\nb") << QStringLiteral("http://x/\r\ny")
        << QStringList {"    <DT><H3>one two</H3>", "    <DL><p>",
                        "        <DT><A HREF=\"http://x/y\">a  b</A>", "    </DL><p>"};
    QTest::newRow("empty texts") << QString() << QString() << QString()
                                 << QStringList {"    <DT><H3></H3>", "    <DL><p>",
                                                 "        <DT><A HREF=\"\"></A>", "    </DL><p>"};
}

void TestExport::writesBookmarkLines()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, address);
    QFETCH(QStringList, body);
    Book book({NewFolder(name, {}, {NewItem(title, address)})});
    QCOMPARE(QString::fromUtf8(BookmarkHTMLText(ExportFoldersOf(book.roots()))),
             QString::fromUtf8(HtmlOf(kHead + body + QStringList {kTail})));
    QCOMPARE(BookmarkHTMLText({}), HtmlOf(kHead + QStringList {kTail}));
}

void TestExport::replacesTheBookmarkFileOrFailsWhole()
{
    Book book(SampleRoots());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quarvel_Bookmarks.html"));
    QVERIFY(exchange::WriteBytes(path, QByteArray(100000, 'x')));
    WriteBookmarkHTML(dir.path(), ExportFoldersOf(book.roots()));
    QCOMPARE(exchange::ReadBytes(path), exchange::ReadBytes(kExpectedHtml));

    // A destination that is missing, or a folder in the file's place.
    const QString missing = dir.filePath(QStringLiteral("missing"));
    QVERIFY_THROWS_EXCEPTION(ExportError, WriteBookmarkHTML(missing, {}));
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("taken/Quarvel_Bookmarks.html")));
    try {
        WriteBookmarkHTML(dir.filePath(QStringLiteral("taken")), {});
        QFAIL("the file was written");
    } catch (const ExportError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("taken/Quarvel_Bookmarks.html\"")),
                 error.what());
    }
    QCOMPARE(exchange::TreeListing(dir.filePath(QStringLiteral("taken"))),
             QStringList {"Quarvel_Bookmarks.html/"});
}

void TestExport::namesShortcutsInsideTheDestination_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("path"); // of the shortcut file, in the destination

    const QString e300 = QString(300, QChar(0xE9));
    QTest::newRow("plain") << QStringLiteral("R") << QStringLiteral("plain") << QStringLiteral("R/plain.url");
    QTest::newRow("nine characters") << QStringLiteral("a\\b/c:d*e?f\"g<h>i|j")
                                     << QStringLiteral("\\/:*?\"<>|")
                                     << QStringLiteral("a_b_c_d_e_f_g_h_i_j/_________.url");
    QTest::newRow("empty title") << QStringLiteral("R") << QString() << QStringLiteral("R/.url");
    QTest::newRow("dotted title") << QStringLiteral("R") << QStringLiteral("..")
                                  << QStringLiteral("R/...url");
    QTest::newRow("folder ..") << QStringLiteral("..") << QStringLiteral("t") << QStringLiteral("__/t.url");
    QTest::newRow("folder .") << QStringLiteral(".") << QStringLiteral("t") << QStringLiteral("_/t.url");
    QTest::newRow("folder ...") << QStringLiteral("...") << QStringLiteral("t")
                                << QStringLiteral("___/t.url");
    QTest::newRow("empty folder name") << QString() << QStringLiteral("t") << QStringLiteral("_/t.url");
    QTest::newRow("climbing path") << QStringLiteral("../../etc") << QStringLiteral("../passwd")
                                   << QStringLiteral(".._.._etc/.._passwd.url");
    QTest::newRow("absolute path") << QStringLiteral("/tmp") << QStringLiteral("/x")
                                   << QStringLiteral("_tmp/_x.url");
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
                         << QStringLiteral("..") + QChar(0) << QStringLiteral("a_b/.._.url");
    QTest::newRow("long names cut to whole characters")
        << QString(300, QLatin1Char('d')) + QStringLiteral("/..") << e300
        << QString(255, QLatin1Char('d')) + QLatin1Char('/') + e300.left(125) + QStringLiteral(".url");
}

void TestExport::namesShortcutsInsideTheDestination()
{
    QFETCH(QString, folder);
    QFETCH(QString, title);
    QFETCH(QString, path);
    Book book({NewFolder(folder, {}, {NewItem(title, QStringLiteral("http://a/"))})});
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dest")));
    WriteShortcutFiles(dir.filePath(QStringLiteral("dest")), ExportFoldersOf(book.roots()));
    const QString directory = path.section(QLatin1Char('/'), 0, 0);
    QCOMPARE(exchange::TreeListing(dir.path()),
             QStringList({"dest/", "dest/" + directory + "/", "dest/" + path}));
    QCOMPARE(exchange::ReadBytes(dir.filePath("dest/" + path)), ShortcutBytes("http://a/"));
}

void TestExport::writesShortcutFiles_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("commas, semicolons, quotes")
        << QStringLiteral("https://maps.example/?q=48.8584,2.2945;z=17&t=\"a b\"")
        << ShortcutBytes("https://maps.example/?q=48.8584,2.2945;z=17&t=\"a b\"");
    QTest::newRow("outside ASCII") << QStringLiteral("http://caf\u00e9/")
                                   << ShortcutBytes("http://caf\xC3\xA9/");
    QTest::newRow("empty") << QString() << ShortcutBytes("");
    QTest::newRow("line breaks dropped")
        << QStringLiteral("http://x/\r\n[Other]\ny=1") << ShortcutBytes("http://x/[Other]y=1");
}

void TestExport::writesShortcutFiles()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, bytes);
    Book book({NewFolder(QStringLiteral("R"),
                         {NewFolder(QStringLiteral("S"), {NewFolder(QStringLiteral("Empty"))},
                                    {NewItem(QStringLiteral("item"), address)})})});
    QTemporaryDir dir;
    WriteShortcutFiles(dir.path(), ExportFoldersOf(book.roots()));
    QCOMPARE(exchange::TreeListing(dir.path()), QStringList({"R/", "R/S/", "R/S/Empty/", "R/S/item.url"}));
    QCOMPARE(exchange::ReadBytes(dir.filePath(QStringLiteral("R/S/item.url"))), bytes);

    // An empty book writes nothing.
    QTemporaryDir empty;
    WriteShortcutFiles(empty.path(), {});
    QCOMPARE(exchange::TreeListing(empty.path()), QStringList());
}

void TestExport::updatesExistingShortcutsInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("value replaced, other keys kept")
        << QByteArray(
               "[DEFAULT]\r\nBASEURL=http://old/\r\n[InternetShortcut]\r\nURL=http://old/\r\nIconIndex=1\r\n")
        << QByteArray("[DEFAULT]\r\nBASEURL=http://old/\r\n[InternetShortcut]\r\nURL=http://new/"
                      "\r\nIconIndex=1\r\n");
    QTest::newRow("key added to its section")
        << QByteArray("[InternetShortcut]\r\nIconIndex=1\r\n[Other]\r\nk=v\r\n")
        << QByteArray("[InternetShortcut]\r\nIconIndex=1\r\nURL=http://new/\r\n[Other]\r\nk=v\r\n");
    QTest::newRow("section added") << QByteArray("[Other]\r\nk=v")
                                   << QByteArray("[Other]\r\nk=v\r\n") + ShortcutBytes("http://new/");
    QTest::newRow("same address, file untouched") << QByteArray("[InternetShortcut]\r\nurl=http://new/")
                                                  << QByteArray("[InternetShortcut]\r\nurl=http://new/");
    QTest::newRow("LF line ends kept")
        << QByteArray("[InternetShortcut]\nURL=x\n") << QByteArray("[InternetShortcut]\nURL=http://new/\n");
}

void TestExport::updatesExistingShortcutsInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    Book book({NewFolder(QStringLiteral("R"), {},
                         {NewItem(QStringLiteral("item"), QStringLiteral("http://new/"))})});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("R/item.url"));
    QVERIFY(exchange::WriteBytes(path, before));
    WriteShortcutFiles(dir.path(), ExportFoldersOf(book.roots()));
    QCOMPARE(exchange::ReadBytes(path), after);
}

void TestExport::sharesOneFileBetweenEqualCleanedTitles()
{
    Book book(
        {NewFolder(QStringLiteral("R"), {},
                   {NewItem(QStringLiteral("a:b"), QStringLiteral("http://1/")),
                    NewItem(QStringLiteral("a/b"), QStringLiteral("http://2/")),
                    NewItem(QStringLiteral("a_b"), QStringLiteral("http://3/"))}),
         NewFolder(QStringLiteral("x|y"), {}, {NewItem(QStringLiteral("one"), QStringLiteral("http://4/"))}),
         NewFolder(QStringLiteral("x?y"), {},
                   {NewItem(QStringLiteral("two"), QStringLiteral("http://5/"))})});
    QTemporaryDir dir;
    WriteShortcutFiles(dir.path(), ExportFoldersOf(book.roots()));
    QCOMPARE(exchange::TreeListing(dir.path()),
             QStringList({"R/", "R/a_b.url", "x_y/", "x_y/one.url", "x_y/two.url"}));
    QCOMPARE(exchange::ReadBytes(dir.filePath(QStringLiteral("R/a_b.url"))), ShortcutBytes("http://3/"));
}

void TestExport::stopsAtAShortcutItCannotWrite_data()
{
    QTest::addColumn<QString>("obstacle"); // what stands where the second file goes
    QTest::newRow("missing destination") << QStringLiteral("no destination");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a pipe") << QStringLiteral("pipe");
    QTest::newRow("a link to nowhere") << QStringLiteral("link");
    QTest::newRow("a file where the folder goes") << QStringLiteral("file");
}

void TestExport::stopsAtAShortcutItCannotWrite()
{
    QFETCH(QString, obstacle);
    Book book({NewFolder(QStringLiteral("R"), {},
                         {NewItem(QStringLiteral("first"), QStringLiteral("http://1/")),
                          NewItem(QStringLiteral("second"), QStringLiteral("http://2/")),
                          NewItem(QStringLiteral("third"), QStringLiteral("http://3/"))})});
    QTemporaryDir dir;
    QString destination = dir.path();
    const QByteArray second = QFile::encodeName(dir.filePath(QStringLiteral("R/second.url")));
    QString failing = QString::fromUtf8(second);
    if (obstacle == u"no destination") {
        destination = dir.filePath(QStringLiteral("missing"));
        failing = destination + QStringLiteral("/R/first.url");
    } else if (obstacle == u"file") {
        QVERIFY(exchange::WriteBytes(dir.filePath(QStringLiteral("R")), "x"));
        failing = dir.filePath(QStringLiteral("R/first.url"));
    } else {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("R")));
        if (obstacle == u"folder")
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("R/second.url")));
        if (obstacle == u"pipe")
            QCOMPARE(::mkfifo(second.constData(), 0600), 0);
        if (obstacle == u"link")
            QCOMPARE(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("elsewhere"))).constData(),
                               second.constData()),
                     0);
    }
    const QStringList before = exchange::TreeListing(dir.path());

    try {
        WriteShortcutFiles(destination, ExportFoldersOf(book.roots()));
        QFAIL("the export went through");
    } catch (const ExportError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1Char('"') + failing + QLatin1Char('"')),
                 error.what());
    }
    // What was written before the failure stays; nothing after it is written.
    QStringList expected = before;
    if (obstacle != u"no destination" && obstacle != u"file") {
        expected << QStringLiteral("R/first.url");
        expected.sort();
        QCOMPARE(exchange::ReadBytes(dir.filePath(QStringLiteral("R/first.url"))),
                 ShortcutBytes("http://1/"));
    }
    QCOMPARE(exchange::TreeListing(dir.path()), expected);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere"))));
}

void TestExport::readsExportedShortcutsBack()
{
    Book book(
        {NewFolder(
             QStringLiteral("Work"),
             {NewFolder(QStringLiteral("Mail"), {NewFolder(QStringLiteral("Empty"))},
                        {NewItem(QStringLiteral("Inbox"), QStringLiteral("https://mail.example/?a=1,2;3"))})},
             {NewItem(QStringLiteral("Caf\u00e9 \u65e5\u672c"), QStringLiteral("http://caf\u00e9/")),
              NewItem(QStringLiteral("What? Now: yes"), QStringLiteral("about:blank#x"))}),
         NewFolder(QStringLiteral("Home"), {}, {NewItem(QStringLiteral("Empty address"), QString())})});
    QTemporaryDir dir;
    WriteShortcutFiles(dir.path(), ExportFoldersOf(book.roots()));

    OwnedFolder imported;
    ImportFavoritesFolder(dir.path(), imported.get());
    QCOMPARE(Contents(imported.get(), true),
             QStringLiteral("Home{Empty address=}, Work{Mail{Empty{}, Inbox=https://mail.example/?a=1,2;3}, "
                            "Caf\u00e9 \u65e5\u672c=http://caf\u00e9/, What_ Now_ yes=about:blank#x}"));
}

void TestExport::readsTheExportedBookmarkFileBack()
{
    Book book(SampleRoots());
    QTemporaryDir dir;
    WriteBookmarkHTML(dir.path(), ExportFoldersOf(book.roots()));
    OwnedFolder imported;
    ReadBookmarkHTML(dir.filePath(QStringLiteral("Quarvel_Bookmarks.html")), imported.get());
    // Titles come back cleaned; nothing being escaped, an address is cut at its
    // first double quote, while a folder name holding "<c>" comes back whole.
    QCOMPARE(
        Contents(imported.get()),
        QStringLiteral("Top{Sub{Deep{Deep item=http://deep/}, a_b=http://x/?a=1&b=}, Empty{}, T=http://t/, "
                       "Caf\u00e9 \u00fc=http://caf\u00e9/}, a/b <c> & \"q\"{___=h}, Empty root{}"));
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
