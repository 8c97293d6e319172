// The main window's creation, first show, close and exit settings.
#include "gui/mainwindow/MainFrm.h"

#include "core/platform/IniFile.h"
#include "core/store/DataFile.h"
#include "gui/app/Application.h"
#include "gui/mainwindow/DropTarget.h"
#include "gui/platform/ModalReturn.h"
#include "gui/platform/Prompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QShowEvent>
#include <QSplitter>

#include <stdexcept>

namespace {

const QString kSettings = QStringLiteral("SETTINGS");
const QString kForm = QStringLiteral("FORM");
const QString kFolder = QStringLiteral("FOLDER");
const QString kURLColumn = QStringLiteral("URLCOLUMN");
const QString kFont = QStringLiteral("FONT");

constexpr int kFolderWidth = 186; // the folder panel's width by default

const char* const kColumnKeys[] = {"TITLE_WIDTH", "ADDRESS_WIDTH", "REMARK_WIDTH"};

QString userDataFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
{
    BuildControls();
    ConnectCommands();
    ReturnKeyboardAfterDialogs(this);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The views outlive this part of the object; none of their signals may
    // reach it any more.
    m_tvFolder->model()->disconnect(this);
    m_tvFolder->selectionModel()->disconnect(this);
    m_tvFolder->disconnect(this);
    m_lvURL->disconnect(this);

    // A start that ended before its window showed (no work folder, the data
    // file refused or unreadable) leaves the settings as it found them: its
    // widgets were never shown and hold nothing of the user's.
    if (m_bWorkPathReady && m_bShowMainForm) {
        try {
            WriteExitSettings();
        } catch (const std::exception& e) {
            MessageDlg(QString::fromUtf8(e.what()), MsgKind::Error);
        }
    }
    // A book never closed (the run ended without closing the window) is not
    // written, only freed with the editor; rows pointing into it go first.
    m_urlModel->ShowFolder(nullptr);
    m_resultsModel->Clear();
}

bool TfrmMain::InitWorkPath()
{
    const QString base = userDataFolder();
    if (!QDir().mkpath(base)) {
        MessageDlg(QStringLiteral("SHGetFolderPath failed !"), MsgKind::Error);
        return false;
    }
    QDir dir(base);
    for (const QString& name : {QStringLiteral("Halvory"), QStringLiteral("Quarvel")}) {
        if (!QFileInfo(dir.filePath(name)).isDir() && !dir.mkdir(name)) {
            MessageDlg(QStringLiteral("Create work path failed !"), MsgKind::Error);
            return false;
        }
        dir.cd(name);
    }
    m_strIniFile = dir.filePath(QStringLiteral("Quarvel.ini"));
    m_strDataFile = dir.filePath(QStringLiteral("Record.QVL"));
    return true;
}

void TfrmMain::FormCreate()
{
    if (!InitWorkPath()) {
        m_bShowMainForm = false;
        return;
    }
    m_bWorkPathReady = true;
    try {
        if (!QFileInfo::exists(m_strIniFile))
            WriteFirstRunBrowser();
        TIniFile ini(m_strIniFile);
        const QString stored = ini.ReadString(kSettings, QStringLiteral("DATAFILE"), m_strDataFile);
        const bool storedExists = QFileInfo(stored).isFile();
        if (storedExists)
            m_strDataFile = stored;

        if (!LoadDataFile(m_strDataFile, false)) {
            m_bShowMainForm = false;
            m_bLoaded = false;
        } else if (!storedExists) {
            // Only once the default file has loaded: a start that ends here
            // keeps the stored name for the next one. A settings file that
            // cannot be written is told, and the start goes on.
            RunShowingErrors([&] { ini.WriteString(kSettings, QStringLiteral("DATAFILE"), m_strDataFile); });
        }
    } catch (const std::exception& e) {
        // An unreadable data file or settings file: nothing of it is written
        // back, and no backup copy is made of it.
        MessageDlg(QString::fromUtf8(e.what()), MsgKind::Error);
        m_bShowMainForm = false;
        m_bLoaded = false;
    }
    ApplySettings();
    RegisterDropTarget(m_lvURL, &m_pDropTarget, [this](const char* text) { NewURLWithAddress(text); });
}

void TfrmMain::ApplySettings()
{
    const TIniFile ini(m_strIniFile);

    // A width of none is a panel squeezed away, not one the user chose.
    int folderWidth = ini.ReadInteger(kFolder, QStringLiteral("WIDTH"), kFolderWidth);
    if (folderWidth <= 0)
        folderWidth = kFolderWidth;
    m_nFolderWidth = folderWidth;
    m_plFolder->resize(folderWidth, m_plFolder->height());
    m_spl1->setSizes({folderWidth, folderWidth, qMax(0, width() - folderWidth)});

    for (int column = 0; column < 3; ++column)
        m_lvURL->setColumnWidth(column, ini.ReadInteger(kURLColumn, QLatin1String(kColumnKeys[column]), 166));

    if (ini.ReadBool(kForm, QStringLiteral("MAXIMIZED"), false)) {
        m_startState = Qt::WindowMaximized;
    } else {
        const int left = ini.ReadInteger(kForm, QStringLiteral("LEFT"), -1);
        const int top = ini.ReadInteger(kForm, QStringLiteral("TOP"), -1);
        const int bWidth = ini.ReadInteger(kForm, QStringLiteral("WIDTH"), -1);
        const int bHeight = ini.ReadInteger(kForm, QStringLiteral("HEIGHT"), -1);
        QRect bounds = geometry();
        if (left != -1)
            bounds.moveLeft(left);
        if (top != -1)
            bounds.moveTop(top);
        if (bWidth != -1)
            bounds.setWidth(bWidth);
        if (bHeight != -1)
            bounds.setHeight(bHeight);
        // Only a stored position takes the placement from the window manager.
        if (left != -1 || top != -1)
            setGeometry(bounds);
        else
            resize(bounds.size());
    }

    QFont font;
    font.setFamily(ini.ReadString(kFont, QStringLiteral("FontName"), QStringLiteral("Tahoma")));
    const int points = ini.ReadInteger(kFont, QStringLiteral("FontSize"), 9);
    if (points > 0)
        font.setPointSize(points);
    for (QWidget* view :
         {static_cast<QWidget*>(m_tvFolder), static_cast<QWidget*>(m_lvURL), static_cast<QWidget*>(m_lvFind)})
        view->setFont(font);

    if (ini.ReadBool(kSettings, QStringLiteral("HIDESTATUS"), false))
        m_startState = Qt::WindowMinimized;
}

void TfrmMain::ShowAsCreated()
{
    if (m_startState & Qt::WindowMinimized) {
        if (m_muiHide->isChecked()) {
            // Straight to the tray: the tray icon brings the window back.
            setWindowState(Qt::WindowMinimized);
            m_hiddenWindows = {this};
            return;
        }
        showMinimized();
    } else if (m_startState & Qt::WindowMaximized) {
        showMaximized();
    } else {
        show();
    }
}

void TfrmMain::FormShow()
{
    BuildBrowserMenu();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!FormClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // The main window's close alone ends the run (see main).
    QCoreApplication::quit();
}

void TfrmMain::WriteExitSettings()
{
    // The keys are set one by one; the file is written once, at the end.
    TIniFile ini(m_strIniFile);
    ini.BeginBatch();
    ini.WriteString(kSettings, QStringLiteral("DATAFILE"), m_strDataFile);
    ini.WriteInteger(kForm, QStringLiteral("NODE"), m_bBookOpen ? NodeForNextStart() : m_nExitNode);

    BackupDataFile(ini);

    const bool minimized = windowState() & Qt::WindowMinimized;
    const bool maximized = !minimized && (windowState() & Qt::WindowMaximized);
    ini.WriteBool(kForm, QStringLiteral("MAXIMIZED"), maximized);
    QRect bounds = maximized ? geometry() : normalGeometry();
    if (!bounds.isValid())
        bounds = geometry();
    ini.WriteInteger(kForm, QStringLiteral("LEFT"), bounds.left());
    ini.WriteInteger(kForm, QStringLiteral("TOP"), bounds.top());
    ini.WriteInteger(kForm, QStringLiteral("WIDTH"), bounds.width());
    ini.WriteInteger(kForm, QStringLiteral("HEIGHT"), bounds.height());

    ini.WriteInteger(kFolder, QStringLiteral("WIDTH"), FolderPanelWidth());
    for (int column = 0; column < 3; ++column)
        ini.WriteInteger(kURLColumn, QLatin1String(kColumnKeys[column]), m_lvURL->columnWidth(column));

    ini.WriteBool(kSettings, QStringLiteral("HIDESTATUS"), m_muiHide->isChecked() && minimized);
    ini.CommitBatch();
}
