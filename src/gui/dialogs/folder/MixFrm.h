// The properties dialog of several selected rows of the URL list.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The property dialog of a selection of several rows of the URL list: where
// they lie and how much they hold together. It changes nothing.
class TfrmMix : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMix(QWidget* owner);
    ~TfrmMix() override;

    QLineEdit* m_edtName;
    QLineEdit* m_edtNote1;
    QLineEdit* m_edtNote2;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TfrmMix* frmMix;
