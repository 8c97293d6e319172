// The main window on the work folder its environment names, set up to end the
// way the program ends from outside, after an edit that only a close writes:
// a root folder "Edited". It prints "dialog" whenever a dialog shows. With the
// argument "dialog" it opens the Switch dialog at once; with "dismiss" it
// answers every message box with OK.

#include "gui/app/Application.h"
#include "gui/app/SessionEnd.h"
#include "gui/mainwindow/MainFrm.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {

class DialogWatcher : public QObject
{
public:
    explicit DialogWatcher(bool dismissBoxes)
        : m_dismissBoxes(dismissBoxes)
    { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isWindow()) {
            std::puts("dialog");
            std::fflush(stdout);
            if (m_dismissBoxes && qobject_cast<QMessageBox*>(dialog))
                QTimer::singleShot(0, dialog, &QDialog::accept);
        }
        return false;
    }

private:
    bool m_dismissBoxes;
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

} // namespace

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    DialogWatcher watcher(mode == "dismiss");
    app.installEventFilter(&watcher);

    TfrmMain window;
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
    app.exec();
    return 0;
}
