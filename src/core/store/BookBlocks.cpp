// Large blocks of scratch memory: mapping them on huge pages.
#include "core/store/BookBlocks.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kPage = std::size_t(4) << 10;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Blocks double from the first size up to the largest.
constexpr std::size_t kFirstBlock = std::size_t(64) << 10;
constexpr std::size_t kLargestBlock = std::size_t(32) << 20;

std::size_t roundUp(std::size_t size, std::size_t unit)
{
    return (size + unit - 1) / unit * unit;
}

// Fresh memory of `size` bytes (a multiple of the page). From the size of a
// huge page up, it is aligned to huge pages and asks for them.
char* mapBlock(std::size_t size)
{
    const bool huge = size >= kHugePage;
    const std::size_t slack = huge ? kHugePage : 0;
    void* mapped = ::mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    auto* begin = static_cast<char*>(mapped);
    if (huge) {
        char* aligned = begin + (kHugePage - reinterpret_cast<std::uintptr_t>(begin) % kHugePage) % kHugePage;
        if (aligned > begin)
            ::munmap(begin, static_cast<std::size_t>(aligned - begin));
        const std::size_t tail = slack - static_cast<std::size_t>(aligned - begin);
        if (tail > 0)
            ::munmap(aligned + size, tail);
        begin = aligned;
        ::madvise(begin, size, MADV_HUGEPAGE); // only advice: without it the pages are small
    }
    return begin;
}

} // namespace

BookBlocks::~BookBlocks()
{
    for (const Block& block : m_blocks)
        ::munmap(block.begin, block.size);
}

void* BookBlocks::Allocate(std::size_t size, std::size_t alignment)
{
    const auto at = (reinterpret_cast<std::uintptr_t>(m_next) + alignment - 1) & ~(alignment - 1);
    if (m_next != nullptr && at + size <= reinterpret_cast<std::uintptr_t>(m_end)) {
        m_next = reinterpret_cast<char*>(at + size);
        return reinterpret_cast<void*>(at);
    }
    const std::size_t wanted = std::max(size + alignment, std::clamp(m_total, kFirstBlock, kLargestBlock));
    const std::size_t blockSize = roundUp(wanted, wanted >= kHugePage ? kHugePage : kPage);
    m_blocks.reserve(m_blocks.size() + 1);
    char* begin = mapBlock(blockSize);
    m_blocks.push_back({begin, blockSize});
    m_total += blockSize;
    m_next = begin;
    m_end = begin + blockSize;
    return Allocate(size, alignment);
}
