// Start-up, settings and data files of the main window.

#include "common/MainWindowFixture.h"
#include "common/MainWindowSupport.h"
#include "common/ModalDriver.h"
#include "core/platform/Clock.h"
#include "gui/dialogs/data/EntryFrm.h"
#include "gui/dialogs/data/OpenFrm.h"

#include <QAction>
#include <QDialog>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWindow>

using namespace support;
using modal::Child;

namespace {

const QString Password = QStringLiteral("0c9669ec677a29edba9daea8a68227df");

// Names `path` in the Switch dialog and presses OK.
void ChooseAndConfirm(TfrmOpen* dialog, const QString& path)
{
    // The name edit is filled before OK because OK with an empty name is refused with an
    // information prompt and the dialog stays open, as switchDialogChecksItsInput shows.
    modal::Fill(dialog, "m_edtOpen", path);
    modal::Press(dialog, "m_btnOK");
}

// Switches to `path` through File > Switch...; true when the dialog closed.
bool SwitchTo(const MainWindowFixture& main, const QString& path)
{
    // Drive runs the first lambda to open the Switch dialog and hands the shown dialog to the
    // second one. Its result says whether the dialog closed, so a false return means the switch
    // was refused and the dialog stayed open, which is what switchErrorsKeepDialogAndBook expects.
    return modal::Drive<TfrmOpen>([&] { main.Trigger("m_muiOpen"); },
                                  [&](TfrmOpen* dialog) { ChooseAndConfirm(dialog, path); });
}

// Drags `data` over the middle of `place` and drops it there, as the platform would.
void DropOn(QWidget* place, const QMimeData* data)
{
    // Enter, move and drop are sent in the order a real drag delivers them, all at the same point.
    const QPoint pos = place->rect().center();
    QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(place, &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(place, &move);
    // The move must be accepted before the drop is sent, so a target that refuses the dragged data
    // fails here instead of the later tree checks.
    QVERIFY(move.isAccepted());
    QDropEvent drop(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(place, &drop);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // For the whole run, PATH holds only this empty temporary folder, so the window can find only
    // programs that a test writes into it. The folder lives as long as the test object.
    QTemporaryDir m_programs; // the only folder on PATH

private slots:
    void initTestCase();
    void init();

    void firstRunWritesDefaultsAndAnEmptyBook();
    void firstRunRegistersTheDesktopOpener_data();
    void firstRunRegistersTheDesktopOpener();
    void workFolderFailureEndsBeforeAnySetting_data();
    void workFolderFailureEndsBeforeAnySetting();
    void missingDataFileFallsBackToTheDefault();
    void storedLayoutIsApplied();
    void exitSettingsRoundTrip();
    void maximizedExitStartsMaximized();
    void hiddenFolderPanelKeepsItsWidth();
    void folderWidthWithTheSearchPanelShown();
    void folderWidthOfNoneIsTheDefault_data();
    void folderWidthOfNoneIsTheDefault();
    void exitNodeIsSelectedAfterTheNextSort_data();
    void exitNodeIsSelectedAfterTheNextSort();
    void startStateFollowsSettings_data();
    void startStateFollowsSettings();
    void trayOnlyStartComesBack_data();
    void trayOnlyStartComesBack();
    void minimizingHidesOnlyTheProgramsWindows();

    void unreadableDataFileAtStartIsNeverWritten();
    void refusedPasswordAtStartEndsWithoutWriting();
    void failedWriteAtCloseKeepsWindowAndBook();
    void deepBookOpensShowsMovesAndCloses();

    void switchWritesTheOldBookFirst();
    void switchToNewNameCreatesNothingYet();
    void switchRefusedPasswordChangesNothing();
    void switchPasswordPromptOpensAboveTheSwitchDialog();
    void switchErrorsKeepDialogAndBook_data();
    void switchErrorsKeepDialogAndBook();
    void switchDialogChecksItsInput();
};

void TestMainWindow::initTestCase()
{
    // No desktop opener of web addresses to find, unless a test puts one.
    QVERIFY(m_programs.isValid());
    // PATH is set once for all tests. The first-run tests then depend only on whether a test has
    // put an opener script here.
    qputenv("PATH", m_programs.path().toLocal8Bit());
}

void TestMainWindow::init()
{
    // A window fixture ends the script with the test.
    Prompts::StartScript();
    // Prompts recorded by earlier tests are dropped, so every Prompts::Recorded check sees only
    // the current test's messages.
    Prompts::ClearRecorded();
    // A null day replaces any day that an earlier test fixed, so a date set by
    // unreadableDataFileAtStartIsNeverWritten does not carry into later tests.
    Clock::SetToday(QDate());
}

void TestMainWindow::firstRunWritesDefaultsAndAnEmptyBook()
{
    WorkFolder work;
    // Removing the whole base folder makes this a true first run, with no ini file and no data
    // file.
    QDir(work.base()).removeRecursively();
    auto frm = std::make_unique<TfrmMain>();
    // Start-up writes the ini file at once, but the empty book is not written until close, as the
    // check at the end of this block confirms.
    QVERIFY(frm->ShowMainForm());
    QVERIFY(QFileInfo(work.iniFile()).isFile());
    QCOMPARE(frm->DataFile(), work.dataFile());
    QCOMPARE(work.setting("SETTINGS", "DATAFILE"), work.dataFile());
    // No browser section is written, because PATH holds no opener in this test.
    QVERIFY(!fileBytes(work.iniFile()).contains("[BROWSER]"));
    QVERIFY(frm->Book().lstFolders.empty());
    QCOMPARE(support::TopCount(Child<QTreeView>(frm.get(), "m_tvFolder")), 0);
    // With no folders there is nothing to add an item or a subfolder to, so only the new-root
    // command stays enabled.
    for (const char* command : {"m_muiNewURL", "m_muiNewFolder", "m_tbnNewURL", "m_tbnNewFolder"})
        QVERIFY2(!Child<QAction>(frm.get(), command)->isEnabled(), command);
    QVERIFY(Child<QAction>(frm.get(), "m_muiNewRoot")->isEnabled());
    QVERIFY(Child<QAction>(frm.get(), "m_tbnFolder")->isChecked());
    QVERIFY(!Child<QAction>(frm.get(), "m_tbnSearch")->isChecked());
    QVERIFY(!QFileInfo::exists(work.dataFile()));

    frm->ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    // 186 is the default width of the folder panel, and 166 is the default width of each of the
    // three list columns.
    QCOMPARE(Child<QWidget>(frm.get(), "m_plFolder")->width(), 186);
    for (int column = 0; column < 3; ++column)
        QCOMPARE(Child<QTreeView>(frm.get(), "m_lvURL")->columnWidth(column), 166);

    // Closing writes the book and the settings. The expected file is produced by writeBook from an
    // empty spec, so the comparison checks the exact bytes of the format and not just that a file
    // exists.
    QVERIFY(frm->close());
    frm.reset();
    const QString emptyBook = work.path("expected.QVL");
    writeBook(emptyBook, {});
    QCOMPARE(fileBytes(work.dataFile()), fileBytes(emptyBook));
    // NODE -1 stands for no selected folder, since the book has none.
    QCOMPARE(work.setting("FORM", "NODE"), QStringLiteral("-1"));
    QCOMPARE(work.setting("SETTINGS", "HIDESTATUS"), QStringLiteral("0"));
    QCOMPARE(work.setting("FORM", "MAXIMIZED"), QStringLiteral("0"));
    QCOMPARE(work.setting("FOLDER", "WIDTH"), QStringLiteral("186"));
}

// "Internet Explorer" of the first run is the desktop's own opener of web
// addresses, found on PATH: a first start opens items in the desktop's
// default browser.
void TestMainWindow::firstRunRegistersTheDesktopOpener_data()
{
    // Three rows: on a first run with the opener on PATH, the opener is registered; on a first run
    // without it, nothing is registered; on a later run, nothing is registered even though the
    // opener is present. Registration therefore depends on the ini file being absent at start.
    QTest::addColumn<bool>("openerOnPath");
    QTest::addColumn<bool>("settingsThere");
    QTest::newRow("first run with xdg-open") << true << false;
    QTest::newRow("first run without") << false << false;
    QTest::newRow("later run") << true << true;
}

void TestMainWindow::firstRunRegistersTheDesktopOpener()
{
    QFETCH(bool, openerOnPath);
    QFETCH(bool, settingsThere);
    WorkFolder work;
    writeBook(work.dataFile(), {{"web", {}, {"a|http://a.example/|"}}});
    const QString opener = m_programs.filePath(QStringLiteral("xdg-open"));
    const QString opened = work.path(QStringLiteral("opened.txt")); // what the opener was given
    if (openerOnPath) {
        QFile file(opener);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script writes its first argument to opened.txt, which lets the test see the address
        // the window passed. echo adds the trailing newline that the check below expects.
        file.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(opened).toLocal8Bit());
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    }
    // The guard deletes the script at the end of each row, so the next row and later tests find
    // PATH empty again.
    const auto removeOpener = qScopeGuard([&] { QFile::remove(opener); });
    // Writing any setting creates the ini file, which the window treats as a later run.
    if (settingsThere)
        work.writeSetting("FORM", "NODE", "0");

    TfrmMain frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QStringList items;
    // Checked entries get a leading "*". Entries with no text show up as empty strings in the
    // list.
    for (const QAction* action : Child<QMenu>(&frm, "m_muiDefBrowser")->actions())
        items << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
    // Opening an item starts the default browser with its address.
    SelectNode(Child<QTreeView>(&frm, "m_tvFolder"), QStringLiteral("\\web"));
    SelectRowsByCaption(Child<QTreeView>(&frm, "m_lvURL"), {"a"});
    Child<QAction>(&frm, "m_pmuiOpen")->trigger();
    // The registered entry is stored as the browser name, the quoted path of the opener and the
    // word Default, with Count recording one browser.
    if (openerOnPath && !settingsThere) {
        QCOMPARE(work.setting("BROWSER", "Count"), QStringLiteral("1"));
        QCOMPARE(work.setting("BROWSER", "Browser1"),
                 QStringLiteral("Internet Explorer,\"%1\",Default").arg(opener));
        // The script runs as a separate process, so the file is polled until it appears.
        QTRY_COMPARE(fileBytes(opened), QByteArray("http://a.example/\n"));
        QVERIFY(Prompts::Recorded().empty());
        QCOMPARE(items, (QStringList {"*Internet Explorer", "", "Customize..."}));
    } else {
        QVERIFY(!fileBytes(work.iniFile()).contains("[BROWSER]"));
        // Without a registered browser, opening the item only produces a failure prompt and starts
        // no program.
        QCOMPARE(Prompts::RecordedTexts(), QStringList {"Open browser failed."});
        QVERIFY(!QFileInfo::exists(opened));
        QCOMPARE(items, (QStringList {"", "Customize..."}));
    }
}

void TestMainWindow::workFolderFailureEndsBeforeAnySetting_data()
{
    // An empty blocker makes the data home itself a file. Otherwise a file named by the row stands
    // where the Halvory or the Halvory/Quarvel folder must be created.
    QTest::addColumn<QString>("blocker"); // a file standing where a folder must be
    QTest::addColumn<QString>("message");
    QTest::newRow("data home") << QString() << "SHGetFolderPath failed !";
    QTest::newRow("Halvory") << "Halvory"
                             << "Create work path failed !";
    QTest::newRow("Quarvel") << "Halvory/Quarvel"
                             << "Create work path failed !";
}

void TestMainWindow::workFolderFailureEndsBeforeAnySetting()
{
    QFETCH(QString, blocker);
    QFETCH(QString, message);
    WorkFolder work;
    QDir(work.base()).removeRecursively();
    QDir().mkpath(work.base());
    // XDG_DATA_HOME is pointed at base/data, so the window looks for its work folder under a path
    // that the test controls.
    QString blockerPath = work.base() + QStringLiteral("/data");
    QDir().mkpath(blockerPath);
    qputenv("XDG_DATA_HOME", blockerPath.toUtf8());
    if (blocker.isEmpty()) {
        QDir(blockerPath).removeRecursively();
        // Opening a QFile for writing creates an empty file, which is closed when the temporary is
        // destroyed. For example, the "data home" row replaces the data folder with a file, and
        // the lookup of the data home fails with its own message.
        QFile(blockerPath).open(QIODevice::WriteOnly);
    } else {
        QDir(blockerPath).mkpath(QFileInfo(blocker).path());
        QFile(blockerPath + QLatin1Char('/') + blocker).open(QIODevice::WriteOnly);
    }

    auto frm = std::make_unique<TfrmMain>();
    // Start-up fails with exactly one error prompt, and the check on the ini path shows that no
    // settings file was made.
    QVERIFY(!frm->ShowMainForm());
    QCOMPARE(Prompts::RecordedTexts(), QStringList {message});
    QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
    frm.reset();
    QVERIFY(!QFileInfo::exists(blockerPath + QStringLiteral("/Halvory/Quarvel/Quarvel.ini")));
}

void TestMainWindow::missingDataFileFallsBackToTheDefault()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"Default", {}, {}}});
    // The stored name points at a file that does not exist.
    work.writeSetting("SETTINGS", "DATAFILE", work.path("moved.QVL"));
    auto frm = std::make_unique<TfrmMain>();
    // The constructor alone already falls back to the default data file and rewrites the setting,
    // with no show or close needed.
    QCOMPARE(frm->DataFile(), work.dataFile());
    QCOMPARE(work.setting("SETTINGS", "DATAFILE"), work.dataFile());
    QCOMPARE(topTexts(Child<QTreeView>(frm.get(), "m_tvFolder")), QStringList {"Default"});

    // A stored name that exists is used as it is.
    frm.reset();
    // The second half confirms that the fallback applies only to missing files.
    writeBook(work.path("other.QVL"), {{"Other", {}, {}}});
    work.writeSetting("SETTINGS", "DATAFILE", work.path("other.QVL"));
    frm = std::make_unique<TfrmMain>();
    QCOMPARE(frm->DataFile(), work.path("other.QVL"));
    QCOMPARE(topTexts(Child<QTreeView>(frm.get(), "m_tvFolder")), QStringList {"Other"});
}

void TestMainWindow::storedLayoutIsApplied()
{
    WorkFolder work;
    work.writeSetting("FORM", "LEFT", "40");
    work.writeSetting("FORM", "TOP", "30");
    work.writeSetting("FORM", "WIDTH", "600");
    // An unreadable height still lets the other three values apply. The window gets the 504 height
    // seen below, while left, top and width are used as stored.
    work.writeSetting("FORM", "HEIGHT", "not a number");
    work.writeSetting("FOLDER", "WIDTH", "220");
    work.writeSetting("URLCOLUMN", "TITLE_WIDTH", "90");
    work.writeSetting("URLCOLUMN", "REMARK_WIDTH", "300");
    work.writeSetting("FONT", "FontName", "Courier");
    // The font name and size apply to all three views checked below.
    work.writeSetting("FONT", "FontSize", "14");
    auto frm = std::make_unique<TfrmMain>();
    frm->ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    QCOMPARE(frm->geometry(), QRect(40, 30, 600, 504));
    QCOMPARE(Child<QWidget>(frm.get(), "m_plFolder")->width(), 220);
    auto* list = Child<QTreeView>(frm.get(), "m_lvURL");
    QCOMPARE(list->columnWidth(0), 90);
    // Column 1 has no stored width and keeps the 166 default. Columns 0 and 2 use TITLE_WIDTH and
    // REMARK_WIDTH.
    QCOMPARE(list->columnWidth(1), 166);
    QCOMPARE(list->columnWidth(2), 300);
    for (const char* name : {"m_tvFolder", "m_lvURL", "m_lvFind"}) {
        const QWidget* view = Child<QTreeView>(frm.get(), name);
        QCOMPARE(view->font().family(), QStringLiteral("Courier"));
        QCOMPARE(view->font().pointSize(), 14);
    }
}

void TestMainWindow::exitSettingsRoundTrip()
{
    MainWindowFixture main;
    const WorkFolder& work = main.Work();
    // NODE counts folders depth-first from 0. A is 0, A1 is 1 and A2 is 2, so selecting \A\A2 is
    // stored as "2".
    main.OpenSpec({{"A", {{"A1", {}, {}}, {"A2", {}, {}}}, {}}, {"B", {}, {}}}, QStringLiteral("\\A\\A2"));
    main.Window()->setGeometry(50, 60, 640, 480);
    // The middle column's width is stored under ADDRESS_WIDTH.
    main.List()->setColumnWidth(1, 222);
    QVERIFY(main.Window()->close());
    main.Destroy();
    QCOMPARE(work.setting("FORM", "NODE"), QStringLiteral("2"));
    QCOMPARE(work.setting("FORM", "LEFT"), QStringLiteral("50"));
    QCOMPARE(work.setting("FORM", "TOP"), QStringLiteral("60"));
    QCOMPARE(work.setting("FORM", "WIDTH"), QStringLiteral("640"));
    QCOMPARE(work.setting("FORM", "HEIGHT"), QStringLiteral("480"));
    QCOMPARE(work.setting("URLCOLUMN", "ADDRESS_WIDTH"), QStringLiteral("222"));

    // Starting again from the written settings must restore the selection, the geometry and the
    // column width.
    main.Start();
    QCOMPARE(main.Tree()->currentIndex(), NodeAt(main.Tree(), QStringLiteral("\\A\\A2")));
    QCOMPARE(main.Window()->geometry(), QRect(50, 60, 640, 480));
    QCOMPARE(main.List()->columnWidth(1), 222);
}

void TestMainWindow::maximizedExitStartsMaximized()
{
    WorkFolder work;
    work.writeSetting("FORM", "LEFT", "10");
    {
        TfrmMain frm;
        frm.ShowAsCreated();
        // The window is maximized after it has been shown as created. Maximizing happens through
        // the window system, so the state is polled.
        frm.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QTRY_VERIFY(frm.isMaximized());
    }
    // Destroying the window at the end of the block, without a close, has already written
    // MAXIMIZED.
    QCOMPARE(work.setting("FORM", "MAXIMIZED"), QStringLiteral("1"));
    TfrmMain again;
    again.ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QVERIFY(again.isMaximized());
}

void TestMainWindow::hiddenFolderPanelKeepsItsWidth()
{
    WorkFolder work;
    {
        TfrmMain frm;
        frm.ShowAsCreated();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // The splitter is given 250 for the folder panel, 0 for the middle pane and 400 for the
        // rest.
        Child<QSplitter>(&frm, "m_spl1")->setSizes({250, 0, 400});
        auto* panel = Child<QWidget>(&frm, "m_plFolder");
        QCOMPARE(panel->width(), 250);
        // The panel is hidden before destruction, yet the stored width below is still 250, not 0,
        // and the next start shows the panel again at that width.
        panel->hide();
    }
    QCOMPARE(work.setting("FOLDER", "WIDTH"), QStringLiteral("250"));
    TfrmMain again;
    again.ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    auto* panel = Child<QWidget>(&again, "m_plFolder");
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->width(), 250);
}

void TestMainWindow::folderWidthWithTheSearchPanelShown()
{
    MainWindowFixture main;
    // The stored width is written before OpenSpec so that the window starts with it.
    main.Work().writeSetting("FOLDER", "WIDTH", "230");
    main.OpenSpec({{"A", {}, {}}});
    QCOMPARE(main.Control<QWidget>("m_plFolder")->width(), 230);
    // Showing the search panel must not change the folder width that is written at close.
    main.Trigger("m_muiSearch");
    QCoreApplication::processEvents(); // the splitter lays the hidden panel out
    QVERIFY(main.Window()->close());
    main.Destroy();
    QCOMPARE(main.Work().setting("FOLDER", "WIDTH"), QStringLiteral("230"));

    main.Start();
    QCOMPARE(main.Control<QWidget>("m_plFolder")->width(), 230);
}

void TestMainWindow::folderWidthOfNoneIsTheDefault_data()
{
    QTest::addColumn<QString>("stored");
    // Both a zero and a negative stored width fall back to the 186 default.
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-40";
}

void TestMainWindow::folderWidthOfNoneIsTheDefault()
{
    QFETCH(QString, stored);
    MainWindowFixture main;
    main.Work().writeSetting("FOLDER", "WIDTH", stored);
    main.OpenSpec({{"A", {}, {}}});
    QCOMPARE(main.Control<QWidget>("m_plFolder")->width(), 186);
}

// A root folder added during the run stands after its siblings until the
// next start sorts it among them; the folder selected at exit is selected
// at that start all the same.
void TestMainWindow::exitNodeIsSelectedAfterTheNextSort_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("node"); // written at exit
    // Traced through the order of the next start: A=0, a1=1, a2=2, NewFolder1=3, Z=4, z1=5. During
    // the run NewFolder1 still stands last, after z1, yet it is written as 3 and z1 as 5, so NODE
    // is counted in the sorted order.
    QTest::newRow("the new root") << "\\NewFolder1"
                                  << "3";
    QTest::newRow("a folder after it once sorted") << "\\Z\\z1"
                                                   << "5";
    QTest::newRow("a folder before it") << "\\A\\a2"
                                        << "2";
}

void TestMainWindow::exitNodeIsSelectedAfterTheNextSort()
{
    QFETCH(QString, selected);
    QFETCH(QString, node);
    MainWindowFixture main;
    // The two A children are given unsorted as a2, a1. The start sorts them, which is why a2 is
    // numbered 2.
    main.OpenSpec({{"Z", {{"z1", {}, {}}}, {}}, {"A", {{"a2", {}, {}}, {"a1", {}, {}}}, {}}},
                  QStringLiteral("\\A"));
    main.Trigger("m_muiNewRoot");
    // Escape ends the in-place rename, which leaves the default name.
    main.Type(QString(), Qt::Key_Escape); // the default name kept
    QCOMPARE(topTexts(main.Tree()), (QStringList {"A", "Z", "NewFolder1"}));
    main.Select(selected);
    QVERIFY(main.Window()->close());
    main.Destroy();
    QCOMPARE(main.Work().setting("FORM", "NODE"), node);

    main.Start();
    QCOMPARE(topTexts(main.Tree()), (QStringList {"A", "NewFolder1", "Z"}));
    QCOMPARE(main.Tree()->currentIndex(), NodeAt(main.Tree(), selected));
}

void TestMainWindow::startStateFollowsSettings_data()
{
    // Expected outcomes: the window stays hidden only when both ISHIDE and HIDESTATUS are set. It
    // is minimized whenever HIDESTATUS is set, and it is maximized only when MAXIMIZED is set and
    // it is not minimized.
    QTest::addColumn<bool>("isHide");
    QTest::addColumn<bool>("isTop");
    QTest::addColumn<bool>("hideStatus");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("plain") << false << false << false << false;
    QTest::newRow("topmost") << false << true << false << false;
    QTest::newRow("minimized") << false << false << true << false;
    QTest::newRow("minimized over maximized") << false << false << true << true;
    QTest::newRow("tray only") << true << false << true << false;
    QTest::newRow("tray icon, shown") << true << false << false << false;
}

void TestMainWindow::startStateFollowsSettings()
{
    QFETCH(bool, isHide);
    QFETCH(bool, isTop);
    QFETCH(bool, hideStatus);
    QFETCH(bool, maximized);
    WorkFolder work;
    work.writeSetting("SETTINGS", "ISHIDE", isHide ? "1" : "0");
    work.writeSetting("SETTINGS", "ISTOP", isTop ? "7" : "0"); // any non-zero number is true
    work.writeSetting("SETTINGS", "HIDESTATUS", hideStatus ? "1" : "0");
    work.writeSetting("FORM", "MAXIMIZED", maximized ? "1" : "0");
    auto frm = std::make_unique<TfrmMain>();
    // The tray icon and the checked state of the top-most command follow the settings already in
    // the constructor, before the window is shown.
    QCOMPARE(Child<QAction>(frm.get(), "m_muiHide")->isChecked(), isHide);
    QCOMPARE(Child<QSystemTrayIcon>(frm.get(), "m_trayicon")->isVisible(), isHide);
    QCOMPARE(Child<QAction>(frm.get(), "m_muiTop")->isChecked(), isTop);
    QCOMPARE(frm->windowFlags().testFlag(Qt::WindowStaysOnTopHint), isTop);

    frm->ShowAsCreated();
    QCOMPARE(frm->isVisible(), !(isHide && hideStatus));
    QCOMPARE(frm->isMinimized(), hideStatus);
    QCOMPARE(frm->isMaximized(), maximized && !hideStatus);
    frm.reset();
    // At close, HIDESTATUS stays 1 only for the tray-only start, and the "minimized over
    // maximized" row writes MAXIMIZED as 0.
    QCOMPARE(work.setting("SETTINGS", "HIDESTATUS"), QLatin1String(isHide && hideStatus ? "1" : "0"));
    QCOMPARE(work.setting("FORM", "MAXIMIZED"), QLatin1String(maximized && !hideStatus ? "1" : "0"));
}

void TestMainWindow::trayOnlyStartComesBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("tray Open") << "menu";
    QTest::newRow("click on the tray icon") << "click";
    QTest::newRow("double click on the tray icon") << "double click";
    QTest::newRow("second start") << "second start";
}

void TestMainWindow::trayOnlyStartComesBack()
{
    QFETCH(QString, how);
    WorkFolder work;
    // Both settings together start the window hidden, with only the tray icon shown.
    work.writeSetting("SETTINGS", "ISHIDE", "1");
    work.writeSetting("SETTINGS", "HIDESTATUS", "1");
    TfrmMain frm;
    frm.ShowAsCreated();
    auto* tray = Child<QSystemTrayIcon>(&frm, "m_trayicon");
    QVERIFY(!frm.isVisible());
    QVERIFY(tray->isVisible());
    // Each row brings the window back in a different way: the tray menu, a single click, a double
    // click or the call used for a second start.
    if (how == QLatin1String("menu"))
        Child<QAction>(&frm, "m_muiTrayOpen")->trigger();
    else if (how == QLatin1String("click"))
        emit tray->activated(QSystemTrayIcon::Trigger);
    else if (how == QLatin1String("double click"))
        emit tray->activated(QSystemTrayIcon::DoubleClick);
    else
        frm.ActivateMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    // Shown as a window, not as an icon, and it stays so.
    QTest::qWait(50);
    QVERIFY(frm.isVisible());
    QVERIFY(!frm.isMinimized());
    QVERIFY(tray->isVisible());
}

// Hidden to the tray, the program hides its own windows only: Qt's further
// top-level windows (the tray icon's own among them) stay, so the icon is
// there to bring the window back.
void TestMainWindow::minimizingHidesOnlyTheProgramsWindows()
{
    WorkFolder work;
    // ISHIDE makes minimizing hide the program's windows to the tray.
    work.writeSetting("SETTINGS", "ISHIDE", "1");
    TfrmMain frm;
    frm.ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    auto* tray = Child<QSystemTrayIcon>(&frm, "m_trayicon");
    // A dialog owned by the main window must be hidden along with it.
    QDialog dialog(&frm);
    dialog.show();
    QWidget notAForm; // stands in for the tray icon's window
    notAForm.show();

    // The hiding is queued, so the hidden state is polled.
    frm.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!frm.isVisible());
    QVERIFY(!dialog.isVisible());
    QVERIFY(notAForm.isVisible());
    QVERIFY(tray->isVisible());

    // A tray click brings back both the main window and its dialog.
    emit tray->activated(QSystemTrayIcon::Trigger);
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QTest::qWait(50);
    QVERIFY(frm.isVisible());
    QVERIFY(!frm.isMinimized());
    QVERIFY(dialog.isVisible());
    QVERIFY(tray->isVisible());

    // Minimized and restored at once: the queued hiding finds the window
    // restored and leaves it.
    frm.setWindowState(Qt::WindowMinimized);
    // The restore comes before the queued hiding has run.
    frm.setWindowState(Qt::WindowNoState);
    QTest::qWait(50);
    QVERIFY(frm.isVisible());
}

void TestMainWindow::unreadableDataFileAtStartIsNeverWritten()
{
    WorkFolder work;
    // The try block below confirms that the reader rejects these bytes, and its message becomes
    // part of the expected prompt.
    const QByteArray damaged("22 serialization::archive 5 0 0 garbage");
    {
        QFile file(work.dataFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    QString readerError;
    try {
        ReadDataFile(work.dataFile());
    } catch (const DataFileError& e) {
        readerError = QString::fromLocal8Bit(e.what());
    }
    QVERIFY(!readerError.isEmpty());
    // Ten days since the last copy: a backup would be due if the file had loaded.
    Clock::SetToday(QDate(2026, 3, 20));
    // The stored last-copy day falls before the fixed day, so any backup here could only come from
    // a loaded file. The absent Record_bak.QVL checks this.
    TIniFile(work.iniFile()).WriteDate("IMPRINT", "LASTDATE", QDate(2026, 3, 1));

    auto frm = std::make_unique<TfrmMain>();
    // A book that cannot be read fails start-up with one error prompt, and the tree stays empty.
    QVERIFY(!frm->ShowMainForm());
    QCOMPARE(support::TopCount(Child<QTreeView>(frm.get(), "m_tvFolder")), 0);
    QCOMPARE(Prompts::RecordedTexts(),
             QStringList {
                 QStringLiteral("Cannot read the data file \"%1\":\n%2").arg(work.dataFile(), readerError)});
    QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
    frm->close();
    frm.reset();
    // Even after close and destruction, the damaged bytes are still there, unchanged.
    QCOMPARE(fileBytes(work.dataFile()), damaged);
    QVERIFY(!QFileInfo::exists(work.path("Record_bak.QVL")));
    QCOMPARE(work.setting("SETTINGS", "DATAFILE"), QStringLiteral("<missing>")); // no setting either
}

void TestMainWindow::refusedPasswordAtStartEndsWithoutWriting()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"Secret", {}, {}}}, Password);
    const QByteArray before = fileBytes(work.dataFile());
    // The prompt handler is armed before construction, because the constructor reads the locked
    // book and asks for the password. Driven reports whether the prompt appeared, and Failure
    // explains why it did not.
    modal::WhenShown<TfrmEntry> prompt([](TfrmEntry* entry) { modal::Press(entry, "m_btnCancel"); });
    auto frm = std::make_unique<TfrmMain>();
    QVERIFY2(prompt.Driven(), prompt.Failure());
    // A cancelled password leaves an empty book and fails start-up.
    QVERIFY(!frm->ShowMainForm());
    QVERIFY(frm->Book().lstFolders.empty());
    QCOMPARE(support::TopCount(Child<QTreeView>(frm.get(), "m_tvFolder")), 0);
    frm.reset();
    // Neither the data file nor the ini file is written afterwards.
    QCOMPARE(fileBytes(work.dataFile()), before);
    QCOMPARE(work.setting("FORM", "NODE"), QStringLiteral("<missing>")); // no setting either
}

void TestMainWindow::failedWriteAtCloseKeepsWindowAndBook()
{
    MainWindowFixture main;
    const WorkFolder& work = main.Work();
    main.OpenSpec({{"Kept", {}, {"t|http://a/|"}}}, QStringLiteral("\\Kept"));
    // A folder where the data file should be: no write can succeed.
    QVERIFY(QFile::remove(work.dataFile()));
    QVERIFY(QDir().mkdir(work.dataFile()));

    // A failed write refuses the close. The window, its one error prompt and the book in memory
    // all remain.
    QVERIFY(!main.Window()->close());
    QVERIFY(main.Window()->isVisible());
    QCOMPARE(Prompts::Recorded().size(), size_t(1));
    QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
    QVERIFY(Prompts::RecordedTexts().front().startsWith(
        QStringLiteral("Cannot write the data file \"%1\":\n").arg(work.dataFile())));
    QCOMPARE(main.Book().lstFolders.size(), size_t(1));
    QCOMPARE(main.Book().lstFolders.front()->strName, std::string("Kept"));
    QCOMPARE(main.List()->model()->rowCount(), 1);

    // Closing again tries again.
    QVERIFY(QDir().rmdir(work.dataFile()));
    QVERIFY(main.Window()->close());
    main.Destroy();
    QCOMPARE(ReadDataFile(work.dataFile())->lstFolders.front()->lstItems.size(), size_t(1));
}

void TestMainWindow::deepBookOpensShowsMovesAndCloses()
{
    // Far deeper than a walk that recurses once per level could go.
    constexpr int depth = 200000;
    // The nested chain is built in a loop, not by recursion, for the same depth reason. Its single
    // item sits in the deepest folder.
    auto* top = new URLFOLDER_T {"Top", {}, {}};
    URLFOLDER_T* current = top;
    for (int level = 1; level <= depth; ++level) {
        auto* sub = new URLFOLDER_T {"L" + std::to_string(level), {}, {}};
        current->lstFolders.push_back(sub);
        current = sub;
    }
    current->lstItems.push_back(new URLITEM_T {"deepest", "http://deep.example/", ""});

    MainWindowFixture main;
    // Opening the book with \Top\L1 selected makes L1 the folder that MoveDragData drags.
    main.Open({top}, QStringLiteral("\\Top\\L1"));
    QCOMPARE(topTexts(main.Tree()), QStringList {"Top"});

    // The first level below the top, with all below it, dropped on the
    // folders' header, becomes a root.
    const std::unique_ptr<QMimeData> dragged(main.Window()->MoveDragData(main.Tree()));
    DropOn(main.Control<QWidget>("m_plFolderHead"), dragged.get());
    // The moved subtree becomes a second root and is sorted before Top.
    QCOMPARE(topTexts(main.Tree()), (QStringList {"L1", "Top"}));
    QCoreApplication::processEvents();

    QVERIFY(main.Window()->close());
    main.Destroy();
    BookPtr written = ReadDataFile(main.Work().dataFile());
    QCOMPARE(written->lstFolders.size(), size_t(2));
    // FoldersOf counts every folder, Top plus all 200000 levels. Depth+1 shows that nothing was
    // lost through the move, the write and the read.
    QCOMPARE(FoldersOf(*written).size(), size_t(depth + 1));
}

void TestMainWindow::switchWritesTheOldBookFirst()
{
    MainWindowFixture main;
    const WorkFolder& work = main.Work();
    writeBook(work.path("next.QVL"), {{"Next", {{"Inner", {}, {}}}, {}}});
    // The search below fills the results, so the test can check that switching books clears them.
    main.OpenSpec({{"Old", {}, {"result|http://result.example/|"}}});
    main.Rename(QStringLiteral("\\Old"), QStringLiteral("Edited"));
    main.Trigger("m_tbnSearch");
    main.Control<QLineEdit>("m_edtFind")->setText(QStringLiteral("result"));
    main.Control<QPushButton>("m_btnSearch")->click();
    QCOMPARE(main.Results()->model()->rowCount(), 1);

    // The switch first writes the old book, with its renamed folder, to the old file, and only
    // then reads next.QVL.
    QVERIFY(SwitchTo(main, work.path("next.QVL")));

    QCOMPARE(ReadDataFile(work.dataFile())->lstFolders.front()->strName, std::string("Edited"));
    QCOMPARE(main.Window()->DataFile(), work.path("next.QVL"));
    QCOMPARE(topTexts(main.Tree()), QStringList {"Next"});
    // After the switch, the first root is selected and the list shows its subfolder Inner.
    QCOMPARE(main.Tree()->currentIndex(), NodeAt(main.Tree(), QStringLiteral("\\Next")));
    QCOMPARE(topTexts(main.List()), QStringList {"Inner"});
    QCOMPARE(main.Results()->model()->rowCount(), 0);
    QVERIFY(Prompts::Recorded().empty());
}

void TestMainWindow::switchToNewNameCreatesNothingYet()
{
    MainWindowFixture main;
    const WorkFolder& work = main.Work();
    // The item spec reads as caption, address and remark separated by "|". The item's presence
    // makes the new-URL command enabled.
    main.OpenSpec({{"Old", {}, {"t|a|r"}}}, QStringLiteral("\\Old"));
    QVERIFY(main.Action("m_muiNewURL")->isEnabled());

    // Switching to a name that does not exist gives an empty book and creates no file. The old
    // book is still written first, as its one item shows.
    QVERIFY(SwitchTo(main, work.path("fresh.QVL")));

    QVERIFY(!QFileInfo::exists(work.path("fresh.QVL")));
    QCOMPARE(main.Window()->DataFile(), work.path("fresh.QVL"));
    QVERIFY(main.Book().lstFolders.empty());
    QCOMPARE(support::TopCount(main.Tree()), 0);
    QCOMPARE(main.List()->model()->rowCount(), 0);
    // With no folders, the commands that need one are disabled again, as on a first run.
    QVERIFY(!main.Action("m_muiNewURL")->isEnabled());
    QVERIFY(!main.Action("m_tbnNewFolder")->isEnabled());
    QCOMPARE(ReadDataFile(work.dataFile())->lstFolders.front()->lstItems.size(), size_t(1));
}

void TestMainWindow::switchRefusedPasswordChangesNothing()
{
    MainWindowFixture main;
    const WorkFolder& work = main.Work();
    writeBook(work.path("locked.QVL"), {{"Locked", {}, {}}}, Password);
    main.OpenSpec({{"Mine", {}, {}}});
    const QByteArray before = fileBytes(work.dataFile());
    main.Rename(QStringLiteral("\\Mine"), QStringLiteral("Edited in memory"));
    // The pointer to the folder is kept, so the test can check later that the tree still shows
    // this very object.
    const URLFOLDER_T* mine = main.Book().lstFolders.front();

    modal::WhenShown<TfrmEntry> prompt([](TfrmEntry* entry) { modal::Press(entry, "m_btnCancel"); });
    // The dialog closes even though the password was refused.
    QVERIFY(SwitchTo(main, work.path("locked.QVL")));
    QVERIFY2(prompt.Driven(), prompt.Failure());

    // The current file and the tree keep the unsaved rename. The old book is not reread, and the
    // file bytes are not written.
    QCOMPARE(main.Window()->DataFile(), work.dataFile());
    // The tree still shows the book in memory, not one read again.
    QCOMPARE(topTexts(main.Tree()), QStringList {"Edited in memory"});
    QCOMPARE(NodeFolder(support::TopNode(main.Tree(), 0)), mine);
    QCOMPARE(main.Book().lstFolders.front()->strName, std::string("Edited in memory"));
    QCOMPARE(fileBytes(work.dataFile()), before);
}

// The prompt of a switch belongs to the Switch dialog: it opens above it and
// the main window, also when the main window stays on top; it is placed in
// the middle of the screen.
void TestMainWindow::switchPasswordPromptOpensAboveTheSwitchDialog()
{
    MainWindowFixture main;
    const WorkFolder& work = main.Work();
    // ISTOP is written before OpenSpec, so the window starts on top, as the next check confirms.
    work.writeSetting("SETTINGS", "ISTOP", "1");
    writeBook(work.path("locked.QVL"), {{"Locked", {}, {}}}, Password);
    main.OpenSpec({{"Mine", {}, {}}});
    QVERIFY(main.Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    bool prompted = false;
    modal::Drive<TfrmOpen>([&] { main.Trigger("m_muiOpen"); },
                           [&](TfrmOpen* dialog) {
                               // The prompt handler is armed inside the dialog handler, before OK,
                               // because OK opens the password prompt modally.
                               modal::WhenShown<TfrmEntry> prompt([&](TfrmEntry* entry) {
                                   QCOMPARE(entry->windowTitle(), QStringLiteral("Verifying"));
                                   QCOMPARE(entry->parentWidget(), dialog);
                                   // The prompt must be parented to the Switch dialog both as a
                                   // widget and as a window, which keeps it above an on-top main
                                   // window.
                                   QCOMPARE(entry->windowHandle()->transientParent(), dialog->windowHandle());
                                   const QPoint middle = entry->screen()->availableGeometry().center();
                                   // Its centre must lie within 8 pixels, in Manhattan distance,
                                   // of the centre of the screen's available area.
                                   QVERIFY((entry->geometry().center() - middle).manhattanLength() <= 8);
                                   prompted = true;
                                   modal::Press(entry, "m_btnCancel");
                               });
                               ChooseAndConfirm(dialog, work.path("locked.QVL"));
                           });
    QVERIFY(prompted);
    // Cancelling leaves the current book shown.
    QCOMPARE(topTexts(main.Tree()), QStringList {"Mine"});
}

void TestMainWindow::switchErrorsKeepDialogAndBook_data()
{
    QTest::addColumn<bool>("targetDamaged"); // else the current file cannot be written
    QTest::newRow("unreadable target") << true;
    QTest::newRow("current file not writable") << false;
}

void TestMainWindow::switchErrorsKeepDialogAndBook()
{
    QFETCH(bool, targetDamaged);
    MainWindowFixture main;
    const WorkFolder& work = main.Work();
    const QString target = work.path("target.QVL");
    // For the damaged row the target holds bytes the reader rejects. For the other row the target
    // is readable, and the current file is blocked below instead.
    if (targetDamaged) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a data file");
    } else {
        writeBook(target, {{"Target", {}, {}}});
    }
    main.OpenSpec({{"Mine", {}, {"t|a|r"}}}, QStringLiteral("\\Mine"));
    if (!targetDamaged) {
        // A folder at the current data path makes the first step of the switch, writing the
        // current book, fail.
        QVERIFY(QFile::remove(work.dataFile()));
        QVERIFY(QDir().mkdir(work.dataFile()));
    }

    QVERIFY(!SwitchTo(main, target)); // the dialog stayed open

    // Either way there is one error prompt, and it names the file that failed. The current file,
    // the tree, the list and the book all stay as they were.
    QCOMPARE(Prompts::Recorded().size(), size_t(1));
    QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
    const QString expected = targetDamaged
        ? QStringLiteral("Cannot read the data file \"%1\":\n").arg(target)
        : QStringLiteral("Cannot write the data file \"%1\":\n").arg(work.dataFile());
    QVERIFY2(Prompts::RecordedTexts().front().startsWith(expected),
             qPrintable(Prompts::RecordedTexts().front()));
    QCOMPARE(main.Window()->DataFile(), work.dataFile());
    QCOMPARE(topTexts(main.Tree()), QStringList {"Mine"});
    QCOMPARE(main.List()->model()->rowCount(), 1);
    QCOMPARE(main.Book().lstFolders.front()->lstItems.size(), size_t(1));
    if (!targetDamaged)
        QVERIFY(QDir().rmdir(work.dataFile()));
}

void TestMainWindow::switchDialogChecksItsInput()
{
    MainWindowFixture main;
    const WorkFolder& work = main.Work();
    main.OpenSpec({{"Mine", {}, {}}});
    const QByteArray before = fileBytes(work.dataFile());
    main.Rename(QStringLiteral("\\Mine"), QStringLiteral("Changed"));
    const URLFOLDER_T* mine = main.Book().lstFolders.front();

    const bool closed = modal::Drive<TfrmOpen>(
        [&] { main.Trigger("m_muiOpen"); },
        [&](TfrmOpen* dialog) {
            auto* current = Child<QLineEdit>(dialog, "m_edtCurrent");
            // The read-only edit shows the current data file.
            QCOMPARE(current->text(), work.dataFile());
            QVERIFY(current->isReadOnly());

            // Pressing OK with an empty name gives an information prompt, not an error, and the
            // dialog stays open.
            modal::Press(dialog, "m_btnOK");
            QCOMPARE(Prompts::RecordedTexts(), QStringList {"Please give a file name !"});
            QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Information);
            QVERIFY(dialog->isVisible());

            // The file dialog's cancel keeps the name; a choice replaces it.
            auto* chosen = Child<QLineEdit>(dialog, "m_edtOpen");
            // QueuePath sets the answer that the next file dialog returns.
            Prompts::QueuePath(work.path("chosen.QVL"));
            modal::Press(dialog, "m_btnOpen");
            QCOMPARE(chosen->text(), work.path("chosen.QVL"));
            Prompts::QueuePath(QString());
            modal::Press(dialog, "m_btnOpen");
            QCOMPARE(chosen->text(), work.path("chosen.QVL"));

            // The current file itself: the dialog closes, nothing is written.
            ChooseAndConfirm(dialog, work.dataFile());
        });
    // Choosing the current file closes the dialog as a switch would, but the bytes on disk and the
    // in-memory folder are left unchanged.
    QVERIFY(closed);
    QCOMPARE(fileBytes(work.dataFile()), before);
    // Nothing was read again: the tree shows the same folder.
    QCOMPARE(topTexts(main.Tree()), QStringList {"Changed"});
    QCOMPARE(NodeFolder(support::TopNode(main.Tree(), 0)), mine);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
