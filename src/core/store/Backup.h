// The backup copy of the data file, taken at exit at most once in ten days.
#pragma once

#include <QString>

class TIniFile;

// The backup copy of the current data file, taken at the end of a run at most
// once in ten days. [IMPRINT] "LASTDATE" of the settings file holds the date
// of the last copy.

// The data file's path without its last four characters, then "_bak.QVL".
QString BackupFileName(const QString& dataFile);

// Copies `dataFile` to its backup name when ten or more days have passed since
// "LASTDATE" and the run's first load succeeded. The copy replaces an old
// backup only once it is complete and on the disk, and then "LASTDATE" becomes
// today; a copy that fails is not reported, keeps the old backup whole and
// leaves "LASTDATE" as it was, so the next exit tries again. Throws
// std::runtime_error when the settings file cannot be written. The settings
// go through `ini`, so that they join a batch of writes it holds.
void BackupDataFile(TIniFile& ini, const QString& dataFile, bool loaded);
