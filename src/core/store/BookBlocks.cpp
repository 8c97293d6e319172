// Large blocks of memory for a book's records and texts: mapping, huge pages, and which addresses they hold.
#include "core/store/BookBlocks.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <utility>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr std::size_t kPage = std::size_t(4) << 10;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Blocks double with the book from the first size up to the largest, so a
// small book takes little and a large one few blocks.
constexpr std::size_t kFirstBlock = std::size_t(64) << 10;
constexpr std::size_t kLargestBlock = std::size_t(32) << 20;
// Records are taken from the blocks a run of this size at a time: a page
// holds 170 URL items, and a book's last run wastes less than a page.
constexpr std::size_t kRecordRun = kPage;

std::size_t roundUp(std::size_t size, std::size_t unit)
{
    return (size + unit - 1) / unit * unit;
}

// Every live block of every book, by address, so that a record can tell
// whether it was placed in one.
class BlockRegistry
{
public:
    void add(const char* begin, std::size_t size)
    {
        const std::lock_guard lock(m_mutex);
        m_blocks.emplace(begin, begin + size);
#ifdef __SANITIZE_ADDRESS__
        // Records here hold heap memory: the leak checker must see them.
        __lsan_register_root_region(begin, size);
#endif
    }

    void remove(const char* begin)
    {
        const std::lock_guard lock(m_mutex);
        const auto block = m_blocks.find(begin);
        if (block == m_blocks.end())
            return;
#ifdef __SANITIZE_ADDRESS__
        __lsan_unregister_root_region(begin, static_cast<std::size_t>(block->second - begin));
#endif
        m_blocks.erase(block);
    }

    bool holds(const char* address)
    {
        const std::lock_guard lock(m_mutex);
        auto after = m_blocks.upper_bound(address);
        if (after == m_blocks.begin())
            return false;
        const auto& [begin, end] = *std::prev(after);
        return address >= begin && address < end;
    }

private:
    std::mutex m_mutex;
    std::map<const char*, const char*, std::less<>> m_blocks;
};

// The blocks that lists made on this thread take their cells from.
thread_local BookBlocks* t_listBlocks = nullptr;

// Never destroyed: a book held in a static may be freed after it would be.
BlockRegistry& registry()
{
    static auto* blocks = new BlockRegistry;
    return *blocks;
}

// Fresh memory of `size` bytes (a multiple of the page). From the size of a
// huge page up, it is aligned to huge pages and asks for them: the first
// touch of memory is what a read pays for most, and a huge page is touched
// once instead of 512 times.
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

BookBlocks::BookBlocks(BookBlocks&& other) noexcept
    : m_blocks(std::exchange(other.m_blocks, {}))
    , m_total(std::exchange(other.m_total, 0))
    , m_next(other.m_next)
    , m_end(other.m_end)
    , m_nextRecord(other.m_nextRecord)
    , m_recordsEnd(other.m_recordsEnd)
{
    other.ForgetFreeSpace();
}

BookBlocks& BookBlocks::operator=(BookBlocks&& other) noexcept
{
    if (this != &other) {
        Release();
        m_blocks = std::exchange(other.m_blocks, {});
        m_total = std::exchange(other.m_total, 0);
        m_next = other.m_next;
        m_end = other.m_end;
        m_nextRecord = other.m_nextRecord;
        m_recordsEnd = other.m_recordsEnd;
        other.ForgetFreeSpace();
    }
    return *this;
}

BookBlocks::~BookBlocks()
{
    Release();
}

void BookBlocks::Adopt(BookBlocks& other)
{
    if (this == &other)
        return;
    m_blocks.insert(m_blocks.end(), other.m_blocks.begin(), other.m_blocks.end());
    m_total += other.m_total;
    other.m_blocks.clear();
    other.m_total = 0;
    other.ForgetFreeSpace();
}

void BookBlocks::Release() noexcept
{
    for (const Block& block : m_blocks) {
        registry().remove(block.begin);
        ::munmap(block.begin, block.size);
    }
    m_blocks.clear();
    m_total = 0;
    ForgetFreeSpace();
}

void BookBlocks::ForgetFreeSpace() noexcept
{
    m_next = nullptr;
    m_end = nullptr;
    m_nextRecord = nullptr;
    m_recordsEnd = nullptr;
}

bool BookBlocks::Holds(const void* address) noexcept
{
    return registry().holds(static_cast<const char*>(address));
}

BookBlocks::ListCellsScope::ListCellsScope(BookBlocks& blocks) noexcept
    : m_outer(std::exchange(t_listBlocks, &blocks))
{ }

BookBlocks::ListCellsScope::~ListCellsScope()
{
    t_listBlocks = m_outer;
}

void* BookBlocks::AllocateListCells(std::size_t size, std::size_t alignment)
{
    if (t_listBlocks != nullptr)
        return t_listBlocks->Allocate(size, alignment);
    return ::operator new(size);
}

void BookBlocks::FreeListCells(void* cells) noexcept
{
    if (!Holds(cells))
        ::operator delete(cells);
}

void BookBlocks::Reserve(std::size_t size)
{
    if (m_next == nullptr || static_cast<std::size_t>(m_end - m_next) < size)
        MapNewBlock(size);
}

void BookBlocks::ExpectLittleMore(std::size_t size) noexcept
{
    if (m_next == nullptr || size >= kHugePage)
        return;
    auto* const hugePageEnd
        = reinterpret_cast<char*>(roundUp(reinterpret_cast<std::uintptr_t>(m_next), kHugePage));
    if (hugePageEnd < m_end)
        ::madvise(hugePageEnd, static_cast<std::size_t>(m_end - hugePageEnd), MADV_NOHUGEPAGE); // only advice
}

void* BookBlocks::AllocateInNewBlock(std::size_t size, std::size_t alignment)
{
    MapNewBlock(size + alignment);
    return Allocate(size, alignment);
}

// Maps a block of at least `wanted` bytes, in which the next allocations lie.
void BookBlocks::MapNewBlock(std::size_t wanted)
{
    wanted = std::max(wanted, std::clamp(m_total, kFirstBlock, kLargestBlock));
    const std::size_t blockSize = roundUp(wanted, wanted >= kHugePage ? kHugePage : kPage);
    m_blocks.reserve(m_blocks.size() + 1);
    char* begin = mapBlock(blockSize);
    try {
        registry().add(begin, blockSize);
    } catch (...) {
        ::munmap(begin, blockSize);
        throw;
    }
    m_blocks.push_back({begin, blockSize});
    m_total += blockSize;
    m_next = begin;
    m_end = begin + blockSize;
}

void* BookBlocks::AllocateRecordInNewRun(std::size_t size, std::size_t alignment)
{
    const std::size_t run = std::max(size, kRecordRun);
    m_nextRecord = static_cast<char*>(Allocate(run, alignment));
    m_recordsEnd = m_nextRecord + run;
    return AllocateRecord(size, alignment);
}
