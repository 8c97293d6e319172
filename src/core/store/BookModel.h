// The book's records: root folders, sub-folders and URL items, and their freeing.
#pragma once

#include "core/store/BookBlocks.h"
#include "core/store/BookText.h"

#include <cstddef>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

// The book: root folders, each holding sub-folders and URL items to any depth.
// Texts hold text in the system's ANSI code page (see platform/CodePage.h).
// Lists own the records they point to, in the order the entries were added or
// read; views sort what they show and never reorder a list. A record's
// destructor releases only its own texts and list cells: folders and items
// are freed by FreeFolderContents/FreeFolders, or by the book's editor
// (store/BookEditor.h), which makes every change to an open book.
//
// Records are made with new, or by the data file's reader in the blocks of
// the book it reads (store/BookBlocks.h). Either kind is freed with delete:
// for a record in blocks that runs its destructor only, and the memory goes
// with the blocks, as do the cells of the lists it reads. So the blocks of a
// book must outlive every record and list of it: the book frees its folders
// before its blocks, and records taken into another book take the blocks
// along.

struct URLITEM_T;
struct URLFOLDER_T;

using URLFOLDER_LIST = std::vector<URLFOLDER_T*, BookListAllocator<URLFOLDER_T*>>;
using URLITEM_LIST = std::vector<URLITEM_T*, BookListAllocator<URLITEM_T*>>;

struct URLITEM_T
{
    BookText strTitle;
    BookText strAddress;
    BookText strRemark;

    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;
    static void operator delete(URLITEM_T* item, std::destroying_delete_t) noexcept;
};

struct URLFOLDER_T
{
    BookText strName;
    URLFOLDER_LIST lstFolders;
    URLITEM_LIST lstItems;

    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;
    static void operator delete(URLFOLDER_T* folder, std::destroying_delete_t) noexcept;
};

struct URLBOOK_T
{
    // Where the records, texts and list cells read from a data file live;
    // first, so that it goes last.
    BookBlocks blocks;
    std::string strPwdHash;
    URLFOLDER_LIST lstFolders;
};

// Adds the number of folders below `folder` (at every depth, the folder itself
// not counted) to nFolders and the number of URL items in its whole subtree to
// nItems. The counters are never reset.
void CountFolderContents(const URLFOLDER_T* folder, int& nFolders, int& nItems);

// Every folder of the book, at any depth.
std::unordered_set<const URLFOLDER_T*> FoldersOf(const URLBOOK_T& book);

// Appends the folder's own URL items, in list order; sub-folders are not visited.
void CollectURLItems(URLITEM_LIST& list, const URLFOLDER_T* folder);

// Frees everything below `folder` but not the folder itself, and empties its
// two lists, their cells freed too.
void FreeFolderContents(URLFOLDER_T* folder);

// Frees every root folder of the book with all its contents and empties the
// root list, its cells freed too: the book's blocks may go next.
void FreeFolders(URLBOOK_T& book);
