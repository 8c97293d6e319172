// The password prompt of a book being opened or imported.
#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the password of a book. exec() returns Accepted only after a
// password whose digest text equals m_strPwdHash; every other way of closing
// is a refusal.
class TfrmEntry : public QDialog
{
    Q_OBJECT

public:
    // Without an owner the prompt belongs to the window the user works in
    // (the dialog that runs, or the active window), so that it opens above it.
    explicit TfrmEntry(QWidget* owner = nullptr);

    void m_btnOkClick();

    QString m_strPwdHash; // the expected digest text, set by the caller
    QString m_strInputHash; // the digest text of the password last tried

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label1;
    QLineEdit* m_edtPwd;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
};

extern TfrmEntry* frmEntry;

// Asks for the password of the book whose digest text is `pwdHash` (as stored),
// above `parent`, when the book has one. True when it has none or it was
// entered right; false when the user gave up.
bool BookPasswordAccepted(const std::string& pwdHash, QWidget* parent);
