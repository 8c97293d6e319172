// Reading Chrome's bookmarks file into a folder: the tree it makes, the texts
// it takes from JSON, and the files it refuses without changing the folder.

#include "core/exchange/ChromeImport.h"
#include "core/store/BookEditor.h"
#include "tst_exchange_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using exchange::Contents;
using exchange::OwnedFolder;

namespace {

const QString kFixture = QStringLiteral(QUARVEL_FIXTURES "/exchange/chrome/Bookmarks");

const QString kFixtureContents = QStringLiteral(
    "Bookmarks bar{News{Empty{}, Caf\u00e9 \u2013 news=https://news.example/}, "
    "Quarvel \"home\" C:\\dir=https://maps.example/?ll=48.8584,2.2945;z=17, Last=file:///tmp/x}, "
    "Other bookmarks{}, Mobile bookmarks{=javascript:void(0)}");

// A whole bookmarks file whose bookmark bar holds `children` (JSON elements).
QByteArray FileWithBar(const QByteArray& children)
{
    return R"({"roots": {"bookmark_bar": {"name": "Bar", "type": "folder", "children": [)" + children
        + R"(]}, "other": {"name": "O", "children": []}, "synced": {"name": "S", "children": []}}})";
}

// Folders nested `depth` levels deep in the bookmark bar, the deepest holding
// one item.
QByteArray NestedFolders(int depth)
{
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += R"({"type": "folder", "name": "f", "children": [)";
    text += R"({"type": "url", "name": "deep", "url": "u"})";
    for (int i = 0; i < depth; ++i)
        text += "]}";
    return FileWithBar(text);
}

// Whether `folder`, everything below it and every text of those lie in blocks.
bool AllInBlocks(const URLFOLDER_T* folder)
{
    const auto inBlocks = [](const BookText& text) {
        return text.empty() || BookBlocks::Holds(text.data());
    };
    if (!BookBlocks::Holds(folder) || !inBlocks(folder->strName))
        return false;
    for (const URLITEM_T* item : folder->lstItems) {
        if (!BookBlocks::Holds(item) || !inBlocks(item->strTitle) || !inBlocks(item->strAddress))
            return false;
    }
    return std::all_of(folder->lstFolders.begin(), folder->lstFolders.end(), AllInBlocks);
}

} // namespace

class TestChromeImport : public QObject
{
    Q_OBJECT

private slots:
    void readsTheTreeInFileOrder_data();
    void readsTheTreeInFileOrder();
    void takesTextsAsJsonGivesThem_data();
    void takesTextsAsJsonGivesThem();
    void refusesDamagedFilesAndKeepsTheFolder_data();
    void refusesDamagedFilesAndKeepsTheFolder();
    void namesTheLineOfAFault_data();
    void namesTheLineOfAFault();
    void namesTheFileOfAFault();
    void bearsDeepNestingWithoutCrashing();
    void readsIntoBlocksABookAdopts();
    void refusesFilesItCannotOpen_data();
    void refusesFilesItCannotOpen();
    void refusesAHugeFileQuickly();
};

void TestChromeImport::readsTheTreeInFileOrder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray original = exchange::ReadBytes(kFixture);
    QByteArray crlf = original;
    crlf.replace("\n", "\r\n");
    QTest::newRow("as Chrome writes it") << original;
    QTest::newRow("CR LF line ends") << crlf;
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + crlf;
    QTest::newRow("CR line ends") << QByteArray(original).replace('\n', '\r');
}

void TestChromeImport::readsTheTreeInFileOrder()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bookmarks"));
    QVERIFY(exchange::WriteBytes(path, bytes));

    OwnedFolder root;
    root->lstFolders.push_back(exchange::NewFolder(QStringLiteral("already here")));
    ReadChromeBookmarks(path, root.get());
    QCOMPARE(Contents(root.get()), QStringLiteral("already here{}, ") + kFixtureContents);
    // Items and sub-folders keep the file's order in their own lists.
    const URLFOLDER_T* bar = root->lstFolders[1];
    QCOMPARE(bar->lstItems.size(), size_t(2));
    QCOMPARE(FromAnsi(bar->lstItems[0]->strTitle), QStringLiteral("Quarvel \"home\" C:\\dir"));
    QCOMPARE(FromAnsi(bar->lstItems[1]->strTitle), QStringLiteral("Last"));
}

void TestChromeImport::takesTextsAsJsonGivesThem_data()
{
    QTest::addColumn<QByteArray>("children");
    QTest::addColumn<QString>("expected");

    QTest::newRow("escaped quotes and backslashes")
        << QByteArray(R"({"type": "url", "name": "a \"b\" c:\\d\\", "url": "u"})")
        << QStringLiteral("a \"b\" c:\\d\\=u");
    QTest::newRow("escaped and direct characters alike")
        << QByteArray(R"({"type": "url", "name": "\u00e9\ud83d\ude00", "url": "é😀"})")
        << QStringLiteral("\u00e9\U0001F600=\u00e9\U0001F600");
    QTest::newRow("first of two members of one name")
        << QByteArray(R"({"type": "url", "name": "first", "url": "u1", "name": "second", "url": "u2"})")
        << QStringLiteral("first=u1");
    QTest::newRow("every escape") << QByteArray(
        R"({"type": "url", "name": "\b\f\n\r\t\/\u0041\u20ac", "url": "u"})")
                                  << QStringLiteral("\b\f\n\r\t/A\u20ac=u");
    QTest::newRow("escaped NUL kept inside the text")
        << QByteArray(R"({"type": "url", "name": "a\u0000b", "url": "u"})") << QString::fromUtf8("a\0b=u", 5);
    QTest::newRow("integers short and long") << QByteArray(
        R"({"type": "url", "name": 0, "url": -1234567890}, {"type": "url", "name": 123456789012345678901, "url": 1E40})")
                                             << QStringLiteral("0=-1234567890, 123456789012345678901=1E40");
    QTest::newRow("numbers as written, true, null") << QByteArray(
        R"({"type": "url", "name": 12.50e0, "url": true}, {"type": "url", "name": null, "url": -0})")
                                                    << QStringLiteral("12.50e0=true, null=-0");
    QTest::newRow("other types and other letter cases skipped whole") << QByteArray(
        R"({"type": "URL", "name": 1}, {"type": "Folder", "children": 3}, {"type": "separator"},)"
        R"({"type": ["url"]}, {"type": {"folder": 1}}, {"type": "url", "name": "kept", "url": ""})")
                                                                      << QStringLiteral("kept=");
    QTest::newRow("two folders of one name, names the name rules refuse")
        << QByteArray(R"({"type": "folder", "name": "a/b:*?", "children": []},)"
                      R"({"type": "folder", "name": "a/b:*?", "children": []})")
        << QStringLiteral("a/b:*?{}, a/b:*?{}");
    QTest::newRow("line breaks inside strings become blanks")
        << QByteArray("{\"type\": \"url\", \"name\": \"one\r\ntwo\n\nthree\rfour\", \"url\": \"u\"}")
        << QStringLiteral("one two  three four=u");
    QTest::newRow("line feeds alone inside strings become blanks")
        << QByteArray("{\"type\": \"url\", \"name\": \"one\ntwo\n\nthree\", \"url\": \"u\n\"}")
        << QStringLiteral("one two  three=u ");
    // The text is read in pieces: a CR LF split by the end of a piece is one
    // line break all the same.
    const QByteArray item = R"({"type": "url", "name": ")";
    const qsizetype padding = kChromePieceBytes - 1 - FileWithBar("@").indexOf('@') - item.size();
    QTest::newRow("CR LF across two pieces") << item + QByteArray(padding, 'x') + "\r\ny\", \"url\": \"u\"}"
                                             << QString(padding, u'x') + QStringLiteral(" y=u");
    QTest::newRow("CR ending a piece, no LF after") << item + QByteArray(padding, 'x')
            + "\ry\", \"url\": \"u\"}" << QString(padding, u'x') + QStringLiteral(" y=u");
    QTest::newRow("CR ending a piece, CR LF after") << item + QByteArray(padding, 'x')
            + "\r\r\ny\", \"url\": \"u\"}" << QString(padding, u'x') + QStringLiteral("  y=u");
    QTest::newRow("LF beginning a piece") << item + QByteArray(padding + 1, 'x') + "\ny\", \"url\": \"u\"}"
                                          << QString(padding + 1, u'x') + QStringLiteral(" y=u");
    QTest::newRow("CR LF ending a piece") << item + QByteArray(padding - 1, 'x') + "\r\ny\", \"url\": \"u\"}"
                                          << QString(padding - 1, u'x') + QStringLiteral(" y=u");
    QTest::newRow("a piece that is line breaks only")
        << item + QByteArray(padding, 'x') + "\r" + QByteArray(kChromePieceBytes, '\n')
            + "y\", \"url\": \"u\"}"
        << QString(padding, u'x') + QString(kChromePieceBytes, u' ') + QStringLiteral("y=u");
    QTest::newRow("character across two pieces") << item + QByteArray(padding, 'x')
            + "\xC3\xA9\", \"url\": \"u\"}" << QString(padding, u'x') + QStringLiteral("\u00e9=u");
    QTest::newRow("escape across two pieces") << item + QByteArray(padding, 'x')
            + "\\u00e9\", \"url\": \"u\"}" << QString(padding, u'x') + QStringLiteral("\u00e9=u");
    // What an element holds counts only once it has proved to be a folder.
    QTest::newRow("children of an item not read")
        << QByteArray(R"({"children": [7, {"type": 1}], "type": "url", "name": "n", "url": "u"})")
        << QStringLiteral("n=u");
    QTest::newRow("second children array not read")
        << QByteArray(R"({"type": "folder", "name": "f", "children": [], "children": [7]})")
        << QStringLiteral("f{}");
    QTest::newRow("type after what the folder holds") << QByteArray(
        R"({"children": [{"url": "u", "name": "in", "type": "url"}], "name": "f", "type": "folder"})")
                                                      << QStringLiteral("f{in=u}");
    QTest::newRow("characters of two, three and four bytes among plain ones, a leading U+FEFF dropped")
        << QByteArray("{\"type\": \"url\", \"name\": "
                      "\"a\xC3\xA9\x62\x63\x64\x65\x66\x67\x68\xE2\x82\xACijklmnop\xF0\x9F\x98\x80\", "
                      "\"url\": \"\xEF\xBB\xBFu\"}")
        << QStringLiteral("a\u00e9bcdefgh\u20acijklmnop\U0001F600=u");
    QTest::newRow("any scheme, empty title")
        << QByteArray(R"({"type": "url", "name": "", "url": "chrome://settings"})")
        << QStringLiteral("=chrome://settings");
}

void TestChromeImport::takesTextsAsJsonGivesThem()
{
    QFETCH(QByteArray, children);
    QFETCH(QString, expected);
    OwnedFolder root;
    ReadChromeBookmarksText(FileWithBar(children), root.get());
    QCOMPARE(root->lstFolders.size(), size_t(3));
    QCOMPARE(Contents(root->lstFolders[0]), expected);
}

void TestChromeImport::refusesDamagedFilesAndKeepsTheFolder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QByteArray whole = exchange::ReadBytes(kFixture);
    QByteArray noSynced = whole;
    noSynced.replace("\"synced\"", "\"Synced\"");

    QTest::newRow("empty file") << QByteArray() << QStringLiteral("not valid JSON");
    QTest::newRow("cut short") << whole.left(whole.size() / 2) << QStringLiteral("not valid JSON");
    QTest::newRow("two values") << whole + "{}" << QStringLiteral("not valid JSON");
    QTest::newRow("NUL byte after the value")
        << whole + QByteArray(1, '\0') + "junk" << QStringLiteral("not a JSON text");
    QTest::newRow("NUL byte pieces after a fault") << whole + "{}" + QByteArray(kChromePieceBytes, ' ')
            + QByteArray(1, '\0') << QStringLiteral("not a JSON text");
    QTest::newRow("bad UTF-8 in a string")
        << FileWithBar("{\"type\": \"url\", \"name\": \"\xC3\x28\", \"url\": \"u\"}")
        << QStringLiteral("not valid UTF-8");
    QTest::newRow("UTF-16 surrogate in UTF-8")
        << FileWithBar("{\"type\": \"url\", \"name\": \"\xED\xA0\x80\", \"url\": \"u\"}")
        << QStringLiteral("not valid UTF-8");
    QTest::newRow("bad UTF-8 across two pieces") << FileWithBar(
        "{\"type\": \"url\", \"name\": \"" + QByteArray(kChromePieceBytes, 'x') + "\xC3\", \"url\": \"u\"}")
                                                 << QStringLiteral("not valid UTF-8");
    QTest::newRow("bad UTF-8 in a member not read")
        << FileWithBar("{\"type\": \"url\", \"name\": \"n\", \"url\": \"u\", \"date_added\": \"\xFF\"}")
        << QStringLiteral("not valid UTF-8");
    QTest::newRow("overlong UTF-8") << FileWithBar(
        "{\"type\": \"url\", \"name\": \"\xC0\xAF\", \"url\": \"u\"}")
                                    << QStringLiteral("not valid UTF-8");
    QTest::newRow("UTF-8 beyond the last character")
        << FileWithBar("{\"type\": \"url\", \"name\": \"\xF4\x90\x80\x80\", \"url\": \"u\"}")
        << QStringLiteral("not valid UTF-8");
    QTest::newRow("bad UTF-8 outside strings") << FileWithBar("\xFF") << QStringLiteral("not valid JSON");
    QTest::newRow("a character outside strings")
        << FileWithBar("\xC3\xA9") << QStringLiteral("not valid JSON");
    QTest::newRow("control character in a string")
        << FileWithBar("{\"type\": \"url\", \"name\": \"a\tb\", \"url\": \"u\"}")
        << QStringLiteral("not valid JSON");
    QTest::newRow("unknown escape") << FileWithBar(R"({"type": "url", "name": "a\qb", "url": "u"})")
                                    << QStringLiteral("not valid JSON");
    QTest::newRow("high surrogate alone") << FileWithBar(R"({"type": "url", "name": "\ud83d", "url": "u"})")
                                          << QStringLiteral("not valid JSON");
    QTest::newRow("leading zero") << FileWithBar(R"({"type": "url", "name": 01, "url": "u"})")
                                  << QStringLiteral("not valid JSON");
    QTest::newRow("comma before a closing bracket")
        << FileWithBar(R"({"type": "url", "name": "n", "url": "u"},)") << QStringLiteral("not valid JSON");
    QTest::newRow("literal cut short")
        << FileWithBar(R"({"type": "url", "name": nul, "url": "u"})") << QStringLiteral("not valid JSON");
    QTest::newRow("text ends inside a character")
        << QByteArray("\"f\xF0") << QStringLiteral("not valid UTF-8");
    QTest::newRow("top value an array") << QByteArray("[]") << QStringLiteral("does not hold a JSON object");
    QTest::newRow("no roots") << QByteArray(R"({"version": 1})") << QStringLiteral("has no \"roots\"");
    QTest::newRow("a root missing") << noSynced << QStringLiteral("has no \"synced\"");
    QTest::newRow("children not an array")
        << QByteArray(
               R"({"roots": {"bookmark_bar": {"name": "b", "children": {}}, "other": {}, "synced": {}}})")
        << QStringLiteral("\"children\" of \"bookmark_bar\" is not an array");
    QTest::newRow("element not an object") << FileWithBar("1") << QStringLiteral("is not an object");
    QTest::newRow("element without type")
        << FileWithBar(R"({"name": "n"})") << QStringLiteral("has no \"type\"");
    QTest::newRow("item without address")
        << FileWithBar(R"({"type": "url", "name": "n"})") << QStringLiteral("has no \"url\"");
    QTest::newRow("title an object") << FileWithBar(R"({"type": "url", "name": {}, "url": "u"})")
                                     << QStringLiteral("is not a text");
    QTest::newRow("folder without children")
        << FileWithBar(R"({"type": "folder", "name": "n"})") << QStringLiteral("has no \"children\"");
    // What was read before the fault is not kept either.
    QTest::newRow("fault after good items") << FileWithBar(
        R"({"type": "url", "name": "a", "url": "u"}, {"type": "folder", "name": "f", "children": [)"
        R"({"type": "url", "name": "b", "url": "u"}, 7]})")
                                            << QStringLiteral("is not an object");
    // Of several faults the one reported is the first a walk of the tree meets:
    // the roots in their fixed order, an element before what it holds.
    QTest::newRow("roots checked in their order, not the file's")
        << QByteArray(R"({"roots": {"synced": {"name": "S", "children": [7]}, "other": {"children": []},)"
                      R"( "bookmark_bar": {"name": "B", "children": []}}})")
        << QStringLiteral("\"other\" has no \"name\"");
    QTest::newRow("element checked before what it holds")
        << FileWithBar(R"({"children": [7], "type": "folder"})") << QStringLiteral("has no \"name\"");
    QTest::newRow("folders nested too deep")
        << NestedFolders(kMaxChromeFolderDepth + 1) << QStringLiteral("nested deeper than 1000 levels");
}

void TestChromeImport::refusesDamagedFilesAndKeepsTheFolder()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // Read on the heap and into blocks: what was made is freed either way.
    for (const bool inBlocks : {false, true}) {
        URLBOOK_T book;
        OwnedFolder root;
        root->lstItems.push_back(exchange::NewItem(QStringLiteral("mine"), QStringLiteral("http://mine/")));
        try {
            ReadChromeBookmarksText(bytes, root.get(), inBlocks ? &book.blocks : nullptr);
            QFAIL("the file was read");
        } catch (const ChromeImportError& error) {
            QVERIFY2(QString::fromStdString(error.what()).contains(reason), error.what());
        }
        QCOMPARE(Contents(root.get()), QStringLiteral("mine=http://mine/"));
    }
}

void TestChromeImport::namesTheLineOfAFault_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QString missingValue = QStringLiteral("The file is not valid JSON: Invalid value (line %1).");
    const QString missingColon = QStringLiteral(
        "The file is not valid JSON: Missing a colon after a name of object member (line %1).");
    const QString badExponent
        = QStringLiteral("The file is not valid JSON: Miss exponent in number (line %1).");
    const QString badEscape
        = QStringLiteral("The file is not valid JSON: Invalid escape character in string (line %1).");
    const QString badUtf8 = QStringLiteral("The file is not valid UTF-8 (line %1).");
    const QByteArray bom = "\xEF\xBB\xBF";
    const qsizetype piece = kChromePieceBytes;

    QTest::newRow("first line") << QByteArray(R"({"roots": x})") << missingValue.arg(1);
    QTest::newRow("empty file") << QByteArray()
                                << QStringLiteral(
                                       "The file is not valid JSON: The document is empty (line 1).");
    QTest::newRow("third line, LF") << QByteArray("{\n\"roots\"\n x}") << missingColon.arg(3);
    QTest::newRow("third line, CR LF") << QByteArray("{\r\n\"roots\"\r\n x}") << missingColon.arg(3);
    QTest::newRow("third line, CR") << QByteArray("{\r\"roots\"\r x}") << missingColon.arg(3);
    QTest::newRow("blank lines") << QByteArray("\n\r\n\r\r\n\n{\"roots\": x}") << missingValue.arg(6);
    QTest::newRow("after a byte-order mark") << bom + "{\r\n\"roots\": x}" << missingValue.arg(2);
    // A fault found at a line break lies on the line the break ends.
    QTest::newRow("at a line's end, LF") << QByteArray("[\n1e\n]") << badExponent.arg(2);
    QTest::newRow("at a line's end, CR LF") << QByteArray("[\r\n1e\r\n]") << badExponent.arg(2);
    // Named where it begins, before the line break the parser read past.
    QTest::newRow("escape before a line break") << QByteArray("[\n\"a\\\n\"]") << badEscape.arg(2);
    QTest::newRow("character cut by a line break") << QByteArray("[\r\n\"\xC3\r\n\"]") << badUtf8.arg(2);
    QTest::newRow("text ends inside a character") << QByteArray("\n\"f\xF0") << badUtf8.arg(2);
    // Far into the file, and where the text is read in pieces.
    QTest::newRow("many lines on") << "[\n" + QByteArray("1,\n").repeated(100000) + "x]"
                                   << missingValue.arg(100002);
    QTest::newRow("character cut at a piece's end")
        << "[\n\"" + QByteArray(piece - 4, 'x') + "\xC3\n\"]" << badUtf8.arg(2);
    QTest::newRow("CR LF split between pieces")
        << "[" + QByteArray(piece - 2, ' ') + "\r\n\r\nx]" << missingValue.arg(3);
    QTest::newRow("NUL byte") << QByteArray("{}\n\r\n") + '\0' + "\n"
                              << QStringLiteral("The file is not a JSON text: it holds a NUL byte (line 3).");
}

void TestChromeImport::namesTheLineOfAFault()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    OwnedFolder root;
    try {
        ReadChromeBookmarksText(bytes, root.get());
        QFAIL("the file was read");
    } catch (const ChromeImportError& error) {
        QCOMPARE(QString::fromStdString(error.what()), message);
    }
}

void TestChromeImport::namesTheFileOfAFault()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bookmarks"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\n  \"roots\": {,\n}");
    file.close();
    OwnedFolder root;
    try {
        ReadChromeBookmarks(path, root.get());
        QFAIL("the file was read");
    } catch (const ChromeImportError& error) {
        QCOMPARE(QString::fromStdString(error.what()),
                 QStringLiteral("\"%1\" is not a Chrome bookmarks file that can be imported: The file is not "
                                "valid JSON: Missing a name for object member (line 2).")
                     .arg(path));
    }
}

void TestChromeImport::bearsDeepNestingWithoutCrashing()
{
    // The deepest folders allowed come in whole.
    OwnedFolder root;
    ReadChromeBookmarksText(NestedFolders(kMaxChromeFolderDepth), root.get());
    const URLFOLDER_T* folder = root->lstFolders[0];
    for (int level = 0; level < kMaxChromeFolderDepth; ++level) {
        QCOMPARE(folder->lstFolders.size(), size_t(1));
        folder = folder->lstFolders[0];
    }
    QCOMPARE(Contents(folder), QStringLiteral("deep=u"));

    // A million nested arrays in a member that is never read, and in one that is.
    const QByteArray deep = QByteArray(1000000, '[') + QByteArray(1000000, ']');
    OwnedFolder skipped;
    ReadChromeBookmarksText(FileWithBar(R"({"type": )" + deep + "}"), skipped.get());
    QCOMPARE(Contents(skipped.get()), QStringLiteral("Bar{}, O{}, S{}"));
    OwnedFolder refused;
    QVERIFY_THROWS_EXCEPTION(
        ChromeImportError,
        ReadChromeBookmarksText(FileWithBar(R"({"type": "url", "url": "u", "name": )" + deep + "}"),
                                refused.get()));
    QVERIFY(refused->lstFolders.empty());
}

// The records and texts of a read into blocks live there, and once the
// editor's book has adopted the blocks with the records, they are edited,
// deleted and freed as any of its own.
void TestChromeImport::readsIntoBlocksABookAdopts()
{
    BookEditor editor;
    editor.AddFolder(nullptr, "mine");
    {
        URLBOOK_T read;
        auto* root = new URLFOLDER_T;
        ReadChromeBookmarks(kFixture, root, &read.blocks);
        QCOMPARE(Contents(root), kFixtureContents);
        QVERIFY(std::all_of(root->lstFolders.begin(), root->lstFolders.end(), AllInBlocks));
        editor.AdoptBlocks(read);
        root->strName = "From Google Chrome";
        editor.ImportRoot(root);
    }
    URLFOLDER_T* bar = editor.Book().lstFolders[1]->lstFolders[0];
    editor.ChangeItem(bar, bar->lstItems[0], URLITEM_T {"changed", "http://changed.example/", "remark"});
    QCOMPARE(editor.DeleteItems(bar, {bar->lstItems[1]}), 1);
    editor.AddItem(bar, URLITEM_T {"added", "http://added.example/", ""});
    editor.RenameFolder(bar, bar->lstFolders[0], "Renamed");
    editor.DeleteFolder(bar, bar->lstFolders[0]);
    QCOMPARE(Contents(editor.Book().lstFolders[1]),
             QStringLiteral(
                 "Bookmarks bar{changed=http://changed.example/ [remark], added=http://added.example/}, "
                 "Other bookmarks{}, Mobile bookmarks{=javascript:void(0)}"));
    editor.Clear();
    QVERIFY(editor.Book().lstFolders.empty());
}

void TestChromeImport::refusesFilesItCannotOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a pipe, which would block an open") << QStringLiteral("pipe");
}

void TestChromeImport::refusesFilesItCannotOpen()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    const QString path = dir.filePath(name);
    OwnedFolder root;
    try {
        ReadChromeBookmarks(path, root.get());
        QFAIL("the file was read");
    } catch (const ChromeImportError& error) {
        QVERIFY2(QString::fromStdString(error.what()).contains(QLatin1Char('"') + path + QLatin1Char('"')),
                 error.what());
    }
    QVERIFY(root->lstFolders.empty());
}

void TestChromeImport::refusesAHugeFileQuickly()
{
    // A file far larger than memory, of NUL bytes, is refused at the first of
    // them, without reading on.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bookmarks"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(64) << 30))
        QSKIP("The file system here holds no sparse file of 64 GiB.");
    file.close();
    OwnedFolder root;
    QVERIFY_THROWS_EXCEPTION(ChromeImportError, ReadChromeBookmarks(path, root.get()));
    QVERIFY(root->lstFolders.empty());
}

QTEST_GUILESS_MAIN(TestChromeImport)
#include "tst_chromeimport.moc"
