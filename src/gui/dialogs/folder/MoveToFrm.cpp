// The "Move to..." dialog: a copy of the folder tree to choose where the selected rows go.
#include "gui/dialogs/folder/MoveToFrm.h"

#include "gui/platform/DialogButtons.h"
#include "gui/platform/ImageLists.h"
#include "gui/views/FolderTreeModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <utility>
#include <vector>

TfrmMoveTo* frmMoveTo = nullptr;

namespace {

// A node of the copy carries the folder of the tree's node at its place.
constexpr int FolderRole = Qt::UserRole;

URLFOLDER_T* CopiedFolder(const QTreeWidgetItem* node)
{
    return node ? static_cast<URLFOLDER_T*>(node->data(0, FolderRole).value<void*>()) : nullptr;
}

int Level(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        ++level;
    return level;
}

int AbsoluteIndex(QTreeWidget* tree, const QTreeWidgetItem* node)
{
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index) {
        if (*it == node)
            return index;
    }
    return -1;
}

QIcon FolderPicture()
{
    QIcon icon;
    for (const QSize size : {QSize(16, 16), QSize(32, 32)}) {
        icon.addPixmap(ImageLists::TreeImage(1).pixmap(size), QIcon::Normal);
        icon.addPixmap(ImageLists::TreeImage(2).pixmap(size), QIcon::Selected);
    }
    return icon;
}

} // namespace

TfrmMoveTo::TfrmMoveTo(QWidget* owner, const QAbstractItemModel* folders, int moveToIndex,
                       const URLFOLDER_T* listed, MoveRowsFn moveRows)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_folders(folders)
    , m_nMoveToIndex(moveToIndex)
    , m_listed(listed)
    , m_moveRows(std::move(moveRows))
{
    setObjectName(QStringLiteral("frmMoveTo"));
    setWindowTitle(QStringLiteral("Folder List"));
    setFont(QFont(QStringLiteral("Tahoma")));

    m_lblNote = new QLabel(QStringLiteral("Move the selected item(s) to"), this);
    m_lblNote->setObjectName(QStringLiteral("m_lblNote"));
    QFont bold = m_lblNote->font();
    bold.setBold(true);
    m_lblNote->setFont(bold);

    m_tvFolder = new QTreeWidget(this);
    m_tvFolder->setObjectName(QStringLiteral("m_tvFolder"));
    m_tvFolder->setHeaderHidden(true);
    m_tvFolder->setColumnCount(1);
    // A deep folder's name scrolls into view sideways instead of being cut.
    m_tvFolder->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tvFolder->header()->setStretchLastSection(false);
    m_tvFolder->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tvFolder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tvFolder->setMinimumSize(260, 300);

    m_btnOK = MakeButton(this, QStringLiteral("m_btnOK"), QStringLiteral("OK"), ButtonRole::Default);
    m_btnCancel
        = MakeButton(this, QStringLiteral("m_btnCancel"), QStringLiteral("Cancel"), ButtonRole::Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblNote);
    layout->addWidget(m_tvFolder, 1);
    layout->addLayout(ButtonRow({m_btnOK, m_btnCancel}));
    // A dialog border: the size follows the contents and cannot be dragged.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The OK result stands whatever the handler shows on the way.
    connect(m_btnOK, &QPushButton::clicked, this, [this] {
        m_btnOKClick();
        accept();
    });
}

TfrmMoveTo::~TfrmMoveTo() = default;

void TfrmMoveTo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmMoveTo::FormShow()
{
    m_tvFolder->clear();
    // The last node added at each level is the parent of the next deeper one;
    // the record grows with the tree, so any depth copies under its parent.
    // The copy is built apart and handed to the view at once.
    const QAbstractItemModel* tree = m_folders;
    QList<QTreeWidgetItem*> roots;
    // The tree in display order, each node with the copy of its parent.
    std::vector<std::pair<QModelIndex, QTreeWidgetItem*>> pending;
    for (int row = tree->rowCount() - 1; row >= 0; --row)
        pending.emplace_back(tree->index(row, 0), nullptr);
    while (!pending.empty()) {
        const auto [mainNode, parent] = pending.back();
        pending.pop_back();
        auto* node = new QTreeWidgetItem({mainNode.data().toString()});
        node->setData(0, FolderRole, QVariant::fromValue(static_cast<void*>(NodeFolder(mainNode))));
        if (parent)
            parent->addChild(node);
        else
            roots << node;
        m_tvFolderAddition(node);
        for (int row = tree->rowCount(mainNode) - 1; row >= 0; --row)
            pending.emplace_back(tree->index(row, 0, mainNode), node);
    }
    m_tvFolder->addTopLevelItems(roots);

    QTreeWidgetItemIterator it(m_tvFolder);
    for (int i = 0; *it && i < m_nMoveToIndex; ++i)
        ++it;
    QTreeWidgetItem* preselected = *it ? *it : m_tvFolder->topLevelItem(0);
    if (preselected) {
        m_tvFolder->setCurrentItem(preselected);
        m_tvFolder->scrollToItem(preselected);
    }
}

void TfrmMoveTo::m_tvFolderAddition(QTreeWidgetItem* node)
{
    static const QIcon rootPicture = ImageLists::TreeImage(0);
    static const QIcon folderPicture = FolderPicture();
    node->setIcon(0, Level(node) == 0 ? rootPicture : folderPicture);
}

void TfrmMoveTo::m_btnOKClick()
{
    QTreeWidgetItem* chosen = m_tvFolder->currentItem();
    URLFOLDER_T* folder = CopiedFolder(chosen);
    // Rows moved into the folder they are in would leave the book.
    if (!folder || folder == m_listed || !m_moveRows)
        return;
    m_moveRows(folder, AbsoluteIndex(m_tvFolder, chosen));
}
