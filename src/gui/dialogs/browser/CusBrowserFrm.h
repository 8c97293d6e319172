// The browser definitions dialog.
#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The browser definitions: one row per settings line (name, quoted program
// path, the default mark). The rows are edited here and written to the
// settings file only by OK.
class TfrmCusBrowser : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCusBrowser(QWidget* owner);
    ~TfrmCusBrowser() override;

    QTreeWidget* m_lvBrowser;
    QPushButton* m_btnAdd;
    QPushButton* m_btnRemove;
    QPushButton* m_edtEdit;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;

    void m_btnAddClick();
    void m_edtEditClick();
    void FormShow();
    void m_btnOKClick();
    void m_btnRemoveClick();
    // Gives `row` the default mark and takes it from every other row.
    void MarkDefaultRow(QTreeWidgetItem* row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* SelectedRow() const;
};

extern TfrmCusBrowser* frmCusBrowser;
