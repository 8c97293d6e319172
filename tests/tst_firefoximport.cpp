// The Firefox places reader, the default places file of the first profile and
// the look-up of running programs.

#include "core/exchange/FirefoxImport.h"
#include "core/platform/CodePage.h"
#include "tst_exchange_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <sqlite3.h>

namespace {

const QString kSchema = QStringLiteral(
    "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR);"
    "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,"
    " parent INTEGER, position INTEGER, title LONGVARCHAR);"
    "INSERT INTO moz_bookmarks (id, type, parent, title) VALUES (1, 2, 0, '');");

QString quoted(const char* text)
{
    return text ? u'\'' + QString::fromUtf8(text).replace(u'\'', QStringLiteral("''")) + u'\''
                : QStringLiteral("NULL");
}

// A folder row; a null title is a database NULL.
QString F(int id, int parent, const char* title)
{
    return QStringLiteral("INSERT INTO moz_bookmarks (id, type, parent, title) VALUES (%1, 2, %2, %3);")
        .arg(id)
        .arg(parent)
        .arg(quoted(title));
}

// A bookmark row and its place; a null address leaves the bookmark without one.
QString B(int id, int parent, const char* title, const char* url)
{
    QString sql;
    if (url)
        sql = QStringLiteral("INSERT INTO moz_places (id, url) VALUES (%1, %2);").arg(id).arg(quoted(url));
    return sql
        + QStringLiteral(
              "INSERT INTO moz_bookmarks (id, type, fk, parent, title) VALUES (%1, 1, %2, %3, %4);")
              .arg(id)
              .arg(url ? QString::number(id) : QStringLiteral("NULL"))
              .arg(parent)
              .arg(quoted(title));
}

void execAll(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error);
        sqlite3_free(error);
        QFAIL(qPrintable(text));
    }
}

void makeDatabase(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    execAll(db, QStringLiteral("BEGIN;") + sql + QStringLiteral("COMMIT;"));
    sqlite3_close(db);
}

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

struct ReadResult
{
    QString tree;
    QString error;
};

// Whether every record below `folder` and every text of those lies in blocks.
bool contentsInBlocks(const URLFOLDER_T* folder)
{
    const auto inBlocks = [](const BookText& text) {
        return text.empty() || BookBlocks::Holds(text.data());
    };
    for (const URLITEM_T* item : folder->lstItems) {
        if (!BookBlocks::Holds(item) || !inBlocks(item->strTitle) || !inBlocks(item->strAddress))
            return false;
    }
    return std::all_of(folder->lstFolders.begin(), folder->lstFolders.end(), [&](const URLFOLDER_T* sub) {
        return BookBlocks::Holds(sub) && inBlocks(sub->strName) && contentsInBlocks(sub);
    });
}

// Reads the database on the heap, and again into blocks, which must give the
// same tree and failure.
ReadResult readPlaces(const QString& path)
{
    std::array<ReadResult, 2> results;
    for (const bool inBlocks : {false, true}) {
        URLBOOK_T book;
        URLFOLDER_T root;
        FFBOOKMARK_LIST rows;
        ReadResult& result = results[inBlocks];
        try {
            ReadPlacesDatabase(path, &root, rows, inBlocks ? &book.blocks : nullptr);
        } catch (const PlacesError& error) {
            result.error = QString::fromUtf8(error.what());
        }
        result.tree = describe(&root);
        if (inBlocks && !contentsInBlocks(&root))
            result.tree = QStringLiteral("not in blocks: ") + result.tree;
        FreeFolderContents(&root);
    }
    if (results[0].tree != results[1].tree || results[0].error != results[1].error)
        return {results[0].tree + QStringLiteral(" | in blocks: ") + results[1].tree,
                results[0].error + QStringLiteral(" | in blocks: ") + results[1].error};
    return results[0];
}

// Every file below `dir` with its bytes and modification time.
QStringList snapshot(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files << path + u' ' + QString::fromLatin1(file.readAll().toHex()) + u' '
                + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestFirefoxImport : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheFolderTree_data();
    void buildsTheFolderTree();
    void readsADatabaseOfFirefoxsShape();
    void damagedLinksEnd();
    void rowsHandOverTheirItemsOnce();
    void failuresAreReported_data();
    void failuresAreReported();
    void profileFolderIsNeverTouched_data();
    void profileFolderIsNeverTouched();
    void findsDefaultPlacesFile_data();
    void findsDefaultPlacesFile();
    void findsRunningPrograms_data();
    void findsRunningPrograms();
    void findsThisProcess();
};

void TestFirefoxImport::buildsTheFolderTree_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("expected");

    QTest::newRow("folders and items in title order")
        << F(2, 1, "menu") + F(3, 1, "toolbar") + B(10, 2, "b", "http://b/") + B(11, 2, "A", "http://a/")
            + F(12, 2, "sub") + B(13, 12, "x", "http://x/") + B(14, 1, "top bookmark", "http://t/")
        << "menu{sub{x<http://x/>} A<http://a/> b<http://b/>} toolbar{}";
    QTest::newRow("equal bookmark titles, other addresses: both come in")
        << F(2, 1, "menu") + B(20, 2, "same", "http://twenty/") + B(10, 2, "same", "http://ten/")
        << "menu{same<http://ten/> same<http://twenty/>}";
    QTest::newRow("true copies: the smaller id, also when not neighbours") << F(2, 1, "menu")
            + B(30, 2, "same", "http://x/") + B(20, 2, "same", "http://y/") + B(10, 2, "same", "http://x/")
            + B(40, 2, "same", "http://x/") + B(50, 3, "same", "http://x/")
            + F(3, 2, "other") << "menu{other{same<http://x/>} same<http://x/> same<http://y/>}";
    QTest::newRow("twin folders both come in with their contents")
        << F(2, 1, "Bookmarks Menu") + F(21, 2, "Work") + F(20, 2, "Work") + B(30, 20, "A", "http://a/")
            + B(31, 21, "B", "http://b/") + F(32, 21, "Work") + B(33, 32, "C", "http://c/")
        << "Bookmarks Menu{Work{A<http://a/>} Work{Work{C<http://c/>} B<http://b/>}}";
    QTest::newRow("titles differing in case both come in")
        << F(2, 1, "menu") + B(10, 2, "case", "u1") + B(11, 2, "Case", "u2") << "menu{Case<u2> case<u1>}";
    // Firefox shows a bookmark without a title by its address, and a folder
    // without one as "(no title)".
    QTest::newRow("untitled rows and what lies below them")
        << F(2, 1, "menu") + B(10, 2, nullptr, "u1") + B(11, 2, "", "u2") + B(12, 2, "NULL", "u3")
            + F(13, 2, nullptr) + B(14, 13, "below", "u4") + F(15, 1, "NULL") + B(16, 15, nullptr, nullptr)
        << "(no title){NULL<NULL>} menu{(no title){below<u4>} u1<u1> u2<u2> u3<u3>}";
    QTest::newRow("untitled copies") << F(2, 1, "menu") + B(10, 2, nullptr, "u") + B(11, 2, nullptr, "u")
                                     << "menu{u<u>}";
    // The tags folder holds a folder per tag whose rows repeat bookmarks: by
    // its guid, or in older databases by the table of roots.
    QTest::newRow("tag folders, found by guid")
        << QStringLiteral("ALTER TABLE moz_bookmarks ADD COLUMN guid TEXT;") + F(2, 1, "menu")
            + B(10, 2, "Page", "http://p/") + F(4, 1, "tags") + F(20, 4, "news")
            + B(21, 20, nullptr, "http://p/")
            + QStringLiteral("UPDATE moz_bookmarks SET guid = 'tags________' WHERE id = 4;")
        << "menu{Page<http://p/>}";
    QTest::newRow("tag folders, found by the table of roots")
        << QStringLiteral("CREATE TABLE moz_bookmarks_roots (root_name TEXT, folder_id INTEGER);"
                          "INSERT INTO moz_bookmarks_roots VALUES ('tags', 4), ('menu', 2);")
            + F(2, 1, "Bookmarks Menu") + B(10, 2, "Page", "http://p/") + F(4, 1, "Tags") + F(20, 4, "news")
            + B(21, 20, nullptr, "http://p/")
        << "Bookmarks Menu{Page<http://p/>}";
    QTest::newRow("without either, a folder named tags is a folder")
        << F(4, 1, "tags") + F(20, 4, "news") << "tags{news{}}";
    QTest::newRow("place: addresses skipped, PLACE: ones kept")
        << F(2, 1, "menu") + B(10, 2, "query", "place:sort=8") + B(11, 2, "upper", "PLACE:x")
        << "menu{upper<PLACE:x>}";
    QTest::newRow("no place row gives the address NULL")
        << F(2, 1, "menu") + B(10, 2, "lost", nullptr) << "menu{lost<NULL>}";
    QTest::newRow("non-ASCII texts") << F(2, 1, "Menü ✓") + B(10, 2, "Schloß", "http://ü.example/ß")
                                     << "Menü ✓{Schloß<http://ü.example/ß>}";
    // Titles are compared as the texts they decode to: bytes that are no
    // UTF-8 become U+FFFD, and a leading byte-order mark is dropped.
    QTest::newRow("titles compared decoded") << F(2, 1, "menu")
            + QStringLiteral("INSERT INTO moz_places (id, url) VALUES (10, 'u10'), (12, 'u12');"
                             "INSERT INTO moz_bookmarks (id, type, fk, parent, title) VALUES"
                             " (10, 1, 10, 2, CAST(X'FF' AS TEXT)), (11, 1, 10, 2, CAST(X'FE' AS TEXT)),"
                             " (12, 1, 12, 2, CAST(X'EFBBBF' AS TEXT));")
                                             << QStringLiteral("menu{u12<u12> \uFFFD<u10>}");
    QTest::newRow("no rows") << QString() << "";
    QTest::newRow("rows below a folder left out never come in")
        << F(2, 1, "menu") + F(40, 99, "orphan") + B(41, 40, "o", "u") << "menu{}";
}

void TestFirefoxImport::buildsTheFolderTree()
{
    QFETCH(QString, rows);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    makeDatabase(path, kSchema + rows);
    const ReadResult result = readPlaces(path);
    QCOMPARE(result.error, QString());
    QCOMPARE(result.tree, expected);
}

void TestFirefoxImport::readsADatabaseOfFirefoxsShape()
{
    // The roots Firefox makes, with their guids; twin folders and twin titles
    // in the menu, an untitled bookmark and an untitled folder, a separator,
    // a query, and a tag.
    const QString sql = QStringLiteral(
        "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR,"
        " visit_count INTEGER DEFAULT 0, guid TEXT);"
        "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,"
        " parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT,"
        " dateAdded INTEGER, lastModified INTEGER, guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0,"
        " syncChangeCounter INTEGER NOT NULL DEFAULT 1);"
        "INSERT INTO moz_places (id, url, title) VALUES (1, 'http://a.example/', 'A page'),"
        " (2, 'http://b.example/', NULL), (3, 'http://docs.example/one', NULL),"
        " (4, 'http://docs.example/two', NULL), (5, 'https://untitled.example/page', 'Its page title'),"
        " (6, 'place:sort=8&maxResults=10', NULL), (7, 'http://inside.example/', NULL);"
        "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid) VALUES"
        " (1, 2, NULL, 0, 0, '', 'root________'), (2, 2, NULL, 1, 0, 'menu', 'menu________'),"
        " (3, 2, NULL, 1, 1, 'toolbar', 'toolbar_____'), (4, 2, NULL, 1, 2, 'tags', 'tags________'),"
        " (5, 2, NULL, 1, 3, 'unfiled', 'unfiled_____'), (6, 2, NULL, 1, 4, 'mobile', 'mobile______'),"
        " (10, 2, NULL, 2, 0, 'Work', 'work1'), (11, 2, NULL, 2, 1, 'Work', 'work2'),"
        " (12, 1, 1, 10, 0, 'A', 'bm-a'), (13, 1, 2, 11, 0, 'B', 'bm-b'),"
        " (14, 1, 3, 2, 2, 'Docs', 'docs1'), (15, 1, 4, 2, 3, 'Docs', 'docs2'),"
        " (16, 1, 5, 2, 4, NULL, 'untitled'), (17, 3, NULL, 2, 5, NULL, 'separator'),"
        " (18, 1, 6, 2, 6, 'Most Visited', 'query'), (20, 2, NULL, 3, 0, '', 'nameless'),"
        " (21, 1, 7, 20, 0, 'Inside', 'inside'), (30, 2, NULL, 4, 0, 'work', 'tag-work'),"
        " (31, 1, 1, 30, 0, NULL, 'tagged-a');");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    makeDatabase(path, sql);
    QCOMPARE(readPlaces(path).tree,
             QStringLiteral("menu{Work{A<http://a.example/>} Work{B<http://b.example/>} "
                            "https://untitled.example/page<https://untitled.example/page> "
                            "Docs<http://docs.example/one> Docs<http://docs.example/two>} "
                            "mobile{} toolbar{(no title){Inside<http://inside.example/>}} unfiled{}"));

    // Exported as HTML, the import reads back as the same tree, its titles as
    // the export writes them.
    exchange::OwnedFolder root;
    FFBOOKMARK_LIST rows;
    ReadPlacesDatabase(path, root.get(), rows);
    const QString readBack = exchange::ContentsReadBackFromHTML(root.get());
    exchange::CleanTitles(root.get());
    QCOMPARE(readBack, exchange::Contents(root.get()));
}

void TestFirefoxImport::damagedLinksEnd()
{
    // Without a primary key ids can repeat, and a folder can link below itself.
    QTemporaryDir dir;
    const QString loop = dir.filePath(QStringLiteral("loop.sqlite"));
    makeDatabase(loop,
                 QStringLiteral("CREATE TABLE moz_places (id INTEGER, url TEXT);"
                                "CREATE TABLE moz_bookmarks (id INTEGER, type INTEGER, fk INTEGER,"
                                " parent INTEGER, title TEXT);")
                     + F(5, 1, "A") + F(6, 5, "B") + F(5, 6, "Loop") + F(7, 7, "Self"));
    QCOMPARE(readPlaces(loop).tree, QStringLiteral("A{B{Loop{}}}"));

    // A chain of folders deeper than any real tree stops at the depth bound.
    const QString deep = dir.filePath(QStringLiteral("deep.sqlite"));
    QString chain = kSchema + F(100, 1, "d");
    for (int id = 101; id < 100 + 3 * kMaxPlacesDepth; ++id)
        chain += F(id, id - 1, "d");
    makeDatabase(deep, chain);
    URLFOLDER_T root;
    FFBOOKMARK_LIST rows;
    ReadPlacesDatabase(deep, &root, rows);
    int depth = 0;
    for (const URLFOLDER_T* folder = &root; !folder->lstFolders.empty(); folder = folder->lstFolders.front())
        ++depth;
    QCOMPARE(depth, kMaxPlacesDepth);
    FreeFolderContents(&root);
}

void TestFirefoxImport::rowsHandOverTheirItemsOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    makeDatabase(path, kSchema + F(2, 1, "menu") + B(10, 2, "Schloß", "http://ü.example/"));
    FFBOOKMARK_LIST rows;
    ReadPlacesRows(path, rows);
    // The query orders by parent: the top folder, "menu", then the bookmark.
    QCOMPARE(rows.size(), size_t(3));
    const std::size_t folder = 1;
    const std::size_t bookmark = 2;
    QCOMPARE(rows[folder].strTitle, "menu");
    QCOMPARE(rows.takeItem(folder), nullptr);
    URLBOOK_T book;
    URLITEM_T* item = rows.takeItem(bookmark, &book.blocks);
    QVERIFY(item);
    QVERIFY(BookBlocks::Holds(item));
    QCOMPARE(FromAnsi(item->strTitle), QStringLiteral("Schloß"));
    QCOMPARE(FromAnsi(item->strAddress), QStringLiteral("http://ü.example/"));
    // The row keeps what places it, and nothing more is handed over.
    const FFBOOKMARK_T row = rows[bookmark];
    QCOMPARE(row.strId, "10");
    QCOMPARE(row.strParent, "2");
    QVERIFY(row.strTitle.empty() && row.strUrl.empty());
    QCOMPARE(rows.takeItem(bookmark), nullptr);
    delete item;
}

void TestFirefoxImport::failuresAreReported_data()
{
    // Raw bytes, "sql:" and statements, or "folder" for a folder in the
    // file's place; the error names the file as %1.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing file") << QByteArray()
                                  << "Can't open database!\n\"%1\": No such file or directory";
    QTest::newRow("a folder") << QByteArray("folder") << "Can't open database!\n\"%1\": not a regular file";
    QTest::newRow("not a database") << QByteArray("just some text, long enough to have a header of sorts\n")
                                    << "SQL error: file is not a database\nin \"%1\"";
    QTest::newRow("no bookmark tables")
        << QByteArray("sql:CREATE TABLE other (x);") << "SQL error: no such table: moz_bookmarks\nin \"%1\"";
    // A view in place of the table that would yield rows for ever.
    QTest::newRow("endless view") << QByteArray("sql:CREATE TABLE moz_places (id INTEGER, url TEXT);"
                                                "CREATE VIEW moz_bookmarks AS WITH RECURSIVE n(x) AS"
                                                " (SELECT 1 UNION ALL SELECT x + 1 FROM n)"
                                                " SELECT x AS id, 1 AS parent, 2 AS type, 'f' AS title,"
                                                " NULL AS fk FROM n;")
                                  << "SQL error: interrupted\nin \"%1\"";
}

void TestFirefoxImport::failuresAreReported()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    if (content == "folder")
        QVERIFY(QDir().mkpath(path));
    else if (content.startsWith("sql:"))
        makeDatabase(path, QString::fromUtf8(content.mid(4)));
    else if (!content.isEmpty())
        writeFile(path, content);
    const ReadResult result = readPlaces(path);
    QCOMPARE(result.error, error.arg(path));
    QCOMPARE(result.tree, QString());
    QCOMPARE(QFileInfo::exists(path), !content.isEmpty());
}

// How the database was left beside the places file: by a browser that
// checkpointed its log, by one that crashed with rows still in the log, or by
// one that died in the middle of a transaction in rollback mode.
enum class LeftBehind
{
    Nothing,
    WriteAheadLog,
    RollbackJournal,
};

void TestFirefoxImport::profileFolderIsNeverTouched_data()
{
    QTest::addColumn<LeftBehind>("leftBehind");
    QTest::addColumn<bool>("throughLink"); // the profile holds a link to the database
    QTest::addColumn<QString>("tree");

    const QString logged = QStringLiteral("menu{in the log<http://wal/>}");
    const QString committed = QStringLiteral("menu{committed<http://committed/>}");
    QTest::newRow("write-ahead log left by a crash") << LeftBehind::WriteAheadLog << false << logged;
    QTest::newRow("write-ahead mode, log checkpointed") << LeftBehind::Nothing << false << logged;
    // SQLite keeps the log beside the file the link names, not beside the link.
    QTest::newRow("write-ahead log, profile links to the database")
        << LeftBehind::WriteAheadLog << true << logged;
    // The copy is rolled back as SQLite rolls back the original: the rows of
    // the unfinished transaction, already in the file, do not come in.
    QTest::newRow("rollback journal of a writer that died")
        << LeftBehind::RollbackJournal << false << committed;
    QTest::newRow("rollback journal, profile links to the database")
        << LeftBehind::RollbackJournal << true << committed;
}

void TestFirefoxImport::profileFolderIsNeverTouched()
{
    QFETCH(LeftBehind, leftBehind);
    QFETCH(bool, throughLink);
    QFETCH(QString, tree);

    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("source.sqlite"));
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString database = work.filePath(throughLink ? QStringLiteral("elsewhere/places.sqlite")
                                                       : QStringLiteral("profile/places.sqlite"));
    const QString places = profile + QStringLiteral("/places.sqlite");
    QVERIFY(QDir().mkpath(profile));
    QVERIFY(QDir().mkpath(QFileInfo(database).path()));
    if (throughLink)
        QVERIFY(QFile::link(QStringLiteral("../elsewhere/places.sqlite"), places));

    // The files are copied while this connection is in the middle of its work,
    // which gives what a browser that died there leaves behind.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(source.toUtf8().constData(), &db), SQLITE_OK);
    if (leftBehind == LeftBehind::RollbackJournal) {
        execAll(db, kSchema + F(2, 1, "menu") + B(10, 2, "committed", "http://committed/"));
        // A small page cache makes the transaction write its pages into the
        // database file before it commits.
        execAll(db, QStringLiteral("PRAGMA cache_size=2; BEGIN;"));
        for (int id = 100; id < 400; ++id)
            execAll(db, B(id, 2, "uncommitted", "http://uncommitted.example/with/a/longer/address/"));
        QVERIFY(QFileInfo(source + QStringLiteral("-journal")).size() > 0);
        QVERIFY(QFile::copy(source + QStringLiteral("-journal"), database + QStringLiteral("-journal")));
        QVERIFY(QFile::copy(source, database));
    } else {
        execAll(db, QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"));
        execAll(db, kSchema + F(2, 1, "menu") + B(10, 2, "in the log", "http://wal/"));
        if (leftBehind == LeftBehind::WriteAheadLog) {
            QVERIFY(QFile::copy(source, database));
            QVERIFY(QFile::copy(source + QStringLiteral("-wal"), database + QStringLiteral("-wal")));
        }
    }
    sqlite3_close(db);
    if (leftBehind == LeftBehind::Nothing)
        QVERIFY(QFile::copy(source, database));

    const QStringList before = snapshot(work.path());
    QCOMPARE(before.filter(QStringLiteral("places.sqlite")).size(),
             (leftBehind == LeftBehind::Nothing ? 1 : 2) + (throughLink ? 1 : 0));
    const ReadResult result = readPlaces(places);
    QCOMPARE(result.error, QString());
    QCOMPARE(result.tree, tree);
    QCOMPARE(snapshot(work.path()), before);
}

void TestFirefoxImport::findsDefaultPlacesFile_data()
{
    QTest::addColumn<QString>("iniAt"); // folder of profiles.ini below the temporary home
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("placesAt"); // places.sqlite below the temporary home, or empty
    QTest::addColumn<QString>("expected"); // below the temporary home, or empty

    const QByteArray profile0 = "[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nName=default\r\n"
                                "IsRelative=1\r\nPath=ab12.default-esr\r\n";
    QTest::newRow("config folder") << "config/mozilla/firefox" << profile0
                                   << "config/mozilla/firefox/ab12.default-esr/places.sqlite"
                                   << "config/mozilla/firefox/ab12.default-esr/places.sqlite";
    QTest::newRow("home folder") << "home/.mozilla/firefox" << profile0
                                 << "home/.mozilla/firefox/ab12.default-esr/places.sqlite"
                                 << "home/.mozilla/firefox/ab12.default-esr/places.sqlite";
    QTest::newRow("profile without places") << "config/mozilla/firefox" << profile0 << QString() << QString();
    QTest::newRow("only Profile1") << "config/mozilla/firefox"
                                   << QByteArray("[Profile1]\r\nPath=ab12.default-esr\r\n")
                                   << "config/mozilla/firefox/ab12.default-esr/places.sqlite" << QString();
    QTest::newRow("no profiles.ini") << QString() << QByteArray() << QString() << QString();
}

void TestFirefoxImport::findsDefaultPlacesFile()
{
    QFETCH(QString, iniAt);
    QFETCH(QByteArray, ini);
    QFETCH(QString, placesAt);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    qputenv("HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    if (!iniAt.isEmpty())
        writeFile(dir.filePath(iniAt + QStringLiteral("/profiles.ini")), ini);
    if (!placesAt.isEmpty())
        writeFile(dir.filePath(placesAt), "x");
    QCOMPARE(DefaultPlacesFile(), expected.isEmpty() ? QString() : dir.filePath(expected));
}

void TestFirefoxImport::findsRunningPrograms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("running");

    QTest::newRow("command name, .exe dropped") << "firefox.exe" << true;
    QTest::newRow("letter case ignored") << "FIREFOX-ESR.EXE" << true;
    QTest::newRow("executable's file name") << "firefox-bin" << true;
    QTest::newRow("other program") << "chrome.exe" << false;
    QTest::newRow("part of a name") << "fire" << false;
    QTest::newRow("entry that is no process") << "intruder" << false;
}

void TestFirefoxImport::findsRunningPrograms()
{
    QFETCH(QString, name);
    QFETCH(bool, running);

    // A process table of three processes and one entry that is no process.
    QTemporaryDir proc;
    writeFile(proc.filePath(QStringLiteral("101/comm")), "firefox\n");
    writeFile(proc.filePath(QStringLiteral("202/comm")), "firefox-esr\n");
    writeFile(proc.filePath(QStringLiteral("303/comm")), "Web Content\n");
    QVERIFY(QFile::link(QStringLiteral("/usr/lib/firefox/firefox-bin"),
                        proc.filePath(QStringLiteral("303/exe"))));
    writeFile(proc.filePath(QStringLiteral("self/comm")), "intruder\n");
    QCOMPARE(IsProcessRunning(name, proc.path()), running);
}

void TestFirefoxImport::findsThisProcess()
{
    // The command name is cut to 15 characters; the executable's name is whole.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(self.size() > 15);
    QVERIFY(IsProcessRunning(self.toUpper() + QStringLiteral(".exe")));
    QVERIFY(!IsProcessRunning(self + QStringLiteral("-not-running")));
}

QTEST_GUILESS_MAIN(TestFirefoxImport)
#include "tst_firefoximport.moc"
