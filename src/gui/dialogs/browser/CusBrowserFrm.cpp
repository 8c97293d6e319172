// The "Browser Definition" dialog: the browser lines of the settings file as rows to edit.

#include "gui/dialogs/browser/CusBrowserFrm.h"

#include "core/platform/IniFile.h"
#include "core/store/BrowserLine.h"
#include "gui/dialogs/browser/AddBrowserFrm.h"
#include "gui/platform/DialogButtons.h"
#include "gui/platform/Named.h"
#include "gui/platform/Prompts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

// Global handle for this dialog; nothing in this file sets it.
TfrmCusBrowser* frmCusBrowser = nullptr;

namespace {

// A row's caption is the name; sub-item 0 (column 1) the quoted path, sub-item
// 1 (column 2) "Default" on the default row only. A row made from a line that
// defines no browser has neither and keeps that line to write it back.
enum Column
{
    NameColumn,
    PathColumn,
    DefaultColumn
};

// Holds the untouched settings line on a row that defines no browser, so OK can write that line
// back unchanged.
constexpr int kLineRole = Qt::UserRole;

// Derives the row's kind from its texts: 0 when the path is empty, 1 for a browser row, 2 for a
// browser row with the default column filled.
int subItemCount(const QTreeWidgetItem* row)
{
    if (row->text(PathColumn).isEmpty())
        return 0;
    return row->text(DefaultColumn).isEmpty() ? 1 : 2;
}

bool isDefaultRow(const QTreeWidgetItem* row)
{
    // Both tests are needed: the default column must be filled and must hold exactly the default
    // marker.
    return subItemCount(row) == 2 && row->text(DefaultColumn) == BrowserLine::kDefaultMarker;
}

QString rowLine(const QTreeWidgetItem* row)
{
    if (subItemCount(row) == 0)
        return row->data(NameColumn, kLineRole).toString();
    return BrowserLine::Compose(row->text(NameColumn), row->text(PathColumn), subItemCount(row) == 2);
}

// Shows the add-and-edit dialog, known as frmAddBrowser meanwhile; true when
// it closes with OK.
bool showAddBrowser(TfrmAddBrowser& dialog)
{
    // The global points at the stack dialog only while it runs; the scope guard clears it on every
    // way out, an exception included.
    frmAddBrowser = &dialog;
    const auto forget = qScopeGuard([] { frmAddBrowser = nullptr; });
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

TfrmCusBrowser::TfrmCusBrowser(QWidget* owner, const QString& iniFile)
    : QDialog(owner)
    , m_strIniFile(iniFile)
{
    setObjectName(QStringLiteral("frmCusBrowser"));
    setWindowTitle(QStringLiteral("Browser Definition"));

    m_lvBrowser = named(new QTreeWidget(this), "m_lvBrowser");
    m_lvBrowser->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Path"), QStringLiteral("Is Default")});
    m_lvBrowser->setColumnWidth(NameColumn, 128);
    m_lvBrowser->setColumnWidth(PathColumn, 260);
    m_lvBrowser->setColumnWidth(DefaultColumn, 100);
    m_lvBrowser->setRootIsDecorated(false);
    m_lvBrowser->setItemsExpandable(false);
    m_lvBrowser->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lvBrowser->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows change only through the Edit and add dialogs, never in place; the header below is not
    // clickable, so row order stays the file's line order.
    m_lvBrowser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lvBrowser->header()->setSectionsClickable(false);
    m_lvBrowser->header()->setStretchLastSection(false);
    // Sum of the three column widths plus a small margin, so all columns fit without a horizontal
    // scroll bar.
    m_lvBrowser->setMinimumWidth(128 + 260 + 100 + 4);

    m_btnAdd = MakeButton(this, QStringLiteral("m_btnAdd"), QStringLiteral("+"), ButtonRole::Plain);
    m_btnRemove = MakeButton(this, QStringLiteral("m_btnRemove"), QStringLiteral("-"), ButtonRole::Plain);
    m_edtEdit = MakeButton(this, QStringLiteral("m_edtEdit"), QStringLiteral("Edit..."), ButtonRole::Plain);
    m_btnOK = MakeButton(this, QStringLiteral("m_btnOK"), QStringLiteral("OK"), ButtonRole::Default);
    m_btnCancel
        = MakeButton(this, QStringLiteral("m_btnCancel"), QStringLiteral("Cancel"), ButtonRole::Cancel);

    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(m_btnAdd);
    rowButtons->addWidget(m_btnRemove);
    rowButtons->addWidget(m_edtEdit);
    rowButtons->addStretch();
    rowButtons->addWidget(m_btnOK);
    rowButtons->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lvBrowser);
    layout->addLayout(rowButtons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_btnAdd, &QPushButton::clicked, this, &TfrmCusBrowser::m_btnAddClick);
    connect(m_btnRemove, &QPushButton::clicked, this, &TfrmCusBrowser::m_btnRemoveClick);
    connect(m_edtEdit, &QPushButton::clicked, this, &TfrmCusBrowser::m_edtEditClick);
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmCusBrowser::m_btnOKClick);
}

TfrmCusBrowser::~TfrmCusBrowser() = default;

void TfrmCusBrowser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show requested by the program reloads the rows; a show from the window system, such
    // as restoring the window, keeps unsaved edits.
    if (!event->spontaneous())
        FormShow();
}

void TfrmCusBrowser::FormShow()
{
    // Earlier rows are dropped, so each programmatic show starts from the file and discards edits
    // not confirmed with OK.
    m_lvBrowser->clear();
    const TIniFile ini(m_strIniFile);
    const int count = BrowserLine::ReadCount(ini);
    for (int number = 1; number <= count; ++number) {
        // The row is created before the line is checked, so every line, browser or not, keeps its
        // place and number.
        auto* row = new QTreeWidgetItem(m_lvBrowser);
        const QString line = BrowserLine::ReadLine(ini, number);
        const QStringList fields = BrowserLine::Split(line);
        if (!BrowserLine::DefinesBrowser(fields)) {
            row->setData(NameColumn, kLineRole, line);
            continue;
        }
        row->setText(NameColumn, fields[0]);
        // Shown quoted, the same form the add dialog puts in its path field.
        row->setText(PathColumn, BrowserLine::Quote(fields[1]));
        if (BrowserLine::IsDefault(fields))
            row->setText(DefaultColumn, BrowserLine::kDefaultMarker);
    }
}

QTreeWidgetItem* TfrmCusBrowser::SelectedRow() const
{
    // value(0) yields a null pointer when nothing is selected, which the callers treat as nothing
    // to do.
    return m_lvBrowser->selectedItems().value(0);
}

void TfrmCusBrowser::MarkDefaultRow(QTreeWidgetItem* row)
{
    for (int i = 0; i < m_lvBrowser->topLevelItemCount(); ++i) {
        QTreeWidgetItem* other = m_lvBrowser->topLevelItem(i);
        if (other == row) {
            // Only a browser row without the mark gains it; a non-browser row cannot become the
            // default.
            if (subItemCount(other) == 1)
                other->setText(DefaultColumn, BrowserLine::kDefaultMarker);
        } else if (subItemCount(other) == 2) {
            other->setText(DefaultColumn, QString());
        }
    }
}

void TfrmCusBrowser::m_btnAddClick()
{
    TfrmAddBrowser dialog(this);
    if (!showAddBrowser(dialog))
        return;
    // The new row goes to the end; its path is non-empty because the add dialog refuses an empty
    // one.
    auto* row = new QTreeWidgetItem(m_lvBrowser);
    row->setText(NameColumn, dialog.m_edtName->text());
    row->setText(PathColumn, dialog.m_edtPath->text());
    if (dialog.m_cbDefault->isChecked())
        MarkDefaultRow(row);
}

void TfrmCusBrowser::m_edtEditClick()
{
    QTreeWidgetItem* row = SelectedRow();
    if (!row)
        return;
    TfrmAddBrowser dialog(this);
    dialog.setWindowTitle(QStringLiteral("Browser Property"));
    dialog.m_edtName->setText(row->text(NameColumn));
    dialog.m_edtPath->setText(row->text(PathColumn));
    if (isDefaultRow(row)) {
        dialog.m_cbDefault->setChecked(true);
        // The default row's box is locked on: the mark moves away only when another row is made
        // default.
        dialog.m_cbDefault->setEnabled(false);
    }
    if (!showAddBrowser(dialog))
        return;
    row->setText(NameColumn, dialog.m_edtName->text());
    row->setText(PathColumn, dialog.m_edtPath->text());
    // The mark is set only on a row that lacks it; unchecking the box on another row changes
    // nothing.
    if (dialog.m_cbDefault->isChecked() && subItemCount(row) == 1)
        MarkDefaultRow(row);
}

void TfrmCusBrowser::m_btnRemoveClick()
{
    QTreeWidgetItem* row = SelectedRow();
    if (!row)
        return;
    // The default row cannot be removed, so a default stays in the list.
    if (isDefaultRow(row)) {
        MessageDlg(QStringLiteral("This is default browser, can not be delete."), MsgKind::Information,
                   MsgButtons::Ok, this);
        return;
    }
    if (MessageDlg(QStringLiteral("Are you sure to delete this item ?"), MsgKind::Warning, MsgButtons::YesNo,
                   this)
        == MsgResult::No)
        return;
    // Deleting the item also takes it out of the tree.
    delete row;
}

void TfrmCusBrowser::m_btnOKClick()
{
    TIniFile ini(m_strIniFile);
    const int count = m_lvBrowser->topLevelItemCount();
    // The count is written first; lines then follow as 1 to count in row order, so a removed row
    // shifts the numbers of the rows after it.
    BrowserLine::WriteCount(ini, count);
    for (int i = 0; i < count; ++i)
        BrowserLine::WriteLine(ini, i + 1, rowLine(m_lvBrowser->topLevelItem(i)));
    // Emitted after every line is written, so receivers read complete settings.
    emit BrowsersWritten();
    accept();
}
