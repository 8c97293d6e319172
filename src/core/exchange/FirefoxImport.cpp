// The Firefox places reader: a bounded query of the database, its rows made folders and items.
#include "core/exchange/FirefoxImport.h"

#include "core/platform/CodePage.h"
#include "core/platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <optional>
#include <sqlite3.h>

namespace {

const QString kNull = QStringLiteral("NULL");
const QString kTopParent = QStringLiteral("1");
const QString kBookmarkType = QStringLiteral("1");
const QString kFolderType = QStringLiteral("2");
const QString kPlaceScheme = QStringLiteral("place:");
const QString kCannotOpen = QStringLiteral("Can't open database!");

constexpr const char* kBookmarkQuery = "select a.id, a.parent, a.type, a.title, b.url from moz_bookmarks a "
                                       "left join moz_places b on a.fk=b.id "
                                       "where (a.type=1 or a.type=2) order by a.parent,a.type,a.title,a.id";

// A database file is outside input: its schema may hold views, triggers or
// generated columns of any cost. Each text is capped, and the query may run
// this many virtual-machine steps per KiB of the file (plus a floor) before
// it is interrupted, which is far more than the real tables need.
constexpr int kMaxTextBytes = 1 << 20;
constexpr int kStepsPerCheck = 1000;
constexpr qint64 kStepsPerKiB = 10000;
constexpr qint64 kMinSteps = 10000000;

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

int placesRowCallback(void* pArg, int nColumns, char** ppValues, char** ppNames)
{
    FFBOOKMARK_T row;
    for (int i = 0; i < nColumns; ++i) {
        const QString value = ppValues[i] ? QString::fromUtf8(ppValues[i]) : kNull;
        const QLatin1String name(ppNames[i]);
        if (name == QLatin1String("id"))
            row.strId = value;
        else if (name == QLatin1String("parent"))
            row.strParent = value;
        else if (name == QLatin1String("type"))
            row.strType = value;
        else if (name == QLatin1String("title"))
            row.strTitle = value;
        else if (name == QLatin1String("url"))
            row.strUrl = value;
    }
    static_cast<FFBOOKMARK_LIST*>(pArg)->push_back(std::move(row));
    return 0;
}

// Writable by its owner, so that SQLite may replay or roll back into the copy
// also when the profile's files are read-only.
bool copyWritable(const QString& from, const QString& to)
{
    return QFile::copy(from, to)
        && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Copies the database with what SQLite keeps beside it into `folder`: its
// write-ahead log, whose committed rows may not be in the file yet, and a hot
// rollback journal, which undoes the rows of a transaction that never
// committed. Both lie beside the real file, so a link is resolved first. The
// copy is what gets opened: nothing is created or changed beside the original.
// False when the file cannot be copied.
bool copyDatabase(const QString& file, const QString& folder, QString& copy)
{
    const QString original = QFileInfo(file).canonicalFilePath();
    if (original.isEmpty() || !QFileInfo(original).isFile())
        return false;
    copy = folder + QStringLiteral("/places.sqlite");
    if (!copyWritable(original, copy))
        return false;
    for (const QLatin1StringView suffix : {QLatin1StringView("-wal"), QLatin1StringView("-journal")}) {
        if (QFileInfo(original + suffix).isFile() && !copyWritable(original + suffix, copy + suffix))
            return false;
    }
    return true;
}

class Database
{
public:
    explicit Database(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return;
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

    // Runs the query; the library's error text when it fails.
    QString Exec(const char* statement, FFBOOKMARK_LIST& rows)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, statement, placesRowCallback, &rows, &error) == SQLITE_OK)
            return {};
        QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        return text;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_open = false;
    StepBudget m_budget {0};
};

bool hasTitle(const FFBOOKMARK_T& row)
{
    return !row.strTitle.isEmpty() && row.strTitle != kNull;
}

bool isNewTitledFolder(const FFBOOKMARK_T& row)
{
    return row.strType == kFolderType && hasTitle(row);
}

// Builds the folders below `root` from the rows grouped by their parent.
class PlacesTreeBuilder
{
public:
    explicit PlacesTreeBuilder(const FFBOOKMARK_LIST& rows)
        : m_rows(rows)
    {
        for (std::size_t i = 0; i < rows.size(); ++i)
            m_children[rows[i].strParent].push_back(i);
        m_expanded.insert(kTopParent);
    }

    void AddTopFolders(URLFOLDER_T* root) { AddChildren(kTopParent, root, 1, false); }

private:
    void AddChildren(const QString& parentId, URLFOLDER_T* folder, int depth, bool takeItems)
    {
        const auto children = m_children.constFind(parentId);
        if (children == m_children.cend())
            return;
        for (const std::size_t index : *children) {
            const FFBOOKMARK_T& row = m_rows[index];
            if (isNewTitledFolder(row))
                AddFolder(row, folder, depth);
            else if (takeItems && row.strType == kBookmarkType && hasTitle(row)
                     && !row.strUrl.startsWith(kPlaceScheme))
                folder->lstItems.push_back(new URLITEM_T {ToAnsi(row.strTitle), ToAnsi(row.strUrl), {}});
        }
    }

    void AddFolder(const FFBOOKMARK_T& row, URLFOLDER_T* parent, int depth)
    {
        if (depth > kMaxPlacesDepth)
            return;
        auto* folder = new URLFOLDER_T;
        folder->strName = ToAnsi(row.strTitle);
        parent->lstFolders.push_back(folder);
        // A damaged table may give two folders one id, or link a folder below
        // itself: each id's contents come in once.
        if (!m_expanded.contains(row.strId)) {
            m_expanded.insert(row.strId);
            AddChildren(row.strId, folder, depth + 1, true);
        }
    }

    const FFBOOKMARK_LIST& m_rows;
    QHash<QString, std::vector<std::size_t>> m_children;
    QSet<QString> m_expanded;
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
    QString copy;
    if (!folder.isValid() || !copyDatabase(file, folder.path(), copy))
        throw PlacesError(kCannotOpen.toStdString());
    Database db(copy);
    if (!db.IsOpen())
        throw PlacesError(kCannotOpen.toStdString());
    const QString error = db.Exec(kBookmarkQuery, rows);
    if (!error.isEmpty())
        throw PlacesError((QStringLiteral("SQL error: ") + error).toStdString());
}

void RemoveNeighbourDuplicates(FFBOOKMARK_LIST& rows)
{
    if (rows.empty())
        return;
    std::size_t kept = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const FFBOOKMARK_T& last = rows[kept];
        if (rows[i].strType == last.strType && rows[i].strParent == last.strParent
            && rows[i].strTitle == last.strTitle)
            continue;
        if (++kept != i)
            rows[kept] = std::move(rows[i]);
    }
    rows.resize(kept + 1);
}

void AddPlacesFolders(const FFBOOKMARK_LIST& rows, URLFOLDER_T* root)
{
    PlacesTreeBuilder(rows).AddTopFolders(root);
}

void ReadPlacesDatabase(const QString& file, URLFOLDER_T* root, FFBOOKMARK_LIST& rows)
{
    std::optional<PlacesError> failure;
    try {
        ReadPlacesRows(file, rows);
    } catch (const PlacesError& error) {
        failure = error;
    }
    RemoveNeighbourDuplicates(rows);
    AddPlacesFolders(rows, root);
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
