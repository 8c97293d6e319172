// The "Set/Change Password" dialog of the current book.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
struct URLBOOK_T;

// Sets, changes or removes the password of a book. Only the digest of the
// password is kept, in the book's strPwdHash; an empty digest means none.
class TfrmSetPwd : public QDialog
{
    Q_OBJECT

public:
    TfrmSetPwd(QWidget* owner, URLBOOK_T* book);

    void m_btnOkClick();

private:
    URLBOOK_T* m_book;

    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label1;
    QLineEdit* m_edtPassword;
    QLabel* Label2;
    QLineEdit* m_edtConfirm;
    QPushButton* m_btnOk;
    QPushButton* m_edtCancel;
};

extern TfrmSetPwd* frmSetPwd;
