// Large blocks of memory that hold the records and texts of a book read from a data file.
#pragma once

#include "core/store/BookText.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

// A book read from a data file holds a million small records and texts. Made
// one by one on the heap, their allocations and the first touch of their
// memory were most of the read; here they are placed one after another in
// blocks that grow with the book, the large ones on huge pages where the
// system offers them. Records gather in runs of their own between the texts,
// so that no record waits for alignment after a text of odd length (3.5 MiB
// in a read of a million items). Nothing placed here is freed alone: a record
// deleted from the book has its destructor run (store/BookModel.h), and the
// memory goes when the blocks go, with the book that owns them. Whoever takes
// records out of one book into another takes the blocks over too (Adopt).
class BookBlocks
{
public:
    BookBlocks() noexcept = default;
    BookBlocks(BookBlocks&& other) noexcept;
    BookBlocks& operator=(BookBlocks&& other) noexcept;
    ~BookBlocks();

    // A value-initialised T that lives in the blocks.
    template <class T>
    T* Make()
    {
        return ::new (AllocateRecord(sizeof(T), alignof(T))) T();
    }

    // `count` value-initialised T that live in the blocks, one after another.
    // Large scratch arrays take this way for its huge pages.
    template <class T>
    T* MakeArray(std::size_t count)
    {
        auto* first = static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
        std::uninitialized_value_construct_n(first, count);
        return first;
    }

    // A copy of `text` that lives in the blocks.
    BookText Text(std::string_view text)
    {
        if (text.empty())
            return BookText();
        return BookText::StoreAt(static_cast<char*>(Allocate(BookText::StoredSize(text.size()), 1)), text);
    }

    // Makes room for at least `size` more bytes at once, for a caller that
    // knows how much is coming: a large room lies on huge pages from its
    // start. Untouched room takes no memory.
    void Reserve(std::size_t size);

    // No more than `size` more bytes are coming, less than a huge page: room
    // past the huge page in use is then taken in small pages, so that the
    // book's last huge page is not touched whole for a few bytes.
    void ExpectLittleMore(std::size_t size) noexcept;

    // The room of the block being filled that is still free: its bytes are
    // handed out from the first on.
    std::pair<char*, char*> FreeRoom() const noexcept { return {m_next, m_end}; }

    // Takes over every block of `other`, which is left empty.
    void Adopt(BookBlocks& other);

    // Frees every block.
    void Release() noexcept;

    // Whether `address` lies in a block of any book.
    static bool Holds(const void* address) noexcept;

    // While one stands, the cells of the book's lists made on this thread
    // (see BookListAllocator) lie in `blocks`: a read makes its lists so.
    class ListCellsScope
    {
    public:
        explicit ListCellsScope(BookBlocks& blocks) noexcept;
        ListCellsScope(const ListCellsScope&) = delete;
        ListCellsScope& operator=(const ListCellsScope&) = delete;
        ~ListCellsScope();

    private:
        BookBlocks* m_outer;
    };

    // Room for `size` bytes of list cells: in the blocks of the innermost
    // ListCellsScope, or on the heap.
    static void* AllocateListCells(std::size_t size, std::size_t alignment);
    // Frees cells from the heap; cells in blocks go with their blocks.
    static void FreeListCells(void* cells) noexcept;

private:
    struct Block
    {
        char* begin;
        std::size_t size;
    };

    // The next `size` bytes at `alignment` in [next, end), or null when they
    // do not fit there.
    static void* Bump(char*& next, const char* end, std::size_t size, std::size_t alignment) noexcept
    {
        const auto at = (reinterpret_cast<std::uintptr_t>(next) + alignment - 1) & ~(alignment - 1);
        if (next == nullptr || at + size > reinterpret_cast<std::uintptr_t>(end))
            return nullptr;
        next = reinterpret_cast<char*>(at + size);
        return reinterpret_cast<void*>(at);
    }

    void* Allocate(std::size_t size, std::size_t alignment)
    {
        void* at = Bump(m_next, m_end, size, alignment);
        return at != nullptr ? at : AllocateInNewBlock(size, alignment);
    }

    void* AllocateInNewBlock(std::size_t size, std::size_t alignment);
    void MapNewBlock(std::size_t wanted);

    void* AllocateRecord(std::size_t size, std::size_t alignment)
    {
        void* at = Bump(m_nextRecord, m_recordsEnd, size, alignment);
        return at != nullptr ? at : AllocateRecordInNewRun(size, alignment);
    }

    void* AllocateRecordInNewRun(std::size_t size, std::size_t alignment);

    // Forgets where the next text and record would go.
    void ForgetFreeSpace() noexcept;

    std::vector<Block> m_blocks;
    std::size_t m_total = 0;
    char* m_next = nullptr;
    char* m_end = nullptr;
    // The run that records are placed in.
    char* m_nextRecord = nullptr;
    char* m_recordsEnd = nullptr;
};

// The allocator of a book's lists. The cells of a list read from a data file
// lie in the book's blocks, next to its records, without a heap chunk each;
// a list that grows later, or any other, takes its cells from the heap.
template <class T>
struct BookListAllocator
{
    using value_type = T;

    BookListAllocator() noexcept = default;
    template <class U>
    BookListAllocator(const BookListAllocator<U>&) noexcept
    { }

    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(BookBlocks::AllocateListCells(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* cells, std::size_t) noexcept { BookBlocks::FreeListCells(cells); }

    friend bool operator==(const BookListAllocator&, const BookListAllocator&) noexcept { return true; }
};
