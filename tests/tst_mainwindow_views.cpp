// The folder tree and the URL list of the main window.

#include "gui/mainwindow/ImageLists.h"
#include "common/MainWindowSupport.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLocale>

using namespace support;

namespace {

// Roots A{A1, A2{A21}} and B in display order, stored in another order.
const QList<FolderSpec> kNested = {
    {"B", {}, {"b item|http://b/|"}},
    {"A", {{"A2", {{"A21", {}, {}}}, {"in A2|http://a2/|"}}, {"A1", {}, {}}}, {}},
};

bool samePicture(const QIcon& shown, const QIcon& expected, QIcon::Mode mode = QIcon::Normal)
{
    const QImage image = shown.pixmap(QSize(16, 16), mode).toImage();
    return !image.isNull() && image == expected.pixmap(QSize(16, 16)).toImage();
}

QStringList rowTexts(const QAbstractItemView* list)
{
    return topTexts(list);
}

} // namespace

class TestMainWindowViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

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
    void urlPopupEnabling_data();
    void urlPopupEnabling();
    void folderPopupEnabling();

private:
    std::unique_ptr<TfrmMain> shownWindow(const WorkFolder& work, const QList<FolderSpec>& roots);
};

void TestMainWindowViews::initTestCase()
{
    // Locale-aware order differs from code-unit order here ("apple" before "Banana").
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Prompts::StartScript();
}

void TestMainWindowViews::init()
{
    Prompts::ClearRecorded();
}

std::unique_ptr<TfrmMain> TestMainWindowViews::shownWindow(const WorkFolder& work,
                                                           const QList<FolderSpec>& roots)
{
    writeBook(work.dataFile(), roots);
    auto frm = std::make_unique<TfrmMain>();
    frm->ShowAsCreated();
    if (!QTest::qWaitForWindowActive(frm.get()))
        return nullptr;
    return frm;
}

void TestMainWindowViews::treeIsSortedAtEveryLevelAfterLoad()
{
    WorkFolder work;
    writeBook(work.dataFile(),
              {{"cherry", {{"b2", {}, {}}, {"B1", {}, {}}, {"a3", {}, {}}}, {}},
               {"Banana", {}, {}},
               {"apple", {}, {}}});
    TfrmMain frm;
    QCOMPARE(topTexts(frm.m_tvFolder), (QStringList {"apple", "Banana", "cherry"}));
    QCOMPARE(childTexts(support::TopNode(frm.m_tvFolder, 2)), (QStringList {"a3", "B1", "b2"}));
    // The book keeps its stored order; every node carries its folder.
    QCOMPARE(frm.m_book.lstFolders.front()->strName, std::string("cherry"));
    QCOMPARE(NodeFolder(support::TopNode(frm.m_tvFolder, 2)), frm.m_book.lstFolders.front());
    QCOMPARE(NodeFolder(support::ChildNode(support::TopNode(frm.m_tvFolder, 2), 0)),
             frm.m_book.lstFolders.front()->lstFolders.back());
}

void TestMainWindowViews::picturesFollowLevelAndRowKind()
{
    WorkFolder work;
    writeBook(work.dataFile(), kNested);
    TfrmMain frm;
    const auto icon = [](const QModelIndex& node) {
        return node.data(Qt::DecorationRole).value<QIcon>();
    };
    const QModelIndex root = support::TopNode(frm.m_tvFolder, 0);
    QVERIFY(samePicture(icon(root), ImageLists::TreeImage(0)));
    QVERIFY(samePicture(icon(root), ImageLists::TreeImage(0), QIcon::Selected));
    for (const QModelIndex& deeper :
         {support::ChildNode(root, 0), support::ChildNode(support::ChildNode(root, 1), 0)}) {
        QVERIFY(samePicture(icon(deeper), ImageLists::TreeImage(1)));
        QVERIFY(samePicture(icon(deeper), ImageLists::TreeImage(2), QIcon::Selected));
    }
    // A node added later gets the pictures of its level.
    const URLFOLDER_T* added = frm.m_editor.AddFolder(NodeFolder(root), "new");
    QVERIFY(samePicture(icon(frm.NodeOf(added)), ImageLists::TreeImage(2), QIcon::Selected));

    frm.m_tvFolder->setCurrentIndex(support::ChildNode(root, 1));
    QVERIFY(samePicture(icon(frm.m_lvURL->model()->index(0, 0)),
                        ImageLists::ListImage(ImageLists::ListPicture::Folder)));
    QVERIFY(samePicture(icon(frm.m_lvURL->model()->index(1, 0)),
                        ImageLists::ListImage(ImageLists::ListPicture::URLItem)));
}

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
    WorkFolder work;
    writeBook(work.dataFile(), kNested);
    if (!node.isNull())
        work.writeSetting("FORM", "NODE", node);
    TfrmMain frm;
    QVERIFY(frm.SelectedNode().isValid());
    QCOMPARE(frm.SelectedNode().data().toString(), selected);
    QCOMPARE(rowTexts(frm.m_lvURL), rows);
    QCOMPARE(frm.StatusText(), QStringLiteral("%1 item(s)").arg(rows.size()));
}

void TestMainWindowViews::listShowsFoldersFirstInCaptionOrder()
{
    WorkFolder work;
    writeBook(work.dataFile(),
              {{"F",
                {{"zeta", {}, {}}, {"Same", {}, {}}, {"alpha", {}, {}}},
                {"Same|http://same/|", "beta|http://beta/|note", "Alpha|http://alpha/|"}}});
    TfrmMain frm;
    QCOMPARE(rowTexts(frm.m_lvURL), (QStringList {"alpha", "Same", "zeta", "Alpha", "beta", "Same"}));
    QCOMPARE(frm.StatusText(), QStringLiteral("6 item(s)"));
    URLFOLDER_T* listed = frm.m_book.lstFolders.front();
    const URLListModel* model = frm.m_urlModel;
    QVERIFY(model->IsFolderRow(1));
    QCOMPARE(model->RowFolder(1), listed->lstFolders[1]);
    QCOMPARE(model->RowItem(1), nullptr);
    QVERIFY(!model->IsFolderRow(4));
    QCOMPARE(model->RowItem(4), listed->lstItems[1]);
    QCOMPARE(model->RowFolder(4), nullptr);
    QCOMPARE(CellText(frm.m_lvURL, 4, 1), QStringLiteral("http://beta/"));
    QCOMPARE(CellText(frm.m_lvURL, 4, 2), QStringLiteral("note"));

    // A caption changed in place shows at once and moves nothing.
    frm.m_editor.ChangeItem(listed, listed->lstItems[1], {"zz", "http://beta/", "note"});
    QCOMPARE(rowTexts(frm.m_lvURL), (QStringList {"alpha", "Same", "zeta", "Alpha", "zz", "Same"}));
}

void TestMainWindowViews::emptyFolderListsNothing()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"Empty", {}, {}}});
    TfrmMain frm;
    QCOMPARE(frm.m_lvURL->model()->rowCount(), 0);
    QCOMPARE(frm.StatusText(), QStringLiteral("0 item(s)"));
}

void TestMainWindowViews::addedRowsTakeTheirSortedPlace_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("order");
    const QStringList folders {"dir"};
    QTest::newRow("before all items") << "aardvark" << folders + QStringList {"aardvark", "Bee", "cat"};
    QTest::newRow("between") << "bison" << folders + QStringList {"Bee", "bison", "cat"};
    QTest::newRow("after all") << "Zebra" << folders + QStringList {"Bee", "cat", "Zebra"};
    QTest::newRow("same caption as a folder") << "dir" << folders + QStringList {"Bee", "cat", "dir"};
}

void TestMainWindowViews::addedRowsTakeTheirSortedPlace()
{
    QFETCH(QString, title);
    QFETCH(QStringList, order);
    WorkFolder work;
    writeBook(work.dataFile(), {{"F", {{"dir", {}, {}}}, {"cat|c|", "Bee|b|"}}});
    TfrmMain frm;
    const URLITEM_T* item
        = frm.m_editor.AddItem(frm.m_book.lstFolders.front(), {ToAnsi(title), "http://new/", ""});
    QCOMPARE(rowTexts(frm.m_lvURL), order);
    const int row = frm.m_urlModel->RowOf(item);
    QCOMPARE(CellText(frm.m_lvURL, row, 1), QStringLiteral("http://new/"));
}

void TestMainWindowViews::renamedNodeMovesAmongItsSiblings()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"b", {}, {}}, {"d", {}, {}}});
    TfrmMain frm;
    URLFOLDER_T* added = frm.m_editor.AddFolder(nullptr, "a");
    // Added nodes stay after their siblings until their text changes.
    QCOMPARE(topTexts(frm.m_tvFolder), (QStringList {"b", "d", "a"}));
    QVERIFY(!frm.NodeOf(added).data(Qt::DecorationRole).value<QIcon>().isNull());
    frm.m_editor.RenameFolder(nullptr, added, "c");
    QCOMPARE(topTexts(frm.m_tvFolder), (QStringList {"b", "c", "d"}));
}

void TestMainWindowViews::folderCommandsFollowTheTree()
{
    WorkFolder work;
    TfrmMain frm;
    const QList<QAction*> commands {frm.m_muiNewURL, frm.m_muiNewFolder, frm.m_tbnNewURL, frm.m_tbnNewFolder};
    auto enabled = [&] {
        return std::all_of(commands.begin(), commands.end(), [](QAction* a) { return a->isEnabled(); });
    };
    auto disabled = [&] {
        return std::none_of(commands.begin(), commands.end(), [](QAction* a) { return a->isEnabled(); });
    };
    QVERIFY(disabled());
    URLFOLDER_T* root = frm.m_editor.AddFolder(nullptr, "root");
    QVERIFY(enabled());
    frm.m_editor.DeleteFolder(nullptr, root);
    QVERIFY(disabled());
}

void TestMainWindowViews::pressInListShowsStatus_data()
{
    QTest::addColumn<QList<int>>("selectFirst"); // rows selected before the press
    QTest::addColumn<int>("pressRow"); // -1: empty space below the rows
    QTest::addColumn<bool>("ctrl"); // a press on empty space keeps the selection only with Ctrl held
    QTest::addColumn<QString>("status");
    QTest::newRow("URL row") << QList<int> {} << 2 << false << "http://two/";
    QTest::newRow("folder row") << QList<int> {} << 0 << false << "1 item(s) selected";
    QTest::newRow("empty space") << QList<int> {} << -1 << false << "3 item(s)";
    QTest::newRow("empty space, one selected") << QList<int> {1} << -1 << true << "3 item(s)";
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
    WorkFolder work;
    auto frm = shownWindow(work, {{"F", {{"sub", {}, {}}}, {"one|http://one/|", "two|http://two/|"}}});
    QVERIFY(frm);
    QTreeView* list = frm->m_lvURL;
    const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    for (int row : selectFirst)
        support::SelectRow(list, row);
    const QPoint pos = pressRow >= 0 ? list->visualRect(list->model()->index(pressRow, 0)).center()
                                     : QPoint(10, list->viewport()->height() - 5);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, pos);
    QCOMPARE(frm->StatusText(), status);
}

void TestMainWindowViews::rightPressSelectsTheNode()
{
    WorkFolder work;
    auto frm = shownWindow(work, kNested);
    QVERIFY(frm);
    QCOMPARE(frm->SelectedNode().data().toString(), QStringLiteral("A"));
    const QModelIndex nodeB = support::TopNode(frm->m_tvFolder, 1);
    QTest::mousePress(frm->m_tvFolder->viewport(), Qt::RightButton, {},
                      frm->m_tvFolder->visualRect(nodeB).center());
    QCOMPARE(frm->SelectedNode(), nodeB);
    QCOMPARE(rowTexts(frm->m_lvURL), QStringList {"b item"});
    QTest::mouseRelease(frm->m_tvFolder->viewport(), Qt::RightButton, {},
                        frm->m_tvFolder->visualRect(nodeB).center());
}

void TestMainWindowViews::urlPopupEnabling_data()
{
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
    WorkFolder work;
    auto frm = shownWindow(work, {{"F", {{"sub", {}, {}}}, {"one|http://one/|", "two|http://two/|"}}});
    QVERIFY(frm);
    (listFocused ? static_cast<QWidget*>(frm->m_lvURL) : frm->m_tvFolder)->setFocus();
    QTRY_VERIFY(frm->m_lvURL->hasFocus() == listFocused);
    frm->m_lvURL->clearSelection();
    for (int row : selected)
        support::SelectRow(frm->m_lvURL, row);
    frm->m_pmuURLPopup();
    QCOMPARE(frm->m_pmuiOpen->isEnabled(), open);
    QCOMPARE(frm->m_pmuiCpAddr->isEnabled(), copyAddress);
    QCOMPARE(frm->m_pmuiDelete->isEnabled(), deleteAndProperty);
    QCOMPARE(frm->m_pmuiProp->isEnabled(), deleteAndProperty);
    QVERIFY(frm->m_pmuiNewURL->isEnabled());
    QVERIFY(frm->m_pmuiNewFolder->isEnabled());
}

void TestMainWindowViews::folderPopupEnabling()
{
    WorkFolder work;
    auto frm = shownWindow(work, kNested);
    QVERIFY(frm);
    frm->m_tvFolder->setFocus();
    QTRY_VERIFY(frm->m_tvFolder->hasFocus());
    frm->m_pmuFolderPopup();
    for (QAction* item : {frm->m_pmuiCNewFolder, frm->m_pmuiCProp, frm->m_pmuiCDelete, frm->m_pmuiCNewRoot})
        QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));

    frm->m_lvURL->setFocus();
    QTRY_VERIFY(frm->m_lvURL->hasFocus());
    frm->m_pmuFolderPopup();
    for (QAction* item : {frm->m_pmuiCNewFolder, frm->m_pmuiCProp, frm->m_pmuiCDelete})
        QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
    QVERIFY(frm->m_pmuiCNewRoot->isEnabled());
}

QTEST_MAIN(TestMainWindowViews)
#include "tst_mainwindow_views.moc"
