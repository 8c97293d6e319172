#include "store/Backup.h"

#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

const QString ImprintSection = QStringLiteral("IMPRINT");
const QString LastDateKey = QStringLiteral("LASTDATE");
constexpr int BackupIntervalDays = 10;

std::filesystem::path nativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

QString BackupFileName(const QString& dataFile)
{
    // The last four characters go whatever they are, so "book.data" becomes "book._bak.QVL".
    const qsizetype kept = std::max<qsizetype>(0, dataFile.size() - 4);
    return dataFile.left(kept) + QStringLiteral("_bak.QVL");
}

void BackupDataFile(const QString& iniFile, const QString& dataFile, bool loaded)
{
    const QDate today = Clock::Today();
    TIniFile ini(iniFile);
    if (!ini.ValueExists(ImprintSection, LastDateKey))
        ini.WriteDate(ImprintSection, LastDateKey, today);

    const QDate last = ini.ReadDate(ImprintSection, LastDateKey, today);
    if (today.addDays(-BackupIntervalDays) < last || !loaded)
        return;

    // A failed copy is not reported, and the next attempt still waits ten days.
    std::error_code ignored;
    std::filesystem::copy_file(nativePath(dataFile), nativePath(BackupFileName(dataFile)),
                               std::filesystem::copy_options::overwrite_existing, ignored);
    ini.WriteDate(ImprintSection, LastDateKey, today);
}
