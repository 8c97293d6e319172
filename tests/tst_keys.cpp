// The main window's key handler, the View menu's switches, the Options items,
// help and the About box, driven through the real window.

#include "common/MainWindowFixture.h"
#include "common/UrlRecorder.h"
#include "gui/dialogs/about/AboutFrm.h"
#include "gui/dialogs/url/URLFrm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <memory>

using namespace support;

namespace {

// "web" holds a sub-folder (itself holding one) and three items; "work" is empty.
const QList<FolderSpec> kBook {{"web",
                                {{"mail", {{"inner", {}, {}}}, {}}},
                                {"a|http://a.example/|", "b|http://b.example/|", "c|http://c.example/|"}},
                               {"work", {}, {}}};

// The exact question the window must ask when Delete reaches the folder tree. It is compared with
// the recorded prompts, so any change to the window's wording has to be copied here.
const QString kDeleteFolderQuestion
    = QStringLiteral("Are you sure to delete the selected category and all its contents ?");

// The command that shows the panel of a control while it is hidden.
const QHash<QString, const char*> kShownBy {
    {"m_tvFolder", "m_muiFolder"}, {"m_edtFind", "m_muiSearch"}, {"m_lvFind", "m_muiResults"}};

} // namespace

// Each slot under "private slots" runs as one test. Qt Test calls init before each one and cleanup
// after it, so every test works on a window of its own. A slot ending in _data supplies the rows
// its namesake runs once for.
class TestKeys : public QObject
{
    Q_OBJECT

private:
    // Owned here, made anew in init and destroyed in cleanup, so no state of one test's window
    // reaches the next.
    std::unique_ptr<MainWindowFixture> m_window;
    // Receives the URLs the window asks the desktop to open once it is registered as a URL
    // handler. Its opened list is emptied in init.
    UrlRecorder m_desktop;
    // An empty directory that initTestCase makes the whole PATH. It is a member, so the directory
    // lives as long as the test object, for the whole run.
    QTemporaryDir m_noPrograms;

    TfrmMain* Window() const { return m_window->Window(); }

    template <typename Widget = QWidget>
    Widget* Control(const QString& name) const
    {
        // qPrintable's buffer lives only until the end of the full expression, which is enough
        // because the name is used only within this call.
        return m_window->Control<Widget>(qPrintable(name));
    }

    // The window shown and active, the first folder selected and the tree focused.
    void Open(const QList<FolderSpec>& book = kBook)
    {
        // With an empty book no folder path is passed, so nothing is selected, and the empty-book
        // rows rely on exactly that state. Otherwise "\\web" selects the first root of kBook.
        m_window->OpenSpec(book, book.isEmpty() ? QString() : QStringLiteral("\\web"));
        // Every test that calls Open starts with the tree focused, so a Press with no Focus of its
        // own goes to the tree.
        Focus("m_tvFolder");
    }

    // Gives the control the focus, first showing its panel as the View and
    // File menus do.
    void Focus(const QString& name)
    {
        QWidget* widget = Control(name);
        // On failure QVERIFY leaves only this helper. The failure is still recorded, but the
        // calling test runs on.
        QVERIFY(widget);
        // Controls not in kShownBy, such as the URL list, are focused as they are, visible or not.
        if (!widget->isVisible() && kShownBy.contains(name))
            m_window->Trigger(kShownBy.value(name));
        m_window->FocusOn(widget);
    }

    // A key press goes where the keyboard sends it: to the focused control.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = Window()->focusWidget();
        // QTest::keyClick sends straight to one widget, so the focused control is looked up first.
        // The window gets the key only when nothing has the focus.
        QTest::keyClick(focus ? focus : Window(), key, modifiers);
    }

    // Searches the addresses for "example": the results list holds the three
    // items of "web", in list order. The folders are shown again afterwards.
    void FindWebItems()
    {
        // Shows the search panel first so its box and button are in use.
        m_window->Trigger("m_muiSearch");
        // Each of the three addresses in kBook contains "example", which gives the three rows
        // checked below.
        Control<QLineEdit>("m_edtFind")->setText(QStringLiteral("example"));
        Control<QPushButton>("m_btnSearch")->click();
        QCOMPARE(m_window->Results()->model()->rowCount(), 3);
        // Brings the folder panel back for the tests that go on with the tree or the URL list.
        m_window->Trigger("m_muiFolder");
    }

    // Sums up the left area in one word for QCOMPARE: "Folders", "Search", "None", "both panels",
    // or "indicators disagree" when a button's or menu item's check mark does not match its panel.
    QString LeftAreaState() const
    {
        // isVisibleTo asks whether the panel would show with the window, so the answer does not
        // depend on the window being on screen.
        const bool folders = Control("m_plFolder")->isVisibleTo(Window());
        const bool search = Control("m_plSearch")->isVisibleTo(Window());
        // Every indicator has to agree with the panel shown.
        auto checked = [this](const char* name) {
            return m_window->Action(name)->isChecked();
        };
        // The search check mark is read from m_muiVSearch, while tests show the panel through
        // m_muiSearch. This check runs before the panel checks, so a mismatch is reported even
        // when the panels themselves look right.
        if (checked("m_tbnFolder") != folders || checked("m_muiFolder") != folders
            || checked("m_tbnSearch") != search || checked("m_muiVSearch") != search)
            return QStringLiteral("indicators disagree");
        if (folders && search)
            return QStringLiteral("both panels");
        // Neither panel shown gives "None", for example after m_spbClose1.
        return folders ? QStringLiteral("Folders")
            : search   ? QStringLiteral("Search")
                       : QStringLiteral("None");
    }

private slots:
    void initTestCase()
    {
        // The default locale is fixed for the whole run, so the results do not depend on the
        // machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // No desktop opener to find: a first run registers no browser, and
        // nothing here starts a real one.
        QVERIFY(m_noPrograms.isValid());
        // PATH is replaced for the whole process, not just one test. If the temporary directory is
        // invalid, initTestCase fails and Qt Test then runs none of the tests.
        qputenv("PATH", m_noPrograms.path().toLocal8Bit());
    }

    void init()
    {
        // A fresh window for each test; the previous one was destroyed in cleanup.
        m_window = std::make_unique<MainWindowFixture>();
        // Emptied so nothing copied by an earlier test or elsewhere on the desktop is seen.
        QApplication::clipboard()->clear();
        // The recorder outlives every window, so its list is emptied here by hand.
        m_desktop.opened.clear();
    }

    void cleanup()
    {
        // Handlers set by helpKeyAndButton and aboutBox are removed before the window goes, so a
        // later test's opens never reach a recorder registered by an earlier one.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        m_window.reset();
    }

    // ---- keys ----

    void newItemKeyOpensTheDialogOnce_data()
    {
        // focus names the control given the keyboard; dialogs is how many windows F6 must open.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("emptyBook");
        QTest::addColumn<int>("dialogs");

        // F6 opens the New URL dialog from each of the four views that can hold the focus.
        QTest::newRow("tree") << "m_tvFolder" << false << 1;
        QTest::newRow("URL list") << "m_lvURL" << false << 1;
        QTest::newRow("search box") << "m_edtFind" << false << 1;
        QTest::newRow("results list") << "m_lvFind" << false << 1;
        // Without a selected folder F6 opens nothing, whichever control is focused.
        QTest::newRow("no folder selected") << "m_tvFolder" << true << 0;
        QTest::newRow("search box, no folder selected") << "m_edtFind" << true << 0;
    }

    void newItemKeyOpensTheDialogOnce()
    {
        QFETCH(QString, focus);
        QFETCH(bool, emptyBook);
        QFETCH(int, dialogs);

        Open(emptyBook ? QList<FolderSpec> {} : kBook);
        Focus(focus);
        QStringList titles;
        // Records the title of every dialog shown, not only the first, so a key acted on twice
        // shows up as a count of two.
        modal::WhenShown<QWidget> watch([&](QWidget* dialog) { titles << dialog->windowTitle(); }, {},
                                        modal::Times::Every);
        Press(Qt::Key_F6);
        QCOMPARE(watch.Shown(), dialogs);
        if (dialogs > 0)
            QCOMPARE(titles, QStringList {QStringLiteral("New URL")});
        // frmURL is null again once the key is handled, so the dialog is not kept after it closes.
        QVERIFY(!frmURL);
    }

    void folderKeysAddOneFolder_data()
    {
        // newRoots counts the top-level folders the key must add; newSubFolders counts those it
        // must add below "web".
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("emptyBook");
        QTest::addColumn<int>("newRoots");
        QTest::addColumn<int>("newSubFolders"); // under the selected folder "web"

        // F7 adds one sub-folder to the selected folder, from the tree or the URL list: "web" goes
        // from 1 child to 2.
        QTest::newRow("F7 in the tree") << "m_tvFolder" << int(Qt::Key_F7) << false << 0 << 1;
        QTest::newRow("F7 in the URL list") << "m_lvURL" << int(Qt::Key_F7) << false << 0 << 1;
        // Without a selected folder F7 adds nothing.
        QTest::newRow("F7 without a folder") << "m_tvFolder" << int(Qt::Key_F7) << true << 0 << 0;
        // F8 adds a top-level folder with or without a selection: kBook's 2 roots become 3.
        QTest::newRow("F8 in the tree") << "m_tvFolder" << int(Qt::Key_F8) << false << 1 << 0;
        QTest::newRow("F8 in the search box") << "m_edtFind" << int(Qt::Key_F8) << false << 1 << 0;
        QTest::newRow("F8 without a folder") << "m_tvFolder" << int(Qt::Key_F8) << true << 1 << 0;
    }

    void folderKeysAddOneFolder()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, emptyBook);
        QFETCH(int, newRoots);
        QFETCH(int, newSubFolders);

        Open(emptyBook ? QList<FolderSpec> {} : kBook);
        Focus(focus);
        QTreeView* tree = m_window->Tree();
        // Counts are taken before the key, so the expectations are relative. For kBook, roots is 2
        // and subFolders is 1 ("mail").
        const int roots = TopCount(tree);
        // With an empty book there is no first node to ask.
        const int subFolders = emptyBook ? 0 : tree->model()->rowCount(TopNode(tree, 0));
        Press(Qt::Key(key));
        QCOMPARE(TopCount(tree), roots + newRoots);
        // The book's own folder list must grow along with the tree, so a folder shown but not
        // stored, or stored but not shown, fails.
        QCOMPARE(int(m_window->Book().lstFolders.size()), roots + newRoots);
        if (!emptyBook)
            QCOMPARE(tree->model()->rowCount(TopNode(tree, 0)), subFolders + newSubFolders);
    }

    void helpKeyAndButton_data()
    {
        // fileThere puts an empty Help.html beside the test program; byKey chooses F1 over the
        // tool button.
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("byKey"); // else the tool button

        QTest::newRow("key, no help file") << false << true;
        QTest::newRow("button, no help file") << false << false;
        QTest::newRow("key, help file") << true << true;
    }

    void helpKeyAndButton()
    {
        QFETCH(bool, fileThere);
        QFETCH(bool, byKey);

        // The window is expected to look for Help.html in the application's directory, which here
        // is the test program's.
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Help.html");
        // Removed first so a file left by an earlier run cannot turn a no-file row into a file
        // row. The guard removes it again however the test ends.
        QFile::remove(path);
        const auto removeHelp = qScopeGuard([&] { QFile::remove(path); });
        if (fileThere) {
            QFile file(path);
            // Opening for writing creates an empty file, and QFile closes it when the block ends.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // file: URLs now go to the recorder's open slot instead of the desktop, so nothing is
        // launched and the opened list shows what was asked.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_desktop, "open");
        Open();

        if (byKey)
            Press(Qt::Key_F1);
        else
            m_window->Trigger("m_tbnHelp");

        if (fileThere) {
            // Expects one open of exactly the file's URL and no message.
            QCOMPARE(m_desktop.opened, QList<QUrl> {QUrl::fromLocalFile(path)});
            QVERIFY(Prompts::Recorded().empty());
        } else {
            QVERIFY(m_desktop.opened.isEmpty());
            // Without the file nothing is opened, and one error message is shown instead.
            QCOMPARE(Prompts::RecordedTexts(), QStringList {QStringLiteral("Open help file failed !")});
            QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
        }
    }

    void selectAllKey_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("listAll"); // every URL row selected, the list focused
        QTest::addColumn<bool>("resultsAll"); // every results row selected

        // Ctrl+A in the tree selects every row of the URL list and moves the focus there. Adding
        // Shift does the same.
        QTest::newRow("tree") << "m_tvFolder" << int(Qt::ControlModifier) << true << false;
        QTest::newRow("tree, Shift too")
            << "m_tvFolder" << int(Qt::ControlModifier | Qt::ShiftModifier) << true << false;
        QTest::newRow("URL list") << "m_lvURL" << int(Qt::ControlModifier) << true << false;
        // In the results list, Ctrl+A selects the results only.
        QTest::newRow("results") << "m_lvFind" << int(Qt::ControlModifier) << false << true;
        // In the search box neither list is selected, and the focus stays in the box.
        QTest::newRow("search box") << "m_edtFind" << int(Qt::ControlModifier) << false << false;
    }

    void selectAllKey()
    {
        QFETCH(QString, focus);
        QFETCH(int, modifiers);
        QFETCH(bool, listAll);
        QFETCH(bool, resultsAll);

        Open();
        FindWebItems();
        Focus(focus);
        QWidget* focusedBefore = Window()->focusWidget();
        Press(Qt::Key_A, Qt::KeyboardModifiers(modifiers));

        QTreeView* list = m_window->List();
        const int rows = list->model()->rowCount();
        // Four rows for "web": the sub-folder "mail" and the items a, b and c.
        QCOMPARE(rows, 4);
        QCOMPARE(SelectedRowCount(list), listAll ? rows : 0);
        QCOMPARE(SelectedRowCount(m_window->Results()), resultsAll ? 3 : 0);
        // The focus moves only when the URL list was selected; otherwise it stays where it was.
        QCOMPARE(Window()->focusWidget(), listAll ? list : focusedBefore);
    }

    void deleteKeyActsOnTheFocusedViewOnce_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("prompts");

        // In the tree, Delete asks about the folder once; in the search box it asks nothing.
        QTest::newRow("tree") << "m_tvFolder" << QStringList {kDeleteFolderQuestion};
        QTest::newRow("search box") << "m_edtFind" << QStringList {};
    }

    void deleteKeyActsOnTheFocusedViewOnce()
    {
        QFETCH(QString, focus);
        QFETCH(QStringList, prompts);

        Open();
        auto* find = Control<QLineEdit>("m_edtFind");
        find->setText(QStringLiteral("abc"));
        // The cursor sits before "a", so Delete in the box removes "a" and leaves "bc".
        find->setCursorPosition(0);
        Focus(focus);
        // Two No answers are queued, so a second prompt from the same key would also be declined
        // and appear as a second recorded text.
        Prompts::QueueAnswer(MsgResult::No);
        Prompts::QueueAnswer(MsgResult::No);
        Press(Qt::Key_Delete);

        QCOMPARE(Prompts::RecordedTexts(), prompts);
        // Every answer was No, so both folders of kBook remain.
        QCOMPARE(m_window->Book().lstFolders.size(), size_t(2));
        // The box still gets the key as usual.
        QCOMPARE(find->text(), focus == "m_edtFind" ? QStringLiteral("bc") : QStringLiteral("abc"));
    }

    void enterInTheTreeExpandsOneLevel()
    {
        Open();
        QTreeView* tree = m_window->Tree();
        const QModelIndex web = TopNode(tree, 0);
        const QModelIndex mail = ChildNode(web, 0);
        QVERIFY(!tree->isExpanded(web));
        // Return expands "web" but not its child "mail".
        Press(Qt::Key_Return);
        QVERIFY(tree->isExpanded(web));
        QVERIFY(!tree->isExpanded(mail));
        // Keypad Enter then leaves "web" expanded, so it does not collapse a node already open,
        // and the current node stays "web".
        Press(Qt::Key_Enter);
        QVERIFY(tree->isExpanded(web));
        QVERIFY(!tree->isExpanded(mail));
        QCOMPARE(tree->currentIndex(), web);
    }

    // Down and Up walk a chain of folders deeper than the panel is wide: the
    // node the keys reach is the selected one and its folder is listed; the
    // tree scrolls sideways to show it.
    void arrowKeysReachDeepFolders()
    {
        // A depth of 14 builds level1 to level14, each holding the next level and one item.
        constexpr int Depth = 14;
        // Built from the innermost folder outwards: level14 holds only item14, and each pass wraps
        // the chain in its parent.
        FolderSpec chain {
            QStringLiteral("level%1").arg(Depth), {}, {QStringLiteral("item%1|http://x/|").arg(Depth)}};
        for (int level = Depth - 1; level >= 1; --level)
            chain = {QStringLiteral("level%1").arg(level),
                     {chain},
                     {QStringLiteral("item%1|http://x/|").arg(level)}};
        // Folders above the chain, so that the keys scroll it into view.
        QList<FolderSpec> roots;
        // Thirty empty roots, above00 to above29, padded to two digits, sit before the chain.
        for (int i = 0; i < 30; ++i)
            roots.append({QStringLiteral("above%1").arg(i, 2, 10, QLatin1Char('0')), {}, {}});
        roots.append(chain);
        // above00, the top row of the tree, is selected at the start.
        m_window->OpenSpec(roots, QStringLiteral("\\above00"));
        QTreeView* tree = m_window->Tree();
        // Every level is expanded so that Down steps into each child rather than past it.
        tree->expandAll();
        Focus("m_tvFolder");
        // Lets the layout settle before keys are sent and geometry is read.
        QCoreApplication::processEvents();
        // Twenty-nine presses walk above01 to above29, and the thirtieth reaches level1.
        for (int i = 1; i <= 30; ++i)
            Press(Qt::Key_Down);
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("level1"));
        for (int level = 2; level <= Depth; ++level) {
            Press(Qt::Key_Down);
            const QModelIndex current = tree->currentIndex();
            QCOMPARE(current.data().toString(), QStringLiteral("level%1").arg(level));
            QVERIFY(tree->selectionModel()->isSelected(current));
            // Its picture and the start of its name show.
            const int start = tree->visualRect(current).left();
            // The node's left edge must lie inside the viewport with at least 20 pixels to its
            // right, which shows the tree has scrolled sideways to it.
            QVERIFY(start >= 0 && start + 20 <= tree->viewport()->width());
            // Each level's URL list shows its sub-folder before its item. level14 has no
            // sub-folder, so it shows only item14.
            QStringList rows {QStringLiteral("item%1").arg(level)};
            if (level < Depth)
                rows.prepend(QStringLiteral("level%1").arg(level + 1));
            QCOMPARE(topTexts(m_window->List()), rows);
        }
        // A horizontal range above zero shows the chain really is wider than the panel, so the
        // position checks above were not met trivially.
        QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
        // Up walks back thirteen levels to level1, and each node must be selected on arrival.
        for (int level = Depth - 1; level >= 1; --level) {
            Press(Qt::Key_Up);
            QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("level%1").arg(level));
            QVERIFY(tree->selectionModel()->isSelected(tree->currentIndex()));
        }
    }

    void enterInTheSearchBoxSearches()
    {
        Open();
        Focus("m_edtFind");
        auto* search = Control<QPushButton>("m_btnSearch");
        // Counts clicks of the Search button. Return must give exactly one and leave the focus on
        // the button.
        QSignalSpy searches(search, &QPushButton::clicked);
        Press(Qt::Key_Return);
        QCOMPARE(searches.count(), 1);
        QCOMPARE(Window()->focusWidget(), search);
    }

    void enterInTheResultsOpensOneRow_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("opened");

        // Return opens a result only when exactly one row is selected, here row 1. Two rows or
        // none open nothing.
        QTest::newRow("one row") << QList<int> {1} << 1;
        QTest::newRow("two rows") << QList<int> {0, 2} << 0;
        QTest::newRow("no row") << QList<int> {} << 0;
    }

    void enterInTheResultsOpensOneRow()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, opened);

        Open();
        FindWebItems();
        Focus("m_lvFind");
        QTreeView* results = m_window->Results();
        for (int row : selected)
            SelectRow(results, row);
        // The opening shows up as the results list's doubleClicked signal, emitted with the chosen
        // row's index.
        QSignalSpy opens(results, &QAbstractItemView::doubleClicked);
        Press(Qt::Key_Return);
        QCOMPARE(opens.count(), opened);
        if (opened)
            QCOMPARE(opens.front().front().toModelIndex().row(), selected.front());
    }

    void enterInTheURLListDoesNothing()
    {
        Open();
        Focus("m_lvURL");
        // A row of "web"'s list is selected, yet Return must neither open a dialog nor expand
        // "web" in the tree.
        SelectRow(m_window->List(), 1);
        modal::WhenShown<QWidget> watch({}, {}, modal::Times::Every);
        Press(Qt::Key_Return);
        QCOMPARE(watch.Shown(), 0);
        QVERIFY(!m_window->Tree()->isExpanded(TopNode(m_window->Tree(), 0)));
    }

    // ---- left area and bars ----

    void leftArea_data()
    {
        // clicks names actions or tool buttons, used in order; state is the expected
        // LeftAreaState; findFocused says whether the search box ends up focused.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("findFocused");

        QTest::newRow("start") << QStringList {} << "Folders" << false;
        // The Search button toggles its panel and focuses the box. A second click hides the panel,
        // leaving neither panel shown.
        QTest::newRow("search button") << QStringList {"m_tbnSearch"} << "Search" << true;
        QTest::newRow("search button twice") << QStringList {"m_tbnSearch", "m_tbnSearch"} << "None" << false;
        // File Search does not toggle: using it twice still shows the search panel, with the box
        // focused.
        QTest::newRow("File Search twice") << QStringList {"m_muiSearch", "m_muiSearch"} << "Search" << true;
        // The Folders button and View Folder both toggle the folder panel, which is shown at the
        // start.
        QTest::newRow("folders button") << QStringList {"m_tbnFolder"} << "None" << false;
        QTest::newRow("folders button twice")
            << QStringList {"m_tbnFolder", "m_tbnFolder"} << "Folders" << false;
        QTest::newRow("View Folder") << QStringList {"m_muiFolder"} << "None" << false;
        QTest::newRow("View Folder twice")
            << QStringList {"m_muiFolder", "m_muiFolder"} << "Folders" << false;
        // Showing the folders after search replaces the search panel, whether by button or by menu
        // item.
        QTest::newRow("search, then folders button")
            << QStringList {"m_muiSearch", "m_tbnFolder"} << "Folders" << false;
        QTest::newRow("search, then View Folder")
            << QStringList {"m_tbnSearch", "m_muiFolder"} << "Folders" << false;
        // m_spbClose1 closes the folder panel and m_spbClose2 the search panel; either way no
        // panel is left.
        QTest::newRow("close folders") << QStringList {"m_spbClose1"} << "None" << false;
        QTest::newRow("close search") << QStringList {"m_muiSearch", "m_spbClose2"} << "None" << false;
    }

    void leftArea()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, state);
        QFETCH(bool, findFocused);

        Open();
        for (const QString& name : clicks) {
            // An action of that name is looked for first; otherwise the name must belong to a tool
            // button.
            if (auto* action = Window()->findChild<QAction*>(name))
                action->trigger();
            else
                Control<QToolButton>(name)->click();
        }
        QCOMPARE(LeftAreaState(), state);
        // The right panel stays shown whatever happens on the left.
        QVERIFY(Control("m_plRight")->isVisible());
        QCOMPARE(Window()->focusWidget() == Control("m_edtFind"), findFocused);
    }

    // A switch of data files shows the folders, the indicators agreeing,
    // whatever the left area showed before.
    void switchShowsTheFolders_data()
    {
        // before is the step taken before the switch; an empty name takes none.
        QTest::addColumn<QString>("before");
        QTest::newRow("folders closed") << "m_spbClose1";
        QTest::newRow("search shown") << "m_muiSearch";
        QTest::newRow("folders shown") << "";
    }

    void switchShowsTheFolders()
    {
        QFETCH(QString, before);
        Open();
        // A second data file in the fixture's work folder, holding one folder, "other".
        const QString other = m_window->Work().path(QStringLiteral("other.QVL"));
        writeBook(other, {{"other", {}, {}}});
        if (auto* action = Window()->findChild<QAction*>(before))
            action->trigger();
        else if (!before.isEmpty())
            Control<QToolButton>(before)->click();
        // The modal dialog named frmOpen is driven: its path box is filled with the new file and
        // OK is pressed.
        modal::Drive<QDialog>([&] { m_window->Trigger("m_muiOpen"); },
                              [&](QDialog* dialog) {
                                  modal::Fill(dialog, "m_edtOpen", other);
                                  modal::Press(dialog, "m_btnOK");
                              },
                              QStringLiteral("frmOpen"));
        // The tree now shows only the new file's folder.
        QCOMPARE(topTexts(m_window->Tree()), QStringList {"other"});
        QCOMPARE(LeftAreaState(), QStringLiteral("Folders"));
        // One click on the Folders button hides them.
        m_window->Trigger("m_tbnFolder");
        QCOMPARE(LeftAreaState(), QStringLiteral("None"));
    }

    void folderPanelKeepsItsWidth()
    {
        // The width setting is written before the window opens, so the window reads 230 as it
        // starts.
        m_window->Work().writeSetting(QStringLiteral("FOLDER"), QStringLiteral("WIDTH"),
                                      QStringLiteral("230"));
        m_window->OpenSpec(kBook);
        QWidget* folders = Control("m_plFolder");
        const int width = folders->width();
        QCOMPARE(width, 230);

        // Hiding the folders by showing search, then showing them again, must neither resize nor
        // move the panel.
        m_window->Trigger("m_tbnSearch");
        m_window->Trigger("m_tbnFolder");
        QCOMPARE(LeftAreaState(), QStringLiteral("Folders"));
        QCOMPARE(folders->width(), width);
        // The panel must still sit at the left edge of its parent.
        QCOMPARE(folders->x(), 0);
    }

    void barsFollowTheirItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("bar");

        // Each View item shows or hides its bar.
        QTest::newRow("tool bar") << "m_muiToolbar"
                                  << "m_tobButton";
        QTest::newRow("status bar") << "m_muiStatusbar"
                                    << "m_ssbStatus";
    }

    void barsFollowTheirItems()
    {
        QFETCH(QString, item);
        QFETCH(QString, bar);

        Open();
        QAction* action = m_window->Action(qPrintable(item));
        QWidget* widget = Control(bar);
        QVERIFY(action->isChecked());
        QVERIFY(widget->isVisible());
        // Both start checked and shown. The first trigger hides the bar, and the second shows it
        // again.
        for (bool shown : {false, true}) {
            action->trigger();
            QCOMPARE(action->isChecked(), shown);
            QCOMPARE(widget->isVisible(), shown);
            // The menu bar stays visible throughout.
            QVERIFY(Control("m_tobMenu")->isVisible());
        }
    }

    // ---- options ----

    void optionsAreAppliedAndWrittenAtOnce_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("key");

        // Each Options item, with the SETTINGS key it is written under.
        QTest::newRow("Always On Top") << "m_muiTop"
                                       << "ISTOP";
        QTest::newRow("Hide When Minimized") << "m_muiHide"
                                             << "ISHIDE";
    }

    void optionsAreAppliedAndWrittenAtOnce()
    {
        QFETCH(QString, item);
        QFETCH(QString, key);

        Open();
        QAction* action = m_window->Action(qPrintable(item));
        // Always On Top is read from the window flags, Hide When Minimized from the tray icon's
        // visibility.
        auto applied = [&] {
            return item == "m_muiTop" ? Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
                                      : Control<QSystemTrayIcon>("m_trayicon")->isVisible();
        };
        // Both options start off.
        QVERIFY(!applied());
        for (bool on : {true, false}) {
            action->trigger();
            QCOMPARE(action->isChecked(), on);
            QCOMPARE(applied(), on);
            // The setting is written on each change, "1" for on and "0" for off, not only when the
            // window closes.
            QCOMPARE(m_window->Work().setting(QStringLiteral("SETTINGS"), key),
                     on ? QStringLiteral("1") : QStringLiteral("0"));
            // In Qt, changing window flags hides a window, so this check catches one that is not
            // shown again.
            QVERIFY(Window()->isVisible());
        }
    }

    void fontDialog_data()
    {
        QTest::addColumn<bool>("accepted");

        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void fontDialog()
    {
        QFETCH(bool, accepted);

        // The results get an italic font first, to check that a new font brings its family and
        // size but keeps the italic.
        Open();
        QTreeView* tree = m_window->Tree();
        QTreeView* results = m_window->Results();
        QFont italic = results->font();
        italic.setItalic(true);
        results->setFont(italic);
        // The tree's font before the dialog is what a cancelled dialog must leave in place.
        const QFont before = tree->font();

        // The next font dialog answers with DejaVu Serif at 15 points, accepted or cancelled
        // according to the row.
        Prompts::QueueFont(QFont(QStringLiteral("DejaVu Serif"), 15), accepted);
        m_window->Trigger("m_muiFont");

        // Exactly one prompt is recorded, and it is the font dialog.
        QCOMPARE(Prompts::Recorded().size(), size_t(1));
        QCOMPARE(Prompts::Recorded().front().kind, Prompts::Kind::Font);
        const QString family = accepted ? QStringLiteral("DejaVu Serif") : before.family();
        const int points = accepted ? 15 : before.pointSize();
        // If accepted, the family and size are written under FONT; if cancelled, neither key is
        // written.
        QCOMPARE(m_window->Work().setting(QStringLiteral("FONT"), QStringLiteral("FontName")),
                 accepted ? family : QStringLiteral("<missing>"));
        QCOMPARE(m_window->Work().setting(QStringLiteral("FONT"), QStringLiteral("FontSize")),
                 accepted ? QStringLiteral("15") : QStringLiteral("<missing>"));
        // All three views carry either the chosen font or the kept one.
        for (QTreeView* view : {tree, m_window->List(), results}) {
            QCOMPARE(view->font().family(), family);
            QCOMPARE(view->font().pointSize(), points);
        }
        QVERIFY(results->font().italic());
        // Italic stays on the results only, where it was set.
        QVERIFY(!tree->font().italic());
    }

    // ---- About ----

    void aboutBox_data()
    {
        // browser decides whether https: URLs go to the recorder's open slot or to the name
        // "refuse".
        QTest::addColumn<bool>("browser");

        QTest::newRow("link opens") << true;
        QTest::newRow("no browser") << false;
    }

    void aboutBox()
    {
        QFETCH(bool, browser);

        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_desktop, browser ? "open" : "refuse");
        // Qt warns that "refuse" is no method of the recorder. The warning is expected, and the
        // open attempt then fails.
        if (!browser)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such method.*refuse")));
        Open();
        bool stayedOpen = false;
        // The checks run inside the watch while the About box is shown, since the box is gone once
        // the trigger returns.
        modal::WhenShown<QWidget> watch(
            [&](QWidget* dialog) {
                QCOMPARE(dialog, frmAbout);
                QCOMPARE(dialog->parentWidget(), Window());
                QCOMPARE(dialog->windowTitle(), QStringLiteral("ABOUT"));
                // A fixed size of 362 by 126, with minimum and maximum equal.
                QCOMPARE(dialog->size(), QSize(362, 126));
                QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
                QCOMPARE(dialog->font().family(), QStringLiteral("Tahoma"));
                QCOMPARE(dialog->font().pointSize(), 10);
                // The box has no push buttons.
                QVERIFY(dialog->findChildren<QPushButton*>().isEmpty());
                QCOMPARE(modal::Child<QLabel>(dialog, "m_lblProduct")->text(), QStringLiteral("Quarvel"));
                auto* link = modal::Child<QLabel>(dialog, "m_lblURL");
                // The link label shows the pointing hand, and a left click on it opens the page.
                QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
                QTest::mouseClick(link, Qt::LeftButton);
                // Read right after the click: the box must stay open whether or not a browser was
                // found.
                stayedOpen = dialog->isVisible();
            },
            {}, modal::Times::Every);
        m_window->Trigger("m_muiAbout");
        // Exactly one About box is shown, and frmAbout is null again after it closes.
        QCOMPARE(watch.Shown(), 1);
        QVERIFY(stayedOpen);
        QVERIFY(!frmAbout);
        // With a browser, exactly the maker page is opened and no message is shown; without one,
        // one error message appears.
        if (browser) {
            QCOMPARE(m_desktop.opened, QList<QUrl> {QUrl(TfrmAbout::MakerPage)});
            QVERIFY(Prompts::Recorded().empty());
        } else {
            QCOMPARE(Prompts::RecordedTexts(),
                     QStringList {QStringLiteral("No Web browser could be located.")});
            QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
        }
    }
};

// QTEST_MAIN builds the application and runs every test slot. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
