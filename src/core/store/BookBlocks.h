// Large blocks of scratch memory on huge pages, freed all together.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Arrays that live as long as their BookBlocks, for a search over a whole
// book: the first touch of fresh memory costs more than the work done in it,
// and a huge page is touched once instead of 512 times.
class BookBlocks
{
public:
    BookBlocks() noexcept = default;
    BookBlocks(const BookBlocks&) = delete;
    BookBlocks& operator=(const BookBlocks&) = delete;
    ~BookBlocks();

    // `count` value-initialised T, one after another.
    template <class T>
    T* MakeArray(std::size_t count)
    {
        static_assert(std::is_trivially_destructible_v<T>, "nothing here is destroyed");
        auto* first = static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
        std::uninitialized_value_construct_n(first, count);
        return first;
    }

private:
    struct Block
    {
        char* begin;
        std::size_t size;
    };

    void* Allocate(std::size_t size, std::size_t alignment);

    std::vector<Block> m_blocks;
    std::size_t m_total = 0;
    char* m_next = nullptr;
    char* m_end = nullptr;
};
