// Reading a favorites folder: which entries become folders and items, what
// the shortcut files give, and walks that links or damaged entries could
// derail.

#include "core/exchange/IEImport.h"
#include "core/exchange/Shortcut.h"
#include "tst_exchange_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using exchange::Contents;
using exchange::OwnedFolder;

namespace {

// Builds the smallest body the reader accepts: the section header and a URL key, each line ended
// by CR LF. For example, Shortcut("u") gives "[InternetShortcut]\r\nURL=u\r\n".
QByteArray Shortcut(const QByteArray& url)
{
    return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

// The link target need not exist, which the broken-link rows rely on; any failure of symlink
// returns false.
bool MakeLink(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// A file whose name is given as the bytes the file system keeps.
bool WriteRawNamed(const QByteArray& path, const QByteArray& bytes)
{
    // O_EXCL makes the call fail if the name already exists, so a leftover file from an earlier
    // run is never reused.
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (file < 0)
        return false;
    // A short write counts as failure. The descriptor is closed either way, and both the write and
    // the close must succeed.
    const bool written = ::write(file, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(file) == 0 && written;
}

} // namespace

class TestIEImport : public QObject
{
    Q_OBJECT

private slots:
    void choosesEntriesByName_data();
    void choosesEntriesByName();
    void readsTheAddress_data();
    void readsTheAddress();
    void mirrorsTheDirectoryTree();
    void walksADirectoryReachedTwiceOnce();
    void passesOverWhatCannotBeRead();
    void takesNamesThatAreNotUtf8();
};

void TestIEImport::choosesEntriesByName_data()
{
    QTest::addColumn<QStringList>("files"); // each a shortcut file, or a folder when it ends in "/"
    QTest::addColumn<QString>("expected");

    // Expected strings show each folder as name{...} and each item as name=address, with an empty
    // string when nothing was imported.
    QTest::newRow("shortcut") << QStringList {QStringLiteral("Example.url")} << QStringLiteral("Example=u");
    // The extension match is case-sensitive, so ".URL" is not taken as a shortcut.
    QTest::newRow("upper-case extension ignored") << QStringList {QStringLiteral("Example.URL")} << QString();
    // "x.url.bak" ends in ".bak" and is skipped; "a.b.url" loses only its final ".url" and keeps
    // "a.b" as its title.
    QTest::newRow("only the last extension counts")
        << QStringList {QStringLiteral("a.b.url"), QStringLiteral("x.url.bak")} << QStringLiteral("a.b=u");
    QTest::newRow("name of only the extension")
        << QStringList {QStringLiteral(".url")} << QStringLiteral("=u");
    QTest::newRow("hidden shortcut") << QStringList {QStringLiteral(".hidden.url")}
                                     << QStringLiteral(".hidden=u");
    QTest::newRow("other files ignored")
        << QStringList {QStringLiteral("readme.txt"), QStringLiteral("url")} << QString();
    QTest::newRow("folder without shortcuts")
        << QStringList {QStringLiteral("Links/")} << QStringLiteral("Links{}");
    // A dotted folder is not walked at all, so its a.url is never seen. "x.url/" is a directory,
    // not a shortcut, and is skipped too.
    QTest::newRow("dotted folder skipped with its contents")
        << QStringList {QStringLiteral("Links.old/"), QStringLiteral("Links.old/a.url"),
                        QStringLiteral("x.url/")}
        << QString();
    // Folder names are kept whole, not cut to any fixed length.
    QTest::newRow("long folder name whole")
        << QStringList {QStringLiteral("A folder name much longer than thirty-two characters/")}
        << QStringLiteral("A folder name much longer than thirty-two characters{}");
    QTest::newRow("name outside ASCII") << QStringList {QStringLiteral("Caf\u00e9 \u65e5\u672c/"),
                                                        QStringLiteral("Caf\u00e9 \u65e5\u672c/\u00fc.url")}
                                        << QStringLiteral("Caf\u00e9 \u65e5\u672c{\u00fc=u}");
}

void TestIEImport::choosesEntriesByName()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    // Each row gets a fresh temporary directory, so rows never see each other's files. mkpath
    // creates parent folders for nested entries.
    QTemporaryDir dir;
    for (const QString& file : files) {
        if (file.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(dir.path()).mkpath(file));
        else
            QVERIFY(exchange::WriteBytes(dir.filePath(file), Shortcut("u")));
    }
    OwnedFolder root;
    ImportFavoritesFolder(dir.path(), root.get());
    QCOMPARE(Contents(root.get(), true), expected);
}

void TestIEImport::readsTheAddress_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    // Rows whose address cannot be found expect "about:blank", while an empty URL= value gives an
    // empty address, so "absent" and "empty" stay distinct.
    const QString blank = QStringLiteral("about:blank");
    QTest::newRow("commas and semicolons kept")
        << Shortcut("https://maps.example/?q=48.8584,2.2945;z=17&a=\"b\"")
        << QStringLiteral("https://maps.example/?q=48.8584,2.2945;z=17&a=\"b\"");
    // Only URL inside [InternetShortcut] counts. BASEURL in [DEFAULT] and keys in other sections
    // are passed over.
    QTest::newRow("as Internet Explorer writes it") << QByteArray(
        "[DEFAULT]\r\nBASEURL=http://other/\r\n[InternetShortcut]\r\nIDList=\r\nURL=http://site/\r\n"
        "IconIndex=1\r\n[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n")
                                                    << QStringLiteral("http://site/");
    // Section and key names match in any letter case, bare LF line ends work, and a leading UTF-8
    // byte order mark is skipped.
    QTest::newRow("names in other letter cases, LF ends, BOM")
        << QByteArray("\xEF\xBB\xBF[internetshortcut]\nurl=http://lower/\n")
        << QStringLiteral("http://lower/");
    QTest::newRow("no key") << QByteArray("[InternetShortcut]\r\nIconIndex=0\r\n") << blank;
    QTest::newRow("key in another section") << QByteArray("[Other]\r\nURL=http://no/\r\n") << blank;
    QTest::newRow("empty value") << Shortcut("") << QString();
    QTest::newRow("empty file") << QByteArray() << blank;
    // The explicit length of 10 keeps the leading NUL byte and everything after it in the array.
    QTest::newRow("binary bytes") << QByteArray("\x00\xFF\xFE[\x01=\r\r\n", 10) << blank;
    // A 3000-character value is cut to kMaxShortcutURL characters.
    QTest::newRow("long value cut") << Shortcut(QByteArray(3000, 'x'))
                                    << QString(kMaxShortcutURL, QLatin1Char('x'));
    // The emoji takes two UTF-16 units after kMaxShortcutURL - 1 'x's. Keeping one unit would
    // leave half a surrogate pair, so the whole emoji is dropped and the address is one character
    // short of the limit.
    QTest::newRow("cut never splits a pair")
        << Shortcut(QByteArray(kMaxShortcutURL - 1, 'x') + "\xF0\x9F\x98\x80")
        << QString(kMaxShortcutURL - 1, QLatin1Char('x'));
    // A file larger than kMaxShortcutFileSize is not read at all, even though its URL line comes
    // first.
    QTest::newRow("too large to be a shortcut")
        << Shortcut("http://big/") + QByteArray(kMaxShortcutFileSize, ';') << blank;
}

void TestIEImport::readsTheAddress()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(exchange::WriteBytes(dir.filePath(QStringLiteral("Site.url")), content));
    OwnedFolder root;
    ImportFavoritesFolder(dir.path(), root.get());
    // The shortcut becomes one item titled by the file name without ".url", and its remark stays
    // empty.
    QCOMPARE(root->lstItems.size(), size_t(1));
    QCOMPARE(FromAnsi(root->lstItems[0]->strTitle), QStringLiteral("Site"));
    QCOMPARE(FromAnsi(root->lstItems[0]->strAddress), expected);
    QVERIFY(root->lstItems[0]->strRemark.empty());
}

void TestIEImport::mirrorsTheDirectoryTree()
{
    QTemporaryDir dir;
    const QString base = dir.path();
    QVERIFY(exchange::WriteBytes(base + QStringLiteral("/Top.url"), Shortcut("http://top/")));
    QVERIFY(exchange::WriteBytes(base + QStringLiteral("/Work/Mail.url"), Shortcut("http://mail/")));
    QVERIFY(
        exchange::WriteBytes(base + QStringLiteral("/Work/Deep/Deeper/Wiki.url"), Shortcut("http://wiki/")));
    // Work/Empty holds no shortcuts but must still appear as an empty folder.
    QVERIFY(QDir(base).mkpath(QStringLiteral("Work/Empty")));

    // What the root folder held stays ahead of what the walk appends.
    OwnedFolder root;
    root->lstFolders.push_back(exchange::NewFolder(QStringLiteral("Before")));
    // The trailing slash on the start path must not change the result.
    ImportFavoritesFolder(base + QLatin1Char('/'), root.get());
    QCOMPARE(Contents(root.get(), true),
             QStringLiteral("Before{}, Work{Deep{Deeper{Wiki=http://wiki/}}, Empty{}, Mail=http://mail/}, "
                            "Top=http://top/"));
    // The folder added before the walk must still be first, not replaced or moved behind the
    // imported folders.
    QCOMPARE(FromAnsi(root->lstFolders[0]->strName), QStringLiteral("Before"));
}

void TestIEImport::walksADirectoryReachedTwiceOnce()
{
    QTemporaryDir dir;
    const QString base = dir.path();
    QVERIFY(exchange::WriteBytes(base + QStringLiteral("/Real/a.url"), Shortcut("http://a/")));
    // Alias points to Real, Loop inside Real points back to the base, and Here is a relative link
    // to its own directory. Each one leads the walk into a directory that has already been
    // reached.
    QVERIFY(MakeLink(base + QStringLiteral("/Real"), base + QStringLiteral("/Alias")));
    QVERIFY(MakeLink(base, base + QStringLiteral("/Real/Loop")));
    QVERIFY(MakeLink(QStringLiteral("."), base + QStringLiteral("/Here")));

    OwnedFolder root;
    ImportFavoritesFolder(base, root.get());
    // Real and Alias are one directory: whichever the listing gives first is
    // walked, the other stays empty; links back up lead nowhere new.
    const QString contents = Contents(root.get(), true);
    // Both results are accepted because the order of a directory listing is not fixed. Loop and
    // Here still appear, but as empty folders.
    QVERIFY2(contents == QStringLiteral("Alias{Loop{}, a=http://a/}, Here{}, Real{}")
                 || contents == QStringLiteral("Alias{}, Here{}, Real{Loop{}, a=http://a/}"),
             qPrintable(contents));
}

void TestIEImport::passesOverWhatCannotBeRead()
{
    QTemporaryDir dir;
    const QString base = dir.path();
    // A named pipe with a .url name is opened for reading, and without a writer that open could
    // block for good.
    QCOMPARE(::mkfifo(QFile::encodeName(base + QStringLiteral("/pipe.url")).constData(), 0600), 0);
    QVERIFY(MakeLink(base + QStringLiteral("/nowhere"), base + QStringLiteral("/Broken")));
    QVERIFY(MakeLink(base + QStringLiteral("/nowhere.url"), base + QStringLiteral("/broken.url")));
    QVERIFY(exchange::WriteBytes(base + QStringLiteral("/Locked/in.url"), Shortcut("http://in/")));
    QVERIFY(exchange::WriteBytes(base + QStringLiteral("/secret.url"), Shortcut("http://secret/")));
    // Root ignores permission bits, so the unreadable cases only apply to other users. Under root
    // everything reads, and the first expected string holds.
    const bool permissionsHold = ::geteuid() != 0;
    if (permissionsHold) {
        QVERIFY(QFile::setPermissions(base + QStringLiteral("/Locked"), QFileDevice::Permissions()));
        QVERIFY(QFile::setPermissions(base + QStringLiteral("/secret.url"), QFileDevice::Permissions()));
    }

    OwnedFolder root;
    ImportFavoritesFolder(base, root.get());
    // Restores owner permissions so QTemporaryDir can remove Locked and its contents when it
    // cleans up.
    QFile::setPermissions(base + QStringLiteral("/Locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A pipe reads as no address instead of blocking; a link to nothing counts
    // as a directory that holds nothing.
    QString expected
        = QStringLiteral("Broken{}, Locked{in=http://in/}, pipe=about:blank, secret=http://secret/");
    // With no permissions, Locked cannot be listed and becomes an empty folder, and secret.url
    // cannot be opened, so its address is "about:blank".
    if (permissionsHold)
        expected = QStringLiteral("Broken{}, Locked{}, pipe=about:blank, secret=about:blank");
    QCOMPARE(Contents(root.get(), true), expected);

    OwnedFolder missing;
    // A start path that does not exist imports nothing, leaving the folder empty.
    ImportFavoritesFolder(base + QStringLiteral("/missing"), missing.get());
    QCOMPARE(Contents(missing.get()), QString());
}

void TestIEImport::takesNamesThatAreNotUtf8()
{
    // File names are bytes: these are no UTF-8, so no text names them again.
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    // The bytes 0xFF and 0xFE never occur in UTF-8, so these names cannot round-trip through
    // QString and are created from raw bytes.
    QVERIFY(WriteRawNamed(base + "/bad\xff.url", Shortcut("http://bad/")));
    // The directory's name is also not UTF-8, so the walk must descend into it by its raw name to
    // find in.url.
    QCOMPARE(::mkdir(base + "/dir\xfe", 0700), 0);
    QVERIFY(WriteRawNamed(base + "/dir\xfe/in.url", Shortcut("http://in/")));

    OwnedFolder root;
    // The walk starts from a text path but must list and open the raw-named entries beneath it.
    ImportFavoritesFolder(dir.path(), root.get());
    // The book takes the names as text, an undecodable byte as a replacement
    // character.
    QCOMPARE(Contents(root.get(), true), QStringLiteral("dir\uFFFD{in=http://in/}, bad\uFFFD=http://bad/"));
}

QTEST_GUILESS_MAIN(TestIEImport)
#include "tst_ieimport.moc"
