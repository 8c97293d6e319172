/*
 * Tests the free functions that walk a folder tree. CountFolderContents adds a folder's nested
 * folders and items to caller-held counters. CollectURLItems appends a folder's own items to a
 * list. FreeFolderContents and FreeFolders delete records and leave the lists empty. folderWith
 * builds heap trees and freeFolder tears them down through FreeFolderContents, so the code under
 * test also frees every tree built here.
 */
#include "core/store/BookModel.h"

#include <QTest>

namespace {

// Items are titled t0, t1, … with address "a". The child pointers are taken into the folder as
// they are.
URLFOLDER_T* folderWith(int items, std::initializer_list<URLFOLDER_T*> children = {})
{
    auto* folder = new URLFOLDER_T;
    for (int i = 0; i < items; ++i)
        folder->lstItems.push_back(new URLITEM_T {"t" + std::to_string(i), "a", ""});
    folder->lstFolders.assign(children.begin(), children.end());
    return folder;
}

void freeFolder(URLFOLDER_T* folder)
{
    FreeFolderContents(folder);
    delete folder;
}

} // namespace

class TestBookModel : public QObject
{
    Q_OBJECT

private slots:
    void countAddsToCounters_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("items");
        QTest::newRow("empty folder") << 0 << 0 << 0;
        QTest::newRow("items only") << 1 << 0 << 5;
        // Worked for shape 2: two sub-folders, each holding one empty sub-folder, make 2 + 2 = 4
        // folders. The top folder's 2 items plus 3 in each sub-folder make 8 items. The folder
        // passed in is not counted itself, so an empty folder gives 0.
        QTest::newRow("two sub-folders, each with one sub-folder and three items") << 2 << 4 << 6 + 2;
    }

    void countAddsToCounters()
    {
        QFETCH(int, shape);
        QFETCH(int, folders);
        QFETCH(int, items);
        URLFOLDER_T* folder = nullptr;
        switch (shape) {
        case 0:
            folder = folderWith(0);
            break;
        case 1:
            folder = folderWith(5);
            break;
        default:
            folder = folderWith(2, {folderWith(3, {folderWith(0)}), folderWith(3, {folderWith(0)})});
        }

        // The counters are added to, never reset.
        int nFolders = 10;
        int nItems = 100;
        CountFolderContents(folder, nFolders, nItems);
        QCOMPARE(nFolders, 10 + folders);
        QCOMPARE(nItems, 100 + items);
        freeFolder(folder);
    }

    void collectTakesOwnItemsOnly()
    {
        URLFOLDER_T* folder = folderWith(2, {folderWith(3)});
        // The list starts with one null entry, so its final size of 1 + 2 = 3 shows the items were
        // appended and the sub-folder's three were not taken.
        URLITEM_LIST list {nullptr};
        CollectURLItems(list, folder);
        QCOMPARE(list.size(), size_t(3));
        QCOMPARE(list[1], folder->lstItems[0]);
        QCOMPARE(list[2], folder->lstItems[1]);

        // This folder has no items of its own, so nothing is added even though its child holds
        // four.
        URLFOLDER_T* empty = folderWith(0, {folderWith(4)});
        CollectURLItems(list, empty);
        QCOMPARE(list.size(), size_t(3));
        freeFolder(folder);
        freeFolder(empty);
    }

    void freeFolderContentsLeavesSiblingsAndEmptiesLists()
    {
        URLFOLDER_T* doomed = folderWith(2, {folderWith(1, {folderWith(3)})});
        URLFOLDER_T* sibling = folderWith(1);
        // `doomed` is first in parent's folder list, so erasing begin() unlinks it after it is
        // freed.
        URLFOLDER_T* parent = folderWith(2, {doomed, sibling});

        // No list keeps a freed record.
        FreeFolderContents(doomed);
        QVERIFY(doomed->lstFolders.empty());
        QVERIFY(doomed->lstItems.empty());
        delete doomed;
        parent->lstFolders.erase(parent->lstFolders.begin());

        int nFolders = 0;
        int nItems = 0;
        // What remains is parent's own 2 items and the sibling's 1, in one folder.
        CountFolderContents(parent, nFolders, nItems);
        QCOMPARE(nFolders, 1);
        QCOMPARE(nItems, 3);
        QCOMPARE(sibling->lstItems.front()->strTitle, std::string("t0"));
        freeFolder(parent);
    }

    void freeFoldersEmptiesRootList()
    {
        URLBOOK_T empty;
        FreeFolders(empty);
        QVERIFY(empty.lstFolders.empty());

        URLBOOK_T book;
        book.lstFolders = {folderWith(1), folderWith(0, {folderWith(2)})};
        FreeFolders(book);
        QVERIFY(book.lstFolders.empty());
    }

    void deepNestingDoesNotRecurse()
    {
        auto* root = new URLFOLDER_T;
        URLFOLDER_T* current = root;
        // 200000 levels, each folder the only child of the one before.
        for (int depth = 0; depth < 200000; ++depth) {
            auto* child = new URLFOLDER_T;
            current->lstFolders.push_back(child);
            current = child;
        }
        int nFolders = 0;
        int nItems = 0;
        CountFolderContents(root, nFolders, nItems);
        // The root is not counted, so the count equals the number of levels added.
        QCOMPARE(nFolders, 200000);
        freeFolder(root);
    }
};

QTEST_GUILESS_MAIN(TestBookModel)
#include "tst_bookmodel.moc"
