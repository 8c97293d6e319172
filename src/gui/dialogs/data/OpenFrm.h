// The "Switch Data File" dialog.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Switch Data File": shows the current data file and makes another one,
// existing or new, the current one.
class TfrmOpen : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOpen(QWidget* owner);

    QLabel* Label1 = nullptr;
    QLineEdit* m_edtCurrent = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* m_edtOpen = nullptr;
    QPushButton* m_btnOpen = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;

    void FormShow();
    void m_btnOpenClick();
    void m_btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TfrmOpen* frmOpen;
