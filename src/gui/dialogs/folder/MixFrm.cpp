// The properties of several selected rows: how many folders and URL items, and where.
#include "gui/dialogs/folder/MixFrm.h"

#include "core/store/BookModel.h"
#include "gui/dialogs/folder/FolderFrm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TfrmMix* frmMix = nullptr;

TfrmMix::TfrmMix(const QList<ListRecord>& rows, const QString& location, QWidget* owner)
    : QDialog(owner)
    , m_rows(rows)
    , m_location(location)
{
    setObjectName(QStringLiteral("frmMix"));
    const PropertyForm::Controls controls = PropertyForm::Build(this, QStringLiteral("Property"));
    m_edtName = controls.name;
    m_edtNote1 = controls.location;
    m_edtNote2 = controls.contents;
    m_btnOK = controls.ok;
    m_btnCancel = controls.cancel;

    // A selection has no one name: the box stays empty and shaded.
    m_edtName->setEnabled(false);
    QPalette palette = m_edtName->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Midlight));
    m_edtName->setPalette(palette);

    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmMix::~TfrmMix() = default;

void TfrmMix::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmMix::FormShow()
{
    int folders = 0;
    int items = 0;
    for (const ListRecord& row : m_rows) {
        if (URLFOLDER_T* folder = row.folder) {
            // A selected folder counts itself as well as its whole subtree.
            CountFolderContents(folder, folders, items);
            ++folders;
        } else {
            ++items;
        }
    }
    m_edtNote1->setText(m_location);
    m_edtNote2->setText(PropertyForm::Contents(items, folders));
}
