// The one editor of the book: it owns the records and makes every change to them.
#pragma once

#include "core/store/BookModel.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <string>

// Every addition, removal, move and rename of a folder or URL item goes
// through here, so whoever shows the book can follow it: each change is
// announced before and after it is made, in the manner of a Qt model's
// begin/end row signals. A folder's place is given as its parent folder (null
// for the book's roots) and its index in that parent's list; an item's place
// as its folder and its index in that folder's list. What a removal takes out
// is still alive while its "about to" announcement runs, and freed once the
// announcement after it has run; no list keeps a freed record.
class BookEditor : public QObject
{
    Q_OBJECT
public:
    explicit BookEditor(QObject* parent = nullptr);
    ~BookEditor() override;

    URLBOOK_T& Book() { return m_book; }
    const URLBOOK_T& Book() const { return m_book; }

    // The folders under `parent`: the book's roots for none.
    const URLFOLDER_LIST& SubFolders(const URLFOLDER_T* parent) const;

    // Frees the present book and takes over the password and the folders of
    // `book`, which is left empty.
    void ReplaceBook(URLBOOK_T& book);
    // Frees every folder and forgets the password.
    void Clear();

    URLFOLDER_T* AddFolder(URLFOLDER_T* parent, const std::string& name);
    // Makes `root` (with all it holds) the last root folder; the book owns it.
    void ImportRoot(URLFOLDER_T* root);
    void RenameFolder(URLFOLDER_T* parent, URLFOLDER_T* folder, const std::string& name);
    // Makes `folder` the last sub-folder of `to` (a root for none). `to` must
    // not lie in the folder's own subtree.
    void MoveFolder(URLFOLDER_T* from, URLFOLDER_T* folder, URLFOLDER_T* to);
    void DeleteFolder(URLFOLDER_T* parent, URLFOLDER_T* folder);

    URLITEM_T* AddItem(URLFOLDER_T* folder, const URLITEM_T& texts);
    void ChangeItem(URLFOLDER_T* folder, URLITEM_T* item, const URLITEM_T& texts);
    // Appends to `to`, in the order given, those of `items` that `from` holds.
    void MoveItems(URLFOLDER_T* from, const URLITEM_LIST& items, URLFOLDER_T* to);
    // Frees those of `items` that `folder` holds; answers how many.
    int DeleteItems(URLFOLDER_T* folder, const QSet<URLITEM_T*>& items);

signals:
    void bookAboutToBeReset();
    void bookReset();
    void folderAboutToBeAdded(URLFOLDER_T* parent, int index);
    void folderAdded(URLFOLDER_T* parent, int index);
    void folderAboutToBeRemoved(URLFOLDER_T* parent, int index);
    void folderRemoved(URLFOLDER_T* parent, int index);
    void folderAboutToBeMoved(URLFOLDER_T* from, int index, URLFOLDER_T* to, int toIndex);
    void folderMoved(URLFOLDER_T* from, int index, URLFOLDER_T* to, int toIndex);
    void folderRenamed(URLFOLDER_T* parent, int index);
    void itemsAboutToBeAdded(URLFOLDER_T* folder, int first, int last);
    void itemsAdded(URLFOLDER_T* folder, int first, int last);
    // The indexes are ascending.
    void itemsAboutToBeRemoved(URLFOLDER_T* folder, const QList<int>& indexes);
    void itemsRemoved(URLFOLDER_T* folder, const QList<int>& indexes);
    // The moved items become `to`'s entries from `toFirst` on.
    void itemsAboutToBeMoved(URLFOLDER_T* from, const QList<int>& indexes, URLFOLDER_T* to, int toFirst);
    void itemsMoved(URLFOLDER_T* from, const QList<int>& indexes, URLFOLDER_T* to, int toFirst);
    // Made while the item still holds its old texts.
    void itemAboutToChange(URLFOLDER_T* folder, int index);
    void itemChanged(URLFOLDER_T* folder, int index);

private:
    URLFOLDER_LIST& FolderList(URLFOLDER_T* parent);
    int FolderIndex(URLFOLDER_T* parent, const URLFOLDER_T* folder) const;
    void FreeBook();

    URLBOOK_T m_book;
};
