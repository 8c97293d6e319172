// The "Switch Data File" dialog: picks another data file and has it loaded in place of the current one.

#include "gui/dialogs/data/OpenFrm.h"

#include "core/store/DataFile.h"
#include "gui/platform/DialogButtons.h"
#include "gui/platform/Named.h"
#include "gui/platform/Prompts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

// Global handle for this dialog; nothing in this file sets it.
TfrmOpen* frmOpen = nullptr;

TfrmOpen::TfrmOpen(QWidget* owner, const QString& currentDataFile, LoadDataFileFn loadDataFile)
    : QDialog(owner)
    , m_strDataFile(currentDataFile)
    , m_loadDataFile(std::move(loadDataFile))
{
    setObjectName(QStringLiteral("frmOpen"));
    setWindowTitle(QStringLiteral("Switch Data File"));

    Label1 = named(new QLabel(QStringLiteral("Current data file: "), this), "Label1");
    m_edtCurrent = named(new QLineEdit(this), "m_edtCurrent");
    m_edtCurrent->setReadOnly(true);
    // Read-only with a grey background, showing the current file can be read but not edited.
    m_edtCurrent->setStyleSheet(QStringLiteral("QLineEdit { background: silver; }"));

    GroupBox1 = named(new QGroupBox(QStringLiteral("Switch to another data file"), this), "GroupBox1");
    Label2 = named(new QLabel(QStringLiteral("Create a new empty file or Open a existed file"), GroupBox1),
                   "Label2");
    m_edtOpen = named(new QLineEdit(GroupBox1), "m_edtOpen");
    // Read-only, so the chosen path always comes from the file prompt.
    m_edtOpen->setReadOnly(true);
    m_btnOpen = MakeButton(GroupBox1, QStringLiteral("m_btnOpen"), QStringLiteral("..."), ButtonRole::Plain);
    auto* groupLayout = new QGridLayout(GroupBox1);
    groupLayout->addWidget(Label2, 0, 0, 1, 2);
    groupLayout->addWidget(m_edtOpen, 1, 0);
    groupLayout->addWidget(m_btnOpen, 1, 1);

    m_btnOK = MakeButton(this, QStringLiteral("m_btnOK"), QStringLiteral("OK"), ButtonRole::Default);
    m_btnCancel
        = MakeButton(this, QStringLiteral("m_btnCancel"), QStringLiteral("Cancel"), ButtonRole::Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(m_edtCurrent);
    layout->addWidget(GroupBox1);
    layout->addLayout(ButtonRow({m_btnOK, m_btnCancel}));
    // A fixed width of 420 with the height the contents need.
    resize(420, sizeHint().height());

    connect(m_btnOpen, &QPushButton::clicked, this, &TfrmOpen::m_btnOpenClick);
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmOpen::m_btnOKClick);
}

void TfrmOpen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each programmatic show refreshes the current file field; a show from the window system does
    // not.
    if (!event->spontaneous())
        FormShow();
}

void TfrmOpen::FormShow()
{
    // Shows the path given when the dialog was built; the dialog never changes it.
    m_edtCurrent->setText(m_strDataFile);
}

void TfrmOpen::m_btnOpenClick()
{
    const QString path = PromptOpenFile(this, QStringLiteral("Open"), QString(),
                                        QStringLiteral("Quarvel file (*.qvl *.QVL)"), QStringLiteral("QVL"));
    // A cancelled prompt returns empty and leaves the earlier choice.
    if (!path.isEmpty())
        m_edtOpen->setText(path);
}

void TfrmOpen::m_btnOKClick()
{
    const QString path = m_edtOpen->text();
    // Nothing chosen: the dialog stays open and loads nothing.
    if (path.isEmpty()) {
        MessageDlg(QStringLiteral("Please give a file name !"), MsgKind::Information, MsgButtons::Ok, this);
        return;
    }
    // Choosing the file already open closes the dialog without loading it again.
    if (path != m_strDataFile) {
        try {
            // The second argument asks for a switch, which replaces the current data file.
            m_loadDataFile(path, true);
        } catch (const DataFileError& e) {
            // Nothing was changed: the dialog stays for another choice.
            MessageDlg(QString::fromUtf8(e.what()), MsgKind::Error, MsgButtons::Ok, this);
            return;
        }
    }
    // Reached after a successful load, or when the choice was already the current file.
    accept();
}
