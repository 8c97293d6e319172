// The New URL command, and new URL items from an address given from outside.
#include "core/platform/CodePage.h"
#include "gui/dialogs/url/URLFrm.h"
#include "gui/mainwindow/MainFrm.h"

// Whether a folder is selected is the dialog's own check, made on OK.
void TfrmMain::m_muiNewURLClick()
{
    TfrmURL::ShowURLDialog(this, {m_editor, NodeFolder(SelectedNode())}, URLEditMode::New);
}

void TfrmMain::NewURLWithAddress(const char* text)
{
    TfrmURL::ShowURLDialog(this, {m_editor, NodeFolder(SelectedNode())}, URLEditMode::New, FromAnsi(text));
}
