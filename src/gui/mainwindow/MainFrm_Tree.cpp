// The main window's folder tree and URL list: refills, row order, selection, popups and status texts.
#include "core/platform/CodePage.h"
#include "gui/mainwindow/ImageLists.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/views/CaptionOrder.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

namespace {

// Puts items in the order of their captions (captions[i] belongs to items[i]);
// items with equal captions keep their order.
void sortByCaption(QList<QTreeWidgetItem*>& items, const std::vector<QString>& captions)
{
    if (items.size() < 2)
        return;
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(items.size());
    for (const size_t index : CaptionOrder(captions))
        sorted.append(items[static_cast<qsizetype>(index)]);
    items = std::move(sorted);
}

QIcon rowPicture(int rowType)
{
    static const QIcon urlPicture = ImageLists::ListImage(ImageLists::ListPicture::URLItem);
    static const QIcon folderPicture = ImageLists::ListImage(ImageLists::ListPicture::Folder);
    return rowType == FolderRowType ? folderPicture : urlPicture;
}

// A folder row has its caption only; a URL row has the address and the remark
// as its sub-items.
QVariant rowText(int rowType, const void* record, int column)
{
    if (rowType == FolderRowType) {
        if (column != 0)
            return {};
        return FromAnsi(static_cast<const URLFOLDER_T*>(record)->strName);
    }
    const auto* item = static_cast<const URLITEM_T*>(record);
    switch (column) {
    case 0:
        return FromAnsi(item->strTitle);
    case 1:
        return FromAnsi(item->strAddress);
    case 2:
        return FromAnsi(item->strRemark);
    default:
        return {};
    }
}

QString itemsText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" item(s)");
}

} // namespace

ListRow::ListRow(URLFOLDER_T* folder)
    : QTreeWidgetItem(FolderRowType)
    , m_record(folder)
{ }

ListRow::ListRow(URLITEM_T* item)
    : QTreeWidgetItem(URLRowType)
    , m_record(item)
{ }

QVariant ListRow::data(int column, int role) const
{
    QVariant stored = QTreeWidgetItem::data(column, role);
    if (stored.isValid())
        return stored;
    switch (role) {
    case RecordRole:
        return column == 0 ? QVariant::fromValue(m_record) : QVariant();
    case Qt::DecorationRole:
        return column == 0 ? QVariant(rowPicture(type())) : QVariant();
    case Qt::DisplayRole:
    case Qt::EditRole:
        return rowText(type(), m_record, column);
    default:
        return {};
    }
}

void TViewTree::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    emit mousePressed(event->button(), event->position().toPoint());
}

void TViewTree::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    emit mouseReleased(event->button(), event->position().toPoint());
}

void TViewTree::startDrag(Qt::DropActions)
{
    emit dragStarting();
}

void TViewList::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    emit mousePressed(event->button(), event->position().toPoint());
}

void TViewList::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    emit mouseReleased(event->button(), event->position().toPoint());
}

void TViewList::startDrag(Qt::DropActions)
{
    emit dragStarting();
}

// ---- folder tree ----

void TfrmMain::BuildFolderTree()
{
    m_folderModel->Reload();
}

void TfrmMain::SortFolderTree()
{
    m_folderModel->SortAll();
}

void TfrmMain::m_tvFolderAddition()
{
    SetFolderCommandsEnabled(true);
}

void TfrmMain::m_tvFolderCustomDraw()
{
    if (m_folderModel->rowCount() == 0)
        SetFolderCommandsEnabled(false);
}

void TfrmMain::SetFolderCommandsEnabled(bool enabled)
{
    for (QAction* action : {m_muiNewURL, m_muiNewFolder, m_tbnNewURL, m_tbnNewFolder})
        action->setEnabled(enabled);
}

QModelIndex TfrmMain::SelectedNode() const
{
    return m_tvFolder->currentIndex();
}

int TfrmMain::AbsoluteIndex(const QModelIndex& node) const
{
    return m_folderModel->AbsoluteIndex(node);
}

QModelIndex TfrmMain::NodeByAbsoluteIndex(int index) const
{
    return m_folderModel->IndexAtAbsolute(index);
}

void TfrmMain::m_tvFolderMouseDown(Qt::MouseButton button, const QPoint& pos)
{
    if (button != Qt::RightButton)
        return;
    const QModelIndex node = m_tvFolder->indexAt(pos);
    if (node.isValid())
        m_tvFolder->setCurrentIndex(node);
}

void TfrmMain::m_pmuFolderPopup()
{
    const bool onNode = m_tvFolder->hasFocus() && SelectedNode().isValid();
    m_pmuiCNewFolder->setEnabled(onNode);
    m_pmuiCProp->setEnabled(onNode);
    m_pmuiCDelete->setEnabled(onNode);
    m_pmuiCNewRoot->setEnabled(true);
}

// ---- URL list ----

int TfrmMain::CompareURLRows(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const
{
    const bool aFolder = IsFolderRow(a);
    const bool bFolder = IsFolderRow(b);
    if (aFolder != bFolder)
        return aFolder ? -1 : 1;
    return CompareCaptions(a->text(0), b->text(0));
}

void TfrmMain::m_tvFolderChange(const QModelIndex& node)
{
    const URLFOLDER_T* folder = m_bBookOpen ? NodeFolder(node) : nullptr;
    m_lvURL->setUpdatesEnabled(false);
    m_lvURL->clear();
    qsizetype count = 0;
    if (folder) {
        // Captions straight from the records: the rows would convert them again.
        QList<QTreeWidgetItem*> folderRows;
        std::vector<QString> captions;
        captions.reserve(folder->lstFolders.size());
        for (URLFOLDER_T* subFolder : folder->lstFolders) {
            folderRows.append(NewFolderRow(subFolder));
            captions.push_back(FromAnsi(subFolder->strName));
        }
        sortByCaption(folderRows, captions);
        QList<QTreeWidgetItem*> urlRows;
        captions.clear();
        captions.reserve(folder->lstItems.size());
        for (URLITEM_T* item : folder->lstItems) {
            urlRows.append(NewURLRow(item));
            captions.push_back(FromAnsi(item->strTitle));
        }
        sortByCaption(urlRows, captions);
        count = folderRows.size() + urlRows.size();
        m_lvURL->addTopLevelItems(folderRows + urlRows);
    }
    m_bListOutOfOrder = false;
    m_lvURL->setUpdatesEnabled(true);
    SetStatusText(itemsText(count));
}

void TfrmMain::FillURLList()
{
    m_tvFolderChange(SelectedNode());
}

void TfrmMain::SortURLList()
{
    const QList<QTreeWidgetItem*> selected = SelectedRows();
    QTreeWidgetItem* current = m_lvURL->currentItem();
    const QList<QTreeWidgetItem*> rows = m_lvURL->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> folderRows;
    QList<QTreeWidgetItem*> urlRows;
    std::vector<QString> folderCaptions;
    std::vector<QString> urlCaptions;
    for (QTreeWidgetItem* row : rows) {
        (IsFolderRow(row) ? folderRows : urlRows).append(row);
        (IsFolderRow(row) ? folderCaptions : urlCaptions).push_back(row->text(0));
    }
    sortByCaption(folderRows, folderCaptions);
    sortByCaption(urlRows, urlCaptions);
    m_lvURL->addTopLevelItems(folderRows + urlRows);
    m_lvURL->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* row : selected)
        row->setSelected(true);
    m_bListOutOfOrder = false;
}

QTreeWidgetItem* TfrmMain::InsertSortedRow(QTreeWidgetItem* row)
{
    // A new row takes the place a whole re-sort would give it.
    if (m_bListOutOfOrder)
        SortURLList();
    // After the last row that does not sort after the new one.
    int low = 0;
    int high = m_lvURL->topLevelItemCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (CompareURLRows(row, m_lvURL->topLevelItem(middle)) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    m_lvURL->insertTopLevelItem(low, row);
    return row;
}

QTreeWidgetItem* TfrmMain::AddURLRow(URLITEM_T* item)
{
    return InsertSortedRow(NewURLRow(item));
}

QTreeWidgetItem* TfrmMain::AddFolderRow(URLFOLDER_T* folder)
{
    return InsertSortedRow(NewFolderRow(folder));
}

QList<QTreeWidgetItem*> TfrmMain::SelectedRows() const
{
    QModelIndexList indexes = m_lvURL->selectionModel()->selectedRows();
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<QTreeWidgetItem*> rows;
    rows.reserve(indexes.size());
    for (const QModelIndex& index : indexes)
        rows.append(m_lvURL->itemFromIndex(index));
    return rows;
}

QTreeWidgetItem* TfrmMain::SelectedRow() const
{
    const QModelIndexList indexes = m_lvURL->selectionModel()->selectedRows();
    if (indexes.isEmpty())
        return nullptr;
    const auto first
        = std::min_element(indexes.begin(), indexes.end(),
                           [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return m_lvURL->itemFromIndex(*first);
}

void TfrmMain::SetStatusText(const QString& text)
{
    m_lblStatus->setText(text);
}

QString TfrmMain::StatusText() const
{
    return m_lblStatus->text();
}

void TfrmMain::m_lvURLMouseDown(Qt::MouseButton, const QPoint& pos)
{
    const qsizetype selected = m_lvURL->selectionModel()->selectedRows().size();
    if (selected >= 2) {
        SetStatusText(QString::number(selected) + QStringLiteral(" item(s) selected"));
        return;
    }
    const QTreeWidgetItem* row = m_lvURL->itemAt(pos);
    if (!row)
        SetStatusText(itemsText(m_lvURL->topLevelItemCount()));
    else if (const URLITEM_T* item = RowItem(row))
        SetStatusText(FromAnsi(item->strAddress));
    else
        SetStatusText(QStringLiteral("1 item(s) selected"));
}

void TfrmMain::m_pmuURLPopup()
{
    const QList<QTreeWidgetItem*> rows = SelectedRows();
    const bool onRows = m_lvURL->hasFocus() && !rows.isEmpty();
    const bool anyFolder
        = std::any_of(rows.begin(), rows.end(), [](const QTreeWidgetItem* row) { return IsFolderRow(row); });
    m_pmuiProp->setEnabled(onRows);
    m_pmuiDelete->setEnabled(onRows);
    m_pmuiOpen->setEnabled(onRows && !anyFolder);
    m_pmuiCpAddr->setEnabled(onRows && rows.size() == 1 && RowItem(rows.first()));
    const bool hasNode = SelectedNode().isValid();
    m_pmuiNewURL->setEnabled(hasNode);
    m_pmuiNewFolder->setEnabled(hasNode);
}
