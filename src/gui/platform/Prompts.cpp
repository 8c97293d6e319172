// The prompts: the real boxes and dialogs, or the scripted answers of tests.
#include "gui/platform/Prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <deque>

namespace {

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

template <typename T>
T takeScripted(std::deque<T>& queue, const QString& what)
{
    if (queue.empty())
        qFatal("Unscripted prompt: %s", qPrintable(what));
    T value = queue.front();
    queue.pop_front();
    return value;
}

void record(Prompts::Kind kind, QWidget* parent, const QString& text, MsgKind msgKind = MsgKind::Information,
            MsgButtons buttons = MsgButtons::Ok)
{
    script().recorded.push_back({kind, msgKind, buttons, text, DialogOwner(parent)});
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

// The nearest window from `widget` up through its owners that is shown.
QWidget* shownWindowOf(QWidget* widget)
{
    for (QWidget* window = widget ? widget->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

// Whether `window` owns `other`, directly or through other windows.
bool ownsWindow(const QWidget* window, const QWidget* other)
{
    for (const QWidget* owner = other->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner == window)
            return true;
    }
    return false;
}

// The control that has the keyboard focus before a box opens, and its
// ancestors up to its window.
class FocusReturn
{
public:
    explicit FocusReturn(QWidget* owner)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus && owner)
            focus = owner->focusWidget();
        for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
            m_chain << widget;
            if (widget->isWindow())
                break;
        }
    }

    // Restores now, and again once the caller's own work after the box is
    // done: a control that lost the focus to the box (an in-place editor) may
    // be closed only then.
    void Restore() const
    {
        RestoreNow();
        if (QWidget* window = m_chain.isEmpty() ? nullptr : m_chain.constLast().data())
            QTimer::singleShot(0, window, [chain = *this] { chain.RestoreNow(); });
    }

private:
    // When the window's focus control has gone or is hidden, the nearest one
    // of the chain that can take the focus gets it; a focus the window still
    // holds is left alone.
    void RestoreNow() const
    {
        QWidget* window = m_chain.isEmpty() ? nullptr : m_chain.constLast().data();
        if (!window)
            return;
        const QWidget* now = window->focusWidget();
        if (now && now->isVisible())
            return;
        for (const QPointer<QWidget>& widget : m_chain) {
            if (widget && widget->isVisible() && widget->isEnabled()
                && (widget->focusPolicy() != Qt::NoFocus || widget->focusProxy())) {
                widget->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }

    QList<QPointer<QWidget>> m_chain;
};

} // namespace

QWidget* DialogOwner(QWidget* preferred)
{
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* window = shownWindowOf(preferred);
    if (!window)
        return modal ? modal : QApplication::activeWindow();
    // A window blocked by a modal dialog of its own: the prompt goes above
    // that dialog, where the user is.
    if (modal && modal != window && ownsWindow(window, modal))
        return modal;
    return window;
}

MsgResult MessageDlg(const QString& text, MsgKind kind, MsgButtons buttons, QWidget* parent)
{
    if (script().active) {
        record(Prompts::Kind::Message, parent, text, kind, buttons);
        if (buttons == MsgButtons::Ok)
            return MsgResult::Ok;
        return takeScripted(script().answers, text);
    }

    QWidget* owner = DialogOwner(parent);
    const FocusReturn focus(owner);
    QMessageBox box(iconOf(kind), captionOf(kind), text,
                    buttons == MsgButtons::Ok ? QMessageBox::Ok : QMessageBox::Yes | QMessageBox::No, owner);
    const int answer = box.exec();
    focus.Restore();
    switch (answer) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    default:
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
    }
}

QString PromptOpenFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       const QString& defaultSuffix, bool mustExist)
{
    if (script().active) {
        record(Prompts::Kind::OpenFile, parent, caption);
        return takeScripted(script().paths, caption);
    }

    QFileDialog dialog(DialogOwner(parent), caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString PromptFolder(QWidget* parent, const QString& caption, const QString& dir)
{
    if (script().active) {
        record(Prompts::Kind::Folder, parent, caption);
        return takeScripted(script().paths, caption);
    }
    // Qt's own dialog: the desktop's dialogs always offer to make a folder.
    // Read-only, it disables that button, which is then hidden as well.
    QFileDialog dialog(DialogOwner(parent), caption, dir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
    if (auto* newFolder = dialog.findChild<QWidget*>(QStringLiteral("newFolderButton")))
        newFolder->hide();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool PromptFont(QWidget* parent, QFont& font)
{
    if (script().active) {
        record(Prompts::Kind::Font, parent, QObject::tr("Font"));
        const auto [chosen, accepted] = takeScripted(script().fonts, QStringLiteral("font dialog"));
        if (accepted)
            font = chosen;
        return accepted;
    }

    bool accepted = false;
    const QFont chosen = QFontDialog::getFont(&accepted, font, DialogOwner(parent));
    if (accepted)
        font = chosen;
    return accepted;
}

namespace Prompts {

void StartScript()
{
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
