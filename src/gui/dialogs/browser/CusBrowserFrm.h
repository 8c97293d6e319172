// The "Browser Definition" dialog: the browser lines of the settings file as rows to edit.
#pragma once

#include <QDialog>
#include <QString>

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
    // `iniFile` is the settings file whose BROWSER section the dialog shows and writes.
    TfrmCusBrowser(QWidget* owner, const QString& iniFile);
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

signals:
    // OK has written the lines: whoever shows the browsers reads them again.
    void BrowsersWritten();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* SelectedRow() const;

    QString m_strIniFile;
};

extern TfrmCusBrowser* frmCusBrowser;
