// The Export dialog and its two runs: shortcut files or one bookmark HTML file.

#include "gui/dialogs/exchange/ExportFrm.h"

#include "gui/dialogs/exchange/ProgressFrm.h"
#include "gui/platform/DialogButtons.h"
#include "gui/platform/Prompts.h"
#include "gui/views/FolderTreeModel.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <vector>

TfrmExport* frmExport = nullptr;

namespace {

template <typename Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The progress window of one run, shown while it exists.
struct ProgressWindow
{
    explicit ProgressWindow(QWidget* centreOn)
    {
        frmProgress = new TfrmProgress(centreOn);
        frmProgress->ShowNow();
    }
    ~ProgressWindow()
    {
        frmProgress->close();
        delete frmProgress;
        frmProgress = nullptr;
    }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
};

} // namespace

EXPORTFOLDER_LIST TreeFolders(const QAbstractItemModel* tree)
{
    EXPORTFOLDER_LIST folders;
    // Every node, collapsed or not, each before its children: the order of
    // absolute indexes. A stack of its own, each node with its level.
    std::vector<std::pair<QModelIndex, int>> pending;
    for (int row = tree->rowCount() - 1; row >= 0; --row)
        pending.emplace_back(tree->index(row, 0), 0);
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        folders.push_back({node.data().toString(), NodeFolder(node), level});
        for (int row = tree->rowCount(node) - 1; row >= 0; --row)
            pending.emplace_back(tree->index(row, 0, node), level + 1);
    }
    return folders;
}

TfrmExport::TfrmExport(const QAbstractItemModel* tree, QWidget* owner)
    : QDialog(owner)
    , m_tree(tree)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Export"));
    setFont(QFont(QStringLiteral("Tahoma")));

    m_rbIndividual
        = named(new QRadioButton(QStringLiteral("Individual shortcut files for each URL item"), this),
                "m_rbIndividual");
    m_rbIndividual->setChecked(true);
    m_rbSingle
        = named(new QRadioButton(QStringLiteral("A single bookmark file including all URL items"), this),
                "m_rbSingle");
    Label1 = named(new QLabel(QStringLiteral("Destination Folder:"), this), "Label1");
    m_edtFolder = named(new QLineEdit(this), "m_edtFolder");
    QPalette palette = m_edtFolder->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    m_edtFolder->setPalette(palette);
    // No button of the dialog answers the Enter key.
    m_btnFolder = MakeButton(this, QStringLiteral("m_btnFolder"), QStringLiteral("..."), ButtonRole::Plain);
    m_btnFolder->setFixedWidth(m_btnFolder->sizeHint().height());
    m_btnOK = MakeButton(this, QStringLiteral("m_btnOK"), QStringLiteral("OK"), ButtonRole::Plain);
    m_btnCancel
        = MakeButton(this, QStringLiteral("m_btnCancel"), QStringLiteral("Cancel"), ButtonRole::Cancel);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_rbIndividual, 0, 0, 1, 2);
    layout->addWidget(m_rbSingle, 1, 0, 1, 2);
    layout->setRowMinimumHeight(2, 8);
    layout->addWidget(Label1, 3, 0, 1, 2);
    layout->addWidget(m_edtFolder, 4, 0);
    layout->addWidget(m_btnFolder, 4, 1);
    layout->setRowStretch(5, 1);
    layout->addLayout(ButtonRow({m_btnOK, m_btnCancel}), 6, 0, 1, 2);
    // A dialog border: a fixed size.
    setFixedSize(362, 207);

    connect(m_btnFolder, &QPushButton::clicked, this, &TfrmExport::m_btnFolderClick);
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmExport::m_btnOKClick);
}

TfrmExport::~TfrmExport() = default;

void TfrmExport::m_btnFolderClick()
{
    const QString folder = PromptFolder(this, QStringLiteral("Please Select Directory"), QString());
    if (!folder.isEmpty())
        m_edtFolder->setText(folder);
}

void TfrmExport::m_btnOKClick()
{
    const QString strDir = m_edtFolder->text();
    if (!QFileInfo(strDir).isDir()) {
        MessageDlg(QStringLiteral("The destination folder does not exist!"), MsgKind::Error, MsgButtons::Ok,
                   this);
        return;
    }
    if (m_rbIndividual->isChecked())
        ExportShortcutFiles(strDir);
    else
        ExportBookmarkHTML(strDir);
    accept();
}

void TfrmExport::ExportShortcutFiles(const QString& strDir)
{
    RunExport(strDir, &WriteShortcutFiles);
}

void TfrmExport::ExportBookmarkHTML(const QString& strDir)
{
    RunExport(strDir, &WriteBookmarkHTML);
}

// The dialog hides while the progress window shows the run: 20 as it appears,
// 40 before the output is written, 100 after. A failed write is shown with the
// file and the reason; the run then ends like any other, with what was
// written until then left in place.
void TfrmExport::RunExport(const QString& strDir, Writer write)
{
    setVisible(false);
    {
        ProgressWindow progress(parentWidget());
        frmProgress->StepBy(ProgressStep::ExportStart);
        try {
            write(strDir, TreeFolders(m_tree));
            frmProgress->StepBy(ProgressStep::ExportDone);
        } catch (const ExportError& error) {
            frmProgress->close();
            MessageDlg(QString::fromUtf8(error.what()), MsgKind::Error, MsgButtons::Ok, parentWidget());
        }
    }
    setVisible(true);
}
