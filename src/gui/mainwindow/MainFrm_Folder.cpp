// Folder creation, rename and delete; the folder look-ups of the tree; the
// results rows of the search and their delete; the property command.

#include "core/platform/CodePage.h"
#include "core/store/FolderName.h"
#include "gui/dialogs/folder/FolderFrm.h"
#include "gui/dialogs/folder/MixFrm.h"
#include "gui/dialogs/url/URLFrm.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/Prompts.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSet>
#include <QStyledItemDelegate>

#include <algorithm>
#include <memory>

namespace {

// The tree's in-place editor hands the typed text to the rename handler, which
// may put the old name back; Escape closes the editor without reaching it.
class FolderNameDelegate : public QStyledItemDelegate
{
public:
    explicit FolderNameDelegate(TfrmMain* main)
        : QStyledItemDelegate(main->m_tvFolder)
        , m_main(main)
    { }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const auto* lineEdit = qobject_cast<QLineEdit*>(editor);
        if (!lineEdit) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // The node shows its folder's name: renamed, or the old one kept.
        QString text = lineEdit->text();
        m_main->m_tvFolderEdited(index, text);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // A window on its way out (closed, so its book is freed, or being
        // destroyed) takes the editor's focus as well: the edit ends there
        // without reaching the book.
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::FocusOut
            && editor->window()->testAttribute(Qt::WA_WState_Hidden)) {
            emit closeEditor(editor, NoHint);
            return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TfrmMain* m_main;
};

constexpr int MaxDefaultFolderNumber = 2048;

const QString DeleteItemsQuestion = QStringLiteral("Are you sure to delete the selected item(s) ?");

bool Confirmed(const QString& question)
{
    return MessageDlg(question, MsgKind::Confirmation, MsgButtons::YesNo) == MsgResult::Yes;
}

// The children of `parent`, the top-level nodes for an invalid one.
QModelIndexList ChildNodes(const TfrmMain& main, const QModelIndex& parent)
{
    const QAbstractItemModel* model = main.m_tvFolder->model();
    QModelIndexList nodes;
    const int count = model->rowCount(parent);
    nodes.reserve(count);
    for (int i = 0; i < count; ++i)
        nodes << model->index(i, 0, parent);
    return nodes;
}

QString NodeText(const QModelIndex& node)
{
    return node.data().toString();
}

// "NewFolder1" ... "NewFolder2048": the first that no child of `parent` carries,
// or an empty text when all are taken.
QString FreeDefaultFolderName(const TfrmMain& main, const QModelIndex& parent)
{
    QSet<QString> taken;
    for (const QModelIndex& node : ChildNodes(main, parent))
        taken.insert(NodeText(node));
    for (int i = 1; i <= MaxDefaultFolderNumber; ++i) {
        const QString candidate = QStringLiteral("NewFolder") + QString::number(i);
        if (!taken.contains(candidate))
            return candidate;
    }
    return {};
}

// Appends an empty folder with a default name under `parent` (the top level
// when invalid), selects its node and opens the node's name for editing.
void AddNewFolder(TfrmMain& main, const QModelIndex& parent)
{
    const QString name = FreeDefaultFolderName(main, parent);
    if (name.isEmpty())
        return;

    const URLFOLDER_T* folder = main.m_editor.AddFolder(NodeFolder(parent), ToAnsi(name));
    const QModelIndex node = main.NodeOf(folder);
    main.m_tvFolder->setCurrentIndex(node);
    main.m_tvFolder->edit(node);
}

// Those of `wanted` that `list` holds.
template <typename T>
QSet<T*> HeldBy(const std::vector<T*>& list, const QSet<T*>& wanted)
{
    QSet<T*> held;
    for (T* entry : list) {
        if (wanted.contains(entry))
            held.insert(entry);
    }
    return held;
}

// The folders and URL items of a subtree, its top included.
struct Subtree
{
    QSet<const URLFOLDER_T*> folders;
    QSet<const URLITEM_T*> items;
};

Subtree CollectSubtree(const URLFOLDER_T* top)
{
    Subtree subtree;
    std::vector<const URLFOLDER_T*> pending {top};
    while (!pending.empty()) {
        const URLFOLDER_T* current = pending.back();
        pending.pop_back();
        subtree.folders.insert(current);
        for (const URLITEM_T* item : current->lstItems)
            subtree.items.insert(item);
        pending.insert(pending.end(), current->lstFolders.begin(), current->lstFolders.end());
    }
    return subtree;
}

URLFOLDER_T* ResultFolder(const QTreeWidgetItem* row)
{
    return static_cast<URLFOLDER_T*>(row->data(0, ResultFolderRole).value<void*>());
}

// Removes the rows of a list view that `doomed` picks, keeping the order of
// the others. The rows leave the view in one step and the kept ones come
// back in one: removed one by one, each would lay the rest out again.
template <typename Pick>
void RemoveRows(QTreeWidget* view, Pick doomed)
{
    QTreeWidgetItem* top = view->invisibleRootItem();
    bool any = false;
    for (int i = 0; i < top->childCount() && !any; ++i)
        any = doomed(top->child(i));
    if (!any)
        return;
    QList<QTreeWidgetItem*> rows = top->takeChildren();
    const auto kept = std::stable_partition(rows.begin(), rows.end(),
                                            [&doomed](const QTreeWidgetItem* row) { return !doomed(row); });
    for (auto it = kept; it != rows.end(); ++it)
        delete *it;
    rows.erase(kept, rows.end());
    view->addTopLevelItems(rows);
}

// Results rows refer to an item and its folder by address. Before either is
// freed, the rows that refer to it go, so no row can reach freed memory, nor
// later a new record that happens to reuse the address.
void ForgetResultRows(TfrmMain& main, const Subtree& freed)
{
    RemoveRows(main.m_lvFind, [&freed](const QTreeWidgetItem* row) {
        return freed.items.contains(RowItem(row)) || freed.folders.contains(ResultFolder(row));
    });
}

// The rows that the selection of `view` holds.
QSet<const QTreeWidgetItem*> SelectedRowSet(const QTreeWidget* view)
{
    QSet<const QTreeWidgetItem*> selected;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        selected.insert(view->itemFromIndex(index));
    return selected;
}

void DeleteSelectedFolder(TfrmMain& main)
{
    if (!Confirmed(QStringLiteral("Are you sure to delete the selected category and all its contents ?")))
        return;

    const QModelIndex node = main.SelectedNode();
    // The list may show the folder's rows: they go before their records.
    main.m_lvURL->clear();
    main.m_editor.DeleteFolder(main.ParentFolder(node), NodeFolder(node));

    const QAbstractItemModel* tree = main.m_tvFolder->model();
    if (tree->rowCount() == 0) {
        main.m_lvURL->clear();
    } else {
        QModelIndex next = main.m_tvFolder->currentIndex();
        if (!next.isValid())
            next = tree->index(0, 0);
        main.m_tvFolder->setCurrentIndex(next);
        main.m_tvFolderChange(next);
    }
}

void DeleteSelectedRows(TfrmMain& main)
{
    if (!Confirmed(DeleteItemsQuestion))
        return;
    URLFOLDER_T* shown = NodeFolder(main.SelectedNode());
    if (!shown)
        return;

    const QList<QTreeWidgetItem*> rows = main.SelectedRows();
    QSet<URLFOLDER_T*> selectedFolders;
    QSet<URLITEM_T*> selectedItems;
    for (const QTreeWidgetItem* row : rows) {
        if (URLFOLDER_T* folder = RowFolder(row))
            selectedFolders.insert(folder);
        else if (URLITEM_T* item = RowItem(row))
            selectedItems.insert(item);
    }

    const QSet<const QTreeWidgetItem*> doomedRows(rows.cbegin(), rows.cend());
    RemoveRows(main.m_lvURL, [&doomedRows](const QTreeWidgetItem* row) { return doomedRows.contains(row); });
    // Only what the shown folder really holds is freed; the tree follows.
    for (URLFOLDER_T* folder : HeldBy(shown->lstFolders, selectedFolders))
        main.m_editor.DeleteFolder(shown, folder);
    main.m_editor.DeleteItems(shown, selectedItems);
}

// Creates the dialog into its global, shows it modally and deletes it.
template <typename Dialog>
void ShowPropertyDialog(Dialog*& global, TfrmMain* owner)
{
    global = new Dialog(owner);
    const std::unique_ptr<Dialog> dialog(global);
    const auto forget = qScopeGuard([&global] { global = nullptr; });
    dialog->exec();
}

} // namespace

void TfrmMain::ConnectFolderCommands()
{
    m_tvFolder->setItemDelegate(new FolderNameDelegate(this));
    connect(m_pmuiFDelete, &QAction::triggered, this, &TfrmMain::DeleteResultRows);

    // The results rows follow what the editor frees.
    connect(&m_editor, &BookEditor::folderAboutToBeRemoved, this, [this](URLFOLDER_T* parent, int index) {
        if (m_lvFind->topLevelItemCount() > 0)
            ForgetResultRows(*this, CollectSubtree(m_editor.SubFolders(parent)[static_cast<size_t>(index)]));
    });
    connect(&m_editor, &BookEditor::itemsAboutToBeRemoved, this,
            [this](URLFOLDER_T* folder, const QList<int>& indexes) {
                if (m_lvFind->topLevelItemCount() == 0)
                    return;
                Subtree freed;
                for (const int index : indexes)
                    freed.items.insert(folder->lstItems[static_cast<size_t>(index)]);
                ForgetResultRows(*this, freed);
            });
    connect(&m_editor, &BookEditor::bookAboutToBeReset, m_lvFind, &QTreeWidget::clear);
    // A caption changed in place leaves the list's rows where they are.
    connect(&m_editor, &BookEditor::itemChanged, this, [this] { m_bListOutOfOrder = true; });
    connect(&m_editor, &BookEditor::folderRenamed, this, [this] { m_bListOutOfOrder = true; });
}

URLFOLDER_T* TfrmMain::ParentFolder(const QModelIndex& node) const
{
    return m_folderModel->ParentFolder(node);
}

bool TfrmMain::HasKeyboardFocus(const QWidget* widget) const
{
    // The window's focus widget stays while a dialog or a popup menu is active.
    return widget && focusWidget() == widget;
}

QModelIndex TfrmMain::NodeOf(const URLFOLDER_T* folder) const
{
    return m_folderModel->IndexOf(folder);
}

void TfrmMain::m_muiNewFolderClick()
{
    const QModelIndex parent = SelectedNode();
    if (!parent.isValid())
        return;
    AddNewFolder(*this, parent);
}

void TfrmMain::m_muiNewRootClick()
{
    AddNewFolder(*this, {});
}

void TfrmMain::m_tvFolderEdited(const QModelIndex& node, QString& s)
{
    switch (CheckFolderName(s, SiblingNameExists(node, s))) {
    case FolderNameError::None:
        m_editor.RenameFolder(ParentFolder(node), NodeFolder(node), ToAnsi(s));
        return;
    case FolderNameError::Empty:
        break;
    case FolderNameError::TooLong:
        MessageDlg(QStringLiteral("The name is too long!"), MsgKind::Error);
        break;
    case FolderNameError::ForbiddenCharacter:
        MessageDlg(ForbiddenCharactersMessage(), MsgKind::Error);
        break;
    case FolderNameError::NameExists:
        MessageDlg(NameExistsMessage(), MsgKind::Error);
        break;
    }
    s = NodeText(node);
}

void TfrmMain::m_muiDeleteClick()
{
    if (HasKeyboardFocus(m_tvFolder) && SelectedNode().isValid())
        DeleteSelectedFolder(*this);
    else if (HasKeyboardFocus(m_lvURL) && SelectedRow())
        DeleteSelectedRows(*this);
    else if (HasKeyboardFocus(m_lvFind) && !m_lvFind->selectedItems().isEmpty())
        DeleteResultRows();
}

QTreeWidgetItem* TfrmMain::AddResultRow(URLITEM_T* item, URLFOLDER_T* folder, const QString& folderPath)
{
    auto* row = new QTreeWidgetItem(URLRowType);
    row->setText(0, FromAnsi(item->strTitle));
    row->setText(1, FromAnsi(item->strAddress));
    row->setText(2, folderPath);
    row->setData(0, RecordRole, QVariant::fromValue(static_cast<void*>(item)));
    row->setData(0, ResultFolderRole, QVariant::fromValue(static_cast<void*>(folder)));
    m_lvFind->addTopLevelItem(row);
    return row;
}

void TfrmMain::DeleteResultRows()
{
    if (!Confirmed(DeleteItemsQuestion))
        return;

    // A row's item is freed only when the folder it was found in is still in
    // the book and still holds it; a row whose item moved is only removed.
    // Rows of freed records never stay behind (see ForgetResultRows).
    const QSet<const QTreeWidgetItem*> selected = SelectedRowSet(m_lvFind);
    QHash<URLFOLDER_T*, QSet<URLITEM_T*>> doomed;
    for (const QTreeWidgetItem* row : selected) {
        if (URLITEM_T* item = RowItem(row))
            doomed[ResultFolder(row)].insert(item);
    }
    RemoveRows(m_lvFind, [&selected](const QTreeWidgetItem* row) { return selected.contains(row); });
    const std::unordered_set<const URLFOLDER_T*> folders = FoldersOf(m_book);
    for (auto it = doomed.cbegin(); it != doomed.cend(); ++it) {
        if (folders.contains(it.key()))
            m_editor.DeleteItems(it.key(), it.value());
    }
    if (const QModelIndex node = SelectedNode(); node.isValid())
        m_tvFolderChange(node);
}

QModelIndex TfrmMain::FindChildNode(const QModelIndex& parent, const QString& name) const
{
    for (const QModelIndex& node : ChildNodes(*this, parent)) {
        if (NodeText(node) == name)
            return node;
    }
    return {};
}

QModelIndex TfrmMain::FindNodeByPath(const QString& path) const
{
    const QStringList pieces = path.split(QLatin1Char('\\'));
    QModelIndex node;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        node = FindChildNode(node, pieces[i]);
        if (!node.isValid())
            return {};
    }
    return node;
}

void TfrmMain::DeleteChildNode(const QModelIndex& parent, const QString& name)
{
    // The tree shows the book: the node goes with its folder.
    if (const QModelIndex node = FindChildNode(parent, name); node.isValid())
        m_editor.DeleteFolder(NodeFolder(parent), NodeFolder(node));
}

bool TfrmMain::ChildNameExists(const QModelIndex& parent, const QString& name) const
{
    return FindChildNode(parent, name).isValid();
}

bool TfrmMain::SiblingNameExists(const QModelIndex& node, const QString& name) const
{
    for (const QModelIndex& sibling : ChildNodes(*this, node.parent())) {
        if (sibling != node && NodeText(sibling) == name)
            return true;
    }
    return false;
}

void TfrmMain::m_muiPropClick()
{
    if (HasKeyboardFocus(m_lvURL) && SelectedRow()) {
        const QList<QTreeWidgetItem*> rows = SelectedRows();
        const auto folderRows = std::count_if(rows.begin(), rows.end(), IsFolderRow);
        if (folderRows == 0)
            TfrmURL::ShowURLDialog(this, URLEditMode::Edit);
        else if (folderRows == rows.size() && rows.size() < 2)
            ShowPropertyDialog(frmFolder, this);
        else
            ShowPropertyDialog(frmMix, this);
    } else if (HasKeyboardFocus(m_tvFolder) && SelectedNode().isValid()) {
        ShowPropertyDialog(frmFolder, this);
    }
}
