// The text of a book's record: its header, heap copies, and the blocks of texts made together.
#include "core/store/BookText.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

// Every block is this large and aligned to its size, so a text finds its
// block's header from its own address.
constexpr std::size_t kBlockSize = std::size_t(2) << 20;

struct BlockHeader
{
    // The texts in the block. While the block is filled its filler holds
    // kFilling instead of counting each text it places: a text that goes
    // meanwhile cannot take the count to 0, and the filler gives back
    // kFilling less the texts it placed when it moves on.
    std::atomic<std::size_t> holders;
};

// More than the texts a block can hold (each takes two bytes at least).
constexpr std::size_t kFilling = kBlockSize;

constexpr std::size_t kFirstText = sizeof(BlockHeader);

// A fresh block, aligned to its size; on huge pages when asked (only advice:
// without it the pages are small).
char* mapBlock(bool hugePages)
{
    void* mapped
        = ::mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    auto* begin = static_cast<char*>(mapped);
    const std::size_t before
        = (kBlockSize - reinterpret_cast<std::uintptr_t>(begin) % kBlockSize) % kBlockSize;
    if (before > 0)
        ::munmap(begin, before);
    ::munmap(begin + before + kBlockSize, kBlockSize - before);
    char* block = begin + before;
    if (hugePages)
        ::madvise(block, kBlockSize, MADV_HUGEPAGE);
    new (block) BlockHeader {kFilling};
    return block;
}

BlockHeader& headerOf(const char* block)
{
    return *std::launder(reinterpret_cast<BlockHeader*>(const_cast<char*>(block)));
}

// Lets go of `count` holds on `block`: the last unmaps it.
void letGo(const char* block, std::size_t count) noexcept
{
    if (headerOf(block).holders.fetch_sub(count, std::memory_order_acq_rel) == count)
        ::munmap(const_cast<char*>(block), kBlockSize);
}

const char* blockOf(const char* stored) noexcept
{
    return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(stored) & ~(kBlockSize - 1));
}

} // namespace

std::size_t BookText::longSize(const char* header) noexcept
{
    std::size_t size = 0;
    std::memcpy(&size, header + 1, sizeof size);
    return size;
}

void BookText::store(char* at, std::string_view text, bool shared) noexcept
{
    const unsigned char flag = shared ? kSharedBit : 0;
    const std::size_t size = text.size();
    if (size <= kLongestShort) {
        at[0] = static_cast<char>((size << 1) | flag);
    } else {
        at[0] = static_cast<char>(kLongMark | flag);
        std::memcpy(at + 1, &size, sizeof size);
    }
    std::memcpy(at + headerSize(size), text.data(), size);
}

const char* BookText::heapCopy(std::string_view text)
{
    if (text.empty())
        return nullptr;
    char* copy = new char[headerSize(text.size()) + text.size()];
    store(copy, text, false);
    return copy;
}

BookText::BookText(const char* text)
    : BookText(std::string_view(text))
{ }

BookText::BookText(std::string_view text)
    : m_stored(heapCopy(text))
{ }

BookText::BookText(const std::string& text)
    : BookText(std::string_view(text))
{ }

BookText::BookText(const BookText& other)
    : m_stored(heapCopy(other))
{ }

BookText& BookText::operator=(const BookText& other)
{
    if (this != &other)
        *this = BookText(other);
    return *this;
}

void BookText::release() noexcept
{
    if ((static_cast<unsigned char>(m_stored[0]) & kSharedBit) != 0)
        letGo(blockOf(m_stored), 1);
    else
        delete[] m_stored;
}

BookTextBlocks::~BookTextBlocks()
{
    finishBlock();
}

BookText BookTextBlocks::Text(std::string_view text)
{
    if (text.empty())
        return BookText();
    const std::size_t stored = BookText::headerSize(text.size()) + text.size();
    if (stored > kBlockSize - kFirstText)
        return BookText(text);
    if (m_block == nullptr || static_cast<std::size_t>(m_end - m_next) < stored)
        startBlock();
    char* const at = m_next;
    BookText::store(at, text, true);
    m_next += stored;
    ++m_placed;
    return BookText(at, 0);
}

void BookTextBlocks::startBlock()
{
    char* const block = mapBlock(m_blocks > 0);
    finishBlock();
    m_block = block;
    m_next = block + kFirstText;
    m_end = block + kBlockSize;
    m_placed = 0;
    ++m_blocks;
}

void BookTextBlocks::finishBlock() noexcept
{
    if (m_block != nullptr)
        letGo(m_block, kFilling - m_placed);
    m_block = nullptr;
}
