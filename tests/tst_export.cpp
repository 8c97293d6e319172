// Writing the book out as shortcut files and as one bookmark HTML file: the
// bytes of both formats, the names files and folders get, updates in place,
// failures, and shortcut files read back by the favorites import.

#include "common/DiskFaults.h"
#include "core/exchange/Export.h"
#include "core/exchange/HtmlImport.h"
#include "core/exchange/IEImport.h"
#include "tst_exchange_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using exchange::Contents;
using exchange::NewFolder;
using exchange::NewItem;
using exchange::OwnedFolder;

namespace {

const QString kExpectedHtml = QStringLiteral(QUARVEL_FIXTURES "/exchange/export/Quarvel_Bookmarks.html");

// The book the HTML fixture was written from, as its root folders.
URLFOLDER_LIST SampleRoots()
{
    // Three roots that cover the cases the fixture needs: Top holds a subfolder chain Sub/Deep, an
    // empty subfolder and its own items; the second root's name holds HTML's special characters
    // and a slash; the last root is empty. ExportFoldersOf lists them as "0 Top", "1 Sub", "2
    // Deep", "1 Empty", then the other two roots at level 0.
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
    // The roots are stored as the subfolders of one OwnedFolder, so they live exactly as long as
    // the Book.
    OwnedFolder holder;
    explicit Book(URLFOLDER_LIST roots) { holder->lstFolders = std::move(roots); }
    // The list is const, but its elements are folder pointers, so tests can still add items
    // through them, as writesADeepBookAsOneFile does with roots()[0].
    const URLFOLDER_LIST& roots() { return holder->lstFolders; }
};

// Builds the expected bookmark text: the UTF-8 byte order mark, then each line in UTF-8 ending in
// CRLF. For example, {"a"} gives the three mark bytes plus "a\r\n", six bytes in all; callers drop
// the mark with mid(3) when they match a tail.
QByteArray HtmlOf(const QStringList& lines)
{
    QByteArray text("\xEF\xBB\xBF");
    for (const QString& line : lines)
        text += line.toUtf8() + "\r\n";
    return text;
}

// Every bookmark file opens with these five lines and closes with kTail; an empty folder list
// gives nothing between them.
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

// The whole bookmark text, gathered from its pieces.
QByteArray HtmlText(const EXPORTFOLDER_LIST& folders)
{
    // BookmarkHTMLText hands its output to the callback one piece at a time and may call it many
    // times, so each piece is appended in order.
    QByteArray text;
    BookmarkHTMLText(folders, [&text](QByteArrayView piece) { text += piece; });
    return text;
}

// A chain of `depth` folders named `name`, each holding one item titled
// `title` (none when it is empty), built without recursion.
URLFOLDER_T* NewChain(int depth, const QString& name, const QString& title = QString())
{
    // Level 0 gives top its item; each later level hangs one new folder under the deepest one and
    // moves down. A depth of 3 gives top/name/name with one item in each. A depth of 0 or 1
    // returns top alone.
    URLFOLDER_T* top = NewFolder(name);
    URLFOLDER_T* deepest = top;
    for (int level = 0; level < depth; ++level) {
        if (level > 0) {
            URLFOLDER_T* sub = NewFolder(name);
            deepest->lstFolders.push_back(sub);
            deepest = sub;
        }
        if (!title.isEmpty())
            deepest->lstItems.push_back(NewItem(title, QStringLiteral("http://a/")));
    }
    return top;
}

// Relative targets resolve against the link's own folder, not against the working directory; true
// only when symlink() returned 0.
bool MakeLink(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// A small tmpfs mounted over a scratch folder, so that a test can fill a real
// disk. Mounting needs root; elsewhere `mounted` stays false.
struct SmallDisk
{
    // The tmpfs is mounted over this folder; mounted is true only when running as root and mount()
    // returned 0.
    QTemporaryDir dir;
    bool mounted = false;
    explicit SmallDisk(const char* size)
    {
        // SmallDisk("256k") passes "size=256k", capping the filesystem at that size.
        const QByteArray options = QByteArray("size=") + size;
        mounted = ::geteuid() == 0
            && ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, options.constData())
                == 0;
    }
    // This body runs before the member dir is destroyed, so the folder is unmounted before
    // QTemporaryDir removes it; MNT_DETACH lets the unmount go through even while something still
    // refers to the mount.
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    // Copying is refused so that exactly one object unmounts.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString path(const QString& name = QString()) const { return dir.filePath(name); }

    // Takes every free block, leaving room for no more data.
    bool fill() const
    {
        // Writes 4096-byte blocks until a write comes up short or a flush fails; on the small
        // tmpfs that happens when no block is free. The result only says whether the filler could
        // be opened, not how much it wrote.
        QFile filler(path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) { }
        return true;
    }
};

// The open-file limit lowered for the length of a test.
struct FewDescriptors
{
    // The limits in force before the test, put back by the destructor.
    rlimit saved {};
    explicit FewDescriptors(rlim_t count)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved);
        // Only the soft limit is lowered; the hard limit stays, so the destructor may raise the
        // soft limit back to its old value.
        rlimit lowered = saved;
        lowered.rlim_cur = count;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved); }
    // Copying is refused so that the limit is restored exactly once.
    FewDescriptors(const FewDescriptors&) = delete;
    FewDescriptors& operator=(const FewDescriptors&) = delete;
};

// Runs the export and returns the ExportError message; any other exception still escapes. When
// nothing is thrown it returns a marker text, so a QCOMPARE against an expected message fails and
// prints what happened.
QString ErrorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const ExportError& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no error>");
}

} // namespace

// Qt Test runs each private slot as one test; a slot ending in _data fills the row table for the
// slot of the same name, which reads each row through QFETCH.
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
    void readsTheExportedBookmarkFileBack_data();
    void readsTheExportedBookmarkFileBack();
    void streamsTheBookmarkFileInPieces();
    void writesADeepBookAsOneFile();
    void updatesShortcutsWithLongNames_data();
    void updatesShortcutsWithLongNames();
    void neverFollowsALinkInTheDestination_data();
    void neverFollowsALinkInTheDestination();
    void followsTheChosenFolderItself();
    void keepsOldFilesWholeOnAFullDisk_data();
    void keepsOldFilesWholeOnAFullDisk();
    void keepsOldFilesWholeWhenTheDiskFails_data();
    void keepsOldFilesWholeWhenTheDiskFails();
    void writesDeepFoldersWithFewDescriptors();
    void stopsADeepShortcutExportAtTheLongestPath();
};

// ExportFoldersOf flattens the tree depth first, each folder before its subfolders, and records
// its depth in nLevel; names keep their raw characters, since cleaning happens only when files are
// written.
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
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, HtmlText(skipping));
}

// The book from SampleRoots must come out byte for byte equal to the stored fixture.
void TestExport::writesTheBookmarkFile()
{
    Book book(SampleRoots());
    QTemporaryDir dir;
    WriteBookmarkHTML(dir.path(), ExportFoldersOf(book.roots()));
    QCOMPARE(exchange::ReadBytes(dir.filePath(QStringLiteral("Quarvel_Bookmarks.html"))),
             exchange::ReadBytes(kExpectedHtml));
}

// Each row is one folder holding one item; body is the exact expected text between kHead and
// kTail.
void TestExport::writesBookmarkLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("body"); // the lines between the head and the tail

    // Names and addresses get only the four references for &, <, > and "; in titles, <, > and "
    // become '_' and only & becomes a reference. So "x < y & \"z\"" gives "x _ y &amp; _z_".
    QTest::newRow("& < > \" as references")
        << QStringLiteral("<b>&amp;") << QStringLiteral("x < y & \"z\"")
        << QStringLiteral("http://a/?q=\"<&>\"")
        << QStringList {"    <DT><H3>&lt;b&gt;&amp;amp;</H3>", "    <DL><p>",
                        "        <DT><A HREF=\"http://a/?q=&quot;&lt;&amp;&gt;&quot;\">x _ y &amp; _z_</A>",
                        "    </DL><p>"};
    // Backslash, slash, colon, star, question mark and bar stay as they are in names and
    // addresses; in the title every one of the nine becomes '_'.
    QTest::newRow("the nine characters cleaned in titles only")
        << QStringLiteral("\\/:*?\"<>|") << QStringLiteral("\\/:*?\"<>|") << QStringLiteral("\\/:*?\"<>|")
        << QStringList {"    <DT><H3>\\/:*?&quot;&lt;&gt;|</H3>", "    <DL><p>",
                        "        <DT><A HREF=\"\\/:*?&quot;&lt;&gt;|\">_________</A>", "    </DL><p>"};
    // Apostrophes are left alone, and text that already looks like a reference is escaped again,
    // so "&#39;" becomes "&amp;#39;".
    QTest::newRow("apostrophes and other references left as they are")
        << QStringLiteral("it's &#39;") << QStringLiteral("&#x41; \u00e9")
        << QStringLiteral("http://a/?q='x'")
        << QStringList {"    <DT><H3>it's &amp;#39;</H3>", "    <DL><p>",
                        "        <DT><A HREF=\"http://a/?q='x'\">&amp;#x41; \u00e9</A>", "    </DL><p>"};
    QTest::newRow("line breaks kept off the lines")
        << QStringLiteral("one\ntwo") << QStringLiteral("a\r\nb") << QStringLiteral("http://x/\r\ny")
        << QStringList {"    <DT><H3>one two</H3>", "    <DL><p>",
                        "        <DT><A HREF=\"http://x/y\">a  b</A>", "    </DL><p>"};
    // Empty name, title and address still produce both elements, with nothing inside them.
    QTest::newRow("empty texts") << QString() << QString() << QString()
                                 << QStringList {"    <DT><H3></H3>", "    <DL><p>",
                                                 "        <DT><A HREF=\"\"></A>", "    </DL><p>"};
}

// Texts are compared as QString so that a failure prints readable lines. The second check confirms
// that an empty folder list still gives the head and the tail.
void TestExport::writesBookmarkLines()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, address);
    QFETCH(QStringList, body);
    Book book({NewFolder(name, {}, {NewItem(title, address)})});
    QCOMPARE(QString::fromUtf8(HtmlText(ExportFoldersOf(book.roots()))),
             QString::fromUtf8(HtmlOf(kHead + body + QStringList {kTail})));
    QCOMPARE(HtmlText({}), HtmlOf(kHead + QStringList {kTail}));
}

void TestExport::replacesTheBookmarkFileOrFailsWhole()
{
    Book book(SampleRoots());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quarvel_Bookmarks.html"));
    // The old file is 100000 bytes, far longer than the new one, so any of its tail left behind
    // would show in the comparison.
    QVERIFY(exchange::WriteBytes(path, QByteArray(100000, 'x')));
    // A mode that differs from a newly created file's default, so that keeping the old permissions
    // can be seen.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    WriteBookmarkHTML(dir.path(), ExportFoldersOf(book.roots()));
    QCOMPARE(exchange::ReadBytes(path), exchange::ReadBytes(kExpectedHtml));
    // The new file takes the old one's permissions, and no temporary file is left.
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0640u);
    QCOMPARE(exchange::TreeListing(dir.path()), QStringList {"Quarvel_Bookmarks.html"});

    // A destination that is missing, or a folder in the file's place.
    const QString missing = dir.filePath(QStringLiteral("missing"));
    // A missing destination is an error; the export does not create it.
    QVERIFY_THROWS_EXCEPTION(ExportError, WriteBookmarkHTML(missing, {}));
    QVERIFY(!QFileInfo::exists(missing));
    // A folder sits where the bookmark file goes, so replacing it must fail.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("taken/Quarvel_Bookmarks.html")));
    try {
        WriteBookmarkHTML(dir.filePath(QStringLiteral("taken")), {});
        QFAIL("the file was written");
    } catch (const ExportError& error) {
        // The message quotes the path, so a closing quote right after the file name shows that the
        // full path was named.
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("taken/Quarvel_Bookmarks.html\"")),
                 error.what());
    }
    // The folder in the file's place is left untouched; TreeListing marks folders with a trailing
    // slash.
    QCOMPARE(exchange::TreeListing(dir.filePath(QStringLiteral("taken"))),
             QStringList {"Quarvel_Bookmarks.html/"});
}

void TestExport::namesShortcutsInsideTheDestination_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("path"); // of the shortcut file, in the destination

    // 300 copies of a character that takes two bytes in UTF-8, used to check cutting at whole
    // characters.
    const QString e300 = QString(300, QChar(0xE9));
    QTest::newRow("plain") << QStringLiteral("R") << QStringLiteral("plain") << QStringLiteral("R/plain.url");
    // The nine characters become '_' in folder names as well as in titles.
    QTest::newRow("nine characters") << QStringLiteral("a\\b/c:d*e?f\"g<h>i|j")
                                     << QStringLiteral("\\/:*?\"<>|")
                                     << QStringLiteral("a_b_c_d_e_f_g_h_i_j/_________.url");
    // An empty title still gives a file, named only by its suffix.
    QTest::newRow("empty title") << QStringLiteral("R") << QString() << QStringLiteral("R/.url");
    // A title made of dots keeps them, since the suffix follows: ".." gives "...url".
    QTest::newRow("dotted title") << QStringLiteral("R") << QStringLiteral("..")
                                  << QStringLiteral("R/...url");
    // A folder name made only of dots has each dot replaced, so ".." gives "__"; an empty folder
    // name becomes "_".
    QTest::newRow("folder ..") << QStringLiteral("..") << QStringLiteral("t") << QStringLiteral("__/t.url");
    QTest::newRow("folder .") << QStringLiteral(".") << QStringLiteral("t") << QStringLiteral("_/t.url");
    QTest::newRow("folder ...") << QStringLiteral("...") << QStringLiteral("t")
                                << QStringLiteral("___/t.url");
    QTest::newRow("empty folder name") << QString() << QStringLiteral("t") << QStringLiteral("_/t.url");
    // Slashes become '_', so neither a relative nor an absolute path can leave the destination;
    // the dots between them stay.
    QTest::newRow("climbing path") << QStringLiteral("../../etc") << QStringLiteral("../passwd")
                                   << QStringLiteral(".._.._etc/.._passwd.url");
    QTest::newRow("absolute path") << QStringLiteral("/tmp") << QStringLiteral("/x")
                                   << QStringLiteral("_tmp/_x.url");
    // NUL characters become '_' like the nine others.
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
                         << QStringLiteral("..") + QChar(0) << QStringLiteral("a_b/.._.url");
    // The folder "ddd…/.." cleans to 300 d's, "_" and "..", then is cut to 255 bytes, which keeps
    // 255 d's. For the title, 125 two-byte letters take 250 bytes and ".url" 4 more, 254 in all; a
    // 126th letter would need 256, so the cut keeps 125.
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
    // Writing into a subfolder lets the listing of its parent show that nothing landed outside
    // dest.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dest")));
    WriteShortcutFiles(dir.filePath(QStringLiteral("dest")), ExportFoldersOf(book.roots()));
    // The folder part of the expected path, which must be listed as a folder of its own.
    const QString directory = path.section(QLatin1Char('/'), 0, 0);
    QCOMPARE(exchange::TreeListing(dir.path()),
             QStringList({"dest/", "dest/" + directory + "/", "dest/" + path}));
    QCOMPARE(exchange::ReadBytes(dir.filePath("dest/" + path)), ShortcutBytes("http://a/"));
}

void TestExport::writesShortcutFiles_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("bytes");

    // The address is written raw: commas, semicolons and quotes are not escaped.
    QTest::newRow("commas, semicolons, quotes")
        << QStringLiteral("https://maps.example/?q=48.8584,2.2945;z=17&t=\"a b\"")
        << ShortcutBytes("https://maps.example/?q=48.8584,2.2945;z=17&t=\"a b\"");
    // Characters outside ASCII are written as UTF-8 bytes.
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
    // The nested empty folder checks that folders with no items are still created.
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

    // Only the URL value inside the InternetShortcut section changes; the BASEURL in DEFAULT and
    // the other keys stay as they were.
    QTest::newRow("value replaced, other keys kept")
        << QByteArray(
               "[DEFAULT]\r\nBASEURL=http://old/\r\n[InternetShortcut]\r\nURL=http://old/\r\nIconIndex=1\r\n")
        << QByteArray("[DEFAULT]\r\nBASEURL=http://old/\r\n[InternetShortcut]\r\nURL=http://new/"
                      "\r\nIconIndex=1\r\n");
    // A missing URL key is added at the end of its own section, before the next section begins.
    QTest::newRow("key added to its section")
        << QByteArray("[InternetShortcut]\r\nIconIndex=1\r\n[Other]\r\nk=v\r\n")
        << QByteArray("[InternetShortcut]\r\nIconIndex=1\r\nURL=http://new/\r\n[Other]\r\nk=v\r\n");
    // A missing section is appended after the last line, which first gets the CRLF it lacked.
    QTest::newRow("section added") << QByteArray("[Other]\r\nk=v")
                                   << QByteArray("[Other]\r\nk=v\r\n") + ShortcutBytes("http://new/");
    // The key is found whatever its case; since the address is already the same, the file is not
    // rewritten, and its missing final line end stays missing.
    QTest::newRow("same address, file untouched") << QByteArray("[InternetShortcut]\r\nurl=http://new/")
                                                  << QByteArray("[InternetShortcut]\r\nurl=http://new/");
    // A file with LF line ends keeps LF on the line that changes.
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
    // The old file is written first, creating R, so the export finds a shortcut to update.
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
    // Each row puts something in the way of one write: usually the second shortcut, but with no
    // destination, or with a file named R, the very first shortcut already fails.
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
    // The second shortcut's path in file-system bytes, needed for mkfifo and symlink.
    const QByteArray second = QFile::encodeName(dir.filePath(QStringLiteral("R/second.url")));
    QString failing = QString::fromUtf8(second);
    // With no destination, the first file is the one that fails, under the missing folder.
    if (obstacle == u"no destination") {
        destination = dir.filePath(QStringLiteral("missing"));
        failing = destination + QStringLiteral("/R/first.url");
    } else if (obstacle == u"file") {
        // A plain file named R sits where the folder goes, so R/first.url cannot be written.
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
    // The listing before the run, against which the run's effect is measured.
    const QStringList before = exchange::TreeListing(dir.path());

    try {
        WriteShortcutFiles(destination, ExportFoldersOf(book.roots()));
        QFAIL("the export went through");
    } catch (const ExportError& error) {
        // The message must name the failing path inside double quotes.
        QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1Char('"') + failing + QLatin1Char('"')),
                 error.what());
    }
    // What was written before the failure stays; nothing after it is written.
    QStringList expected = before;
    // Where the obstacle stands at the second shortcut, the first was already written with its
    // address; the third is never written, so the listing gains only first.url.
    if (obstacle != u"no destination" && obstacle != u"file") {
        expected << QStringLiteral("R/first.url");
        expected.sort();
        QCOMPARE(exchange::ReadBytes(dir.filePath(QStringLiteral("R/first.url"))),
                 ShortcutBytes("http://1/"));
    }
    QCOMPARE(exchange::TreeListing(dir.path()), expected);
    // The dangling link's target is never created, so the export did not write through the link.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere"))));
}

void TestExport::readsExportedShortcutsBack()
{
    // A round trip through the favorites import: nested and empty folders, addresses with commas
    // and semicolons, non-ASCII titles, titles holding cleaned characters, and an empty address.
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
    // Titles return as their cleaned file names ("What? Now: yes" comes back as "What_ Now_ yes");
    // addresses, the empty folder and the empty address come back as they were.
    QCOMPARE(Contents(imported.get(), true),
             QStringLiteral("Home{Empty address=}, Work{Mail{Empty{}, Inbox=https://mail.example/?a=1,2;3}, "
                            "Caf\u00e9 \u65e5\u672c=http://caf\u00e9/, What_ Now_ yes=about:blank#x}"));
}

void TestExport::readsTheExportedBookmarkFileBack_data()
{
    // The text is used three ways at once: as a folder name, as an item title and as the end of an
    // address.
    QTest::addColumn<QString>("text"); // a folder name, a title and part of an address

    QTest::newRow("ampersand") << QStringLiteral("?a=1&b=2 & more");
    QTest::newRow("less and greater than") << QStringLiteral("<b>bold</b> a<b>c");
    QTest::newRow("double quotes") << QStringLiteral("say \"hi\" \"");
    QTest::newRow("text that looks escaped") << QStringLiteral("&amp; &lt; &#39; &#x41;");
    QTest::newRow("all of them") << QStringLiteral("<a href=\"x&y\">&</a>");
}

// What goes out comes back: names and addresses as they were, titles cleaned.
void TestExport::readsTheExportedBookmarkFileBack()
{
    QFETCH(QString, text);
    // The item "after" follows the tricky folder, so it checks that reading goes on correctly
    // after the escaped text.
    Book book({NewFolder(QStringLiteral("Top"),
                         {NewFolder(text, {}, {NewItem(text, QStringLiteral("http://x/") + text)})},
                         {NewItem(QStringLiteral("after"), QStringLiteral("http://after/"))})});
    QTemporaryDir dir;
    WriteBookmarkHTML(dir.path(), ExportFoldersOf(book.roots()));
    OwnedFolder imported;
    ReadBookmarkHTML(dir.filePath(QStringLiteral("Quarvel_Bookmarks.html")), imported.get());
    QCOMPARE(Contents(imported.get()),
             QStringLiteral("Top{%1{%2=http://x/%1}, after=http://after/}").arg(text, CleanTitle(text)));
}

void TestExport::streamsTheBookmarkFileInPieces()
{
    URLITEM_LIST items;
    // 20000 items of about 50 bytes each make roughly 1 MB of text.
    for (int i = 0; i < 20000; ++i)
        items.push_back(
            NewItem(QStringLiteral("title %1 & more").arg(i), QStringLiteral("http://x/%1").arg(i)));
    Book book({NewFolder(QStringLiteral("R"), {}, std::move(items))});
    QByteArray text;
    qsizetype largest = 0;
    int pieces = 0;
    BookmarkHTMLText(ExportFoldersOf(book.roots()), [&](QByteArrayView piece) {
        text += piece;
        largest = std::max(largest, piece.size());
        ++pieces;
    });
    // About 1 MiB of text goes out in pieces, never as a whole.
    QVERIFY2(text.size() > 1000000, QByteArray::number(text.size()));
    // More than three pieces, each under 300 KiB: the text is never handed over in one block.
    QVERIFY2(pieces > 3 && largest < 300 * 1024, QByteArray::number(largest));
    QVERIFY(text.startsWith(HtmlOf(kHead + QStringList {"    <DT><H3>R</H3>", "    <DL><p>"})));
    QVERIFY(text.contains(
        "\r\n        <DT><A HREF=\"http://x/19999\">title 19999 &amp; more</A>\r\n    </DL><p>\r\n"));
    // 5 head lines, then the folder's H3, DL and closing lines, one line per item, and the tail
    // line: 20009 line ends.
    QCOMPARE(text.count("\r\n"), 5 + 3 + 20000 + 1);
}

// A book nested 200,000 folders deep goes out whole, without recursion; the
// indentation stops growing at 256 blanks, so the file stays in proportion.
void TestExport::writesADeepBookAsOneFile()
{
    constexpr int depth = 200000;
    Book book({NewChain(depth, QStringLiteral("d"))});
    // The root also gets one item, which comes out after all its subfolders close.
    book.roots()[0]->lstItems.push_back(NewItem(QStringLiteral("t"), QStringLiteral("http://t/")));
    const EXPORTFOLDER_LIST folders = ExportFoldersOf(book.roots());
    // One entry per folder, the deepest one at level depth-1.
    QCOMPARE(folders.size(), size_t(depth));
    QCOMPARE(folders.back().nLevel, depth - 1);

    qint64 size = 0;
    QByteArray head;
    QByteArray tail;
    BookmarkHTMLText(folders, [&](QByteArrayView piece) {
        size += piece.size();
        // Only the first ~100000 bytes and the last 100000 bytes are kept, since the whole text is
        // far larger.
        if (head.size() < 100000)
            head += piece;
        tail = (tail + piece.toByteArray()).right(100000);
    });
    // The indentation for a given level: 4 blanks per level, capped at 256, so from level 64 on
    // every line has 256 blanks.
    const auto blanks = [](int level) {
        return QString(std::min(4 * level, 256), QLatin1Char(' '));
    };
    QStringList opening;
    // The first 70 levels each open an H3 and a DL line, indented by their level; level 1 is the
    // root.
    for (int level = 1; level <= 70; ++level)
        opening << blanks(level) + QStringLiteral("<DT><H3>d</H3>")
                << blanks(level) + QStringLiteral("<DL><p>");
    QVERIFY(head.startsWith(HtmlOf(kHead + opening)));
    QStringList closing;
    // The innermost folders close first, from level 70 down to 2; every level beyond 70 has the
    // same 256 blanks, so the last lines match whatever the depth. Then come the root's item at 8
    // blanks and the root's closing at 4.
    for (int level = 70; level >= 2; --level)
        closing << blanks(level) + QStringLiteral("</DL><p>");
    closing << QStringLiteral("        <DT><A HREF=\"http://t/\">t</A>") << QStringLiteral("    </DL><p>")
            << kTail;
    QVERIFY(tail.endsWith(HtmlOf(closing).mid(3)));
    // The head and tail with no folders, plus the root's item line.
    qint64 expected = HtmlOf(kHead + QStringList {kTail}).size()
        + QByteArray("        <DT><A HREF=\"http://t/\">t</A>\r\n").size();
    // Each folder adds three lines (H3, DL and closing DL), each indented by its level; the three
    // lines take 35 bytes, so level 1 adds 3*4 + 35 = 47 bytes.
    for (int level = 1; level <= depth; ++level)
        expected += 3 * blanks(level).size() + QByteArray("<DT><H3>d</H3>\r\n<DL><p>\r\n</DL><p>\r\n").size();
    QCOMPARE(size, expected);

    QTemporaryDir dir;
    WriteBookmarkHTML(dir.path(), folders);
    // The file on disk has exactly the size counted from the pieces.
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("Quarvel_Bookmarks.html"))).size(), expected);
}

void TestExport::updatesShortcutsWithLongNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");

    // Titles of 245, 248 and 251 letters give names of 249, 252 and 255 bytes once ".url" is
    // added; 255 is the most a name can take.
    QTest::newRow("249 bytes") << QString(245, QLatin1Char('a')) << QString(245, QLatin1Char('a')) + ".url";
    QTest::newRow("252 bytes") << QString(248, QLatin1Char('b')) << QString(248, QLatin1Char('b')) + ".url";
    QTest::newRow("255 bytes") << QString(251, QLatin1Char('c')) << QString(251, QLatin1Char('c')) + ".url";
    // 400 letters are cut to 251, leaving room for ".url" within 255 bytes.
    QTest::newRow("cut to 255 bytes")
        << QString(400, QLatin1Char('d')) << QString(251, QLatin1Char('d')) + ".url";
    // 125 two-byte letters make 250 bytes, and ".url" brings the name to 254.
    QTest::newRow("two-byte letters") << QString(200, QChar(0xE9)) << QString(125, QChar(0xE9)) + ".url";
}

// A shortcut whose name leaves no room for a suffix is still updated in place.
void TestExport::updatesShortcutsWithLongNames()
{
    QFETCH(QString, title);
    QFETCH(QString, fileName);
    Book book({NewFolder(QStringLiteral("R"), {}, {NewItem(title, QStringLiteral("http://new/"))})});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("R/") + fileName);
    QVERIFY(exchange::WriteBytes(
        path, "[DEFAULT]\r\nBASEURL=x\r\n[InternetShortcut]\r\nURL=http://old/\r\nIconIndex=1\r\n"));
    WriteShortcutFiles(dir.path(), ExportFoldersOf(book.roots()));
    // Only the URL value changes; the DEFAULT section and IconIndex stay.
    QCOMPARE(
        exchange::ReadBytes(path),
        QByteArray("[DEFAULT]\r\nBASEURL=x\r\n[InternetShortcut]\r\nURL=http://new/\r\nIconIndex=1\r\n"));
    // Only the updated file is listed, so nothing was created next to it.
    QCOMPARE(exchange::TreeListing(dir.path()), QStringList({"R/", "R/" + fileName}));
}

void TestExport::neverFollowsALinkInTheDestination_data()
{
    QTest::addColumn<bool>("html"); // the bookmark file, or shortcut files
    QTest::addColumn<QString>("link"); // in the destination
    QTest::addColumn<QString>("target"); // relative to the link's folder
    QTest::addColumn<QStringList>("written"); // what the run wrote before it stopped

    const QString outside = QStringLiteral("../../outside/");
    // The folders come first, written in order: A is complete before the run reaches the link at
    // R.
    QTest::newRow("a top-level folder")
        << false << QStringLiteral("R") << "../outside/dir" << QStringList {"A/", "A/a.url"};
    // R's own shortcuts are written before the run goes down into S, so both are already there
    // when S stops it.
    QTest::newRow("a folder inside a folder")
        << false << QStringLiteral("R/S") << outside + "dir"
        << QStringList {"A/", "A/a.url", "R/", "R/first.url", "R/second.url"};
    // Even a link that points back inside the destination is refused.
    QTest::newRow("a folder linked within the destination")
        << false << QStringLiteral("R") << QStringLiteral("A") << QStringList {"A/", "A/a.url"};
    // The first shortcut in R is written; the run stops at the linked second one.
    QTest::newRow("a shortcut file") << false << QStringLiteral("R/second.url") << outside + "file"
                                     << QStringList {"A/", "A/a.url", "R/", "R/first.url"};
    QTest::newRow("a dangling shortcut link") << false << QStringLiteral("R/second.url") << outside + "none"
                                              << QStringList {"A/", "A/a.url", "R/", "R/first.url"};
    // With the bookmark file, the link is met before anything is written.
    QTest::newRow("the bookmark file")
        << true << QStringLiteral("Quarvel_Bookmarks.html") << "../outside/file" << QStringList();
    QTest::newRow("a dangling bookmark file link")
        << true << QStringLiteral("Quarvel_Bookmarks.html") << "../outside/none" << QStringList();
}

// A link planted in the destination stops the run with the error naming it;
// nothing is written through it, and what was written before it stays.
void TestExport::neverFollowsALinkInTheDestination()
{
    QFETCH(bool, html);
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QStringList, written);
    Book book(
        {NewFolder(QStringLiteral("A"), {}, {NewItem(QStringLiteral("a"), QStringLiteral("http://a/"))}),
         NewFolder(QStringLiteral("R"),
                   {NewFolder(QStringLiteral("S"), {},
                              {NewItem(QStringLiteral("s"), QStringLiteral("http://s/"))})},
                   {NewItem(QStringLiteral("first"), QStringLiteral("http://1/")),
                    NewItem(QStringLiteral("second"), QStringLiteral("http://2/"))})});
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("dest"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    // A file and a folder outside the destination, checked afterwards to show that nothing was
    // written through the link.
    QVERIFY(exchange::WriteBytes(outside + QStringLiteral("/file"), "precious"));
    QVERIFY(QDir(outside).mkdir(QStringLiteral("dir")));
    const QString linkPath = destination + QLatin1Char('/') + link;
    // The link's parent folders are created first, so that the link can be planted at any depth.
    QVERIFY(QDir().mkpath(QFileInfo(linkPath).path()));
    QVERIFY(MakeLink(target, linkPath));
    const QStringList outsideBefore = exchange::TreeListing(outside);

    const QString error = ErrorOf([&] {
        if (html)
            WriteBookmarkHTML(destination, ExportFoldersOf(book.roots()));
        else
            WriteShortcutFiles(destination, ExportFoldersOf(book.roots()));
    });
    QVERIFY2(error.startsWith(QStringLiteral("Cannot write \"%1\": it is a symbolic link").arg(linkPath)),
             qPrintable(error));
    QCOMPARE(exchange::TreeListing(outside), outsideBefore);
    QCOMPARE(exchange::ReadBytes(outside + QStringLiteral("/file")), QByteArray("precious"));
    // The link itself stays a link and is not replaced.
    QVERIFY(QFileInfo(linkPath).isSymLink());
    QStringList expected = written;
    // Adds the link and each folder above it: for "R/S" that is "R/S" itself, with no slash since
    // it is a link, then "R/". The removal of duplicates drops what written already lists.
    for (QString entry = link; !entry.isEmpty(); entry = entry.section(QLatin1Char('/'), 0, -2))
        expected << (entry == link ? entry : entry + QLatin1Char('/'));
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(exchange::TreeListing(destination), expected);
}

// When the chosen destination is itself a link, both exports follow it and write into the real
// folder; only links found inside the destination are refused.
void TestExport::followsTheChosenFolderItself()
{
    Book book(
        {NewFolder(QStringLiteral("R"), {}, {NewItem(QStringLiteral("t"), QStringLiteral("http://t/"))})});
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString chosen = dir.filePath(QStringLiteral("chosen"));
    QVERIFY(MakeLink(QStringLiteral("real"), chosen));
    WriteShortcutFiles(chosen, ExportFoldersOf(book.roots()));
    WriteBookmarkHTML(chosen, ExportFoldersOf(book.roots()));
    QCOMPARE(exchange::TreeListing(dir.filePath(QStringLiteral("real"))),
             QStringList({"Quarvel_Bookmarks.html", "R/", "R/t.url"}));
}

void TestExport::keepsOldFilesWholeOnAFullDisk_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("file"); // in the destination
    QTest::addColumn<QByteArray>("before"); // empty for a file that does not exist yet

    // "R/", 251 letters and ".url": a 255-byte name, the longest a name can be.
    const QString longName = QStringLiteral("R/") + QString(251, QLatin1Char('n')) + QStringLiteral(".url");
    QTest::newRow("a shortcut with a long name updated")
        << false << longName << QByteArray("[InternetShortcut]\r\nURL=http://old/\r\nIconIndex=1\r\n");
    QTest::newRow("a new shortcut") << false << longName << QByteArray();
    // For the bookmark file, "before" is the old content that must survive the failed replacement.
    QTest::newRow("the bookmark file replaced")
        << true << QStringLiteral("Quarvel_Bookmarks.html") << QByteArray("old bookmarks");
}

// A write that finds the disk full names the file and the real cause, and
// leaves the file as it was, without a temporary file beside it.
void TestExport::keepsOldFilesWholeOnAFullDisk()
{
    QFETCH(bool, html);
    QFETCH(QString, file);
    QFETCH(QByteArray, before);
    // A 256 KiB tmpfs, small enough to fill quickly.
    SmallDisk disk("256k");
    if (!disk.mounted)
        QSKIP("a small tmpfs can be mounted only by root");
    QVERIFY(QDir(disk.path()).mkdir(QStringLiteral("R")));
    if (!before.isEmpty())
        QVERIFY(exchange::WriteBytes(disk.path(file), before));
    // The disk is filled after R and the old file exist, so only new data can fail to fit.
    QVERIFY(disk.fill());
    // This listing includes the filler; the run must leave it unchanged.
    const QStringList listing = exchange::TreeListing(disk.path());

    // A 300-letter title cleans and cuts to the 255-byte name in the row; the 9000-letter address
    // makes the content too large for whatever space remains.
    Book book({NewFolder(QStringLiteral("R"), {},
                         {NewItem(QString(300, QLatin1Char('n')),
                                  QStringLiteral("http://new/") + QString(9000, QLatin1Char('x')))})});
    const QString error = ErrorOf([&] {
        if (html)
            WriteBookmarkHTML(disk.path(), ExportFoldersOf(book.roots()));
        else
            WriteShortcutFiles(disk.path(), ExportFoldersOf(book.roots()));
    });
    // The message names the full path of the file and the system's text for ENOSPC, and nothing
    // more.
    QCOMPARE(error, QStringLiteral("Cannot write \"%1\": No space left on device").arg(disk.path(file)));
    QCOMPARE(exchange::TreeListing(disk.path()), listing);
    if (!before.isEmpty())
        QCOMPARE(exchange::ReadBytes(disk.path(file)), before);
}

void TestExport::keepsOldFilesWholeWhenTheDiskFails_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("file"); // in the destination
    QTest::addColumn<QByteArray>("before"); // empty for a file that does not exist yet
    QTest::addColumn<QByteArray>("call"); // the call that reports the error

    const QString shortcut = QStringLiteral("R/item.url");
    const QByteArray oldShortcut("[InternetShortcut]\r\nURL=http://old/\r\nIconIndex=1\r\n");
    const QString bookmarks = QStringLiteral("Quarvel_Bookmarks.html");
    // For each failing call there are two rows: an existing shortcut updated and the bookmark file
    // replaced. A new shortcut is added only for close.
    for (const char* call : {"fdatasync", "close"}) {
        QTest::addRow("a shortcut updated, %s fails", call)
            << false << shortcut << oldShortcut << QByteArray(call);
        QTest::addRow("the bookmark file replaced, %s fails", call)
            << true << bookmarks << QByteArray("old bookmarks") << QByteArray(call);
    }
    QTest::newRow("a new shortcut, close fails") << false << shortcut << QByteArray() << QByteArray("close");
}

// The disk reports the error only when the file is synced or closed: the
// export names the file and the error, and the file stays as it was, without
// a temporary file beside it.
void TestExport::keepsOldFilesWholeWhenTheDiskFails()
{
    QFETCH(bool, html);
    QFETCH(QString, file);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, call);
    // Rows are skipped where faults cannot be injected on this system.
    if (!faults::InjectedFault::Available())
        QSKIP(faults::InjectedFault::kUnavailable);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("R")));
    if (!before.isEmpty())
        QVERIFY(exchange::WriteBytes(dir.filePath(file), before));
    const QStringList listing = exchange::TreeListing(dir.path());

    Book book({NewFolder(QStringLiteral("R"), {},
                         {NewItem(QStringLiteral("item"), QStringLiteral("http://new/"))})});
    QString error;
    {
        // The faults are aimed at files in the folder of the file under test, which catches any
        // temporary file beside it too.
        const QString folder = QFileInfo(dir.filePath(file)).path();
        // The block ends this object's life before the checks below read the files.
        const faults::InjectedFault fault(QFile::encodeName(folder) + "/*", call);
        error = ErrorOf([&] {
            if (html)
                WriteBookmarkHTML(dir.path(), ExportFoldersOf(book.roots()));
            else
                WriteShortcutFiles(dir.path(), ExportFoldersOf(book.roots()));
        });
    }
    // The message names the target file, not any temporary file, and the system's text for EIO.
    QCOMPARE(error, QStringLiteral("Cannot write \"%1\": Input/output error").arg(dir.filePath(file)));
    QCOMPARE(exchange::TreeListing(dir.path()), listing);
    if (!before.isEmpty())
        QCOMPARE(exchange::ReadBytes(dir.filePath(file)), before);
}

// Folders far deeper than the descriptors the process may hold are written
// all the same, also where the walk comes back up and goes down again.
void TestExport::writesDeepFoldersWithFewDescriptors()
{
    // A chain of 100 folders against a limit of 48 open files.
    constexpr int depth = 100;
    Book book({NewChain(depth, QStringLiteral("d"), QStringLiteral("i"))});
    QStringList expected;
    QString path;
    URLFOLDER_T* folder = book.roots()[0];
    for (int level = 1; level <= depth; ++level) {
        path += QStringLiteral("d/");
        expected << path << path + QStringLiteral("i.url");
        // Side folders at levels 5, 60 and 99 send the walk back up and down again. Each one is
        // pushed after the chain's own child, so lstFolders[0] stays the next link of the chain.
        if (level == 5 || level == 60 || level == 99) {
            folder->lstFolders.push_back(NewFolder(
                QStringLiteral("s"), {}, {NewItem(QStringLiteral("j"), QStringLiteral("http://j/"))}));
            expected << path + QStringLiteral("s/") << path + QStringLiteral("s/j.url");
        }
        if (level < depth)
            folder = folder->lstFolders[0];
    }
    expected.sort();
    QTemporaryDir dir;
    {
        // The limit is lowered only around the export and restored before the listing.
        FewDescriptors few(48);
        WriteShortcutFiles(dir.path(), ExportFoldersOf(book.roots()));
    }
    QCOMPARE(exchange::TreeListing(dir.path()), expected);
}

// A book 200,000 folders deep stops at the longest path the system takes,
// with an error that says so; everything above it is written. (Long folder
// names reach that path in a few dozen levels, which keeps the test fast.)
void TestExport::stopsADeepShortcutExportAtTheLongestPath()
{
    // Names of 50 letters use up the path length in fewer levels.
    const QString name(50, QLatin1Char('d'));
    Book book({NewChain(200000, name, QStringLiteral("i"))});
    QTemporaryDir dir;
    const QString error = ErrorOf([&] { WriteShortcutFiles(dir.path(), ExportFoldersOf(book.roots())); });
    // The error names a path under the destination that starts with the first folder, reports
    // ENAMETOOLONG, and stays under 500 characters.
    QVERIFY2(error.startsWith(QStringLiteral("Cannot write \"") + dir.path() + QLatin1Char('/') + name)
                 && error.endsWith(QStringLiteral("\": File name too long")) && error.size() < 500,
             qPrintable(error));

    const QStringList written = exchange::TreeListing(dir.path());
    // The destination's path length in bytes, which every written path includes.
    const qsizetype base = QFile::encodeName(dir.path()).size();
    // Each level adds "/" and the name; a file's path ends in "/i.url".
    const qsizetype files = (PATH_MAX - 1 - base - 6) / (1 + name.size());
    QCOMPARE(std::count_if(written.begin(), written.end(),
                           [](const QString& entry) { return entry.endsWith(QStringLiteral("/i.url")); }),
             files);
    // Every written entry's full path, counting the joining slash, stays below PATH_MAX bytes.
    for (const QString& entry : written)
        QVERIFY(base + 1 + QFile::encodeName(entry).size() < PATH_MAX);
}

// Supplies main(), which runs the slots with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
