// The one editor of the book: each change to the records, announced before and after.
#include "core/store/BookEditor.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Whether `folder` lies in the subtree of `top` (top itself included). A stack
// of its own, so any depth is walked.
bool InSubtree(const URLFOLDER_T* top, const URLFOLDER_T* folder)
{
    // Depth-first with the stack `pending`, seeded with `top`, so `top` counts as lying in its own
    // subtree; each folder popped is compared before its sub-folders are pushed.
    std::vector<const URLFOLDER_T*> pending {top};
    while (!pending.empty()) {
        const URLFOLDER_T* current = pending.back();
        pending.pop_back();
        if (current == folder)
            return true;
        pending.insert(pending.end(), current->lstFolders.begin(), current->lstFolders.end());
    }
    return false;
}

// The ascending indexes of the entries of `list` that `wanted` holds.
template <typename T, typename Allocator, typename Set>
QList<int> IndexesOf(const std::vector<T*, Allocator>& list, const Set& wanted)
{
    // Walks `list` from the front, so the indexes come out ascending, as TakeAt and the removal
    // and move signals need. For example, a list [a, b, c] with `wanted` {c, a} gives [0, 2].
    // `Set` may be a std::unordered_set or a QSet; both answer contains().
    QList<int> indexes;
    for (size_t i = 0; i < list.size(); ++i) {
        if (wanted.contains(list[i]))
            indexes.append(static_cast<int>(i));
    }
    return indexes;
}

// Takes the entries at `indexes` (ascending) out of `list` in one pass and
// answers them in list order.
template <typename T, typename Allocator>
std::vector<T*> TakeAt(std::vector<T*, Allocator>& list, const QList<int>& indexes)
{
    // Compacts `list` in place: `kept` never passes `i`, so writing to list[kept] never overwrites
    // an entry that is still to be read. For example, [a, b, c, d] with indexes [1, 3] leaves [a,
    // c] and answers [b, d]. `next` moves only on a match, so an index out of order or out of
    // range is never taken.
    std::vector<T*> taken;
    taken.reserve(static_cast<size_t>(indexes.size()));
    size_t kept = 0;
    qsizetype next = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (next < indexes.size() && static_cast<size_t>(indexes[next]) == i) {
            taken.push_back(list[i]);
            ++next;
        } else {
            list[kept++] = list[i];
        }
    }
    list.resize(kept);
    return taken;
}

// The folder's contents first, then the folder itself, which FreeFolderContents leaves alive.
void FreeFolder(URLFOLDER_T* folder)
{
    FreeFolderContents(folder);
    delete folder;
}

} // namespace

BookEditor::BookEditor(QObject* parent)
    : QObject(parent)
{ }

BookEditor::~BookEditor()
{
    FreeBook();
}

const URLFOLDER_LIST& BookEditor::SubFolders(const URLFOLDER_T* parent) const
{
    // A null parent stands for the book's root list.
    return parent ? parent->lstFolders : m_book.lstFolders;
}

URLFOLDER_LIST& BookEditor::FolderList(URLFOLDER_T* parent)
{
    return parent ? parent->lstFolders : m_book.lstFolders;
}

int BookEditor::FolderIndex(URLFOLDER_T* parent, const URLFOLDER_T* folder) const
{
    const URLFOLDER_LIST& list = SubFolders(parent);
    const auto it = std::find(list.begin(), list.end(), folder);
    // A folder looked for under the wrong parent would be changed in the
    // wrong list, or not taken out before it is freed.
    Q_ASSERT_X(it != list.end(), "BookEditor", "the folder is not under the parent given");
    // Where Q_ASSERT_X compiles to nothing, -1 is answered, and every caller then returns without
    // changing anything.
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void BookEditor::FreeBook()
{
    FreeFolders(m_book);
    m_book.strPwdHash.clear();
}

void BookEditor::ReplaceBook(URLBOOK_T& book)
{
    // Announced before the old records are freed, so that whoever shows the book can still read
    // them while it lets go of them.
    emit bookAboutToBeReset();
    FreeBook();
    m_book.strPwdHash = std::move(book.strPwdHash);
    m_book.lstFolders = std::move(book.lstFolders);
    // A moved-from string or vector is valid but unspecified, so `book` is cleared; this keeps it
    // from still pointing at folders the editor now owns.
    book.strPwdHash.clear();
    book.lstFolders.clear();
    emit bookReset();
}

void BookEditor::Clear()
{
    emit bookAboutToBeReset();
    FreeBook();
    emit bookReset();
}

URLFOLDER_T* BookEditor::AddFolder(URLFOLDER_T* parent, const std::string& name)
{
    auto* folder = new URLFOLDER_T;
    folder->strName = name;
    URLFOLDER_LIST& list = FolderList(parent);
    // The new folder's index is the list's old size: under a parent with 3 folders it becomes
    // index 3.
    const int index = static_cast<int>(list.size());
    emit folderAboutToBeAdded(parent, index);
    list.push_back(folder);
    emit folderAdded(parent, index);
    return folder;
}

void BookEditor::ImportRoot(URLFOLDER_T* root)
{
    // A root already in the book would be owned twice and freed twice.
    Q_ASSERT(root && !FoldersOf(m_book).contains(root));
    const int index = static_cast<int>(m_book.lstFolders.size());
    emit folderAboutToBeAdded(nullptr, index);
    m_book.lstFolders.push_back(root);
    emit folderAdded(nullptr, index);
}

void BookEditor::RenameFolder(URLFOLDER_T* parent, URLFOLDER_T* folder, const std::string& name)
{
    const int index = FolderIndex(parent, folder);
    if (index < 0)
        return;
    folder->strName = name;
    emit folderRenamed(parent, index);
}

void BookEditor::MoveFolder(URLFOLDER_T* from, URLFOLDER_T* folder, URLFOLDER_T* to)
{
    // Under itself the subtree would leave the book; into its own list it
    // would be lost.
    Q_ASSERT_X(!to || !InSubtree(folder, to), "BookEditor", "a folder cannot move into its own subtree");
    // The same parent leaves the folder where it is; it is not moved to the end of its list.
    if (from == to)
        return;
    const int index = FolderIndex(from, folder);
    if (index < 0)
        return;
    URLFOLDER_LIST& source = FolderList(from);
    URLFOLDER_LIST& target = FolderList(to);
    // Taken before the erase. Since `from` differs from `to`, the two are different lists, so the
    // erase does not shift `target`.
    const int toIndex = static_cast<int>(target.size());
    emit folderAboutToBeMoved(from, index, to, toIndex);
    source.erase(source.begin() + index);
    target.push_back(folder);
    emit folderMoved(from, index, to, toIndex);
}

void BookEditor::DeleteFolder(URLFOLDER_T* parent, URLFOLDER_T* folder)
{
    const int index = FolderIndex(parent, folder);
    if (index < 0)
        return;
    URLFOLDER_LIST& list = FolderList(parent);
    emit folderAboutToBeRemoved(parent, index);
    list.erase(list.begin() + index);
    emit folderRemoved(parent, index);
    // Freed only after folderRemoved has run, so that handlers of both signals see the folder
    // alive.
    FreeFolder(folder);
}

URLITEM_T* BookEditor::AddItem(URLFOLDER_T* folder, const URLITEM_T& texts)
{
    Q_ASSERT(folder);
    auto* item = new URLITEM_T(texts);
    const int index = static_cast<int>(folder->lstItems.size());
    // A single item, so first and last are the same index.
    emit itemsAboutToBeAdded(folder, index, index);
    folder->lstItems.push_back(item);
    emit itemsAdded(folder, index, index);
    return item;
}

void BookEditor::ChangeItem(URLFOLDER_T* folder, URLITEM_T* item, const URLITEM_T& texts)
{
    const auto it = std::find(folder->lstItems.begin(), folder->lstItems.end(), item);
    Q_ASSERT_X(it != folder->lstItems.end(), "BookEditor", "the item is not in the folder given");
    if (it == folder->lstItems.end())
        return;
    const int index = static_cast<int>(it - folder->lstItems.begin());
    emit itemAboutToChange(folder, index);
    *item = texts;
    emit itemChanged(folder, index);
}

void BookEditor::MoveItems(URLFOLDER_T* from, const URLITEM_LIST& items, URLFOLDER_T* to)
{
    if (from == to || items.empty())
        return;
    const std::unordered_set<URLITEM_T*> wanted(items.begin(), items.end());
    // Taken before TakeAt empties `from` of the moved items; it keeps out of `to` any of `items`
    // that `from` never held.
    const std::unordered_set<URLITEM_T*> held(from->lstItems.begin(), from->lstItems.end());
    const QList<int> indexes = IndexesOf(from->lstItems, wanted);
    if (indexes.isEmpty())
        return;
    // The size of `to` before the move: its first moved item goes there.
    const int toFirst = static_cast<int>(to->lstItems.size());
    emit itemsAboutToBeMoved(from, indexes, to, toFirst);
    // The taken items are dropped here because the placing below follows the order of `items`, not
    // the order of the list. For example, with `from` [a, b, c] and `items` [c, a], the indexes
    // are [0, 2] and `to` gets c and then a.
    TakeAt(from->lstItems, indexes);
    // In the order given, each once.
    std::unordered_set<URLITEM_T*> placed;
    for (URLITEM_T* item : items) {
        // `placed` skips a pointer given twice in `items`, so no item is owned twice.
        if (held.contains(item) && placed.insert(item).second)
            to->lstItems.push_back(item);
    }
    emit itemsMoved(from, indexes, to, toFirst);
}

int BookEditor::DeleteItems(URLFOLDER_T* folder, const QSet<URLITEM_T*>& items)
{
    const QList<int> indexes = IndexesOf(folder->lstItems, items);
    if (indexes.isEmpty())
        return 0;
    emit itemsAboutToBeRemoved(folder, indexes);
    // Kept until itemsRemoved has run, then deleted; the count answered is the number of distinct
    // entries taken.
    const std::vector<URLITEM_T*> taken = TakeAt(folder->lstItems, indexes);
    emit itemsRemoved(folder, indexes);
    for (URLITEM_T* item : taken)
        delete item;
    return static_cast<int>(taken.size());
}
