#include "core/platform/CodePage.h"
#include "gui/mainwindow/ImageLists.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/views/CaptionOrder.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidgetItemIterator>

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

int nodeLevel(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        ++level;
    return level;
}

QString itemsText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" item(s)");
}

} // namespace

FolderNode::FolderNode(URLFOLDER_T* folder)
    : QTreeWidgetItem(FolderNodeType)
{
    setText(0, FromAnsi(folder->strName));
    SetNodeFolder(this, folder);
    setFlags(flags() | Qt::ItemIsEditable);
}

bool FolderNode::operator<(const QTreeWidgetItem& other) const
{
    return CompareCaptions(text(0), other.text(0)) < 0;
}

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
    QTreeWidget::mousePressEvent(event);
    emit mousePressed(event->button(), event->position().toPoint());
}

void TViewTree::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    emit mouseReleased(event->button(), event->position().toPoint());
}

void TViewTree::startDrag(Qt::DropActions)
{
    emit dragStarting();
}

// ---- folder tree ----

QList<QTreeWidgetItem*> TfrmMain::MakeNodeLevel(const URLFOLDER_LIST& folders, int level, bool sorted) const
{
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(static_cast<qsizetype>(folders.size()));
    std::vector<QString> captions;
    captions.reserve(folders.size());
    for (URLFOLDER_T* folder : folders) {
        auto* node = new FolderNode(folder);
        SetNodePictures(node, level);
        nodes.append(node);
        captions.push_back(node->text(0));
    }
    if (sorted)
        sortByCaption(nodes, captions);
    return nodes;
}

QList<QTreeWidgetItem*> TfrmMain::MakeFolderNodes(const URLFOLDER_LIST& folders, int level, bool sorted) const
{
    // The nodes are made while detached from the view, level by level, with a
    // stack of their own: a book nested any depth cannot overflow the call
    // stack, and the view takes the whole subtree in one insertion.
    struct Pending
    {
        QTreeWidgetItem* node;
        int level;
    };
    const QList<QTreeWidgetItem*> top = MakeNodeLevel(folders, level, sorted);
    std::vector<Pending> pending;
    for (QTreeWidgetItem* node : top)
        pending.push_back({node, level});
    while (!pending.empty()) {
        const Pending current = pending.back();
        pending.pop_back();
        const URLFOLDER_LIST& subFolders = NodeFolder(current.node)->lstFolders;
        if (subFolders.empty())
            continue;
        const QList<QTreeWidgetItem*> children = MakeNodeLevel(subFolders, current.level + 1, sorted);
        current.node->addChildren(children);
        for (QTreeWidgetItem* child : children)
            pending.push_back({child, current.level + 1});
    }
    return top;
}

void TfrmMain::BuildFolderTree()
{
    // A load shows the tree sorted at every level.
    m_tvFolder->addTopLevelItems(MakeFolderNodes(m_book.lstFolders, 0, true));
}

void TfrmMain::AddSubFolderNodes(QTreeWidgetItem* node, URLFOLDER_T* folder)
{
    node->addChildren(MakeFolderNodes(folder->lstFolders, nodeLevel(node) + 1, false));
}

void TfrmMain::DeleteNodes(const QList<QTreeWidgetItem*>& nodes)
{
    // A node deletes its children in its destructor, one call deeper for each
    // level, and taking a node's children walks its whole subtree. So each
    // node goes on its own once its children have gone, first child first:
    // it then leaves the front of its parent's list.
    for (QTreeWidgetItem* top : nodes) {
        std::vector<QTreeWidgetItem*> pending {top};
        while (!pending.empty()) {
            QTreeWidgetItem* node = pending.back();
            if (node->childCount() > 0) {
                pending.push_back(node->child(0));
                continue;
            }
            pending.pop_back();
            delete node;
        }
    }
}

void TfrmMain::DeleteNode(QTreeWidgetItem* node)
{
    if (QTreeWidgetItem* parent = node->parent())
        parent->removeChild(node);
    else
        m_tvFolder->takeTopLevelItem(m_tvFolder->indexOfTopLevelItem(node));
    DeleteNodes({node});
}

void TfrmMain::ClearFolderTree()
{
    DeleteNodes(m_tvFolder->invisibleRootItem()->takeChildren());
}

void TfrmMain::SortFolderTree()
{
    // Level by level with a stack of its own, as the view's own sort recurses.
    std::vector<QTreeWidgetItem*> pending {m_tvFolder->invisibleRootItem()};
    while (!pending.empty()) {
        QTreeWidgetItem* node = pending.back();
        pending.pop_back();
        if (node->childCount() > 1)
            node->sortChildren(0, Qt::AscendingOrder);
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
}

void TfrmMain::SetNodePictures(QTreeWidgetItem* node, int level) const
{
    node->setIcon(0, level == 0 ? m_icoRootNode : m_icoFolderNode);
}

void TfrmMain::m_tvFolderAddition(QTreeWidgetItem* node)
{
    SetNodePictures(node, nodeLevel(node));
    SetFolderCommandsEnabled(true);
}

void TfrmMain::OnFolderNodesInserted(const QModelIndex& parent, int first, int last)
{
    QTreeWidgetItem* parentNode
        = parent.isValid() ? m_tvFolder->itemFromIndex(parent) : m_tvFolder->invisibleRootItem();
    for (int i = first; i <= last; ++i)
        m_tvFolderAddition(parentNode->child(i));
}

void TfrmMain::m_tvFolderCustomDraw()
{
    if (m_tvFolder->topLevelItemCount() == 0)
        SetFolderCommandsEnabled(false);
}

void TfrmMain::OnFolderDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QList<int>& roles)
{
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole))
        return;
    // A renamed node takes its place among its siblings.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        QTreeWidgetItem* node = m_tvFolder->itemFromIndex(topLeft.siblingAtRow(row));
        if (!node)
            continue;
        QTreeWidgetItem* parent = node->parent() ? node->parent() : m_tvFolder->invisibleRootItem();
        parent->sortChildren(0, Qt::AscendingOrder);
    }
}

void TfrmMain::SetFolderCommandsEnabled(bool enabled)
{
    for (QAction* action : {m_muiNewURL, m_muiNewFolder, m_tbnNewURL, m_tbnNewFolder})
        action->setEnabled(enabled);
}

QTreeWidgetItem* TfrmMain::SelectedNode() const
{
    return m_tvFolder->currentItem();
}

int TfrmMain::AbsoluteIndex(QTreeWidgetItem* node) const
{
    if (!node)
        return -1;
    int index = 0;
    for (QTreeWidgetItemIterator it(m_tvFolder); *it; ++it, ++index) {
        if (*it == node)
            return index;
    }
    return -1;
}

QTreeWidgetItem* TfrmMain::NodeByAbsoluteIndex(int index) const
{
    if (index < 0)
        return nullptr;
    QTreeWidgetItemIterator it(m_tvFolder);
    for (int i = 0; *it && i < index; ++i)
        ++it;
    return *it;
}

void TfrmMain::m_tvFolderMouseDown(Qt::MouseButton button, const QPoint& pos)
{
    if (button != Qt::RightButton)
        return;
    if (QTreeWidgetItem* node = m_tvFolder->itemAt(pos))
        m_tvFolder->setCurrentItem(node);
}

void TfrmMain::m_pmuFolderPopup()
{
    const bool onNode = m_tvFolder->hasFocus() && SelectedNode();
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

void TfrmMain::m_tvFolderChange(QTreeWidgetItem* node)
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
    const bool hasNode = SelectedNode() != nullptr;
    m_pmuiNewURL->setEnabled(hasNode);
    m_pmuiNewFolder->setEnabled(hasNode);
}
