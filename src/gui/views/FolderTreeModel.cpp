// The folder tree's model: one node per folder of the book, each level in the order the tree shows it.
#include "gui/views/FolderTreeModel.h"

#include "core/platform/CodePage.h"
#include "gui/views/CaptionOrder.h"

#include <algorithm>

// Each node points at a folder the book owns and at its place in the tree. Nodes are owned by
// m_nodes, or by m_top for the hidden top, while `children` holds plain pointers. A node's row
// must equal its index in its parent's `children`; Renumber restores this after every erase or
// sort.
struct FolderTreeModel::Node
{
    URLFOLDER_T* folder = nullptr; // null for the hidden top
    Node* parent = nullptr;
    int row = 0; // place among the parent's children
    std::vector<Node*> children; // in display order
};

namespace {

// Converts the stored bytes through FromAnsi for display only; sorting compares the stored bytes
// themselves through SortByCaption.
QString captionOf(const URLFOLDER_T* folder)
{
    return FromAnsi(folder->strName);
}

// The folders of the subtree of `top`, top included.
int foldersIn(const URLFOLDER_T* top)
{
    // Counts with an explicit stack, so nesting depth cannot overflow the call stack; the visiting
    // order is irrelevant because only the total is returned. Example: a folder holding two
    // subfolders, one of which holds one more, gives 4.
    int count = 0;
    std::vector<const URLFOLDER_T*> pending {top};
    while (!pending.empty()) {
        const URLFOLDER_T* folder = pending.back();
        pending.pop_back();
        ++count;
        pending.insert(pending.end(), folder->lstFolders.begin(), folder->lstFolders.end());
    }
    return count;
}

} // namespace

// The handlers come in pairs, each opening a begin call of QAbstractItemModel that its partner
// closes, so every announcement must be followed by its matching one.
FolderTreeModel::FolderTreeModel(BookEditor& editor, QObject* parent)
    : QAbstractItemModel(parent)
    , m_editor(editor)
    , m_top(std::make_unique<Node>())
{
    connect(&editor, &BookEditor::bookAboutToBeReset, this, &FolderTreeModel::OnBookAboutToBeReset);
    connect(&editor, &BookEditor::bookReset, this, &FolderTreeModel::OnBookReset);
    connect(&editor, &BookEditor::folderAboutToBeAdded, this, &FolderTreeModel::OnFolderAboutToBeAdded);
    connect(&editor, &BookEditor::folderAdded, this, &FolderTreeModel::OnFolderAdded);
    connect(&editor, &BookEditor::folderAboutToBeRemoved, this, &FolderTreeModel::OnFolderAboutToBeRemoved);
    connect(&editor, &BookEditor::folderRemoved, this, &FolderTreeModel::OnFolderRemoved);
    connect(&editor, &BookEditor::folderAboutToBeMoved, this, &FolderTreeModel::OnFolderAboutToBeMoved);
    connect(&editor, &BookEditor::folderMoved, this, &FolderTreeModel::OnFolderMoved);
    connect(&editor, &BookEditor::folderRenamed, this, &FolderTreeModel::OnFolderRenamed);
    AddBook();
}

FolderTreeModel::~FolderTreeModel() = default;

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    // Only column 0 exists. A row past the parent's children gives an invalid index. The child
    // Node is the internal pointer, which NodeOf reads back.
    if (row < 0 || column != 0 || static_cast<size_t>(row) >= node->children.size())
        return {};
    return createIndex(row, column, node->children[static_cast<size_t>(row)]);
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    // The parent keeps its own row, so no search among its siblings is needed; for a root folder
    // the hidden top turns into an invalid index.
    return IndexOfNode(NodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as Qt's tree models require.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(NodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* node = NodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return captionOf(node->folder);
    case Qt::DecorationRole:
        // A node directly under the hidden top is a root folder.
        return node->parent == m_top.get() ? m_rootPicture : m_folderPicture;
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // A colour exists only while setData has stored it; otherwise an invalid QVariant lets the
        // view use its default.
        const auto colour = m_colours.find({node, role});
        return colour == m_colours.end() ? QVariant() : colour->second;
    }
    default:
        return {};
    }
}

bool FolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || (role != Qt::BackgroundRole && role != Qt::ForegroundRole))
        return false;
    // An invalid value clears the colour rather than storing it, so a marked drop target can be
    // unmarked.
    if (value.isValid())
        m_colours[{NodeOf(index), role}] = value;
    else
        m_colours.erase({NodeOf(index), role});
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
        | Qt::ItemIsDropEnabled;
}

void FolderTreeModel::SetPictures(const QIcon& root, const QIcon& folder)
{
    m_rootPicture = root;
    m_folderPicture = folder;
    // With no root folders there are no rows to signal.
    if (!m_top->children.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

URLFOLDER_T* FolderTreeModel::Folder(const QModelIndex& index) const
{
    return index.isValid() ? NodeOf(index)->folder : nullptr;
}

URLFOLDER_T* FolderTreeModel::ParentFolder(const QModelIndex& index) const
{
    // A root folder's parent is the hidden top, whose folder is null.
    return index.isValid() ? NodeOf(index)->parent->folder : nullptr;
}

QModelIndex FolderTreeModel::IndexOf(const URLFOLDER_T* folder) const
{
    const auto it = m_nodes.find(folder);
    return it == m_nodes.end() ? QModelIndex() : IndexOfNode(it->second.get());
}

int FolderTreeModel::AbsoluteIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    const Node* wanted = NodeOf(index);
    // Display order with a stack of its own, so any depth is walked.
    std::vector<const Node*> pending(m_top->children.rbegin(), m_top->children.rend());
    for (int absolute = 0; !pending.empty(); ++absolute) {
        const Node* node = pending.back();
        if (node == wanted)
            return absolute;
        pending.pop_back();
        pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
    return -1;
}

QModelIndex FolderTreeModel::IndexAtAbsolute(int absolute) const
{
    if (absolute < 0)
        return {};
    std::vector<const Node*> pending(m_top->children.rbegin(), m_top->children.rend());
    // The same pre-order walk as AbsoluteIndex; a position at or past the node count ends the walk
    // with an invalid index.
    for (int at = 0; !pending.empty(); ++at) {
        const Node* node = pending.back();
        if (at == absolute)
            return IndexOfNode(node);
        pending.pop_back();
        pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
    return {};
}

int FolderTreeModel::AbsoluteIndexAfterLoad(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    std::vector<const URLFOLDER_T*> path; // from the root down to the node's folder
    for (const Node* node = NodeOf(index); node != m_top.get(); node = node->parent)
        path.push_back(node->folder);
    std::reverse(path.begin(), path.end());
    // At each level the siblings before the path's folder come first, each
    // with its subtree; each folder on the way precedes its descendants.
    int absolute = 0;
    const URLFOLDER_T* parent = nullptr;
    for (const URLFOLDER_T* folder : path) {
        // A null parent asks the editor for the root level.
        const URLFOLDER_LIST& list = m_editor.SubFolders(parent);
        // As a load orders them: its nodes come in list order, then sorted.
        std::vector<const URLFOLDER_T*> siblings(list.begin(), list.end());
        // The same stable sort by stored names that a load's SortChildren applies, so positions
        // match what a load would show.
        SortByCaption(siblings,
                      [](const URLFOLDER_T* sibling) { return std::string_view(sibling->strName); });
        for (const URLFOLDER_T* sibling : siblings) {
            if (sibling == folder)
                break;
            // Each earlier sibling is skipped together with its whole subtree.
            absolute += foldersIn(sibling);
        }
        // Each ancestor on the path takes one position before its descendants; the target itself
        // adds nothing. Example: roots A (two subfolders) and B (holding B1): for B1, A adds 3 and
        // B adds 1, giving 4.
        if (folder != path.back())
            ++absolute;
        parent = folder;
    }
    return absolute;
}

int FolderTreeModel::NodeCount() const
{
    return static_cast<int>(m_nodes.size());
}

void FolderTreeModel::SortAll()
{
    // The top is always included because it is not in m_nodes; nodes with fewer than two children
    // cannot change order.
    std::vector<Node*> parents {m_top.get()};
    for (const auto& [folder, node] : m_nodes) {
        if (node->children.size() > 1)
            parents.push_back(node.get());
    }
    SortLevels(parents);
}

void FolderTreeModel::Reload()
{
    // Runs the same reset pair that the editor's announcements would.
    OnBookAboutToBeReset();
    OnBookReset();
}

FolderTreeModel::Node* FolderTreeModel::NodeOf(const QModelIndex& index) const
{
    // An invalid index means the hidden top, so the root folders are the children of the invalid
    // parent.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_top.get();
}

QModelIndex FolderTreeModel::IndexOfNode(const Node* node) const
{
    if (!node || node == m_top.get())
        return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

FolderTreeModel::Node* FolderTreeModel::NodeOfFolder(const URLFOLDER_T* folder) const
{
    // A null folder stands for the root level.
    if (!folder)
        return m_top.get();
    const auto it = m_nodes.find(folder);
    Q_ASSERT_X(it != m_nodes.end(), "FolderTreeModel", "a folder the tree does not show");
    return it->second.get();
}

void FolderTreeModel::AddNodes(Node* parent, const URLFOLDER_LIST& folders)
{
    // Level by level with a stack of its own, so a book nested any depth
    // cannot overflow the call stack.
    std::vector<std::pair<Node*, const URLFOLDER_LIST*>> pending {{parent, &folders}};
    while (!pending.empty()) {
        const auto [under, list] = pending.back();
        pending.pop_back();
        // Appending keeps any existing children ahead of the new ones.
        under->children.reserve(under->children.size() + list->size());
        for (URLFOLDER_T* folder : *list) {
            auto node = std::make_unique<Node>();
            node->folder = folder;
            node->parent = under;
            // Each node takes the next row, so a level comes out in list order.
            node->row = static_cast<int>(under->children.size());
            under->children.push_back(node.get());
            // Subfolders are queued and handled later; the order of levels does not matter,
            // because each level appends only to its own node.
            if (!folder->lstFolders.empty())
                pending.emplace_back(node.get(), &folder->lstFolders);
            // Moving the unique_ptr keeps the node's address, so the pointer already in `children`
            // stays valid.
            m_nodes.emplace(folder, std::move(node));
        }
    }
}

void FolderTreeModel::ForgetSubtree(Node* top)
{
    std::vector<Node*> pending {top};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        // Children are queued before the node is erased, because erasing it from m_nodes destroys
        // the node.
        pending.insert(pending.end(), node->children.begin(), node->children.end());
        // Colours are keyed by node address, so they are dropped before the node is freed; a later
        // node at the same address must not inherit them.
        if (!m_colours.empty()) {
            m_colours.erase({node, Qt::BackgroundRole});
            m_colours.erase({node, Qt::ForegroundRole});
        }
        m_nodes.erase(node->folder);
    }
}

void FolderTreeModel::SortChildren(Node* parent)
{
    // The sort is stable, so equal names keep their current order. Rows are renumbered from 0
    // because any child may have moved.
    SortByCaption(parent->children, [](const Node* node) { return std::string_view(node->folder->strName); });
    Renumber(parent, 0);
}

void FolderTreeModel::SortLevels(const std::vector<Node*>& parents)
{
    // The top has no index: its change is the whole model's, an empty list.
    QList<QPersistentModelIndex> changing;
    for (const Node* parent : parents) {
        if (parent == m_top.get()) {
            // If the top is among the parents, the whole model changes and only an empty list can
            // say that.
            changing.clear();
            break;
        }
        changing.append(IndexOfNode(parent));
    }
    emit layoutAboutToBeChanged(changing, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are mapped to nodes before sorting; rows change but node addresses do
    // not.
    const QModelIndexList before = persistentIndexList();
    std::vector<Node*> nodes;
    nodes.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& index : before)
        nodes.push_back(NodeOf(index));
    for (Node* parent : parents)
        SortChildren(parent);
    QModelIndexList after;
    after.reserve(before.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        after.append(createIndex(nodes[i]->row, before[static_cast<qsizetype>(i)].column(), nodes[i]));
    changePersistentIndexList(before, after);
    emit layoutChanged(changing, QAbstractItemModel::VerticalSortHint);
}

void FolderTreeModel::Renumber(Node* parent, size_t from)
{
    for (size_t i = from; i < parent->children.size(); ++i)
        parent->children[i]->row = static_cast<int>(i);
}

void FolderTreeModel::OnBookAboutToBeReset()
{
    // The reset must begin before any node is freed. Colours are cleared too, since their keys
    // point at nodes that m_nodes.clear() destroys.
    beginResetModel();
    m_colours.clear();
    m_nodes.clear();
    m_top->children.clear();
}

void FolderTreeModel::AddBook()
{
    // A load shows every level sorted.
    AddNodes(m_top.get(), m_editor.Book().lstFolders);
    // The top is sorted separately because it is not in m_nodes; then every level with more than
    // one child is sorted.
    SortChildren(m_top.get());
    for (const auto& [folder, node] : m_nodes) {
        if (node->children.size() > 1)
            SortChildren(node.get());
    }
}

void FolderTreeModel::OnBookReset()
{
    AddBook();
    // The reset ends only once the new nodes exist.
    endResetModel();
}

void FolderTreeModel::OnFolderAboutToBeAdded(URLFOLDER_T* parent)
{
    const Node* node = NodeOfFolder(parent);
    // The new folder is announced as the last row, matching the append in OnFolderAdded: the order
    // of siblings is the model's own, not the book's.
    const int row = static_cast<int>(node->children.size());
    beginInsertRows(IndexOfNode(node), row, row);
}

void FolderTreeModel::OnFolderAdded(URLFOLDER_T* parent, int index)
{
    // The added folder's subfolders, if any, get nodes too, in list order.
    AddNodes(NodeOfFolder(parent), {m_editor.SubFolders(parent)[static_cast<size_t>(index)]});
    endInsertRows();
}

void FolderTreeModel::OnFolderAboutToBeRemoved(URLFOLDER_T* parent, int index)
{
    // The node is found now, while the editor still lists the folder; OnFolderRemoved takes it
    // from m_changing and ignores its own argument.
    m_changing = NodeOfFolder(m_editor.SubFolders(parent)[static_cast<size_t>(index)]);
    beginRemoveRows(IndexOfNode(m_changing->parent), m_changing->row, m_changing->row);
}

void FolderTreeModel::OnFolderRemoved(URLFOLDER_T*)
{
    Node* parent = m_changing->parent;
    const auto row = static_cast<size_t>(m_changing->row);
    // The node is detached and its later siblings are renumbered before ForgetSubtree frees it and
    // its descendants.
    parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(row));
    Renumber(parent, row);
    ForgetSubtree(std::exchange(m_changing, nullptr));
    endRemoveRows();
}

void FolderTreeModel::OnFolderAboutToBeMoved(URLFOLDER_T* from, int index, URLFOLDER_T* to)
{
    m_changing = NodeOfFolder(m_editor.SubFolders(from)[static_cast<size_t>(index)]);
    const Node* target = NodeOfFolder(to);
    // The destination row is one past the target's last child. beginMoveRows returns false for a
    // move into the folder's own subtree or a move that changes nothing.
    [[maybe_unused]] const bool valid
        = beginMoveRows(IndexOfNode(m_changing->parent), m_changing->row, m_changing->row,
                        IndexOfNode(target), static_cast<int>(target->children.size()));
    Q_ASSERT(valid);
}

void FolderTreeModel::OnFolderMoved(URLFOLDER_T*, int, URLFOLDER_T* to)
{
    Node* node = std::exchange(m_changing, nullptr);
    Node* source = node->parent;
    const auto row = static_cast<size_t>(node->row);
    source->children.erase(source->children.begin() + static_cast<std::ptrdiff_t>(row));
    Renumber(source, row);
    // A moved folder stands after its new siblings.
    Node* target = NodeOfFolder(to);
    // The node keeps its subtree and its entry in m_nodes; only its parent and rows change.
    node->parent = target;
    node->row = static_cast<int>(target->children.size());
    target->children.push_back(node);
    endMoveRows();
}

void FolderTreeModel::OnFolderRenamed(URLFOLDER_T* parent, int index)
{
    const QModelIndex renamed = IndexOf(m_editor.SubFolders(parent)[static_cast<size_t>(index)]);
    emit dataChanged(renamed, renamed, {Qt::DisplayRole, Qt::EditRole});
    // A renamed folder takes its place among its siblings.
    SortLevels({NodeOfFolder(parent)});
}

URLFOLDER_T* NodeFolder(const QModelIndex& node)
{
    const auto* model = qobject_cast<const FolderTreeModel*>(node.model());
    // qobject_cast gives null for an index of another model or one without a model.
    return model ? model->Folder(node) : nullptr;
}
