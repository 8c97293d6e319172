// The Import and Export commands of the main window.

#include "gui/dialogs/exchange/ExportFrm.h"
#include "gui/dialogs/exchange/ImportFrm.h"
#include "gui/mainwindow/MainFrm.h"

#include <QAction>
#include <QScopeGuard>

#include <memory>

// Wires the Import and Export menu items and tool buttons to handlers that each show their dialog
// modally, while a global names it only for as long as the dialog runs.
void TfrmMain::ConnectExchangeCommands()
{
    for (QAction* action : {m_muiImport, m_tbnImport})
        connect(action, &QAction::triggered, this, &TfrmMain::m_muiImportClick);
    for (QAction* action : {m_muiExport, m_tbnExport})
        connect(action, &QAction::triggered, this, &TfrmMain::m_muiExportClick);
}

void TfrmMain::m_muiImportClick()
{
    const auto dialog = std::make_unique<TfrmImport>(m_editor, m_strDataFile, this);
    frmImport = dialog.get();
    // The tree then selects the node of the folder the import reports as its new root.
    connect(dialog.get(), &TfrmImport::rootImported, this,
            [this](URLFOLDER_T* root) { m_tvFolder->setCurrentIndex(NodeOf(root)); });
    connect(dialog.get(), &TfrmImport::importNotice, this, &TfrmMain::SetStatusText);
    // Declared after the dialog, this guard runs first, so the global is cleared before the dialog
    // is deleted.
    const auto forget = qScopeGuard([] { frmImport = nullptr; });
    dialog->exec();
}

void TfrmMain::m_muiExportClick()
{
    const auto dialog = std::make_unique<TfrmExport>(m_folderModel, this);
    frmExport = dialog.get();
    const auto forget = qScopeGuard([] { frmExport = nullptr; });
    dialog->exec();
}
