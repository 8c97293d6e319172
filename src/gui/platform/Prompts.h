// Every message box and file, folder and font dialog of the program, scriptable in tests.
#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

// Every message box and every file, folder and font dialog of the program goes
// through here. Tests switch on scripted mode: answers come from a queue, each
// prompt is recorded with its kind and text, and a prompt that needs an answer
// nobody queued aborts the test instead of blocking it.

enum class MsgKind
{
    Error,
    Warning,
    Information,
    Confirmation
};

enum class MsgButtons
{
    Ok,
    YesNo
};

enum class MsgResult
{
    Ok,
    Yes,
    No,
    Cancel
};

// The window a prompt belongs to: `preferred` or its nearest shown ancestor
// window, else the modal dialog that runs, else the active window; null when
// there is none. A prompt parented to it opens above it, also when that window
// stays on top (an unparented one is stacked by the window manager on its own,
// below such a window).
QWidget* DialogOwner(QWidget* preferred = nullptr);

// A modal message box with a fixed text; the answer is the button pressed.
// When the box has taken the keyboard focus from its window for good (the
// control that had it was closed or hidden meanwhile), the focus goes back to
// the nearest control of the same place that can take it.
MsgResult MessageDlg(const QString& text, MsgKind kind, MsgButtons buttons = MsgButtons::Ok,
                     QWidget* parent = nullptr);

// Open-file dialog: the chosen full path, or empty on cancel. `defaultSuffix`
// is added to a name typed without one; a name that does not exist yet may be
// chosen unless `mustExist`.
QString PromptOpenFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       const QString& defaultSuffix = {}, bool mustExist = false);

// Folder-selection dialog: the chosen folder, or empty on cancel. It shows
// folders only and offers no way to make a new one.
QString PromptFolder(QWidget* parent, const QString& caption, const QString& dir);

// Font dialog: true and `font` changed when the user confirms.
bool PromptFont(QWidget* parent, QFont& font);

namespace Prompts {

enum class Kind
{
    Message,
    OpenFile,
    Folder,
    Font
};

struct Record
{
    Kind kind;
    MsgKind msgKind; // for messages
    MsgButtons buttons; // for messages
    QString text; // message text, or the dialog's caption
    QPointer<QWidget> owner; // the window it would open above (DialogOwner)
};

// Scripted mode for tests. OK-only message boxes answer themselves; every
// other prompt takes the next queued answer of its type.
void StartScript();
void StopScript();
bool IsScripted();

void QueueAnswer(MsgResult answer);
void QueuePath(const QString& path); // empty = cancel
void QueueFont(const QFont& font, bool accepted = true);

const std::vector<Record>& Recorded();
QStringList RecordedTexts();
void ClearRecorded();

} // namespace Prompts
