// Start-up, settings and data files of the main window.

#include "core/platform/Clock.h"
#include "gui/dialogs/data/OpenFrm.h"
#include "common/MainWindowSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

using namespace support;

namespace {

// The load the main window hands its Switch dialog.
TfrmOpen::LoadDataFileFn SwitchOf(TfrmMain& frm)
{
    return [&frm](const QString& path, bool bSwitch) {
        return frm.LoadDataFile(path, bSwitch);
    };
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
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
    Prompts::StartScript();
    // No desktop opener of web addresses to find, unless a test puts one.
    QVERIFY(m_programs.isValid());
    qputenv("PATH", m_programs.path().toLocal8Bit());
}

void TestMainWindow::init()
{
    Prompts::ClearRecorded();
    Clock::SetToday(QDate());
}

void TestMainWindow::firstRunWritesDefaultsAndAnEmptyBook()
{
    WorkFolder work;
    QDir(work.base()).removeRecursively();
    auto frm = std::make_unique<TfrmMain>();
    QVERIFY(frm->ShowMainForm());
    QVERIFY(QFileInfo(work.iniFile()).isFile());
    QCOMPARE(frm->m_strDataFile, work.dataFile());
    QCOMPARE(work.setting("SETTINGS", "DATAFILE"), work.dataFile());
    QVERIFY(!fileBytes(work.iniFile()).contains("[BROWSER]"));
    QVERIFY(frm->m_book.lstFolders.empty());
    QCOMPARE(support::TopCount(frm->m_tvFolder), 0);
    for (QAction* command : {frm->m_muiNewURL, frm->m_muiNewFolder, frm->m_tbnNewURL, frm->m_tbnNewFolder})
        QVERIFY2(!command->isEnabled(), qPrintable(command->objectName()));
    QVERIFY(frm->m_muiNewRoot->isEnabled());
    QVERIFY(frm->m_tbnFolder->isChecked());
    QVERIFY(!frm->m_tbnSearch->isChecked());
    QVERIFY(!QFileInfo::exists(work.dataFile()));

    frm->ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    QCOMPARE(frm->m_plFolder->width(), 186);
    for (int column = 0; column < 3; ++column)
        QCOMPARE(frm->m_lvURL->columnWidth(column), 166);

    QVERIFY(frm->close());
    frm.reset();
    const QString emptyBook = work.path("expected.QVL");
    writeBook(emptyBook, {});
    QCOMPARE(fileBytes(work.dataFile()), fileBytes(emptyBook));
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
    const QString opener = m_programs.filePath(QStringLiteral("xdg-open"));
    if (openerOnPath) {
        QFile file(opener);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    }
    const auto removeOpener = qScopeGuard([&] { QFile::remove(opener); });
    if (settingsThere)
        work.writeSetting("FORM", "NODE", "0");

    TfrmMain frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QStringList items;
    for (const QAction* action : frm.m_muiDefBrowser->actions())
        items << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
    if (openerOnPath && !settingsThere) {
        QCOMPARE(work.setting("BROWSER", "Count"), QStringLiteral("1"));
        QCOMPARE(work.setting("BROWSER", "Browser1"),
                 QStringLiteral("Internet Explorer,\"%1\",Default").arg(opener));
        QCOMPARE(frm.m_strBrowserPath, opener);
        QCOMPARE(items, (QStringList {"*Internet Explorer", "", "Customize..."}));
    } else {
        QVERIFY(!fileBytes(work.iniFile()).contains("[BROWSER]"));
        QCOMPARE(frm.m_strBrowserPath, QString());
        QCOMPARE(items, (QStringList {"", "Customize..."}));
    }
}

void TestMainWindow::workFolderFailureEndsBeforeAnySetting_data()
{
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
    QString blockerPath = work.base() + QStringLiteral("/data");
    QDir().mkpath(blockerPath);
    qputenv("XDG_DATA_HOME", blockerPath.toUtf8());
    if (blocker.isEmpty()) {
        QDir(blockerPath).removeRecursively();
        QFile(blockerPath).open(QIODevice::WriteOnly);
    } else {
        QDir(blockerPath).mkpath(QFileInfo(blocker).path());
        QFile(blockerPath + QLatin1Char('/') + blocker).open(QIODevice::WriteOnly);
    }

    auto frm = std::make_unique<TfrmMain>();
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
    work.writeSetting("SETTINGS", "DATAFILE", work.path("moved.QVL"));
    auto frm = std::make_unique<TfrmMain>();
    QCOMPARE(frm->m_strDataFile, work.dataFile());
    QCOMPARE(work.setting("SETTINGS", "DATAFILE"), work.dataFile());
    QCOMPARE(topTexts(frm->m_tvFolder), QStringList {"Default"});

    // A stored name that exists is used as it is.
    frm.reset();
    writeBook(work.path("other.QVL"), {{"Other", {}, {}}});
    work.writeSetting("SETTINGS", "DATAFILE", work.path("other.QVL"));
    frm = std::make_unique<TfrmMain>();
    QCOMPARE(frm->m_strDataFile, work.path("other.QVL"));
    QCOMPARE(topTexts(frm->m_tvFolder), QStringList {"Other"});
}

void TestMainWindow::storedLayoutIsApplied()
{
    WorkFolder work;
    work.writeSetting("FORM", "LEFT", "40");
    work.writeSetting("FORM", "TOP", "30");
    work.writeSetting("FORM", "WIDTH", "600");
    work.writeSetting("FORM", "HEIGHT", "not a number");
    work.writeSetting("FOLDER", "WIDTH", "220");
    work.writeSetting("URLCOLUMN", "TITLE_WIDTH", "90");
    work.writeSetting("URLCOLUMN", "REMARK_WIDTH", "300");
    work.writeSetting("FONT", "FontName", "Courier");
    work.writeSetting("FONT", "FontSize", "14");
    auto frm = std::make_unique<TfrmMain>();
    frm->ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    QCOMPARE(frm->geometry(), QRect(40, 30, 600, 504));
    QCOMPARE(frm->m_plFolder->width(), 220);
    QCOMPARE(frm->m_lvURL->columnWidth(0), 90);
    QCOMPARE(frm->m_lvURL->columnWidth(1), 166);
    QCOMPARE(frm->m_lvURL->columnWidth(2), 300);
    for (QWidget* view : {static_cast<QWidget*>(frm->m_tvFolder), static_cast<QWidget*>(frm->m_lvURL),
                          static_cast<QWidget*>(frm->m_lvFind)}) {
        QCOMPARE(view->font().family(), QStringLiteral("Courier"));
        QCOMPARE(view->font().pointSize(), 14);
    }
}

void TestMainWindow::exitSettingsRoundTrip()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"A", {{"A1", {}, {}}, {"A2", {}, {}}}, {}}, {"B", {}, {}}});
    {
        TfrmMain frm;
        frm.ShowAsCreated();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        frm.setGeometry(50, 60, 640, 480);
        frm.m_lvURL->setColumnWidth(1, 222);
        frm.m_tvFolder->setCurrentIndex(support::ChildNode(support::TopNode(frm.m_tvFolder, 0), 1));
        QVERIFY(frm.close());
    }
    QCOMPARE(work.setting("FORM", "NODE"), QStringLiteral("2"));
    QCOMPARE(work.setting("FORM", "LEFT"), QStringLiteral("50"));
    QCOMPARE(work.setting("FORM", "TOP"), QStringLiteral("60"));
    QCOMPARE(work.setting("FORM", "WIDTH"), QStringLiteral("640"));
    QCOMPARE(work.setting("FORM", "HEIGHT"), QStringLiteral("480"));
    QCOMPARE(work.setting("URLCOLUMN", "ADDRESS_WIDTH"), QStringLiteral("222"));

    TfrmMain again;
    QCOMPARE(again.SelectedNode().data().toString(), QStringLiteral("A2"));
    again.ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.geometry(), QRect(50, 60, 640, 480));
    QCOMPARE(again.m_lvURL->columnWidth(1), 222);
}

void TestMainWindow::maximizedExitStartsMaximized()
{
    WorkFolder work;
    work.writeSetting("FORM", "LEFT", "10");
    {
        TfrmMain frm;
        frm.ShowAsCreated();
        frm.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QTRY_VERIFY(frm.isMaximized());
    }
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
        frm.m_spl1->setSizes({250, 0, 400});
        QCOMPARE(frm.m_plFolder->width(), 250);
        frm.m_plFolder->hide();
    }
    QCOMPARE(work.setting("FOLDER", "WIDTH"), QStringLiteral("250"));
    TfrmMain again;
    again.ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QVERIFY(again.m_plFolder->isVisible());
    QCOMPARE(again.m_plFolder->width(), 250);
}

void TestMainWindow::startStateFollowsSettings_data()
{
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
    QCOMPARE(frm->m_muiHide->isChecked(), isHide);
    QCOMPARE(frm->m_trayicon->isVisible(), isHide);
    QCOMPARE(frm->m_muiTop->isChecked(), isTop);
    QCOMPARE(frm->windowFlags().testFlag(Qt::WindowStaysOnTopHint), isTop);

    frm->ShowAsCreated();
    QCOMPARE(frm->isVisible(), !(isHide && hideStatus));
    QCOMPARE(frm->isMinimized(), hideStatus);
    QCOMPARE(frm->isMaximized(), maximized && !hideStatus);
    frm.reset();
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
    work.writeSetting("SETTINGS", "ISHIDE", "1");
    work.writeSetting("SETTINGS", "HIDESTATUS", "1");
    TfrmMain frm;
    frm.ShowAsCreated();
    QVERIFY(!frm.isVisible());
    QVERIFY(frm.m_trayicon->isVisible());
    if (how == QLatin1String("menu"))
        frm.m_muiTrayOpen->trigger();
    else if (how == QLatin1String("click"))
        emit frm.m_trayicon->activated(QSystemTrayIcon::Trigger);
    else if (how == QLatin1String("double click"))
        emit frm.m_trayicon->activated(QSystemTrayIcon::DoubleClick);
    else
        frm.ActivateMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    // Shown as a window, not as an icon, and it stays so.
    QTest::qWait(50);
    QVERIFY(frm.isVisible());
    QVERIFY(!frm.isMinimized());
    QVERIFY(frm.m_trayicon->isVisible());
}

// Hidden to the tray, the program hides its own windows only: Qt's further
// top-level windows (the tray icon's own among them) stay, so the icon is
// there to bring the window back.
void TestMainWindow::minimizingHidesOnlyTheProgramsWindows()
{
    WorkFolder work;
    work.writeSetting("SETTINGS", "ISHIDE", "1");
    TfrmMain frm;
    frm.ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QDialog dialog(&frm);
    dialog.show();
    QWidget notAForm; // stands in for the tray icon's window
    notAForm.show();

    frm.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!frm.isVisible());
    QVERIFY(!dialog.isVisible());
    QVERIFY(notAForm.isVisible());
    QVERIFY(frm.m_trayicon->isVisible());

    emit frm.m_trayicon->activated(QSystemTrayIcon::Trigger);
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QTest::qWait(50);
    QVERIFY(frm.isVisible());
    QVERIFY(!frm.isMinimized());
    QVERIFY(dialog.isVisible());
    QVERIFY(frm.m_trayicon->isVisible());

    // Minimized and restored at once: the queued hiding finds the window
    // restored and leaves it.
    frm.setWindowState(Qt::WindowMinimized);
    frm.setWindowState(Qt::WindowNoState);
    QTest::qWait(50);
    QVERIFY(frm.isVisible());
}

void TestMainWindow::unreadableDataFileAtStartIsNeverWritten()
{
    WorkFolder work;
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
    TIniFile(work.iniFile()).WriteDate("IMPRINT", "LASTDATE", QDate(2026, 3, 1));

    auto frm = std::make_unique<TfrmMain>();
    QVERIFY(!frm->ShowMainForm());
    QVERIFY(!frm->m_bLoaded);
    QCOMPARE(Prompts::RecordedTexts(),
             QStringList {
                 QStringLiteral("Cannot read the data file \"%1\":\n%2").arg(work.dataFile(), readerError)});
    QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
    frm->close();
    frm.reset();
    QCOMPARE(fileBytes(work.dataFile()), damaged);
    QVERIFY(!QFileInfo::exists(work.path("Record_bak.QVL")));
    QCOMPARE(work.setting("SETTINGS", "DATAFILE"), QStringLiteral("<missing>")); // no setting either
}

void TestMainWindow::refusedPasswordAtStartEndsWithoutWriting()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"Secret", {}, {}}}, QStringLiteral("0cc175b9c0f1b6a831c399e269772661"));
    const QByteArray before = fileBytes(work.dataFile());
    QTimer::singleShot(0, [] {
        if (auto* prompt = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            prompt->reject();
    });
    auto frm = std::make_unique<TfrmMain>();
    QVERIFY(!frm->ShowMainForm());
    QVERIFY(!frm->m_bLoaded);
    QCOMPARE(support::TopCount(frm->m_tvFolder), 0);
    frm.reset();
    QCOMPARE(fileBytes(work.dataFile()), before);
    QCOMPARE(work.setting("FORM", "NODE"), QStringLiteral("<missing>")); // no setting either
}

void TestMainWindow::failedWriteAtCloseKeepsWindowAndBook()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"Kept", {}, {"t|http://a/|"}}});
    auto frm = std::make_unique<TfrmMain>();
    frm->ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    // A folder where the data file should be: no write can succeed.
    QVERIFY(QFile::remove(work.dataFile()));
    QVERIFY(QDir().mkdir(work.dataFile()));

    QVERIFY(!frm->close());
    QVERIFY(frm->isVisible());
    QCOMPARE(Prompts::Recorded().size(), size_t(1));
    QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
    QVERIFY(Prompts::RecordedTexts().front().startsWith(
        QStringLiteral("Cannot write the data file \"%1\":\n").arg(work.dataFile())));
    QCOMPARE(frm->m_book.lstFolders.size(), size_t(1));
    QCOMPARE(frm->m_book.lstFolders.front()->strName, std::string("Kept"));
    QCOMPARE(frm->m_lvURL->model()->rowCount(), 1);

    // Closing again tries again.
    QVERIFY(QDir().rmdir(work.dataFile()));
    QVERIFY(frm->close());
    frm.reset();
    QCOMPARE(ReadDataFile(work.dataFile())->lstFolders.front()->lstItems.size(), size_t(1));
}

void TestMainWindow::deepBookOpensShowsMovesAndCloses()
{
    // Far deeper than a walk that recurses once per level could go.
    constexpr int depth = 200000;
    WorkFolder work;
    {
        BookPtr book(new URLBOOK_T);
        auto* top = new URLFOLDER_T {"Top", {}, {}};
        book->lstFolders.push_back(top);
        URLFOLDER_T* current = top;
        for (int level = 1; level <= depth; ++level) {
            auto* sub = new URLFOLDER_T {"L" + std::to_string(level), {}, {}};
            current->lstFolders.push_back(sub);
            current = sub;
        }
        current->lstItems.push_back(new URLITEM_T {"deepest", "http://deep.example/", ""});
        WriteDataFile(work.dataFile(), *book);
    }

    auto frm = std::make_unique<TfrmMain>();
    QVERIFY(frm->ShowMainForm());
    frm->ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    QCOMPARE(topTexts(frm->m_tvFolder), QStringList {"Top"});

    // The first level below the top, with all below it, becomes a root.
    frm->m_tvFolder->setCurrentIndex(support::ChildNode(support::TopNode(frm->m_tvFolder, 0), 0));
    frm->m_plFolderHeadDragDrop(frm->m_tvFolder);
    QCOMPARE(topTexts(frm->m_tvFolder), (QStringList {"L1", "Top"}));
    QCoreApplication::processEvents();

    QVERIFY(frm->close());
    frm.reset();
    BookPtr written = ReadDataFile(work.dataFile());
    QCOMPARE(written->lstFolders.size(), size_t(2));
    QCOMPARE(FoldersOf(*written).size(), size_t(depth + 1));
}

void TestMainWindow::switchWritesTheOldBookFirst()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"Old", {}, {"result|http://result.example/|"}}});
    writeBook(work.path("next.QVL"), {{"Next", {{"Inner", {}, {}}}, {}}});
    TfrmMain frm;
    URLFOLDER_T* old = frm.m_book.lstFolders.front();
    old->strName = "Edited";
    frm.m_resultsModel->Append(ResultsModel::Found {old->lstItems.front(), old, QStringLiteral("\\Old")});

    TfrmOpen dialog(&frm, frm.m_strDataFile, SwitchOf(frm));
    dialog.m_edtOpen->setText(work.path("next.QVL"));
    dialog.m_btnOKClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    QCOMPARE(ReadDataFile(work.dataFile())->lstFolders.front()->strName, std::string("Edited"));
    QCOMPARE(frm.m_strDataFile, work.path("next.QVL"));
    QCOMPARE(topTexts(frm.m_tvFolder), QStringList {"Next"});
    QCOMPARE(frm.SelectedNode().data().toString(), QStringLiteral("Next"));
    QCOMPARE(topTexts(frm.m_lvURL), QStringList {"Inner"});
    QCOMPARE(frm.m_lvFind->model()->rowCount(), 0);
    QVERIFY(Prompts::Recorded().empty());
}

void TestMainWindow::switchToNewNameCreatesNothingYet()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"Old", {}, {"t|a|r"}}});
    TfrmMain frm;
    QVERIFY(frm.m_muiNewURL->isEnabled());
    TfrmOpen dialog(&frm, frm.m_strDataFile, SwitchOf(frm));
    dialog.m_edtOpen->setText(work.path("fresh.QVL"));
    dialog.m_btnOKClick();

    QVERIFY(!QFileInfo::exists(work.path("fresh.QVL")));
    QCOMPARE(frm.m_strDataFile, work.path("fresh.QVL"));
    QVERIFY(frm.m_book.lstFolders.empty());
    QCOMPARE(support::TopCount(frm.m_tvFolder), 0);
    QCOMPARE(frm.m_lvURL->model()->rowCount(), 0);
    QVERIFY(!frm.m_muiNewURL->isEnabled());
    QVERIFY(!frm.m_tbnNewFolder->isEnabled());
    QCOMPARE(ReadDataFile(work.dataFile())->lstFolders.front()->lstItems.size(), size_t(1));
}

void TestMainWindow::switchRefusedPasswordChangesNothing()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"Mine", {}, {}}});
    writeBook(work.path("locked.QVL"), {{"Locked", {}, {}}},
              QStringLiteral("0cc175b9c0f1b6a831c399e269772661"));
    const QByteArray before = fileBytes(work.dataFile());
    TfrmMain frm;
    URLFOLDER_T* mine = frm.m_book.lstFolders.front();
    mine->strName = "Edited in memory";

    TfrmOpen dialog(&frm, frm.m_strDataFile, SwitchOf(frm));
    dialog.m_edtOpen->setText(work.path("locked.QVL"));
    QTimer::singleShot(0, [] {
        if (auto* prompt = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            prompt->reject();
    });
    dialog.m_btnOKClick();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(frm.m_strDataFile, work.dataFile());
    // The tree still shows the book in memory, not one read again.
    QCOMPARE(NodeFolder(support::TopNode(frm.m_tvFolder, 0)), mine);
    QCOMPARE(frm.m_book.lstFolders.front()->strName, std::string("Edited in memory"));
    QCOMPARE(fileBytes(work.dataFile()), before);
}

// The prompt of a switch belongs to the Switch dialog: it opens above it and
// the main window, also when the main window stays on top; it is placed in
// the middle of the screen.
void TestMainWindow::switchPasswordPromptOpensAboveTheSwitchDialog()
{
    WorkFolder work;
    work.writeSetting("SETTINGS", "ISTOP", "1");
    writeBook(work.dataFile(), {{"Mine", {}, {}}});
    writeBook(work.path("locked.QVL"), {{"Locked", {}, {}}},
              QStringLiteral("0cc175b9c0f1b6a831c399e269772661"));
    TfrmMain frm;
    frm.ShowAsCreated();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QVERIFY(frm.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    TfrmOpen dialog(&frm, frm.m_strDataFile, SwitchOf(frm));
    bool prompted = false;
    QTimer::singleShot(0, [&] {
        dialog.m_edtOpen->setText(work.path("locked.QVL"));
        QTimer::singleShot(0, [&] {
            auto* prompt = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(prompt && prompt != &dialog);
            QCOMPARE(prompt->windowTitle(), QStringLiteral("Verifying"));
            QCOMPARE(prompt->parentWidget(), &dialog);
            QCOMPARE(prompt->windowHandle()->transientParent(), dialog.windowHandle());
            const QPoint middle = prompt->screen()->availableGeometry().center();
            QVERIFY((prompt->geometry().center() - middle).manhattanLength() <= 8);
            prompted = true;
            prompt->reject();
        });
        dialog.m_btnOK->click();
    });
    dialog.exec();
    QVERIFY(prompted);
    QCOMPARE(topTexts(frm.m_tvFolder), QStringList {"Mine"});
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
    WorkFolder work;
    writeBook(work.dataFile(), {{"Mine", {}, {"t|a|r"}}});
    const QString target = work.path("target.QVL");
    if (targetDamaged) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a data file");
    } else {
        writeBook(target, {{"Target", {}, {}}});
    }
    TfrmMain frm;
    if (!targetDamaged) {
        QVERIFY(QFile::remove(work.dataFile()));
        QVERIFY(QDir().mkdir(work.dataFile()));
    }

    TfrmOpen dialog(&frm, frm.m_strDataFile, SwitchOf(frm));
    dialog.m_edtOpen->setText(target);
    dialog.m_btnOKClick();

    QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open
    QCOMPARE(Prompts::Recorded().size(), size_t(1));
    QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
    const QString expected = targetDamaged
        ? QStringLiteral("Cannot read the data file \"%1\":\n").arg(target)
        : QStringLiteral("Cannot write the data file \"%1\":\n").arg(work.dataFile());
    QVERIFY2(Prompts::RecordedTexts().front().startsWith(expected),
             qPrintable(Prompts::RecordedTexts().front()));
    QCOMPARE(frm.m_strDataFile, work.dataFile());
    QCOMPARE(topTexts(frm.m_tvFolder), QStringList {"Mine"});
    QCOMPARE(frm.m_lvURL->model()->rowCount(), 1);
    QCOMPARE(frm.m_book.lstFolders.front()->lstItems.size(), size_t(1));
    if (!targetDamaged)
        QVERIFY(QDir().rmdir(work.dataFile()));
}

void TestMainWindow::switchDialogChecksItsInput()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"Mine", {}, {}}});
    TfrmMain frm;
    TfrmOpen dialog(&frm, frm.m_strDataFile, SwitchOf(frm));
    dialog.show();
    QCOMPARE(dialog.m_edtCurrent->text(), work.dataFile());
    QVERIFY(dialog.m_edtCurrent->isReadOnly());

    dialog.m_btnOKClick();
    QCOMPARE(Prompts::RecordedTexts(), QStringList {"Please give a file name !"});
    QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Information);
    QVERIFY(dialog.isVisible());

    // The file dialog's cancel keeps the name; a choice replaces it.
    Prompts::QueuePath(work.path("chosen.QVL"));
    dialog.m_btnOpen->click();
    QCOMPARE(dialog.m_edtOpen->text(), work.path("chosen.QVL"));
    Prompts::QueuePath(QString());
    dialog.m_btnOpen->click();
    QCOMPARE(dialog.m_edtOpen->text(), work.path("chosen.QVL"));

    // The current file itself: the dialog closes, nothing is written.
    dialog.m_edtOpen->setText(work.dataFile());
    const QByteArray before = fileBytes(work.dataFile());
    URLFOLDER_T* mine = frm.m_book.lstFolders.front();
    mine->strName = "Changed";
    dialog.m_btnOKClick();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(fileBytes(work.dataFile()), before);
    // Nothing was read again: the tree shows the same folder.
    QCOMPARE(NodeFolder(support::TopNode(frm.m_tvFolder, 0)), mine);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
