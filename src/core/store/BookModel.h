// The book's records: root folders, sub-folders and URL items, and their freeing.
#pragma once

#include "core/store/BookText.h"

#include <string>
#include <unordered_set>
#include <vector>

// The book: root folders, each holding sub-folders and URL items to any depth.
// Texts hold text in the system's ANSI code page (see platform/CodePage.h).
//
// One rule of ownership: every folder and URL item is made with new, on its
// own, and freed with delete; each text owns its bytes, alone on the heap or
// among the texts a read or an import made together in a block, which goes
// back when the last of them goes (store/BookText.h).
// A list owns the records it points to, in the order the entries were added
// or read; views sort what they show and never reorder a list. A record's
// destructor frees only its own texts and lists, never the records they point
// to: folders and items are freed by FreeFolderContents/FreeFolders, or by the
// book's editor (store/BookEditor.h), which makes every change to an open
// book. So a record passes from one book to another by moving its pointer,
// and its memory goes back to the allocator as soon as it is deleted.

struct URLITEM_T;
struct URLFOLDER_T;

using URLFOLDER_LIST = std::vector<URLFOLDER_T*>;
using URLITEM_LIST = std::vector<URLITEM_T*>;

struct URLITEM_T
{
    BookText strTitle;
    BookText strAddress;
    BookText strRemark;
};

struct URLFOLDER_T
{
    BookText strName;
    URLFOLDER_LIST lstFolders;
    URLITEM_LIST lstItems;
};

struct URLBOOK_T
{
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
// two lists.
void FreeFolderContents(URLFOLDER_T* folder);

// Frees every root folder of the book with all its contents and empties the
// root list.
void FreeFolders(URLBOOK_T& book);
