// The main window's folder tree and URL list: refills, selection, popups and status texts.
#include "core/platform/CodePage.h"
#include "gui/mainwindow/MainFrm.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

// The base handler runs first, so slots connected to mousePressed see the current index and
// selection that the press has already set.
void TViewTree::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    emit mousePressed(event->button(), event->position().toPoint());
}

// Column 0 is never narrower than the viewport, so rows span the whole panel. The width is set
// only when it differs from the fitted one.
void TViewTree::FitColumnToRowsInView()
{
    // The header measures only the rows in view (its precision is 0).
    const int fitted = std::max(sizeHintForColumn(0), viewport()->width());
    if (columnWidth(0) != fitted)
        setColumnWidth(0, fitted);
}

// Qt's own drag is not started and the allowed actions are ignored; slots connected to
// dragStarting do the dragging.
void TViewTree::startDrag(Qt::DropActions)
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

// This only disables the commands, when the tree has no top folder. m_tvFolderAddition turns them
// on again.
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

// Scrolls sideways so the node's indent and caption are in view. Example: start 100, indentation
// 20, hint width 150, viewport 200 gives left 80 and right 250. The span of 170 fits and left is
// not negative, but right is past 200, so the bar moves by 50. If left is negative or the span is
// wider than the viewport, left is aligned with the viewport's left edge.
void TfrmMain::ShowNodeName(const QModelIndex& node)
{
    if (!node.isValid())
        return;
    // The view has just scrolled the node's row into view, and a key press
    // selects the node where its column shows it.
    m_tvFolder->FitColumnToRowsInView();
    // visualRect is in viewport coordinates, so a negative value lies left of the visible area.
    const int start = m_tvFolder->visualRect(node).left(); // where the picture starts
    const int left = start - m_tvFolder->indentation();
    const int right = start + m_tvFolder->sizeHintForIndex(node).width();
    const int room = m_tvFolder->viewport()->width();
    QScrollBar* bar = m_tvFolder->horizontalScrollBar();
    if (left < 0 || right - left > room)
        bar->setValue(bar->value() + left);
    else if (right > room)
        bar->setValue(bar->value() + right - room);
}

int TfrmMain::NodeForNextStart() const
{
    return m_folderModel->AbsoluteIndexAfterLoad(SelectedNode());
}

QModelIndex TfrmMain::NodeByAbsoluteIndex(int index) const
{
    return m_folderModel->IndexAtAbsolute(index);
}

// A right press makes the node under the pointer current, so the popup acts on it. A press on
// empty space keeps the current node.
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
    // A new top folder needs no selected node.
    m_pmuiCNewRoot->setEnabled(true);
}

// ---- URL list ----

void TfrmMain::m_tvFolderChange(const QModelIndex& node)
{
    // With no book open, the list is given no folder even if a node is selected.
    m_urlModel->ShowFolder(m_bBookOpen ? NodeFolder(node) : nullptr);
    ShowListStatus();
}

void TfrmMain::FillURLList()
{
    m_tvFolderChange(SelectedNode());
}

QList<ListRecord> TfrmMain::SelectedRows() const
{
    QModelIndexList indexes = m_lvURL->selectionModel()->selectedRows();
    // The rows are sorted, so the records come in list order whatever order the selection holds
    // them in.
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<ListRecord> rows;
    rows.reserve(indexes.size());
    for (const QModelIndex& index : indexes)
        rows.append(m_urlModel->RecordAt(index.row()));
    return rows;
}

// Returns the record of the topmost selected row, or a default record when nothing is selected.
ListRecord TfrmMain::SelectedRow() const
{
    const QModelIndexList indexes = m_lvURL->selectionModel()->selectedRows();
    if (indexes.isEmpty())
        return {};
    const auto first
        = std::min_element(indexes.begin(), indexes.end(),
                           [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return m_urlModel->RecordAt(first->row());
}

void TfrmMain::SetStatusText(const QString& text)
{
    m_lblStatus->setText(text);
}

QString TfrmMain::StatusText() const
{
    return m_lblStatus->text();
}

QString TfrmMain::ItemsText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" item(s)");
}

// Example: ranges 2–5, 4–8 and 10 are sorted. The first range counts 4 rows and counted becomes 6.
// The second range starts from 6 and adds 3. The third adds 1, for 8 in all, with first at 2. With
// no selection, count and first keep RowSelection's defaults.
TfrmMain::RowSelection TfrmMain::SelectedRowsOf(const QAbstractItemView* view)
{
    // The selection's ranges may overlap; each row counts once.
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& range : view->selectionModel()->selection())
        spans.emplace_back(range.top(), range.bottom());
    std::sort(spans.begin(), spans.end());
    RowSelection rows;
    int counted = 0; // every selected row above this one is counted
    for (const auto& [top, bottom] : spans) {
        // Rows already counted by an earlier, overlapping range are skipped. A range that lies
        // wholly inside earlier ones adds nothing.
        const int from = std::max(top, counted);
        if (bottom >= from) {
            rows.count += bottom - from + 1;
            counted = bottom + 1;
        }
    }
    if (!spans.empty())
        rows.first = spans.front().first;
    return rows;
}

void TfrmMain::ShowListStatus()
{
    const RowSelection selected = SelectedRowsOf(m_lvURL);
    if (selected.count >= 2)
        SetStatusText(QString::number(selected.count) + QStringLiteral(" item(s) selected"));
    else if (selected.count == 0)
        SetStatusText(ItemsText(m_urlModel->rowCount()));
    else if (const URLITEM_T* item = m_urlModel->RowItem(selected.first))
        SetStatusText(FromAnsi(item->strAddress));
    else
        SetStatusText(QStringLiteral("1 item(s) selected"));
}

void TfrmMain::m_pmuURLPopup()
{
    const QList<ListRecord> rows = SelectedRows();
    const bool onRows = m_lvURL->hasFocus() && !rows.isEmpty();
    const bool anyFolder
        = std::any_of(rows.begin(), rows.end(), [](const ListRecord& row) { return row.IsFolder(); });
    m_pmuiProp->setEnabled(onRows);
    m_pmuiDelete->setEnabled(onRows);
    // Open is refused if any selected row is a folder. Copy address needs exactly one selected row
    // that holds an item.
    m_pmuiOpen->setEnabled(onRows && !anyFolder);
    m_pmuiCpAddr->setEnabled(onRows && rows.size() == 1 && rows.first().item);
    // The New commands depend on the tree's current node, not on the list's focus or selection.
    const bool hasNode = SelectedNode().isValid();
    m_pmuiNewURL->setEnabled(hasNode);
    m_pmuiNewFolder->setEnabled(hasNode);
}
