#pragma once

#include <QString>

// The backup copy of the current data file, taken at the end of a run at most
// once in ten days. [IMPRINT] "LASTDATE" of the settings file holds the date
// of the last copy.

// The data file's path without its last four characters, then "_bak.QVL".
QString BackupFileName(const QString& dataFile);

// Copies `dataFile` to its backup name (replacing an old backup) when ten or
// more days have passed since "LASTDATE" and the run's first load succeeded.
// A copy that fails is not reported; "LASTDATE" moves on all the same. Throws
// std::runtime_error when the settings file cannot be written.
void BackupDataFile(const QString& iniFile, const QString& dataFile, bool loaded);
