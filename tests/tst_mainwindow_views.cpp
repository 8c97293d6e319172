// The folder tree and the URL list of the main window.

#include "common/MainWindowFixture.h"
#include "gui/platform/ImageLists.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMenu>

using namespace support;

namespace {

// Roots A{A1, A2{A21}} and B in display order, stored in another order.
const QList<FolderSpec> kNested = {
    {"B", {}, {"b item|http://b/|"}},
    {"A", {{"A2", {{"A21", {}, {}}}, {"in A2|http://a2/|"}}, {"A1", {}, {}}}, {}},
};

// A folder row "sub" above the URL rows "one" and "two".
const QList<FolderSpec> kRows = {{"F", {{"sub", {}, {}}}, {"one|http://one/|", "two|http://two/|"}}};

// Renders the shown icon at 16×16 in `mode` and compares it with the expected icon rendered in
// normal mode. A selected picture is therefore checked against a separate expected icon. A null
// render fails, so an icon with no pixmap never matches.
bool samePicture(const QIcon& shown, const QIcon& expected, QIcon::Mode mode = QIcon::Normal)
{
    const QImage image = shown.pixmap(QSize(16, 16), mode).toImage();
    return !image.isNull() && image == expected.pixmap(QSize(16, 16)).toImage();
}

QIcon picture(const QModelIndex& node)
{
    // Yields a null QIcon when the node has no decoration, which the null checks in the tests rely
    // on.
    return node.data(Qt::DecorationRole).value<QIcon>();
}

// Asks `view` for its popup menu as a right click there would; the menu has
// set up its items when this returns and is closed again by the caller.
QMenu* requestPopup(QAbstractItemView* view)
{
    // A point just inside the viewport's top-left corner. It is mapped to global coordinates
    // because a context-menu event carries both positions.
    const QPoint pos(5, 5);
    QContextMenuEvent request(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view->viewport(), &request);
    // Yields null when no popup opened, and the callers check for that with QVERIFY.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Runs the URL dialog that `command` opens, typing `title` (and `address`,
// when one is given) and pressing OK; fails the test when none shows.
void runURLDialog(const MainWindowFixture& window, const char* command, const QString& title,
                  const QString& address = {})
{
    // Drive runs the trigger and hands the dialog named "frmURL" to the handler. It answers
    // whether the dialog was closed afterwards.
    const bool closed = modal::Drive<QDialog>([&] { window.Trigger(command); },
                                              [&](QDialog* dialog) {
                                                  modal::Fill(dialog, "m_edtTitle", title);
                                                  // With an empty address the field keeps what the
                                                  // dialog shows, so a Properties edit changes only
                                                  // the title.
                                                  if (!address.isEmpty())
                                                      modal::Fill(dialog, "m_edtAddress", address);
                                                  modal::Press(dialog, "m_btnOK");
                                              },
                                              QStringLiteral("frmURL"));
    // A failure here returns only from this helper; the caller goes on, but the test is already
    // marked failed.
    QVERIFY2(closed, "the URL dialog stayed open");
}

} // namespace

// Each slot builds its own fixture window, so no book, selection or setting carries over from one
// test to the next.
class TestMainWindowViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void treeIsSortedAtEveryLevelAfterLoad();
    void picturesFollowLevelAndRowKind();
    void rememberedNodeIsSelected_data();
    void rememberedNodeIsSelected();
    void listShowsFoldersFirstInCaptionOrder();
    void emptyFolderListsNothing();
    void addedRowsTakeTheirSortedPlace_data();
    void addedRowsTakeTheirSortedPlace();
    void renamedNodeMovesAmongItsSiblings();
    void folderCommandsFollowTheTree();
    void pressInListShowsStatus_data();
    void pressInListShowsStatus();
    void rightPressSelectsTheNode();
    void statusFollowsTheList();
    void urlPopupEnabling_data();
    void urlPopupEnabling();
    void folderPopupEnabling();
};

// Runs once before every test, so each sorted-order expectation below is judged under the same
// locale.
void TestMainWindowViews::initTestCase()
{
    // Locale-aware order differs from code-unit order here ("apple" before "Banana").
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The spec lists the roots and cherry's children in reverse of their expected order, so the
// comparison only passes if the window sorts them itself, case-insensitively and at each level.
void TestMainWindowViews::treeIsSortedAtEveryLevelAfterLoad()
{
    MainWindowFixture window;
    window.OpenSpec({{"cherry", {{"b2", {}, {}}, {"B1", {}, {}}, {"a3", {}, {}}}, {}},
                     {"Banana", {}, {}},
                     {"apple", {}, {}}});
    QTreeView* tree = window.Tree();
    QCOMPARE(topTexts(tree), (QStringList {"apple", "Banana", "cherry"}));
    QCOMPARE(childTexts(TopNode(tree, 2)), (QStringList {"a3", "B1", "b2"}));
    // The book keeps its stored order; every node carries its folder.
    const URLFOLDER_T* cherry = window.Book().lstFolders.front();
    QCOMPARE(cherry->strName, std::string("cherry"));
    QCOMPARE(NodeFolder(TopNode(tree, 2)), cherry);
    // Display row 0 under cherry is "a3", the last of b2, B1, a3 in the spec. That is why it must
    // map to the book's back() folder.
    QCOMPARE(NodeFolder(ChildNode(TopNode(tree, 2), 0)), cherry->lstFolders.back());
}

// The roots show picture 0 whether or not they are selected. Deeper nodes show picture 1, and
// picture 2 when selected; this is checked at depth two (A1) and depth three (A21).
void TestMainWindowViews::picturesFollowLevelAndRowKind()
{
    MainWindowFixture window;
    window.OpenSpec(kNested, "\\A");
    QTreeView* tree = window.Tree();
    const QModelIndex root = TopNode(tree, 0);
    QVERIFY(samePicture(picture(root), ImageLists::TreeImage(0)));
    QVERIFY(samePicture(picture(root), ImageLists::TreeImage(0), QIcon::Selected));
    for (const QModelIndex& deeper : {ChildNode(root, 0), ChildNode(ChildNode(root, 1), 0)}) {
        QVERIFY(samePicture(picture(deeper), ImageLists::TreeImage(1)));
        QVERIFY(samePicture(picture(deeper), ImageLists::TreeImage(2), QIcon::Selected));
    }
    // A node added later gets the pictures of its level.
    window.Trigger("m_muiNewFolder");
    const QModelIndex added = NodeAt(tree, "\\A\\NewFolder1");
    QVERIFY(added.isValid());
    QVERIFY(samePicture(picture(added), ImageLists::TreeImage(2), QIcon::Selected));
    // Types a name for the added node so the list checks below run with no edit open.
    window.Type(QStringLiteral("new"));

    // A2 holds one folder, A21, and one item, "in A2". The folder row comes first with the folder
    // picture, then the URL row.
    window.Select("\\A\\A2");
    QTreeView* list = window.List();
    QVERIFY(samePicture(picture(list->model()->index(0, 0)),
                        ImageLists::ListImage(ImageLists::ListPicture::Folder)));
    QVERIFY(samePicture(picture(list->model()->index(1, 0)),
                        ImageLists::ListImage(ImageLists::ListPicture::URLItem)));
}

// The stored NODE value is taken as a position in display order: 0 A, 1 A1, 2 A2, 3 A21, 4 B. So
// "3" selects A21 and "4" selects B. A missing, out-of-range, negative or non-numeric value falls
// back to the first root, A.
void TestMainWindowViews::rememberedNodeIsSelected_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("missing") << QString() << "A" << QStringList {"A1", "A2"};
    QTest::newRow("first") << "0"
                           << "A" << QStringList {"A1", "A2"};
    QTest::newRow("deep") << "3"
                          << "A21" << QStringList {};
    QTest::newRow("middle") << "2"
                            << "A2" << QStringList {"A21", "in A2"};
    QTest::newRow("last") << "4"
                          << "B" << QStringList {"b item"};
    QTest::newRow("beyond") << "5"
                            << "A" << QStringList {"A1", "A2"};
    QTest::newRow("negative") << "-7"
                              << "A" << QStringList {"A1", "A2"};
    QTest::newRow("not a number") << "x"
                                  << "A" << QStringList {"A1", "A2"};
}

void TestMainWindowViews::rememberedNodeIsSelected()
{
    QFETCH(QString, node);
    QFETCH(QString, selected);
    QFETCH(QStringList, rows);
    MainWindowFixture window;
    // A null string means the setting is never written, which is the "missing" case rather than an
    // empty value.
    if (!node.isNull())
        window.Work().writeSetting("FORM", "NODE", node);
    window.OpenSpec(kNested);
    const QModelIndex current = window.Tree()->currentIndex();
    QVERIFY(current.isValid());
    QCOMPARE(current.data().toString(), selected);
    QCOMPARE(topTexts(window.List()), rows);
    // The status counts the rows of the selected node, e.g. "2 item(s)" for A's two sub-folders.
    QCOMPARE(window.Status(), QStringLiteral("%1 item(s)").arg(rows.size()));
}

// Folder rows come first, sorted, then URL rows, sorted. "Same" therefore appears once in each
// group, at rows 1 and 5.
void TestMainWindowViews::listShowsFoldersFirstInCaptionOrder()
{
    MainWindowFixture window;
    window.OpenSpec({{"F",
                      {{"zeta", {}, {}}, {"Same", {}, {}}, {"alpha", {}, {}}},
                      {"Same|http://same/|", "beta|http://beta/|note", "Alpha|http://alpha/|"}}});
    QTreeView* list = window.List();
    QCOMPARE(topTexts(list), (QStringList {"alpha", "Same", "zeta", "Alpha", "beta", "Same"}));
    QCOMPARE(window.Status(), QStringLiteral("6 item(s)"));
    const URLFOLDER_T* listed = window.Book().lstFolders.front();
    const auto* model = qobject_cast<const URLListModel*>(list->model());
    QVERIFY(model);
    QVERIFY(model->IsFolderRow(1));
    // Stored sub-folder order is zeta, Same, alpha, so row 1 ("Same") is lstFolders[1]. Folder
    // rows carry no item.
    QCOMPARE(model->RowFolder(1), listed->lstFolders[1]);
    QCOMPARE(model->RowItem(1), nullptr);
    QVERIFY(!model->IsFolderRow(4));
    QCOMPARE(model->RowItem(4), listed->lstItems[1]);
    QCOMPARE(model->RowFolder(4), nullptr);
    QCOMPARE(CellText(list, 4, 1), QStringLiteral("http://beta/"));
    QCOMPARE(CellText(list, 4, 2), QStringLiteral("note"));

    // A caption changed in place shows at once and moves nothing.
    window.FocusOn(list);
    window.SelectRows({"beta"});
    // The title is changed to "zz", which would sort last. The row stays at position 4, showing
    // that a rename in place does not re-sort the list.
    runURLDialog(window, "m_muiProp", QStringLiteral("zz"));
    QCOMPARE(topTexts(list), (QStringList {"alpha", "Same", "zeta", "Alpha", "zz", "Same"}));
    QCOMPARE(CellTexts(list, 4), (QStringList {"zz", "http://beta/", "note"}));
}

void TestMainWindowViews::emptyFolderListsNothing()
{
    MainWindowFixture window;
    window.OpenSpec({{"Empty", {}, {}}});
    // A folder with neither sub-folders nor items yields zero rows and a count of 0, not an empty
    // selection message.
    QCOMPARE(window.List()->model()->rowCount(), 0);
    QCOMPARE(window.Status(), QStringLiteral("0 item(s)"));
}

void TestMainWindowViews::addedRowsTakeTheirSortedPlace_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("order");
    const QStringList folders {"dir"};
    // The folder "dir" always stays first. The new item is placed among "Bee" and "cat" by locale
    // order, ignoring case.
    QTest::newRow("before all items") << "aardvark" << folders + QStringList {"aardvark", "Bee", "cat"};
    QTest::newRow("between") << "bison" << folders + QStringList {"Bee", "bison", "cat"};
    QTest::newRow("after all") << "Zebra" << folders + QStringList {"Bee", "cat", "Zebra"};
    // The dialog refuses a title that a row of the list already shows; only
    // the case tells this one from the folder's.
    QTest::newRow("caption of a folder") << "Dir" << folders + QStringList {"Bee", "cat", "Dir"};
}

void TestMainWindowViews::addedRowsTakeTheirSortedPlace()
{
    QFETCH(QString, title);
    QFETCH(QStringList, order);
    MainWindowFixture window;
    window.OpenSpec({{"F", {{"dir", {}, {}}}, {"cat|c|", "Bee|b|"}}}, "\\F");
    runURLDialog(window, "m_muiNewURL", title, QStringLiteral("http://new/"));
    QCOMPARE(topTexts(window.List()), order);
    // The new row's second column must show the address typed in the dialog. lastIndexOf finds the
    // item row even when a folder row shares the caption.
    QCOMPARE(CellText(window.List(), int(order.lastIndexOf(title)), 1), QStringLiteral("http://new/"));
}

void TestMainWindowViews::renamedNodeMovesAmongItsSiblings()
{
    MainWindowFixture window;
    window.OpenSpec({{"o", {}, {}}, {"q", {}, {}}});
    // The new root is appended unsorted as NewFolder1 and only takes its sorted place once
    // renamed: "p" lands between "o" and "q".
    window.Trigger("m_muiNewRoot");
    // Added nodes stay after their siblings until their text changes.
    QCOMPARE(topTexts(window.Tree()), (QStringList {"o", "q", "NewFolder1"}));
    // The appended node already has a picture before it is sorted.
    QVERIFY(!picture(NodeAt(window.Tree(), "\\NewFolder1")).isNull());
    window.Type(QStringLiteral("p"));
    QCOMPARE(topTexts(window.Tree()), (QStringList {"o", "p", "q"}));
}

void TestMainWindowViews::folderCommandsFollowTheTree()
{
    MainWindowFixture window;
    // Starts the window without opening a book, so there are no folders and nothing selected.
    window.Start();
    QList<QAction*> commands;
    for (const char* name : {"m_muiNewURL", "m_muiNewFolder", "m_tbnNewURL", "m_tbnNewFolder"})
        commands << window.Action(name);
    auto enabled = [&] {
        return std::all_of(commands.begin(), commands.end(), [](QAction* a) { return a->isEnabled(); });
    };
    auto disabled = [&] {
        return std::none_of(commands.begin(), commands.end(), [](QAction* a) { return a->isEnabled(); });
    };
    // All four add commands need a folder to put the new entry in, so with no root every one is
    // disabled.
    QVERIFY(disabled());
    window.Trigger("m_tbnNewRoot");
    window.Type(QStringLiteral("root"));
    QCOMPARE(topTexts(window.Tree()), QStringList {"root"});
    QVERIFY(enabled());

    window.FocusOn(window.Tree());
    // Clears the log so the comparison below sees only the delete prompt. The queued Yes answers
    // that prompt without showing it.
    Prompts::ClearRecorded();
    Prompts::QueueAnswer(MsgResult::Yes);
    window.Trigger("m_muiDelete");
    QCOMPARE(Prompts::RecordedTexts(),
             QStringList {"Are you sure to delete the selected category and all its contents ?"});
    // Deleting the only root empties the book, and the add commands turn off again.
    QVERIFY(window.Book().lstFolders.empty());
    QVERIFY(disabled());
}

void TestMainWindowViews::pressInListShowsStatus_data()
{
    // Row 0 of the list is the folder "sub"; rows 1 and 2 are the URL rows "one" and "two".
    QTest::addColumn<QList<int>>("selectFirst"); // rows selected before the press
    QTest::addColumn<int>("pressRow"); // -1: empty space below the rows
    QTest::addColumn<bool>("ctrl"); // a press on empty space keeps the selection only with Ctrl held
    QTest::addColumn<QString>("status");
    // One URL row shows its address, one folder row a count, and no selection the row total.
    QTest::newRow("URL row") << QList<int> {} << 2 << false << "http://two/";
    QTest::newRow("folder row") << QList<int> {} << 0 << false << "1 item(s) selected";
    QTest::newRow("empty space") << QList<int> {} << -1 << false << "3 item(s)";
    // The status tells the selection as it is after the press.
    QTest::newRow("empty space, one selected") << QList<int> {1} << -1 << true << "http://one/";
    QTest::newRow("empty space, several cleared") << QList<int> {0, 1} << -1 << false << "3 item(s)";
    QTest::newRow("several selected") << QList<int> {0, 1, 2} << -1 << true << "3 item(s) selected";
    // The click selects the one row only as the button goes up.
    QTest::newRow("one of several selected") << QList<int> {0, 1, 2} << 2 << false << "http://two/";
}

void TestMainWindowViews::pressInListShowsStatus()
{
    QFETCH(QList<int>, selectFirst);
    QFETCH(int, pressRow);
    QFETCH(bool, ctrl);
    QFETCH(QString, status);
    MainWindowFixture window;
    window.OpenSpec(kRows, "\\F");
    QTreeView* list = window.List();
    const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    for (int row : selectFirst)
        SelectRow(list, row);
    // For -1 the click lands 5 px above the viewport's bottom edge, below the three rows.
    const QPoint pos = pressRow >= 0 ? list->visualRect(list->model()->index(pressRow, 0)).center()
                                     : QPoint(10, list->viewport()->height() - 5);
    // mouseClick sends both press and release, so the status is read after the selection has
    // settled.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, pos);
    QCOMPARE(window.Status(), status);
}

// Keys, additions and deletes change the list and its selection; the status
// tells them as they are.
void TestMainWindowViews::statusFollowsTheList()
{
    // The status is expected to recount after each step, as in this run: add (4 rows), Home, Down,
    // Shift+Down, Ctrl+A, Delete, add.
    MainWindowFixture window;
    window.OpenSpec(kRows, "\\F");
    QCOMPARE(window.Status(), QStringLiteral("3 item(s)"));
    runURLDialog(window, "m_muiNewURL", QStringLiteral("three"), QStringLiteral("http://three/"));
    QCOMPARE(window.Status(), QStringLiteral("4 item(s)"));

    window.FocusOn(window.List());
    QTest::keyClick(window.List(), Qt::Key_Home);
    // Home puts the current index on row 0, the folder "sub", which shows as a count rather than
    // an address.
    QCOMPARE(window.Status(), QStringLiteral("1 item(s) selected")); // the folder row
    QTest::keyClick(window.List(), Qt::Key_Down);
    QCOMPARE(window.Status(), QStringLiteral("http://one/"));
    QTest::keyClick(window.List(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(window.Status(), QStringLiteral("2 item(s) selected"));
    QTest::keyClick(window.List(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(window.Status(), QStringLiteral("4 item(s) selected"));

    Prompts::QueueAnswer(MsgResult::Yes);
    // The queued Yes confirms deleting all four selected rows, the folder row included, leaving an
    // empty list.
    QTest::keyClick(window.List(), Qt::Key_Delete);
    QCOMPARE(topTexts(window.List()), QStringList {});
    QCOMPARE(window.Status(), QStringLiteral("0 item(s)"));
    runURLDialog(window, "m_muiNewURL", QStringLiteral("first"), QStringLiteral("http://first/"));
    QCOMPARE(window.Status(), QStringLiteral("1 item(s)"));
}

void TestMainWindowViews::rightPressSelectsTheNode()
{
    MainWindowFixture window;
    window.OpenSpec(kNested);
    QTreeView* tree = window.Tree();
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("A"));
    const QModelIndex nodeB = TopNode(tree, 1);
    // Only the press is sent, so the test shows that the node becomes current and the list updates
    // before the button goes up.
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, tree->visualRect(nodeB).center());
    QCOMPARE(tree->currentIndex(), nodeB);
    QCOMPARE(topTexts(window.List()), QStringList {"b item"});
    // The release is sent afterwards so no button stays pressed when the test ends.
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, tree->visualRect(nodeB).center());
}

void TestMainWindowViews::urlPopupEnabling_data()
{
    // Open needs exactly URL rows. Copy Address needs exactly one URL row. Delete and Properties
    // need any selection. All three need the list focused.
    QTest::addColumn<QList<int>>("selected"); // row 0 is a folder row, rows 1 and 2 URL rows
    QTest::addColumn<bool>("listFocused");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("copyAddress");
    QTest::addColumn<bool>("deleteAndProperty");
    QTest::newRow("one URL row") << QList<int> {1} << true << true << true << true;
    QTest::newRow("two URL rows") << QList<int> {1, 2} << true << true << false << true;
    QTest::newRow("one folder row") << QList<int> {0} << true << false << false << true;
    QTest::newRow("folder and URL rows") << QList<int> {0, 2} << true << false << false << true;
    QTest::newRow("nothing selected") << QList<int> {} << true << false << false << false;
    QTest::newRow("list without focus") << QList<int> {1} << false << false << false << false;
}

void TestMainWindowViews::urlPopupEnabling()
{
    QFETCH(QList<int>, selected);
    QFETCH(bool, listFocused);
    QFETCH(bool, open);
    QFETCH(bool, copyAddress);
    QFETCH(bool, deleteAndProperty);
    MainWindowFixture window;
    window.OpenSpec(kRows, "\\F");
    QTreeView* list = window.List();
    // The cast gives both branches of the conditional the same type.
    window.FocusOn(listFocused ? static_cast<QWidget*>(list) : window.Tree());
    // Clears whatever selection opening the folder left, so only the rows listed in the data are
    // selected.
    list->clearSelection();
    for (int row : selected)
        SelectRow(list, row);
    QMenu* popup = requestPopup(list);
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), QStringLiteral("m_pmuURL"));
    QCOMPARE(window.Action("m_pmuiOpen")->isEnabled(), open);
    QCOMPARE(window.Action("m_pmuiCpAddr")->isEnabled(), copyAddress);
    QCOMPARE(window.Action("m_pmuiDelete")->isEnabled(), deleteAndProperty);
    QCOMPARE(window.Action("m_pmuiProp")->isEnabled(), deleteAndProperty);
    // New URL and New Folder stay enabled in every case, since they depend on the listed folder
    // rather than on the rows.
    QVERIFY(window.Action("m_pmuiNewURL")->isEnabled());
    QVERIFY(window.Action("m_pmuiNewFolder")->isEnabled());
    popup->close();
}

// The same tree popup is asked for twice: once with the tree focused, when the node commands are
// on, and once with the list focused, when they are off. New Root stays on both times.
void TestMainWindowViews::folderPopupEnabling()
{
    MainWindowFixture window;
    window.OpenSpec(kNested);
    QTreeView* tree = window.Tree();
    const QList<const char*> nodeItems {"m_pmuiCNewFolder", "m_pmuiCProp", "m_pmuiCDelete"};

    window.FocusOn(tree);
    QMenu* popup = requestPopup(tree);
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), QStringLiteral("m_pmuFolder"));
    for (const char* item : nodeItems)
        QVERIFY2(window.Action(item)->isEnabled(), item);
    QVERIFY(window.Action("m_pmuiCNewRoot")->isEnabled());
    popup->close();

    window.FocusOn(window.List());
    popup = requestPopup(tree);
    QVERIFY(popup);
    for (const char* item : nodeItems)
        QVERIFY2(!window.Action(item)->isEnabled(), item);
    QVERIFY(window.Action("m_pmuiCNewRoot")->isEnabled());
    popup->close();
}

// QTEST_MAIN builds a QApplication, since these tests drive widgets, menus and dialogs.
QTEST_MAIN(TestMainWindowViews)
#include "tst_mainwindow_views.moc"
