// The data file's writer: the book as a text archive, written through a durable file.
#include "core/platform/DurableFile.h"
#include "core/store/DataFile.h"
#include "core/store/DataFileFormat.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace DataFileFormat;

namespace {

// Tokens of the archive text, each LF stored as CR LF, formatted straight
// into one reused buffer that goes to the file whenever it is nearly full.
// The buffer is small on purpose: every page of fresh memory costs its first
// touch, and one that stays in the cache is quicker for the kernel to copy.
class ArchiveWriter
{
public:
    explicit ArchiveWriter(DurableFile& file)
        : m_file(file)
        , m_buffer(new char[kBufferSize])
        , m_end(m_buffer.get())
    { }

    void number(std::int64_t value)
    {
        makeRoom(kNumberRoom);
        separate();
        appendNumber(value);
    }

    // An object id begins a new line.
    void objectId(std::uint64_t value)
    {
        makeRoom(kNumberRoom);
        *m_end++ = '\r';
        *m_end++ = '\n';
        appendNumber(static_cast<std::int64_t>(value));
    }

    void string(std::string_view value)
    {
        number(static_cast<std::int64_t>(value.size()));
        *m_end++ = ' ';
        // Each piece may double in size when it holds nothing but LFs.
        while (!value.empty()) {
            const std::string_view piece = value.substr(0, kPieceSize);
            makeRoom(2 * piece.size());
            appendRaw(piece);
            value.remove_prefix(piece.size());
        }
    }

    void flush()
    {
        m_file.write(m_buffer.get(), static_cast<std::size_t>(m_end - m_buffer.get()));
        m_end = m_buffer.get();
    }

private:
    static constexpr std::size_t kBufferSize = std::size_t(128) << 10;
    static constexpr std::size_t kPieceSize = kBufferSize / 4;
    // The sign and digits of any 64-bit number.
    static constexpr std::size_t kNumberSize = std::numeric_limits<std::int64_t>::digits10 + 2;
    // A number with its separator (a blank or CR LF) and the blank that
    // follows a string's length.
    static constexpr std::size_t kNumberRoom = 2 + kNumberSize + 1;

    void makeRoom(std::size_t size)
    {
        if (static_cast<std::size_t>(m_buffer.get() + kBufferSize - m_end) < size)
            flush();
    }

    // The first token of the file has nothing before it.
    void separate()
    {
        if (m_started)
            *m_end++ = ' ';
        m_started = true;
    }

    void appendNumber(std::int64_t value) { m_end = std::to_chars(m_end, m_end + kNumberSize, value).ptr; }

    void appendRaw(std::string_view value)
    {
        for (;;) {
            const void* lf = std::memchr(value.data(), '\n', value.size());
            if (!lf) {
                append(value);
                return;
            }
            const auto line = static_cast<std::size_t>(static_cast<const char*>(lf) - value.data());
            append(value.substr(0, line));
            *m_end++ = '\r';
            *m_end++ = '\n';
            value.remove_prefix(line + 1);
        }
    }

    void append(std::string_view bytes)
    {
        std::memcpy(m_end, bytes.data(), bytes.size());
        m_end += bytes.size();
    }

    DurableFile& m_file;
    std::unique_ptr<char[]> m_buffer;
    char* m_end;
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
