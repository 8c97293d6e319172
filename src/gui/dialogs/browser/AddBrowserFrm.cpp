// Adding or editing one browser definition: name, program and default mark.
#include "gui/dialogs/browser/AddBrowserFrm.h"

#include "core/platform/Trim.h"
#include "core/store/BrowserLine.h"
#include "gui/platform/DialogButtons.h"
#include "gui/platform/Named.h"
#include "gui/platform/Prompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Global handle for this dialog; nothing in this file sets it.
TfrmAddBrowser* frmAddBrowser = nullptr;

TfrmAddBrowser::TfrmAddBrowser(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAddBrowser"));
    setWindowTitle(QStringLiteral("Add Browser"));

    Label1 = named(new QLabel(QStringLiteral("Name:"), this), "Label1");
    Label2 = named(new QLabel(QStringLiteral("Program:"), this), "Label2");
    m_edtName = named(new QLineEdit(this), "m_edtName");
    m_edtPath = named(new QLineEdit(this), "m_edtPath");
    // Read-only, so the program path can come only from the file prompt and always arrives quoted.
    m_edtPath->setReadOnly(true);
    m_cbDefault = named(new QCheckBox(QStringLiteral("Default"), this), "m_cbDefault");
    m_btnPath
        = MakeButton(this, QStringLiteral("m_btnPath"), QStringLiteral("Browser..."), ButtonRole::Plain);
    m_btnOK = MakeButton(this, QStringLiteral("m_btnOK"), QStringLiteral("OK"), ButtonRole::Default);
    m_btnCancel
        = MakeButton(this, QStringLiteral("m_btnCancel"), QStringLiteral("Cancel"), ButtonRole::Cancel);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(m_edtName, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(m_edtPath, 1, 1);
    grid->addWidget(m_btnPath, 1, 2);
    grid->addWidget(m_cbDefault, 2, 1);
    // Gives the name and path fields a usable width, since the layout's fixed size otherwise
    // follows the narrowest hints.
    grid->setColumnMinimumWidth(1, 280);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({m_btnOK, m_btnCancel}));
    // A dialog border: the size follows the contents and cannot be dragged.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_btnPath, &QPushButton::clicked, this, &TfrmAddBrowser::m_btnPathClick);
    // OK is not wired straight to accept: m_btnOKClick checks the fields first and closes only
    // when both are filled.
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmAddBrowser::m_btnOKClick);
}

TfrmAddBrowser::~TfrmAddBrowser() = default;

void TfrmAddBrowser::m_btnPathClick()
{
    // Programs here carry no extension, so every file is offered.
    const QString path
        = PromptOpenFile(this, QString(), QString(), QStringLiteral("All files (*)"), QString(), true);
    // An empty result means the prompt was cancelled; the old path is kept.
    if (!path.isEmpty())
        m_edtPath->setText(BrowserLine::Quote(path));
}

void TfrmAddBrowser::m_btnOKClick()
{
    // Both fields are checked after TrimLowChars, so a value made only of characters that it
    // strips counts as empty and keeps the dialog open.
    if (TrimLowChars(m_edtName->text()).isEmpty() || TrimLowChars(m_edtPath->text()).isEmpty()) {
        MessageDlg(QStringLiteral("Please input name and program path !"), MsgKind::Warning, MsgButtons::Ok,
                   this);
        return;
    }
    accept();
}
