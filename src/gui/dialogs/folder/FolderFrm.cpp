#include "gui/dialogs/folder/FolderFrm.h"

#include "core/platform/CodePage.h"
#include "core/store/FolderName.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/DialogButtons.h"
#include "gui/platform/Prompts.h"
#include "gui/views/ViewItems.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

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

QString Location(const QTreeWidgetItem* node)
{
    if (!node)
        return QStringLiteral("\\");
    QString location;
    for (; node; node = node->parent())
        location.prepend(QLatin1Char('\\') + node->text(0));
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
    const QTreeWidgetItem* locationStart = nullptr;
    m_bListMode = main->HasKeyboardFocus(main->m_lvURL);
    if (m_bListMode) {
        folder = RowFolder(main->SelectedRow());
        locationStart = main->SelectedNode();
    } else {
        const QTreeWidgetItem* node = main->SelectedNode();
        folder = NodeFolder(node);
        locationStart = node ? node->parent() : nullptr;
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

QTreeWidgetItem* TfrmFolder::NodeToRename() const
{
    TfrmMain* main = frmMain;
    QTreeWidgetItem* selected = main->SelectedNode();
    if (!m_bListMode)
        return selected;
    // The row's caption can be older than its node's text, so the node is
    // found by the folder it carries: a name match could rename another folder.
    return main->ChildNodeOf(selected, RowFolder(main->SelectedRow()));
}

void TfrmFolder::m_btnOKClick()
{
    const QString name = m_edtName->text();
    QTreeWidgetItem* node = NodeToRename();
    if (!node) {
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
    if (name != node->text(0))
        Rename(node, name);
    accept();
}

void TfrmFolder::Rename(QTreeWidgetItem* node, const QString& name)
{
    frmMain->m_editor.RenameFolder(frmMain->ParentFolder(node), NodeFolder(node), ToAnsi(name));
    node->setText(0, name);
    if (m_bListMode)
        frmMain->SelectedRow()->setText(0, name);
}
