// Ends a run from outside: the session's end or a termination signal closes the main window.
#pragma once

#include "core/platform/TerminationSignals.h"

#include <QObject>
#include <QPointer>

class QWidget;

// Ends the run when the desktop session ends (the session manager's commit
// request) or a termination signal comes: whatever is open in front of the
// main window (dialogs, menus, a drag) is dismissed as Escape would, and then
// the main window closes the normal way, which writes the book. Further
// requests while that close runs are the same request. A close that the
// window refuses (the book could not be written) leaves it open, and the next
// request tries again. Signals stay caught while it lives: the main window
// goes first, so its last writes at the end of the run are not cut short.
class SessionEnd : public QObject
{
    Q_OBJECT

public:
    explicit SessionEnd(QWidget* mainWindow, QObject* parent = nullptr);

    void Request();

private:
    void CloseWhenIdle();
    bool DismissOneInFront();

    QPointer<QWidget> m_window;
    TerminationSignals m_signals;
    bool m_closing = false;
};
