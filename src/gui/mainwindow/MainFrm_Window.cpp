// The main window's place among windows: stay on top, hide, the tray, bring to front, exit.
#include "gui/mainwindow/MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QWindowStateChangeEvent>

void TfrmMain::SetWindowTopmost(bool topmost)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost)
        return;
    // Changing a window's flags hides it; a shown window is shown again where it was.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible)
        show();
}

// The program's own windows: the main window and its dialogs. Qt keeps
// further top-level windows of its own, the tray icon's among them, which
// hiding would take from the screen.
bool TfrmMain::IsForm(const QWidget* window) const
{
    return window == this || qobject_cast<const QDialog*>(window);
}

void TfrmMain::ShowHiddenWindows()
{
    for (auto it = m_hiddenWindows.crbegin(); it != m_hiddenWindows.crend(); ++it) {
        QWidget* window = *it;
        if (!window)
            continue;
        // Restored before it is shown: a window shown while minimized comes
        // up as an icon, and the window manager's late word on that would
        // send it back to the tray.
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    }
    m_hiddenWindows.clear();
}

void TfrmMain::BringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TfrmMain::ActivateMainWindow()
{
    if (m_trayicon->isVisible())
        ShowHiddenWindows();
    BringToFront();
}

void TfrmMain::m_muiTrayOpenClick()
{
    ShowHiddenWindows();
    BringToFront();
    if (m_muiTop->isChecked())
        SetWindowTopmost(true);
}

void TfrmMain::ApplicationEvents1Minimize()
{
    // Queued by the state change: the window may have been restored since.
    if (!m_muiHide->isChecked() || !isMinimized())
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && IsForm(window)) {
            m_hiddenWindows.append(window);
            window->hide();
        }
    }
}

void TfrmMain::ApplicationEvents1Restore()
{
    if (m_muiTop->isChecked())
        SetWindowTopmost(true);
}

void TfrmMain::m_muiExitClick()
{
    close();
}

void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool wasMinimized = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !wasMinimized && isVisible()) {
        // Hiding from within the state change confuses some window managers.
        QMetaObject::invokeMethod(this, &TfrmMain::ApplicationEvents1Minimize, Qt::QueuedConnection);
    } else if (!isMinimized() && wasMinimized) {
        QMetaObject::invokeMethod(this, &TfrmMain::ApplicationEvents1Restore, Qt::QueuedConnection);
    }
}
