// Ends a run from outside: the session's end or a termination signal closes the main window.
#include "gui/app/SessionEnd.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

// How soon a close held up by a dialog, a menu or a drag is tried again.
constexpr int RetryMs = 10;

} // namespace

SessionEnd::SessionEnd(QWidget* mainWindow, QObject* parent)
    : QObject(parent)
    , m_window(mainWindow)
{
    connect(&m_signals, &TerminationSignals::terminationRequested, this, &SessionEnd::Request);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &SessionEnd::Request);
    // Once the run's loop has ended the window is on its way out, writing its
    // settings: there is nothing left to close.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_closing = true; });
}

void SessionEnd::Request()
{
    if (m_closing)
        return;
    m_closing = true;
    CloseWhenIdle();
}

// The book may be freed only where no command is half done: not while a
// dialog, a menu or a drag waits in its own event loop inside a command.
void SessionEnd::CloseWhenIdle()
{
    if (!m_window)
        return;
    if (DismissOneInFront()) {
        QTimer::singleShot(RetryMs, this, &SessionEnd::CloseWhenIdle);
        return;
    }
    if (!m_window->close()) {
        m_closing = false;
        m_signals.Rearm();
    }
}

// True when something had to be dismissed first; one thing at a time, as
// each ends in the command that opened it.
bool SessionEnd::DismissOneInFront()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return true;
    }
    if (QThread::currentThread()->loopLevel() > 1) {
        QDrag::cancel();
        return true;
    }
    return false;
}
