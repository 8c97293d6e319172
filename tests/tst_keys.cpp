// The main window's key handler, the View menu's switches, the Options items,
// help and the About box, driven through the real window.

#include "common/ModalDriver.h"
#include "gui/dialogs/about/AboutFrm.h"
#include "gui/dialogs/url/URLFrm.h"
#include "common/MainWindowSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <functional>

using namespace support;

namespace {

// "web" holds a sub-folder (itself holding one) and three items; "work" is empty.
const QList<FolderSpec> kBook {{"web",
                                {{"mail", {{"inner", {}, {}}}, {}}},
                                {"a|http://a.example/|", "b|http://b.example/|", "c|http://c.example/|"}},
                               {"work", {}, {}}};

const QString kDeleteFolderQuestion
    = QStringLiteral("Are you sure to delete the selected category and all its contents ?");

// Runs `action`; every modal dialog it shows is handed to `visit` and closed.
// Answers how many were shown.
int RunClosingDialogs(const std::function<void()>& action, const std::function<void(QWidget*)>& visit = {})
{
    modal::WhenShown<QWidget> watch(visit, {}, modal::Times::Every);
    action();
    return watch.Shown();
}

} // namespace

// Stands in for the desktop's handler of a URL scheme: "open" records the
// address; a handler named by a slot it lacks fails, as when the desktop has
// no program for the address.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

class TestKeys : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkFolder> m_work;
    std::unique_ptr<TfrmMain> m_frm;
    UrlRecorder m_desktop;
    QTemporaryDir m_noPrograms;

    // The window shown and active, the first folder selected and the tree focused.
    void Open(const QList<FolderSpec>& book = kBook)
    {
        m_work = std::make_unique<WorkFolder>();
        writeBook(m_work->dataFile(), book);
        m_frm = std::make_unique<TfrmMain>();
        m_frm->show();
        QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
        if (support::TopCount(m_frm->m_tvFolder) > 0)
            m_frm->m_tvFolder->setCurrentIndex(support::TopNode(m_frm->m_tvFolder, 0));
        Focus("m_tvFolder");
    }

    QWidget* Widget(const QString& name) const { return m_frm->findChild<QWidget*>(name); }

    void Focus(const QString& name)
    {
        QWidget* widget = Widget(name);
        QVERIFY(widget);
        if (widget == m_frm->m_edtFind)
            m_frm->ShowLeftArea(TfrmMain::LeftArea::Search);
        if (widget == m_frm->m_lvFind)
            m_frm->m_plFind->show();
        widget->setFocus();
        QVERIFY(m_frm->HasKeyboardFocus(widget));
    }

    // A key press goes where the keyboard sends it: to the focused control.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = m_frm->focusWidget();
        QTest::keyClick(focus ? focus : m_frm.get(), key, modifiers);
    }

    void AddResults(int count)
    {
        URLFOLDER_T* web = m_frm->m_book.lstFolders.front();
        for (int i = 0; i < count; ++i)
            m_frm->m_resultsModel->Append(
                ResultsModel::Found {web->lstItems.at(i), web, QStringLiteral("\\web")});
    }

    QString LeftAreaState() const
    {
        const bool folders = m_frm->m_plFolder->isVisibleTo(m_frm.get());
        const bool search = m_frm->m_plSearch->isVisibleTo(m_frm.get());
        // Every indicator has to agree with the panel shown.
        if (m_frm->m_tbnFolder->isChecked() != folders || m_frm->m_muiFolder->isChecked() != folders
            || m_frm->m_tbnSearch->isChecked() != search || m_frm->m_muiVSearch->isChecked() != search)
            return QStringLiteral("indicators disagree");
        if (folders && search)
            return QStringLiteral("both panels");
        return folders ? QStringLiteral("Folders")
            : search   ? QStringLiteral("Search")
                       : QStringLiteral("None");
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Prompts::StartScript();
        // No desktop opener to find: a first run registers no browser, and
        // nothing here starts a real one.
        QVERIFY(m_noPrograms.isValid());
        qputenv("PATH", m_noPrograms.path().toLocal8Bit());
    }

    void init()
    {
        Prompts::ClearRecorded();
        QApplication::clipboard()->clear();
        m_desktop.opened.clear();
    }

    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        m_frm.reset();
        m_work.reset();
    }

    // ---- keys ----

    void newItemKeyOpensTheDialogOnce_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("emptyBook");
        QTest::addColumn<int>("dialogs");

        QTest::newRow("tree") << "m_tvFolder" << false << 1;
        QTest::newRow("URL list") << "m_lvURL" << false << 1;
        QTest::newRow("search box") << "m_edtFind" << false << 1;
        QTest::newRow("results list") << "m_lvFind" << false << 1;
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
        const int shown = RunClosingDialogs([&] { Press(Qt::Key_F6); },
                                            [&](QWidget* dialog) { titles << dialog->windowTitle(); });
        QCOMPARE(shown, dialogs);
        if (dialogs > 0)
            QCOMPARE(titles, QStringList {QStringLiteral("New URL")});
        QVERIFY(!frmURL);
    }

    void folderKeysAddOneFolder_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("emptyBook");
        QTest::addColumn<int>("newRoots");
        QTest::addColumn<int>("newSubFolders"); // under the selected folder "web"

        QTest::newRow("F7 in the tree") << "m_tvFolder" << int(Qt::Key_F7) << false << 0 << 1;
        QTest::newRow("F7 in the URL list") << "m_lvURL" << int(Qt::Key_F7) << false << 0 << 1;
        QTest::newRow("F7 without a folder") << "m_tvFolder" << int(Qt::Key_F7) << true << 0 << 0;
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
        const int roots = support::TopCount(m_frm->m_tvFolder);
        const int subFolders
            = emptyBook ? 0 : m_frm->m_tvFolder->model()->rowCount(support::TopNode(m_frm->m_tvFolder, 0));
        Press(Qt::Key(key));
        QCOMPARE(support::TopCount(m_frm->m_tvFolder), roots + newRoots);
        QCOMPARE(int(m_frm->m_book.lstFolders.size()), roots + newRoots);
        if (!emptyBook)
            QCOMPARE(m_frm->m_tvFolder->model()->rowCount(support::TopNode(m_frm->m_tvFolder, 0)),
                     subFolders + newSubFolders);
    }

    void helpKeyAndButton_data()
    {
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

        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Help.html");
        QFile::remove(path);
        const auto removeHelp = qScopeGuard([&] { QFile::remove(path); });
        if (fileThere) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_desktop, "open");
        Open();

        if (byKey)
            Press(Qt::Key_F1);
        else
            m_frm->m_tbnHelp->trigger();

        if (fileThere) {
            QCOMPARE(m_desktop.opened, QList<QUrl> {QUrl::fromLocalFile(path)});
            QVERIFY(Prompts::Recorded().empty());
        } else {
            QVERIFY(m_desktop.opened.isEmpty());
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

        QTest::newRow("tree") << "m_tvFolder" << int(Qt::ControlModifier) << true << false;
        QTest::newRow("tree, Shift too")
            << "m_tvFolder" << int(Qt::ControlModifier | Qt::ShiftModifier) << true << false;
        QTest::newRow("URL list") << "m_lvURL" << int(Qt::ControlModifier) << true << false;
        QTest::newRow("results") << "m_lvFind" << int(Qt::ControlModifier) << false << true;
        QTest::newRow("search box") << "m_edtFind" << int(Qt::ControlModifier) << false << false;
    }

    void selectAllKey()
    {
        QFETCH(QString, focus);
        QFETCH(int, modifiers);
        QFETCH(bool, listAll);
        QFETCH(bool, resultsAll);

        Open();
        AddResults(3);
        Focus(focus);
        QWidget* focusedBefore = m_frm->focusWidget();
        Press(Qt::Key_A, Qt::KeyboardModifiers(modifiers));

        const int rows = m_frm->m_lvURL->model()->rowCount();
        QCOMPARE(rows, 4);
        QCOMPARE(int(m_frm->m_lvURL->selectionModel()->selectedRows().size()), listAll ? rows : 0);
        QCOMPARE(int(m_frm->m_lvFind->selectionModel()->selectedRows().size()), resultsAll ? 3 : 0);
        QCOMPARE(m_frm->focusWidget(), listAll ? m_frm->m_lvURL : focusedBefore);
    }

    void deleteKeyActsOnTheFocusedViewOnce_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("prompts");

        QTest::newRow("tree") << "m_tvFolder" << QStringList {kDeleteFolderQuestion};
        QTest::newRow("search box") << "m_edtFind" << QStringList {};
    }

    void deleteKeyActsOnTheFocusedViewOnce()
    {
        QFETCH(QString, focus);
        QFETCH(QStringList, prompts);

        Open();
        m_frm->m_edtFind->setText(QStringLiteral("abc"));
        m_frm->m_edtFind->setCursorPosition(0);
        Focus(focus);
        Prompts::QueueAnswer(MsgResult::No);
        Prompts::QueueAnswer(MsgResult::No);
        Press(Qt::Key_Delete);

        QCOMPARE(Prompts::RecordedTexts(), prompts);
        QCOMPARE(m_frm->m_book.lstFolders.size(), size_t(2));
        // The box still gets the key as usual.
        QCOMPARE(m_frm->m_edtFind->text(),
                 focus == "m_edtFind" ? QStringLiteral("bc") : QStringLiteral("abc"));
    }

    void enterInTheTreeExpandsOneLevel()
    {
        Open();
        const QModelIndex web = support::TopNode(m_frm->m_tvFolder, 0);
        const QModelIndex mail = support::ChildNode(web, 0);
        QTreeView* tree = m_frm->m_tvFolder;
        QVERIFY(!tree->isExpanded(web));
        Press(Qt::Key_Return);
        QVERIFY(tree->isExpanded(web));
        QVERIFY(!tree->isExpanded(mail));
        Press(Qt::Key_Enter);
        QVERIFY(tree->isExpanded(web));
        QVERIFY(!tree->isExpanded(mail));
        QCOMPARE(m_frm->SelectedNode(), web);
    }

    void enterInTheSearchBoxSearches()
    {
        Open();
        Focus("m_edtFind");
        QSignalSpy searches(m_frm->m_btnSearch, &QPushButton::clicked);
        Press(Qt::Key_Return);
        QCOMPARE(searches.count(), 1);
        QCOMPARE(m_frm->focusWidget(), m_frm->m_btnSearch);
    }

    void enterInTheResultsOpensOneRow_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("opened");

        QTest::newRow("one row") << QList<int> {1} << 1;
        QTest::newRow("two rows") << QList<int> {0, 2} << 0;
        QTest::newRow("no row") << QList<int> {} << 0;
    }

    void enterInTheResultsOpensOneRow()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, opened);

        Open();
        AddResults(3);
        Focus("m_lvFind");
        for (int row : selected)
            support::SelectRow(m_frm->m_lvFind, row);
        QSignalSpy opens(m_frm->m_lvFind, &QAbstractItemView::doubleClicked);
        Press(Qt::Key_Return);
        QCOMPARE(opens.count(), opened);
        if (opened)
            QCOMPARE(opens.front().front().toModelIndex().row(), selected.front());
    }

    void enterInTheURLListDoesNothing()
    {
        Open();
        Focus("m_lvURL");
        support::SelectRow(m_frm->m_lvURL, 1);
        const int shown = RunClosingDialogs([&] { Press(Qt::Key_Return); });
        QCOMPARE(shown, 0);
        QVERIFY(!m_frm->m_tvFolder->isExpanded(support::TopNode(m_frm->m_tvFolder, 0)));
    }

    // ---- left area and bars ----

    void leftArea_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("findFocused");

        QTest::newRow("start") << QStringList {} << "Folders" << false;
        QTest::newRow("search button") << QStringList {"m_tbnSearch"} << "Search" << true;
        QTest::newRow("search button twice") << QStringList {"m_tbnSearch", "m_tbnSearch"} << "None" << false;
        QTest::newRow("File Search twice") << QStringList {"m_muiSearch", "m_muiSearch"} << "Search" << true;
        QTest::newRow("folders button") << QStringList {"m_tbnFolder"} << "None" << false;
        QTest::newRow("folders button twice")
            << QStringList {"m_tbnFolder", "m_tbnFolder"} << "Folders" << false;
        QTest::newRow("View Folder") << QStringList {"m_muiFolder"} << "None" << false;
        QTest::newRow("View Folder twice")
            << QStringList {"m_muiFolder", "m_muiFolder"} << "Folders" << false;
        QTest::newRow("search, then folders button")
            << QStringList {"m_muiSearch", "m_tbnFolder"} << "Folders" << false;
        QTest::newRow("search, then View Folder")
            << QStringList {"m_tbnSearch", "m_muiFolder"} << "Folders" << false;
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
            if (auto* action = m_frm->findChild<QAction*>(name))
                action->trigger();
            else
                m_frm->findChild<QToolButton*>(name)->click();
        }
        QCOMPARE(LeftAreaState(), state);
        QVERIFY(m_frm->m_plRight->isVisible());
        QCOMPARE(m_frm->HasKeyboardFocus(m_frm->m_edtFind), findFocused);
    }

    void folderPanelKeepsItsWidth()
    {
        m_work = std::make_unique<WorkFolder>();
        m_work->writeSetting(QStringLiteral("FOLDER"), QStringLiteral("WIDTH"), QStringLiteral("230"));
        writeBook(m_work->dataFile(), kBook);
        m_frm = std::make_unique<TfrmMain>();
        m_frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
        const int width = m_frm->m_plFolder->width();
        QCOMPARE(width, 230);

        m_frm->m_tbnSearch->trigger();
        m_frm->m_tbnFolder->trigger();
        QCOMPARE(LeftAreaState(), QStringLiteral("Folders"));
        QCOMPARE(m_frm->m_plFolder->width(), width);
        QCOMPARE(m_frm->m_plFolder->x(), 0);
    }

    void barsFollowTheirItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("bar");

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
        auto* action = m_frm->findChild<QAction*>(item);
        QWidget* widget = Widget(bar);
        QVERIFY(action->isChecked());
        QVERIFY(widget->isVisible());
        for (bool shown : {false, true}) {
            action->trigger();
            QCOMPARE(action->isChecked(), shown);
            QCOMPARE(widget->isVisible(), shown);
            QVERIFY(m_frm->m_tobMenu->isVisible());
        }
    }

    // ---- options ----

    void optionsAreAppliedAndWrittenAtOnce_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("key");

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
        auto* action = m_frm->findChild<QAction*>(item);
        auto applied = [&] {
            return item == "m_muiTop" ? m_frm->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
                                      : m_frm->m_trayicon->isVisible();
        };
        QVERIFY(!applied());
        for (bool on : {true, false}) {
            action->trigger();
            QCOMPARE(action->isChecked(), on);
            QCOMPARE(applied(), on);
            QCOMPARE(m_work->setting(QStringLiteral("SETTINGS"), key),
                     on ? QStringLiteral("1") : QStringLiteral("0"));
            QVERIFY(m_frm->isVisible());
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

        Open();
        QFont italic = m_frm->m_lvFind->font();
        italic.setItalic(true);
        m_frm->m_lvFind->setFont(italic);
        const QFont before = m_frm->m_tvFolder->font();

        Prompts::QueueFont(QFont(QStringLiteral("DejaVu Serif"), 15), accepted);
        m_frm->m_muiFont->trigger();

        QCOMPARE(Prompts::Recorded().size(), size_t(1));
        QCOMPARE(Prompts::Recorded().front().kind, Prompts::Kind::Font);
        const QString family = accepted ? QStringLiteral("DejaVu Serif") : before.family();
        const int points = accepted ? 15 : before.pointSize();
        QCOMPARE(m_work->setting(QStringLiteral("FONT"), QStringLiteral("FontName")),
                 accepted ? family : QStringLiteral("<missing>"));
        QCOMPARE(m_work->setting(QStringLiteral("FONT"), QStringLiteral("FontSize")),
                 accepted ? QStringLiteral("15") : QStringLiteral("<missing>"));
        for (QWidget* view : {static_cast<QWidget*>(m_frm->m_tvFolder), static_cast<QWidget*>(m_frm->m_lvURL),
                              static_cast<QWidget*>(m_frm->m_lvFind)}) {
            QCOMPARE(view->font().family(), family);
            QCOMPARE(view->font().pointSize(), points);
        }
        QVERIFY(m_frm->m_lvFind->font().italic());
        QVERIFY(!m_frm->m_tvFolder->font().italic());
    }

    // ---- About ----

    void aboutBox_data()
    {
        QTest::addColumn<bool>("browser");

        QTest::newRow("link opens") << true;
        QTest::newRow("no browser") << false;
    }

    void aboutBox()
    {
        QFETCH(bool, browser);

        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_desktop, browser ? "open" : "refuse");
        if (!browser)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such method.*refuse")));
        Open();
        bool stayedOpen = false;
        const int shown
            = RunClosingDialogs([&] { m_frm->m_muiAbout->trigger(); },
                                [&](QWidget* dialog) {
                                    QCOMPARE(dialog, frmAbout);
                                    QCOMPARE(dialog->parentWidget(), m_frm.get());
                                    QCOMPARE(dialog->windowTitle(), QStringLiteral("ABOUT"));
                                    QCOMPARE(dialog->size(), QSize(362, 126));
                                    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
                                    QCOMPARE(dialog->font().family(), QStringLiteral("Tahoma"));
                                    QCOMPARE(dialog->font().pointSize(), 10);
                                    QVERIFY(dialog->findChildren<QPushButton*>().isEmpty());
                                    QCOMPARE(frmAbout->m_lblProduct->text(), QStringLiteral("Quarvel"));
                                    QCOMPARE(frmAbout->m_lblURL->cursor().shape(), Qt::PointingHandCursor);
                                    QTest::mouseClick(frmAbout->m_lblURL, Qt::LeftButton);
                                    stayedOpen = dialog->isVisible();
                                });
        QCOMPARE(shown, 1);
        QVERIFY(stayedOpen);
        QVERIFY(!frmAbout);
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

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
