// Folder creation, in-place rename and delete through the main window, the
// folder look-ups of the tree, and the safety of search-result rows.

#include "core/platform/CodePage.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/Prompts.h"
#include "common/MainWindowSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using support::Folder;
using support::Item;
using support::NodeAt;

QStringList ChildTexts(const QAbstractItemView* view, const QModelIndex& parent)
{
    QStringList texts;
    const QAbstractItemModel* model = view->model();
    for (int i = 0; i < model->rowCount(parent); ++i)
        texts << model->index(i, 0, parent).data().toString();
    return texts;
}

QStringList RowTexts(const QAbstractItemView* list)
{
    return ChildTexts(list, {});
}

QStringList FolderNames(const URLFOLDER_LIST& folders)
{
    QStringList names;
    for (const URLFOLDER_T* folder : folders)
        names << FromAnsi(folder->strName);
    return names;
}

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

QString Error(const QString& text)
{
    return QStringLiteral("error OK: ") + text;
}

QString Confirmation(const QString& text)
{
    return QStringLiteral("question Yes/No: ") + text;
}

const QString DeleteFolderQuestion
    = QStringLiteral("Are you sure to delete the selected category and all its contents ?");
const QString DeleteItemsQuestion = QStringLiteral("Are you sure to delete the selected item(s) ?");
const QString ForbiddenMessage
    = QStringLiteral("Name cannot contain any of following characters:\n\\ / : * ? \" < > |");

} // namespace

class TestFolders : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_workDir;
    std::unique_ptr<TfrmMain> m_main;

    QTreeView* tree() const { return m_main->m_tvFolder; }
    QTreeView* list() const { return m_main->m_lvURL; }
    QTreeView* results() const { return m_main->m_lvFind; }
    URLBOOK_T& book() const { return m_main->m_book; }

    // Replaces the empty book of a fresh window by `roots` and selects `path`.
    void Load(URLFOLDER_LIST roots, const QString& path = {})
    {
        book().lstFolders = std::move(roots);
        m_main->BuildFolderTree();
        if (!path.isEmpty())
            Select(path);
    }

    void Select(const QString& path) { support::SelectNode(tree(), path); }

    void SelectRows(const QStringList& captions) { support::SelectRowsByCaption(list(), captions); }

    // The open in-place editor; a closed one lingers until deleted later.
    QLineEdit* Editor() const
    {
        for (QLineEdit* editor : tree()->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    // Types `text` into the open in-place editor and presses `key`.
    void Type(const QString& text, Qt::Key key = Qt::Key_Return)
    {
        QLineEdit* editor = Editor();
        QVERIFY(editor);
        editor->setText(text);
        QTest::keyClick(editor, key);
        // The editor commits its text from a queued call.
        QCoreApplication::processEvents();
    }

    void Rename(const QString& path, const QString& text)
    {
        Select(path);
        tree()->edit(NodeAt(tree(), path));
        Type(text);
    }

    void FocusOn(QWidget* widget)
    {
        widget->setFocus();
        QVERIFY(m_main->HasKeyboardFocus(widget));
    }

private slots:
    void init()
    {
        m_workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_workDir->isValid());
        qputenv("XDG_DATA_HOME", m_workDir->path().toLocal8Bit());
        Prompts::StartScript();
        m_main = std::make_unique<TfrmMain>();
        QVERIFY(m_main->ShowMainForm());
        QCOMPARE(support::TopCount(tree()), 0);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        m_main.reset();
        m_workDir.reset();
        Prompts::StopScript();
    }

    // ---- new folders ----

    void newFolderTakesFirstFreeNumber_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        for (const bool root : {false, true}) {
            const char* level = root ? "root: " : "sub: ";
            QTest::addRow("%sno siblings", level) << root << QStringList {} << "NewFolder1";
            QTest::addRow("%sgap at 2", level)
                << root << QStringList {"NewFolder1", "NewFolder3"} << "NewFolder2";
            QTest::addRow("%sother case does not block", level)
                << root << QStringList {"newfolder1", "NEWFOLDER1"} << "NewFolder1";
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
        URLFOLDER_T* parent = nullptr;
        if (root) {
            siblings.push_back(Folder("P", {}, {Item("x")}));
            Load(siblings, QStringLiteral("\\P"));
        } else {
            parent = Folder("P", siblings);
            Load({parent}, QStringLiteral("\\P"));
        }

        if (root)
            m_main->m_muiNewRootClick();
        else
            m_main->m_muiNewFolderClick();

        // Appended at the end of the book's list, empty, its node selected
        // and open for editing; the list shows its (empty) contents.
        const URLFOLDER_LIST& folders = root ? book().lstFolders : parent->lstFolders;
        QCOMPARE(folders.size(), siblings.size() + 1);
        URLFOLDER_T* created = folders.back();
        QCOMPARE(FromAnsi(created->strName), expected);
        QVERIFY(created->lstFolders.empty() && created->lstItems.empty());
        const QModelIndex node = m_main->SelectedNode();
        QVERIFY(node.isValid());
        QCOMPARE(node.data().toString(), expected);
        QCOMPARE(NodeFolder(node), created);
        QCOMPARE(node.parent(), root ? QModelIndex() : NodeAt(tree(), QStringLiteral("\\P")));
        QCOMPARE(list()->model()->rowCount(), 0);
        QVERIFY(Editor());
        QCOMPARE(Editor()->text(), expected);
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
        for (int i = 1; i <= (lastFree ? 2047 : 2048); ++i)
            siblings.push_back(Folder("NewFolder" + std::to_string(i)));
        siblings.push_back(Folder("NewFolder2049"));
        URLFOLDER_T* parent = root ? nullptr : Folder("P", siblings);
        Load(root ? siblings : URLFOLDER_LIST {parent},
             root ? QStringLiteral("\\NewFolder1") : QStringLiteral("\\P"));
        const QModelIndex selected = m_main->SelectedNode();
        const URLFOLDER_LIST& folders = root ? book().lstFolders : parent->lstFolders;
        const size_t before = folders.size();

        if (root)
            m_main->m_muiNewRootClick();
        else
            m_main->m_muiNewFolderClick();

        QCOMPARE(Prompted(), QStringList {});
        if (lastFree) {
            QCOMPARE(folders.size(), before + 1);
            QCOMPARE(folders.back()->strName, std::string("NewFolder2048"));
            QCOMPARE(m_main->SelectedNode().data().toString(), QStringLiteral("NewFolder2048"));
        } else {
            // Nothing created, nothing selected or opened for editing.
            QCOMPARE(folders.size(), before);
            QCOMPARE(m_main->SelectedNode(), selected);
            QVERIFY(!Editor());
        }
    }

    void newSubFolderNeedsSelectedNode()
    {
        m_main->m_muiNewFolderClick();
        QCOMPARE(support::TopCount(tree()), 0);
        QVERIFY(book().lstFolders.empty());
    }

    void firstRootInEmptyBookKeepsDefaultNameOnEscape()
    {
        m_main->m_muiNewRootClick();
        QCOMPARE(FolderNames(book().lstFolders), QStringList {"NewFolder1"});
        QCOMPARE(m_main->SelectedNode(), support::TopNode(tree(), 0));
        Type(QStringLiteral("Other"), Qt::Key_Escape);
        QCOMPARE(support::TopNode(tree(), 0).data().toString(), QStringLiteral("NewFolder1"));
        QCOMPARE(FolderNames(book().lstFolders), QStringList {"NewFolder1"});
        QCOMPARE(Prompted(), QStringList {});
    }

    void newFolderEditRenamesIt()
    {
        Load({Folder("P")}, QStringLiteral("\\P"));
        m_main->m_muiNewFolderClick();
        Type(QStringLiteral("Work"));
        QCOMPARE(FolderNames(book().lstFolders.front()->lstFolders), QStringList {"Work"});
        QCOMPARE(ChildTexts(tree(), NodeAt(tree(), QStringLiteral("\\P"))), QStringList {"Work"});
    }

    void closingWhileEditingLeavesFreedBookAlone()
    {
        // Closing writes and frees the book; the editor that loses its focus
        // then must not write the typed name into a freed folder.
        m_main->m_muiNewRootClick();
        QVERIFY(Editor());
        Editor()->setText(QStringLiteral("Typed"));
        QVERIFY(m_main->close());
        QVERIFY(book().lstFolders.empty());
        QVERIFY(QFileInfo::exists(m_main->m_strDataFile));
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
        QTest::newRow("33 characters") << len32 + 'n' << old << "The name is too long!";
        QTest::newRow("32 characters and two blanks, stored whole")
            << len32 + "  " << len32 + "  " << QString();
        QTest::newRow("leading and trailing blanks kept") << " New "
                                                          << " New " << QString();
        QTest::newRow("blanks only") << "   " << old << QString();
        QTest::newRow("control characters only") << "\t\x01 " << old << QString();
        QTest::newRow("empty") << "" << old << QString();
        QTest::newRow("33 characters with a slash: length decides first")
            << len32 + '/' << old << "The name is too long!";
        for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
            QTest::addRow("forbidden %c", c.toLatin1())
                << QStringLiteral("a%1b").arg(c) << old << ForbiddenMessage;
        QTest::newRow("forbidden character and taken name: character decides first")
            << "A:B" << old << ForbiddenMessage;
        QTest::newRow("taken by a sibling") << "ABC" << old << "The name has existed!";
        QTest::newRow("differs from a sibling in case") << "abc"
                                                        << "abc" << QString();
        QTest::newRow("differs from a sibling by a blank") << "ABC "
                                                           << "ABC " << QString();
        QTest::newRow("its own name") << "Old"
                                      << "Old" << QString();
        QTest::newRow("name of a folder elsewhere") << "Deep"
                                                    << "Deep" << QString();
    }

    void renameAppliesRulesInOrder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        URLFOLDER_T* renamed = Folder("Old");
        Load({Folder("R", {renamed, Folder("ABC"), Folder("Other", {Folder("Deep")})})});

        Rename(QStringLiteral("\\R\\Old"), typed);

        QCOMPARE(renamed->strName, ToAnsi(shown));
        const QModelIndex node = NodeAt(tree(), "\\R\\" + shown);
        QVERIFY(node.isValid());
        QCOMPARE(NodeFolder(node), renamed);
        QCOMPARE(ChildTexts(tree(), node.parent()).size(), 3);
        QCOMPARE(Prompted(), message.isEmpty() ? QStringList {} : QStringList {Error(message)});
    }

    void renameOfRootChecksOtherRoots_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("another root's name") << "B"
                                             << "A";
        QTest::newRow("a sub-folder's name") << "Sub"
                                             << "Sub";
    }

    void renameOfRootChecksOtherRoots()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Load({Folder("A", {Folder("Sub")}), Folder("B")});
        Rename(QStringLiteral("\\A"), typed);
        QCOMPARE(FolderNames(book().lstFolders).front(), shown);
        QVERIFY(NodeAt(tree(), "\\" + shown).isValid());
    }

    void renameSortsSiblings()
    {
        Load({Folder("R", {Folder("b"), Folder("c")})});
        Rename(QStringLiteral("\\R\\c"), QStringLiteral("a"));
        QCOMPARE(ChildTexts(tree(), NodeAt(tree(), QStringLiteral("\\R"))), (QStringList {"a", "b"}));
        // The book keeps its order.
        QCOMPARE(FolderNames(book().lstFolders.front()->lstFolders), (QStringList {"b", "a"}));
    }

    // ---- look-ups ----

    void findNodeByPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("found"); // the walk of texts; empty for none
        QTest::newRow("root") << "\\A"
                              << "\\A";
        QTest::newRow("child of root") << "\\A\\B"
                                       << "\\A\\B";
        QTest::newRow("blank-named child") << "\\A\\B \\C"
                                           << "\\A\\B \\C";
        QTest::newRow("unknown root, known second name") << "\\X\\B"
                                                         << "";
        QTest::newRow("child name at the top") << "\\B"
                                               << "\\B";
        QTest::newRow("case differs") << "\\a"
                                      << "";
        QTest::newRow("lone backslash") << "\\"
                                        << "";
        QTest::newRow("no backslash") << "A"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("trailing backslash") << "\\A\\"
                                            << "";
        QTest::newRow("doubled backslash") << "\\A\\\\B"
                                           << "";
    }

    void findNodeByPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, found);
        Load({Folder("A", {Folder("B"), Folder("B ", {Folder("C")})}), Folder("B")});
        const QModelIndex expected = found.isEmpty() ? QModelIndex() : NodeAt(tree(), found);
        QVERIFY(found.isEmpty() || expected.isValid());
        QCOMPARE(m_main->FindNodeByPath(path), expected);
    }

    void childLookUpsCompareExactly()
    {
        Load({Folder("A", {Folder("x"), Folder("X"), Folder("x ")}), Folder("B")});
        const QModelIndex a = NodeAt(tree(), QStringLiteral("\\A"));
        QCOMPARE(NodeFolder(m_main->FindChildNode(a, QStringLiteral("X"))),
                 book().lstFolders.front()->lstFolders[1]);
        QCOMPARE(m_main->FindChildNode({}, QStringLiteral("B")), NodeAt(tree(), QStringLiteral("\\B")));
        QVERIFY(!m_main->FindChildNode(a, QStringLiteral("B")).isValid());
        QVERIFY(m_main->ChildNameExists(a, QStringLiteral("x ")));
        QVERIFY(!m_main->ChildNameExists({}, QStringLiteral("x")));
        const QModelIndex x = NodeAt(tree(), QStringLiteral("\\A\\x"));
        QVERIFY(!m_main->SiblingNameExists(x, QStringLiteral("x")));
        QVERIFY(m_main->SiblingNameExists(x, QStringLiteral("X")));
        QVERIFY(m_main->SiblingNameExists(NodeAt(tree(), QStringLiteral("\\B")), QStringLiteral("A")));

        m_main->DeleteChildNode(a, QStringLiteral("X"));
        QStringList left = ChildTexts(tree(), a);
        left.sort();
        QCOMPARE(left, (QStringList {"x", "x "}));
        m_main->DeleteChildNode(a, QStringLiteral("nothing"));
        QCOMPARE(tree()->model()->rowCount(a), 2);
        // The tree shows the book: the folder went with its node.
        QCOMPARE(FolderNames(book().lstFolders.front()->lstFolders), (QStringList {"x", "x "}));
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
        URLFOLDER_T* doomed = Folder("B", {Folder("C", {}, {Item("c1")})}, {Item("b1"), Item("b2")});
        URLFOLDER_T* a = Folder("A", {doomed, Folder("D", {}, {Item("d1")})}, {Item("a1")});
        Load({a, Folder("Z")}, QStringLiteral("\\A\\B"));
        FocusOn(tree());

        Prompts::QueueAnswer(yes ? MsgResult::Yes : MsgResult::No);
        m_main->m_muiDeleteClick();

        QCOMPARE(Prompted(), QStringList {Confirmation(DeleteFolderQuestion)});
        if (!yes) {
            QCOMPARE(FolderNames(a->lstFolders), (QStringList {"B", "D"}));
            QCOMPARE(m_main->SelectedNode(), NodeAt(tree(), QStringLiteral("\\A\\B")));
            QCOMPARE(RowTexts(list()), (QStringList {"C", "b1", "b2"}));
            return;
        }
        QCOMPARE(FolderNames(a->lstFolders), QStringList {"D"});
        QVERIFY(!NodeAt(tree(), QStringLiteral("\\A\\B")).isValid());
        QCOMPARE(ChildTexts(tree(), NodeAt(tree(), QStringLiteral("\\A"))), QStringList {"D"});
        // Another node is selected and the list shows its contents.
        const QModelIndex selected = m_main->SelectedNode();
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
        Load({Folder("A", {Folder("S")}, {Item("a1")})}, QStringLiteral("\\A"));
        QCOMPARE(list()->model()->rowCount(), 2);
        FocusOn(tree());
        Prompts::QueueAnswer(MsgResult::Yes);
        m_main->m_muiDeleteClick();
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
        URLFOLDER_T* shown
            = Folder("P", {Folder("F1", {Folder("G")}, {Item("f")}), Folder("F2"), Folder("F3")},
                     {Item("u1"), Item("u2"), Item("u3"), Item("u4")});
        Load({shown}, QStringLiteral("\\P"));
        QCOMPARE(RowTexts(list()), (QStringList {"F1", "F2", "F3", "u1", "u2", "u3", "u4"}));
        SelectRows({"F1", "F3", "u1", "u2", "u4"});
        FocusOn(list());
        m_main->SetStatusText(QStringLiteral("before"));

        Prompts::QueueAnswer(yes ? MsgResult::Yes : MsgResult::No);
        m_main->m_muiDeleteClick();

        QCOMPARE(Prompted(), QStringList {Confirmation(DeleteItemsQuestion)});
        if (!yes) {
            QCOMPARE(RowTexts(list()), (QStringList {"F1", "F2", "F3", "u1", "u2", "u3", "u4"}));
            QCOMPARE(shown->lstItems.size(), size_t(4));
            QCOMPARE(shown->lstFolders.size(), size_t(3));
            return;
        }
        QCOMPARE(RowTexts(list()), (QStringList {"F2", "u3"}));
        QCOMPARE(FolderNames(shown->lstFolders), QStringList {"F2"});
        QCOMPARE(ItemTitles(shown->lstItems), QStringList {"u3"});
        QCOMPARE(ChildTexts(tree(), NodeAt(tree(), QStringLiteral("\\P"))), QStringList {"F2"});
        QCOMPARE(m_main->StatusText(), QStringLiteral("before"));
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
        QVERIFY(m_main->LoadDataFile(QStringLiteral(QUARVEL_FIXTURES "/folders/twin_folders.QVL"), false));
        Select(QStringLiteral("\\P"));
        const QPersistentModelIndex p = tree()->currentIndex();
        QCOMPARE(support::childTexts(p), (QStringList {"Twin", "Twin"}));
        URLFOLDER_T* doomed = m_main->m_urlModel->RowFolder(row);
        URLFOLDER_T* kept = m_main->m_urlModel->RowFolder(1 - row);
        const std::string keptItem = kept->lstItems.front()->strTitle;

        list()->clearSelection();
        support::SelectRow(list(), row);
        FocusOn(list());
        Prompts::QueueAnswer(MsgResult::Yes);
        m_main->m_muiDeleteClick();

        QCOMPARE(tree()->model()->rowCount(p), 1);
        QCOMPARE(NodeFolder(support::ChildNode(p, 0)), kept);
        QCOMPARE(book().lstFolders.front()->lstFolders, URLFOLDER_LIST {kept});
        QCOMPARE(kept->lstItems.front()->strTitle, keptItem);
        QVERIFY(doomed != kept);
    }

    void deleteWithFocusElsewhereDoesNothing()
    {
        Load({Folder("A", {}, {Item("a1")})}, QStringLiteral("\\A"));
        FocusOn(m_main->m_edtFind);
        m_main->m_muiDeleteClick();
        QCOMPARE(Prompted(), QStringList {});
        QCOMPARE(book().lstFolders.front()->lstItems.size(), size_t(1));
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
        URLITEM_T* kept = Item("kept");
        URLITEM_T* gone1 = Item("gone1");
        URLITEM_T* gone2 = Item("gone2");
        URLFOLDER_T* b = Folder("B", {}, {gone2, kept});
        URLFOLDER_T* a = Folder("A", {b}, {gone1});
        Load({a}, QStringLiteral("\\A\\B"));
        m_main->m_resultsModel->Append(ResultsModel::Found {gone1, a, QStringLiteral("\\A")});
        m_main->m_resultsModel->Append(ResultsModel::Found {kept, b, QStringLiteral("\\A\\B")});
        m_main->m_resultsModel->Append(ResultsModel::Found {gone2, b, QStringLiteral("\\A\\B")});
        QCOMPARE(support::CellText(results(), 1, 1), QStringLiteral("http://kept.example/"));
        support::SelectRow(results(), 0);
        support::SelectRow(results(), 2);
        FocusOn(results());

        Prompts::QueueAnswer(yes ? MsgResult::Yes : MsgResult::No);
        if (viaPopup)
            m_main->m_pmuiFDelete->trigger();
        else
            m_main->m_muiDeleteClick();

        QCOMPARE(Prompted(), QStringList {Confirmation(DeleteItemsQuestion)});
        if (!yes) {
            QCOMPARE(RowTexts(results()), (QStringList {"gone1", "kept", "gone2"}));
            QCOMPARE(ItemTitles(b->lstItems), (QStringList {"gone2", "kept"}));
            return;
        }
        QCOMPARE(RowTexts(results()), QStringList {"kept"});
        QVERIFY(book().lstFolders.front()->lstItems.empty());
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
        URLITEM_T* deep = Item("deep");
        URLITEM_T* direct = Item("direct");
        URLITEM_T* other = Item("other");
        URLFOLDER_T* t = Folder("T", {}, {deep});
        URLFOLDER_T* s = Folder("S", {t}, {direct});
        URLFOLDER_T* a = Folder("A", {s}, {other});
        Load({a});
        m_main->m_resultsModel->Append(ResultsModel::Found {deep, t, QStringLiteral("\\A\\S\\T")});
        m_main->m_resultsModel->Append(ResultsModel::Found {other, a, QStringLiteral("\\A")});
        m_main->m_resultsModel->Append(ResultsModel::Found {direct, s, QStringLiteral("\\A\\S")});

        QStringList left;
        if (how == "item row") {
            Select(QStringLiteral("\\A\\S"));
            SelectRows({"direct"});
            FocusOn(list());
            left = QStringList {"deep", "other"};
        } else if (how == "folder row") {
            Select(QStringLiteral("\\A"));
            SelectRows({"S"});
            FocusOn(list());
            left = QStringList {"other"};
        } else {
            Select(QStringLiteral("\\A\\S"));
            FocusOn(tree());
            left = QStringList {"other"};
        }
        Prompts::QueueAnswer(MsgResult::Yes);
        m_main->m_muiDeleteClick();

        QCOMPARE(RowTexts(results()), left);
    }

    void resultRowNeverReachesReusedMemory()
    {
        URLITEM_T* old = Item("old");
        URLITEM_T* other = Item("other");
        URLFOLDER_T* f = Folder("F", {}, {old, other});
        Load({f}, QStringLiteral("\\F"));
        m_main->m_resultsModel->Append(ResultsModel::Found {old, f, QStringLiteral("\\F")});
        m_main->m_resultsModel->Append(ResultsModel::Found {other, f, QStringLiteral("\\F")});

        SelectRows({"old"});
        FocusOn(list());
        Prompts::QueueAnswer(MsgResult::Yes);
        m_main->m_muiDeleteClick();

        // A new item of the same size, as the URL item dialog would add it:
        // it often takes the freed item's address.
        URLITEM_T* fresh = m_main->m_editor.AddItem(f, {"old", "http://old.example/", ""});

        // Whatever rows are left, deleting all of them must not reach the new item.
        for (int i = 0; i < results()->model()->rowCount(); ++i)
            support::SelectRow(results(), i);
        FocusOn(results());
        Prompts::QueueAnswer(MsgResult::Yes);
        m_main->m_muiDeleteClick();

        QCOMPARE(f->lstItems, URLITEM_LIST {fresh});
        QCOMPARE(RowTexts(list()), QStringList {"old"});
        QCOMPARE(results()->model()->rowCount(), 0);
    }

    void staleResultRowsOnlyLeave_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("item moved to another folder") << "move";
        QTest::newRow("same item listed twice") << "twice";
    }

    void staleResultRowsOnlyLeave()
    {
        QFETCH(QString, change);
        URLITEM_T* item = Item("item");
        URLFOLDER_T* from = Folder("From", {}, {item});
        URLFOLDER_T* to = Folder("To");
        Load({Folder("R", {from, to})}, QStringLiteral("\\R\\From"));
        m_main->m_resultsModel->Append(ResultsModel::Found {item, from, QStringLiteral("\\R\\From")});

        URLFOLDER_T* holder = from;
        if (change == "move") {
            SelectRows({"item"});
            m_main->MoveRowsToFolder(NodeAt(tree(), QStringLiteral("\\R\\To")));
            QCOMPARE(to->lstItems, URLITEM_LIST {item});
            holder = to;
        } else {
            m_main->m_resultsModel->Append(ResultsModel::Found {item, from, QStringLiteral("\\R\\From")});
        }

        for (int i = 0; i < results()->model()->rowCount(); ++i)
            support::SelectRow(results(), i);
        FocusOn(results());
        Prompts::QueueAnswer(MsgResult::Yes);
        m_main->m_muiDeleteClick();

        QCOMPARE(results()->model()->rowCount(), 0);
        if (change == "twice")
            QVERIFY(from->lstItems.empty()); // freed once, by the first row
        else
            QCOMPARE(holder->lstItems, URLITEM_LIST {item});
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
        URLITEM_T* item = Item("item");
        URLITEM_T* twinItem = Item("twin");
        URLFOLDER_T* from = Folder(change == "backslash" ? "Fr\\om" : "From", {}, {item});
        URLFOLDER_T* twin = Folder(change == "twins" ? "From" : "Other", {}, {twinItem});
        Load({Folder("R", {twin, from})}, QStringLiteral("\\R"));
        m_main->m_edtFind->setText(QStringLiteral("item"));
        m_main->m_cbTitle->setChecked(true);
        m_main->m_btnSearchClick();
        QCOMPARE(RowTexts(results()), QStringList {"item"});

        if (change == "rename") {
            Rename(QStringLiteral("\\R\\From"), QStringLiteral("Renamed"));
            QCOMPARE(from->strName, std::string("Renamed"));
        } else if (change == "move folder") {
            Select(QStringLiteral("\\R\\From"));
            m_main->m_plFolderHeadDragDrop(tree());
            QCOMPARE(book().lstFolders.back(), from);
        }

        support::SelectRow(results(), 0);
        FocusOn(results());
        Prompts::QueueAnswer(MsgResult::Yes);
        m_main->m_muiDeleteClick();

        QCOMPARE(results()->model()->rowCount(), 0);
        QVERIFY(from->lstItems.empty());
        QCOMPARE(twin->lstItems, URLITEM_LIST {twinItem});
    }
};

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
