/*
 * Tests the end-of-run backup, which copies the data file to a `_bak` file beside it at most once
 * every ten days. The copy is keyed on the date stored under IMPRINT/LASTDATE in the settings
 * file, and Clock::SetToday pins the day the backup sees. init clears the three files in one
 * shared temporary folder and writes a data file holding "current book". Fault rows use the disk
 * and syscall fault helpers, skipping where these cannot be set up, and check that a failed copy
 * leaves the old backup, the settings bytes and the folder listing as they were. BackupFileName's
 * naming rule is checked on its own.
 */
#include "common/DiskFaults.h"
#include "core/platform/Clock.h"
#include "core/platform/IniFile.h"
#include "core/store/Backup.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The section and key where the last backup date is kept. Today is the day the clock is pinned to
// in most rows.
const QString Imprint = QStringLiteral("IMPRINT");
const QString LastDate = QStringLiteral("LASTDATE");
const QDate Today(2024, 3, 1);

// Returns an empty array when the file cannot be opened. exitOn therefore checks that the file
// exists separately, rather than trusting an empty comparison.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// True only when the file opens and every byte is written, so QVERIFY(writeAll(...)) stops a test
// whose setup failed.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden entries are listed too, so a leftover temporary file from a failed copy changes the
// listing.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// How a row prepares LASTDATE: absent, a real date `daysAgo` before Today, or raw text written as
// a string, which may be unreadable or empty.
enum class Stored
{
    Missing,
    DaysAgo,
    Text
};

// The backup at the end of a run, on the settings file at `ini`.
void backUp(const QString& ini, const QString& dataFile, bool loaded)
{
    TIniFile settings(ini);
    BackupDataFile(settings, dataFile, loaded);
}

} // namespace

Q_DECLARE_METATYPE(Stored)

class TestBackup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_ini;
    QString m_data;
    QString m_backup;

    // Runs the end-of-run backup with the clock on `day`; true when the
    // backup file then holds the data file's bytes.
    bool exitOn(const QDate& day, bool loaded = true)
    {
        QFile::remove(m_backup);
        Clock::SetToday(day);
        backUp(m_ini, m_data, loaded);
        return QFile::exists(m_backup) && readAll(m_backup) == readAll(m_data);
    }

    // A null QDate is the default, so a missing or unreadable entry reads back as null.
    QDate storedDate(const QString& ini) const { return TIniFile(ini).ReadDate(Imprint, LastDate, QDate()); }
    QDate storedDate() const { return storedDate(m_ini); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Quarvel.ini"));
        m_data = m_dir.filePath(QStringLiteral("Record.QVL"));
        m_backup = m_dir.filePath(QStringLiteral("Record_bak.QVL"));
        for (const QString& path : {m_ini, m_data, m_backup})
            QFile::remove(path);
        // "current book" is what a successful copy must leave in the backup file.
        QVERIFY(writeAll(m_data, "current book"));
    }

    void cleanup() { Clock::SetToday(QDate()); }

    void copiesAtMostOnceInTenDays_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("lastDateIsToday"); // else unchanged

        // Worked rows: a stored date ten days back copies and stores Today, while nine days back
        // does neither. A daysAgo of -5 stores a date five days ahead of Today, which neither
        // copies nor changes the date. When loaded is false nothing is copied, but a first run
        // still records Today.
        QTest::newRow("first run sets the date, no copy")
            << Stored::Missing << 0 << "" << true << false << true;
        QTest::newRow("first run after a refused password")
            << Stored::Missing << 0 << "" << false << false << true;
        QTest::newRow("same day") << Stored::DaysAgo << 0 << "" << true << false << false;
        QTest::newRow("nine days") << Stored::DaysAgo << 9 << "" << true << false << false;
        QTest::newRow("ten days") << Stored::DaysAgo << 10 << "" << true << true << true;
        QTest::newRow("years") << Stored::DaysAgo << 800 << "" << true << true << true;
        QTest::newRow("ten days after a refused password")
            << Stored::DaysAgo << 10 << "" << false << false << false;
        QTest::newRow("clock set back") << Stored::DaysAgo << -5 << "" << true << false << false;
        QTest::newRow("unreadable date") << Stored::Text << 0 << "someday" << true << false << false;
        QTest::newRow("empty date") << Stored::Text << 0 << "" << true << false << false;
    }

    void copiesAtMostOnceInTenDays()
    {
        QFETCH(Stored, stored);
        QFETCH(int, daysAgo);
        QFETCH(QString, text);
        QFETCH(bool, loaded);
        QFETCH(bool, copied);
        QFETCH(bool, lastDateIsToday);

        TIniFile ini(m_ini);
        if (stored == Stored::DaysAgo)
            ini.WriteDate(Imprint, LastDate, Today.addDays(-daysAgo));
        if (stored == Stored::Text)
            ini.WriteString(Imprint, LastDate, text);
        // The raw text is kept, so rows expecting no change compare the exact string, including
        // "someday" and the empty one.
        const QString before = ini.ReadString(Imprint, LastDate, QString());
        // "old backup" is the marker: it survives unless a copy was made.
        QVERIFY(writeAll(m_backup, "old backup"));

        Clock::SetToday(Today);
        backUp(m_ini, m_data, loaded);

        QCOMPARE(readAll(m_backup), copied ? QByteArray("current book") : QByteArray("old backup"));
        if (lastDateIsToday)
            QCOMPARE(ini.ReadDate(Imprint, LastDate, QDate()), Today);
        else
            QCOMPARE(ini.ReadString(Imprint, LastDate, QString()), before);
    }

    // Trace: the first run stores day0. Day 9 is too early. Day 10 copies and stores day 10. Day
    // 19 is nine days after that, so no copy. Day 21 is eleven days after and copies. Day 15 lies
    // before the stored day 21. Day 30 is nine days after 21, and day 31 is ten, so it copies.
    void tenDayRhythmOverManyExits()
    {
        const QDate day0 = Today;
        QVERIFY(!exitOn(day0)); // first run
        QVERIFY(!exitOn(day0.addDays(9)));
        QVERIFY(exitOn(day0.addDays(10)));
        QVERIFY(!exitOn(day0.addDays(19)));
        QVERIFY(exitOn(day0.addDays(21)));
        // The clock goes back: nothing until ten days after the stored date.
        QVERIFY(!exitOn(day0.addDays(15)));
        QCOMPARE(storedDate(), day0.addDays(21));
        QVERIFY(!exitOn(day0.addDays(30)));
        QVERIFY(exitOn(day0.addDays(31)));
        QCOMPARE(storedDate(), day0.addDays(31));
    }

    // A copy that fails at any step keeps the previous backup whole, leaves
    // no temporary file, and leaves "LASTDATE" as it was, so the next exit
    // tries again. Nothing is reported.
    void failedCopyKeepsTheBackupAndTheDate_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("data file missing") << "missing";
        QTest::newRow("disk full") << "disk full";
        QTest::newRow("sync fails") << "fdatasync";
        QTest::newRow("close fails") << "close";
        QTest::newRow("folder closed to new files") << "closed folder";
    }

    void failedCopyKeepsTheBackupAndTheDate()
    {
        QFETCH(QString, way);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The small disk is only used by the "disk full" row; the other rows work in a plain
        // temporary folder.
        faults::SmallDisk disk(256);
        const bool diskFull = way == "disk full";
        const bool injected = way == "fdatasync" || way == "close";
        if (diskFull && !disk.IsMounted())
            QSKIP(qPrintable(disk.Reason()));
        if (injected && !faults::InjectedFault::Available())
            QSKIP(faults::InjectedFault::kUnavailable);
        const QString folder = diskFull ? disk.Path() : dir.path();
        const QString ini = folder + QStringLiteral("/Quarvel.ini");
        const QString data = folder + QStringLiteral("/Record.QVL");
        const QString backup = folder + QStringLiteral("/Record_bak.QVL");
        const QByteArray book(64 * 1024, 'b');
        QVERIFY(writeAll(data, book));
        QVERIFY(writeAll(backup, "old backup"));
        // The stored date is ten days back, so without the fault this exit would copy; the fault
        // is the only thing stopping it.
        TIniFile(ini).WriteDate(Imprint, LastDate, Today.addDays(-10));
        const QByteArray settings = readAll(ini);

        std::optional<faults::InjectedFault> fault;
        std::optional<faults::FolderClosedToNewFiles> closed;
        if (way == "missing") {
            QVERIFY(QFile::remove(data));
        } else if (diskFull) {
            QVERIFY(disk.Fill());
        } else if (injected) {
            // Injects the named call's failure for every path under the folder.
            fault.emplace(folder.toUtf8() + "/*", way.toUtf8());
        } else {
            closed.emplace(folder, backup);
            if (!closed->IsActive())
                QSKIP("the folder could not be closed to new files");
        }
        // The listing is taken after the fault is set up, so the filler written by Fill counts as
        // already there.
        const QStringList entriesBefore = entries(folder);

        Clock::SetToday(Today);
        QVERIFY_THROWS_NO_EXCEPTION(backUp(ini, data, true));
        // Both faults are removed before the checks, so the retry below runs without them.
        fault.reset();
        closed.reset();

        QCOMPARE(readAll(backup), QByteArray("old backup"));
        QCOMPARE(readAll(ini), settings);
        QCOMPARE(entries(folder), entriesBefore);

        // The next exit tries again, and this time the copy is made.
        if (diskFull)
            QVERIFY(QFile::remove(disk.FilePath(QStringLiteral("filler"))));
        if (way == "missing")
            QVERIFY(writeAll(data, book));
        // The stored date was left ten days back, so this second exit copies and stores Today.
        backUp(ini, data, true);
        QCOMPARE(readAll(backup), book);
        QCOMPARE(storedDate(ini), Today);
    }

    void onlyTheDateLineChanges()
    {
        // The date is written the same in every locale; the rows after this
        // one run in the locale they started in.
        const QLocale before;
        // The guard restores the previous default locale even when a QCOMPARE returns early.
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        QLocale::setDefault(QLocale::c());
        QVERIFY(writeAll(
            m_ini,
            "; settings\n[SETTINGS]\nDATAFILE=/a/b,c.QVL\n[IMPRINT]\nLASTDATE=20 Feb 2024\nOTHER=1\n"));
        // 20 Feb to 1 Mar 2024 is ten days (2024 has 29 February days), so this exit copies. Only
        // the LASTDATE line may differ afterwards: the comment, the DATAFILE value with its commas
        // and slashes, and OTHER come back byte for byte.
        Clock::SetToday(Today);
        backUp(m_ini, m_data, true);
        QCOMPARE(
            readAll(m_ini),
            QByteArray(
                "; settings\n[SETTINGS]\nDATAFILE=/a/b,c.QVL\n[IMPRINT]\nLASTDATE=1 Mar 2024\nOTHER=1\n"));
        QCOMPARE(readAll(m_backup), QByteArray("current book"));
    }

    // The folder is synced once the backup is in place, so that a power cut
    // cannot bring the old one back; where that sync fails the copy counts as
    // failed: "LASTDATE" stays, and the next exit copies again.
    void failedFolderSyncKeepsTheDate()
    {
        if (!faults::InjectedFault::Available())
            QSKIP(faults::InjectedFault::kUnavailable);
        const QDate last = Today.addDays(-10);
        TIniFile(m_ini).WriteDate(Imprint, LastDate, last);
        Clock::SetToday(Today);
        {
            // The fault lives only inside this block, so the second backUp below syncs normally.
            const faults::InjectedFault fault(QFile::encodeName(m_dir.path()), "fsync");
            QVERIFY_THROWS_NO_EXCEPTION(backUp(m_ini, m_data, true));
        }
        QCOMPARE(storedDate(), last);

        backUp(m_ini, m_data, true);
        QCOMPARE(storedDate(), Today);
        QCOMPARE(readAll(m_backup), QByteArray("current book"));
    }

    // The rows show the rule: the last four characters are dropped, whatever they are, and
    // "_bak.QVL" is appended. So "book.data" keeps "book." and "notes" keeps "n". A name shorter
    // than four characters leaves only "_bak.QVL".
    void backupFileName_data()
    {
        QTest::addColumn<QString>("dataFile");
        QTest::addColumn<QString>("backup");
        QTest::newRow("default data file") << "/home/u/.local/share/Halvory/Quarvel/Record.QVL"
                                           << "/home/u/.local/share/Halvory/Quarvel/Record_bak.QVL";
        QTest::newRow("other name") << "/d/Work.QVL"
                                    << "/d/Work_bak.QVL";
        QTest::newRow("five-character extension") << "/d/book.data"
                                                  << "/d/book._bak.QVL";
        QTest::newRow("lower-case extension") << "/d/x.qvl"
                                              << "/d/x_bak.QVL";
        QTest::newRow("no extension") << "/d/notes"
                                      << "/d/n_bak.QVL";
        QTest::newRow("shorter than four characters") << "ab"
                                                      << "_bak.QVL";
    }

    void backupFileName()
    {
        QFETCH(QString, dataFile);
        QFETCH(QString, backup);
        QCOMPARE(BackupFileName(dataFile), backup);
    }

    void copiesBesideADataFileWithAnotherName()
    {
        const QString data = m_dir.filePath(QStringLiteral("book.data"));
        QVERIFY(writeAll(data, "another book"));
        TIniFile(m_ini).WriteDate(Imprint, LastDate, Today.addDays(-10));

        Clock::SetToday(Today);
        backUp(m_ini, data, true);

        // The backup's name comes from BackupFileName on "book.data" and lands in the same folder.
        QCOMPARE(readAll(m_dir.filePath(QStringLiteral("book._bak.QVL"))), QByteArray("another book"));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
