// The data file: loading, switching, saving at close, the backup copy and the book password.

#include "core/platform/IniFile.h"
#include "core/store/Backup.h"
#include "core/store/DataFile.h"
#include "gui/dialogs/data/EntryFrm.h"
#include "gui/dialogs/data/OpenFrm.h"
#include "gui/dialogs/data/SetPwdFrm.h"
#include "gui/mainwindow/DropTarget.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/Prompts.h"

#include <QAction>
#include <QFileInfo>
#include <QSystemTrayIcon>

namespace {

// The book of the data file at `path`; an empty book when no file is there.
BookPtr readBook(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return BookPtr(new URLBOOK_T);
    try {
        return ReadDataFile(path);
    } catch (const DataFileError& e) {
        throw DataFileError(DataFileReadErrorText(path, e).toStdString());
    }
}

} // namespace

void TfrmMain::CountFolderContents(const URLFOLDER_T* folder, int& nFolders, int& nItems) const
{
    ::CountFolderContents(folder, nFolders, nItems);
}

void TfrmMain::CollectURLItems(URLITEM_LIST& list, const URLFOLDER_T* folder) const
{
    ::CollectURLItems(list, folder);
}

bool TfrmMain::LoadDataFile(const QString& path, bool bSwitch)
{
    BookPtr book = readBook(path);
    if (!BookPasswordAccepted(book->strPwdHash, this))
        return false;
    if (bSwitch) {
        CloseDataFile(m_strDataFile);
        m_strDataFile = path;
    }

    // The tree follows, sorted at every level.
    m_editor.ReplaceBook(*book);
    m_bBookOpen = true;

    const TIniFile ini(m_strIniFile);
    if (ini.ReadBool(QStringLiteral("SETTINGS"), QStringLiteral("ISHIDE"), false)) {
        m_muiHide->setChecked(true);
        m_trayicon->setVisible(true);
    }
    if (ini.ReadBool(QStringLiteral("SETTINGS"), QStringLiteral("ISTOP"), false)) {
        m_muiTop->setChecked(true);
        SetWindowTopmost(true);
    }

    const int nodeIndex = ini.ReadInteger(QStringLiteral("FORM"), QStringLiteral("NODE"), -1);
    if (m_tvFolder->model()->rowCount() == 0) {
        SetFolderCommandsEnabled(false);
    } else {
        QModelIndex node = NodeByAbsoluteIndex(nodeIndex);
        if (!node.isValid())
            node = m_tvFolder->model()->index(0, 0);
        m_tvFolder->setCurrentIndex(node);
        m_tvFolder->scrollTo(node);
    }

    // Every load shows the folders, with all their indicators.
    ShowLeftArea(LeftArea::Folders);
    // The tree's keys work at once, at start and after a switch.
    if (m_tvFolder->isVisibleTo(this))
        m_tvFolder->setFocus();
    return true;
}

void TfrmMain::CloseDataFile(const QString& path)
{
    try {
        WriteDataFile(path, m_book);
    } catch (const DataFileError& e) {
        throw DataFileError(DataFileWriteErrorText(path, e).toStdString());
    }
    m_bBookOpen = false;
    m_urlModel->ShowFolder(nullptr);
    m_editor.Clear();
}

bool TfrmMain::FormClose()
{
    if (!m_bBookOpen)
        return true;
    // Whatever stops the write (the disk, memory, no thread to sync with),
    // the user hears of it and the book stays open, to be saved by the next close.
    try {
        WriteDataFile(m_strDataFile, m_book);
    } catch (const DataFileError& e) {
        MessageDlg(DataFileWriteErrorText(m_strDataFile, e), MsgKind::Error, MsgButtons::Ok, this);
        return false;
    } catch (const std::exception& e) {
        MessageDlg(DataFileWriteErrorText(m_strDataFile, DataFileError(e.what())), MsgKind::Error,
                   MsgButtons::Ok, this);
        return false;
    }
    // The views follow the book as it goes: the selection saved at exit is
    // taken first; rows pointing into the book go before it.
    m_nExitNode = NodeForNextStart();
    m_bBookOpen = false;
    m_urlModel->ShowFolder(nullptr);
    m_editor.Clear();
    RevokeDropTarget(m_lvURL, m_pDropTarget);
    m_pDropTarget = nullptr;
    return true;
}

void TfrmMain::m_muiOpenClick()
{
    TfrmOpen dialog(this, m_strDataFile,
                    [this](const QString& path, bool bSwitch) { return LoadDataFile(path, bSwitch); });
    frmOpen = &dialog;
    dialog.exec();
    frmOpen = nullptr;
}

bool TfrmMain::BackupDataFile(TIniFile& ini)
{
    ::BackupDataFile(ini, m_strDataFile, m_bLoaded);
    return true;
}

void TfrmMain::m_muiChangPwdClick()
{
    TfrmSetPwd dialog(this, GetBook());
    frmSetPwd = &dialog;
    dialog.exec();
    frmSetPwd = nullptr;
}
