// The search results' model: one row per URL item found, with the folder it was found in.
#include "gui/views/ResultsModel.h"

#include "core/platform/CodePage.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The distinct values of `values`, sorted.
template <typename Value>
void sortDistinct(std::vector<Value>& values)
{
    // Sorting before std::unique makes duplicates adjacent, which is also what binary_search in
    // HoldsItem and HoldsFolder needs.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

} // namespace

ResultsModel::ResultsModel(BookEditor& editor, QObject* parent)
    : QAbstractTableModel(parent)
{
    // Rows point into the book, so a reset must drop them all before the book is replaced.
    connect(&editor, &BookEditor::bookAboutToBeReset, this, &ResultsModel::Clear);
    connect(&editor, &BookEditor::folderAboutToBeRemoved, this,
            [this, &editor](URLFOLDER_T* above, int index) {
                // Called before the removal, while the subtree still exists to be walked.
                ForgetSubtree(editor.SubFolders(above)[static_cast<size_t>(index)]);
            });
    connect(&editor, &BookEditor::itemsAboutToBeRemoved, this, &ResultsModel::ForgetItems);
    connect(&editor, &BookEditor::itemAboutToChange, this, [this](URLFOLDER_T* folder, int index) {
        // Snapshots the title and address before the change, so the rows keep showing what the
        // search found.
        KeepTexts(folder->lstItems[static_cast<size_t>(index)]);
    });
}

ResultsModel::~ResultsModel() = default;

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Text returns an empty string for a row out of range.
    return Text(index.row(), static_cast<Column>(index.column()));
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TitleColumn:
        return QStringLiteral("Title");
    case AddressColumn:
        return QStringLiteral("Address");
    case FolderColumn:
        return QStringLiteral("In Folder");
    default:
        return {};
    }
}

void ResultsModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_paths.clear();
    m_pathOf.clear();
    m_texts.clear();
    m_heldItems.clear();
    m_heldFolders.clear();
    // Empty held lists are accurate for no rows, so no rebuild is needed.
    m_bHeldKnown = true;
    endResetModel();
}

void ResultsModel::Append(const Found& found)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    AddRow(found);
    endInsertRows();
}

void ResultsModel::Append(const std::vector<Found>& found)
{
    if (found.empty())
        return;
    const int first = rowCount();
    // Rows are appended at the end as one inserted range; nothing happens for an empty list.
    beginInsertRows({}, first, first + static_cast<int>(found.size()) - 1);
    m_rows.reserve(m_rows.size() + found.size());
    for (const Found& one : found)
        AddRow(one);
    endInsertRows();
}

URLITEM_T* ResultsModel::Item(int row) const
{
    return row >= 0 && static_cast<size_t>(row) < m_rows.size() ? m_rows[static_cast<size_t>(row)].item
                                                                : nullptr;
}

URLFOLDER_T* ResultsModel::Folder(int row) const
{
    return row >= 0 && static_cast<size_t>(row) < m_rows.size() ? m_rows[static_cast<size_t>(row)].folder
                                                                : nullptr;
}

QString ResultsModel::Text(int row, Column column) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return {};
    const Row& found = m_rows[static_cast<size_t>(row)];
    switch (column) {
    case TitleColumn:
        // A non-negative texts value points at the snapshot KeepTexts took.
        return found.texts >= 0 ? m_texts[static_cast<size_t>(found.texts)].first
                                : FromAnsi(found.item->strTitle);
    case AddressColumn:
        return found.texts >= 0 ? m_texts[static_cast<size_t>(found.texts)].second
                                : FromAnsi(found.item->strAddress);
    case FolderColumn:
        return m_paths[found.path];
    default:
        return {};
    }
}

void ResultsModel::RemoveRows(const QList<int>& rows)
{
    // Out-of-range and repeated rows are ignored.
    std::vector<bool> doomed(m_rows.size(), false);
    for (const int row : rows) {
        if (row >= 0 && static_cast<size_t>(row) < m_rows.size())
            doomed[static_cast<size_t>(row)] = true;
    }
    RemoveRowsWhere(
        [this, &doomed](const Row& row) { return doomed[static_cast<size_t>(&row - m_rows.data())]; });
}

void ResultsModel::AddRow(const Found& found)
{
    // Rows found in one folder share its path text; a search lists a
    // folder's rows one after the other, so the last row's path is tried first.
    m_bHeldKnown = false;
    if (!m_rows.empty()) {
        const Row& last = m_rows.back();
        // Comparing constData detects the same shared QString cheaply; anything else falls through
        // to the map lookup.
        if (last.folder == found.folder && m_paths[last.path].constData() == found.folderPath.constData()) {
            m_rows.push_back({found.item, found.folder, last.path});
            return;
        }
    }
    auto path = m_pathOf.find(found.folder);
    // When the folder's path text differs from the stored text, a new entry is appended and the
    // folder is remapped; older rows keep their own text.
    if (path == m_pathOf.end() || m_paths[path->second] != found.folderPath) {
        m_paths.append(found.folderPath);
        path = m_pathOf.insert_or_assign(found.folder, static_cast<int>(m_paths.size() - 1)).first;
    }
    m_rows.push_back({found.item, found.folder, path->second});
}

template <typename Doomed>
void ResultsModel::RemoveRowsWhere(Doomed doomed)
{
    const auto first = std::find_if(m_rows.begin(), m_rows.end(), doomed);
    if (first == m_rows.end())
        return;
    // Finds the last doomed row. oneRun holds when every row between the first and last doomed
    // ones is doomed too. Example: rows 3, 4 and 5 form one removal, while rows 3 and 5 alone
    // cause a reset.
    const auto last = std::find_if(m_rows.rbegin(), m_rows.rend(), doomed).base() - 1;
    const bool oneRun = std::all_of(first, last + 1, doomed);
    // One run leaves as one removal; scattered rows leave by one reset, as
    // one removal each would lay the rest out again every time.
    if (oneRun)
        beginRemoveRows({}, static_cast<int>(first - m_rows.begin()),
                        static_cast<int>(last - m_rows.begin()));
    else
        beginResetModel();
    size_t kept = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        // Rows are compacted in place, keeping their order; kept rows move only when an earlier
        // row has been dropped.
        if (!doomed(row) && kept++ != i)
            m_rows[kept - 1] = std::move(row);
    }
    m_rows.resize(kept);
    // The held lists no longer match the rows, so the next query rebuilds them.
    m_bHeldKnown = false;
    if (oneRun)
        endRemoveRows();
    else
        endResetModel();
}

void ResultsModel::KeepTexts(const URLITEM_T* item)
{
    // Items that no row shows need no snapshot.
    if (!HoldsItem(item))
        return;
    for (Row& row : m_rows) {
        // Only rows without a snapshot get one, and each such row gets its own entry.
        if (row.item == item && row.texts < 0) {
            m_texts.emplace_back(FromAnsi(item->strTitle), FromAnsi(item->strAddress));
            row.texts = static_cast<int>(m_texts.size() - 1);
        }
    }
}

void ResultsModel::ForgetItems(URLFOLDER_T* folder, const QList<int>& indexes)
{
    std::unordered_set<const URLITEM_T*> freed;
    for (const int index : indexes) {
        // The indexes point into the folder's list as it is before the removal.
        const URLITEM_T* item = folder->lstItems[static_cast<size_t>(index)];
        if (HoldsItem(item))
            freed.insert(item);
    }
    if (!freed.empty())
        RemoveRowsWhere([&freed](const Row& row) { return freed.contains(row.item); });
}

void ResultsModel::ForgetSubtree(const URLFOLDER_T* top)
{
    if (m_rows.empty())
        return;
    std::unordered_set<const URLFOLDER_T*> folders;
    std::unordered_set<const URLITEM_T*> items;
    std::vector<const URLFOLDER_T*> pending {top};
    while (!pending.empty()) {
        const URLFOLDER_T* folder = pending.back();
        pending.pop_back();
        // Walks the whole subtree, collecting folders that rows were found in and items any row
        // shows.
        pending.insert(pending.end(), folder->lstFolders.begin(), folder->lstFolders.end());
        if (HoldsFolder(folder))
            folders.insert(folder);
        for (const URLITEM_T* item : folder->lstItems) {
            if (HoldsItem(item))
                items.insert(item);
        }
    }
    if (!folders.empty() || !items.empty())
        RemoveRowsWhere(
            [&](const Row& row) { return folders.contains(row.folder) || items.contains(row.item); });
}

void ResultsModel::KnowHeld()
{
    // The lists are rebuilt only on the first query after the rows have changed.
    if (m_bHeldKnown)
        return;
    m_heldItems.clear();
    m_heldFolders.clear();
    m_heldItems.reserve(m_rows.size());
    m_heldFolders.reserve(m_rows.size());
    for (const Row& row : m_rows) {
        m_heldItems.push_back(row.item);
        m_heldFolders.push_back(row.folder);
    }
    sortDistinct(m_heldItems);
    sortDistinct(m_heldFolders);
    m_bHeldKnown = true;
}

bool ResultsModel::HoldsItem(const URLITEM_T* item)
{
    KnowHeld();
    return std::binary_search(m_heldItems.begin(), m_heldItems.end(), item);
}

bool ResultsModel::HoldsFolder(const URLFOLDER_T* folder)
{
    KnowHeld();
    return std::binary_search(m_heldFolders.begin(), m_heldFolders.end(), folder);
}
