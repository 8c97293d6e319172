// TApplication: an escaped exception shown in an error box, the event loop kept running.
#include "gui/app/Application.h"

#include "gui/platform/Prompts.h"

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{ }

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(&error);
    } catch (...) {
        ShowException(nullptr);
    }
    return false;
}

void TApplication::ShowException(const std::exception* error)
{
    MessageDlg(error ? QString::fromUtf8(error->what()) : QString(), MsgKind::Error);
}
