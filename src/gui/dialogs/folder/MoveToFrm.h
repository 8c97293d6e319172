// The "Move to..." dialog.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Move to...": the URL list's selected rows go into a folder picked from a
// copy of the folder tree. Each node of the copy carries the folder of the
// main tree's node at the same place, and the dialog offers the place chosen
// last time again.
class TfrmMoveTo : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMoveTo(QWidget* owner);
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
};

extern TfrmMoveTo* frmMoveTo;
