/*
 * These TfrmMain folder handlers take no action: each one returns at once, both node lookups give
 * nullptr and both name checks report false, whatever node or name is passed.
 */
#include "mainwindow/MainFrm.h"

void TfrmMain::m_muiNewFolderClick() { }

void TfrmMain::m_muiNewRootClick() { }

void TfrmMain::m_tvFolderEdited(QTreeWidgetItem*, QString&) { }

void TfrmMain::m_muiDeleteClick() { }

QTreeWidgetItem* TfrmMain::FindChildNode(QTreeWidgetItem*, const QString&) const
{
    return nullptr;
}

QTreeWidgetItem* TfrmMain::FindNodeByPath(const QString&) const
{
    return nullptr;
}

void TfrmMain::DeleteChildNode(QTreeWidgetItem*, const QString&) { }

bool TfrmMain::ChildNameExists(QTreeWidgetItem*, const QString&) const
{
    return false;
}

bool TfrmMain::SiblingNameExists(QTreeWidgetItem*, const QString&) const
{
    return false;
}

void TfrmMain::m_muiPropClick() { }
