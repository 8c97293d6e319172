// The URL list's model: the shown folder's sub-folders, then its URL items, each group in caption order.
#pragma once

#include "core/store/BookEditor.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <map>
#include <unordered_map>
#include <vector>

// What a URL-list row shows: a sub-folder or a URL item; neither for no row.
struct ListRecord
{
    URLFOLDER_T* folder = nullptr;
    URLITEM_T* item = nullptr;

    bool IsFolder() const { return folder != nullptr; }
    explicit operator bool() const { return folder || item; }
};

// Follows the editor's announcements. Each folder shown once keeps its rows'
// order here, so showing it again sorts nothing. The order is the one a whole
// sort by caption gives (folder rows first): a refill sorts, and a row added
// or moved in takes the place such a sort would give it, the whole list sorted
// first when a caption has changed since; a changed caption alone leaves every
// row where it is. The model owns no record.
class URLListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        CaptionColumn,
        AddressColumn,
        RemarkColumn,
        ColumnCount
    };

    explicit URLListModel(BookEditor& editor, QObject* parent = nullptr);
    ~URLListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Takes only a folder row's background and text colours, as a drop
    // target shows while a move is over it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void SetPictures(const QIcon& urlItem, const QIcon& folder);

    // Lists `folder` (nothing for null) in caption order: the refill.
    void ShowFolder(URLFOLDER_T* folder);
    URLFOLDER_T* ShownFolder() const { return m_folder; }

    bool IsFolderRow(int row) const;
    URLFOLDER_T* RowFolder(int row) const; // null for a URL row or no row
    URLITEM_T* RowItem(int row) const; // null for a folder row or no row
    ListRecord RecordAt(int row) const;
    int RowOf(const void* record) const; // -1 when not listed

private:
    struct Order
    {
        std::vector<URLFOLDER_T*> folders;
        std::vector<URLITEM_T*> items;
        bool outOfOrder = false; // a caption changed since the last sort
    };

    Order* CachedOrder(const URLFOLDER_T* folder);
    bool IsShown(const Order* order) const { return order && order == m_shown; }
    void SortOrder(Order& order);
    // Sorts a shown order again, as one layout change, when a caption changed.
    void RestoreOrder(Order& order);
    template <typename Record>
    void Insert(Order& order, std::vector<Record*>& rows, int firstRow, std::vector<Record*> added);
    template <typename Record, typename Doomed>
    void Remove(Order& order, std::vector<Record*>& rows, int firstRow, Doomed doomed);
    void TakeItems(URLFOLDER_T* folder, const QList<int>& indexes);
    void PutItems(URLFOLDER_T* folder, int first, int last);
    void TakeFolder(URLFOLDER_T* parent, int index);
    void PutFolder(URLFOLDER_T* parent, int index);
    // Forgets the orders of the folders that go with `top`.
    void ForgetSubtree(const URLFOLDER_T* top);
    void ShowCaptionChange(URLFOLDER_T* folder, const void* record);

    BookEditor& m_editor;
    std::unordered_map<const URLFOLDER_T*, Order> m_orders;
    URLFOLDER_T* m_folder = nullptr;
    Order* m_shown = nullptr;
    std::map<std::pair<const URLFOLDER_T*, int>, QVariant> m_colours; // by folder row and role
    QIcon m_urlPicture;
    QIcon m_folderPicture;
};
