// The favorites walk: directories become folders, shortcut files become items.
#include "core/exchange/IEImport.h"

#include "core/exchange/Shortcut.h"
#include "core/platform/CodePage.h"

#include <QFile>

#include <dirent.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using DirectoryId = std::pair<dev_t, ino_t>;

// Names are the bytes the file system keeps: a name that is no valid text
// still names its file. Only what goes into the book is converted to text.
struct Entry
{
    QByteArray name;
    unsigned char type; // as the listing reports it; DT_UNKNOWN when it does not
};

struct Listing
{
    DirectoryId id;
    std::vector<Entry> entries; // "." and ".." included, in listing order
};

// The directory's identity and entries; none when it cannot be opened. The
// listing is read whole and closed at once, so a deep walk holds no directory
// open. A directory already walked is not read again.
std::optional<Listing> listDirectory(const QByteArray& dir, const std::set<DirectoryId>& walked)
{
    DIR* handle = ::opendir(dir.constData());
    if (!handle)
        return std::nullopt;
    struct stat status
    { };
    std::optional<Listing> listing;
    if (::fstat(::dirfd(handle), &status) == 0 && !walked.contains({status.st_dev, status.st_ino})) {
        listing.emplace();
        listing->id = {status.st_dev, status.st_ino};
        while (const dirent* entry = ::readdir(handle))
            listing->entries.push_back({QByteArray(entry->d_name), entry->d_type});
    }
    ::closedir(handle);
    return listing;
}

enum class Kind
{
    Directory,
    Other,
    Unknown,
};

// The kind the listing gave; a link, or an entry the listing does not type,
// is looked up with the link followed, as a link to a directory is walked.
Kind kindOf(const Entry& entry, const QByteArray& path)
{
    if (entry.type == DT_DIR)
        return Kind::Directory;
    if (entry.type != DT_LNK && entry.type != DT_UNKNOWN)
        return Kind::Other;
    struct stat status
    { };
    if (::stat(path.constData(), &status) != 0)
        return Kind::Unknown;
    return S_ISDIR(status.st_mode) ? Kind::Directory : Kind::Other;
}

// The extension, the name from its last full stop on, is ".url" exactly.
bool isShortcutName(const QByteArray& name)
{
    return name.endsWith(".url");
}

std::string bookText(const QByteArray& name)
{
    return ToAnsi(QFile::decodeName(name));
}

struct PendingDirectory
{
    QByteArray path;
    URLFOLDER_T* folder;
    std::vector<Entry> entries;
    size_t next = 0;
};

} // namespace

void ImportFavoritesFolder(const QString& strDir, URLFOLDER_T* pFolder)
{
    std::set<DirectoryId> walked;
    std::vector<PendingDirectory> pending;
    const QByteArray root = QFile::encodeName(strDir);
    if (std::optional<Listing> listing = listDirectory(root, walked)) {
        walked.insert(listing->id);
        pending.push_back({root, pFolder, std::move(listing->entries)});
    }

    // The walk keeps its own stack: a sub-directory is walked whole before the
    // next entry of its parent, without recursion.
    while (!pending.empty()) {
        PendingDirectory& current = pending.back();
        if (current.next == current.entries.size()) {
            pending.pop_back();
            continue;
        }
        const Entry entry = std::move(current.entries[current.next++]);
        const QByteArray path = current.path + '/' + entry.name;
        URLFOLDER_T* folder = current.folder;

        // An entry whose kind cannot be found counts as a directory that holds
        // nothing.
        const Kind kind = kindOf(entry, path);
        if (kind != Kind::Other) {
            if (entry.name.contains('.'))
                continue;
            auto* sub = new URLFOLDER_T;
            sub->strName = bookText(entry.name);
            folder->lstFolders.push_back(sub);
            if (kind == Kind::Unknown)
                continue;
            if (std::optional<Listing> listing = listDirectory(path, walked)) {
                walked.insert(listing->id);
                pending.push_back({path, sub, std::move(listing->entries)});
            }
            continue;
        }
        if (!isShortcutName(entry.name))
            continue;
        auto* item = new URLITEM_T;
        item->strTitle = bookText(entry.name.chopped(4));
        item->strAddress = ToAnsi(ReadShortcutURL(path));
        folder->lstItems.push_back(item);
    }
}
