// The text of a book's record: its header, and owned copies on the heap.
#include "core/store/BookText.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace {

// The header: one byte for a text of up to kLongestShort bytes, its size
// shifted left by one and the owned flag in the lowest bit. A longer text has
// kLongMark (with the owned flag) and then its size in eight bytes.
constexpr std::size_t kLongestShort = 126;
constexpr unsigned char kLongMark = 0xFE;
constexpr unsigned char kOwnedBit = 1;
constexpr std::size_t kLongHeader = 1 + sizeof(std::size_t);

constexpr char kEmpty[1] = {0};

std::size_t headerSize(std::size_t size)
{
    return size <= kLongestShort ? 1 : kLongHeader;
}

void writeHeader(char* at, std::size_t size, bool owned)
{
    const unsigned char flag = owned ? kOwnedBit : 0;
    if (size <= kLongestShort) {
        at[0] = static_cast<char>((size << 1) | flag);
        return;
    }
    at[0] = static_cast<char>(kLongMark | flag);
    std::memcpy(at + 1, &size, sizeof size);
}

bool isLong(const char* header)
{
    return (static_cast<unsigned char>(header[0]) & kLongMark) == kLongMark;
}

// A heap copy of `text`, header first.
const char* ownedCopy(std::string_view text)
{
    if (text.empty())
        return kEmpty;
    const std::size_t header = headerSize(text.size());
    char* copy = new char[header + text.size()];
    writeHeader(copy, text.size(), true);
    std::memcpy(copy + header, text.data(), text.size());
    return copy;
}

} // namespace

BookText::Address BookText::pack(const char* header) noexcept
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

BookText::BookText() noexcept
    : m_header(pack(kEmpty))
{ }

BookText::BookText(const char* text)
    : BookText(std::string_view(text))
{ }

BookText::BookText(std::string_view text)
    : m_header(pack(ownedCopy(text)))
{ }

BookText::BookText(const std::string& text)
    : BookText(std::string_view(text))
{ }

BookText::BookText(const BookText& other)
    : m_header(pack(ownedCopy(other)))
{ }

BookText::BookText(BookText&& other) noexcept
    : m_header(std::exchange(other.m_header, pack(kEmpty)))
{ }

BookText& BookText::operator=(const BookText& other)
{
    if (this != &other)
        *this = BookText(other);
    return *this;
}

BookText& BookText::operator=(BookText&& other) noexcept
{
    std::swap(m_header, other.m_header);
    return *this;
}

BookText::~BookText()
{
    if (owned())
        delete[] header();
}

bool BookText::owned() const noexcept
{
    return (static_cast<unsigned char>(header()[0]) & kOwnedBit) != 0;
}

BookText::operator std::string_view() const noexcept
{
    const char* const at = header();
    if (!isLong(at))
        return {at + 1, static_cast<std::size_t>(static_cast<unsigned char>(at[0]) >> 1)};
    std::size_t size = 0;
    std::memcpy(&size, at + 1, sizeof size);
    return {at + kLongHeader, size};
}

std::size_t BookText::StoredSize(std::size_t size) noexcept
{
    return headerSize(size) + size;
}

BookText BookText::StoreAt(char* at, std::string_view text) noexcept
{
    if (text.empty())
        return BookText();
    writeHeader(at, text.size(), false);
    std::memcpy(at + headerSize(text.size()), text.data(), text.size());
    return BookText(at, 0);
}
