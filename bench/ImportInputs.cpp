// A book written as bookmark HTML, as Chrome's JSON and as a Firefox places database.
#include "ImportInputs.h"

#include "core/exchange/Export.h"
#include "core/platform/CodePage.h"

#include <QFile>

#include <functional>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sqlite3.h>

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void WriteText(JsonWriter& json, const std::string& text)
{
    json.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// Writes one folder as a Chrome folder node: its "children" array holds its subfolders first, each
// written by this method recursively, and then its items, before the folder's own name and type. A
// deep book therefore gives equally deep recursion.
void WriteChromeFolder(JsonWriter& json, const URLFOLDER_T& folder)
{
    json.StartObject();
    json.Key("children");
    json.StartArray();
    for (const URLFOLDER_T* sub : folder.lstFolders)
        WriteChromeFolder(json, *sub);
    for (const URLITEM_T* item : folder.lstItems) {
        json.StartObject();
        json.Key("date_added");
        // Every item gets this same fixed string as its date, so no item's output depends on a
        // clock.
        json.String("13312345678901234");
        json.Key("name");
        WriteText(json, item->strTitle);
        json.Key("type");
        json.String("url");
        json.Key("url");
        WriteText(json, item->strAddress);
        json.EndObject();
    }
    json.EndArray();
    json.Key("name");
    WriteText(json, folder.strName);
    json.Key("type");
    json.String("folder");
    json.EndObject();
}

} // namespace

QString WriteHtmlInput(const URLBOOK_T& book, const QString& folder)
{
    // The exported file name is fixed, so the returned path is built from the same name rather
    // than read back.
    WriteBookmarkHTML(folder, ExportFoldersOf(book.lstFolders));
    return folder + QStringLiteral("/Quarvel_Bookmarks.html");
}

void WriteChromeInput(const URLBOOK_T& book, const QString& path)
{
    // A made-up bar folder holds the book's root folders, so they land under "bookmark_bar" as
    // Chrome keeps them.
    URLFOLDER_T bar;
    bar.strName = "Bookmarks bar";
    // This copies the book's list of folder pointers, not the folders; bar only borrows them.
    bar.lstFolders = book.lstFolders;
    rapidjson::StringBuffer text;
    JsonWriter json(text);
    json.StartObject();
    json.Key("roots");
    json.StartObject();
    json.Key("bookmark_bar");
    WriteChromeFolder(json, bar);
    // The "other" and "synced" roots are written as empty folders named by their keys, so the file
    // has all three roots.
    for (const char* key : {"other", "synced"}) {
        json.Key(key);
        WriteChromeFolder(json, URLFOLDER_T {key, {}, {}});
    }
    json.EndObject();
    json.Key("version");
    json.Int(1);
    json.EndObject();
    QFile file(path);
    // A file that cannot be opened or written ends the benchmark at once through qFatal.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.GetString(), static_cast<qint64>(text.GetSize())) < 0)
        qFatal("cannot write %s", qPrintable(path));
    // Emptying the borrowed list before bar is destroyed leaves the folders with the book.
    bar.lstFolders.clear();
}

void WritePlacesInput(const URLBOOK_T& book, const QString& path)
{
    sqlite3* db = nullptr;
    // The first statements make both tables and indexes, insert root row 1 (type 2, a folder,
    // under parent 0) and open a transaction. The rows added below stay in that transaction until
    // the COMMIT at the end.
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR);"
                 "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER,"
                 " parent INTEGER, title LONGVARCHAR);"
                 // Firefox's own indexes on the bookmarks, which readers rely on.
                 "CREATE INDEX moz_bookmarks_itemindex ON moz_bookmarks (fk, type);"
                 "CREATE INDEX moz_bookmarks_parentindex ON moz_bookmarks (parent);"
                 // Firefox's root folder, whose parent is 0.
                 "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, ''); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* place = nullptr;
    sqlite3_stmt* mark = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO moz_places VALUES (?, ?)", -1, &place, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO moz_bookmarks VALUES (?, ?, ?, ?, ?)", -1, &mark, nullptr);
    // Places and bookmarks draw ids from this one counter, starting after the root's 1.
    int nextId = 2;
    auto addRow = [&](int type, int fk, int parent, const std::string& title) {
        const int id = nextId++;
        const QByteArray utf8 = FromAnsi(title).toUtf8();
        sqlite3_bind_int(mark, 1, id);
        sqlite3_bind_int(mark, 2, type);
        // An fk of 0 means no place, which is a folder row, and is stored as NULL.
        fk ? sqlite3_bind_int(mark, 3, fk) : sqlite3_bind_null(mark, 3);
        sqlite3_bind_int(mark, 4, parent);
        // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is gone once the lambda
        // returns.
        sqlite3_bind_text(mark, 5, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_step(mark);
        sqlite3_reset(mark);
        return id;
    };
    std::function<void(const URLFOLDER_T*, int)> addFolder = [&](const URLFOLDER_T* folder, int parent) {
        // Folder rows have type 2 and item rows type 1. A folder's id is taken before its
        // children's, and its subfolders are numbered before its items.
        const int id = addRow(2, 0, parent, folder->strName);
        for (const URLFOLDER_T* sub : folder->lstFolders)
            addFolder(sub, id);
        for (const URLITEM_T* item : folder->lstItems) {
            const QByteArray url = FromAnsi(item->strAddress).toUtf8();
            // The place takes the id that addRow is about to give the bookmark row, so both share
            // it. For example, a first root folder gets 2, and its first item gets place 3 and
            // bookmark 3 with fk 3.
            const int placeId = nextId;
            sqlite3_bind_int(place, 1, placeId);
            sqlite3_bind_text(place, 2, url.constData(), int(url.size()), SQLITE_TRANSIENT);
            sqlite3_step(place);
            sqlite3_reset(place);
            addRow(1, placeId, id, item->strTitle);
        }
    };
    for (const URLFOLDER_T* root : book.lstFolders)
        addFolder(root, 1);
    sqlite3_finalize(place);
    sqlite3_finalize(mark);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
