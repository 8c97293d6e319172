// The dialog that adds or edits one browser definition.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds or edits one browser definition of the definitions dialog: a name, a
// program picked with a file dialog, and whether it is the default browser.
class TfrmAddBrowser : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAddBrowser(QWidget* owner);
    ~TfrmAddBrowser() override;

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* m_edtName;
    QLineEdit* m_edtPath; // the program path in double quotes
    QCheckBox* m_cbDefault;
    QPushButton* m_btnPath;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;

    void m_btnPathClick();
    void m_btnOKClick();
};

extern TfrmAddBrowser* frmAddBrowser;
