// The views' models over a book changed through its editor: Qt's model checks and the order rules.
#include "common/FolderPath.h"
#include "core/store/BookEditor.h"
#include "gui/views/FolderTreeModel.h"
#include "gui/views/ResultsModel.h"
#include "gui/views/URLListModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

URLFOLDER_T* folder(const char* name, std::initializer_list<URLFOLDER_T*> folders = {},
                    std::initializer_list<const char*> items = {})
{
    auto* made = new URLFOLDER_T {name, folders, {}};
    for (const char* title : items)
        made->lstItems.push_back(new URLITEM_T {title, std::string("http://") + title, ""});
    return made;
}

// Roots in list order "delta", "charlie": the book's lists are out of caption
// order at every level, so a sort shows.
void fill(BookEditor& editor)
{
    URLBOOK_T book;
    // The tree built here has roots delta and charlie. Delta holds sub-folders bravo (items x2,
    // x1) and alpha (sub-folder zulu, item y), and its own items m, c, k. Charlie holds items b,
    // a. That makes five folders and eight items in all, the counts the later checks rely on.
    book.lstFolders
        = {folder("delta", {folder("bravo", {}, {"x2", "x1"}), folder("alpha", {folder("zulu")}, {"y"})},
                  {"m", "c", "k"}),
           folder("charlie", {}, {"b", "a"})};
    editor.ReplaceBook(book);
}

// Linear search of the folder's direct items for an exact title. It returns the first match, or
// nullptr when none matches, so a title that has gone away passes nullptr on to the editor.
URLITEM_T* item(URLFOLDER_T* f, const char* title)
{
    const auto it = std::find_if(f->lstItems.begin(), f->lstItems.end(),
                                 [title](const URLITEM_T* entry) { return entry->strTitle == title; });
    return it == f->lstItems.end() ? nullptr : *it;
}

// The same title and address shape as the items folder() makes, used as the new texts for AddItem
// and ChangeItem.
URLITEM_T texts(const char* title)
{
    return {title, std::string("http://") + title, ""};
}

// The captions of the rows under `parent`, top to bottom.
QStringList captions(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    // Reads column 0's display data, so a folder row and an item row are compared by caption
    // alone.
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row)
        texts << model.index(row, 0, parent).data().toString();
    return texts;
}

// Every item of the book with the folder holding it, as a search finds them.
std::vector<ResultsModel::Found> everyItem(BookEditor& editor)
{
    // Depth-first walk with an explicit stack. The roots are pushed in list order and taken from
    // the back, so charlie is visited first: b, a, then delta's m, c, k, then alpha's y, then
    // bravo's x2, x1. Each path is built from backslash-prefixed names, such as "\delta\alpha".
    std::vector<ResultsModel::Found> found;
    std::vector<std::pair<URLFOLDER_T*, QString>> pending;
    for (URLFOLDER_T* root : editor.Book().lstFolders)
        pending.emplace_back(root, QLatin1Char('\\') + QString::fromStdString(root->strName));
    while (!pending.empty()) {
        // The pair is copied out before pop_back, since a reference to the back element would
        // dangle once it is removed.
        const auto [current, path] = pending.back();
        pending.pop_back();
        for (URLITEM_T* entry : current->lstItems)
            found.push_back({entry, current, path});
        for (URLFOLDER_T* sub : current->lstFolders)
            pending.emplace_back(sub, path + QLatin1Char('\\') + QString::fromStdString(sub->strName));
    }
    return found;
}

// One change to the book of fill(), by name.
void apply(BookEditor& editor, const QString& change)
{
    // Both roots are looked up before the change. A path that no longer exists gives nullptr,
    // which is then handed to the editor as is.
    URLFOLDER_T* delta = FolderAtPath(editor, "delta");
    URLFOLDER_T* charlie = FolderAtPath(editor, "charlie");
    if (change == "add folder") {
        editor.AddFolder(delta, "echo");
    } else if (change == "add root") {
        // A null parent stands for the root level, for adding here and for the source or target of
        // a move below.
        editor.AddFolder(nullptr, "foxtrot");
    } else if (change == "add item") {
        editor.AddItem(delta, texts("d"));
    } else if (change == "rename folder") {
        editor.RenameFolder(delta, FolderAtPath(editor, "delta/alpha"), "yankee");
    } else if (change == "change item") {
        editor.ChangeItem(delta, item(delta, "m"), texts("a0"));
    } else if (change == "move folder") {
        editor.MoveFolder(delta, FolderAtPath(editor, "delta/alpha"), charlie);
    } else if (change == "move folder to the roots") {
        editor.MoveFolder(delta, FolderAtPath(editor, "delta/bravo"), nullptr);
    } else if (change == "move a root under another") {
        // Charlie is a root, so its current parent is given as nullptr. After this move the path
        // "charlie" no longer resolves; the folder is found only as "delta/charlie".
        editor.MoveFolder(nullptr, charlie, delta);
    } else if (change == "move items out") {
        editor.MoveItems(delta, {item(delta, "m"), item(delta, "c")}, charlie);
    } else if (change == "move items in") {
        editor.MoveItems(charlie, {item(charlie, "b"), item(charlie, "a")}, delta);
    } else if (change == "delete sub-folder") {
        editor.DeleteFolder(delta, FolderAtPath(editor, "delta/alpha"));
    } else if (change == "delete shown folder") {
        editor.DeleteFolder(nullptr, delta);
    } else if (change == "delete items") {
        editor.DeleteItems(delta, {item(delta, "m"), item(delta, "c")});
    } else if (change == "import root") {
        // The imported tree has items "i2" before "i1", out of caption order, so a model that must
        // sort them shows it.
        editor.ImportRoot(folder("From here", {folder("sub", {}, {"s"})}, {"i2", "i1"}));
    } else if (change == "reset") {
        // Refilling replaces the whole book. The results tests expect every found row to be
        // dropped after this, just as after Clear.
        fill(editor);
    } else if (change == "clear") {
        editor.Clear();
    } else {
        // QFAIL returns only from apply(), so each caller must check QTest::currentTestFailed()
        // itself before going on.
        QFAIL(qPrintable("no such change: " + change));
    }
}

} // namespace

class TestViewModels : public QObject
{
    Q_OBJECT

private slots:
    void modelsPassQtChecks_data();
    void modelsPassQtChecks();
    void listFollowsAsARefillWould_data();
    void listFollowsAsARefillWould();

    void treeLoadSortsEveryLevel();
    void treeAddAndMoveAppend();
    void treeRenameSortsSiblings();
    void treeSortAll();
    void treeAbsoluteIndex();
    void treeAbsoluteIndexAfterLoad_data();
    void treeAbsoluteIndexAfterLoad();

    void listRefillSortsFoldersFirst();
    void listAddTakesSortedPlace_data();
    void listAddTakesSortedPlace();
    void listCaptionChangeKeepsPlaces();
    void listRefillAfterCaptionChangeSorts();
    void listKeepsSelectionThroughResort();

    void resultsKeepTextsAsFound();
    void resultsForgetFreedRecords_data();
    void resultsForgetFreedRecords();
    void resultsRemoveScatteredRows();
    void resultsFollowRowsAddedAfterAnAnnouncement();
};

void TestViewModels::modelsPassQtChecks_data()
{
    QTest::addColumn<QStringList>("changes");
    const QStringList each {"add folder",
                            "add root",
                            "add item",
                            "rename folder",
                            "change item",
                            "move folder",
                            "move folder to the roots",
                            "move a root under another",
                            "move items out",
                            "move items in",
                            "delete sub-folder",
                            "delete shown folder",
                            "delete items",
                            "import root",
                            "reset",
                            "clear"};
    // One row per change, named after the change, each starting from the book fill() builds.
    for (const QString& change : each)
        QTest::newRow(qPrintable(change)) << QStringList {change};
    // A chain of changes, so the models must stay consistent from one change to the next. Examples
    // are a rename straight after a reset, and deleting delta after bravo has been moved to the
    // roots.
    QTest::newRow("one after another") << QStringList {"add folder",
                                                       "add item",
                                                       "change item",
                                                       "add item",
                                                       "move items in",
                                                       "move folder",
                                                       "delete items",
                                                       "import root",
                                                       "reset",
                                                       "rename folder",
                                                       "move folder to the roots",
                                                       "delete shown folder"};
}

// All three models are filled before the testers are attached, so each tester starts from a
// populated model: the list shows delta and the results hold all eight items.
void TestViewModels::modelsPassQtChecks()
{
    QFETCH(QStringList, changes);
    BookEditor editor;
    fill(editor);
    FolderTreeModel tree(editor);
    URLListModel list(editor);
    ResultsModel results(editor);
    list.ShowFolder(FolderAtPath(editor, "delta"));
    results.Append(everyItem(editor));
    // Each tester connects to its model's signals and checks every change.
    QAbstractItemModelTester treeTester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester listTester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester resultsTester(&results, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString& change : changes) {
        apply(editor, change);
        // A failed apply() must end the test here, or the next change would run against a book in
        // an unknown state.
        if (QTest::currentTestFailed())
            return;
        // A tree that still matches the book, folder for folder.
        QCOMPARE(tree.NodeCount(), static_cast<int>(FoldersOf(editor.Book()).size()));
    }
}

// Only changes that leave every caption as it was are listed. A caption change keeps rows in
// place, so it would not match a fresh refill.
void TestViewModels::listFollowsAsARefillWould_data()
{
    QTest::addColumn<QString>("change");
    for (const char* change : {"add folder", "add item", "move folder", "move a root under another",
                               "move items out", "move items in", "delete sub-folder", "delete items"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

// Without a caption change, the rows kept in order match a fresh refill.
void TestViewModels::listFollowsAsARefillWould()
{
    QFETCH(QString, change);
    BookEditor editor;
    fill(editor);
    URLListModel list(editor);
    // The list shows charlie and then delta again, so it has already switched folders once before
    // the change is applied.
    list.ShowFolder(FolderAtPath(editor, "delta"));
    list.ShowFolder(FolderAtPath(editor, "charlie"));
    list.ShowFolder(FolderAtPath(editor, "delta"));
    apply(editor, change);
    for (const char* path : {"delta", "charlie"}) {
        URLFOLDER_T* shown = FolderAtPath(editor, path);
        // A folder that has moved no longer resolves by its old path. After "move a root under
        // another", for example, "charlie" gives nullptr and only delta is compared.
        if (!shown)
            continue;
        list.ShowFolder(shown);
        URLListModel fresh(editor);
        fresh.ShowFolder(shown);
        // The fresh model was built after the change, so its rows are the order a refill gives
        // now.
        QCOMPARE(captions(list), captions(fresh));
    }
}

void TestViewModels::treeLoadSortsEveryLevel()
{
    BookEditor editor;
    // The tree is built before the book is filled, so this checks the load that reaches the model
    // through ReplaceBook.
    FolderTreeModel tree(editor);
    fill(editor);
    QCOMPARE(captions(tree), (QStringList {"charlie", "delta"}));
    QCOMPARE(captions(tree, tree.IndexOf(FolderAtPath(editor, "delta"))), (QStringList {"alpha", "bravo"}));
    // The book's own lists keep their order.
    QCOMPARE(editor.Book().lstFolders.front()->strName, "delta");
}

// Folders added or moved are appended after their siblings rather than placed in sorted order:
// "aardvark" lands after "bravo", and "able" after "delta".
void TestViewModels::treeAddAndMoveAppend()
{
    BookEditor editor;
    fill(editor);
    FolderTreeModel tree(editor);
    URLFOLDER_T* delta = FolderAtPath(editor, "delta");
    editor.AddFolder(delta, "aardvark");
    QCOMPARE(captions(tree, tree.IndexOf(delta)), (QStringList {"alpha", "bravo", "aardvark"}));
    editor.AddFolder(nullptr, "able");
    QCOMPARE(captions(tree), (QStringList {"charlie", "delta", "able"}));
    URLFOLDER_T* charlie = FolderAtPath(editor, "charlie");
    editor.AddFolder(charlie, "zz");
    editor.MoveFolder(delta, FolderAtPath(editor, "delta/alpha"), charlie);
    QCOMPARE(captions(tree, tree.IndexOf(charlie)), (QStringList {"zz", "alpha"}));
    // The moved folder keeps its own subtree, so zulu is still found under it at its new place.
    QCOMPARE(captions(tree, tree.IndexOf(FolderAtPath(editor, "charlie/alpha"))), QStringList {"zulu"});
}

// Before the rename the rows are alpha, bravo and the appended aardvark. Renaming alpha to zeta
// sorts the whole sibling row, appended aardvark included, giving aardvark, bravo, zeta.
void TestViewModels::treeRenameSortsSiblings()
{
    BookEditor editor;
    fill(editor);
    FolderTreeModel tree(editor);
    URLFOLDER_T* delta = FolderAtPath(editor, "delta");
    editor.AddFolder(delta, "aardvark");
    QPersistentModelIndex bravo = tree.IndexOf(FolderAtPath(editor, "delta/bravo"));
    editor.RenameFolder(delta, FolderAtPath(editor, "delta/alpha"), "zeta");
    QCOMPARE(captions(tree, tree.IndexOf(delta)), (QStringList {"aardvark", "bravo", "zeta"}));
    // Indexes kept by a view follow their nodes.
    QCOMPARE(bravo.row(), 1);
    QCOMPARE(tree.Folder(bravo), FolderAtPath(editor, "delta/bravo"));
}

void TestViewModels::treeSortAll()
{
    BookEditor editor;
    fill(editor);
    FolderTreeModel tree(editor);
    editor.AddFolder(nullptr, "able");
    editor.AddFolder(FolderAtPath(editor, "delta"), "aardvark");
    // SortAll puts appended folders in place at every level, the roots and delta's children alike.
    tree.SortAll();
    QCOMPARE(captions(tree), (QStringList {"able", "charlie", "delta"}));
    QCOMPARE(captions(tree, tree.IndexOf(FolderAtPath(editor, "delta"))),
             (QStringList {"aardvark", "alpha", "bravo"}));
}

void TestViewModels::treeAbsoluteIndex()
{
    BookEditor editor;
    fill(editor);
    FolderTreeModel tree(editor);
    // charlie, delta, alpha, zulu, bravo: each node followed by its descendants.
    const QStringList order {"charlie", "delta", "delta/alpha", "delta/alpha/zulu", "delta/bravo"};
    // Each index must round-trip: AbsoluteIndex gives its pre-order position, and IndexAtAbsolute
    // leads back from that position to the same index.
    for (int i = 0; i < order.size(); ++i) {
        const QModelIndex index = tree.IndexOf(FolderAtPath(editor, qPrintable(order[i])));
        QCOMPARE(tree.AbsoluteIndex(index), i);
        QCOMPARE(tree.IndexAtAbsolute(i), index);
    }
    // Both out-of-range ends are checked: an invalid index maps to -1, and the positions -1 and 5
    // map to invalid indexes.
    QCOMPARE(tree.AbsoluteIndex({}), -1);
    QVERIFY(!tree.IndexAtAbsolute(order.size()).isValid());
    QVERIFY(!tree.IndexAtAbsolute(-1).isValid());
}

void TestViewModels::treeAbsoluteIndexAfterLoad_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("none") << "none";
    // The twin is a second root also captioned "charlie", which checks that both trees agree when
    // two roots share a caption.
    QTest::newRow("roots added, one a twin") << "add roots";
    QTest::newRow("sub-folder added") << "add sub-folder";
    QTest::newRow("folder moved") << "move";
    QTest::newRow("folder renamed") << "rename";
}

// After any change, each folder's index after a load is its absolute index in
// a tree freshly made over the book, which sorts every level as a load does.
void TestViewModels::treeAbsoluteIndexAfterLoad()
{
    QFETCH(QString, change);
    BookEditor editor;
    fill(editor);
    FolderTreeModel tree(editor);
    URLFOLDER_T* delta = FolderAtPath(editor, "delta");
    if (change == QStringLiteral("add roots")) {
        editor.AddFolder(nullptr, "charlie");
        editor.AddFolder(nullptr, "beta");
        editor.AddFolder(delta, "aardvark");
    } else if (change == QStringLiteral("add sub-folder")) {
        editor.AddFolder(FolderAtPath(editor, "delta/alpha"), "yankee");
    } else if (change == QStringLiteral("move")) {
        // With bravo moved to the roots, the live tree appends it, so its absolute index is 4:
        // charlie, delta, alpha, zulu, bravo. A load sorts it first, so AbsoluteIndexAfterLoad
        // must give 0.
        editor.MoveFolder(delta, FolderAtPath(editor, "delta/bravo"), nullptr);
    } else if (change == QStringLiteral("rename")) {
        editor.RenameFolder(nullptr, delta, "able");
    }
    // The tree built after the change sorts every level, and so stands as the reference for what a
    // load would give.
    FolderTreeModel loaded(editor);
    int folders = 0;
    // The walk order does not matter, since each folder is compared on its own. The count checked
    // afterwards shows that no node was missed.
    std::vector<const URLFOLDER_T*> pending(editor.Book().lstFolders.begin(), editor.Book().lstFolders.end());
    while (!pending.empty()) {
        const URLFOLDER_T* folder = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), folder->lstFolders.begin(), folder->lstFolders.end());
        QCOMPARE(tree.AbsoluteIndexAfterLoad(tree.IndexOf(folder)),
                 loaded.AbsoluteIndex(loaded.IndexOf(folder)));
        ++folders;
    }
    QCOMPARE(folders, loaded.NodeCount());
    QCOMPARE(tree.AbsoluteIndexAfterLoad({}), -1);
}

void TestViewModels::listRefillSortsFoldersFirst()
{
    BookEditor editor;
    fill(editor);
    URLListModel list(editor);
    URLFOLDER_T* delta = FolderAtPath(editor, "delta");
    // An item captioned like a folder, so that folder rows and item rows are told apart by their
    // place rather than their caption.
    editor.AddItem(delta, texts("alpha"));
    list.ShowFolder(delta);
    // Folder rows come first, sorted (alpha, bravo), then item rows, sorted (alpha, c, k, m). That
    // puts item "alpha" at row 2.
    QCOMPARE(captions(list), (QStringList {"alpha", "bravo", "alpha", "c", "k", "m"}));
    QVERIFY(list.IsFolderRow(0));
    QCOMPARE(list.RowItem(2), item(delta, "alpha"));
    QCOMPARE(list.index(3, URLListModel::AddressColumn).data().toString(), "http://c");
    // A folder row has no address, so its address cell holds an invalid QVariant rather than an
    // empty string.
    QVERIFY(!list.index(0, URLListModel::AddressColumn).data().isValid());
    list.ShowFolder(nullptr);
    QCOMPARE(list.rowCount(), 0);
}

void TestViewModels::listAddTakesSortedPlace_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("rows");
    // An added row takes its sorted place within its own group: "d" goes between "c" and "k", and
    // "echo" after "bravo" but still above every item.
    QTest::newRow("item") << "add item" << QStringList {"alpha", "bravo", "c", "d", "k", "m"};
    QTest::newRow("sub-folder") << "add folder" << QStringList {"alpha", "bravo", "echo", "c", "k", "m"};
    QTest::newRow("items moved in") << "move items in"
                                    << QStringList {"alpha", "bravo", "a", "b", "c", "k", "m"};
    QTest::newRow("folder moved in") << "move a root under another"
                                     << QStringList {"alpha", "bravo", "charlie", "c", "k", "m"};
}

void TestViewModels::listAddTakesSortedPlace()
{
    QFETCH(QString, change);
    QFETCH(QStringList, rows);
    BookEditor editor;
    fill(editor);
    URLListModel list(editor);
    list.ShowFolder(FolderAtPath(editor, "delta"));
    apply(editor, change);
    QCOMPARE(captions(list), rows);
}

void TestViewModels::listCaptionChangeKeepsPlaces()
{
    BookEditor editor;
    fill(editor);
    URLListModel list(editor);
    URLFOLDER_T* delta = FolderAtPath(editor, "delta");
    list.ShowFolder(delta);
    // Changing "c" to "z" leaves it at row 2, and renaming alpha to zeta leaves it at row 0.
    editor.ChangeItem(delta, item(delta, "c"), texts("z"));
    editor.RenameFolder(delta, FolderAtPath(editor, "delta/alpha"), "zeta");
    QCOMPARE(captions(list), (QStringList {"zeta", "bravo", "z", "k", "m"}));
    // A row added then finds the list sorted whole first.
    editor.AddItem(delta, texts("l"));
    // The add first sorts the whole list, folders apart from items, and then inserts "l" between
    // "k" and "m".
    QCOMPARE(captions(list), (QStringList {"bravo", "zeta", "k", "l", "m", "z"}));
}

void TestViewModels::listRefillAfterCaptionChangeSorts()
{
    BookEditor editor;
    fill(editor);
    URLListModel list(editor);
    URLFOLDER_T* delta = FolderAtPath(editor, "delta");
    list.ShowFolder(delta);
    list.ShowFolder(FolderAtPath(editor, "charlie"));
    // A caption changed while its folder is not shown.
    editor.ChangeItem(delta, item(delta, "c"), texts("z"));
    list.ShowFolder(delta);
    QCOMPARE(captions(list), (QStringList {"alpha", "bravo", "k", "m", "z"}));
    editor.ChangeItem(delta, item(delta, "k"), texts("zz"));
    // Showing the folder that is already shown refills it, which sorts "zz" into place after the
    // in-place change.
    list.ShowFolder(delta);
    QCOMPARE(captions(list), (QStringList {"alpha", "bravo", "m", "z", "zz"}));
}

void TestViewModels::listKeepsSelectionThroughResort()
{
    BookEditor editor;
    fill(editor);
    URLListModel list(editor);
    URLFOLDER_T* delta = FolderAtPath(editor, "delta");
    list.ShowFolder(delta);
    URLITEM_T* m = item(delta, "m");
    // Column 1 is chosen so the check also covers a column that is not 0 surviving the re-sort.
    const QPersistentModelIndex selected = list.index(list.RowOf(m), 1);
    editor.ChangeItem(delta, item(delta, "c"), texts("z"));
    editor.AddItem(delta, texts("l"));
    // After the add sorts the list, m's row is alpha, bravo, k, l, m, so row 4. The persistent
    // index must still lead to m.
    QCOMPARE(list.RowItem(selected.row()), m);
    QCOMPARE(selected.column(), 1);
}

void TestViewModels::resultsKeepTextsAsFound()
{
    BookEditor editor;
    fill(editor);
    ResultsModel results(editor);
    URLFOLDER_T* charlie = FolderAtPath(editor, "charlie");
    // A found record holds the item, the folder it was found in and that folder's path text.
    results.Append({item(charlie, "b"), charlie, "\\charlie"});
    results.Append({item(charlie, "a"), charlie, "\\charlie"});
    editor.ChangeItem(charlie, item(charlie, "b"), texts("new"));
    editor.ChangeItem(charlie, item(charlie, "new"), texts("newer"));
    editor.RenameFolder(nullptr, charlie, "renamed");
    editor.MoveItems(charlie, {item(charlie, "a")}, FolderAtPath(editor, "delta"));
    // Both rows survive renames, a retitled item and a move of item "a" to delta. Every text stays
    // as it was when appended.
    QCOMPARE(results.rowCount(), 2);
    QCOMPARE(results.Text(0, ResultsModel::TitleColumn), "b");
    QCOMPARE(results.Text(0, ResultsModel::AddressColumn), "http://b");
    QCOMPARE(results.Text(0, ResultsModel::FolderColumn), "\\charlie");
    QCOMPARE(results.Text(1, ResultsModel::TitleColumn), "a");
    // The row keeps the folder it was found in.
    QCOMPARE(results.Folder(1), charlie);
    QCOMPARE(results.headerData(ResultsModel::FolderColumn, Qt::Horizontal).toString(), "In Folder");
}

void TestViewModels::resultsForgetFreedRecords_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("titles");
    // everyItem() lists charlie's items, then delta's, then its sub-folders'.
    QTest::newRow("items deleted") << "delete items" << QStringList {"b", "a", "k", "y", "x2", "x1"};
    QTest::newRow("sub-folder deleted")
        << "delete sub-folder" << QStringList {"b", "a", "m", "c", "k", "x2", "x1"};
    QTest::newRow("root deleted") << "delete shown folder" << QStringList {"b", "a"};
    // A move keeps the items alive, so all eight rows stay.
    QTest::newRow("items moved") << "move items out"
                                 << QStringList {"b", "a", "m", "c", "k", "y", "x2", "x1"};
    QTest::newRow("book replaced") << "reset" << QStringList {};
    QTest::newRow("book closed") << "clear" << QStringList {};
}

void TestViewModels::resultsForgetFreedRecords()
{
    QFETCH(QString, change);
    QFETCH(QStringList, titles);
    BookEditor editor;
    fill(editor);
    ResultsModel results(editor);
    results.Append(everyItem(editor));
    QCOMPARE(captions(results), (QStringList {"b", "a", "m", "c", "k", "y", "x2", "x1"}));
    apply(editor, change);
    QCOMPARE(captions(results), titles);
}

void TestViewModels::resultsRemoveScatteredRows()
{
    BookEditor editor;
    fill(editor);
    ResultsModel results(editor);
    results.Append(everyItem(editor));
    // The tester checks each removal signal the scattered removal emits.
    QAbstractItemModelTester tester(&results, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Rows 0, 2 and 7 are b, m and x1, leaving a, c, k, y, x2.
    results.RemoveRows({0, 2, 7});
    QCOMPARE(captions(results), (QStringList {"a", "c", "k", "y", "x2"}));
    // Rows 1 and 2 are now c and k.
    results.RemoveRows({1, 2});
    QCOMPARE(captions(results), (QStringList {"a", "y", "x2"}));
    // Rows no longer held no longer count: freeing their items leaves the rest alone.
    URLFOLDER_T* delta = FolderAtPath(editor, "delta");
    // Deleting c and k, whose rows were already removed, must leave the three remaining rows
    // untouched.
    editor.DeleteItems(delta, {item(delta, "c"), item(delta, "k")});
    QCOMPARE(captions(results), (QStringList {"a", "y", "x2"}));
}

// Rows added after an announcement was handled are known to the next one: a
// folder's deletion takes them along, and a change keeps their texts.
void TestViewModels::resultsFollowRowsAddedAfterAnAnnouncement()
{
    BookEditor editor;
    fill(editor);
    ResultsModel results(editor);
    URLFOLDER_T* charlie = FolderAtPath(editor, "charlie");
    URLFOLDER_T* delta = FolderAtPath(editor, "delta");
    results.Append({item(charlie, "b"), charlie, "\\charlie"});
    // "a" is retitled before its row exists, so the row appended next is captured with the title
    // "a2".
    editor.ChangeItem(charlie, item(charlie, "a"), texts("a2"));
    results.Append({{item(delta, "m"), delta, "\\delta"}, {item(charlie, "a2"), charlie, "\\charlie"}});
    editor.ChangeItem(charlie, item(charlie, "a2"), texts("a3"));
    // The later change to "a3" does not reach the row, which keeps "a2".
    QCOMPARE(captions(results), (QStringList {"b", "m", "a2"}));
    // Deleting delta frees its item m, so m's row goes too, even though it was appended after the
    // earlier change.
    editor.DeleteFolder(nullptr, delta);
    QCOMPARE(captions(results), (QStringList {"b", "a2"}));
    results.RemoveRows({0});
    // Row b was already removed, so deleting its item changes nothing.
    editor.DeleteItems(charlie, {item(charlie, "b")});
    QCOMPARE(captions(results), (QStringList {"a2"}));
    // The row still shows "a2", but it holds the same item now titled "a3", so deleting that item
    // removes the row.
    editor.DeleteItems(charlie, {item(charlie, "a3")});
    QCOMPARE(captions(results), QStringList {});
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestViewModels)
#include "tst_viewmodels.moc"
