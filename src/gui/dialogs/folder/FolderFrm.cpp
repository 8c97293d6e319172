// The folder properties dialog: the name, renamed through the book's editor, place and contents.
#include "gui/dialogs/folder/FolderFrm.h"

#include "core/platform/CodePage.h"
#include "core/store/FolderName.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/DialogButtons.h"
#include "gui/platform/Prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TfrmFolder* frmFolder = nullptr;

namespace PropertyForm {

namespace {

// A read-only box without border in the button face colour: its text can be
// selected and copied but not changed.
QLineEdit* noteBox(QDialog* dialog, const char* name)
{
    auto* box = new QLineEdit(dialog);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setFrame(false);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
    return box;
}

} // namespace

Controls Build(QDialog* dialog, const QString& caption)
{
    dialog->setWindowTitle(caption);
    dialog->setFont(QFont(QStringLiteral("Tahoma")));

    Controls controls {};
    controls.name = new QLineEdit(dialog);
    controls.name->setObjectName(QStringLiteral("m_edtName"));
    controls.location = noteBox(dialog, "m_edtNote1");
    controls.contents = noteBox(dialog, "m_edtNote2");

    controls.ok = MakeButton(dialog, QStringLiteral("m_btnOK"), QStringLiteral("OK"), ButtonRole::Default);
    controls.cancel
        = MakeButton(dialog, QStringLiteral("m_btnCancel"), QStringLiteral("Cancel"), ButtonRole::Cancel);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Name:"), dialog), 0, 0);
    grid->addWidget(controls.name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Location:"), dialog), 1, 0);
    grid->addWidget(controls.location, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Contains:"), dialog), 2, 0);
    grid->addWidget(controls.contents, 2, 1);
    grid->setColumnMinimumWidth(1, 260);

    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({controls.ok, controls.cancel}));
    // A dialog border: the size follows the contents and cannot be dragged.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return controls;
}

QString Location(const QModelIndex& node)
{
    if (!node.isValid())
        return QStringLiteral("\\");
    QString location;
    for (QModelIndex at = node; at.isValid(); at = at.parent())
        location.prepend(QLatin1Char('\\') + at.data().toString());
    return location;
}

QString Contents(int items, int folders)
{
    return QStringLiteral("%1 URL item(s) , %2 Folder(s)").arg(items).arg(folders);
}

} // namespace PropertyForm

TfrmFolder::TfrmFolder(QWidget* owner)
    : QDialog(owner)
    , m_bListMode(false)
{
    setObjectName(QStringLiteral("frmFolder"));
    const PropertyForm::Controls controls = PropertyForm::Build(this, QStringLiteral("Folder Property"));
    m_edtName = controls.name;
    m_edtNote1 = controls.location;
    m_edtNote2 = controls.contents;
    m_btnOK = controls.ok;
    m_btnCancel = controls.cancel;
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmFolder::m_btnOKClick);
}

TfrmFolder::~TfrmFolder() = default;

void TfrmFolder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmFolder::FormShow()
{
    TfrmMain* main = frmMain;
    URLFOLDER_T* folder = nullptr;
    QModelIndex locationStart;
    m_bListMode = main->HasKeyboardFocus(main->m_lvURL);
    if (m_bListMode) {
        folder = main->SelectedRow().folder;
        locationStart = main->SelectedNode();
    } else {
        const QModelIndex node = main->SelectedNode();
        folder = NodeFolder(node);
        locationStart = node.parent();
    }
    if (!folder)
        return;

    int folders = 0;
    int items = 0;
    CountFolderContents(folder, folders, items);
    m_edtName->setText(FromAnsi(folder->strName));
    m_edtNote1->setText(PropertyForm::Location(locationStart));
    m_edtNote2->setText(PropertyForm::Contents(items, folders));
}

QModelIndex TfrmFolder::NodeToRename() const
{
    TfrmMain* main = frmMain;
    const QModelIndex selected = main->SelectedNode();
    if (!m_bListMode)
        return selected;
    // The row's caption can be older than its node's text, so the node is
    // found by the folder it carries: a name match could rename another folder.
    const QModelIndex node = main->NodeOf(main->SelectedRow().folder);
    return node.isValid() && node.parent() == selected ? node : QModelIndex();
}

void TfrmFolder::m_btnOKClick()
{
    const QString name = m_edtName->text();
    const QModelIndex node = NodeToRename();
    if (!node.isValid()) {
        // The folder is no longer under the listed one: nothing to rename.
        accept();
        return;
    }

    switch (CheckFolderName(name, frmMain->SiblingNameExists(node, name))) {
    case FolderNameError::Empty:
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
    if (name != node.data().toString())
        Rename(node, name);
    accept();
}

void TfrmFolder::Rename(const QModelIndex& node, const QString& name)
{
    // The node and the list row follow the editor; the row keeps its place.
    frmMain->m_editor.RenameFolder(frmMain->ParentFolder(node), NodeFolder(node), ToAnsi(name));
}
