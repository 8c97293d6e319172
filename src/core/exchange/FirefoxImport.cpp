// The Firefox places reader: a bounded query of the database, its rows made folders and items.
#include "core/exchange/FirefoxImport.h"

#include "core/exchange/ImportedRecords.h"
#include "core/platform/CodePage.h"
#include "core/platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <sqlite3.h>
#include <sys/sendfile.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

constexpr std::string_view kNull = "NULL";
constexpr std::string_view kTopParent = "1";
constexpr std::string_view kBookmarkType = "1";
constexpr std::string_view kFolderType = "2";
constexpr std::string_view kPlaceScheme = "place:";
const QString kCannotOpen = QStringLiteral("Can't open database!");

constexpr const char* kBookmarkQuery = "select a.id, a.parent, a.type, a.title, b.url from moz_bookmarks a "
                                       "left join moz_places b on a.fk=b.id "
                                       "where (a.type=1 or a.type=2) order by a.parent,a.type,a.title,a.id";

// The tags folder: by its fixed guid, or in databases older than guids by
// the table of roots.
constexpr const char* kTagsFolderQuery = "select id from moz_bookmarks where guid='tags________'";
constexpr const char* kOldTagsFolderQuery
    = "select folder_id from moz_bookmarks_roots where root_name='tags'";

// Firefox's name for a folder without a title.
constexpr std::string_view kUntitledFolder = "(no title)";

// A database file is outside input: its schema may hold views, triggers or
// generated columns of any cost. Each text is capped, and the query may run
// this many virtual-machine steps per KiB of the file (plus a floor) before
// it is interrupted, which is far more than the real tables need.
constexpr int kMaxTextBytes = 1 << 20;
constexpr int kStepsPerCheck = 1000;
constexpr qint64 kStepsPerKiB = 10000;
constexpr qint64 kMinSteps = 10000000;

constexpr std::size_t kCopyPieceBytes = 1 << 30;

struct StepBudget
{
    qint64 left;
};

int spendSteps(void* budget)
{
    auto* steps = static_cast<StepBudget*>(budget);
    steps->left -= kStepsPerCheck;
    return steps->left < 0 ? 1 : 0;
}

// A value as the row holds it: its text up to the first NUL byte, as the
// library hands it over, decoded from UTF-8 and held as UTF-8 again, or "NULL"
// for a database NULL. Valid UTF-8 without a leading byte-order mark (which
// the decoding drops) is that already; other values are decoded into `held`.
std::string_view rowText(const char* value, QByteArray& held)
{
    if (!value)
        return kNull;
    const std::string_view bytes(value);
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!bytes.starts_with("\xEF\xBB\xBF") && view.isValidUtf8())
        return bytes;
    held = QString::fromUtf8(view).toUtf8();
    return {held.constData(), static_cast<std::size_t>(held.size())};
}

// The rows read so far; the tags folder, left out; and the addresses of the
// bookmarks in the latest run of rows of one parent, type and title.
struct RowReader
{
    FFBOOKMARK_LIST& rows;
    std::string tagsFolder;
    std::unordered_set<std::string> runAddresses;

    // Whether `row` is a bookmark that copies one read before it: the same
    // parent, title and address. The query orders rows by parent, type and
    // title, so copies stand in one run. Folders are never copies: two
    // folders of one name are two folders.
    bool IsCopy(const FFBOOKMARK_T& row)
    {
        if (!rows.empty()) {
            const FFBOOKMARK_T before = rows[rows.size() - 1];
            if (row.strType != before.strType || row.strParent != before.strParent
                || row.strTitle != before.strTitle)
                runAddresses.clear();
        }
        return row.strType == kBookmarkType && !runAddresses.emplace(row.strUrl).second;
    }
};

int placesRowCallback(void* pArg, int nColumns, char** ppValues, char** ppNames)
{
    FFBOOKMARK_T row;
    std::array<QByteArray, 5> held;
    for (int i = 0; i < nColumns; ++i) {
        const std::string_view name(ppNames[i]);
        if (name == "id")
            row.strId = rowText(ppValues[i], held[0]);
        else if (name == "parent")
            row.strParent = rowText(ppValues[i], held[1]);
        else if (name == "type")
            row.strType = rowText(ppValues[i], held[2]);
        else if (name == "title")
            row.strTitle = rowText(ppValues[i], held[3]);
        else if (name == "url")
            row.strUrl = rowText(ppValues[i], held[4]);
    }
    // The tags folder holds a folder per tag, whose rows repeat bookmarks
    // kept elsewhere: left out, nothing below it is reached.
    auto& reader = *static_cast<RowReader*>(pArg);
    if (row.strId != reader.tagsFolder && !reader.IsCopy(row))
        reader.rows.push_back(row);
    return 0;
}

// The id of the first row of a one-column query.
int firstValueCallback(void* pArg, int nColumns, char** ppValues, char**)
{
    if (nColumns > 0 && ppValues[0])
        *static_cast<std::string*>(pArg) = ppValues[0];
    return 1;
}

// Copies `from` into the new file `to`, writable by its owner so that SQLite
// may replay or roll back into the copy also when the profile's files are
// read-only. The copy is thrown away after the read, so unlike QFile::copy
// this does not wait for it to reach the disk. Empty when copied, else why not.
QString copyWritable(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return out.errorString();
    for (;;) {
        const ssize_t sent = ::sendfile(out.handle(), in.handle(), nullptr, kCopyPieceBytes);
        if (sent == 0)
            return {};
        if (sent < 0 && errno != EINTR)
            return QString::fromLocal8Bit(std::strerror(errno));
    }
}

// Copies the database with what SQLite keeps beside it into `folder`: its
// write-ahead log, whose committed rows may not be in the file yet, and a hot
// rollback journal, which undoes the rows of a transaction that never
// committed. Both lie beside the real file, so a link is resolved first. The
// copy is what gets opened: nothing is created or changed beside the original.
// Empty when copied, else why the file cannot be.
QString copyDatabase(const QString& file, const QString& folder, QString& copy)
{
    const QString original = QFileInfo(file).canonicalFilePath();
    if (original.isEmpty())
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    if (!QFileInfo(original).isFile())
        return QStringLiteral("not a regular file");
    copy = folder + QStringLiteral("/places.sqlite");
    QString error = copyWritable(original, copy);
    for (const QLatin1StringView suffix : {QLatin1StringView("-wal"), QLatin1StringView("-journal")}) {
        if (error.isEmpty() && QFileInfo(original + suffix).isFile())
            error = copyWritable(original + suffix, copy + suffix);
    }
    return error;
}

// The error of a database that cannot be opened, or whose query fails: the
// library's words first, then the file, and why when the first line does not
// say.
PlacesError cannotOpen(const QString& file, const QString& reason)
{
    return PlacesError(QStringLiteral("%1\n\"%2\": %3").arg(kCannotOpen, file, reason).toStdString());
}

PlacesError queryFailed(const QString& file, const QString& error)
{
    return PlacesError(QStringLiteral("SQL error: %1\nin \"%2\"").arg(error, file).toStdString());
}

class Database
{
public:
    // One thread reads the connection, so it takes no lock at each call.
    explicit Database(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr)
            != SQLITE_OK) {
            m_openError = QString::fromUtf8(sqlite3_errmsg(m_db));
            return;
        }
        m_open = true;
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, kMaxTextBytes);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        m_budget.left = kMinSteps + kStepsPerKiB * (QFileInfo(file).size() / 1024);
        sqlite3_progress_handler(m_db, kStepsPerCheck, spendSteps, &m_budget);
    }
    ~Database() { sqlite3_close(m_db); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool IsOpen() const { return m_open; }
    // Why it could not be opened.
    const QString& OpenError() const { return m_openError; }

    // Runs the query; the library's error text when it fails.
    QString Exec(const char* statement, RowReader& reader)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, statement, placesRowCallback, &reader, &error) == SQLITE_OK)
            return {};
        QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        return text;
    }

    // The first value the first of `statements` that yields one yields;
    // empty when none does (a statement that fails counts as none).
    std::string FirstValue(std::initializer_list<const char*> statements)
    {
        std::string value;
        for (const char* statement : statements) {
            sqlite3_exec(m_db, statement, firstValueCallback, &value, nullptr);
            if (!value.empty())
                break;
        }
        return value;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_open = false;
    QString m_openError;
    StepBudget m_budget {0};
};

bool hasTitle(const FFBOOKMARK_T& row)
{
    return !row.strTitle.empty() && row.strTitle != kNull;
}

// Builds the folders below `root` from the rows grouped by their parent id.
class PlacesTreeBuilder
{
public:
    PlacesTreeBuilder(FFBOOKMARK_LIST& rows, BookBlocks* blocks)
        : m_rows(rows)
        , m_blocks(blocks)
        , m_next(rows.size(), kNoRow)
    {
        m_children.reserve(rows.size() / 8);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto [children, isNew] = m_children.try_emplace(rows[i].strParent, Children {i, i});
            if (!isNew) {
                m_next[children->second.last] = i;
                children->second.last = i;
            }
        }
    }

    void AddTopFolders(URLFOLDER_T* root)
    {
        const auto top = m_children.find(kTopParent);
        if (top == m_children.end())
            return;
        top->second.expanded = true;
        AddChildren(top->second, root, 1, false);
    }

private:
    static constexpr std::size_t kNoRow = SIZE_MAX;

    // The rows of one parent id, in row order: the first, then each one's
    // next.
    struct Children
    {
        std::size_t first;
        std::size_t last;
        bool expanded = false;
    };

    void AddChildren(const Children& children, URLFOLDER_T* folder, int depth, bool takeItems)
    {
        for (std::size_t index = children.first; index != kNoRow; index = m_next[index]) {
            const FFBOOKMARK_T row = m_rows[index];
            if (row.strType == kFolderType)
                AddFolder(row, folder, depth);
            else if (takeItems && row.strType == kBookmarkType && !row.strUrl.starts_with(kPlaceScheme))
                folder->lstItems.push_back(m_rows.takeItem(index, m_blocks));
        }
    }

    void AddFolder(const FFBOOKMARK_T& row, URLFOLDER_T* parent, int depth)
    {
        if (depth > kMaxPlacesDepth)
            return;
        ImportedRecords records(m_blocks);
        URLFOLDER_T* folder = records.Folder();
        folder->strName = records.Utf8Text(hasTitle(row) ? row.strTitle : kUntitledFolder);
        parent->lstFolders.push_back(folder);
        // A damaged table may give two folders one id, or link a folder below
        // itself: each id's contents come in once.
        const auto children = m_children.find(row.strId);
        if (children != m_children.end() && !children->second.expanded) {
            children->second.expanded = true;
            AddChildren(children->second, folder, depth + 1, true);
        }
    }

    FFBOOKMARK_LIST& m_rows;
    BookBlocks* m_blocks;
    std::vector<std::size_t> m_next;
    std::unordered_map<std::string_view, Children> m_children;
};

QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    return xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : xdg;
}

// Drops a trailing ".exe" in any letter case.
QString programName(const QString& name)
{
    static const QString exe = QStringLiteral(".exe");
    return name.endsWith(exe, Qt::CaseInsensitive) ? name.chopped(exe.size()) : name;
}

bool sameProgram(const QString& a, const QString& b)
{
    return !a.isEmpty() && programName(a).compare(programName(b), Qt::CaseInsensitive) == 0;
}

QString commandName(const QString& processDir)
{
    QFile comm(processDir + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.read(256)).trimmed();
}

} // namespace

void ReadPlacesRows(const QString& file, FFBOOKMARK_LIST& rows)
{
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw cannotOpen(file, folder.errorString());
    QString copy;
    const QString copyError = copyDatabase(file, folder.path(), copy);
    if (!copyError.isEmpty())
        throw cannotOpen(file, copyError);
    Database db(copy);
    if (!db.IsOpen())
        throw cannotOpen(file, db.OpenError());
    RowReader reader {rows, db.FirstValue({kTagsFolderQuery, kOldTagsFolderQuery}), {}};
    const QString error = db.Exec(kBookmarkQuery, reader);
    if (!error.isEmpty())
        throw queryFailed(file, error);
}

FFBOOKMARK_LIST::FFBOOKMARK_LIST() = default;

FFBOOKMARK_LIST::~FFBOOKMARK_LIST()
{
    clear();
}

FFBOOKMARK_LIST::FFBOOKMARK_LIST(FFBOOKMARK_LIST&& other) noexcept
    : m_rows(std::exchange(other.m_rows, {}))
    , m_texts(std::move(other.m_texts))
{ }

FFBOOKMARK_LIST& FFBOOKMARK_LIST::operator=(FFBOOKMARK_LIST&& other) noexcept
{
    if (this != &other) {
        clear();
        m_rows = std::exchange(other.m_rows, {});
        m_texts = std::move(other.m_texts);
    }
    return *this;
}

void FFBOOKMARK_LIST::push_back(const FFBOOKMARK_T& row)
{
    // The large blocks a book's texts live in hold the texts of many rows.
    m_joined.clear();
    for (const std::string_view text : {row.strId, row.strParent, row.strType, row.strTitle, row.strUrl})
        m_joined.append(text).push_back('\0');
    m_rows.push_back({m_texts.Text(m_joined).data(), false});
}

FFBOOKMARK_T FFBOOKMARK_LIST::operator[](std::size_t index) const
{
    const Row& stored = m_rows[index];
    const char* at = stored.texts;
    auto next = [&at] {
        const std::string_view text(at);
        at += text.size() + 1;
        return text;
    };
    FFBOOKMARK_T row;
    row.strId = next();
    row.strParent = next();
    row.strType = next();
    row.strTitle = next();
    row.strUrl = next();
    if (stored.taken)
        row.strTitle = row.strUrl = {};
    return row;
}

URLITEM_T* FFBOOKMARK_LIST::takeItem(std::size_t index, BookBlocks* blocks)
{
    const FFBOOKMARK_T row = (*this)[index];
    if (m_rows[index].taken || row.strType != kBookmarkType)
        return nullptr;
    ImportedRecords records(blocks);
    URLITEM_T* item = records.Item();
    // A bookmark without a title shows its address.
    item->strTitle = records.Utf8Text(hasTitle(row) ? row.strTitle : row.strUrl);
    item->strAddress = records.Utf8Text(row.strUrl);
    m_rows[index].taken = true;
    return item;
}

void FFBOOKMARK_LIST::clear()
{
    m_rows.clear();
    m_texts.Release();
}

void AddPlacesFolders(FFBOOKMARK_LIST& rows, URLFOLDER_T* root, BookBlocks* blocks)
{
    PlacesTreeBuilder(rows, blocks).AddTopFolders(root);
}

void ReadPlacesDatabase(const QString& file, URLFOLDER_T* root, FFBOOKMARK_LIST& rows, BookBlocks* blocks)
{
    std::optional<PlacesError> failure;
    try {
        ReadPlacesRows(file, rows);
    } catch (const PlacesError& error) {
        failure = error;
    }
    ImportedRecords(blocks).Expect(QFileInfo(file).size());
    AddPlacesFolders(rows, root, blocks);
    if (failure)
        throw *failure;
}

QString DefaultPlacesFile()
{
    QString folder = configHome() + QStringLiteral("/mozilla/firefox");
    if (!QFileInfo(folder + QStringLiteral("/profiles.ini")).isFile())
        folder = QDir::homePath() + QStringLiteral("/.mozilla/firefox");
    const QString ini = folder + QStringLiteral("/profiles.ini");
    if (!QFileInfo(ini).isFile())
        return {};
    const QString profile
        = TIniFile(ini).ReadString(QStringLiteral("Profile0"), QStringLiteral("Path"), QString());
    const QString places = folder + QLatin1Char('/') + profile + QStringLiteral("/places.sqlite");
    return QFileInfo(places).isFile() ? places : QString();
}

bool IsProcessRunning(const QString& exeName, const QString& procDir)
{
    const QDir table(procDir);
    const QStringList entries = table.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QString processDir = table.filePath(entry);
        if (sameProgram(commandName(processDir), exeName)
            || sameProgram(QFileInfo(processDir + QStringLiteral("/exe")).symLinkTarget().section(u'/', -1),
                           exeName))
            return true;
    }
    return false;
}
