// Taking the data file's backup copy whole or not at all.
#include "core/store/Backup.h"

#include "core/platform/Clock.h"
#include "core/platform/DurableFile.h"
#include "core/platform/IniFile.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

const QString ImprintSection = QStringLiteral("IMPRINT");
const QString LastDateKey = QStringLiteral("LASTDATE");
constexpr int BackupIntervalDays = 10;
constexpr qint64 CopyChunkSize = qint64(1) << 20;

// Copies `dataFile` over `backup` whole or not at all; false when anything
// failed, the old backup then being as it was. Where the backup's folder
// refuses new files the copy fails rather than overwrite the backup in place:
// a torn backup would be no backup.
bool copyToBackup(const QString& dataFile, const QString& backup)
{
    QFile source(dataFile);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    try {
        DurableFile target(backup, DurableFile::Fallback::None);
        target.setPermissions(source.permissions());
        std::vector<char> buffer(static_cast<std::size_t>(CopyChunkSize));
        for (;;) {
            const qint64 got = source.read(buffer.data(), CopyChunkSize);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            target.write(buffer.data(), static_cast<std::size_t>(got));
        }
        target.commit();
        return true;
    } catch (const DurableFileError&) {
        return false;
    }
}

} // namespace

QString BackupFileName(const QString& dataFile)
{
    // The last four characters go whatever they are, so "book.data" becomes "book._bak.QVL".
    const qsizetype kept = std::max<qsizetype>(0, dataFile.size() - 4);
    return dataFile.left(kept) + QStringLiteral("_bak.QVL");
}

void BackupDataFile(TIniFile& ini, const QString& dataFile, bool loaded)
{
    const QDate today = Clock::Today();
    if (!ini.ValueExists(ImprintSection, LastDateKey))
        ini.WriteDate(ImprintSection, LastDateKey, today);

    const QDate last = ini.ReadDate(ImprintSection, LastDateKey, today);
    if (today.addDays(-BackupIntervalDays) < last || !loaded)
        return;

    // A failed copy is not reported; "LASTDATE" stays, so the next exit tries again.
    if (copyToBackup(dataFile, BackupFileName(dataFile)))
        ini.WriteDate(ImprintSection, LastDateKey, today);
}
