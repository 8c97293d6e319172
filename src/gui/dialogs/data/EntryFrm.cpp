// The password prompt of a book being opened or imported.

#include "gui/dialogs/data/EntryFrm.h"

#include "core/platform/CodePage.h"
#include "core/store/Md5core.h"
#include "gui/platform/PasswordEdit.h"
#include "gui/platform/Prompts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

// Global handle, set by BookPasswordAccepted only while its prompt runs.
TfrmEntry* frmEntry = nullptr;

TfrmEntry::TfrmEntry(QWidget* owner)
    : QDialog(DialogOwner(owner))
    , Label1(new QLabel(QStringLiteral("Password:"), this))
    , m_edtPwd(MakePasswordEdit(this, QStringLiteral("m_edtPwd")))
    , m_btnOk(new QPushButton(QStringLiteral("OK"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmEntry"));
    setWindowTitle(QStringLiteral("Verifying"));
    Label1->setObjectName(QStringLiteral("Label1"));
    // About 28 average characters wide; the layout's fixed size otherwise takes the field's
    // smaller hint.
    m_edtPwd->setMinimumWidth(fontMetrics().averageCharWidth() * 28);
    m_btnOk->setObjectName(QStringLiteral("m_btnOk"));
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));

    auto* field = new QHBoxLayout;
    field->addWidget(Label1);
    field->addWidget(m_edtPwd);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_btnOk, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_btnCancel, QDialogButtonBox::RejectRole);
    m_btnOk->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_btnOk, &QPushButton::clicked, this, &TfrmEntry::m_btnOkClick);
    // OK is not tied to accept: m_btnOkClick closes the prompt only after a matching password.
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEntry::showEvent(QShowEvent* event)
{
    // Stacked above the window it belongs to, yet placed in the middle of the
    // screen rather than over that window.
    if (!event->spontaneous()) {
        // Uses the owner's screen when there is one. Example: an available area of 1920x1040 at
        // the origin has centre (959,519); a 300x100 dialog has rect centre (149,49), so it moves
        // to (810,470).
        const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : screen();
        move(shownOn->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TfrmEntry::m_btnOkClick()
{
    // The same conversion and digest that the password dialog stores, so matching text gives
    // matching digest text.
    m_strInputHash = QString::fromStdString(Md5OfString(ToAnsi(m_edtPwd->text())));
    if (m_strInputHash != m_strPwdHash) {
        MessageDlg(QStringLiteral("Password is incorrect!"), MsgKind::Warning, MsgButtons::Ok, this);
        // A wrong try empties the field and leaves the prompt open for another try; only Cancel or
        // the close box give up.
        m_edtPwd->clear();
        m_edtPwd->setFocus();
        return;
    }
    accept();
}

bool BookPasswordAccepted(const std::string& pwdHash, QWidget* parent)
{
    // An empty digest marks a book without a password, so no prompt is shown.
    if (pwdHash.empty())
        return true;
    TfrmEntry entry(parent);
    frmEntry = &entry;
    const auto forget = qScopeGuard([] { frmEntry = nullptr; });
    // The stored digest is converted the same way as the entered one, so the two texts can be
    // compared directly.
    entry.m_strPwdHash = FromAnsi(pwdHash);
    return entry.exec() == QDialog::Accepted;
}
