// The "Move to..." dialog.
#pragma once

#include <QDialog>

#include <functional>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct URLFOLDER_T;

// "Move to...": the URL list's selected rows go into a folder picked from a
// copy of the folder tree. Each node of the copy carries the folder of the
// tree's node at the same place, and the dialog offers the place chosen last
// time again.
class TfrmMoveTo : public QDialog
{
    Q_OBJECT
public:
    // Moves the selected rows into `folder`, chosen at `index` (its place in
    // the tree's display order, the place to offer next time).
    using MoveRowsFn = std::function<void(URLFOLDER_T* folder, int index)>;

    // `folders` is the folder tree to copy (a FolderTreeModel, read when the
    // dialog shows); `moveToIndex` the place to offer, the first node when
    // the tree has none there; `listed` the folder whose rows move, which OK
    // leaves alone; `moveRows` runs on OK for any other folder.
    TfrmMoveTo(QWidget* owner, const QAbstractItemModel* folders, int moveToIndex, const URLFOLDER_T* listed,
               MoveRowsFn moveRows);
    ~TfrmMoveTo() override;

    QLabel* m_lblNote;
    QTreeWidget* m_tvFolder;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;

    void FormShow();
    void m_tvFolderAddition(QTreeWidgetItem* node);
    void m_btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const QAbstractItemModel* m_folders;
    int m_nMoveToIndex;
    const URLFOLDER_T* m_listed;
    MoveRowsFn m_moveRows;
};

extern TfrmMoveTo* frmMoveTo;
