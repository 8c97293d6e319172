// The main window on the work folder its environment names, set up to end the
// way the program ends from outside, after an edit that only a close writes:
// a root folder "Edited". It prints "dialog" whenever a dialog shows. With the
// argument "dialog" it opens the Switch dialog at once; with "dismiss" it
// answers every message box with OK. With "menu" it opens the folder tree's
// context menu and prints "menu", and "menu closed" when it closes; with
// "drag" it starts moving the selected folder by drag and prints "drag" from
// inside the drag and "drag over" once it has ended. With either it prints
// "window closed" when the main window goes. A second argument "session"
// ends the desktop session from inside what is open, as a logout would.

#include "gui/app/Application.h"
#include "gui/app/SessionEnd.h"
#include "gui/mainwindow/MainFrm.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {

void report(const char* what)
{
    std::puts(what);
    std::fflush(stdout);
}

class DialogWatcher : public QObject
{
public:
    DialogWatcher(bool dismissBoxes, bool reportMenus)
        : m_dismissBoxes(dismissBoxes)
        , m_reportMenus(reportMenus)
    { }

    // With menus reported, the main window's going is reported too.
    void WatchWindow(const QWidget* window) { m_window = window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_reportMenus) {
            const bool menu = qobject_cast<QMenu*>(watched) != nullptr;
            if (menu && event->type() == QEvent::Show)
                report("menu");
            if (menu && event->type() == QEvent::Hide)
                report("menu closed");
            if (watched == m_window && event->type() == QEvent::Hide)
                report("window closed");
        }
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isWindow()) {
            report("dialog");
            if (m_dismissBoxes && qobject_cast<QMessageBox*>(dialog))
                QTimer::singleShot(0, dialog, &QDialog::accept);
        }
        return false;
    }

private:
    bool m_dismissBoxes;
    bool m_reportMenus;
    const QWidget* m_window = nullptr;
};

// Adds the root folder "Edited" as a person does: New Root, then the name
// typed into the folder's in-place editor and confirmed with Enter.
bool AddEditedRoot(TfrmMain& window)
{
    auto* newRoot = window.findChild<QAction*>(QStringLiteral("m_muiNewRoot"));
    auto* tree = window.findChild<QTreeView*>(QStringLiteral("m_tvFolder"));
    if (!newRoot || !tree)
        return false;
    newRoot->trigger();
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : tree->viewport()->findChildren<QLineEdit*>()) {
        if (open->isVisible())
            editor = open;
    }
    if (!editor)
        return false;
    editor->setText(QStringLiteral("Edited"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    // The editor hands its text over from a queued call.
    QCoreApplication::processEvents();
    return true;
}

// Opens what `mode` names in front of the window; then, with `endSession`,
// ends the session from inside it.
void OpenInFront(TfrmMain& window, const QByteArray& mode, bool endSession)
{
    auto* tree = window.findChild<TViewTree*>(QStringLiteral("m_tvFolder"));
    const auto whenOpen = [endSession] {
        if (endSession)
            emit qApp->commitDataRequest(*qApp->findChild<QSessionManager*>());
    };
    if (mode == "menu") {
        emit tree->customContextMenuRequested(QPoint(2, 2));
        QTimer::singleShot(0, qApp, whenOpen);
    } else if (mode == "drag") {
        // Runs inside the drag's own event loop.
        QTimer::singleShot(0, qApp, [whenOpen] {
            if (QThread::currentThread()->loopLevel() > 1)
                report("drag");
            whenOpen();
        });
        emit tree->dragStarting();
        report("drag over");
    }
}

} // namespace

int main(int argc, char* argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    // The offscreen platform ends a drag at once; the minimal one runs it
    // in its own event loop until it is dropped or cancelled.
    if (mode == "drag")
        qputenv("QT_QPA_PLATFORM", "minimal");
    TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    DialogWatcher watcher(mode == "dismiss", mode == "menu" || mode == "drag");
    app.installEventFilter(&watcher);

    TfrmMain window;
    watcher.WatchWindow(&window);
    if (!window.ShowMainForm())
        return 1;
    window.ShowAsCreated();
    if (!AddEditedRoot(window)) {
        std::fputs("termination_peer: the new root could not be named\n", stderr);
        return 1;
    }
    SessionEnd sessionEnd(&window);
    if (mode == "dialog")
        QTimer::singleShot(0, window.findChild<QAction*>(QStringLiteral("m_muiOpen")), &QAction::trigger);
    const bool endSession = argc > 2 && QByteArray(argv[2]) == "session";
    QTimer::singleShot(0, &window, [&window, mode, endSession] { OpenInFront(window, mode, endSession); });
    app.exec();
    return 0;
}
