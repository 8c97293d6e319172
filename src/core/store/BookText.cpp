// The text of a book's record: its header, and owned copies on the heap.
#include "core/store/BookText.h"

#include <cstring>

std::size_t BookText::longSize(const char* header) noexcept
{
    std::size_t size = 0;
    std::memcpy(&size, header + 1, sizeof size);
    return size;
}

void BookText::writeHeader(char* at, std::size_t size, bool owned) noexcept
{
    const unsigned char flag = owned ? kOwnedBit : 0;
    if (size <= kLongestShort) {
        at[0] = static_cast<char>((size << 1) | flag);
        return;
    }
    at[0] = static_cast<char>(kLongMark | flag);
    std::memcpy(at + 1, &size, sizeof size);
}

// A heap copy of `text`, header first.
const char* BookText::ownedCopy(std::string_view text)
{
    if (text.empty())
        return kEmpty;
    const std::size_t header = headerSize(text.size());
    char* copy = new char[header + text.size()];
    writeHeader(copy, text.size(), true);
    std::memcpy(copy + header, text.data(), text.size());
    return copy;
}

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

BookText& BookText::operator=(const BookText& other)
{
    if (this != &other)
        *this = BookText(other);
    return *this;
}

void BookText::freeOwned() noexcept
{
    delete[] header();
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
