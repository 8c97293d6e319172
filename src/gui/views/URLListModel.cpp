// The URL list's model: the shown folder's sub-folders, then its URL items, each group in caption order.
#include "gui/views/URLListModel.h"

#include "core/platform/CodePage.h"
#include "gui/views/CaptionOrder.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Display captions are converted from the stored narrow text on every call, so the model keeps no
// copy and shows the record's current text.
QString captionOf(const URLFOLDER_T* folder)
{
    return FromAnsi(folder->strName);
}

QString captionOf(const URLITEM_T* item)
{
    return FromAnsi(item->strTitle);
}

// The caption as stored, which sorts without a copy.
std::string_view storedCaption(const URLFOLDER_T* folder)
{
    return folder->strName;
}

std::string_view storedCaption(const URLITEM_T* item)
{
    return item->strTitle;
}

// One generic lambda serves both the folder and the item vectors, so sorting, placing and merging
// compare the stored narrow captions of either kind without converting them.
const auto caption = [](const auto* record) {
    return storedCaption(record);
};

} // namespace

// Every editor announcement is followed here, but CachedOrder drops the ones about folders never
// shown, so only folders with a cached order are kept up to date.
URLListModel::URLListModel(BookEditor& editor, QObject* parent)
    : QAbstractTableModel(parent)
    , m_editor(editor)
{
    // Between the two reset signals every cached order, colour and the shown folder are dropped,
    // since they point into the book being replaced; beginResetModel comes first so views stop
    // reading before the pointers go stale.
    connect(&editor, &BookEditor::bookAboutToBeReset, this, [this] {
        beginResetModel();
        m_colours.clear();
        m_orders.clear();
        m_folder = nullptr;
        m_shown = nullptr;
    });
    connect(&editor, &BookEditor::bookReset, this, [this] { endResetModel(); });
    connect(&editor, &BookEditor::folderAdded, this, &URLListModel::PutFolder);
    connect(&editor, &BookEditor::folderAboutToBeRemoved, this, [this](URLFOLDER_T* above, int index) {
        // The folder is read while it is still in its parent's list; TakeFolder then removes its
        // row, and ForgetSubtree drops its own cached order and its descendants', clearing the
        // list if one of them is shown.
        const URLFOLDER_T* folder = m_editor.SubFolders(above)[static_cast<size_t>(index)];
        TakeFolder(above, index);
        ForgetSubtree(folder);
    });
    // A move is a take from the old parent before the editor moves it, then a put into the new
    // parent after; either half does nothing when that parent has no cached order, and the moved
    // folder keeps its own order.
    connect(&editor, &BookEditor::folderAboutToBeMoved, this,
            [this](URLFOLDER_T* from, int index) { TakeFolder(from, index); });
    connect(&editor, &BookEditor::folderMoved, this,
            [this](URLFOLDER_T*, int, URLFOLDER_T* to, int toIndex) { PutFolder(to, toIndex); });
    // A rename with no parent folder is skipped; otherwise the renamed folder's row in its
    // parent's list is announced.
    connect(&editor, &BookEditor::folderRenamed, this, [this](URLFOLDER_T* above, int index) {
        if (above)
            ShowCaptionChange(above, above->lstFolders[static_cast<size_t>(index)]);
    });
    connect(&editor, &BookEditor::itemsAdded, this, &URLListModel::PutItems);
    connect(&editor, &BookEditor::itemsAboutToBeRemoved, this, &URLListModel::TakeItems);
    connect(&editor, &BookEditor::itemsAboutToBeMoved, this,
            [this](URLFOLDER_T* from, const QList<int>& indexes) { TakeItems(from, indexes); });
    // The moved items are taken to sit from `first` to the end of the target folder's list, so
    // that whole range is put in.
    connect(&editor, &BookEditor::itemsMoved, this,
            [this](URLFOLDER_T*, const QList<int>&, URLFOLDER_T* to, int first) {
                PutItems(to, first, static_cast<int>(to->lstItems.size()) - 1);
            });
    connect(&editor, &BookEditor::itemChanged, this, [this](URLFOLDER_T* folder, int index) {
        ShowCaptionChange(folder, folder->lstItems[static_cast<size_t>(index)]);
    });
}

URLListModel::~URLListModel() = default;

// Folder rows come first, then item rows. Example: 2 folders and 3 items give 5 rows, rows 0 and 1
// the folders, rows 2 to 4 the items.
int URLListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_shown)
        return 0;
    return static_cast<int>(m_shown->folders.size() + m_shown->items.size());
}

int URLListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant URLListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    if (role == Qt::DecorationRole)
        return index.column() == CaptionColumn ? (IsFolderRow(row) ? m_folderPicture : m_urlPicture)
                                               : QVariant();
    // Colours are stored only for folder rows, since setData refuses others, so an item row's
    // lookup with a null folder finds nothing.
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        const auto colour = m_colours.find({RowFolder(row), role});
        return colour == m_colours.end() ? QVariant() : colour->second;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // A folder row shows its caption only.
    if (const URLFOLDER_T* folder = RowFolder(row))
        return index.column() == CaptionColumn ? captionOf(folder) : QVariant();
    const URLITEM_T* item = RowItem(row);
    switch (index.column()) {
    case CaptionColumn:
        return captionOf(item);
    case AddressColumn:
        return FromAnsi(item->strAddress);
    case RemarkColumn:
        return FromAnsi(item->strRemark);
    default:
        return {};
    }
}

QVariant URLListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case CaptionColumn:
        return QStringLiteral("TITLE");
    case AddressColumn:
        return QStringLiteral("ADDRESS");
    case RemarkColumn:
        return QStringLiteral("REMARK");
    default:
        return {};
    }
}

Qt::ItemFlags URLListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    return IsFolderRow(index.row()) ? flags | Qt::ItemIsDropEnabled : flags;
}

// An invalid value removes the colour, so the row goes back to the view's default; the one cell is
// announced even when nothing changed.
bool URLListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const URLFOLDER_T* folder = index.isValid() ? RowFolder(index.row()) : nullptr;
    if (!folder || (role != Qt::BackgroundRole && role != Qt::ForegroundRole))
        return false;
    if (value.isValid())
        m_colours[{folder, role}] = value;
    else
        m_colours.erase({folder, role});
    emit dataChanged(index, index, {role});
    return true;
}

void URLListModel::SetPictures(const QIcon& urlItem, const QIcon& folder)
{
    m_urlPicture = urlItem;
    m_folderPicture = folder;
    // Only the caption column shows a picture, so only column 0 is announced, and an empty list
    // announces nothing.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

// The colours belong to the previous list's rows and are dropped; a folder shown for the first
// time has its children copied and sorted, while a cached order is sorted again only when a
// caption changed since.
void URLListModel::ShowFolder(URLFOLDER_T* folder)
{
    beginResetModel();
    m_colours.clear();
    m_folder = folder;
    m_shown = nullptr;
    if (folder) {
        const auto [it, fresh] = m_orders.try_emplace(folder);
        Order& order = it->second;
        if (fresh) {
            order.folders.assign(folder->lstFolders.begin(), folder->lstFolders.end());
            order.items.assign(folder->lstItems.begin(), folder->lstItems.end());
        }
        if (fresh || order.outOfOrder)
            SortOrder(order);
        m_shown = &order;
    }
    endResetModel();
}

bool URLListModel::IsFolderRow(int row) const
{
    return m_shown && row >= 0 && static_cast<size_t>(row) < m_shown->folders.size();
}

URLFOLDER_T* URLListModel::RowFolder(int row) const
{
    return IsFolderRow(row) ? m_shown->folders[static_cast<size_t>(row)] : nullptr;
}

URLITEM_T* URLListModel::RowItem(int row) const
{
    // Rows past the folders map into the items: with 2 folders, row 3 is item 1, and a row past
    // the last item gives null.
    if (!m_shown || row < 0 || static_cast<size_t>(row) < m_shown->folders.size())
        return nullptr;
    const size_t at = static_cast<size_t>(row) - m_shown->folders.size();
    return at < m_shown->items.size() ? m_shown->items[at] : nullptr;
}

ListRecord URLListModel::RecordAt(int row) const
{
    return {RowFolder(row), RowItem(row)};
}

// The record comes as a folder or item pointer and is searched for linearly, folders first, so
// each call walks the list.
int URLListModel::RowOf(const void* record) const
{
    if (!m_shown)
        return -1;
    const auto folder = std::find(m_shown->folders.begin(), m_shown->folders.end(), record);
    if (folder != m_shown->folders.end())
        return static_cast<int>(folder - m_shown->folders.begin());
    const auto item = std::find(m_shown->items.begin(), m_shown->items.end(), record);
    if (item != m_shown->items.end())
        return static_cast<int>(m_shown->folders.size() + static_cast<size_t>(item - m_shown->items.begin()));
    return -1;
}

URLListModel::Order* URLListModel::CachedOrder(const URLFOLDER_T* folder)
{
    const auto it = m_orders.find(folder);
    return it == m_orders.end() ? nullptr : &it->second;
}

void URLListModel::SortOrder(Order& order)
{
    SortByCaption(order.folders, caption);
    SortByCaption(order.items, caption);
    order.outOfOrder = false;
}

void URLListModel::RestoreOrder(Order& order)
{
    if (!order.outOfOrder)
        return;
    // An order not shown just sorts; the shown one keeps every persistent index (selection,
    // current row) on its record by noting each index's record before the sort and finding its new
    // row after it.
    if (!IsShown(&order)) {
        SortOrder(order);
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<const void*> records;
    records.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& index : before) {
        const int row = index.row();
        // Both branches are cast to one pointer type so the conditional has a common type.
        records.push_back(IsFolderRow(row) ? static_cast<const void*>(RowFolder(row)) : RowItem(row));
    }
    SortOrder(order);
    QModelIndexList after;
    after.reserve(before.size());
    for (size_t i = 0; i < records.size(); ++i)
        after.append(index(RowOf(records[i]), before[static_cast<qsizetype>(i)].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

template <typename Record>
void URLListModel::Insert(Order& order, std::vector<Record*>& rows, int firstRow, std::vector<Record*> added)
{
    // A row comes in as into a list sorted whole.
    RestoreOrder(order);
    const bool shown = IsShown(&order);
    // One record goes to its sorted place as one inserted row; firstRow offsets the place by the
    // rows before this group, 0 for folders and the folder count for items. Example: 2 folders and
    // items [b, d]; if SortedPlace puts c at 1, row 3 is inserted.
    if (added.size() == 1) {
        const auto place = static_cast<int>(SortedPlace(rows, storedCaption(added.front()), caption));
        if (shown)
            beginInsertRows({}, firstRow + place, firstRow + place);
        rows.insert(rows.begin() + place, added.front());
        if (shown)
            endInsertRows();
        return;
    }
    // Many at once are merged in one pass; equal captions keep the old rows first.
    if (shown)
        beginResetModel();
    // The new records are sorted, appended after the old ones and the two sorted runs merged at
    // `middle`; the rows land scattered, so the whole list resets.
    SortByCaption(added, caption);
    const size_t middle = rows.size();
    rows.insert(rows.end(), added.begin(), added.end());
    MergeByCaption(rows, middle, caption);
    if (shown)
        endResetModel();
}

template <typename Record, typename Doomed>
void URLListModel::Remove(Order& order, std::vector<Record*>& rows, int firstRow, Doomed doomed)
{
    // The first and last doomed rows bound a span; if every row in it is doomed it leaves as one
    // removal, else the list resets. Example: doomed at 1, 2 and 3 removes rows firstRow+1 to
    // firstRow+3; doomed at 1 and 3 resets. Nothing doomed sends no signal.
    const auto first = std::find_if(rows.begin(), rows.end(), doomed);
    if (first == rows.end())
        return;
    // The reverse iterator's base is one past the last doomed row, so one step back points at it.
    const auto last = std::find_if(rows.rbegin(), rows.rend(), doomed).base() - 1;
    const auto firstAt = static_cast<int>(first - rows.begin());
    const auto lastAt = static_cast<int>(last - rows.begin());
    const bool oneRun = std::all_of(first, last + 1, doomed);
    // Rows leave in one step: one run is removed, scattered rows reset the list.
    const bool shown = IsShown(&order);
    if (shown && oneRun)
        beginRemoveRows({}, firstRow + firstAt, firstRow + lastAt);
    else if (shown)
        beginResetModel();
    std::erase_if(rows, doomed);
    if (shown && oneRun)
        endRemoveRows();
    else if (shown)
        endResetModel();
}

// Runs before the editor removes the items, since it reads them by index from the folder's own
// list; the pointers go into a set so each row is tested in constant time.
void URLListModel::TakeItems(URLFOLDER_T* folder, const QList<int>& indexes)
{
    Order* order = CachedOrder(folder);
    if (!order)
        return;
    std::unordered_set<const URLITEM_T*> doomed;
    for (const int index : indexes)
        doomed.insert(folder->lstItems[static_cast<size_t>(index)]);
    Remove(*order, order->items, static_cast<int>(order->folders.size()),
           [&doomed](const URLITEM_T* item) { return doomed.contains(item); });
}

void URLListModel::PutItems(URLFOLDER_T* folder, int first, int last)
{
    Order* order = CachedOrder(folder);
    if (!order || last < first)
        return;
    // first and last are inclusive positions in the folder's own list, already inserted by the
    // editor; that range is copied and placed by caption.
    const auto begin = folder->lstItems.begin();
    Insert(*order, order->items, static_cast<int>(order->folders.size()),
           std::vector<URLITEM_T*>(begin + first, begin + last + 1));
}

void URLListModel::TakeFolder(URLFOLDER_T* parent, int index)
{
    Order* order = CachedOrder(parent);
    if (!order)
        return;
    const URLFOLDER_T* folder = parent->lstFolders[static_cast<size_t>(index)];
    // The folder's colours leave with its row, so no entry keeps a pointer to a folder that is
    // going away.
    m_colours.erase({folder, Qt::BackgroundRole});
    m_colours.erase({folder, Qt::ForegroundRole});
    Remove(*order, order->folders, 0, [folder](const URLFOLDER_T* row) { return row == folder; });
}

void URLListModel::PutFolder(URLFOLDER_T* parent, int index)
{
    Order* order = CachedOrder(parent);
    if (!order)
        return;
    Insert(*order, order->folders, 0,
           std::vector<URLFOLDER_T*> {parent->lstFolders[static_cast<size_t>(index)]});
}

// Walks the subtree with an explicit stack, reading each folder's children before its order is
// erased, and stops early once no order is cached; it must run before the editor frees the
// folders. A shown folder in the subtree clears the list.
void URLListModel::ForgetSubtree(const URLFOLDER_T* top)
{
    std::vector<const URLFOLDER_T*> pending {top};
    while (!pending.empty() && !m_orders.empty()) {
        const URLFOLDER_T* folder = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), folder->lstFolders.begin(), folder->lstFolders.end());
        if (folder == m_folder)
            ShowFolder(nullptr);
        m_orders.erase(folder);
    }
}

void URLListModel::ShowCaptionChange(URLFOLDER_T* folder, const void* record)
{
    Order* order = CachedOrder(folder);
    if (!order)
        return;
    // The row stays where it is; the order is only marked, and the next insertion into it or the
    // next showing of the folder sorts it again. Only the changed row is announced, across all its
    // columns.
    order->outOfOrder = true;
    if (IsShown(order)) {
        const int row = RowOf(record);
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::DisplayRole, Qt::EditRole});
    }
}
