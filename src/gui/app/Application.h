// The application object, which shows an exception that escapes a command.
#pragma once

#include <QApplication>

#include <exception>

// The application object. An exception that an event handler lets escape is
// shown in an error box and the event loop goes on, so a failed command ends
// where it stands instead of ending the program.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an exception's text in an error box; null stands for something
    // thrown that is not an exception object, shown with an empty text.
    static void ShowException(const std::exception* error);
};

// Runs a command's work and shows an error that escapes it as the exception box
// does. Long commands use it so that no exception unwinds through Qt's own
// event handling, which is not exception-safe.
template <typename Work>
void RunShowingErrors(Work&& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        TApplication::ShowException(&error);
    } catch (...) {
        TApplication::ShowException(nullptr);
    }
}
