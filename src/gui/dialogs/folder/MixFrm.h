// The properties dialog of several selected rows of the URL list.
#pragma once

#include "gui/views/URLListModel.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;

// The property dialog of a selection of several rows of the URL list: where
// they lie and how much they hold together. It changes nothing. It is handed
// the selected rows' records and the location of the folder the list shows.
class TfrmMix : public QDialog
{
    Q_OBJECT

public:
    TfrmMix(const QList<ListRecord>& rows, const QString& location, QWidget* owner);
    ~TfrmMix() override;

    QLineEdit* m_edtName;
    QLineEdit* m_edtNote1;
    QLineEdit* m_edtNote2;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<ListRecord> m_rows;
    QString m_location;
};

extern TfrmMix* frmMix;
