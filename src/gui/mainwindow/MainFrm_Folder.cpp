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
#include <utility>

namespace {

constexpr int MaxDefaultFolderNumber = 2048;

const QString DeleteItemsQuestion = QStringLiteral("Are you sure to delete the selected item(s) ?");

bool Confirmed(const QString& question)
{
    return MessageDlg(question, MsgKind::Confirmation, MsgButtons::YesNo) == MsgResult::Yes;
}

QString NodeText(const QModelIndex& node)
{
    return node.data().toString();
}

// Those of `wanted` that `list` holds.
template <typename T, typename Allocator>
QSet<T*> HeldBy(const std::vector<T*, Allocator>& list, const QSet<T*>& wanted)
{
    QSet<T*> held;
    for (T* entry : list) {
        if (wanted.contains(entry))
            held.insert(entry);
    }
    return held;
}

// Creates the dialog from `args` into its global, shows it modally and deletes it.
template <typename Dialog, typename... Args>
void ShowPropertyDialog(Dialog*& global, Args&&... args)
{
    global = new Dialog(std::forward<Args>(args)...);
    const std::unique_ptr<Dialog> dialog(global);
    const auto forget = qScopeGuard([&global] { global = nullptr; });
    dialog->exec();
}

} // namespace

struct TfrmMain::FolderCommands
{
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

    // The children of `parent`, the top-level nodes for an invalid one.
    static QModelIndexList ChildNodes(const TfrmMain& main, const QModelIndex& parent)
    {
        const QAbstractItemModel* model = main.m_tvFolder->model();
        QModelIndexList nodes;
        const int count = model->rowCount(parent);
        nodes.reserve(count);
        for (int i = 0; i < count; ++i)
            nodes << model->index(i, 0, parent);
        return nodes;
    }

    // "NewFolder1" ... "NewFolder2048": the first that no child of `parent` carries,
    // or an empty text when all are taken.
    static QString FreeDefaultFolderName(const TfrmMain& main, const QModelIndex& parent)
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
    static void AddNewFolder(TfrmMain& main, const QModelIndex& parent)
    {
        const QString name = FreeDefaultFolderName(main, parent);
        if (name.isEmpty())
            return;

        const URLFOLDER_T* folder = main.m_editor.AddFolder(NodeFolder(parent), ToAnsi(name));
        const QModelIndex node = main.NodeOf(folder);
        main.m_tvFolder->setCurrentIndex(node);
        main.m_tvFolder->edit(node);
    }

    static void DeleteSelectedFolder(TfrmMain& main)
    {
        if (!Confirmed(QStringLiteral("Are you sure to delete the selected category and all its contents ?")))
            return;

        const QModelIndex node = main.SelectedNode();
        main.m_editor.DeleteFolder(main.ParentFolder(node), NodeFolder(node));

        const QAbstractItemModel* tree = main.m_tvFolder->model();
        if (tree->rowCount() == 0) {
            main.m_urlModel->ShowFolder(nullptr);
        } else {
            QModelIndex next = main.m_tvFolder->currentIndex();
            if (!next.isValid())
                next = tree->index(0, 0);
            main.m_tvFolder->setCurrentIndex(next);
            main.m_tvFolderChange(next);
        }
    }

    static void DeleteSelectedRows(TfrmMain& main)
    {
        if (!Confirmed(DeleteItemsQuestion))
            return;
        URLFOLDER_T* shown = NodeFolder(main.SelectedNode());
        if (!shown)
            return;

        QSet<URLFOLDER_T*> selectedFolders;
        QSet<URLITEM_T*> selectedItems;
        for (const ListRecord& row : main.SelectedRows()) {
            if (row.folder)
                selectedFolders.insert(row.folder);
            else if (row.item)
                selectedItems.insert(row.item);
        }
        // Only what the shown folder really holds is freed; the views follow the
        // editor, the items leaving the list in one step.
        for (URLFOLDER_T* folder : HeldBy(shown->lstFolders, selectedFolders))
            main.m_editor.DeleteFolder(shown, folder);
        main.m_editor.DeleteItems(shown, selectedItems);
    }
};

void TfrmMain::ConnectFolderCommands()
{
    m_tvFolder->setItemDelegate(new FolderCommands::FolderNameDelegate(this));
    connect(m_pmuiFDelete, &QAction::triggered, this, &TfrmMain::DeleteResultRows);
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
    FolderCommands::AddNewFolder(*this, parent);
}

void TfrmMain::m_muiNewRootClick()
{
    FolderCommands::AddNewFolder(*this, {});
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
        FolderCommands::DeleteSelectedFolder(*this);
    else if (HasKeyboardFocus(m_lvURL) && SelectedRow())
        FolderCommands::DeleteSelectedRows(*this);
    else if (HasKeyboardFocus(m_lvFind) && m_lvFind->selectionModel()->hasSelection())
        DeleteResultRows();
}

void TfrmMain::DeleteResultRows()
{
    if (!Confirmed(DeleteItemsQuestion))
        return;

    // The selected rows leave the results first, all in one step; then each
    // folder's items go through the editor, whose announcements take out any
    // other row of a freed item. A row's item is freed only when the folder
    // it was found in is still in the book and still holds it; a row whose
    // item moved is only removed.
    QHash<URLFOLDER_T*, QSet<URLITEM_T*>> doomed;
    QList<int> rows;
    const QModelIndexList selected = m_lvFind->selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex& index : selected) {
        rows.append(index.row());
        doomed[m_resultsModel->Folder(index.row())].insert(m_resultsModel->Item(index.row()));
    }
    m_resultsModel->RemoveRows(rows);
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
    for (const QModelIndex& node : FolderCommands::ChildNodes(*this, parent)) {
        if (NodeText(node) == name)
            return node;
    }
    return {};
}

bool TfrmMain::ChildNameExists(const QModelIndex& parent, const QString& name) const
{
    return FindChildNode(parent, name).isValid();
}

bool TfrmMain::SiblingNameExists(const QModelIndex& node, const QString& name) const
{
    for (const QModelIndex& sibling : FolderCommands::ChildNodes(*this, node.parent())) {
        if (sibling != node && NodeText(sibling) == name)
            return true;
    }
    return false;
}

void TfrmMain::m_muiPropClick()
{
    if (HasKeyboardFocus(m_lvURL) && SelectedRow()) {
        const QList<ListRecord> rows = SelectedRows();
        const auto folderRows
            = std::count_if(rows.begin(), rows.end(), [](const ListRecord& row) { return row.IsFolder(); });
        if (folderRows == 0)
            TfrmURL::ShowURLDialog(this, {m_editor, NodeFolder(SelectedNode()), rows}, URLEditMode::Edit);
        else if (folderRows == rows.size() && rows.size() < 2)
            ShowPropertyDialog(frmFolder, m_editor, NodeFolder(SelectedNode()), rows.front().folder,
                               PropertyForm::Location(SelectedNode()), this);
        else
            ShowPropertyDialog(frmMix, rows, PropertyForm::Location(SelectedNode()), this);
    } else if (HasKeyboardFocus(m_tvFolder) && SelectedNode().isValid()) {
        const QModelIndex node = SelectedNode();
        ShowPropertyDialog(frmFolder, m_editor, ParentFolder(node), NodeFolder(node),
                           PropertyForm::Location(node.parent()), this);
    }
}
