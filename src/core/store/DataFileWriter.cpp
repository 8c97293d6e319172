// The data file's writer: the book as a text archive, written through a durable file.
#include "core/platform/DurableFile.h"
#include "core/store/DataFile.h"
#include "core/store/DataFileFormat.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

using namespace DataFileFormat;

namespace {

// Tokens of the archive text, each LF stored as CR LF, gathered in a buffer
// that goes to the file in large chunks.
class ArchiveWriter
{
public:
    explicit ArchiveWriter(DurableFile& file)
        : m_file(file)
    {
        m_buffer.reserve(kFlushSize + kFlushSize / 4);
    }

    void number(std::int64_t value)
    {
        separate(' ');
        appendNumber(value);
    }

    // An object id begins a new line.
    void objectId(std::uint64_t value)
    {
        m_buffer += "\r\n";
        appendNumber(static_cast<std::int64_t>(value));
    }

    void string(std::string_view value)
    {
        number(static_cast<std::int64_t>(value.size()));
        m_buffer += ' ';
        appendRaw(value);
        if (m_buffer.size() >= kFlushSize)
            flush();
    }

    void flush()
    {
        m_file.write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }

private:
    static constexpr std::size_t kFlushSize = std::size_t(1) << 20;

    // The first token of the file has nothing before it.
    void separate(char separator)
    {
        if (m_started)
            m_buffer += separator;
        m_started = true;
    }

    void appendNumber(std::int64_t value)
    {
        std::array<char, 24> digits;
        const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        m_buffer.append(digits.data(), result.ptr);
    }

    void appendRaw(std::string_view value)
    {
        for (;;) {
            const void* lf = std::memchr(value.data(), '\n', value.size());
            if (!lf) {
                m_buffer += value;
                return;
            }
            const auto line = static_cast<std::size_t>(static_cast<const char*>(lf) - value.data());
            m_buffer.append(value.data(), line);
            m_buffer += "\r\n";
            value.remove_prefix(line + 1);
        }
    }

    DurableFile& m_file;
    std::string m_buffer;
    bool m_started = false;
};

// The book in writing order: a folder, its sub-folders with their whole
// contents, then its items. Folders nest to any depth, so the walk keeps its
// own stack of open folder lists instead of recursing.
class BookWriter
{
public:
    explicit BookWriter(ArchiveWriter& out)
        : m_out(out)
    { }

    void write(const URLBOOK_T& book)
    {
        m_out.string(kSignature);
        m_out.number(kLibraryVersion);
        beginObject(kBookClass);
        m_out.string(book.strPwdHash);
        writeFolderTree(book.lstFolders);
    }

private:
    // Classes written by value: tracking flag 0 and class version 0 at their
    // first occurrence.
    void beginObject(ClassKind kind)
    {
        if (m_seen[kind])
            return;
        m_seen[kind] = true;
        m_out.number(0);
        m_out.number(0);
    }

    // List entries: the class id, at its first occurrence tracking flag 1 and
    // class version 0, then the next object id.
    void beginEntry(ClassKind kind)
    {
        m_out.number(kind);
        if (!m_seen[kind]) {
            m_seen[kind] = true;
            m_out.number(1);
            m_out.number(0);
        }
        m_out.objectId(m_nextObjectId++);
    }

    template <class List>
    void beginCollection(ClassKind kind, const List& list)
    {
        beginObject(kind);
        m_out.number(static_cast<std::int64_t>(list.size()));
        m_out.number(0); // item version
    }

    void writeFolderTree(const URLFOLDER_LIST& roots)
    {
        struct OpenList
        {
            const URLFOLDER_LIST* list;
            std::size_t next;
            const URLFOLDER_T* owner; // null for the root list
        };
        std::vector<OpenList> open;
        beginCollection(kFolderListClass, roots);
        open.push_back({&roots, 0, nullptr});
        while (!open.empty()) {
            OpenList& top = open.back();
            if (top.next == top.list->size()) {
                const URLFOLDER_T* owner = top.owner;
                open.pop_back();
                if (owner)
                    writeItems(owner->lstItems);
                continue;
            }
            const URLFOLDER_T* folder = (*top.list)[top.next++];
            beginEntry(kFolderClass);
            m_out.string(folder->strName);
            beginCollection(kFolderListClass, folder->lstFolders);
            open.push_back({&folder->lstFolders, 0, folder});
        }
    }

    void writeItems(const URLITEM_LIST& items)
    {
        beginCollection(kItemListClass, items);
        for (const URLITEM_T* item : items) {
            beginEntry(kItemClass);
            m_out.string(item->strTitle);
            m_out.string(item->strAddress);
            m_out.string(item->strRemark);
        }
    }

    ArchiveWriter& m_out;
    std::array<bool, kClassCount> m_seen {};
    std::uint64_t m_nextObjectId = 0;
};

} // namespace

void WriteDataFile(const QString& path, const URLBOOK_T& book)
{
    // The new text goes to a temporary file that replaces the old one only
    // once it is complete and on the disk, so a failure at any point leaves
    // the old file whole.
    try {
        DurableFile file(path, DurableFile::Fallback::WriteInPlace);
        ArchiveWriter out(file);
        BookWriter(out).write(book);
        out.flush();
        file.commit();
    } catch (const DurableFileError& error) {
        throw DataFileError(std::string(kStreamError) + ": " + error.what());
    }
}

QString DataFileWriteErrorText(const QString& path, const DataFileError& error)
{
    return QStringLiteral("Cannot write the data file \"%1\":\n%2")
        .arg(path, QString::fromUtf8(error.what()));
}
