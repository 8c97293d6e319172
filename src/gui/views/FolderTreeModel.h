// The folder tree's model: one node per folder of the book, each level in the order the tree shows it.
#pragma once

#include "core/store/BookEditor.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

// Follows the editor's announcements. The order of siblings is the model's
// own, never the book's: a load shows every level sorted by caption; a folder
// added or moved takes the last place among its new siblings; a rename puts
// the renamed folder's siblings in caption order again; SortAll sorts every
// level when asked. The model owns no record.
class FolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit FolderTreeModel(BookEditor& editor, QObject* parent = nullptr);
    ~FolderTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Takes only a node's background and text colours, as a drop target shows
    // them; names change through the editor.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Root folders show `root`, deeper ones `folder`.
    void SetPictures(const QIcon& root, const QIcon& folder);

    URLFOLDER_T* Folder(const QModelIndex& index) const; // null for an invalid index
    URLFOLDER_T* ParentFolder(const QModelIndex& index) const; // null for a root folder
    QModelIndex IndexOf(const URLFOLDER_T* folder) const; // invalid when not in the book
    // Position in display order over the whole tree, each node followed by all
    // of its descendants, counted from 0; -1 for an invalid index.
    int AbsoluteIndex(const QModelIndex& index) const;
    QModelIndex IndexAtAbsolute(int absolute) const; // invalid when out of range
    // The absolute index the node's folder will have when the book, as its
    // lists hold it now, is loaded again: every level sorted as a load sorts
    // it, whatever was added, moved or renamed since; -1 for an invalid index.
    int AbsoluteIndexAfterLoad(const QModelIndex& index) const;
    int NodeCount() const;

    // Every level in caption order.
    void SortAll();
    // Shows the editor's book afresh, sorted as after a load.
    void Reload();

private:
    struct Node;

    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOfNode(const Node* node) const;
    Node* NodeOfFolder(const URLFOLDER_T* folder) const; // the hidden top for none
    // New nodes under `parent` for `folders` with all they hold, appended in list order.
    void AddNodes(Node* parent, const URLFOLDER_LIST& folders);
    void ForgetSubtree(Node* top);
    // Nodes for the whole book, every level sorted.
    void AddBook();
    void SortChildren(Node* parent);
    // Puts the children of every node in `parents` in caption order, as one layout change.
    void SortLevels(const std::vector<Node*>& parents);
    static void Renumber(Node* parent, size_t from);

    void OnBookAboutToBeReset();
    void OnBookReset();
    void OnFolderAboutToBeAdded(URLFOLDER_T* parent);
    void OnFolderAdded(URLFOLDER_T* parent, int index);
    void OnFolderAboutToBeRemoved(URLFOLDER_T* parent, int index);
    void OnFolderRemoved(URLFOLDER_T* parent);
    void OnFolderAboutToBeMoved(URLFOLDER_T* from, int index, URLFOLDER_T* to);
    void OnFolderMoved(URLFOLDER_T* from, int index, URLFOLDER_T* to);
    void OnFolderRenamed(URLFOLDER_T* parent, int index);

    BookEditor& m_editor;
    std::unique_ptr<Node> m_top; // holds the root folders' nodes
    std::unordered_map<const URLFOLDER_T*, std::unique_ptr<Node>> m_nodes;
    Node* m_changing = nullptr; // the node an announced removal or move takes
    std::map<std::pair<const Node*, int>, QVariant> m_colours; // by node and role
    QIcon m_rootPicture;
    QIcon m_folderPicture;
};

// The folder that `node`, an index of a FolderTreeModel, carries; null for any other.
URLFOLDER_T* NodeFolder(const QModelIndex& node);
