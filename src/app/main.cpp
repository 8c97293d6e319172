// The program's start: one run per user, the application object, the main window.
#include "core/platform/DurableFile.h"
#include "core/store/Backup.h"
#include "gui/app/Application.h"
#include "gui/app/SessionEnd.h"
#include "gui/app/SingleInstance.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/ImageLists.h"

#include <memory>
#include <optional>

namespace {

const QString ProgramName = QStringLiteral("Quarvel");

// True when this start must end at once: the program already runs for this
// user with its window. A running copy of this very program has then been
// asked to come to the front; a different program under the same name is
// left alone.
bool EndsAsLaterStart(SingleInstance& single, SingleInstance::Lock lock)
{
    if (lock != SingleInstance::Lock::HeldByRunning)
        return false;
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Destroy Me"));
    if (single.SignalRunning() != SingleInstance::Answer::NoWindow)
        return true;
    // The running start has no window yet: this start runs as a further
    // instance, under its own name.
    QGuiApplication::setApplicationDisplayName(ProgramName);
    return false;
}

// Temporary copies that a run killed while it wrote left beside the files
// this run writes.
void RemoveAbandonedTemporaries(const TfrmMain& window)
{
    for (const QString& file : {window.IniFile(), window.DataFile(), BackupFileName(window.DataFile())})
        DurableFile::RemoveAbandonedTemporaries(file);
}

void RunMainWindow(TApplication& app, SingleInstance& single, bool answersLaterStarts)
{
    // Outlives the window, whose settings and backup copy are written as it
    // goes: a logout's signals must not cut those short either.
    std::optional<SessionEnd> sessionEnd;
    // Declared outside the handler so that an escaped exception is shown
    // before the window goes and writes its settings.
    std::unique_ptr<TfrmMain> window;
    try {
        window = std::make_unique<TfrmMain>();
        if (window->ShowMainForm()) {
            RemoveAbandonedTemporaries(*window);
            // Before anybody can find the window: from then on a logout or a
            // kill writes the book as a close does.
            sessionEnd.emplace(window.get());
            if (answersLaterStarts && single.Listen())
                QObject::connect(&single, &SingleInstance::bringToFrontRequested, window.get(),
                                 &TfrmMain::ActivateMainWindow);
            window->ShowAsCreated();
            app.exec();
        }
    } catch (const std::exception& error) {
        TApplication::ShowException(&error);
    } catch (...) {
        TApplication::ShowException(nullptr);
    }
    window.reset();
}

} // namespace

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    QApplication::setApplicationName(ProgramName);
    QApplication::setOrganizationName(QStringLiteral("Halvory"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quarvel"));
    QApplication::setWindowIcon(ImageLists::AppIcon());
    // While the main window hides in the tray, closing a message box must not
    // end the run unsaved: the main window's close quits instead.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance single;
    const SingleInstance::Lock lock = single.TakeLock();
    if (EndsAsLaterStart(single, lock))
        return 0;
    RunMainWindow(app, single, lock == SingleInstance::Lock::Taken);
    return 0;
}
