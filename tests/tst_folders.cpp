// Folder creation, in-place rename and delete through the main window, exact
// name comparison, and the safety of search-result rows.

#include "common/MainWindowFixture.h"
#include "core/platform/CodePage.h"
#include "gui/platform/Prompts.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using support::Folder;
using support::Item;
using support::NodeAt;

// Reads column 0 of each child of `parent` in model order, which is what the view shows. The tree
// sorts siblings, so this can differ from the book's order (see renameSortsSiblings).
QStringList ChildTexts(const QAbstractItemView* view, const QModelIndex& parent)
{
    QStringList texts;
    const QAbstractItemModel* model = view->model();
    for (int i = 0; i < model->rowCount(parent); ++i)
        texts << model->index(i, 0, parent).data().toString();
    return texts;
}

// The URL list and the results view are flat, so their rows are the children of the invisible
// root.
QStringList RowTexts(const QAbstractItemView* list)
{
    return ChildTexts(list, {});
}

// Book-side names in the book's own order, converted from ANSI. Set beside ChildTexts, it
// separates what the tree shows from what is stored.
QStringList FolderNames(const URLFOLDER_LIST& folders)
{
    QStringList names;
    for (const URLFOLDER_T* folder : folders)
        names << FromAnsi(folder->strName);
    return names;
}

// Item titles in the order the folder's list keeps them, so appended items show up last.
QStringList ItemTitles(const URLITEM_LIST& items)
{
    QStringList titles;
    for (const URLITEM_T* item : items)
        titles << FromAnsi(item->strTitle);
    return titles;
}

// Every prompt shown so far, as "kind buttons: text".
QStringList Prompted()
{
    // Each record becomes "kind: text". A non-message prompt is "other". An error with only OK is
    // "error OK". A confirmation with Yes/No is "question Yes/No". Anything else is "other
    // message". An error shown with Yes/No buttons would therefore render as "other message: ..."
    // and fail a comparison against Error(...).
    QStringList prompted;
    for (const Prompts::Record& record : Prompts::Recorded()) {
        const bool error = record.msgKind == MsgKind::Error;
        const bool question = record.msgKind == MsgKind::Confirmation && record.buttons == MsgButtons::YesNo;
        const bool ok = record.buttons == MsgButtons::Ok;
        const QString kind = record.kind != Prompts::Kind::Message ? QStringLiteral("other")
            : error && ok                                          ? QStringLiteral("error OK")
            : question                                             ? QStringLiteral("question Yes/No")
                                                                   : QStringLiteral("other message");
        prompted << kind + QStringLiteral(": ") + record.text;
    }
    return prompted;
}

// Builds the same prefix Prompted gives an error with an OK button.
QString Error(const QString& text)
{
    return QStringLiteral("error OK: ") + text;
}

// Builds the same prefix Prompted gives a Yes/No confirmation.
QString Confirmation(const QString& text)
{
    return QStringLiteral("question Yes/No: ") + text;
}

// The folder-delete confirmation text, including the blank before the question mark.
const QString DeleteFolderQuestion
    = QStringLiteral("Are you sure to delete the selected category and all its contents ?");
// The question asked when list or results rows are deleted, whether folders, items or both are
// selected.
const QString DeleteItemsQuestion = QStringLiteral("Are you sure to delete the selected item(s) ?");
// Identical to the text in tst_folderdialogs.cpp; both copies must follow the application's
// wording.
const QString ForbiddenMessage
    = QStringLiteral("Name cannot contain any of following characters:\n\\ / : * ? \" < > |");

} // namespace

class TestFolders : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and reset in cleanup, so each test starts with a fresh main window and book.
    std::unique_ptr<support::MainWindowFixture> m_fx;

    QTreeView* tree() const { return m_fx->Tree(); }
    QTreeView* list() const { return m_fx->List(); }
    QTreeView* results() const { return m_fx->Results(); }
    const URLBOOK_T& book() const { return m_fx->Book(); }
    // This is the current index, which need not be selected; deleteFolderFromTree checks selection
    // separately.
    QModelIndex SelectedNode() const { return tree()->currentIndex(); }

    // The folders under the one at `path` ("a/b"), the roots for an empty path.
    const URLFOLDER_LIST& FoldersAt(const QString& path) const
    {
        // Book paths here use slashes ("R/Old") for FolderAt, whereas tree paths for NodeAt and
        // Rename use leading backslashes ("\R\Old").
        return path.isEmpty() ? book().lstFolders : m_fx->FolderAt(path)->lstFolders;
    }

    // Ends a drag of `source`'s selection by a drop on `target` at `pos`, as
    // the mouse would.
    void DropOn(QWidget* target, QWidget* source, const QPoint& pos = {}) const
    {
        // The window builds the drag payload from the source's selection, and both events share
        // it; the unique_ptr frees it once the drop has been sent.
        const std::unique_ptr<QMimeData> data(m_fx->Window()->MoveDragData(source));
        QDragEnterEvent enter(pos, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // A rejected enter fails the test here, instead of surfacing later as a move that silently
        // did not happen.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(pos, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }

    // Drops the list's selected rows on the tree's node at `path`.
    void DropRowsOnNode(const QString& path) const
    {
        // Collapsed nodes have no visual rectangle, so the tree is expanded first and the
        // rectangle is checked for validity.
        tree()->expandAll();
        const QRect node = tree()->visualRect(NodeAt(tree(), path));
        QVERIFY(node.isValid());
        // visualRect is in viewport coordinates, so the drop goes to the viewport at the node's
        // centre.
        DropOn(tree()->viewport(), list(), node.center());
    }

    // Searches the texts of the check box `field` for `text` as a person
    // does: the search panel opened, the text typed, Search pressed; the
    // folder panel is shown again afterwards.
    void Search(const QString& text, const char* field = "m_cbTitle") const
    {
        m_fx->Trigger("m_muiSearch");
        // The panel lays its controls out before they can be clicked.
        QCoreApplication::processEvents();
        // Only `field` is ticked and the other two boxes are cleared, so each search matches on
        // one kind of text. qstrcmp compares the contents of the two names, not their addresses.
        m_fx->Control<QLineEdit>("m_edtFind")->setText(text);
        for (const char* box : {"m_cbTitle", "m_cbAddress", "m_cbRemark"})
            modal::Tick(m_fx->Window(), box, qstrcmp(box, field) == 0);
        modal::Press(m_fx->Window(), "m_btnSearch");
        // Going back to the folder panel leaves the results view filled; later tests select and
        // delete its rows from there.
        m_fx->Trigger("m_muiFolder");
        QVERIFY(tree()->isVisible());
    }

    // The Delete command acts on the view that has focus, so tests call FocusOn first;
    // deleteWithFocusElsewhereDoesNothing covers the other case.
    void DeleteSelected() const { m_fx->Trigger("m_muiDelete"); }

private slots:
    void init() { m_fx = std::make_unique<support::MainWindowFixture>(); }

    void cleanup() { m_fx.reset(); }

    // ---- new folders ----

    void newFolderTakesFirstFreeNumber_data()
    {
        // Each case runs twice: once for a sub-folder of P and once for a new root.
        QTest::addColumn<bool>("root");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        for (const bool root : {false, true}) {
            const char* level = root ? "root: " : "sub: ";
            QTest::addRow("%sno siblings", level) << root << QStringList {} << "NewFolder1";
            // The lowest free number wins: with 1 and 3 taken, the new folder is NewFolder2.
            QTest::addRow("%sgap at 2", level)
                << root << QStringList {"NewFolder1", "NewFolder3"} << "NewFolder2";
            // Taken names are compared exactly, so other cases leave NewFolder1 free.
            QTest::addRow("%sother case does not block", level)
                << root << QStringList {"newfolder1", "NEWFOLDER1"} << "NewFolder1";
            // "NewFolder01", "NewFolder1 " and "NewFolder 1" are all different names from
            // "NewFolder1", so 1 is still free.
            QTest::addRow("%sleading zero and blank are other names", level)
                << root << QStringList {"NewFolder01", "NewFolder1 ", "NewFolder 1"} << "NewFolder1";
        }
    }

    void newFolderTakesFirstFreeNumber()
    {
        QFETCH(bool, root);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);

        URLFOLDER_LIST siblings;
        for (const QString& name : taken)
            siblings.push_back(Folder(ToAnsi(name)));
        if (root) {
            // For the root case, P is an extra root that is selected and holds an item. The list's
            // row count of 0 afterwards then shows that the list moved to the new, empty folder.
            siblings.push_back(Folder("P", {}, {Item("x")}));
            m_fx->Open(siblings, QStringLiteral("\\P"));
        } else {
            m_fx->Open({Folder("P", siblings)}, QStringLiteral("\\P"));
        }
        // In the root case this count includes P, since P was pushed onto the same vector; in the
        // sub case it is exactly P's children.
        const size_t before = siblings.size();

        m_fx->Trigger(root ? "m_muiNewRoot" : "m_muiNewFolder");

        // Appended at the end of the book's list, empty, its node selected
        // and open for editing; the list shows its (empty) contents.
        const URLFOLDER_LIST& folders = FoldersAt(root ? QString() : QStringLiteral("P"));
        QCOMPARE(folders.size(), before + 1);
        const URLFOLDER_T* created = folders.back();
        QCOMPARE(FromAnsi(created->strName), expected);
        QVERIFY(created->lstFolders.empty() && created->lstItems.empty());
        const QModelIndex node = SelectedNode();
        QVERIFY(node.isValid());
        QCOMPARE(node.data().toString(), expected);
        QCOMPARE(NodeFolder(node), created);
        // A new root hangs from the invisible root; a new sub-folder hangs from P's node.
        QCOMPARE(node.parent(), root ? QModelIndex() : NodeAt(tree(), QStringLiteral("\\P")));
        QCOMPARE(list()->model()->rowCount(), 0);
        // The new node is left open for in-place renaming, with the default name in the editor.
        QVERIFY(m_fx->RenameEditor());
        QCOMPARE(m_fx->RenameEditor()->text(), expected);
        QCOMPARE(Prompted(), QStringList {});
    }

    void newFolderNumbersEndAt2048_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("lastFree");
        QTest::newRow("sub: all 2048 taken") << false << false;
        QTest::newRow("sub: only 2048 free") << false << true;
        QTest::newRow("root: all 2048 taken") << true << false;
        QTest::newRow("root: only 2048 free") << true << true;
    }

    void newFolderNumbersEndAt2048()
    {
        QFETCH(bool, root);
        QFETCH(bool, lastFree);
        URLFOLDER_LIST siblings;
        // Numbers 1 to 2047 or 1 to 2048 are taken. NewFolder2049 is always added to show that
        // numbers past 2048 are never used: with only 2048 free, 2048 is chosen.
        for (int i = 1; i <= (lastFree ? 2047 : 2048); ++i)
            siblings.push_back(Folder("NewFolder" + std::to_string(i)));
        siblings.push_back(Folder("NewFolder2049"));
        const size_t before = siblings.size();
        // The root case selects NewFolder1, so a node is selected before the command in both
        // cases.
        m_fx->Open(root ? siblings : URLFOLDER_LIST {Folder("P", siblings)},
                   root ? QStringLiteral("\\NewFolder1") : QStringLiteral("\\P"));
        const QModelIndex selected = SelectedNode();
        const URLFOLDER_LIST& folders = FoldersAt(root ? QString() : QStringLiteral("P"));
        QCOMPARE(folders.size(), before);

        m_fx->Trigger(root ? "m_muiNewRoot" : "m_muiNewFolder");

        // Running out of numbers is silent: no prompt in either case.
        QCOMPARE(Prompted(), QStringList {});
        if (lastFree) {
            QCOMPARE(folders.size(), before + 1);
            QCOMPARE(folders.back()->strName, std::string("NewFolder2048"));
            QCOMPARE(SelectedNode().data().toString(), QStringLiteral("NewFolder2048"));
        } else {
            // Nothing created, nothing selected or opened for editing.
            QCOMPARE(folders.size(), before);
            QCOMPARE(SelectedNode(), selected);
            QVERIFY(!m_fx->RenameEditor());
        }
    }

    void newSubFolderNeedsSelectedNode()
    {
        m_fx->Start();
        // The book starts empty, so there is no node to put a sub-folder under.
        QCOMPARE(support::TopCount(tree()), 0);
        // Neither the Edit menu's command nor the tree popup's makes one.
        m_fx->Trigger("m_muiNewFolder");
        m_fx->Trigger("m_pmuiCNewFolder");
        QCOMPARE(support::TopCount(tree()), 0);
        QVERIFY(book().lstFolders.empty());
    }

    void firstRootInEmptyBookKeepsDefaultNameOnEscape()
    {
        m_fx->Start();
        m_fx->Trigger("m_muiNewRoot");
        QCOMPARE(FolderNames(book().lstFolders), QStringList {"NewFolder1"});
        QCOMPARE(SelectedNode(), support::TopNode(tree(), 0));
        // Escape abandons the edit; the default name given at creation stays in both the tree and
        // the book.
        m_fx->Type(QStringLiteral("Other"), Qt::Key_Escape);
        QCOMPARE(support::TopNode(tree(), 0).data().toString(), QStringLiteral("NewFolder1"));
        QCOMPARE(FolderNames(book().lstFolders), QStringList {"NewFolder1"});
        QCOMPARE(Prompted(), QStringList {});
    }

    void newFolderEditRenamesIt()
    {
        m_fx->Open({Folder("P")}, QStringLiteral("\\P"));
        m_fx->Trigger("m_muiNewFolder");
        // Typing into the editor opened by the command renames the new folder in the book and in
        // the tree.
        m_fx->Type(QStringLiteral("Work"));
        QCOMPARE(FolderNames(FoldersAt(QStringLiteral("P"))), QStringList {"Work"});
        QCOMPARE(ChildTexts(tree(), NodeAt(tree(), QStringLiteral("\\P"))), QStringList {"Work"});
    }

    void closingWhileEditingLeavesFreedBookAlone()
    {
        // Closing writes and frees the book; the editor that loses its focus
        // then must not write the typed name into a freed folder.
        m_fx->Start();
        // Before close there is no data file; after close it exists and the book is empty. Close
        // therefore both wrote and freed the book, and the edited name was not applied to it.
        QVERIFY(!QFileInfo::exists(m_fx->Window()->DataFile()));
        m_fx->Trigger("m_muiNewRoot");
        QVERIFY(m_fx->RenameEditor());
        m_fx->RenameEditor()->setText(QStringLiteral("Typed"));
        QVERIFY(m_fx->Window()->close());
        QVERIFY(book().lstFolders.empty());
        QVERIFY(QFileInfo::exists(m_fx->Window()->DataFile()));
    }

    // ---- in-place rename ----

    void renameAppliesRulesInOrder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // the node's text afterwards
        QTest::addColumn<QString>("message"); // empty: none

        const QString old = QStringLiteral("Old");
        const QString len32(32, QLatin1Char('n'));
        QTest::newRow("32 characters") << len32 << len32 << QString();
        // The in-place wording is "The name is too long!", unlike the property dialog's.
        QTest::newRow("33 characters") << len32 + 'n' << old << "The name is too long!";
        // 34 characters with two trailing blanks is accepted and stored whole, so the outer blanks
        // do not count against 32.
        QTest::newRow("32 characters and two blanks, stored whole")
            << len32 + "  " << len32 + "  " << QString();
        QTest::newRow("leading and trailing blanks kept") << " New "
                                                          << " New " << QString();
        QTest::newRow("blanks only") << "   " << old << QString();
        // Tabs, control characters and spaces together still count as blank: no prompt, and the
        // name is unchanged.
        QTest::newRow("control characters only") << "\t\x01 " << old << QString();
        QTest::newRow("empty") << "" << old << QString();
        // A name that is both too long and holds a slash gets only the length message, proving
        // length is checked first.
        QTest::newRow("33 characters with a slash: length decides first")
            << len32 + '/' << old << "The name is too long!";
        // One row per forbidden character, named after it; each sits between two letters so only
        // the character decides.
        for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
            QTest::addRow("forbidden %c", c.toLatin1())
                << QStringLiteral("a%1b").arg(c) << old << ForbiddenMessage;
        // "A:B" is not taken, but the row shows the character check still comes before the sibling
        // check.
        QTest::newRow("forbidden character and taken name: character decides first")
            << "A:B" << old << ForbiddenMessage;
        QTest::newRow("taken by a sibling") << "ABC" << old << "The name has existed!";
        // Differing in case or by a trailing blank is enough, since names are compared exactly.
        QTest::newRow("differs from a sibling in case") << "abc"
                                                        << "abc" << QString();
        QTest::newRow("differs from a sibling by a blank") << "ABC "
                                                           << "ABC " << QString();
        // Keeping its own name is allowed, with no prompt.
        QTest::newRow("its own name") << "Old"
                                      << "Old" << QString();
        // Deep is a child of Other, not a sibling of Old, so the name is free.
        QTest::newRow("name of a folder elsewhere") << "Deep"
                                                    << "Deep" << QString();
    }

    void renameAppliesRulesInOrder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        m_fx->Open({Folder("R", {Folder("Old"), Folder("ABC"), Folder("Other", {Folder("Deep")})})});
        const URLFOLDER_T* renamed = m_fx->FolderAt(QStringLiteral("R/Old"));

        m_fx->Rename(QStringLiteral("\\R\\Old"), typed);

        QCOMPARE(renamed->strName, ToAnsi(shown));
        // The renamed folder keeps its place in the book's list; only the tree re-sorts.
        QCOMPARE(FoldersAt(QStringLiteral("R")).front(), renamed);
        const QModelIndex node = NodeAt(tree(), "\\R\\" + shown);
        QVERIFY(node.isValid());
        QCOMPARE(NodeFolder(node), renamed);
        // R still shows exactly three children, so the rename neither lost nor duplicated a node.
        QCOMPARE(ChildTexts(tree(), node.parent()).size(), 3);
        QCOMPARE(Prompted(), message.isEmpty() ? QStringList {} : QStringList {Error(message)});
    }

    void renameOfRootChecksOtherRoots_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // A root is checked only against the other roots: "B" is taken and A keeps its name, while
        // "Sub", a child of A, is allowed.
        QTest::newRow("another root's name") << "B"
                                             << "A";
        QTest::newRow("a sub-folder's name") << "Sub"
                                             << "Sub";
    }

    void renameOfRootChecksOtherRoots()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        m_fx->Open({Folder("A", {Folder("Sub")}), Folder("B")});
        m_fx->Rename(QStringLiteral("\\A"), typed);
        QCOMPARE(FolderNames(book().lstFolders).front(), shown);
        QVERIFY(NodeAt(tree(), "\\" + shown).isValid());
    }

    void renameSortsSiblings()
    {
        m_fx->Open({Folder("R", {Folder("b"), Folder("c")})});
        // Renaming c to "a" re-sorts the tree to a, b, while the book keeps its order b, a.
        m_fx->Rename(QStringLiteral("\\R\\c"), QStringLiteral("a"));
        QCOMPARE(ChildTexts(tree(), NodeAt(tree(), QStringLiteral("\\R"))), (QStringList {"a", "b"}));
        // The book keeps its order.
        QCOMPARE(FolderNames(FoldersAt(QStringLiteral("R"))), (QStringList {"b", "a"}));
    }

    // ---- names compared exactly ----

    void folderMovedToTheTopClashesOnlyWithTheExactName_data()
    {
        QTest::addColumn<QStringList>("roots"); // beside A, which holds the moved folder "x"
        QTest::addColumn<bool>("moved");
        // Roots "X" and "x " differ from "x" in case or by a blank, so "x" may move to the top and
        // A is left empty.
        QTest::newRow("roots differing in case and by a blank") << QStringList {"X", "x "} << true;
        // An exact "x" among the roots blocks the move with an error. Root count: moved adds A and
        // x (roots + 2); blocked adds only A (roots + 1).
        QTest::newRow("a root of the same name") << QStringList {"X", "x"} << false;
    }

    void folderMovedToTheTopClashesOnlyWithTheExactName()
    {
        QFETCH(QStringList, roots);
        QFETCH(bool, moved);
        URLFOLDER_LIST folders {Folder("A", {Folder("x")})};
        for (const QString& name : roots)
            folders.push_back(Folder(ToAnsi(name)));
        m_fx->Open(folders, QStringLiteral("\\A\\x"));

        // The tree's selection, \A\x, is dropped on the folder panel's header, which moves it to
        // the top.
        DropOn(m_fx->Control<QWidget>("m_plFolderHead"), tree());

        QCOMPARE(FoldersAt(QStringLiteral("A")).empty(), moved);
        QCOMPARE(book().lstFolders.size(), size_t(roots.size() + (moved ? 2 : 1)));
        QCOMPARE(Prompted(),
                 moved ? QStringList {}
                       : QStringList {Error(QStringLiteral("The name 'x' has existed, can not move!"))});
    }

    // ---- delete ----

    void deleteFolderFromTree_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void deleteFolderFromTree()
    {
        QFETCH(bool, yes);
        m_fx->Open({Folder("A",
                           {Folder("B", {Folder("C", {}, {Item("c1")})}, {Item("b1"), Item("b2")}),
                            Folder("D", {}, {Item("d1")})},
                           {Item("a1")}),
                    Folder("Z")},
                   QStringLiteral("\\A\\B"));
        m_fx->FocusOn(tree());

        // The answer is queued before the command because the confirmation is modal and takes the
        // queued answer when it appears.
        Prompts::QueueAnswer(yes ? MsgResult::Yes : MsgResult::No);
        DeleteSelected();

        QCOMPARE(Prompted(), QStringList {Confirmation(DeleteFolderQuestion)});
        if (!yes) {
            QCOMPARE(FolderNames(FoldersAt(QStringLiteral("A"))), (QStringList {"B", "D"}));
            QCOMPARE(SelectedNode(), NodeAt(tree(), QStringLiteral("\\A\\B")));
            // The list shows sub-folders before items: C, then b1 and b2.
            QCOMPARE(RowTexts(list()), (QStringList {"C", "b1", "b2"}));
            return;
        }
        // B goes with its whole subtree, including C and c1, leaving only D under A.
        QCOMPARE(FolderNames(FoldersAt(QStringLiteral("A"))), QStringList {"D"});
        QVERIFY(!NodeAt(tree(), QStringLiteral("\\A\\B")).isValid());
        QCOMPARE(ChildTexts(tree(), NodeAt(tree(), QStringLiteral("\\A"))), QStringList {"D"});
        // Another node is selected and the list shows its contents.
        const QModelIndex selected = SelectedNode();
        QVERIFY(selected.isValid());
        QVERIFY(tree()->selectionModel()->isSelected(selected));
        QStringList expectedRows;
        for (const URLFOLDER_T* sub : NodeFolder(selected)->lstFolders)
            expectedRows << FromAnsi(sub->strName);
        for (const URLITEM_T* item : NodeFolder(selected)->lstItems)
            expectedRows << FromAnsi(item->strTitle);
        QStringList rows = RowTexts(list());
        rows.sort();
        expectedRows.sort();
        QCOMPARE(rows, expectedRows);
    }

    void deleteLastRootEmptiesTreeAndList()
    {
        m_fx->Open({Folder("A", {Folder("S")}, {Item("a1")})}, QStringLiteral("\\A"));
        // The list shows the two rows S and a1 before the delete; after it, both the tree and the
        // list must be empty.
        QCOMPARE(list()->model()->rowCount(), 2);
        m_fx->FocusOn(tree());
        Prompts::QueueAnswer(MsgResult::Yes);
        DeleteSelected();
        QVERIFY(book().lstFolders.empty());
        QCOMPARE(support::TopCount(tree()), 0);
        QCOMPARE(list()->model()->rowCount(), 0);
    }

    void deleteRowsFromList_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void deleteRowsFromList()
    {
        QFETCH(bool, yes);
        m_fx->Open({Folder("P", {Folder("F1", {Folder("G")}, {Item("f")}), Folder("F2"), Folder("F3")},
                           {Item("u1"), Item("u2"), Item("u3"), Item("u4")})},
                   QStringLiteral("\\P"));
        const URLFOLDER_T* shown = m_fx->FolderAt(QStringLiteral("P"));
        QCOMPARE(RowTexts(list()), (QStringList {"F1", "F2", "F3", "u1", "u2", "u3", "u4"}));
        // Three folders and four items are shown; the chosen five leave F2 and u3. F1's subtree, G
        // and f, goes with it.
        m_fx->SelectRows({"F1", "F3", "u1", "u2", "u4"});
        m_fx->FocusOn(list());
        // The status bar text is saved so the No case can prove nothing, not even the status,
        // changed.
        const QString status = m_fx->Status();

        Prompts::QueueAnswer(yes ? MsgResult::Yes : MsgResult::No);
        DeleteSelected();

        QCOMPARE(Prompted(), QStringList {Confirmation(DeleteItemsQuestion)});
        if (!yes) {
            QCOMPARE(RowTexts(list()), (QStringList {"F1", "F2", "F3", "u1", "u2", "u3", "u4"}));
            QCOMPARE(shown->lstItems.size(), size_t(4));
            QCOMPARE(shown->lstFolders.size(), size_t(3));
            QCOMPARE(m_fx->Status(), status);
            return;
        }
        QCOMPARE(RowTexts(list()), (QStringList {"F2", "u3"}));
        QCOMPARE(FolderNames(shown->lstFolders), QStringList {"F2"});
        QCOMPARE(ItemTitles(shown->lstItems), QStringList {"u3"});
        QCOMPARE(ChildTexts(tree(), NodeAt(tree(), QStringLiteral("\\P"))), QStringList {"F2"});
        // The status tells the list as it is after the delete.
        QCOMPARE(m_fx->Status(), QStringLiteral("2 item(s)"));
    }

    void deleteFolderRowWhoseNodeWasRenamed_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first of the twins") << 0;
        QTest::newRow("second of the twins") << 1;
    }

    void deleteFolderRowWhoseNodeWasRenamed()
    {
        // The fixture's folder P holds two folders named "Twin" (imports make
        // such books), the first holding "one", the second "two". A caption
        // names no single node here: Delete must remove the node of the row's
        // own folder and no other.
        QFETCH(int, row);
        // The data file is put in place before Start, so the window loads the twin book.
        QVERIFY(QFile::copy(QStringLiteral(QUARVEL_FIXTURES "/folders/twin_folders.QVL"),
                            m_fx->Work().dataFile()));
        m_fx->Start();
        m_fx->Select(QStringLiteral("\\P"));
        // A persistent index stays valid while rows under P are removed, unlike the plain current
        // index.
        const QPersistentModelIndex p = tree()->currentIndex();
        QCOMPARE(support::childTexts(p), (QStringList {"Twin", "Twin"}));
        QCOMPARE(RowTexts(list()), (QStringList {"Twin", "Twin"}));

        // Opening the row shows which of the twins it carries.
        const QRect rowRect = list()->visualRect(list()->model()->index(row, 0));
        // A click then a double-click on the row opens its folder; the one item that folder shows
        // tells which twin the row carries.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowRect.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rowRect.center());
        QCOMPARE(SelectedNode().parent(), QModelIndex(p));
        const QStringList doomedItems = RowTexts(list());
        QCOMPARE(doomedItems.size(), 1);
        // The other twin's item is the one that must survive.
        const QString keptItem = doomedItems.front() == "one" ? QStringLiteral("two") : QStringLiteral("one");

        // Back on P with only the chosen row selected, so Delete removes exactly that row's
        // folder.
        m_fx->Select(QStringLiteral("\\P"));
        list()->clearSelection();
        support::SelectRow(list(), row);
        m_fx->FocusOn(list());
        Prompts::QueueAnswer(MsgResult::Yes);
        DeleteSelected();

        QCOMPARE(tree()->model()->rowCount(p), 1);
        const URLFOLDER_LIST& left = FoldersAt(QStringLiteral("P"));
        QCOMPARE(left.size(), size_t(1));
        // The one node left must map to the one folder left, and that folder must hold keptItem,
        // proving the right twin went.
        QCOMPARE(NodeFolder(support::ChildNode(p, 0)), left.front());
        QCOMPARE(ItemTitles(left.front()->lstItems), QStringList {keptItem});
    }

    void deleteWithFocusElsewhereDoesNothing()
    {
        m_fx->Open({Folder("A", {}, {Item("a1")})}, QStringLiteral("\\A"));
        m_fx->Trigger("m_muiSearch");
        // With the search box focused, Delete neither prompts nor removes a1.
        m_fx->FocusOn(m_fx->Control<QLineEdit>("m_edtFind"));
        DeleteSelected();
        QCOMPARE(Prompted(), QStringList {});
        QCOMPARE(FoldersAt({}).front()->lstItems.size(), size_t(1));
    }

    // ---- results rows ----

    void deleteResultRows_data()
    {
        QTest::addColumn<bool>("viaPopup");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Delete command, Yes") << false << true;
        QTest::newRow("Delete command, No") << false << false;
        QTest::newRow("results popup, Yes") << true << true;
        QTest::newRow("results popup, No") << true << false;
    }

    void deleteResultRows()
    {
        QFETCH(bool, viaPopup);
        QFETCH(bool, yes);
        // gone1 is in A, while gone2 and kept are in B, so one results delete touches two folders.
        m_fx->Open({Folder("A", {Folder("B", {}, {Item("gone2"), Item("kept")})}, {Item("gone1")})},
                   QStringLiteral("\\A\\B"));
        const URLFOLDER_T* b = m_fx->FolderAt(QStringLiteral("A/B"));
        Search(QStringLiteral(".example/"), "m_cbAddress");
        QCOMPARE(RowTexts(results()), (QStringList {"gone1", "gone2", "kept"}));
        QCOMPARE(support::CellText(results(), 2, 1), QStringLiteral("http://kept.example/"));
        // Two SelectRow calls leave both rows selected; the later checks require both to be
        // deleted.
        support::SelectRow(results(), 0);
        support::SelectRow(results(), 1);
        m_fx->FocusOn(results());

        Prompts::QueueAnswer(yes ? MsgResult::Yes : MsgResult::No);
        m_fx->Trigger(viaPopup ? "m_pmuiFDelete" : "m_muiDelete");

        QCOMPARE(Prompted(), QStringList {Confirmation(DeleteItemsQuestion)});
        if (!yes) {
            QCOMPARE(RowTexts(results()), (QStringList {"gone1", "gone2", "kept"}));
            QCOMPARE(ItemTitles(b->lstItems), (QStringList {"gone2", "kept"}));
            return;
        }
        QCOMPARE(RowTexts(results()), QStringList {"kept"});
        QVERIFY(FoldersAt({}).front()->lstItems.empty());
        QCOMPARE(ItemTitles(b->lstItems), QStringList {"kept"});
        // The list of the selected folder is refilled.
        QCOMPARE(RowTexts(list()), QStringList {"kept"});
    }

    void freedItemsLeaveResults_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("item row deleted in the URL list") << "item row";
        QTest::newRow("folder row deleted in the URL list") << "folder row";
        QTest::newRow("folder deleted in the tree") << "tree";
    }

    void freedItemsLeaveResults()
    {
        QFETCH(QString, how);
        m_fx->Open({Folder("A", {Folder("S", {Folder("T", {}, {Item("deep")})}, {Item("direct")})},
                           {Item("other")})});
        Search(QStringLiteral(".example/"), "m_cbAddress");
        // Results follow the book from the top down: A's "other", then S's "direct", then T's
        // "deep".
        QCOMPARE(RowTexts(results()), (QStringList {"other", "direct", "deep"}));

        QStringList left;
        if (how == "item row") {
            m_fx->Select(QStringLiteral("\\A\\S"));
            m_fx->SelectRows({"direct"});
            m_fx->FocusOn(list());
            // Deleting the item row removes only that item's results row.
            left = QStringList {"other", "deep"};
        } else if (how == "folder row") {
            m_fx->Select(QStringLiteral("\\A"));
            m_fx->SelectRows({"S"});
            m_fx->FocusOn(list());
            // Deleting folder S, from the list or from the tree, drops the rows of every item in
            // its subtree, so "direct" and "deep" both go.
            left = QStringList {"other"};
        } else {
            m_fx->Select(QStringLiteral("\\A\\S"));
            m_fx->FocusOn(tree());
            left = QStringList {"other"};
        }
        Prompts::QueueAnswer(MsgResult::Yes);
        DeleteSelected();

        QCOMPARE(RowTexts(results()), left);
    }

    void resultRowNeverReachesReusedMemory()
    {
        m_fx->Open({Folder("F", {}, {Item("old"), Item("other")})}, QStringLiteral("\\F"));
        const URLFOLDER_T* f = m_fx->FolderAt(QStringLiteral("F"));
        Search(QStringLiteral(".example/"), "m_cbAddress");
        QCOMPARE(RowTexts(results()), (QStringList {"old", "other"}));

        m_fx->SelectRows({"old"});
        m_fx->FocusOn(list());
        Prompts::QueueAnswer(MsgResult::Yes);
        DeleteSelected();

        // A new item of the same size, added through the URL item dialog: it
        // often takes the freed item's address.
        modal::Drive<QDialog>([this] { m_fx->Trigger("m_muiNewURL"); },
                              [](QDialog* dialog) {
                                  modal::Fill(dialog, "m_edtTitle", QStringLiteral("old"));
                                  modal::Fill(dialog, "m_edtAddress", QStringLiteral("http://old.example/"));
                                  modal::Press(dialog, "m_btnOK");
                              },
                              QStringLiteral("frmURL"));
        QCOMPARE(ItemTitles(f->lstItems), (QStringList {"other", "old"}));
        const URLITEM_T* fresh = f->lstItems.back();

        // Whatever rows are left, deleting all of them must not reach the new item.
        for (int i = 0; i < results()->model()->rowCount(); ++i)
            support::SelectRow(results(), i);
        m_fx->FocusOn(results());
        Prompts::QueueAnswer(MsgResult::Yes);
        DeleteSelected();

        QCOMPARE(f->lstItems, URLITEM_LIST {const_cast<URLITEM_T*>(fresh)});
        QCOMPARE(RowTexts(list()), QStringList {"old"});
        // The remaining row was "other", now deleted; the new "old" never entered the results, so
        // the view ends empty.
        QCOMPARE(results()->model()->rowCount(), 0);
    }

    void staleResultRowsOnlyLeave()
    {
        // The item moved to another folder after the search: its row goes,
        // the item stays where it moved.
        m_fx->Open({Folder("R", {Folder("From", {}, {Item("item")}), Folder("To")})},
                   QStringLiteral("\\R\\From"));
        const URLFOLDER_T* to = m_fx->FolderAt(QStringLiteral("R/To"));
        // This uses the default field, the title box.
        Search(QStringLiteral("item"));
        QCOMPARE(RowTexts(results()), QStringList {"item"});

        m_fx->SelectRows({"item"});
        // The item rows are selected in F's list and dropped on To's node, moving the item after
        // the search.
        DropRowsOnNode(QStringLiteral("\\R\\To"));
        QCOMPARE(ItemTitles(to->lstItems), QStringList {"item"});
        const URLITEM_T* item = to->lstItems.front();

        for (int i = 0; i < results()->model()->rowCount(); ++i)
            support::SelectRow(results(), i);
        m_fx->FocusOn(results());
        Prompts::QueueAnswer(MsgResult::Yes);
        DeleteSelected();

        QCOMPARE(results()->model()->rowCount(), 0);
        // The stale row goes without a prompt error, and the item stays in To untouched.
        QCOMPARE(to->lstItems, URLITEM_LIST {const_cast<URLITEM_T*>(item)});
    }

    void resultRowsDeleteFromTheirOwnFolder_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("twin folders of one name") << "twins";
        QTest::newRow("folder name holding a backslash") << "backslash";
        QTest::newRow("folder renamed after the search") << "rename";
        QTest::newRow("folder moved to the top after the search") << "move folder";
    }

    void resultRowsDeleteFromTheirOwnFolder()
    {
        // A row keeps the folder its item was found in; its path text is only
        // shown, never looked up.
        QFETCH(QString, change);
        // In the "backslash" row the folder's name holds a backslash, so its path text cannot be
        // split back into the right folders.
        const std::string fromName = change == "backslash" ? "Fr\\om" : "From";
        // In "twins" both folders are named From, so a path lookup could not tell them apart;
        // `twin` holds the item that must survive.
        m_fx->Open({Folder("R",
                           {Folder(change == "twins" ? "From" : "Other", {}, {Item("twin")}),
                            Folder(fromName, {}, {Item("item")})})},
                   QStringLiteral("\\R"));
        const URLFOLDER_T* twin = FoldersAt(QStringLiteral("R")).front();
        const URLFOLDER_T* from = FoldersAt(QStringLiteral("R")).back();
        Search(QStringLiteral("item"));
        QCOMPARE(RowTexts(results()), QStringList {"item"});

        if (change == "rename") {
            // The rename after the search makes the row's path text name a folder that no longer
            // exists.
            m_fx->Rename(QStringLiteral("\\R\\From"), QStringLiteral("Renamed"));
            QCOMPARE(from->strName, std::string("Renamed"));
        } else if (change == "move folder") {
            m_fx->Select(QStringLiteral("\\R\\From"));
            // Dropping the tree's selection on the header moves From to the top; it is appended
            // after R.
            DropOn(m_fx->Control<QWidget>("m_plFolderHead"), tree());
            QCOMPARE(book().lstFolders.back(), from);
        }

        support::SelectRow(results(), 0);
        m_fx->FocusOn(results());
        Prompts::QueueAnswer(MsgResult::Yes);
        DeleteSelected();

        QCOMPARE(results()->model()->rowCount(), 0);
        // In each case the item is deleted from the folder it was found in, and the other folder's
        // item survives.
        QVERIFY(from->lstItems.empty());
        QCOMPARE(ItemTitles(twin->lstItems), QStringList {"twin"});
    }
};

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
