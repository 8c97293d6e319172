// The text of a book's record: a string one pointer wide that owns its bytes, alone or in a shared block.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// A book holds millions of texts, most of them short: a std::string would
// take 32 bytes for each. A BookText is one pointer to a small size header
// followed by its bytes, or null when it is empty. The bytes are the text's
// own: on the heap, or in a block of texts made together (BookTextBlocks
// below), which the text keeps alive as long as it lives. A copy copies the
// bytes to the heap; a move takes them along. Reads go through
// std::string_view, and a std::string is made where one is asked for.
class BookText
{
public:
    BookText() noexcept = default;
    BookText(const char* text);
    BookText(std::string_view text);
    BookText(const std::string& text);
    BookText(const BookText& other);
    BookText(BookText&& other) noexcept
        : m_stored(std::exchange(other.m_stored, nullptr))
    { }
    BookText& operator=(const BookText& other);
    BookText& operator=(BookText&& other) noexcept
    {
        std::swap(m_stored, other.m_stored);
        return *this;
    }
    ~BookText()
    {
        if (m_stored != nullptr)
            release();
    }

    const char* data() const noexcept { return std::string_view(*this).data(); }
    std::size_t size() const noexcept { return std::string_view(*this).size(); }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return m_stored == nullptr; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return begin() + size(); }

    // The bytes and their size, with one look at the header.
    operator std::string_view() const noexcept
    {
        if (m_stored == nullptr)
            return {};
        if (!isLong(m_stored))
            return {m_stored + 1, static_cast<std::size_t>(static_cast<unsigned char>(m_stored[0]) >> 1)};
        return {m_stored + kLongHeader, longSize(m_stored)};
    }
    operator std::string() const { return std::string(std::string_view(*this)); }

    // Asks for the text's first bytes to be brought into the cache, so that
    // a walk over many texts need not wait for each in turn.
    void Prefetch() const noexcept { __builtin_prefetch(m_stored); }

    // A text compares by its bytes with another text or anything that reads
    // as a string_view; the template keeps a std::string from turning into a
    // BookText to match the first form.
    friend bool operator==(const BookText& a, const BookText& b) noexcept
    {
        return std::string_view(a) == std::string_view(b);
    }
    friend auto operator<=>(const BookText& a, const BookText& b) noexcept
    {
        return std::string_view(a) <=> std::string_view(b);
    }
    template <class Text>
    requires(
        !std::is_same_v<Text, BookText> && std::is_convertible_v<const Text&, std::string_view>) friend bool
    operator==(const BookText& text, const Text& other) noexcept
    {
        return std::string_view(text) == std::string_view(other);
    }
    template <class Text>
    requires(
        !std::is_same_v<Text, BookText> && std::is_convertible_v<const Text&, std::string_view>) friend auto
    operator<=>(const BookText& text, const Text& other) noexcept
    {
        return std::string_view(text) <=> std::string_view(other);
    }

private:
    friend class BookTextBlocks;

    // The header: one byte for a text of up to kLongestShort bytes, its size
    // shifted left by one and the shared flag (bytes in a block) in the
    // lowest bit. A longer text has kLongMark (with the flag), then its size
    // in eight bytes.
    static constexpr std::size_t kLongestShort = 126;
    static constexpr unsigned char kLongMark = 0xFE;
    static constexpr unsigned char kSharedBit = 1;
    static constexpr std::size_t kLongHeader = 1 + sizeof(std::size_t);

    static bool isLong(const char* header) noexcept
    {
        return (static_cast<unsigned char>(header[0]) & kLongMark) == kLongMark;
    }
    static std::size_t longSize(const char* header) noexcept;
    static std::size_t headerSize(std::size_t size) noexcept
    {
        return size <= kLongestShort ? 1 : kLongHeader;
    }
    // Writes the header and the bytes of `text` to `at`, which has room for
    // headerSize + size bytes.
    static void store(char* at, std::string_view text, bool shared) noexcept;
    static const char* heapCopy(std::string_view text);

    explicit BookText(const char* stored, int) noexcept
        : m_stored(stored)
    { }
    void release() noexcept;

    const char* m_stored = nullptr; // header and bytes; null when empty
};

// Texts made one after another in large blocks, for a reader that makes a
// great many at once (a data file, an import): one heap allocation each
// would cost much of the read's time and an allocator's header per text. A
// block is aligned to its size, so a text finds it from its own address.
// Each block counts the texts in it and goes back to the system when the
// last of them goes, wherever the texts went; the one being filled also
// stays while its BookTextBlocks does. Blocks after the first are asked for
// on huge pages: the first touch of fresh memory is most of the cost of a
// large read, and a huge page is touched once instead of 512 times.
class BookTextBlocks
{
public:
    BookTextBlocks() noexcept = default;
    BookTextBlocks(const BookTextBlocks&) = delete;
    BookTextBlocks& operator=(const BookTextBlocks&) = delete;
    ~BookTextBlocks();

    // A text holding `text`, in the block being filled (a text too long for
    // a block goes on the heap).
    BookText Text(std::string_view text);

private:
    void startBlock();
    void finishBlock() noexcept;

    char* m_block = nullptr; // the block being filled
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::size_t m_placed = 0; // texts placed in it
    int m_blocks = 0; // blocks started so far
};

// Joined with other text as a std::string would be.
inline std::string operator+(std::string left, const BookText& right)
{
    return left.append(std::string_view(right));
}
inline std::string operator+(const BookText& left, std::string_view right)
{
    return std::string(left).append(right);
}
inline std::string operator+(const char* left, const BookText& right)
{
    return std::string(left).append(std::string_view(right));
}
