// The main window of a window benchmark's run (FirstRuns.h), started over a book as the program starts it.
#pragma once

#include "FirstRuns.h"
#include "core/store/DataFile.h"
#include "gui/mainwindow/MainFrm.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLatin1String>
#include <QString>
#include <QTreeView>

#include <cstdlib>
#include <unistd.h>

// Whether this process is a measured run that the measuring process started.
inline bool InMeasuredRun()
{
    return std::getenv(FirstRunsDetail::RunVariable) != nullptr;
}

// The folder of the files of one benchmark program's runs: named for the
// measuring process, found by the runs it starts, removed when it ends.
inline QString RunsFolder()
{
    const pid_t owner = InMeasuredRun() ? ::getppid() : ::getpid();
    return QDir::temp().filePath(QStringLiteral("quarvel-bench-runs-%1").arg(owner));
}

namespace WindowRunsDetail {

// Removes the runs' folder as the measuring process ends; a measured run
// ends without cleaning up, so its files are left for this.
struct RunsFolderCleanUp
{
    ~RunsFolderCleanUp()
    {
        if (!InMeasuredRun())
            QDir(RunsFolder()).removeRecursively();
    }
};
inline const RunsFolderCleanUp runsFolderCleanUp;

} // namespace WindowRunsDetail

// A main window started over `roots`, written as the data file of the work
// folder of a home of its own, as the program's start makes it. The runs
// take turns, so each empties the one home first: nothing of a run before is
// found. The records stay the caller's; the window lasts to the run's end.
inline TfrmMain* windowOver(const URLFOLDER_LIST& roots, QString* dataFile = nullptr)
{
    const QString home = QDir(RunsFolder()).filePath(QStringLiteral("home"));
    QDir(home).removeRecursively();
    const QString folder = home + QStringLiteral("/Halvory/Quarvel");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Record.QVL");
    URLBOOK_T book; // no password, so no prompt at the start
    book.lstFolders = roots;
    WriteDataFile(path, book);
    book.lstFolders.clear();
    if (dataFile)
        *dataFile = path;
    qputenv("XDG_DATA_HOME", home.toUtf8());
    auto* frm = new TfrmMain;
    frm->ShowAsCreated();
    QCoreApplication::processEvents();
    return frm;
}

// The window's control of that design name.
template <typename Widget>
Widget* control(const TfrmMain& frm, const char* name)
{
    return frm.findChild<Widget*>(QLatin1String(name));
}

inline QTreeView* view(const TfrmMain& frm, const char* name)
{
    return control<QTreeView>(frm, name);
}

inline void trigger(const TfrmMain& frm, const char* action)
{
    control<QAction>(frm, action)->trigger();
}
