// The main window's folder tree and URL list: refills, selection, popups and status texts.
#include "core/platform/CodePage.h"
#include "gui/mainwindow/MainFrm.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace {

QString itemsText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" item(s)");
}

} // namespace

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

void TfrmMain::m_tvFolderChange(const QModelIndex& node)
{
    m_urlModel->ShowFolder(m_bBookOpen ? NodeFolder(node) : nullptr);
    SetStatusText(itemsText(m_urlModel->rowCount()));
}

void TfrmMain::FillURLList()
{
    m_tvFolderChange(SelectedNode());
}

QList<ListRecord> TfrmMain::SelectedRows() const
{
    QModelIndexList indexes = m_lvURL->selectionModel()->selectedRows();
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<ListRecord> rows;
    rows.reserve(indexes.size());
    for (const QModelIndex& index : indexes)
        rows.append(m_urlModel->RecordAt(index.row()));
    return rows;
}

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

void TfrmMain::m_lvURLMouseDown(Qt::MouseButton, const QPoint& pos)
{
    const qsizetype selected = m_lvURL->selectionModel()->selectedRows().size();
    if (selected >= 2) {
        SetStatusText(QString::number(selected) + QStringLiteral(" item(s) selected"));
        return;
    }
    const QModelIndex row = m_lvURL->indexAt(pos);
    if (!row.isValid())
        SetStatusText(itemsText(m_urlModel->rowCount()));
    else if (const URLITEM_T* item = m_urlModel->RowItem(row.row()))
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
    m_pmuiOpen->setEnabled(onRows && !anyFolder);
    m_pmuiCpAddr->setEnabled(onRows && rows.size() == 1 && rows.first().item);
    const bool hasNode = SelectedNode().isValid();
    m_pmuiNewURL->setEnabled(hasNode);
    m_pmuiNewFolder->setEnabled(hasNode);
}
