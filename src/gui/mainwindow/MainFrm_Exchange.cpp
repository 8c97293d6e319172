// The Import and Export commands of the main window.

#include "gui/dialogs/exchange/ExportFrm.h"
#include "gui/dialogs/exchange/ImportFrm.h"
#include "gui/mainwindow/MainFrm.h"

#include <QAction>
#include <QScopeGuard>

#include <memory>

void TfrmMain::ConnectExchangeCommands()
{
    for (QAction* action : {m_muiImport, m_tbnImport})
        connect(action, &QAction::triggered, this, &TfrmMain::m_muiImportClick);
    for (QAction* action : {m_muiExport, m_tbnExport})
        connect(action, &QAction::triggered, this, &TfrmMain::m_muiExportClick);
}

void TfrmMain::m_muiImportClick()
{
    const auto dialog = std::make_unique<TfrmImport>(this);
    frmImport = dialog.get();
    const auto forget = qScopeGuard([] { frmImport = nullptr; });
    dialog->exec();
}

void TfrmMain::m_muiExportClick()
{
    const auto dialog = std::make_unique<TfrmExport>(this);
    frmExport = dialog.get();
    const auto forget = qScopeGuard([] { frmExport = nullptr; });
    dialog->exec();
}
