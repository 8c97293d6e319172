// The reader of Firefox's places database and the look-ups around it.
#pragma once

#include "core/store/BookModel.h"

#include <QString>

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

// The reader of a Firefox places database (places.sqlite) and the look-ups
// around it: the default database of the user's first profile and whether a
// program is running.

// One row of the bookmark query, its texts as the database gives them (UTF-8)
// and held by the list the row is in. A database NULL arrives as the text
// "NULL".
struct FFBOOKMARK_T
{
    std::string_view strId;
    std::string_view strParent;
    std::string_view strType; // "1" a bookmark, "2" a folder
    std::string_view strTitle;
    std::string_view strUrl;
};

// The rows of one read, in the query's order. A places database holds a row
// per bookmark, so a row's texts are kept one after the other in large
// blocks, each ended by a NUL byte (none holds one: the library hands a text
// over up to its first).
class FFBOOKMARK_LIST
{
public:
    FFBOOKMARK_LIST();
    ~FFBOOKMARK_LIST();
    FFBOOKMARK_LIST(FFBOOKMARK_LIST&& other) noexcept;
    FFBOOKMARK_LIST& operator=(FFBOOKMARK_LIST&& other) noexcept;
    FFBOOKMARK_LIST(const FFBOOKMARK_LIST&) = delete;
    FFBOOKMARK_LIST& operator=(const FFBOOKMARK_LIST&) = delete;

    // Appends a row that holds copies of `row`'s texts.
    void push_back(const FFBOOKMARK_T& row);
    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    FFBOOKMARK_T operator[](std::size_t index) const;
    // Makes the item of bookmark row `index`, its title and address in the
    // system code page, in `blocks` when given (exchange/ImportedRecords.h);
    // the row keeps its id, parent and type, and an empty title and address
    // from then on. Null when the row is no bookmark or has handed its item
    // over already.
    URLITEM_T* takeItem(std::size_t index, BookBlocks* blocks = nullptr);
    void clear();

private:
    struct Row
    {
        const char* texts; // id, parent, type, title, address
        bool taken; // a bookmark whose item was handed over
    };
    std::deque<Row> m_rows;
    BookBlocks m_texts;
    std::string m_joined; // a row's texts on their way to the blocks
};

// Raised when the database cannot be opened ("Can't open database!", then the
// file and why) or the query fails ("SQL error: " and the library's text, then
// the file); what() is the text to show.
class PlacesError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Appends the bookmark and folder rows of the database `file` to `rows`, in
// the query's order (parent, type, title, id), leaving out the tags folder
// (its folders only repeat bookmarks kept elsewhere) and each bookmark that
// copies one before it (the same parent, title and address). The profile is never touched: the database
// is read from a private copy of the file (a link resolved) with its
// write-ahead log and its rollback journal, so what a running or crashed
// browser committed comes in, what it left unfinished does not, and no
// journal or shared-memory file appears beside the original. On a PlacesError
// the rows that arrived before the failure stay in `rows`.
void ReadPlacesRows(const QString& file, FFBOOKMARK_LIST& rows);

// Builds the folders of `rows` below `root`: the folders whose parent is "1"
// at the top, then, for each folder, its sub-folders and its items (no
// "place:" addresses), in row order. A folder without a title is named
// "(no title)", as Firefox shows it; an item without a title takes its
// address as its title. A title of "NULL" counts as none. Rows not reached from a
// built folder are left out. A folder id is expanded once and folders nest at
// most kMaxPlacesDepth levels, so damaged parent links cannot loop.
// The items built are handed over by their rows. Given `blocks`, the folders,
// items and texts are made there (exchange/ImportedRecords.h).
void AddPlacesFolders(FFBOOKMARK_LIST& rows, URLFOLDER_T* root, BookBlocks* blocks = nullptr);
inline constexpr int kMaxPlacesDepth = 256;

// The whole read: rows, duplicates removed, folders built below `root`. The
// rows that arrived are built also when reading failed; the PlacesError is
// raised after that.
void ReadPlacesDatabase(const QString& file, URLFOLDER_T* root, FFBOOKMARK_LIST& rows,
                        BookBlocks* blocks = nullptr);

// The places database of the first profile ("Profile0" in profiles.ini, its
// "Path" taken relative to the ini file's folder), or an empty text when there
// is none. profiles.ini is looked for in $XDG_CONFIG_HOME/mozilla/firefox
// (default ~/.config), else in ~/.mozilla/firefox.
QString DefaultPlacesFile();

// True when a running process has the program name `exeName`, compared
// ignoring letter case and a trailing ".exe", with each process's command
// name and the file name of its executable. `procDir` is the process table.
bool IsProcessRunning(const QString& exeName, const QString& procDir = QStringLiteral("/proc"));
