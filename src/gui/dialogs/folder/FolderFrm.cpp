// The folder properties dialog: the name, renamed through the book's editor, place and contents.
#include "gui/dialogs/folder/FolderFrm.h"

#include "core/platform/CodePage.h"
#include "core/store/BookEditor.h"
#include "core/store/FolderName.h"
#include "gui/platform/DialogButtons.h"
#include "gui/platform/Prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>

// Starts null; nothing in this file assigns or reads it.
TfrmFolder* frmFolder = nullptr;

namespace PropertyForm {

namespace {

// A read-only box without border in the button face colour: its text can be
// selected and copied but not changed.
QLineEdit* noteBox(QDialog* dialog, const char* name)
{
    // The dialog becomes the box's Qt parent, so it deletes the box along with itself.
    auto* box = new QLineEdit(dialog);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setFrame(false);
    QPalette palette = box->palette();
    // Base is the background a line edit paints behind its text; giving it the button colour makes
    // the box blend into the dialog face.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
    return box;
}

} // namespace

Controls Build(QDialog* dialog, const QString& caption)
{
    dialog->setWindowTitle(caption);
    // A font set on the dialog passes down to every child that sets none of its own.
    dialog->setFont(QFont(QStringLiteral("Tahoma")));

    // Value-initialised, so any pointer not assigned below stays null.
    Controls controls {};
    controls.name = new QLineEdit(dialog);
    controls.name->setObjectName(QStringLiteral("m_edtName"));
    controls.location = noteBox(dialog, "m_edtNote1");
    controls.contents = noteBox(dialog, "m_edtNote2");

    controls.ok = MakeButton(dialog, QStringLiteral("m_btnOK"), QStringLiteral("OK"), ButtonRole::Default);
    controls.cancel
        = MakeButton(dialog, QStringLiteral("m_btnCancel"), QStringLiteral("Cancel"), ButtonRole::Cancel);

    // Created without a parent; it comes under the dialog's layout when added to it below.
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Name:"), dialog), 0, 0);
    grid->addWidget(controls.name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Location:"), dialog), 1, 0);
    grid->addWidget(controls.location, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Contains:"), dialog), 2, 0);
    grid->addWidget(controls.contents, 2, 1);
    // Column 1 holds the three boxes, so this sets their shared minimum width.
    grid->setColumnMinimumWidth(1, 260);

    // Passing the dialog installs this as its top-level layout.
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({controls.ok, controls.cancel}));
    // A dialog border: the size follows the contents and cannot be dragged.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return controls;
}

QString Location(const QModelIndex& node)
{
    // An invalid index stands for no node, which gives the root text alone.
    if (!node.isValid())
        return QStringLiteral("\\");
    QString location;
    // Each step prepends one level and then moves to the parent, so the text reads from the top
    // down; a top-level node's parent is invalid, which ends the loop.
    for (QModelIndex at = node; at.isValid(); at = at.parent())
        location.prepend(QLatin1Char('\\') + at.data().toString());
    return location;
}

QString Contents(int items, int folders)
{
    // The first argument fills %1 and the second fills %2, so the item count is shown before the
    // folder count.
    return QStringLiteral("%1 URL item(s) , %2 Folder(s)").arg(items).arg(folders);
}

} // namespace PropertyForm

TfrmFolder::TfrmFolder(BookEditor& editor, URLFOLDER_T* parent, URLFOLDER_T* folder, const QString& location,
                       QWidget* owner)
    : QDialog(owner)
    , m_editor(editor)
    , m_parent(parent)
    , m_folder(folder)
    , m_location(location)
{
    // FormShow, SiblingNameExists and the OK handler all dereference the folder; the check runs
    // only in debug builds.
    Q_ASSERT(folder);
    setObjectName(QStringLiteral("frmFolder"));
    const PropertyForm::Controls controls = PropertyForm::Build(this, QStringLiteral("Folder Property"));
    m_edtName = controls.name;
    m_edtNote1 = controls.location;
    m_edtNote2 = controls.contents;
    m_btnOK = controls.ok;
    m_btnCancel = controls.cancel;
    // Only OK is connected here; the handler decides whether the dialog closes.
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmFolder::m_btnOKClick);
}

TfrmFolder::~TfrmFolder() = default;

void TfrmFolder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising, so
    // a name typed meanwhile is not reset.
    if (!event->spontaneous())
        FormShow();
}

void TfrmFolder::FormShow()
{
    int folders = 0;
    int items = 0;
    // Both counters must start at zero because CountFolderContents adds to them rather than
    // setting them.
    CountFolderContents(m_folder, folders, items);
    m_edtName->setText(FromAnsi(m_folder->strName));
    m_edtNote1->setText(m_location);
    m_edtNote2->setText(PropertyForm::Contents(items, folders));
}

bool TfrmFolder::SiblingNameExists(const QString& name) const
{
    // `m_parent` is null for a root folder; the editor supplies the sibling list in either case.
    const URLFOLDER_LIST& siblings = m_editor.SubFolders(m_parent);
    return std::any_of(siblings.begin(), siblings.end(), [this, &name](const URLFOLDER_T* sibling) {
        // The folder itself is excluded, so keeping its current name is not a clash; names are
        // compared case-sensitively after conversion from the stored code page.
        return sibling != m_folder && FromAnsi(sibling->strName) == name;
    });
}

void TfrmFolder::m_btnOKClick()
{
    const QString name = m_edtName->text();
    const URLFOLDER_LIST& siblings = m_editor.SubFolders(m_parent);
    // `m_parent`'s sub-folders are looked up again when OK is pressed, because the book may have
    // changed while the dialog was open.
    if (std::find(siblings.begin(), siblings.end(), m_folder) == siblings.end()) {
        // The folder is no longer under the one it was shown in: nothing to rename.
        accept();
        return;
    }

    // The clash check runs before CheckFolderName and its result is passed in, even for a name
    // that will then be rejected.
    switch (CheckFolderName(name, SiblingNameExists(name))) {
    case FolderNameError::Empty:
        // An empty name shows no message and the dialog stays open.
        return;
    case FolderNameError::TooLong:
        MessageDlg(QStringLiteral("Name is too long!"), MsgKind::Error, MsgButtons::Ok, this);
        return;
    case FolderNameError::ForbiddenCharacter:
        MessageDlg(ForbiddenCharactersMessage(), MsgKind::Error, MsgButtons::Ok, this);
        return;
    case FolderNameError::NameExists:
        MessageDlg(NameExistsMessage(), MsgKind::Error, MsgButtons::Ok, this);
        return;
    case FolderNameError::None:
        break;
    }
    // The tree's node and the list's row follow the editor; the row keeps its place.
    if (name != FromAnsi(m_folder->strName))
        m_editor.RenameFolder(m_parent, m_folder, ToAnsi(name));
    accept();
}
