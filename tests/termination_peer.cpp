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
#include <QMessageBox>
#include <QTimer>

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
    window.m_book.lstFolders.push_back(new URLFOLDER_T {"Edited", {}, {}});
    SessionEnd sessionEnd(&window);
    window.ShowAsCreated();
    if (mode == "dialog")
        QTimer::singleShot(0, window.m_muiOpen, &QAction::trigger);
    app.exec();
    return 0;
}
