/*
 * Both URL-creation entry points of TfrmMain return at once, doing nothing.
 */
#include "mainwindow/MainFrm.h"

void TfrmMain::m_muiNewURLClick() { }

void TfrmMain::NewURLWithAddress(const char*) { }
