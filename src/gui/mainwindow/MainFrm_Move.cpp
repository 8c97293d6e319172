// Moving folders and URL items inside the book: drags from the folder tree and
// the URL list dropped on a tree node, a folder row or the "Folders" header,
// and the "Move to..." command.

#include "gui/dialogs/folder/MoveToFrm.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/ImageLists.h"
#include "gui/platform/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>
#include <variant>

namespace {

const QByteArray TreeSourceName = QByteArrayLiteral("tree");

const QByteArray ListSourceName = QByteArrayLiteral("list");

const QColor SkyBlue {166, 202, 240};

QColor ButtonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

void SetHeadColour(QWidget* head, const QColor& colour)
{
    QPalette palette = head->palette();
    palette.setColor(head->backgroundRole(), colour);
    head->setPalette(palette);
}

void ShowError(const QString& text)
{
    MessageDlg(text, MsgKind::Error);
}

QString NameExistsText(const QString& name)
{
    return QStringLiteral("The name '") + name + QStringLiteral("' has existed, can not move!");
}

// Whether `node` lies somewhere in the subtree below `ancestor`.
bool IsBelow(const QModelIndex& node, const QModelIndex& ancestor)
{
    for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent()) {
        if (parent == ancestor)
            return true;
    }
    return false;
}

// The drag picture: one page, or a pile of pages for several rows.
QPixmap DragPicture(qsizetype rows)
{
    const QPixmap page = ImageLists::ListImage(ImageLists::ListPicture::URLItem).pixmap(16, 16);
    if (rows < 2)
        return page;
    QPixmap pile(22, 22);
    pile.fill(Qt::transparent);
    QPainter painter(&pile);
    painter.drawPixmap(6, 0, page);
    painter.drawPixmap(3, 3, page);
    painter.drawPixmap(0, 6, page);
    return pile;
}

} // namespace

struct TfrmMain::MoveCommands
{

    // Moves the folder of `node` under the folder of `target` (the top for an
    // invalid one); its node follows with its subtree, open branches staying
    // open, and the target opens. The tree's selection stays where it was and no
    // selection change is reported; the caller refills the list.
    static void MoveFolderNode(TfrmMain& main, const QModelIndex& node, const QModelIndex& target)
    {
        const QSignalBlocker blocker(main.m_tvFolder->selectionModel());
        const QPersistentModelIndex opened(target);
        main.m_editor.MoveFolder(main.ParentFolder(node), NodeFolder(node), NodeFolder(target));
        if (opened.isValid())
            main.m_tvFolder->expand(opened);
    }

    // The dragged rows' records, taken before anything moves: the rows themselves
    // go with the refill.
    using RowRecord = std::variant<URLFOLDER_T*, URLITEM_T*>;

    static QList<RowRecord> SelectedRecords(const TfrmMain& main)
    {
        QList<RowRecord> records;
        for (const ListRecord& row : main.SelectedRows()) {
            if (row.folder)
                records << row.folder;
            else if (row.item)
                records << row.item;
        }
        return records;
    }

    // A folder row stands for a sub-folder of the listed folder; its node is found
    // by the folder it carries, so a book holding two sub-folders of one name
    // moves the node that belongs to the folder moved.
    static QModelIndex SubFolderNode(const TfrmMain& main, const URLFOLDER_T* folder)
    {
        const QModelIndex listed = main.SelectedNode();
        const QModelIndex node = main.NodeOf(folder);
        return listed.isValid() && node.parent() == listed ? node : QModelIndex();
    }

    // Why the folder of `node` cannot move under `target`, or an empty text.
    static QString FolderMoveRefusal(const TfrmMain& main, const QModelIndex& target, const QModelIndex& node)
    {
        const QString name = node.data().toString();
        if (IsBelow(target, node))
            return QStringLiteral("Can not move to this folder!");
        if (target == node)
            return QStringLiteral("Can not move '") + name + QStringLiteral("', ")
                + QStringLiteral("same folder!");
        if (main.ChildNameExists(target, name))
            return NameExistsText(name);
        return {};
    }

    // Items taken from the listed folder gather here and move in one step, in the
    // order they were met, before any folder move that follows them.
    class ItemMoves
    {
    public:
        ItemMoves(TfrmMain& main, URLFOLDER_T* from, URLFOLDER_T* to)
            : m_main(main)
            , m_from(from)
            , m_to(to)
        { }
        ~ItemMoves() { Flush(); }

        void Add(URLITEM_T* item) { m_items.push_back(item); }
        void Flush()
        {
            m_main.m_editor.MoveItems(m_from, m_items, m_to);
            m_items.clear();
        }

    private:
        TfrmMain& m_main;
        URLFOLDER_T* m_from;
        URLFOLDER_T* m_to;
        URLITEM_LIST m_items;
    };

    // A folder dragged from the tree onto another node.
    static void MoveTreeFolderToNode(TfrmMain& main, const QModelIndex& target)
    {
        const QModelIndex node = main.SelectedNode();
        const QString name = node.data().toString();
        if (main.ChildNameExists(target, name)) {
            ShowError(NameExistsText(name));
            return;
        }
        MoveFolderNode(main, node, target);
        main.FillURLList();
    }

    // A folder dragged from the tree onto the header becomes a root folder.
    static void MoveTreeFolderToTop(TfrmMain& main)
    {
        const QModelIndex node = main.SelectedNode();
        const QString name = node.data().toString();
        if (main.ChildNameExists({}, name)) {
            ShowError(NameExistsText(name));
            return;
        }
        MoveFolderNode(main, node, {});
        main.SortFolderTree();
        main.FillURLList();
    }

    // Folder rows dragged onto the header become root folders, last among the
    // roots until the tree is next sorted.
    static void MoveFolderRowsToTop(TfrmMain& main)
    {
        for (const RowRecord& record : SelectedRecords(main)) {
            URLFOLDER_T* const* folder = std::get_if<URLFOLDER_T*>(&record);
            const QModelIndex node = folder ? SubFolderNode(main, *folder) : QModelIndex();
            if (!node.isValid())
                continue;
            const QString name = node.data().toString();
            if (main.ChildNameExists({}, name)) {
                ShowError(NameExistsText(name));
                continue;
            }
            MoveFolderNode(main, node, {});
        }
        main.FillURLList();
    }

    // Rows dragged onto a folder row: the first clash of a folder name stops the
    // move there.
    static void MoveRowsToFolderRow(TfrmMain& main, URLFOLDER_T* destination)
    {
        URLFOLDER_T* listed = NodeFolder(main.SelectedNode());
        // Kept by the tree through the moves that follow.
        const QPersistentModelIndex target = SubFolderNode(main, destination);
        if (!target.isValid())
            return;
        {
            ItemMoves items(main, listed, destination);
            for (const RowRecord& record : SelectedRecords(main)) {
                if (URLITEM_T* const* item = std::get_if<URLITEM_T*>(&record)) {
                    items.Add(*item);
                    continue;
                }
                const QModelIndex node = SubFolderNode(main, std::get<URLFOLDER_T*>(record));
                if (!node.isValid())
                    continue;
                items.Flush();
                if (main.ChildNameExists(target, node.data().toString())) {
                    ShowError(QStringLiteral("The name has existed, can not move!"));
                    break;
                }
                MoveFolderNode(main, node, target);
            }
        }
        main.FillURLList();
    }

    static bool HeadAccepts(const TfrmMain& main, const QWidget* source)
    {
        if (source == main.m_tvFolder) {
            const QModelIndex node = main.SelectedNode();
            return node.isValid() && node.parent().isValid();
        }
        if (source == main.m_lvURL) {
            const QList<ListRecord> rows = main.SelectedRows();
            return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [](const ListRecord& row) {
                return row.IsFolder();
            });
        }
        return false;
    }

    // The process and the window name a drag's home; the view names what is
    // dragged. Nothing of it is ever dereferenced.
    static QByteArray MovePayload(const TfrmMain& main, const QWidget* source)
    {
        const QByteArray view = source == main.m_tvFolder ? TreeSourceName
            : source == main.m_lvURL                      ? ListSourceName
                                                          : QByteArray();
        return QByteArray::number(QCoreApplication::applicationPid()) + ' '
            + QByteArray::number(reinterpret_cast<quintptr>(&main)) + ' ' + view;
    }

    // The view of this window whose selection `event` carries, or none for a drag
    // from anywhere else (another program, another window, a stray payload).
    static QWidget* MoveDragSource(const TfrmMain& main, const QDropEvent* event)
    {
        const QMimeData* data = event->mimeData();
        if (!data || !data->hasFormat(MoveMimeType))
            return nullptr;
        const QByteArray payload = data->data(MoveMimeType);
        QWidget* view = nullptr;
        for (QWidget* candidate :
             {static_cast<QWidget*>(main.m_tvFolder), static_cast<QWidget*>(main.m_lvURL)}) {
            if (payload == MovePayload(main, candidate))
                view = candidate;
        }
        if (event->source() && event->source() != view)
            return nullptr;
        return view;
    }

    // Routes the drag events of one drop place to the window's handlers. Drags
    // that are not moves of this window pass on to the widget, except on the tree
    // and the header, which take nothing else.
    class MoveDropFilter : public QObject
    {
    public:
        enum class Place
        {
            Tree,
            List,
            Head
        };

        MoveDropFilter(TfrmMain* main, Place place, QObject* parent)
            : QObject(parent)
            , m_main(main)
            , m_place(place)
        { }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* move = static_cast<QDragMoveEvent*>(event);
                m_source = MoveDragSource(*m_main, move);
                if (!m_source)
                    return Refuse(move);
                const bool enter = event->type() == QEvent::DragEnter;
                const QPoint pos = move->position().toPoint();
                const bool accepted
                    = Over(pos, enter ? TfrmMain::DragState::Enter : TfrmMain::DragState::Move);
                Highlight(accepted ? IndexAt(pos) : QModelIndex());
                move->setDropAction(Qt::MoveAction);
                // Qt sends the moves, the leave and the drop only to a place that
                // took the enter; a move follows the enter at once and answers
                // for the position.
                move->setAccepted(enter || accepted);
                return true;
            }
            case QEvent::DragLeave:
                if (!m_source)
                    return m_place != Place::List;
                Over({}, TfrmMain::DragState::Leave);
                Highlight({});
                m_source = nullptr;
                return true;
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                QWidget* source = MoveDragSource(*m_main, drop);
                m_source = source;
                if (!source)
                    return Refuse(drop);
                // As the drag ends it leaves the place; the drop follows only when
                // that last look still accepts it.
                const QPoint pos = drop->position().toPoint();
                const bool accepted = Over(pos, TfrmMain::DragState::Leave);
                Highlight({});
                m_source = nullptr;
                drop->setDropAction(Qt::MoveAction);
                drop->setAccepted(accepted);
                if (accepted)
                    Drop(source, pos);
                return true;
            }
            default:
                return false;
            }
        }

    private:
        QAbstractItemView* View() const
        {
            switch (m_place) {
            case Place::Tree:
                return m_main->m_tvFolder;
            case Place::List:
                return m_main->m_lvURL;
            case Place::Head:
                break;
            }
            return nullptr;
        }

        // The node or folder row under the pointer, where a drop would land.
        QModelIndex IndexAt(const QPoint& pos) const
        {
            const QAbstractItemView* view = View();
            return view ? view->indexAt(pos).siblingAtColumn(0) : QModelIndex();
        }

        // Shows the drop target as selected rows are shown. Only a drop or a
        // leave ends a move's drag, and both take the highlight off first; a
        // target that goes meanwhile takes its highlight with it.
        void Highlight(const QModelIndex& target)
        {
            if (target == m_highlighted)
                return;
            const QPalette palette = QApplication::palette();
            for (const QModelIndex& row : {QModelIndex(m_highlighted), target}) {
                if (!row.isValid())
                    continue;
                const bool on = row == target;
                QAbstractItemModel* model = const_cast<QAbstractItemModel*>(row.model());
                for (int column = 0; column < model->columnCount(row.parent()); ++column) {
                    const QModelIndex cell = row.siblingAtColumn(column);
                    model->setData(cell, on ? QVariant(palette.highlight()) : QVariant(), Qt::BackgroundRole);
                    model->setData(cell, on ? QVariant(palette.highlightedText()) : QVariant(),
                                   Qt::ForegroundRole);
                }
            }
            m_highlighted = target;
        }

        bool Refuse(QDropEvent* event) const
        {
            if (m_place == Place::List)
                return false;
            event->ignore();
            return true;
        }

        bool Over(const QPoint& pos, TfrmMain::DragState state) const
        {
            switch (m_place) {
            case Place::Tree:
                return m_main->m_tvFolderDragOver(m_source, pos, state);
            case Place::List:
                return m_main->m_lvURLDragOver(m_source, pos, state);
            case Place::Head:
                return m_main->m_plFolderHeadDragOver(m_source, state);
            }
            return false;
        }

        void Drop(QWidget* source, const QPoint& pos) const
        {
            switch (m_place) {
            case Place::Tree:
                m_main->m_tvFolderDragDrop(source, pos);
                break;
            case Place::List:
                m_main->m_lvURLDragDrop(source, pos);
                break;
            case Place::Head:
                m_main->m_plFolderHeadDragDrop(source);
                break;
            }
        }

        TfrmMain* m_main;
        Place m_place;
        QWidget* m_source = nullptr; // the view dragged from, while a move is over the place
        QPersistentModelIndex m_highlighted;
    };

    static void InstallDropFilter(TfrmMain* main, QWidget* widget, MoveDropFilter::Place place)
    {
        widget->setAcceptDrops(true);
        widget->installEventFilter(new MoveDropFilter(main, place, widget));
    }

    static void StartMoveDrag(const TfrmMain& main, QWidget* view, const QPixmap& picture)
    {
        // Qt deletes the drag object once the drag is over.
        auto* drag = new QDrag(view);
        drag->setMimeData(main.MoveDragData(view));
        drag->setPixmap(picture);
        drag->exec(Qt::MoveAction, Qt::MoveAction);
    }
};

void TfrmMain::ConnectMoveCommands()
{
    for (QAction* action : {m_muiMoveto, m_tbnMoveto})
        connect(action, &QAction::triggered, this, &TfrmMain::m_muiMovetoClick);

    // Only the drags of this window are taken; the views' own item drops
    // (which would add rows without records) never happen.
    m_tvFolder->setDragDropMode(QAbstractItemView::InternalMove);
    m_lvURL->setDragDropMode(QAbstractItemView::InternalMove);
    connect(m_tvFolder, &TViewTree::dragStarting, this, [this] {
        if (SelectedNode().isValid())
            MoveCommands::StartMoveDrag(*this, m_tvFolder, DragPicture(1));
    });
    connect(m_lvURL, &TViewTree::dragStarting, this, &TfrmMain::m_lvURLStartDrag);

    MoveCommands::InstallDropFilter(this, m_tvFolder->viewport(), MoveCommands::MoveDropFilter::Place::Tree);
    MoveCommands::InstallDropFilter(this, m_lvURL->viewport(), MoveCommands::MoveDropFilter::Place::List);
    MoveCommands::InstallDropFilter(this, m_plFolderHead, MoveCommands::MoveDropFilter::Place::Head);
    m_plFolderHead->setAutoFillBackground(true);
    SetHeadColour(m_plFolderHead, ButtonFace());
}

QMimeData* TfrmMain::MoveDragData(QWidget* source) const
{
    auto* dragData = new QMimeData;
    dragData->setData(MoveMimeType, MoveCommands::MovePayload(*this, source));
    return dragData;
}

void TfrmMain::m_lvURLStartDrag()
{
    const qsizetype rows = SelectedRows().size();
    if (rows > 0)
        MoveCommands::StartMoveDrag(*this, m_lvURL, DragPicture(rows));
}

bool TfrmMain::m_tvFolderDragOver(QWidget* source, const QPoint& pos, DragState)
{
    const QModelIndex node = m_tvFolder->indexAt(pos);
    const QModelIndex selected = SelectedNode();
    if (!node.isValid() || !selected.isValid() || node == selected)
        return false;
    if (source == m_lvURL)
        return true;
    if (source == m_tvFolder)
        return node != selected.parent() && !IsBelow(node, selected);
    return false;
}

void TfrmMain::m_tvFolderDragDrop(QWidget* source, const QPoint& pos)
{
    if (!m_tvFolderDragOver(source, pos, DragState::Move))
        return;
    const QModelIndex target = m_tvFolder->indexAt(pos);
    if (source == m_lvURL)
        MoveRowsToFolder(target);
    else
        MoveCommands::MoveTreeFolderToNode(*this, target);
}

bool TfrmMain::m_lvURLDragOver(QWidget* source, const QPoint& pos, DragState)
{
    const QModelIndex row = m_lvURL->indexAt(pos);
    return source == m_lvURL && m_urlModel->IsFolderRow(row.row())
        && !m_lvURL->selectionModel()->isRowSelected(row.row());
}

void TfrmMain::m_lvURLDragDrop(QWidget* source, const QPoint& pos)
{
    if (m_lvURLDragOver(source, pos, DragState::Move))
        MoveCommands::MoveRowsToFolderRow(*this, m_urlModel->RowFolder(m_lvURL->indexAt(pos).row()));
}

bool TfrmMain::m_plFolderHeadDragOver(QWidget* source, DragState state)
{
    if (source == m_tvFolder || source == m_lvURL)
        SetHeadColour(m_plFolderHead, state == DragState::Leave ? ButtonFace() : SkyBlue);
    return MoveCommands::HeadAccepts(*this, source);
}

void TfrmMain::m_plFolderHeadDragDrop(QWidget* source)
{
    if (!MoveCommands::HeadAccepts(*this, source))
        return;
    if (source == m_tvFolder)
        MoveCommands::MoveTreeFolderToTop(*this);
    else
        MoveCommands::MoveFolderRowsToTop(*this);
}

void TfrmMain::MoveRowsToFolder(const QModelIndex& to)
{
    const QModelIndex listed = SelectedNode();
    // Rows moved into the folder they are in would leave the book.
    if (!to.isValid() || !listed.isValid() || to == listed)
        return;
    // Kept by the tree through the moves that follow.
    const QPersistentModelIndex target = to;
    {
        MoveCommands::ItemMoves items(*this, NodeFolder(listed), NodeFolder(target));
        for (const MoveCommands::RowRecord& record : MoveCommands::SelectedRecords(*this)) {
            if (URLITEM_T* const* item = std::get_if<URLITEM_T*>(&record)) {
                items.Add(*item);
                continue;
            }
            const QModelIndex node = MoveCommands::SubFolderNode(*this, std::get<URLFOLDER_T*>(record));
            if (!node.isValid())
                continue;
            items.Flush();
            const QString refusal = MoveCommands::FolderMoveRefusal(*this, target, node);
            if (!refusal.isEmpty()) {
                ShowError(refusal);
                continue;
            }
            MoveCommands::MoveFolderNode(*this, node, target);
        }
    }
    m_tvFolderChange(SelectedNode());
}

void TfrmMain::m_muiMovetoClick()
{
    if (!HasKeyboardFocus(m_lvURL) || !SelectedRow())
        return;
    // OK moves the rows while the dialog is still open; the place chosen is
    // offered again next time.
    frmMoveTo = new TfrmMoveTo(this, m_tvFolder->model(), m_nMoveToIndex, NodeFolder(SelectedNode()),
                               [this](URLFOLDER_T* folder, int index) {
                                   const QModelIndex target = NodeOf(folder);
                                   if (!target.isValid())
                                       return;
                                   MoveRowsToFolder(target);
                                   m_nMoveToIndex = index;
                               });
    const std::unique_ptr<TfrmMoveTo> dialog(frmMoveTo);
    const auto forget = qScopeGuard([] { frmMoveTo = nullptr; });
    dialog->exec();
}
