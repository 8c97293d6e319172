// What the URL list's and the results list's rows carry.
#pragma once

#include "core/store/BookModel.h"
#include "gui/views/CaptionOrder.h"

#include <QTreeWidgetItem>
#include <QVariant>

// A row holds the folder or the URL item it shows, and its item type tells
// which; it does not own the record it points to.

enum ViewItemType
{
    FolderRowType = QTreeWidgetItem::UserType + 2,
    URLRowType
};

// Column 0's user role holds the record pointer of a row; a results row also
// holds the folder its item was found in.
inline constexpr int RecordRole = Qt::UserRole;
inline constexpr int ResultFolderRole = Qt::UserRole + 1;

inline void* ViewRecord(const QTreeWidgetItem* item)
{
    return item ? item->data(0, RecordRole).value<void*>() : nullptr;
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
