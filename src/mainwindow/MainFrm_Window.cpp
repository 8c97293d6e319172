/*
 * Handles the main window's stacking and hiding. When the window becomes minimized and m_muiHide
 * is checked, changeEvent queues ApplicationEvents1Minimize, which hides each visible top-level
 * window that is not a popup or tooltip and keeps it in m_hiddenWindows. Opening from the tray, or
 * ActivateMainWindow while the tray icon shows, shows those windows again before raising the main
 * window. Leaving the minimized state queues ApplicationEvents1Restore, which reapplies
 * stay-on-top when m_muiTop is checked.
 */
#include "mainwindow/MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QWindowStateChangeEvent>

void TfrmMain::SetWindowTopmost(bool topmost)
{
    // Returning when the flag already matches avoids the hide-and-show that setting it causes.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost)
        return;
    // Changing a window's flags hides it; a shown window is shown again where it was.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible)
        show();
}

void TfrmMain::ShowHiddenWindows()
{
    // Windows are shown last-hidden first, null entries are skipped, and the list is then emptied
    // so no window is shown twice.
    for (auto it = m_hiddenWindows.crbegin(); it != m_hiddenWindows.crend(); ++it) {
        if (*it)
            (*it)->show();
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
    if (!m_muiHide->isChecked())
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip) {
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
    // Comparing with oldState makes only a real transition into or out of minimized queue a
    // handler.
    const bool wasMinimized = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !wasMinimized && isVisible()) {
        // Hiding from within the state change confuses some window managers.
        QMetaObject::invokeMethod(this, &TfrmMain::ApplicationEvents1Minimize, Qt::QueuedConnection);
    } else if (!isMinimized() && wasMinimized) {
        QMetaObject::invokeMethod(this, &TfrmMain::ApplicationEvents1Restore, Qt::QueuedConnection);
    }
}
