// The text of a book's record: a compact string that owns its bytes or lives in the book's blocks.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// Six bytes wide where user-space addresses fit in 48 bits (Linux on x86-64
// and aarch64, unless a program asks mmap for higher ones), so a URL item of
// three texts takes 18 bytes when a book holds a million of them; one pointer
// wide elsewhere. The address leads to a header (the size, and whether the
// bytes are owned) followed by the bytes. A text made from other text owns a
// copy on the heap; a text read from a data file lives in the blocks of its
// book (store/BookBlocks.h) and is never freed alone. Copies always own their
// bytes, so a copy outlives the book it came from; a move takes the text as
// it is. Reads go through std::string_view, and a std::string is made where
// one is asked for.
class BookText
{
public:
    BookText() noexcept
        : m_header(pack(kEmpty))
    { }
    BookText(const char* text);
    BookText(std::string_view text);
    BookText(const std::string& text);
    BookText(const BookText& other);
    BookText(BookText&& other) noexcept
        : m_header(other.m_header)
    {
        other.m_header = pack(kEmpty);
    }
    BookText& operator=(const BookText& other);
    BookText& operator=(BookText&& other) noexcept
    {
        std::swap(m_header, other.m_header);
        return *this;
    }
    ~BookText()
    {
        if (owned())
            freeOwned();
    }

    const char* data() const noexcept { return std::string_view(*this).data(); }
    std::size_t size() const noexcept { return std::string_view(*this).size(); }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return begin() + size(); }

    // The bytes and their size, with one look at the header.
    operator std::string_view() const noexcept
    {
        const char* const at = header();
        if (!isLong(at))
            return {at + 1, static_cast<std::size_t>(static_cast<unsigned char>(at[0]) >> 1)};
        return {at + kLongHeader, longSize(at)};
    }
    operator std::string() const { return std::string(std::string_view(*this)); }

    // Asks for the text's first bytes to be brought into the cache, so that
    // a walk over many texts need not wait for each in turn.
    void Prefetch() const noexcept { __builtin_prefetch(header()); }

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

    // The bytes a text of `size` bytes takes in a block, header included.
    static std::size_t StoredSize(std::size_t size) noexcept;
    // Writes a text's header and bytes to `at` (StoredSize bytes), to stay
    // there for as long as the text is used, and answers that text.
    static BookText StoreAt(char* at, std::string_view text) noexcept;

private:
    // The header: one byte for a text of up to kLongestShort bytes, its size
    // shifted left by one and the owned flag in the lowest bit. A longer text
    // has kLongMark (with the owned flag) and then its size in eight bytes.
    static constexpr std::size_t kLongestShort = 126;
    static constexpr unsigned char kLongMark = 0xFE;
    static constexpr unsigned char kOwnedBit = 1;
    static constexpr std::size_t kLongHeader = 1 + sizeof(std::size_t);
    static constexpr char kEmpty[1] = {0};

    static bool isLong(const char* header) noexcept
    {
        return (static_cast<unsigned char>(header[0]) & kLongMark) == kLongMark;
    }
    static std::size_t longSize(const char* header) noexcept;
    static std::size_t headerSize(std::size_t size) noexcept
    {
        return size <= kLongestShort ? 1 : kLongHeader;
    }
    static void writeHeader(char* at, std::size_t size, bool owned) noexcept;
    static const char* ownedCopy(std::string_view text);

    // The address kept in 16-bit words, lowest first: three where the upper
    // 16 bits of a user-space address are always clear, all of them elsewhere.
#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
    static constexpr std::size_t kAddressWords = 3;
#else
    static constexpr std::size_t kAddressWords = sizeof(std::uintptr_t) / 2;
#endif
    using Address = std::array<std::uint16_t, kAddressWords>;

    explicit BookText(const char* header, int) noexcept
        : m_header(pack(header))
    { }

    static Address pack(const char* header) noexcept
    {
        auto address = reinterpret_cast<std::uintptr_t>(header);
        Address words {};
        for (std::uint16_t& word : words) {
            word = static_cast<std::uint16_t>(address);
            address >>= 16;
        }
        assert(address == 0 && "a text's address must fit in 48 bits");
        return words;
    }
    static const char* unpack(const Address& words) noexcept
    {
        std::uintptr_t address = 0;
        for (std::size_t i = kAddressWords; i-- > 0;)
            address = (address << 16) | words[i];
        return reinterpret_cast<const char*>(address);
    }

    const char* header() const noexcept
    {
        return unpack(m_header);
    }
    bool owned() const noexcept
    {
        return (static_cast<unsigned char>(header()[0]) & kOwnedBit) != 0;
    }
    void freeOwned() noexcept;

    Address m_header;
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
