#include "exchange/IEImport.h"

#include "exchange/Shortcut.h"
#include "platform/CodePage.h"

#include <QFile>

#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using DirectoryId = std::pair<dev_t, ino_t>;

// Every entry of a directory, "." and ".." included, in listing order; none
// when it cannot be listed. The listing is read whole and closed at once, so a
// deep walk holds no directory open.
std::vector<QString> listEntries(const QString& dir)
{
    std::vector<QString> names;
    DIR* handle = ::opendir(QFile::encodeName(dir).constData());
    if (!handle)
        return names;
    while (const dirent* entry = ::readdir(handle))
        names.push_back(QFile::decodeName(entry->d_name));
    ::closedir(handle);
    return names;
}

// The extension is the name from its last full stop on.
bool isShortcutName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && QStringView(name).mid(dot) == u".url";
}

struct PendingDirectory
{
    QString path;
    URLFOLDER_T* folder;
    std::vector<QString> entries;
    size_t next = 0;
};

} // namespace

void ImportFavoritesFolder(const QString& strDir, URLFOLDER_T* pFolder)
{
    std::set<DirectoryId> walked;
    struct stat status
    { };
    if (::stat(QFile::encodeName(strDir).constData(), &status) == 0)
        walked.insert({status.st_dev, status.st_ino});

    // The walk keeps its own stack: a sub-directory is walked whole before the
    // next entry of its parent, without recursion.
    std::vector<PendingDirectory> pending;
    pending.push_back({strDir, pFolder, listEntries(strDir)});
    while (!pending.empty()) {
        PendingDirectory& current = pending.back();
        if (current.next == current.entries.size()) {
            pending.pop_back();
            continue;
        }
        const QString name = current.entries[current.next++];
        const QString path = current.path + QLatin1Char('/') + name;
        URLFOLDER_T* folder = current.folder;

        // The kind comes from the entry's full path, links followed. An entry
        // whose kind cannot be found counts as a directory.
        const bool known = ::stat(QFile::encodeName(path).constData(), &status) == 0;
        if (!known || S_ISDIR(status.st_mode)) {
            if (name.contains(QLatin1Char('.')))
                continue;
            auto* sub = new URLFOLDER_T;
            sub->strName = ToAnsi(name);
            folder->lstFolders.push_back(sub);
            if (known && walked.insert({status.st_dev, status.st_ino}).second)
                pending.push_back({path, sub, listEntries(path)});
            continue;
        }
        if (!isShortcutName(name))
            continue;
        auto* item = new URLITEM_T;
        item->strTitle = ToAnsi(name.chopped(4));
        item->strAddress = ToAnsi(ReadShortcutURL(path));
        folder->lstItems.push_back(item);
    }
}
