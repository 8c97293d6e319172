// The search and the duplicate search over the whole book, their results list
// and the View menu's toggles of the search and results panels.

#include "core/platform/Trim.h"
#include "core/store/DuplicateSearch.h"
#include "core/store/TextSearch.h"
#include "gui/mainwindow/MainFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <vector>

namespace {

// Each column as wide as its contents in the rows the panel shows, as a
// person sees them: measuring the rows of a long list below would cost more
// than the search. When they need more than the panel has, the columns that
// need no more than an equal share keep their width and the others share the
// rest in proportion to their widths.
void fitColumnsToPanel(QTreeView* view)
{
    QHeaderView* header = view->header();
    header->setResizeContentsPrecision(0); // the rows in view only
    const int count = header->count();
    std::vector<int> wanted;
    int total = 0;
    for (int column = 0; column < count; ++column) {
        view->resizeColumnToContents(column);
        wanted.push_back(header->sectionSize(column));
        total += wanted.back();
    }
    const int room = view->viewport()->width();
    if (count == 0 || total <= room)
        return;
    const int share = room / count;
    int narrow = 0;
    int wide = 0;
    for (const int width : wanted)
        (width <= share ? narrow : wide) += width;
    for (int column = 0; column < count; ++column) {
        const int width = wanted[static_cast<size_t>(column)];
        if (width > share)
            header->resizeSection(column, static_cast<int>(qint64(width) * (room - narrow) / wide));
    }
}

} // namespace

struct TfrmMain::SearchCommands
{
    // Every URL item of the book: folders in the tree's display order,
    // collapsed branches included, and each folder's items in list order.
    struct TreeOrder
    {
        struct Folder
        {
            URLFOLDER_T* folder;
            QString path; // "\A\B"
            size_t itemsEnd; // its items end there in `items`, after the folder before's
        };
        URLITEM_LIST items;
        std::vector<Folder> folders;
    };

    // A folder of the tree, and the place of its parent in the same list.
    struct TreeNode
    {
        static constexpr size_t None = SIZE_MAX; // a top folder
        QModelIndex node;
        size_t parent;
    };

    // Every node of the tree, each before its children and after the
    // children of the sibling above it, collapsed branches included.
    static std::vector<TreeNode> nodesInTreeOrder(const QAbstractItemModel& tree)
    {
        // Depth first with a stack of its own, so any depth is walked.
        std::vector<TreeNode> nodes;
        std::vector<TreeNode> pending;
        for (int row = tree.rowCount() - 1; row >= 0; --row)
            pending.push_back({tree.index(row, 0), TreeNode::None});
        while (!pending.empty()) {
            nodes.push_back(pending.back());
            pending.pop_back();
            const QModelIndex node = nodes.back().node;
            for (int row = tree.rowCount(node) - 1; row >= 0; --row)
                pending.push_back({tree.index(row, 0, node), nodes.size() - 1});
        }
        return nodes;
    }

    static void prefetchNameAndItems(const URLFOLDER_T& folder)
    {
        folder.strName.Prefetch();
        __builtin_prefetch(folder.lstItems.data());
    }

    // The folder records, their captions and item lists lie scattered over
    // the book's memory, so the tree's nodes are listed first, and each
    // folder's memory is asked for a few folders before it is read.
    static TreeOrder itemsInTreeOrder(const TfrmMain& main)
    {
        const std::vector<TreeNode> nodes = nodesInTreeOrder(*main.m_tvFolder->model());
        constexpr size_t ListsAhead = 4;
        constexpr size_t RecordsAhead = 2 * ListsAhead;
        TreeOrder order;
        order.folders.reserve(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (i + RecordsAhead < nodes.size())
                __builtin_prefetch(NodeFolder(nodes[i + RecordsAhead].node));
            if (i + ListsAhead < nodes.size())
                prefetchNameAndItems(*NodeFolder(nodes[i + ListsAhead].node));
            const TreeNode& node = nodes[i];
            // Each folder's path is its parent's and its own caption.
            QString path = (node.parent == TreeNode::None ? QString() : order.folders[node.parent].path)
                + QLatin1Char('\\') + node.node.data().toString();
            URLFOLDER_T* folder = NodeFolder(node.node);
            main.CollectURLItems(order.items, folder);
            order.folders.push_back({folder, std::move(path), order.items.size()});
        }
        return order;
    }

    static void showResultsPanel(TfrmMain& main, bool shown)
    {
        main.m_plFind->setVisible(shown);
        main.m_muiResults->setChecked(shown);
    }

    // Empties the results and shows their panel for a new search; the status text
    // is painted at once, as the search keeps the window busy.
    static void startResults(TfrmMain& main)
    {
        main.m_resultsModel->Clear();
        showResultsPanel(main, true);
        main.SetStatusText(QStringLiteral("Searching ..."));
        main.m_lblStatus->repaint();
        main.m_lvFind->setUpdatesEnabled(false);
    }

    static void finishResults(TfrmMain& main)
    {
        // Once the panel, perhaps shown just now, has its width.
        QTreeView* view = main.m_lvFind;
        QTimer::singleShot(0, view, [view] { fitColumnsToPanel(view); });
        main.m_lvFind->setUpdatesEnabled(true);
        main.SetStatusText(QStringLiteral("Search complete"));
    }
};

void TfrmMain::ConnectSearchCommands()
{
    connect(m_btnSearch, &QPushButton::clicked, this, &TfrmMain::m_btnSearchClick);
    connect(m_muiSearchDup, &QAction::triggered, this, &TfrmMain::m_muiSearchDupClick);
    connect(m_muiVSearch, &QAction::triggered, this, &TfrmMain::m_muiVSearchClick);
    connect(m_muiResults, &QAction::triggered, this, &TfrmMain::m_muiResultsClick);
    connect(m_spbClose3, &QToolButton::clicked, this, &TfrmMain::m_spbClose3Click);
    connect(m_lvFind, &QAbstractItemView::doubleClicked, this, &TfrmMain::m_lvFindDblClick);
    connect(m_pmuiFOpen, &QAction::triggered, this, &TfrmMain::m_lvFindDblClick);
    // A press shows the list's status again; its selection's changes show
    // it whatever made them. A search's own texts stay until then.
    connect(m_lvFind, &TViewTree::mousePressed, this, &TfrmMain::ShowResultsStatus);
    connect(m_lvFind->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmMain::ShowResultsStatus);
    connect(m_pmuFind, &QMenu::aboutToShow, this, &TfrmMain::m_pmuFindPopup);
    connect(m_lvFind, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_pmuFind->popup(m_lvFind->viewport()->mapToGlobal(pos)); });
}

void TfrmMain::m_btnSearchClick()
{
    const QString text = TrimLowChars(m_edtFind->text());
    if (text.isEmpty())
        return;

    SearchCommands::startResults(*this);
    const TextSearch search(text,
                            {m_cbTitle->isChecked(), m_cbAddress->isChecked(), m_cbRemark->isChecked()});
    const SearchCommands::TreeOrder order = SearchCommands::itemsInTreeOrder(*this);
    std::vector<ResultsModel::Found> found;
    auto folder = order.folders.begin();
    search.ForEachMatch(order.items, [&](size_t index) {
        while (folder->itemsEnd <= index)
            ++folder;
        found.push_back({order.items[index], folder->folder, folder->path});
    });
    m_resultsModel->Append(found);
    SearchCommands::finishResults(*this);
}

void TfrmMain::m_muiSearchDupClick()
{
    SearchCommands::startResults(*this);
    const SearchCommands::TreeOrder order = SearchCommands::itemsInTreeOrder(*this);
    std::vector<URLDUP_T> entries;
    std::vector<URLFOLDER_T*> folders; // the folder of each entry
    entries.reserve(order.items.size());
    folders.reserve(order.items.size());
    size_t index = 0;
    for (const SearchCommands::TreeOrder::Folder& folder : order.folders) {
        for (; index < folder.itemsEnd; ++index) {
            entries.push_back({order.items[index], folder.path});
            folders.push_back(folder.folder);
        }
    }
    std::vector<ResultsModel::Found> found;
    for (const URLDUP_T* entry : ListDuplicates(entries))
        found.push_back(
            {entry->pItem, folders[static_cast<size_t>(entry - entries.data())], entry->strFolderPath});
    m_resultsModel->Append(found);
    SearchCommands::finishResults(*this);
}

void TfrmMain::m_lvFindDblClick()
{
    const int row = SelectedRowsOf(m_lvFind).first;
    if (row < 0)
        return;
    OpenInBrowser(m_resultsModel->Text(row, ResultsModel::AddressColumn));
}

void TfrmMain::ShowResultsStatus()
{
    const RowSelection selected = SelectedRowsOf(m_lvFind);
    if (selected.count >= 2)
        SetStatusText(QString::number(selected.count) + QStringLiteral(" item(s) selected"));
    else if (selected.count == 1)
        SetStatusText(m_resultsModel->Text(selected.first, ResultsModel::AddressColumn));
    else
        SetStatusText(ItemsText(m_resultsModel->rowCount()));
}

void TfrmMain::m_pmuFindPopup()
{
    const bool focused = HasKeyboardFocus(m_lvFind);
    const qsizetype selected = SelectedRowsOf(m_lvFind).count;
    m_pmuiFDelete->setEnabled(focused && selected >= 1);
    m_pmuiFOpen->setEnabled(focused && selected == 1);
}

void TfrmMain::m_muiVSearchClick()
{
    // The menu item has already changed its check.
    const bool shown = m_muiVSearch->isChecked();
    ShowLeftArea(shown ? LeftArea::Search : LeftArea::None);
    if (shown)
        m_edtFind->setFocus();
}

void TfrmMain::m_muiResultsClick()
{
    m_plFind->setVisible(m_muiResults->isChecked());
}

void TfrmMain::m_spbClose3Click()
{
    SearchCommands::showResultsPanel(*this, false);
}
