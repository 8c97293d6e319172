// Counting, collecting and freeing the book's records, walked without recursion.
#include "core/store/BookModel.h"

// The walks below keep their own stack instead of recursing, so a book nested
// arbitrarily deep cannot overflow the call stack.

void CountFolderContents(const URLFOLDER_T* folder, int& nFolders, int& nItems)
{
    // Each folder adds the sizes of its own lists, so the starting folder is not counted. For
    // example, a folder holding 2 sub-folders, each with 1 item, adds 2 to nFolders and 2 to
    // nItems.
    std::vector<const URLFOLDER_T*> pending {folder};
    while (!pending.empty()) {
        const URLFOLDER_T* current = pending.back();
        pending.pop_back();
        nFolders += static_cast<int>(current->lstFolders.size());
        nItems += static_cast<int>(current->lstItems.size());
        pending.insert(pending.end(), current->lstFolders.begin(), current->lstFolders.end());
    }
}

std::unordered_set<const URLFOLDER_T*> FoldersOf(const URLBOOK_T& book)
{
    std::unordered_set<const URLFOLDER_T*> folders;
    // Seeded with every root, so the roots are in the set too.
    std::vector<const URLFOLDER_T*> pending(book.lstFolders.begin(), book.lstFolders.end());
    while (!pending.empty()) {
        const URLFOLDER_T* current = pending.back();
        pending.pop_back();
        folders.insert(current);
        pending.insert(pending.end(), current->lstFolders.begin(), current->lstFolders.end());
    }
    return folders;
}

void CollectURLItems(URLITEM_LIST& list, const URLFOLDER_T* folder)
{
    // Appends without clearing `list`.
    list.insert(list.end(), folder->lstItems.begin(), folder->lstItems.end());
}

void FreeFolderContents(URLFOLDER_T* folder)
{
    for (URLITEM_T* item : folder->lstItems)
        delete item;
    // Swapping with an empty list also gives back its capacity, which clear() would keep.
    URLITEM_LIST().swap(folder->lstItems);

    // Sub-folders are collected first and deleted afterwards.
    std::vector<URLFOLDER_T*> pending(folder->lstFolders.begin(), folder->lstFolders.end());
    // The folder is left with empty lists while its sub-folders are on `pending`.
    URLFOLDER_LIST().swap(folder->lstFolders);
    std::vector<URLFOLDER_T*> doomed;
    while (!pending.empty()) {
        URLFOLDER_T* current = pending.back();
        pending.pop_back();
        for (URLITEM_T* item : current->lstItems)
            delete item;
        pending.insert(pending.end(), current->lstFolders.begin(), current->lstFolders.end());
        // Each folder's children are read before the folder is queued; the deletes come after the
        // walk, when no folder is read any more.
        doomed.push_back(current);
    }
    for (URLFOLDER_T* dead : doomed)
        delete dead;
}

void FreeFolders(URLBOOK_T& book)
{
    for (URLFOLDER_T* root : book.lstFolders) {
        FreeFolderContents(root);
        delete root;
    }
    // Leaves the book with an empty root list and no capacity.
    URLFOLDER_LIST().swap(book.lstFolders);
}
