// Where the readers of other programs' bookmarks make the folders, items and texts they read.
#pragma once

#include "core/store/BookModel.h"

#include <QtGlobal>

#include <algorithm>
#include <string>
#include <string_view>

// An import of a hundred thousand bookmarks makes as many records and twice
// as many texts; made one by one on the heap, their allocations and the first
// touch of their memory were most of the import. Given blocks
// (store/BookBlocks.h), a reader makes them there, one after another, and the
// book that receives them must adopt those blocks (BookEditor::AdoptBlocks)
// before they go. Without blocks they are made with new, for a caller that
// keeps them on its own. Either kind is freed with delete (store/BookModel.h).
class ImportedRecords
{
public:
    explicit ImportedRecords(BookBlocks* blocks) noexcept
        : m_blocks(blocks)
    { }

    // About `bytes` of records and texts are coming (a file's size will
    // do): they are given room at once, up to a bound.
    void Expect(qint64 bytes)
    {
        if (m_blocks && bytes > 0)
            m_blocks->Reserve(OnLargePages(static_cast<std::size_t>(std::min(bytes, kMostExpected))));
    }

    URLFOLDER_T* Folder() { return m_blocks ? m_blocks->Make<URLFOLDER_T>() : new URLFOLDER_T; }
    URLITEM_T* Item() { return m_blocks ? m_blocks->Make<URLITEM_T>() : new URLITEM_T; }

    // `text`, already in the system code page.
    BookText Text(std::string_view text) { return m_blocks ? m_blocks->Text(text) : BookText(text); }
    // Text held as valid UTF-8 (a leading U+FEFF a character of it) in the
    // system code page, as Utf8TextToAnsi gives it.
    BookText Utf8Text(std::string_view utf8);

private:
    // Room for `bytes`, made one large page at least when they come near
    // one: blocks that large lie on large pages (store/BookBlocks.h), and the
    // first touch of a page costs about the same whatever its size, so a
    // large page touched once is cheaper than a few hundred small ones.
    static std::size_t OnLargePages(std::size_t bytes)
    {
        return bytes >= kLargePage / 8 ? std::max(bytes, kLargePage) : bytes;
    }

    static constexpr qint64 kMostExpected = qint64(64) << 20;
    static constexpr std::size_t kLargePage = std::size_t(2) << 20;

    BookBlocks* m_blocks;
};
