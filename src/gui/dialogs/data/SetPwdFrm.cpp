// The "Set/Change Password" dialog of the current book.

#include "gui/dialogs/data/SetPwdFrm.h"

#include "core/platform/CodePage.h"
#include "core/store/BookModel.h"
#include "core/store/Md5core.h"
#include "gui/platform/PasswordEdit.h"
#include "gui/platform/Prompts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Global handle for this dialog; nothing in this file sets it.
TfrmSetPwd* frmSetPwd = nullptr;

namespace {

// Creates a child label that the dialog deletes with itself, named so it can be found by name.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// `book` must outlive the dialog: OK writes the new digest straight into it.
TfrmSetPwd::TfrmSetPwd(QWidget* owner, URLBOOK_T* book)
    : QDialog(owner)
    , m_book(book)
    , Label3(makeLabel(this, QStringLiteral("Label3"),
                       QStringLiteral("When open this file next time, will remind you input password")))
    , Label4(makeLabel(this, QStringLiteral("Label4"), QStringLiteral("(If cancel password, keep blank)")))
    , Label1(makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Password:")))
    , m_edtPassword(MakePasswordEdit(this, QStringLiteral("m_edtPassword")))
    , Label2(makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Confirm:")))
    , m_edtConfirm(MakePasswordEdit(this, QStringLiteral("m_edtConfirm")))
    , m_btnOk(makeButton(this, QStringLiteral("m_btnOk"), QStringLiteral("OK")))
    , m_edtCancel(makeButton(this, QStringLiteral("m_edtCancel"), QStringLiteral("Cancel")))
{
    setObjectName(QStringLiteral("frmSetPwd"));
    setWindowTitle(QStringLiteral("Set/Change Password"));

    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    Label3->setWordWrap(true);

    auto* fields = new QFormLayout;
    fields->addRow(Label1, m_edtPassword);
    fields->addRow(Label2, m_edtConfirm);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_btnOk, QDialogButtonBox::AcceptRole);
    // Cancel closes through reject, leaving the book's digest unchanged.
    buttons->addButton(m_edtCancel, QDialogButtonBox::RejectRole);
    m_btnOk->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addWidget(Label4);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Gives the word-wrapped notice a line length of about 44 average characters; with the
    // fixed-size layout the dialog's width follows from this.
    Label3->setMinimumWidth(fontMetrics().averageCharWidth() * 44);

    connect(m_btnOk, &QPushButton::clicked, this, &TfrmSetPwd::m_btnOkClick);
    connect(m_edtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetPwd::m_btnOkClick()
{
    const QString password = m_edtPassword->text();
    // Both fields must match exactly; on a mismatch nothing is stored and focus returns to the
    // first field.
    if (password != m_edtConfirm->text()) {
        MessageDlg(QStringLiteral("Password is not consistent with Confirm."), MsgKind::Error, MsgButtons::Ok,
                   this);
        m_edtPassword->setFocus();
        return;
    }

    // Two empty fields clear the digest, the book's mark for no password; otherwise the text is
    // converted and digested the same way as in the password prompt, so the same password gives
    // the same digest text.
    m_book->strPwdHash = password.isEmpty() ? std::string() : Md5OfString(ToAnsi(password));

    // The message follows what was stored: cancelled for an empty password, changed otherwise.
    MessageDlg(password.isEmpty() ? QStringLiteral("Password has been canceled.")
                                  : QStringLiteral("Password has been changed successfully."),
               MsgKind::Information, MsgButtons::Ok, this);
    // The digest is already in the book when the dialog closes.
    accept();
}
