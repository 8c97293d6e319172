// Moving folders and URL items inside the main window: drags from the folder
// tree and the URL list dropped on tree nodes, folder rows and the "Folders"
// header, and the "Move to..." dialog. After every move the book's lists and
// the tree must still describe the same folders.

#include "common/MainWindowFixture.h"
#include "core/platform/CodePage.h"
#include "gui/dialogs/folder/MoveToFrm.h"
#include "gui/platform/ImageLists.h"
#include "gui/platform/Prompts.h"
#include "gui/views/ResultsModel.h"
#include "gui/views/URLListModel.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using support::Folder;
using support::Item;
using support::NodeAt;

// The book used by most tests. Display order and absolute indexes:
// 0 A, 1 A\X, 2 A\X\X1, 3 A\Y, 4 M, 5 M\P, 6 M\X, 7 M\Z, 8 Z.
URLFOLDER_LIST Sample()
{
    // Stored order differs from display order in M, where the stored order X P Z shows as P X Z.
    // Tests that compare BookShape with TreeShape therefore see the difference.
    return {Folder("A", {Folder("X", {Folder("X1")}), Folder("Y")}, {Item("a1"), Item("a2")}),
            Folder("M", {Folder("X"), Folder("P"), Folder("Z")}, {Item("a1")}), Folder("Z")};
}

const QString SampleBook = QStringLiteral("A(X(X1) Y|a1 a2) M(X P Z|a1) Z");
const QString SampleTree = QStringLiteral("A(X(X1) Y) M(P X Z) Z");

// "Name(sub-folders|items)" for each folder, in the lists' own order.
QString BookShape(const URLFOLDER_LIST& folders)
{
    // Stored order at each level. The bar appears only when there are items, so A with no
    // sub-folders but items a1 and a2 reads "A(|a1 a2)", and an empty folder reads as its bare
    // name.
    QStringList parts;
    for (const URLFOLDER_T* folder : folders) {
        QStringList titles;
        for (const URLITEM_T* item : folder->lstItems)
            titles << FromAnsi(item->strTitle);
        QString inner = BookShape(folder->lstFolders);
        if (!titles.isEmpty())
            inner += QLatin1Char('|') + titles.join(QLatin1Char(' '));
        const QString name = FromAnsi(folder->strName);
        parts << (inner.isEmpty() ? name : name + QLatin1Char('(') + inner + QLatin1Char(')'));
    }
    return parts.join(QLatin1Char(' '));
}

QModelIndexList Children(const QAbstractItemView* view, const QModelIndex& parent = {})
{
    // Only column 0 is taken, one index per row under `parent`.
    const QAbstractItemModel* model = view->model();
    QModelIndexList nodes;
    for (int i = 0; i < model->rowCount(parent); ++i)
        nodes << model->index(i, 0, parent);
    return nodes;
}

QString Text(const QModelIndex& node)
{
    return node.data().toString();
}

// "Text(children)" for each node, in display order.
QString TreeShape(const QAbstractItemView* tree, const QModelIndex& parent = {})
{
    // Same format as BookShape, without items, read from the model in display order.
    QStringList parts;
    for (const QModelIndex& node : Children(tree, parent)) {
        const QString inner = TreeShape(tree, node);
        parts << (inner.isEmpty() ? Text(node) : Text(node) + QLatin1Char('(') + inner + QLatin1Char(')'));
    }
    return parts.join(QLatin1Char(' '));
}

QStringList RowTexts(const QAbstractItemView* list)
{
    return support::topTexts(list);
}

// Every node in display order, collapsed branches included.
QModelIndexList AllNodes(const QAbstractItemView* tree)
{
    // Depth-first pre-order using a stack. Lists are reversed before pushing so takeLast pops the
    // first child first. For the sample this gives A, X, X1, Y, M, P, X, Z, Z, matching the
    // indexes above. It reads the model rather than the view, so collapsed branches count.
    QModelIndexList nodes;
    QModelIndexList pending = Children(tree);
    std::reverse(pending.begin(), pending.end());
    while (!pending.isEmpty()) {
        const QModelIndex node = pending.takeLast();
        nodes << node;
        QModelIndexList children = Children(tree, node);
        std::reverse(children.begin(), children.end());
        pending << children;
    }
    return nodes;
}

QModelIndex NodeByIndex(const QAbstractItemView* tree, int index)
{
    const QModelIndexList nodes = AllNodes(tree);
    // Out-of-range indexes give an invalid index instead of failing.
    return index >= 0 && index < nodes.size() ? nodes[index] : QModelIndex();
}

int IndexOf(const QAbstractItemView* tree, const QModelIndex& node)
{
    // -1 when the node is not in the tree.
    return static_cast<int>(AllNodes(tree).indexOf(node));
}

// "\A\B" for the node B under the root A.
QString PathOf(const QModelIndex& node)
{
    // Walks up to the top, prepending each text, so the root ends up first.
    QString path;
    for (QModelIndex at = node; at.isValid(); at = at.parent())
        path.prepend(QLatin1Char('\\') + Text(at));
    return path;
}

// The texts of the messages shown so far; every one must be an error box with OK.
QStringList Errors()
{
    // Any other kind of record is kept with a prefix, so an unexpected prompt makes the comparison
    // fail and shows its text.
    QStringList texts;
    for (const Prompts::Record& record : Prompts::Recorded()) {
        const bool errorBox = record.kind == Prompts::Kind::Message && record.msgKind == MsgKind::Error
            && record.buttons == MsgButtons::Ok;
        texts << (errorBox ? record.text : QStringLiteral("not an error box: ") + record.text);
    }
    return texts;
}

// These texts are the error boxes the move code is expected to show, compared word for word.
const QString CannotMoveHere = QStringLiteral("Can not move to this folder!");

QString SameFolder(const QString& name)
{
    return QStringLiteral("Can not move '") + name + QStringLiteral("', same folder!");
}

QString NameExists(const QString& name)
{
    return QStringLiteral("The name '") + name + QStringLiteral("' has existed, can not move!");
}

QImage Picture(int index)
{
    // The 16-pixel image of a tree picture, used to compare item icons with the picture of each
    // level.
    return ImageLists::TreeImage(index).pixmap(16).toImage();
}

// The name-less form of the message, used when a clash stops a drop on a folder row before the
// remaining rows move.
const QString NameExistsStop = QStringLiteral("The name has existed, can not move!");

} // namespace

class TestMoves : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init and dropped by cleanup, so each test and each data row starts with a fresh
    // window.
    std::unique_ptr<support::MainWindowFixture> m_window;
    // Cache keys of the root and sub-folder pictures, taken from the first root and its first
    // child when a book opens. TreeMismatch compares every node against them.
    qint64 m_rootPicture = 0;
    qint64 m_folderPicture = 0;

    QTreeView* tree() const { return m_window->Tree(); }
    QTreeView* list() const { return m_window->List(); }
    QWidget* head() const { return m_window->Control<QWidget>("m_plFolderHead"); }
    const URLBOOK_T& book() const { return m_window->Book(); }

    // Opens `roots` with every branch of the tree open and lists `path`.
    void Open(URLFOLDER_LIST roots, const QString& path)
    {
        // Branches are expanded so nested nodes have real positions for drops. Prompts are cleared
        // last so Errors reports only what the test's own action shows.
        m_window->Open(std::move(roots));
        tree()->expandAll();
        m_rootPicture = PictureKey(support::TopNode(tree(), 0));
        m_folderPicture = PictureKey(support::ChildNode(support::TopNode(tree(), 0), 0));
        Select(path);
        Prompts::ClearRecorded();
    }

    void Select(const QString& path) const { m_window->Select(path); }
    void SelectRows(const QStringList& captions) const { m_window->SelectRows(captions); }
    void FocusOn(QWidget* widget) const { m_window->FocusOn(widget); }

    QModelIndex Row(const QString& caption) const
    {
        return list()->model()->index(support::RowByCaption(list(), caption), 0);
    }

    // Where a drag over `place` points at `target`: a node path in the tree,
    // a row caption in the list, empty for space below the last node or row.
    QPoint PointAt(QWidget* place, const QString& target) const
    {
        // Empty target: x = 5 and 3 px above the bottom edge, below the last node or row. A header
        // or other widget is aimed at its centre.
        if (target.isEmpty())
            return {5, place->height() - 3};
        if (place == tree()->viewport())
            return tree()->visualRect(NodeAt(tree(), target)).center();
        if (place == list()->viewport())
            return list()->visualRect(Row(target)).center();
        return place->rect().center();
    }

    // Drags `data` into `place` and over `pos` as the platform would; answers
    // whether the place accepts a drop there.
    static bool DragOver(QWidget* place, const QMimeData* data, const QPoint& pos)
    {
        // Enter then move, as a real drag would. Acceptance is read from the move event, because
        // that is where a view decides about the exact position.
        QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(place, &enter);
        QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(place, &move);
        return move.isAccepted();
    }

    static bool DropData(QWidget* place, const QMimeData* data, const QPoint& pos)
    {
        // The drop is sent even when the drag was refused, so tests of refused drops can check
        // that nothing changed. The result is true only if both the drag and the drop were
        // accepted.
        const bool accepted = DragOver(place, data, pos);
        QDropEvent drop(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(place, &drop);
        return accepted && drop.isAccepted();
    }

    // A drag of `source`'s selection dropped on `target` of `place`.
    bool Drop(QWidget* source, QWidget* place, const QString& target)
    {
        // The window builds the drag payload from the source's current selection; the unique_ptr
        // owns it and frees it after the drop.
        const std::unique_ptr<QMimeData> data(m_window->Window()->MoveDragData(source));
        return DropData(place, data.get(), PointAt(place, target));
    }

    // The book's lists and the tree hold the same folders under the same
    // parents, each node shows its folder's name and the picture of its level.
    static qint64 PictureKey(const QModelIndex& node)
    {
        // Icons copied from one QIcon share a cache key, so equal keys mean the node shows the
        // same picture as the one recorded at Open.
        return node.data(Qt::DecorationRole).value<QIcon>().cacheKey();
    }

    QString TreeMismatch(const QModelIndex& parent, const URLFOLDER_LIST& folders) const
    {
        // Folder pointers are sorted before comparing, so the check ignores order. The tree shows
        // sorted order while the book keeps stored order.
        const QModelIndexList nodes = Children(tree(), parent);
        URLFOLDER_LIST nodeFolders;
        for (const QModelIndex& node : nodes)
            nodeFolders.push_back(NodeFolder(node));
        URLFOLDER_LIST listed = folders;
        std::sort(nodeFolders.begin(), nodeFolders.end());
        std::sort(listed.begin(), listed.end());
        const QString where = parent.isValid() ? Text(parent) : QStringLiteral("the top level");
        if (nodeFolders != listed)
            return QStringLiteral("different folders under ") + where;
        for (const QModelIndex& node : nodes) {
            // Top-level nodes must show the root picture and deeper nodes the sub-folder picture.
            // Each node's name must equal its folder's strName.
            const qint64 picture = parent.isValid() ? m_folderPicture : m_rootPicture;
            if (Text(node) != FromAnsi(NodeFolder(node)->strName) || PictureKey(node) != picture)
                return QStringLiteral("node ") + Text(node) + QStringLiteral(" under ") + where;
            // Recursion follows the book's own sub-folder list, so a folder left in the wrong
            // parent shows up at the level where the trees part.
            const QString below = TreeMismatch(node, NodeFolder(node)->lstFolders);
            if (!below.isEmpty())
                return below;
        }
        return {};
    }

    void VerifyTreeMatchesBook() const
    {
        // Starts at the invisible root with the book's root list. Any mismatch text becomes the
        // failure message.
        const QString mismatch = TreeMismatch({}, book().lstFolders);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // Runs the command `action`; `drive` gets the move-to dialog if one
    // opens. True when it opened, named by its global while it was open and
    // no longer after.
    bool WithMoveTo(const char* action, const std::function<void(TfrmMoveTo*)>& drive) const
    {
        // The global frmMoveTo must point at the dialog while it is shown and be null once the
        // command returns. A dialog that never opens makes Driven() false.
        bool inGlobal = false;
        const modal::WhenShown<TfrmMoveTo> watch([&](TfrmMoveTo* dialog) {
            inGlobal = frmMoveTo == dialog;
            drive(dialog);
        });
        m_window->Trigger(action);
        return watch.Driven() && inGlobal && !frmMoveTo;
    }

    static void Choose(TfrmMoveTo* dialog, int index)
    {
        // The index counts the dialog's tree in pre-order, the same numbering as the main tree, so
        // index 5 means M\P in the sample.
        const QModelIndex node = NodeByIndex(dialog->m_tvFolder, index);
        QVERIFY(node.isValid());
        dialog->m_tvFolder->setCurrentIndex(node);
        modal::Press(dialog, "m_btnOK");
        // OK must close the dialog; otherwise the command would still be waiting.
        QVERIFY(!dialog->isVisible());
    }

    static int Preselected(TfrmMoveTo* dialog)
    {
        // The dialog's current node as a pre-order index; -1 when it has none.
        return IndexOf(dialog->m_tvFolder, dialog->m_tvFolder->currentIndex());
    }

    // Has the window remember the sub-folder at `index` as the place to offer
    // without changing the book: its row moved onto its own node is refused,
    // and the place chosen is kept all the same. Its parent stays listed.
    void RememberPlace(int index) const
    {
        // Only a sub-folder has a parent whose list shows it as a row, hence the check. Moving the
        // row onto its own node is refused with the same-folder message, yet the dialog keeps the
        // chosen position.
        const QModelIndex node = NodeByIndex(tree(), index);
        QVERIFY(node.parent().isValid());
        Select(PathOf(node.parent()));
        SelectRows({Text(node)});
        FocusOn(list());
        QVERIFY(WithMoveTo("m_muiMoveto", [index](TfrmMoveTo* dialog) { Choose(dialog, index); }));
        QCOMPARE(Errors(), QStringList {SameFolder(Text(node))});
        Prompts::ClearRecorded();
    }

    // The place the move-to dialog offers when it opens next, for the first
    // listed row; -1 when it does not open. Cancel leaves the book as it was.
    int OfferedPlace() const
    {
        // Row 0 is always selected, so the dialog has something to move. `offered` stays -1 if the
        // dialog does not open.
        list()->clearSelection();
        support::SelectRow(list(), 0);
        FocusOn(list());
        int offered = -1;
        WithMoveTo("m_muiMoveto", [&offered](TfrmMoveTo* dialog) {
            offered = Preselected(dialog);
            modal::Press(dialog, "m_btnCancel");
        });
        return offered;
    }

private slots:
    void init() { m_window = std::make_unique<support::MainWindowFixture>(); }

    void cleanup() { m_window.reset(); }

    // ---- rows of the URL list dropped on a tree node ----

    void rowsOnTreeNode_data()
    {
        // listed is the node whose rows are shown; target is the node path dropped on. The After
        // columns describe the book, tree and list once the drop is done.
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("bookAfter");
        QTest::addColumn<QString>("treeAfter");
        QTest::addColumn<QStringList>("listAfter");

        // Items move even when titles repeat there: a1 ends up twice in M. In the tree, moved
        // folders are appended after the existing nodes rather than sorted.
        QTest::newRow("items whose titles exist there")
            << "\\A" << QStringList {"a1", "a2"} << "\\M" << QStringList {}
            << "A(X(X1) Y) M(X P Z|a1 a1 a2) Z" << SampleTree << QStringList {"X", "Y"};
        QTest::newRow("folder row on its own node")
            << "\\A" << QStringList {"X"} << "\\A\\X" << QStringList {SameFolder("X")} << SampleBook
            << SampleTree << QStringList {"X", "Y", "a1", "a2"};
        QTest::newRow("folder row into its own subtree")
            << "\\A" << QStringList {"X"} << "\\A\\X\\X1" << QStringList {CannotMoveHere} << SampleBook
            << SampleTree << QStringList {"X", "Y", "a1", "a2"};
        // X clashes with M\X and stays behind. Y and both items still move, so the list keeps only
        // X.
        QTest::newRow("a clash leaves only that folder")
            << "\\A" << QStringList {"X", "Y", "a1", "a2"} << "\\M" << QStringList {NameExists("X")}
            << "A(X(X1)) M(X P Z Y|a1 a1 a2) Z"
            << "A(X(X1)) M(P X Z Y) Z" << QStringList {"X"};
        // X cannot move into its own child X1. Y and a2 still move there, so they end up inside X
        // after all; a1 was not selected and stays.
        QTest::newRow("the rows after a refusal still move")
            << "\\A" << QStringList {"X", "Y", "a2"} << "\\A\\X\\X1" << QStringList {CannotMoveHere}
            << "A(X(X1(Y|a2))|a1) M(X P Z|a1) Z"
            << "A(X(X1(Y))) M(P X Z) Z" << QStringList {"X", "a1"};
        QTest::newRow("up to an ancestor")
            << "\\A\\X" << QStringList {"X1"} << "\\A" << QStringList {} << "A(X Y X1|a1 a2) M(X P Z|a1) Z"
            << "A(X Y X1) M(P X Z) Z" << QStringList {};
    }

    void rowsOnTreeNode()
    {
        QFETCH(QString, listed);
        QFETCH(QStringList, rows);
        QFETCH(QString, target);
        QFETCH(QStringList, errors);
        QFETCH(QString, bookAfter);
        QFETCH(QString, treeAfter);
        QFETCH(QStringList, listAfter);

        Open(Sample(), listed);
        SelectRows(rows);
        // The list's selection is dragged to the tree node; the drop must be accepted even when
        // some rows are refused afterwards.
        QVERIFY(Drop(list(), tree()->viewport(), target));

        QCOMPARE(Errors(), errors);
        QCOMPARE(BookShape(book().lstFolders), bookAfter);
        QCOMPARE(TreeShape(tree()), treeAfter);
        QCOMPARE(RowTexts(list()), listAfter);
        // The listed node stays current after the move, even when its rows left.
        QCOMPARE(tree()->currentIndex(), NodeAt(tree(), listed));
        VerifyTreeMatchesBook();
    }

    void rowsNeverMoveIntoTheirOwnFolder()
    {
        // Covers both paths to the listed folder: the drop is refused outright, and choosing index
        // 0 (A) in the dialog moves nothing without an error.
        Open(Sample(), QStringLiteral("\\A"));
        SelectRows({"X", "a1", "a2"});
        FocusOn(list());
        // Neither a drop on the listed node nor the move-to dialog takes them there.
        QVERIFY(!Drop(list(), tree()->viewport(), QStringLiteral("\\A")));
        QVERIFY(WithMoveTo("m_muiMoveto", [](TfrmMoveTo* dialog) { Choose(dialog, 0); }));
        QVERIFY(Errors().isEmpty());
        QCOMPARE(BookShape(book().lstFolders), SampleBook);
        QCOMPARE(RowTexts(list()), QStringList({"X", "Y", "a1", "a2"}));
        VerifyTreeMatchesBook();
    }

    // ---- rows of the URL list dropped on one of its folder rows ----

    void rowsOnFolderRow_data()
    {
        // With clash true, T already holds a D2, so moving D2 there clashes.
        QTest::addColumn<bool>("clash");
        QTest::addColumn<QString>("bookAfter");
        QTest::addColumn<QString>("treeAfter");
        QTest::addColumn<QStringList>("listAfter");

        // Folder rows come first in the list, so the clash of the second
        // folder stops the move before any item.
        QTest::newRow("a clash stops the move")
            << true << "A(D2 T(D2 D1)|i1 i2 i3)"
            << "A(D2 T(D2 D1))" << QStringList {"D2", "T", "i1", "i2", "i3"};
        QTest::newRow("everything moves") << false << "A(T(D1 D2|i1 i2 i3))"
                                          << "A(T(D1 D2))" << QStringList {"T"};
    }

    void rowsOnFolderRow()
    {
        QFETCH(bool, clash);
        QFETCH(QString, bookAfter);
        QFETCH(QString, treeAfter);
        QFETCH(QStringList, listAfter);

        // Only the clash case puts a D2 inside T.
        URLFOLDER_LIST inTarget;
        if (clash)
            inTarget.push_back(Folder("D2"));
        Open({Folder("A", {Folder("D1"), Folder("D2"), Folder("T", inTarget)},
                     {Item("i1"), Item("i2"), Item("i3")})},
             QStringLiteral("\\A"));
        SelectRows({"D1", "D2", "i1", "i2", "i3"});
        QVERIFY(Drop(list(), list()->viewport(), QStringLiteral("T")));

        QCOMPARE(Errors(), clash ? QStringList {NameExistsStop} : QStringList {});
        QCOMPARE(BookShape(book().lstFolders), bookAfter);
        QCOMPARE(TreeShape(tree()), treeAfter);
        QCOMPARE(RowTexts(list()), listAfter);
        // The status is recounted from the rows left in the list.
        QCOMPARE(m_window->Status(), QString::number(listAfter.size()) + QStringLiteral(" item(s)"));
        VerifyTreeMatchesBook();
    }

    // ---- a tree node dropped on another node ----

    void nodeOnNode_data()
    {
        // selectedAfter is the path where the dragged folder is expected to be selected once the
        // drop is done.
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("bookAfter");
        QTest::addColumn<QString>("treeAfter");
        QTest::addColumn<QString>("selectedAfter");

        QTest::newRow("into another root") << "\\A\\X"
                                           << "\\Z" << QStringList {} << "A(Y|a1 a2) M(X P Z|a1) Z(X(X1))"
                                           << "A(Y) M(P X Z) Z(X(X1))"
                                           << "\\Z\\X";
        QTest::newRow("last among its new siblings")
            << "\\A\\Y"
            << "\\M" << QStringList {} << "A(X(X1)|a1 a2) M(X P Z Y|a1) Z"
            << "A(X(X1)) M(P X Z Y) Z"
            << "\\M\\Y";
        QTest::newRow("a root becomes a sub-folder")
            << "\\Z"
            << "\\A\\X\\X1" << QStringList {} << "A(X(X1(Z)) Y|a1 a2) M(X P Z|a1)"
            << "A(X(X1(Z)) Y) M(P X Z)"
            << "\\A\\X\\X1\\Z";
        QTest::newRow("a clash moves nothing")
            << "\\A\\X"
            << "\\M" << QStringList {NameExists("X")} << SampleBook << SampleTree << "\\A\\X";
    }

    void nodeOnNode()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QStringList, errors);
        QFETCH(QString, bookAfter);
        QFETCH(QString, treeAfter);
        QFETCH(QString, selectedAfter);

        Open(Sample(), dragged);
        // The dragged folder object, kept to show the move relinks the same folder rather than a
        // copy.
        const URLFOLDER_T* folder = NodeFolder(tree()->currentIndex());
        QVERIFY(Drop(tree(), tree()->viewport(), target));

        QCOMPARE(Errors(), errors);
        QCOMPARE(BookShape(book().lstFolders), bookAfter);
        QCOMPARE(TreeShape(tree()), treeAfter);
        // The dragged folder stays selected and the list shows it.
        const QModelIndex selected = tree()->currentIndex();
        QCOMPARE(selected, NodeAt(tree(), selectedAfter));
        QVERIFY(tree()->selectionModel()->isSelected(selected));
        QCOMPARE(NodeFolder(selected), folder);
        // The list shows the moved folder's sub-folders and items, so its row count equals the sum
        // of both lists.
        QCOMPARE(list()->model()->rowCount(), int(folder->lstFolders.size() + folder->lstItems.size()));
        // Open branches stay open, and the new parent shows the moved folder.
        for (const QModelIndex& node : AllNodes(tree()))
            QVERIFY2(tree()->model()->rowCount(node) == 0 || tree()->isExpanded(node),
                     qPrintable(Text(node)));
        VerifyTreeMatchesBook();
    }

    // ---- the "Folders" header ----

    void nodeOnHeader_data()
    {
        // The header turns the dragged node into a root. The book appends it last while the tree
        // places it in sorted order.
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("bookAfter");
        QTest::addColumn<QString>("treeAfter");

        QTest::newRow("takes its sorted place among the roots")
            << "\\A\\Y" << QStringList {} << "A(X(X1)|a1 a2) M(X P Z|a1) Z Y"
            << "A(X(X1)) M(P X Z) Y Z";
        QTest::newRow("with its subtree") << "\\A\\X" << QStringList {} << "A(Y|a1 a2) M(X P Z|a1) Z X(X1)"
                                          << "A(Y) M(P X Z) X(X1) Z";
        QTest::newRow("a root of that name exists")
            << "\\M\\Z" << QStringList {NameExists("Z")} << SampleBook << SampleTree;
    }

    void nodeOnHeader()
    {
        QFETCH(QString, dragged);
        QFETCH(QStringList, errors);
        QFETCH(QString, bookAfter);
        QFETCH(QString, treeAfter);

        Open(Sample(), dragged);
        // A persistent index follows the node through the rows the move removes and inserts, where
        // a plain index could go stale.
        const QPersistentModelIndex node = tree()->currentIndex();
        QVERIFY(Drop(tree(), head(), {}));

        QCOMPARE(Errors(), errors);
        QCOMPARE(BookShape(book().lstFolders), bookAfter);
        QCOMPARE(TreeShape(tree()), treeAfter);
        QCOMPARE(tree()->currentIndex(), QModelIndex(node));
        VerifyTreeMatchesBook();
    }

    void headerDropSortsEveryLevel()
    {
        // The first drop appends Y under M unsorted (P X Z Y). Dropping X1 on the header then
        // re-sorts every level, and M reads P X Y Z.
        Open(Sample(), QStringLiteral("\\A"));
        SelectRows({"Y"});
        QVERIFY(Drop(list(), tree()->viewport(), QStringLiteral("\\M")));
        QCOMPARE(TreeShape(tree()), QStringLiteral("A(X(X1)) M(P X Z Y) Z"));

        Select(QStringLiteral("\\A\\X\\X1"));
        QVERIFY(Drop(tree(), head(), {}));
        QCOMPARE(TreeShape(tree()), QStringLiteral("A(X) M(P X Y Z) X1 Z"));
        QVERIFY(Errors().isEmpty());
        VerifyTreeMatchesBook();
    }

    void folderRowsOnHeader_data()
    {
        // Rows dropped on the header become roots, in contrast to nodeOnHeader, and the tree does
        // not sort them.
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("bookAfter");
        QTest::addColumn<QString>("treeAfter");
        QTest::addColumn<QStringList>("listAfter");

        // Made roots from the list, folders stay last until the next sort.
        QTest::newRow("two folders") << "\\A" << QStringList {"X", "Y"} << QStringList {}
                                     << "A(|a1 a2) M(X P Z|a1) Z X(X1) Y"
                                     << "A M(P X Z) Z X(X1) Y" << QStringList {"a1", "a2"};
        // Z clashes with the root Z and stays in M. P and X become roots in the order they were
        // selected.
        QTest::newRow("a clash skips only that folder")
            << "\\M" << QStringList {"P", "X", "Z"} << QStringList {NameExists("Z")}
            << "A(X(X1) Y|a1 a2) M(Z|a1) Z P X"
            << "A(X(X1) Y) M(Z) Z P X" << QStringList {"Z", "a1"};
    }

    void folderRowsOnHeader()
    {
        QFETCH(QString, listed);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, errors);
        QFETCH(QString, bookAfter);
        QFETCH(QString, treeAfter);
        QFETCH(QStringList, listAfter);

        Open(Sample(), listed);
        SelectRows(rows);
        QVERIFY(Drop(list(), head(), {}));

        QCOMPARE(Errors(), errors);
        QCOMPARE(BookShape(book().lstFolders), bookAfter);
        QCOMPARE(TreeShape(tree()), treeAfter);
        QCOMPARE(RowTexts(list()), listAfter);
        VerifyTreeMatchesBook();
    }

    void headerColourFollowsTheDrag()
    {
        // The header turns to the drag colour while any move is over it and back to its own colour
        // on leave or drop. A text drag from outside does not change it.
        Open(Sample(), QStringLiteral("\\A"));
        const QColor face = head()->palette().color(head()->backgroundRole());
        const QColor skyBlue(166, 202, 240);
        QVERIFY(face != skyBlue);
        const std::unique_ptr<QMimeData> fromTree(m_window->Window()->MoveDragData(tree()));
        const QPoint centre = head()->rect().center();

        // A root cannot go there, yet the header shows where the drag is.
        QVERIFY(!DragOver(head(), fromTree.get(), centre));
        QCOMPARE(head()->palette().color(head()->backgroundRole()), skyBlue);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(head(), &leave);
        QCOMPARE(head()->palette().color(head()->backgroundRole()), face);

        SelectRows({"X"});
        const std::unique_ptr<QMimeData> fromList(m_window->Window()->MoveDragData(list()));
        QVERIFY(DragOver(head(), fromList.get(), centre));
        QCOMPARE(head()->palette().color(head()->backgroundRole()), skyBlue);
        // The drop turns the header back to its own colour and makes X, with its sub-folder, a
        // root appended last.
        QDropEvent drop(centre, Qt::MoveAction, fromList.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(head(), &drop);
        QCOMPARE(head()->palette().color(head()->backgroundRole()), face);
        QCOMPARE(TreeShape(tree()), QStringLiteral("A(Y) M(P X Z) Z X(X1)"));

        QMimeData text;
        text.setText(QStringLiteral("http://outside.example/"));
        QVERIFY(!DragOver(head(), &text, centre));
        QCOMPARE(head()->palette().color(head()->backgroundRole()), face);
    }

    // ---- what a drag may be dropped on ----

    void acceptance_data()
    {
        // Each row only drags over the target, except that refused rows also drop to confirm that
        // nothing changed.
        QTest::addColumn<QString>("source"); // "tree", "list" or "text" from outside
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("place"); // "tree", "list" or "head"
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("accepted");

        const QStringList item {"a1"};
        // Rows over their own listed node are refused; rows over a node inside a dragged folder
        // are accepted, and the later refusal comes from the move itself.
        QTest::newRow("rows over the listed node") << "list"
                                                   << "\\A" << item << "tree"
                                                   << "\\A" << false;
        QTest::newRow("rows over another node") << "list"
                                                << "\\A" << item << "tree"
                                                << "\\M\\P" << true;
        QTest::newRow("rows over a node inside a dragged folder") << "list"
                                                                  << "\\A" << QStringList {"X"} << "tree"
                                                                  << "\\A\\X\\X1" << true;
        QTest::newRow("rows over empty tree space") << "list"
                                                    << "\\A" << item << "tree"
                                                    << "" << false;
        // A tree node is refused over itself, its parent and its own subtree, and accepted over a
        // sibling or another root.
        QTest::newRow("node over itself") << "tree"
                                          << "\\A\\X" << QStringList {} << "tree"
                                          << "\\A\\X" << false;
        QTest::newRow("node over its parent") << "tree"
                                              << "\\A\\X" << QStringList {} << "tree"
                                              << "\\A" << false;
        QTest::newRow("node over its subtree") << "tree"
                                               << "\\A\\X" << QStringList {} << "tree"
                                               << "\\A\\X\\X1" << false;
        QTest::newRow("node over a sibling") << "tree"
                                             << "\\A\\X" << QStringList {} << "tree"
                                             << "\\A\\Y" << true;
        QTest::newRow("root over a root") << "tree"
                                          << "\\Z" << QStringList {} << "tree"
                                          << "\\A" << true;
        QTest::newRow("node over empty tree space") << "tree"
                                                    << "\\A\\X" << QStringList {} << "tree"
                                                    << "" << false;
        // Rows are accepted only over a folder row that is not itself selected. URL rows and empty
        // space refuse.
        QTest::newRow("rows over a folder row") << "list"
                                                << "\\A" << item << "list"
                                                << "Y" << true;
        QTest::newRow("rows over a URL row") << "list"
                                             << "\\A" << item << "list"
                                             << "a2" << false;
        QTest::newRow("rows over a selected folder row") << "list"
                                                         << "\\A" << QStringList {"X", "a1"} << "list"
                                                         << "X" << false;
        QTest::newRow("rows over empty list space") << "list"
                                                    << "\\A" << item << "list"
                                                    << "" << false;
        QTest::newRow("node over the list") << "tree"
                                            << "\\A\\X" << QStringList {} << "list"
                                            << "X1" << false;
        // The header takes only sub-folders or folder rows; a root, or a selection with any URL
        // row, is refused.
        QTest::newRow("root over the header") << "tree"
                                              << "\\A" << QStringList {} << "head"
                                              << "" << false;
        QTest::newRow("sub-folder over the header") << "tree"
                                                    << "\\A\\X" << QStringList {} << "head"
                                                    << "" << true;
        QTest::newRow("folder rows over the header") << "list"
                                                     << "\\A" << QStringList {"X", "Y"} << "head"
                                                     << "" << true;
        QTest::newRow("a URL row among them over the header") << "list"
                                                              << "\\A" << QStringList {"X", "a1"} << "head"
                                                              << "" << false;
        QTest::newRow("outside text over the tree") << "text"
                                                    << "\\A" << item << "tree"
                                                    << "\\M" << false;
        QTest::newRow("outside text over the header") << "text"
                                                      << "\\A" << item << "head"
                                                      << "" << false;
        QTest::newRow("a payload of another window") << "stray"
                                                     << "\\A" << item << "tree"
                                                     << "\\M" << false;
    }

    void acceptance()
    {
        QFETCH(QString, source);
        QFETCH(QString, listed);
        QFETCH(QStringList, rows);
        QFETCH(QString, place);
        QFETCH(QString, target);
        QFETCH(bool, accepted);

        Open(Sample(), listed);
        SelectRows(rows);
        // The viewport receives drag events for the tree and the list; the header is a plain
        // widget.
        QWidget* placeWidget = place == "tree" ? tree()->viewport()
            : place == "list"                  ? list()->viewport()
                                               : head();
        std::unique_ptr<QMimeData> data;
        if (source == "text") {
            data = std::make_unique<QMimeData>();
            data->setText(QStringLiteral("http://outside.example/"));
        } else if (source == "stray") {
            // The format of a move, from some other window or program.
            const std::unique_ptr<QMimeData> real(m_window->Window()->MoveDragData(list()));
            data = std::make_unique<QMimeData>();
            // The first format of a real move payload, carrying bytes this window did not produce,
            // which must be refused.
            data->setData(real->formats().value(0), QByteArrayLiteral("1 2 list"));
        } else {
            data.reset(
                m_window->Window()->MoveDragData(source == "tree" ? static_cast<QWidget*>(tree()) : list()));
        }
        const QPoint pos = PointAt(placeWidget, target);
        QCOMPARE(DragOver(placeWidget, data.get(), pos), accepted);

        // An accepted drag is only left, never dropped, so the highlight ends and nothing moves.
        if (accepted) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(placeWidget, &leave);
            return;
        }
        // A refused drop does nothing at all.
        QVERIFY(!DropData(placeWidget, data.get(), pos));
        QVERIFY(Errors().isEmpty());
        QCOMPARE(BookShape(book().lstFolders), SampleBook);
        QCOMPARE(TreeShape(tree()), SampleTree);
    }

    // ---- folders of equal names, as a data file can hold them ----

    void equalNamesMoveTheRightFolder_data()
    {
        // "how" picks where the second D's row is dropped: a tree node, a folder row, or the
        // header.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("bookAfter");
        QTest::newRow("row on a node") << "node"
                                       << "A(D(first) T) Z(D(second))";
        QTest::newRow("row on a folder row") << "row"
                                             << "A(D(first) T(D(second))) Z";
        QTest::newRow("row on the header") << "head"
                                           << "A(D(first) T) Z D(second)";
    }

    void equalNamesMoveTheRightFolder()
    {
        QFETCH(QString, how);
        QFETCH(QString, bookAfter);

        // Two folders named D under A tell apart only by their child, "first" or "second".
        Open({Folder("A", {Folder("D", {Folder("first")}), Folder("D", {Folder("second")}), Folder("T")}),
              Folder("Z")},
             QStringLiteral("\\A"));
        // The row of the second D: the rows of equal captions differ only in what they hold.
        const auto* rows = qobject_cast<const URLListModel*>(list()->model());
        QVERIFY(rows);
        int second = -1;
        // Finds the row whose folder holds "second". Caption lookup cannot, since both rows read
        // "D".
        for (int row = 0; row < rows->rowCount(); ++row) {
            const URLFOLDER_T* folder = rows->RowFolder(row);
            if (folder && !folder->lstFolders.empty() && folder->lstFolders.front()->strName == "second")
                second = row;
        }
        QVERIFY(second >= 0);
        list()->clearSelection();
        support::SelectRow(list(), second);

        if (how == "node")
            QVERIFY(Drop(list(), tree()->viewport(), QStringLiteral("\\Z")));
        else if (how == "row")
            QVERIFY(Drop(list(), list()->viewport(), QStringLiteral("T")));
        else
            QVERIFY(Drop(list(), head(), {}));

        QVERIFY(Errors().isEmpty());
        QCOMPARE(BookShape(book().lstFolders), bookAfter);
        VerifyTreeMatchesBook();
        // Exactly one "D(second)" shows, so the right folder moved once and was not copied.
        QCOMPARE(TreeShape(tree()).count(QStringLiteral("D(second)")), 1);
        // The first D is still the node at A\D.
        QCOMPARE(NodeFolder(NodeAt(tree(), QStringLiteral("\\A\\D"))),
                 book().lstFolders.front()->lstFolders.front());
    }

    // ---- search results keep their items ----

    void resultRowsKeepMovedItems()
    {
        // a1 in A is the item moved; a1 in M is the other search hit, which stays put.
        Open(Sample(), QStringLiteral("\\A"));
        URLITEM_T* moved = book().lstFolders.front()->lstItems.front();
        const URLITEM_T* other = book().lstFolders.at(1)->lstItems.front();
        // The search finds both items titled a1, in tree order.
        m_window->Control<QLineEdit>("m_edtFind")->setText(QStringLiteral("a1"));
        m_window->Control<QPushButton>("m_btnSearch")->click();
        const auto* results = qobject_cast<const ResultsModel*>(m_window->Results()->model());
        QVERIFY(results);
        QCOMPARE(results->rowCount(), 2);
        QCOMPARE(results->Item(0), moved);

        SelectRows({"a1"});
        QVERIFY(Drop(list(), tree()->viewport(), QStringLiteral("\\Z")));
        // The result row keeps pointing at the same item after it moved from A to Z.
        QCOMPARE(results->Item(0), moved);
        QCOMPARE(book().lstFolders.back()->lstItems, URLITEM_LIST {moved});

        // Its old path no longer holds it: deleting the result frees nothing.
        m_window->Results()->clearSelection();
        support::SelectRow(m_window->Results(), 0);
        FocusOn(m_window->Results());
        Prompts::QueueAnswer(MsgResult::Yes);
        // Deleting the result removes its row but not the item from Z, which still holds `moved`
        // with its title unchanged.
        m_window->Trigger("m_muiDelete");
        QCOMPARE(results->rowCount(), 1);
        QCOMPARE(results->Item(0), other);
        QCOMPARE(book().lstFolders.back()->lstItems, URLITEM_LIST {moved});
        QCOMPARE(moved->strTitle, std::string("a1"));
        QCOMPARE(BookShape(book().lstFolders), QStringLiteral("A(X(X1) Y|a2) M(X P Z|a1) Z(|a1)"));
    }

    // ---- the move-to dialog ----

    void moveToNeedsFocusedRows_data()
    {
        // Each case needs the dialog to stay shut: focus not on the list, or nothing selected.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("focus in the tree") << "tree" << QStringList {"a1"};
        QTest::newRow("focus in the results") << "results" << QStringList {"a1"};
        QTest::newRow("no row selected") << "list" << QStringList {};
    }

    void moveToNeedsFocusedRows()
    {
        QFETCH(QString, focus);
        QFETCH(QStringList, rows);

        Open(Sample(), QStringLiteral("\\A"));
        // Shows the find panel so its results view can take focus.
        m_window->Control<QWidget>("m_plFind")->show();
        SelectRows(rows);
        FocusOn(focus == "tree"       ? static_cast<QWidget*>(tree())
                    : focus == "list" ? list()
                                      : m_window->Results());
        // Both the menu command and the toolbar button must refuse, and the book stays as it was.
        for (const char* command : {"m_muiMoveto", "m_tbnMoveto"})
            QVERIFY(!WithMoveTo(command, [](TfrmMoveTo*) {}));
        QCOMPARE(BookShape(book().lstFolders), SampleBook);
    }

    void moveToCopiesTheTree()
    {
        // Twelve levels below a root, beside the sample's folders.
        URLFOLDER_T* deepest = Folder("L12");
        // Builds the chain bottom-up, L11 wrapping L12 and so on, so L1 ends up directly under
        // Deep with L12 twelve levels down.
        for (int level = 11; level >= 1; --level)
            deepest = Folder("L" + std::to_string(level), {deepest});
        URLFOLDER_LIST roots = Sample();
        roots.push_back(Folder("Deep", {deepest, Folder("Side")}));
        Open(std::move(roots), QStringLiteral("\\A"));
        // Collapsing the main tree shows that the dialog copies every folder, not just visible
        // nodes.
        tree()->collapseAll();
        SelectRows({"a1"});
        FocusOn(list());

        QVERIFY(WithMoveTo("m_muiMoveto", [this](TfrmMoveTo* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Folder List"));
            QCOMPARE(dialog->parentWidget(), m_window->Window());
            QCOMPARE(dialog->m_lblNote->text(), QStringLiteral("Move the selected item(s) to"));
            QVERIFY(dialog->m_lblNote->font().bold());
            QCOMPARE(dialog->m_btnOK->text(), QStringLiteral("OK"));
            QVERIFY(dialog->m_btnOK->isDefault());
            QCOMPARE(dialog->m_btnCancel->text(), QStringLiteral("Cancel"));

            QCOMPARE(TreeShape(dialog->m_tvFolder), TreeShape(tree()));
            int index = 0;
            // The dialog's items are visited in pre-order and matched by position with the main
            // tree. Each must carry its folder pointer in UserRole, the root picture at top level,
            // and the sub-folder picture (selected form 2) below.
            for (QTreeWidgetItemIterator it(dialog->m_tvFolder); *it; ++it, ++index) {
                const QModelIndex mainNode = NodeByIndex(tree(), index);
                QCOMPARE((*it)->data(0, Qt::UserRole).value<void*>(),
                         static_cast<void*>(NodeFolder(mainNode)));
                const QIcon picture = (*it)->icon(0);
                if (!(*it)->parent()) {
                    QCOMPARE(picture.pixmap(16).toImage(), Picture(0));
                } else {
                    QCOMPARE(picture.pixmap(16).toImage(), Picture(1));
                    QCOMPARE(picture.pixmap(16, QIcon::Selected).toImage(), Picture(2));
                }
            }
            // 9 sample folders, plus Deep, plus L1 to L12, plus Side.
            QCOMPARE(index, 9 + 1 + 12 + 1);
            // After the start the first folder is offered.
            QCOMPARE(Preselected(dialog), 0);
            modal::Press(dialog, "m_btnCancel");
        }));
        QCOMPARE(OfferedPlace(), 0);
        // Cancel left A as it was.
        QCOMPARE(BookShape({book().lstFolders.front()}), QStringLiteral("A(X(X1) Y|a1 a2)"));
    }

    void moveTo_data()
    {
        // startIndex is the remembered position before opening and chosen the index picked.
        // indexAfter is the position offered next time.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("bookAfter");
        QTest::addColumn<int>("indexAfter");

        // Y and a1 go to index 5, M\P, and 5 is offered next.
        QTest::newRow("folders and items")
            << QStringList {"Y", "a1"} << 0 << 5 << QStringList {} << "A(X(X1)|a2) M(X P(Y|a1) Z|a1) Z" << 5;
        // Choosing A, the listed folder, moves nothing, shows no error, and keeps the remembered 7
        // (M\Z).
        QTest::newRow("the listed folder")
            << QStringList {"a1"} << 7 << 0 << QStringList {} << SampleBook << 7;
        // Index 2 is X1 inside the selected X: X is refused while Y and a1 move into X1.
        QTest::newRow("inside a selected folder")
            << QStringList {"X", "Y", "a1"} << 0 << 2 << QStringList {CannotMoveHere}
            << "A(X(X1(Y|a1))|a2) M(X P Z|a1) Z" << 2;
        QTest::newRow("a folder on itself")
            << QStringList {"X"} << 0 << 1 << QStringList {SameFolder("X")} << SampleBook << 1;
        QTest::newRow("a clash") << QStringList {"X", "a2"} << 0 << 4 << QStringList {NameExists("X")}
                                 << "A(X(X1) Y|a1) M(X P Z|a1 a2) Z" << 4;
    }

    void moveTo()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, startIndex);
        QFETCH(int, chosen);
        QFETCH(QStringList, errors);
        QFETCH(QString, bookAfter);
        QFETCH(int, indexAfter);

        Open(Sample(), QStringLiteral("\\A"));
        // Index 0 is what the dialog offers by default, so only other positions need setting up.
        if (startIndex > 0)
            RememberPlace(startIndex);
        Select(QStringLiteral("\\A"));
        SelectRows(rows);
        FocusOn(list());
        QVERIFY(WithMoveTo("m_tbnMoveto", [&](TfrmMoveTo* dialog) {
            QCOMPARE(Preselected(dialog), startIndex);
            Choose(dialog, chosen);
        }));

        QCOMPARE(Errors(), errors);
        QCOMPARE(BookShape(book().lstFolders), bookAfter);
        // The listed node A stays current, and its list is recounted from the book.
        QCOMPARE(tree()->currentIndex(), NodeAt(tree(), QStringLiteral("\\A")));
        const URLFOLDER_T* shown = book().lstFolders.front();
        QCOMPARE(list()->model()->rowCount(), int(shown->lstFolders.size() + shown->lstItems.size()));
        VerifyTreeMatchesBook();
        QCOMPARE(OfferedPlace(), indexAfter);
    }

    void dropTargetIsHighlightedDuringMove_data()
    {
        QTest::addColumn<bool>("onTree");
        QTest::newRow("tree node") << true;
        QTest::newRow("folder row") << false;
    }

    // Dragging i1 from A over either Z in the tree or the folder row T in the list.
    void dropTargetIsHighlightedDuringMove()
    {
        // The user sees where the drop lands: the node or folder row under
        // the pointer shows as selected while a move is over it, and no
        // longer once the drag leaves.
        QFETCH(bool, onTree);
        Open({Folder("A", {Folder("T")}, {Item("i1")}), Folder("Z")}, QStringLiteral("\\A"));
        SelectRows({"i1"});
        QWidget* place = onTree ? tree()->viewport() : list()->viewport();
        const QString target = onTree ? QStringLiteral("\\Z") : QStringLiteral("T");
        const QModelIndex item = onTree ? NodeAt(tree(), target) : Row(target);
        const auto background = [&item] {
            return item.data(Qt::BackgroundRole).value<QBrush>();
        };
        const QBrush highlight = QApplication::palette().highlight();
        // The background must not already be the highlight, or the comparison during the drag
        // would prove nothing.
        QVERIFY(background() != highlight);

        const std::unique_ptr<QMimeData> data(m_window->Window()->MoveDragData(list()));
        QVERIFY(DragOver(place, data.get(), PointAt(place, target)));
        QCOMPARE(background(), highlight);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(place, &leave);
        QVERIFY(background() != highlight);
        // No drop was sent, so i1 is still in A.
        QCOMPARE(BookShape(book().lstFolders), QStringLiteral("A(T|i1) Z"));
    }

    void moveToTreeScrollsSideways()
    {
        // Ten levels deep the name still shows whole: the column takes the
        // width of its contents and the view scrolls sideways.
        URLFOLDER_T* deepest = Folder("Level10 with a long name");
        // Wraps bottom-up from Level10 to Level1, so Level1 is the second root after A.
        URLFOLDER_T* chain = deepest;
        for (int level = 9; level >= 1; --level)
            chain = Folder("Level" + std::to_string(level), {chain});
        Open({Folder("A", {Folder("B")}, {Item("a1")}), chain}, QStringLiteral("\\A"));
        SelectRows({"a1"});
        FocusOn(list());
        QVERIFY(WithMoveTo("m_muiMoveto", [](TfrmMoveTo* dialog) {
            QTreeWidget* view = dialog->m_tvFolder;
            view->expandAll();
            // Roots A and Level1 show in that order, so item 1 is the chain's top; the loop then
            // walks down to Level10.
            QTreeWidgetItem* node = view->topLevelItem(1);
            while (node->childCount() > 0)
                node = node->child(0);
            QCOMPARE(node->text(0), QStringLiteral("Level10 with a long name"));
            // Lets the view settle its layout and column width before they are measured.
            QCoreApplication::processEvents();
            const QRect rect = view->visualItemRect(node);
            const int textWidth = view->fontMetrics().horizontalAdvance(node->text(0));
            // The column must reach the end of the deepest text in content coordinates: the item's
            // left edge plus the horizontal scroll offset plus the text width.
            QVERIFY(view->columnWidth(0) >= rect.left() + view->horizontalScrollBar()->value() + textWidth);
            QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        }));
    }

    // Places beyond the tree are the dialog's own matter (tst_movetodialog);
    // here the window hands on the place it keeps.
    void moveToOffersTheLastPosition_data()
    {
        // Positions in the sample's pre-order: 7 is M\Z and 2 is A\X\X1. 0 means nothing is
        // remembered.
        QTest::addColumn<int>("remembered");
        QTest::newRow("first") << 0;
        QTest::newRow("a sub-folder") << 7;
        QTest::newRow("the deepest") << 2;
    }

    void moveToOffersTheLastPosition()
    {
        QFETCH(int, remembered);

        Open(Sample(), QStringLiteral("\\A"));
        if (remembered > 0)
            RememberPlace(remembered);
        Select(QStringLiteral("\\A"));
        SelectRows({"a1"});
        FocusOn(list());
        QVERIFY(WithMoveTo("m_muiMoveto", [&](TfrmMoveTo* dialog) {
            QCOMPARE(Preselected(dialog), remembered);
            // The offered node is current and selected.
            QVERIFY(dialog->m_tvFolder->currentItem()->isSelected());
            modal::Press(dialog, "m_btnCancel");
        }));
        // Cancel moves nothing and keeps the position.
        QCOMPARE(OfferedPlace(), remembered);
        QCOMPARE(BookShape(book().lstFolders), SampleBook);
    }

    void moveToRemembersThePositionNotTheFolder()
    {
        // After Y moves into P the pre-order reads 0 A, 1 X, 2 X1, 3 M, 4 P, 5 Y, so position 5
        // now holds Y.
        Open(Sample(), QStringLiteral("\\A"));
        SelectRows({"Y"});
        FocusOn(list());
        QVERIFY(WithMoveTo("m_muiMoveto", [](TfrmMoveTo* dialog) { Choose(dialog, 5); }));
        QCOMPARE(TreeShape(tree()), QStringLiteral("A(X(X1)) M(P(Y) X Z) Z"));

        // Y left its place above: position 5 is now Y itself, inside P.
        SelectRows({"a1"});
        QVERIFY(WithMoveTo("m_muiMoveto", [](TfrmMoveTo* dialog) {
            QCOMPARE(Preselected(dialog), 5);
            QCOMPARE(dialog->m_tvFolder->currentItem()->text(0), QStringLiteral("Y"));
            Choose(dialog, 5);
        }));
        // a1 went to index 5, into Y inside P.
        QCOMPARE(BookShape(book().lstFolders), QStringLiteral("A(X(X1)|a2) M(X P(Y(|a1)) Z|a1) Z"));
        VerifyTreeMatchesBook();
    }
};

// Widgets and drag events need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestMoves)
#include "tst_moves.moc"
