/*
 * Wraps the program's message box, file, folder and font dialogs so tests can run them without a
 * user. After Prompts::StartScript each prompt is recorded and its answer taken from a queue
 * filled by QueueAnswer, QueuePath or QueueFont; an empty queue ends the process through qFatal
 * naming the prompt. Without a script each call opens the real Qt dialog, parented to the given
 * widget or else the active window. StopScript drops the queues and the records.
 */
#include "platform/Prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

#include <deque>

namespace {

// Process-wide scripted state; file and folder prompts both take from the one paths queue, and
// recorded keeps each prompt's kind, message kind, buttons and text in order.
struct Script
{
    bool active = false;
    std::deque<MsgResult> answers;
    std::deque<QString> paths;
    std::deque<std::pair<QFont, bool>> fonts;
    std::vector<Prompts::Record> recorded;
};

Script& script()
{
    static Script instance;
    return instance;
}

// Takes the oldest queued answer; an empty queue aborts through qFatal with `what` in the message,
// so an unexpected prompt stops the test at once.
template <typename T>
T takeScripted(std::deque<T>& queue, const QString& what)
{
    if (queue.empty())
        qFatal("Unscripted prompt: %s", qPrintable(what));
    T value = queue.front();
    queue.pop_front();
    return value;
}

void record(Prompts::Kind kind, const QString& text, MsgKind msgKind = MsgKind::Information,
            MsgButtons buttons = MsgButtons::Ok)
{
    script().recorded.push_back({kind, msgKind, buttons, text});
}

QString captionOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Error:
        return QObject::tr("Error");
    case MsgKind::Warning:
        return QObject::tr("Warning");
    case MsgKind::Information:
        return QObject::tr("Information");
    case MsgKind::Confirmation:
        return QObject::tr("Confirm");
    }
    return {};
}

QMessageBox::Icon iconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QWidget* parentOr(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

MsgResult MessageDlg(const QString& text, MsgKind kind, MsgButtons buttons, QWidget* parent)
{
    if (script().active) {
        record(Prompts::Kind::Message, text, kind, buttons);
        // A box with only Ok asks for no decision, so it is recorded but takes nothing from the
        // answers queue.
        if (buttons == MsgButtons::Ok)
            return MsgResult::Ok;
        return takeScripted(script().answers, text);
    }

    QMessageBox box(iconOf(kind), captionOf(kind), text,
                    buttons == MsgButtons::Ok ? QMessageBox::Ok : QMessageBox::Yes | QMessageBox::No,
                    parentOr(parent));
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    // Any other result of exec, such as the box closed without a button, counts as Ok for an Ok
    // box and as Cancel for a Yes/No box.
    default:
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
    }
}

QString PromptOpenFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       const QString& defaultSuffix, bool mustExist)
{
    if (script().active) {
        record(Prompts::Kind::OpenFile, caption);
        return takeScripted(script().paths, caption);
    }

    QFileDialog dialog(parentOr(parent), caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // A cancelled dialog, or one accepted with no file selected, yields an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString PromptFolder(QWidget* parent, const QString& caption, const QString& dir)
{
    if (script().active) {
        record(Prompts::Kind::Folder, caption);
        return takeScripted(script().paths, caption);
    }
    return QFileDialog::getExistingDirectory(parentOr(parent), caption, dir);
}

bool PromptFont(QWidget* parent, QFont& font)
{
    if (script().active) {
        record(Prompts::Kind::Font, QObject::tr("Font"));
        // A queued font is copied into `font` only when its flag says accepted, just as the real
        // dialog branch below does.
        const auto [chosen, accepted] = takeScripted(script().fonts, QStringLiteral("font dialog"));
        if (accepted)
            font = chosen;
        return accepted;
    }

    bool accepted = false;
    const QFont chosen = QFontDialog::getFont(&accepted, font, parentOr(parent));
    if (accepted)
        font = chosen;
    return accepted;
}

namespace Prompts {

void StartScript()
{
    // Starting clears queues and records left by an earlier script before turning scripted mode
    // on.
    script() = Script {};
    script().active = true;
}

void StopScript()
{
    script() = Script {};
}

bool IsScripted()
{
    return script().active;
}

void QueueAnswer(MsgResult answer)
{
    script().answers.push_back(answer);
}

void QueuePath(const QString& path)
{
    script().paths.push_back(path);
}

void QueueFont(const QFont& font, bool accepted)
{
    script().fonts.emplace_back(font, accepted);
}

const std::vector<Record>& Recorded()
{
    return script().recorded;
}

QStringList RecordedTexts()
{
    QStringList texts;
    for (const Record& entry : script().recorded)
        texts << entry.text;
    return texts;
}

void ClearRecorded()
{
    script().recorded.clear();
}

} // namespace Prompts
