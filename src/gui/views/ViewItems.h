#pragma once

#include "core/store/BookModel.h"

#include <QTreeWidgetItem>
#include <QVariant>

// What the folder tree's nodes and the URL list's rows carry. A node holds its
// folder; a row holds the folder or the URL item it shows, and its item type
// tells which. Neither owns the record it points to.

enum ViewItemType
{
    FolderNodeType = QTreeWidgetItem::UserType + 1,
    FolderRowType,
    URLRowType
};

// Column 0's user role holds the record pointer of nodes and rows alike; a
// results row also holds the folder its item was found in.
inline constexpr int RecordRole = Qt::UserRole;
inline constexpr int ResultFolderRole = Qt::UserRole + 1;

inline void* ViewRecord(const QTreeWidgetItem* item)
{
    return item ? item->data(0, RecordRole).value<void*>() : nullptr;
}

inline URLFOLDER_T* NodeFolder(const QTreeWidgetItem* node)
{
    return static_cast<URLFOLDER_T*>(ViewRecord(node));
}

inline void SetNodeFolder(QTreeWidgetItem* node, URLFOLDER_T* folder)
{
    node->setData(0, RecordRole, QVariant::fromValue(static_cast<void*>(folder)));
}

inline bool IsFolderRow(const QTreeWidgetItem* row)
{
    return row && row->type() == FolderRowType;
}

inline URLFOLDER_T* RowFolder(const QTreeWidgetItem* row)
{
    return IsFolderRow(row) ? static_cast<URLFOLDER_T*>(ViewRecord(row)) : nullptr;
}

inline URLITEM_T* RowItem(const QTreeWidgetItem* row)
{
    return row && row->type() == URLRowType ? static_cast<URLITEM_T*>(ViewRecord(row)) : nullptr;
}

// The order of captions in both views: locale-aware and case-sensitive.
int CompareCaptions(const QString& a, const QString& b);

// A folder-tree node: text the folder's name, data the folder. Siblings sort by
// text with CompareCaptions, so node sorting of the tree follows that order.
class FolderNode : public QTreeWidgetItem
{
public:
    explicit FolderNode(URLFOLDER_T* folder);
    bool operator<(const QTreeWidgetItem& other) const override;
};

// A URL-list row for a sub-folder (caption only) or for a URL item (caption,
// address, remark). Its texts and picture are read from its record when the
// list asks for them, so a long list fills without a copy of every text; a
// text set on the row replaces the record's.
class ListRow : public QTreeWidgetItem
{
public:
    explicit ListRow(URLFOLDER_T* folder);
    explicit ListRow(URLITEM_T* item);
    QVariant data(int column, int role) const override;

private:
    void* m_record;
};

inline QTreeWidgetItem* NewFolderRow(URLFOLDER_T* folder)
{
    return new ListRow(folder);
}

inline QTreeWidgetItem* NewURLRow(URLITEM_T* item)
{
    return new ListRow(item);
}

// The data type of folders and rows dragged from one place of the window to another.
inline const QString MoveMimeType = QStringLiteral("application/x-quarvel-move");
