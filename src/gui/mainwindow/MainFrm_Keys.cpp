// The main window's keys, panel and bar toggles, font, and the View and Help menus.
#include "core/platform/IniFile.h"
#include "gui/dialogs/about/AboutFrm.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/Prompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// The chosen family and size on a view's font; its style and colour stay.
void SetViewFont(QWidget* view, const QString& family, int points)
{
    QFont font = view->font();
    font.setFamily(family);
    font.setPointSize(points);
    view->setFont(font);
}

} // namespace

struct TfrmMain::KeyCommands
{
    // Hands the key presses of the main window and of its four bound controls to
    // FormKeyDown, without taking them from the control. A key that a control
    // passes on to its parents reaches the window as well; only the press at the
    // control that has the focus counts, so each press is handled once.
    class KeyDownHook : public QObject
    {
    public:
        explicit KeyDownHook(TfrmMain& main)
            : QObject(&main)
            , m_main(main)
        { }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && watched == FocusedReceiver()) {
                const auto* key = static_cast<QKeyEvent*>(event);
                m_main.FormKeyDown(key->key(), key->modifiers());
            }
            return false;
        }

    private:
        // Where the platform sends a key first: the focused control, or the window
        // itself when none has the focus.
        const QObject* FocusedReceiver() const
        {
            QWidget* focus = m_main.focusWidget();
            return focus ? static_cast<const QObject*>(focus) : &m_main;
        }

        TfrmMain& m_main;
    };

    static void SelectAllRows(TfrmMain& main)
    {
        if (main.HasKeyboardFocus(main.m_tvFolder) || main.HasKeyboardFocus(main.m_lvURL)) {
            main.m_lvURL->selectAll();
            main.m_lvURL->setFocus();
        } else if (main.HasKeyboardFocus(main.m_lvFind)) {
            main.m_lvFind->selectAll();
        }
    }

    static void EnterPressed(TfrmMain& main)
    {
        if (main.HasKeyboardFocus(main.m_tvFolder)) {
            if (const QModelIndex node = main.SelectedNode(); node.isValid())
                main.m_tvFolder->expand(node);
        } else if (main.HasKeyboardFocus(main.m_edtFind)) {
            main.m_btnSearch->setFocus();
            main.m_btnSearch->click();
        } else if (main.HasKeyboardFocus(main.m_lvFind)) {
            const QModelIndexList rows = main.m_lvFind->selectionModel()->selectedRows();
            // Enter on one result opens it, as a double click on it does.
            if (rows.size() == 1)
                emit main.m_lvFind->doubleClicked(rows.constFirst());
        }
    }
};

void TfrmMain::ConnectKeysCommands()
{
    auto* hook = new KeyCommands::KeyDownHook(*this);
    for (QWidget* bound :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(m_tvFolder), static_cast<QWidget*>(m_lvURL),
          static_cast<QWidget*>(m_lvFind), static_cast<QWidget*>(m_edtFind)})
        bound->installEventFilter(hook);

    auto bind = [this](std::initializer_list<QAction*> actions, void (TfrmMain::*handler)()) {
        for (QAction* action : actions)
            connect(action, &QAction::triggered, this, handler);
    };
    bind({m_muiSearch}, &TfrmMain::m_muiSearchClick);
    bind({m_tbnFolder}, &TfrmMain::m_tbnFolderClick);
    bind({m_tbnSearch}, &TfrmMain::m_tbnSearchClick);
    bind({m_muiFolder}, &TfrmMain::m_muiFolderClick);
    bind({m_muiToolbar}, &TfrmMain::m_muiToolbarClick);
    bind({m_muiStatusbar}, &TfrmMain::m_muiStatusbarClick);
    bind({m_muiTop}, &TfrmMain::m_muiTopClick);
    bind({m_muiHide}, &TfrmMain::m_muiHideClick);
    bind({m_muiFont}, &TfrmMain::m_muiFontClick);
    bind({m_muiContents, m_tbnHelp}, &TfrmMain::m_muiContentsClick);
    bind({m_muiAbout}, &TfrmMain::m_muiAboutClick);
    connect(m_spbClose1, &QToolButton::clicked, this, &TfrmMain::m_spbClose1Click);
    connect(m_spbClose2, &QToolButton::clicked, this, &TfrmMain::m_spbClose2Click);
}

void TfrmMain::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    switch (key) {
    case Qt::Key_F6:
        if (SelectedNode().isValid())
            m_muiNewURLClick();
        break;
    case Qt::Key_F7:
        if (SelectedNode().isValid())
            m_muiNewFolderClick();
        break;
    case Qt::Key_F8:
        m_muiNewRootClick();
        break;
    case Qt::Key_F1:
        m_muiContentsClick();
        break;
    case Qt::Key_A:
        if (shift & Qt::ControlModifier)
            KeyCommands::SelectAllRows(*this);
        break;
    case Qt::Key_Delete:
        m_muiDeleteClick();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        KeyCommands::EnterPressed(*this);
        break;
    default:
        break;
    }
}

void TfrmMain::ShowLeftArea(LeftArea area)
{
    const bool folders = area == LeftArea::Folders;
    const bool search = area == LeftArea::Search;
    // The splitter keeps each panel's width while it is hidden.
    m_plFolder->setVisible(folders);
    m_plSearch->setVisible(search);
    m_tbnFolder->setChecked(folders);
    m_muiFolder->setChecked(folders);
    m_tbnSearch->setChecked(search);
    m_muiVSearch->setChecked(search);
}

int TfrmMain::FolderPanelWidth() const
{
    return m_plFolder->isHidden() ? m_nFolderWidth : m_plFolder->width();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plFolder && event->type() == QEvent::Resize && !m_plFolder->isHidden()
        && m_plFolder->width() > 0)
        m_nFolderWidth = m_plFolder->width();
    else if (event->type() == QEvent::Resize && m_tvFolder && watched == m_tvFolder->viewport())
        m_tvFolder->FitColumnToRowsInView();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::m_muiSearchClick()
{
    ShowLeftArea(LeftArea::Search);
    m_edtFind->setFocus();
}

// The tool buttons and the View item have already changed their state when
// their handlers run.
void TfrmMain::m_tbnFolderClick()
{
    ShowLeftArea(m_tbnFolder->isChecked() ? LeftArea::Folders : LeftArea::None);
}

void TfrmMain::m_tbnSearchClick()
{
    if (!m_tbnSearch->isChecked()) {
        ShowLeftArea(LeftArea::None);
        return;
    }
    ShowLeftArea(LeftArea::Search);
    m_edtFind->setFocus();
}

void TfrmMain::m_muiFolderClick()
{
    ShowLeftArea(m_muiFolder->isChecked() ? LeftArea::Folders : LeftArea::None);
}

void TfrmMain::m_spbClose1Click()
{
    ShowLeftArea(LeftArea::None);
}

void TfrmMain::m_spbClose2Click()
{
    ShowLeftArea(LeftArea::None);
}

void TfrmMain::m_muiToolbarClick()
{
    m_tobButton->setVisible(m_muiToolbar->isChecked());
}

void TfrmMain::m_muiStatusbarClick()
{
    m_ssbStatus->setVisible(m_muiStatusbar->isChecked());
}

void TfrmMain::m_muiTopClick()
{
    const bool topmost = m_muiTop->isChecked();
    SetWindowTopmost(topmost);
    TIniFile(m_strIniFile).WriteBool(QStringLiteral("SETTINGS"), QStringLiteral("ISTOP"), topmost);
}

// The window hides itself to the tray at the next minimize.
void TfrmMain::m_muiHideClick()
{
    const bool hide = m_muiHide->isChecked();
    m_trayicon->setVisible(hide);
    TIniFile(m_strIniFile).WriteBool(QStringLiteral("SETTINGS"), QStringLiteral("ISHIDE"), hide);
}

void TfrmMain::m_muiFontClick()
{
    QFont chosen = m_tvFolder->font();
    if (!PromptFont(this, chosen))
        return;
    const QString family = chosen.family();
    // A font sized in pixels has no point size of its own.
    const int points = chosen.pointSize() > 0 ? chosen.pointSize() : QFontInfo(chosen).pointSize();

    TIniFile ini(m_strIniFile);
    ini.WriteString(QStringLiteral("FONT"), QStringLiteral("FontName"), family);
    ini.WriteInteger(QStringLiteral("FONT"), QStringLiteral("FontSize"), points);

    for (QWidget* view :
         {static_cast<QWidget*>(m_tvFolder), static_cast<QWidget*>(m_lvURL), static_cast<QWidget*>(m_lvFind)})
        SetViewFont(view, family, points);
}

// The manual lies beside the program, as an HTML page for the desktop's own
// handler: the name keeps the design's "Help", the extension says what the
// desktop is to open it with.
void TfrmMain::m_muiContentsClick()
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Help.html");
    if (!QFileInfo(path).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        MessageDlg(QStringLiteral("Open help file failed !"), MsgKind::Error, MsgButtons::Ok, this);
}

void TfrmMain::m_muiAboutClick()
{
    TfrmAbout dialog(this);
    frmAbout = &dialog;
    const auto forget = qScopeGuard([] { frmAbout = nullptr; });
    dialog.exec();
}
