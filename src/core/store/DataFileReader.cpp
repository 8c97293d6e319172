// The data file's reader: the book's text archive parsed as it streams in, a damaged file refused whole.
#include "core/platform/PagesAhead.h"
#include "core/store/DataFile.h"
#include "core/store/DataFileFormat.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace DataFileFormat;

void BookDeleter::operator()(URLBOOK_T* book) const
{
    FreeFolders(*book);
    delete book;
}

namespace {

[[noreturn]] void fail(const char* what)
{
    throw DataFileError(what);
}

// A failure of the input itself, such as the disk's: never a sign of a
// damaged file, whatever part of it was being read. Says why, in the system's
// words, as the writer does.
class InputError : public DataFileError
{
public:
    explicit InputError(const char* reason)
        : DataFileError(std::string(kStreamError) + ": " + reason)
    { }
    explicit InputError(int error)
        : InputError(std::strerror(error))
    { }
};

// Where the file's bytes come from.
class RawInput
{
public:
    virtual ~RawInput() = default;
    // Copies up to `size` bytes into `into`; 0 only at the end of the input.
    virtual std::size_t read(char* into, std::size_t size) = 0;
    // How many bytes are expected in all, 0 when not known.
    virtual std::uint64_t expectedSize() const = 0;
};

// An open file, read straight through its descriptor, which it closes.
class FileInput final : public RawInput
{
public:
    explicit FileInput(int fd)
        : m_fd(fd)
    { }
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;
    ~FileInput() override { ::close(m_fd); }

    std::uint64_t expectedSize() const override
    {
        struct stat status
        { };
        return ::fstat(m_fd, &status) == 0 && status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size)
                                                                 : 0;
    }

    std::size_t read(char* into, std::size_t size) override
    {
        for (;;) {
            const ssize_t got = ::read(m_fd, into, size);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                throw InputError(errno);
        }
    }

private:
    int m_fd;
};

class MemoryInput final : public RawInput
{
public:
    MemoryInput(std::string_view bytes, std::size_t pieceSize)
        : m_bytes(bytes)
        , m_pieceSize(std::max<std::size_t>(pieceSize, 1))
    { }

    std::size_t read(char* into, std::size_t size) override
    {
        const std::size_t count = std::min({size, m_pieceSize, m_bytes.size()});
        std::memcpy(into, m_bytes.data(), count);
        m_bytes.remove_prefix(count);
        return count;
    }

    std::uint64_t expectedSize() const override { return m_bytes.size(); }

private:
    std::string_view m_bytes;
    std::size_t m_pieceSize;
};

// Turns every CR LF pair of [data, data + size) into LF, in place; returns the
// new size.
std::size_t joinLineBreaks(char* data, std::size_t size)
{
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < size) {
        const void* cr = std::memchr(data + in, '\r', size - in);
        const std::size_t stop = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : size;
        if (out != in)
            std::memmove(data + out, data + in, stop - in);
        out += stop - in;
        in = stop;
        if (in == size)
            break;
        const bool pair = in + 1 < size && data[in + 1] == '\n';
        data[out++] = pair ? '\n' : '\r';
        in += pair ? 2 : 1;
    }
    return out;
}

// The archive text: the file's bytes with every CR LF turned back into LF,
// decoded chunk by chunk into one reused buffer.
class ArchiveText
{
public:
    explicit ArchiveText(RawInput& input)
        : m_input(input)
        , m_buffer(new char[kChunkSize])
    { }

    // The next byte, or -1 at the end of the text.
    int peek()
    {
        if (m_pos == m_end && !refill())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_pos]);
    }

    void skip() { ++m_pos; }

    // The decoded bytes at hand, for scanning without a check per byte.
    const char* cursor() const { return m_buffer.get() + m_pos; }
    const char* limit() const { return m_buffer.get() + m_end; }
    void advanceTo(const char* position) { m_pos = static_cast<std::size_t>(position - m_buffer.get()); }

    bool atEnd() { return m_pos == m_end && !refill(); }

    // How many bytes have come from the input so far.
    std::uint64_t bytesRead() const { return m_bytesRead; }

    // Sets `out` to the next `size` bytes; false when the text ends first.
    bool take(std::string& out, std::uint64_t size)
    {
        if (m_end - m_pos >= size) {
            out.assign(m_buffer.get() + m_pos, static_cast<std::size_t>(size));
            m_pos += static_cast<std::size_t>(size);
            return true;
        }
        // A length from the file is trusted for no more than one chunk ahead.
        out.clear();
        out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunkSize)));
        while (size > 0) {
            if (m_pos == m_end && !refill())
                return false;
            const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_end - m_pos));
            out.append(m_buffer.get() + m_pos, count);
            m_pos += count;
            size -= count;
        }
        return true;
    }

private:
    static constexpr std::size_t kChunkSize = std::size_t(1) << 16;

    bool refill()
    {
        for (;;) {
            // A CR at the end of the previous chunk was held back: its LF may
            // be the first byte of this one.
            const std::size_t start = m_heldCR ? 1 : 0;
            if (m_heldCR)
                m_buffer[0] = '\r';
            const std::size_t got = m_input.read(m_buffer.get() + start, kChunkSize - start);
            m_bytesRead += got;
            m_pos = 0;
            if (got == 0) {
                m_end = start;
                m_heldCR = false;
                return m_end > 0;
            }
            std::size_t size = start + got;
            m_heldCR = m_buffer[size - 1] == '\r';
            if (m_heldCR)
                --size;
            m_end = joinLineBreaks(m_buffer.get(), size);
            if (m_end > 0)
                return true;
        }
    }

    RawInput& m_input;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_heldCR = false;
    std::uint64_t m_bytesRead = 0;
};

// Numbers and strings of the archive text.
class Tokenizer
{
public:
    explicit Tokenizer(ArchiveText& text)
        : m_text(text)
    { }

    // White space, an optional minus and at least one digit; anything else,
    // or a value beyond 64 bits, is a stream error.
    std::int64_t number()
    {
        // Most numbers end well inside the buffer: scan them in place.
        const char* next = m_text.cursor();
        const char* const limit = m_text.limit();
        while (next < limit && isSpace(*next))
            ++next;
        m_text.advanceTo(next);
        const bool negative = next < limit && *next == '-';
        const char* const digits = next + (negative ? 1 : 0);
        const char* end = digits;
        std::uint64_t value = 0;
        while (end < limit && isDigit(*end) && value <= kMostBeforeDigit) {
            value = value * 10 + static_cast<unsigned>(*end - '0');
            ++end;
        }
        if (end == digits || end == limit || isDigit(*end))
            return numberByteByByte();
        m_text.advanceTo(end);
        return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    }

    // A number that must not be negative.
    std::uint64_t unsignedNumber()
    {
        const std::int64_t value = number();
        if (value < 0)
            fail(kStreamError);
        return static_cast<std::uint64_t>(value);
    }

    // Its length, exactly one separator byte of any kind, then the bytes. A
    // length above `longest` is a stream error before anything is read.
    void string(std::string& out, std::uint64_t longest = std::numeric_limits<std::uint64_t>::max())
    {
        const std::uint64_t size = unsignedNumber();
        if (size > longest || m_text.atEnd())
            fail(kStreamError);
        m_text.skip();
        if (!m_text.take(out, size))
            fail(kStreamError);
    }

    // A string that lives in `blocks`, read as string() reads one.
    BookText text(BookBlocks& blocks)
    {
        const std::uint64_t size = unsignedNumber();
        if (m_text.atEnd())
            fail(kStreamError);
        m_text.skip();
        // Most texts lie whole in the buffer: copied from there straight.
        const char* const at = m_text.cursor();
        if (size <= static_cast<std::uint64_t>(m_text.limit() - at)) {
            m_text.advanceTo(at + size);
            return blocks.Text({at, static_cast<std::size_t>(size)});
        }
        if (!m_text.take(m_pieces, size))
            fail(kStreamError);
        return blocks.Text(m_pieces);
    }

    bool atEnd() { return m_text.atEnd(); }
    std::uint64_t bytesRead() const { return m_text.bytesRead(); }

    // True when nothing but white space is left, such as the final line
    // break an editor adds.
    bool onlySpaceLeft()
    {
        int c = m_text.peek();
        while (isSpace(c)) {
            m_text.skip();
            c = m_text.peek();
        }
        return c < 0;
    }

private:
    static constexpr std::uint64_t kMostMagnitude = std::numeric_limits<std::int64_t>::max();
    // Any value up to this can take one more digit without leaving 64 bits.
    static constexpr std::uint64_t kMostBeforeDigit = (kMostMagnitude - 9) / 10;

    // The same as number(), for a number that runs up to the end of the
    // buffer or beyond, or is no number at all.
    std::int64_t numberByteByByte()
    {
        int c = m_text.peek();
        while (isSpace(c)) {
            m_text.skip();
            c = m_text.peek();
        }
        const bool negative = c == '-';
        if (negative) {
            m_text.skip();
            c = m_text.peek();
        }
        if (!isDigit(c))
            fail(kStreamError);
        std::uint64_t value = 0;
        do {
            const unsigned digit = static_cast<unsigned>(c - '0');
            if (value > (kMostMagnitude - digit) / 10)
                fail(kStreamError);
            value = value * 10 + digit;
            m_text.skip();
            c = m_text.peek();
        } while (isDigit(c));
        return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    }

    static bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool isDigit(int c) { return c >= '0' && c <= '9'; }

    ArchiveText& m_text;
    std::string m_pieces; // a text that runs over the end of the buffer
};

// The structure of a book over the tokens. Folders nest to any depth, so the
// walk keeps its own stack of open folder lists instead of recursing.
// Records, texts and list cells are made in the book's blocks. Every record is
// linked into its list as soon as it exists, so a failure leaves a partial
// book that its owner frees whole.
class BookParser
{
public:
    explicit BookParser(ArchiveText& text)
        : m_tokens(text)
    { }

    // `expectedSize`: the file's size, or 0 when not known.
    BookPtr parse(std::uint64_t expectedSize)
    {
        readHeader();
        BookPtr book(new URLBOOK_T);
        m_blocks = &book->blocks;
        m_expectedSize = expectedSize;
        // Ends before the book's blocks could go.
        const std::unique_ptr<PagesAhead> pagesAhead = reserveBlocks();
        m_pagesAhead = pagesAhead.get();
        const BookBlocks::ListCellsScope cells(book->blocks);
        beginObject(kBookClass);
        m_tokens.string(book->strPwdHash);
        readFolderTree(book->lstFolders);
        if (!m_tokens.onlySpaceLeft())
            fail(kStreamError);
        return book;
    }

private:
    // A book takes about as many bytes as its file, a little more for a
    // book of many short texts: room for it all is made at once, on huge
    // pages from the start, instead of in blocks that grow through small
    // pages first. Room that stays untouched takes no memory. For a large
    // read, a thread starts faulting in the room's pages ahead of the book.
    std::unique_ptr<PagesAhead> reserveBlocks()
    {
        constexpr std::uint64_t kMostReservedBytes = std::uint64_t(1) << 30;
        if (m_expectedSize == 0)
            return nullptr;
        const auto size = static_cast<std::size_t>(std::min(bookSize(m_expectedSize), kMostReservedBytes));
        m_blocks->Reserve(size);
        // Only a large read gains more from it than a thread costs.
        constexpr std::size_t kLargeRead = std::size_t(32) << 20;
        if (size < kLargeRead)
            return nullptr;
        const auto [begin, end] = m_blocks->FreeRoom();
        return std::make_unique<PagesAhead>(begin, end);
    }

    static std::uint64_t bookSize(std::uint64_t fileBytes) { return fileBytes + fileBytes / 8; }

    // The bytes of the file still to be read, as far as its size tells.
    std::uint64_t bytesLeft() const
    {
        const std::uint64_t read = m_tokens.bytesRead();
        return m_expectedSize > read ? m_expectedSize - read : 0;
    }

    // Tells the thread that faults pages in ahead how far the book has come,
    // and how much more it will take at least: no less than three quarters of
    // the bytes still to be read (a book takes about as many as its file).
    void noteProgress()
    {
        if (m_pagesAhead)
            m_pagesAhead->Reached(m_blocks->FreeRoom().first, static_cast<std::size_t>(bytesLeft() / 4 * 3));
    }

    // Near the end of the file, tells the blocks how little is left to come.
    void noteTheEnd()
    {
        constexpr std::uint64_t kNearTheEnd = std::uint64_t(2) << 20;
        if (m_endNoted || m_expectedSize == 0)
            return;
        const std::uint64_t left = bookSize(bytesLeft());
        if (left >= kNearTheEnd)
            return;
        m_blocks->ExpectLittleMore(static_cast<std::size_t>(left));
        m_endNoted = true;
    }

    // How many entries of a list are reserved before they are read: enough
    // for a usual folder, never so much that a false count costs real memory.
    static constexpr std::uint64_t kMostReserved = 64;

    struct ClassInfo
    {
        bool seen = false;
        bool tracked = false;
    };

    void readHeader()
    {
        std::string signature;
        try {
            m_tokens.string(signature, kSignature.size());
        } catch (const InputError&) {
            throw;
        } catch (const DataFileError&) {
            fail(kInvalidSignature);
        }
        if (signature != kSignature)
            fail(kInvalidSignature);
        const std::uint64_t version = m_tokens.unsignedNumber();
        if (version > kLibraryVersion)
            fail(kUnsupportedVersion);
        m_hasItemVersion = version > kLastVersionWithoutItemVersion;
    }

    // A class's tracking flag and version stand at its first occurrence only.
    void readClassInfo(ClassKind kind)
    {
        ClassInfo& info = m_classes[kind];
        if (info.seen)
            return;
        info.seen = true;
        const std::int64_t tracking = m_tokens.number();
        if (tracking != 0 && tracking != 1)
            fail(kStreamError);
        info.tracked = tracking == 1;
        if (m_tokens.unsignedNumber() > 0)
            fail(kUnsupportedClassVersion);
    }

    // Objects of a tracked class carry the next object id. An id that refers
    // back to an object already read would put one record in two lists, and
    // a gap means a lost object: both are damage.
    void readObjectId(ClassKind kind)
    {
        if (!m_classes[kind].tracked)
            return;
        if (m_tokens.unsignedNumber() != m_nextObjectId)
            fail(kStreamError);
        ++m_nextObjectId;
    }

    void beginObject(ClassKind kind)
    {
        readClassInfo(kind);
        readObjectId(kind);
    }

    // A list entry starts with its class id; -1 (an empty entry) or the id of
    // any other class is damage.
    void beginEntry(ClassKind kind)
    {
        if (m_tokens.number() != kind)
            fail(kStreamError);
        beginObject(kind);
    }

    template <class List>
    std::uint64_t beginCollection(ClassKind kind, List& list)
    {
        beginObject(kind);
        const std::uint64_t count = m_tokens.unsignedNumber();
        if (m_hasItemVersion)
            m_tokens.unsignedNumber();
        list.reserve(static_cast<std::size_t>(std::min(count, kMostReserved)));
        return count;
    }

    template <class Record, class Allocator>
    Record* newEntry(ClassKind kind, std::vector<Record*, Allocator>& list)
    {
        beginEntry(kind);
        // Nothing to free if the list cannot take it: it holds no memory yet.
        auto* record = m_blocks->Make<Record>();
        list.push_back(record);
        return record;
    }

    void readFolderTree(URLFOLDER_LIST& roots)
    {
        struct OpenList
        {
            URLFOLDER_LIST* list;
            std::uint64_t left;
            URLFOLDER_T* owner; // null for the root list
        };
        std::vector<OpenList> open;
        open.push_back({&roots, beginCollection(kFolderListClass, roots), nullptr});
        while (!open.empty()) {
            OpenList& top = open.back();
            if (top.left == 0) {
                // A folder's items follow its sub-folders.
                URLFOLDER_T* owner = top.owner;
                open.pop_back();
                if (owner)
                    readItems(owner->lstItems);
                continue;
            }
            --top.left;
            noteTheEnd();
            noteProgress();
            URLFOLDER_T* folder = newEntry(kFolderClass, *top.list);
            folder->strName = m_tokens.text(*m_blocks);
            const std::uint64_t count = beginCollection(kFolderListClass, folder->lstFolders);
            open.push_back({&folder->lstFolders, count, folder});
        }
    }

    void readItems(URLITEM_LIST& items)
    {
        for (std::uint64_t left = beginCollection(kItemListClass, items); left > 0; --left) {
            noteProgress();
            URLITEM_T* item = newEntry(kItemClass, items);
            item->strTitle = m_tokens.text(*m_blocks);
            item->strAddress = m_tokens.text(*m_blocks);
            item->strRemark = m_tokens.text(*m_blocks);
        }
    }

    Tokenizer m_tokens;
    BookBlocks* m_blocks = nullptr;
    std::uint64_t m_expectedSize = 0; // the file's size, or 0
    bool m_endNoted = false;
    PagesAhead* m_pagesAhead = nullptr; // for a large read
    std::array<ClassInfo, kClassCount> m_classes {};
    std::uint64_t m_nextObjectId = 0;
    bool m_hasItemVersion = true;
};

BookPtr readBook(RawInput& input)
{
    ArchiveText text(input);
    return BookParser(text).parse(input.expectedSize());
}

// Opens `path` for reading when it names a regular file: a device or pipe
// could stream forever. The open does not wait (a FIFO would block it until a
// writer came), and the kind is taken from the open handle. Answers the
// descriptor; throws InputError saying why there is none.
int openRegularFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw InputError(errno);
    struct stat status
    { };
    int error = 0;
    if (::fstat(fd, &status) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) // reads wait for the disk again
        error = errno;
    else if (S_ISDIR(status.st_mode))
        error = EISDIR;
    else if (S_ISREG(status.st_mode))
        return fd;
    ::close(fd);
    if (error != 0)
        throw InputError(error);
    throw InputError("Not a regular file");
}

} // namespace

BookPtr ReadDataFile(const QString& path)
{
    FileInput input(openRegularFile(path));
    return readBook(input);
}

BookPtr ReadDataFileBytes(std::string_view bytes, std::size_t pieceSize)
{
    MemoryInput input(bytes, pieceSize);
    return readBook(input);
}

QString DataFileReadErrorText(const QString& path, const DataFileError& error)
{
    return QStringLiteral("Cannot read the data file \"%1\":\n%2").arg(path, QString::fromUtf8(error.what()));
}
