// The search results' model: one row per URL item found, with the folder it was found in.
#pragma once

#include "core/store/BookEditor.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <unordered_map>
#include <vector>

// A snapshot: rows stay in the order added and show the texts the item had
// and the folder path it had when it was found, whatever happens to them
// later. Rows only leave when the editor is about to free their item or the
// folder they were found in, so no row ever reaches a freed record.
class ResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        TitleColumn,
        AddressColumn,
        FolderColumn,
        ColumnCount
    };

    struct Found
    {
        URLITEM_T* item;
        URLFOLDER_T* folder; // the folder the item was found in
        QString folderPath; // "\A\B"
    };

    explicit ResultsModel(BookEditor& editor, QObject* parent = nullptr);
    ~ResultsModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Clear();
    void Append(const Found& found);
    // Appends rows in the order given, in one insertion.
    void Append(const std::vector<Found>& found);

    URLITEM_T* Item(int row) const; // null when no such row
    URLFOLDER_T* Folder(int row) const; // null when no such row
    QString Text(int row, Column column) const;
    // Removes the rows of `rows` in one step.
    void RemoveRows(const QList<int>& rows);

private:
    struct Row
    {
        URLITEM_T* item;
        URLFOLDER_T* folder;
        int path; // in m_paths
        int texts = -1; // in m_texts once the item's texts change after it was found
    };

    void AddRow(const Found& found);
    // Removes the rows that `doomed` picks, in one step.
    template <typename Doomed>
    void RemoveRowsWhere(Doomed doomed);
    // Keeps the texts an item's rows show before the item changes them.
    void KeepTexts(const URLITEM_T* item);
    void ForgetItems(URLFOLDER_T* folder, const QList<int>& indexes);
    void ForgetSubtree(const URLFOLDER_T* top);
    // Makes m_heldItems and m_heldFolders match the rows, if they do not.
    void KnowHeld();
    bool HoldsItem(const URLITEM_T* item);
    bool HoldsFolder(const URLFOLDER_T* folder);

    std::vector<Row> m_rows;
    QStringList m_paths; // each folder path once
    std::unordered_map<const URLFOLDER_T*, int> m_pathOf;
    // Title and address of items changed since they were found; the rows of
    // the others read their records, so a long list copies no texts.
    std::vector<std::pair<QString, QString>> m_texts;
    // The items and folders the rows hold, sorted, so an announcement about
    // records no row holds costs no walk over the rows. Made when the first
    // announcement after a change of the rows asks, so that filling a long
    // list costs nothing per row.
    std::vector<const URLITEM_T*> m_heldItems;
    std::vector<const URLFOLDER_T*> m_heldFolders;
    bool m_bHeldKnown = true;
};
