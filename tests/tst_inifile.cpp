/*
 * Checks TIniFile and the DurableFile it writes through, most slots on one INI path in a shared
 * temporary folder that init clears of that file. Reads are checked against raw bytes written
 * beforehand: section and key lookup, blanks, line ends, byte order marks, and typed reads of
 * integers, booleans and locale dates with their defaults. Writes are compared byte for byte with
 * the file before them: one line changed or added, line ends kept, and names or values that would
 * not read back refused with std::runtime_error. Failing disks, syncs, reads and permissions come
 * from the fault helpers and must leave the old file whole with no temporary beside it. Batches,
 * the temporary's permissions and the removal of abandoned temporaries complete the set.
 */
#include "common/DiskFaults.h"
#include "core/platform/DurableFile.h"
#include "core/platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, so a missing file compares equal to an empty one;
// the batch slot's "missing" row relies on this.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Fails the slot unless every byte was written.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Turns each LF into the given end; for example, "[S]\nK=v\n" with "\r\n" becomes
// "[S]\r\nK=v\r\n", and with "\n" the text comes back as it is.
QByteArray withLineEnds(QByteArray text, const QByteArray& end)
{
    return end == "\n" ? text : text.replace("\n", end);
}

// Lists hidden entries too, leaving out . and .., so any file left beside the INI file shows up in
// a comparison.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole run, with m_path naming the INI file in it that most
    // slots use.
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Quarvel.ini"));
        // Removing the file gives every slot a start without it, whatever the slot before left.
        QFile::remove(m_path);
    }

    // The date slots change the default locale, so it is set back to C after every slot.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // content holds the file's raw bytes, and exists and value are what ValueExists and ReadString
    // must give. Worked rows: with "K=1" then "k=2" the first line wins and gives 1; with [S]
    // given twice the key is found in the second block and gives 2. A U+FEFF counts as a byte
    // order mark only at the very start of the file.
    void readsValuesAsWritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("value");

        QTest::newRow("commas, semicolons, equals signs and quotes")
            << QByteArray(
                   "[BROWSER]\nBrowser1=Firefox,\"/usr/bin/firefox --x=1\",Default; q=48.8584,2.2945\n")
            << "BROWSER"
            << "Browser1" << true << "Firefox,\"/usr/bin/firefox --x=1\",Default; q=48.8584,2.2945";
        QTest::newRow("section and key ignore case") << QByteArray("[settings]\ndataFile=/x\n") << "SETTINGS"
                                                     << "DATAFILE" << true << "/x";
        // Blanks and tabs around the key go, while the value after the equals sign keeps its
        // leading and trailing blanks.
        QTest::newRow("key trimmed, value kept with its blanks") << QByteArray("[S]\n  K\t= v \n") << "S"
                                                                 << "K" << true << " v ";
        QTest::newRow("CR LF line ends") << QByteArray("[S]\r\nK=v\r\nL=w\r\n") << "S"
                                         << "K" << true << "v";
        QTest::newRow("empty value exists") << QByteArray("[S]\nK=\n") << "S"
                                            << "K" << true << "";
        QTest::newRow("UTF-8 value") << QByteArray("[S]\nK=Gr\xc3\xbc\xc3\x9f"
                                                   "e\n")
                                     << "S"
                                     << "K" << true << QString::fromUtf8("Gr\u00fc\u00dfe");
        QTest::newRow("byte order mark before the first section")
            << QByteArray("\xEF\xBB\xBF[S]\nK=v\n") << "S"
            << "K" << true << "v";
        QTest::newRow("first of two equal keys") << QByteArray("[S]\nK=1\nk=2\n") << "S"
                                                 << "K" << true << "1";
        QTest::newRow("section given twice") << QByteArray("[S]\nA=1\n[T]\nK=0\n[S]\nK=2\n") << "S"
                                             << "K" << true << "2";
        // A line with no equals sign is skipped, and the key on the next line is still found.
        QTest::newRow("line without equals sign is no key") << QByteArray("[S]\nK\nK=3\n") << "S"
                                                            << "K" << true << "3";
        QTest::newRow("key in another section") << QByteArray("[A]\nK=1\n[S]\nX=2\n") << "S"
                                                << "K" << false << "";
        QTest::newRow("commented-out key") << QByteArray("[S]\n;K=1\n") << "S"
                                           << "K" << false << "";
        QTest::newRow("key before any section") << QByteArray("K=1\n[S]\n") << "S"
                                                << "K" << false << "";
        // Key names match whole: KEY does not find KEY2.
        QTest::newRow("key name is not a prefix") << QByteArray("[S]\nKEY2=1\n") << "S"
                                                  << "KEY" << false << "";
        // U+FEFF is an ordinary character once the file has begun.
        QTest::newRow("key beginning with U+FEFF")
            << QByteArray("[S]\n\xEF\xBB\xBFK=v\n") << "S" << QStringLiteral("\uFEFFK") << true << "v";
        // The same bytes as the row above, asked for as plain K: the mark belongs to the key, so K
        // is not there.
        QTest::newRow("U+FEFF is part of the key") << QByteArray("[S]\n\xEF\xBB\xBFK=v\n") << "S"
                                                   << "K" << false << "";
        // [S] holds K=1 and the marked section holds K=2; asking for the marked name gives 2, so
        // the two sections stay apart.
        QTest::newRow("section beginning with U+FEFF") << QByteArray("[S]\nK=1\n[\xEF\xBB\xBFS]\nK=2\n")
                                                       << QStringLiteral("\uFEFFS") << "K" << true << "2";
        QTest::newRow("value beginning with U+FEFF") << QByteArray("[S]\nK=\xEF\xBB\xBFv\n") << "S"
                                                     << "K" << true << QStringLiteral("\uFEFFv");
    }

    void readsValuesAsWritten()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, exists);
        QFETCH(QString, value);
        writeAll(m_path, content);

        const TIniFile ini(m_path);
        QCOMPARE(ini.ValueExists(section, key), exists);
        // The default comes back only when the key is missing; an existing empty value reads as
        // empty.
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("default")),
                 exists ? value : QStringLiteral("default"));
    }

    // find is a piece of the hand-edited fixture and replace is what it must become; everything
    // else must stay byte for byte. A replaced key takes the spelling given to the write with the
    // blanks dropped, so "  ISTOP = 1" becomes "istop=0". A new key goes after its section's last
    // key line, and a new section goes at the end of the file.
    void writeKeepsEveryOtherLine_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("find");
        QTest::addColumn<QByteArray>("replace");

        QTest::newRow("value replaced")
            << "SETTINGS"
            << "DATAFILE"
            << "/tmp/Other.QVL" << QByteArray("DATAFILE=/home/u/My Books/Record.QVL\n")
            << QByteArray("DATAFILE=/tmp/Other.QVL\n");
        QTest::newRow("key written with blanks replaced")
            << "SETTINGS"
            << "istop"
            << "0" << QByteArray("  ISTOP = 1\n") << QByteArray("istop=0\n");
        QTest::newRow("value with quotes and commas replaced")
            << "BROWSER"
            << "Browser2"
            << "Links,\"/usr/bin/links\"," << QByteArray("Browser2=Lynx,\"/usr/bin/lynx -dump=1\",\n")
            << QByteArray("Browser2=Links,\"/usr/bin/links\",\n");
        QTest::newRow("new key after the section's last key")
            << "SETTINGS"
            << "ISHIDE"
            << "1" << QByteArray("Unknown=kept, as is; really\n")
            << QByteArray("Unknown=kept, as is; really\nISHIDE=1\n");
        QTest::newRow("new key beginning with U+FEFF")
            << "SETTINGS" << QStringLiteral("\uFEFFISHIDE") << "1"
            << QByteArray("Unknown=kept, as is; really\n")
            << QByteArray("Unknown=kept, as is; really\n\xEF\xBB\xBFISHIDE=1\n");
        // The fixture spells FORM in another case and its last line, LEFT=-1, has no line end; one
        // is added before the new key.
        QTest::newRow("new key in a section spelled in other case, file without final line end")
            << "FORM"
            << "TOP"
            << "5" << QByteArray("LEFT=-1") << QByteArray("LEFT=-1\nTOP=5\n");
        QTest::newRow("new section at the end")
            << "IMPRINT"
            << "LASTDATE"
            << "x" << QByteArray("LEFT=-1") << QByteArray("LEFT=-1\n[IMPRINT]\nLASTDATE=x\n");
    }

    void writeKeepsEveryOtherLine()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, find);
        QFETCH(QByteArray, replace);
        const QByteArray fixture = readAll(QStringLiteral(QUARVEL_FIXTURES "/ini/hand_edited.ini"));
        // The piece must be in the fixture, or the replace below would change nothing and the
        // comparison would prove nothing.
        QVERIFY(fixture.contains(find));

        // Every row runs twice, with LF and with CR LF ends, and the expected bytes use the same
        // ends, so the write keeps the file's style even in the lines it adds.
        for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r\n")}) {
            const QByteArray before = withLineEnds(fixture, end);
            writeAll(m_path, before);

            TIniFile ini(m_path);
            ini.WriteString(section, key, value);

            QByteArray expected = before;
            expected.replace(withLineEnds(find, end), withLineEnds(replace, end));
            QCOMPARE(readAll(m_path), expected);
            // The writing object reads its own value back at once.
            QCOMPARE(ini.ReadString(section, key, QString()), value);
        }
    }

    // Values that could pass for INI syntax, blanks at both ends, the empty text, characters
    // outside the BMP, and a leading U+FEFF.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("commas and semicolons") << "https://maps.example/?q=48.8584,2.2945&z=17;a";
        QTest::newRow("equals signs") << "x=y=z";
        QTest::newRow("quotes") << "\"quoted\" and 'single'";
        QTest::newRow("surrounding blanks") << "  padded  ";
        QTest::newRow("empty") << "";
        QTest::newRow("starts like a comment or section") << ";[not a section]";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Gr\u00fc\u00dfe \u6f22\u5b57 \U0001F600");
        QTest::newRow("beginning with U+FEFF") << QStringLiteral("\uFEFF/home/u/Record.QVL");
    }

    void valuesRoundTrip()
    {
        QFETCH(QString, value);
        TIniFile ini(m_path);
        // Keys written before and after K show that the value stays on its own line and leaves
        // both neighbours alone.
        ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("before"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), value);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("Z"), QStringLiteral("after"));

        // The value is stored as its raw UTF-8 with no quotes or escapes added, and a new object
        // reading the file from disk gets it back exactly.
        QCOMPARE(readAll(m_path), "[S]\nA=before\nK=" + value.toUtf8() + "\nZ=after\n");
        QCOMPARE(
            TIniFile(m_path).ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("default")),
            value);
    }

    // integer is what ReadInteger gives with default 7, and the bool columns are what ReadBool
    // gives with default false and with default true. Only a whole decimal integer in int range,
    // with an optional sign and blanks around it, is read, and any nonzero one is true. Every
    // other text, "true" and the empty text included, gives the default; for example, "12abc"
    // gives 7, false and true.
    void numbersAndBooleans_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("integer"); // read with default 7
        QTest::addColumn<bool>("boolWhenDefaultFalse");
        QTest::addColumn<bool>("boolWhenDefaultTrue");
        QTest::newRow("0") << QByteArray("0") << 0 << false << false;
        QTest::newRow("1") << QByteArray("1") << 1 << true << true;
        QTest::newRow("2 is true") << QByteArray("2") << 2 << true << true;
        QTest::newRow("negative") << QByteArray("-1") << -1 << true << true;
        QTest::newRow("plus sign") << QByteArray("+5") << 5 << true << true;
        QTest::newRow("blanks around") << QByteArray(" 42 ") << 42 << true << true;
        QTest::newRow("not a number") << QByteArray("abc") << 7 << false << true;
        QTest::newRow("trailing junk") << QByteArray("12abc") << 7 << false << true;
        QTest::newRow("decimal point") << QByteArray("1.5") << 7 << false << true;
        QTest::newRow("beyond int") << QByteArray("99999999999") << 7 << false << true;
        QTest::newRow("empty") << QByteArray("") << 7 << false << true;
        QTest::newRow("true as a word") << QByteArray("true") << 7 << false << true;
    }

    void numbersAndBooleans()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, integer);
        QFETCH(bool, boolWhenDefaultFalse);
        QFETCH(bool, boolWhenDefaultTrue);
        writeAll(m_path, "[S]\nN=" + stored + "\n");

        const TIniFile ini(m_path);
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("N"), 7), integer);
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("N"), false), boolWhenDefaultFalse);
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("N"), true), boolWhenDefaultTrue);
    }

    // A new file gets the section line first and then the keys in the order written, with booleans
    // stored as 1 and 0.
    void writesNumbersAndBooleansAsDecimalText()
    {
        TIniFile ini(m_path);
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("N"), -123);
        ini.WriteBool(QStringLiteral("S"), QStringLiteral("T"), true);
        ini.WriteBool(QStringLiteral("S"), QStringLiteral("F"), false);
        QCOMPARE(readAll(m_path), QByteArray("[S]\nN=-123\nT=1\nF=0\n"));
    }

    // Dates are written in the default locale's short form with a four-digit year, and stored
    // gives that text where the row names it. Both 1930 and 2030 must read back unchanged, and
    // ja_JP has four digits in its form already.
    void datesRoundTripWithFourDigitYears_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("stored"); // empty: not checked
        QTest::newRow("en_US 2030") << "en_US" << QDate(2030, 1, 5) << "1/5/2030";
        QTest::newRow("en_US 1930") << "en_US" << QDate(1930, 12, 31) << "12/31/1930";
        QTest::newRow("de_DE 2030") << "de_DE" << QDate(2030, 1, 5) << "05.01.2030";
        QTest::newRow("ko_KR 1930") << "ko_KR" << QDate(1930, 1, 5) << "1930. 1. 5.";
        QTest::newRow("ja_JP four-digit year already") << "ja_JP" << QDate(2030, 1, 5) << "2030/01/05";
        QTest::newRow("C 2030") << "C" << QDate(2030, 1, 5) << "";
        QTest::newRow("ar_EG 1930") << "ar_EG" << QDate(1930, 2, 28) << "";
    }

    void datesRoundTripWithFourDigitYears()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, date);
        QFETCH(QString, stored);
        // Sets the locale for this slot only; cleanup restores C.
        QLocale::setDefault(QLocale(locale));

        TIniFile ini(m_path);
        ini.WriteDate(QStringLiteral("IMPRINT"), QStringLiteral("LASTDATE"), date);
        if (!stored.isEmpty())
            QCOMPARE(ini.ReadString(QStringLiteral("IMPRINT"), QStringLiteral("LASTDATE"), QString()),
                     stored);
        // The default 2000-01-01 is none of the rows' dates, so a read that fell back would fail
        // here.
        QCOMPARE(ini.ReadDate(QStringLiteral("IMPRINT"), QStringLiteral("LASTDATE"), QDate(2000, 1, 1)),
                 date);
    }

    // Under en_US, a word, no text, a day that does not exist and the ISO form all read as the
    // default.
    void unreadableDateReadsAsDefault_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("word") << QByteArray("someday");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("no such day") << QByteArray("2/30/2030");
        QTest::newRow("other form") << QByteArray("2030-01-05");
    }

    void unreadableDateReadsAsDefault()
    {
        QFETCH(QByteArray, stored);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        writeAll(m_path, "[IMPRINT]\nLASTDATE=" + stored + "\n");
        const QDate fallback(2024, 3, 1);
        QCOMPARE(TIniFile(m_path).ReadDate(QStringLiteral("IMPRINT"), QStringLiteral("LASTDATE"), fallback),
                 fallback);
    }

    // Reads of a missing file give each default and never create the file. Only the first write
    // creates it, holding just the section and key written.
    void missingFileReadsDefaultsAndFirstWriteCreatesIt()
    {
        const TIniFile reader(m_path);
        QCOMPARE(reader.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(reader.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), -1), -1);
        QCOMPARE(reader.ReadBool(QStringLiteral("S"), QStringLiteral("K"), true), true);
        QCOMPARE(reader.ReadDate(QStringLiteral("S"), QStringLiteral("K"), QDate(2024, 3, 1)),
                 QDate(2024, 3, 1));
        QVERIFY(!reader.ValueExists(QStringLiteral("S"), QStringLiteral("K")));
        QVERIFY(!QFile::exists(m_path));

        TIniFile(m_path).WriteString(QStringLiteral("SETTINGS"), QStringLiteral("DATAFILE"),
                                     QStringLiteral("/a b"));
        QCOMPARE(readAll(m_path), QByteArray("[SETTINGS]\nDATAFILE=/a b\n"));
    }

    // Each row would make the file read back otherwise than written. A line break in a value would
    // add a line such as K2=injected, and an equals sign in a key would split it. A blank key
    // trims to nothing, ";K" reads as a comment, and a bracket or line break in a section ends its
    // header early.
    void refusedWritesLeaveTheFileAlone_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("line feed in value") << "S"
                                            << "K"
                                            << "a\nK2=injected";
        QTest::newRow("carriage return in value") << "S"
                                                  << "K"
                                                  << "a\r";
        QTest::newRow("equals sign in key") << "S"
                                            << "K=1"
                                            << "v";
        QTest::newRow("empty key") << "S"
                                   << " "
                                   << "v";
        QTest::newRow("key that reads as a comment") << "S"
                                                     << ";K"
                                                     << "v";
        QTest::newRow("bracket in section") << "S]x"
                                            << "K"
                                            << "v";
        QTest::newRow("line break in section") << "S\n[T"
                                               << "K"
                                               << "v";
        // Half a surrogate pair has no UTF-8 form: it would read back as another text.
        QTest::newRow("lone surrogate in value") << "S"
                                                 << "K" << QString(QChar(0xD800)) + QStringLiteral("x");
        QTest::newRow("lone surrogate in key") << "S" << QStringLiteral("K") + QChar(0xDC00) << "v";
        QTest::newRow("lone surrogate in section") << QString(QChar(0xDBFF)) << "K"
                                                   << "v";
    }

    // Each refused write must throw std::runtime_error and leave "[S]\nK=old\n" exactly as it was.
    void refusedWritesLeaveTheFileAlone()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before("[S]\nK=old\n");
        writeAll(m_path, before);

        TIniFile ini(m_path);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ini.WriteString(section, key, value));
        QCOMPARE(readAll(m_path), before);
    }

    // A write that fails at any step says why and leaves the file byte for
    // byte as it was, with no temporary file beside it.
    void failedWriteKeepsTheOldFile_data()
    {
        // "disk full" fills a small mounted disk; any other value names the call that the injected
        // fault makes fail for the files in the folder.
        QTest::addColumn<QByteArray>("fault"); // "disk full" or the failing calls
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << QByteArray("disk full") << "No space left on device";
        QTest::newRow("sync fails") << QByteArray("fdatasync") << "Input/output error";
        QTest::newRow("close fails") << QByteArray("close") << "Input/output error";
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, reason);
        const bool diskFull = fault == "disk full";
        // The small disk is made for every row but used only for "disk full", which is skipped
        // when the disk is not mounted; fault rows are skipped without fault injection.
        faults::SmallDisk disk(64);
        if (diskFull && !disk.IsMounted())
            QSKIP(qPrintable(disk.Reason()));
        if (!diskFull && !faults::InjectedFault::Available())
            QSKIP(faults::InjectedFault::kUnavailable);
        const QString folder = diskFull ? disk.Path() : m_dir.path();
        const QString path = folder + QStringLiteral("/Quarvel.ini");
        const QByteArray before = readAll(QStringLiteral(QUARVEL_FIXTURES "/ini/hand_edited.ini"));
        writeAll(path, before);
        // The folder's entries are taken after the file is written and again after the disk is
        // filled, since filling may add entries; the failed write must leave exactly these.
        QStringList expectedEntries = entries(folder);
        if (diskFull) {
            QVERIFY(disk.Fill());
            expectedEntries = entries(folder);
        }

        QString error;
        {
            // Held in an optional so that only fault rows get one, and ended with the block so the
            // checks below read normally.
            std::optional<faults::InjectedFault> injected;
            if (!diskFull)
                injected.emplace(folder.toUtf8() + "/*", fault);
            try {
                TIniFile(path).WriteString(QStringLiteral("FORM"), QStringLiteral("LEFT"),
                                           QStringLiteral("5"));
            } catch (const std::runtime_error& caught) {
                error = QString::fromUtf8(caught.what());
            }
        }
        // The error names the file and the system's reason, the file keeps its old bytes, and the
        // folder gains no temporary.
        QCOMPARE(error, QStringLiteral("Cannot write \"%1\": %2").arg(path, reason));
        QCOMPARE(readAll(path), before);
        QCOMPARE(entries(folder), expectedEntries);
    }

    // A file that cannot be read to its end, or not opened at all (left owned
    // by another user), is never taken for an empty one: the write says why
    // and the file keeps every byte.
    void writeAfterAFailedReadKeepsTheFile_data()
    {
        // ownedByAnother hands the file to another user so that opening it is refused; otherwise
        // an injected fault makes the read fail.
        QTest::addColumn<bool>("ownedByAnother");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read fails") << false << "Input/output error";
        QTest::newRow("owned by another user") << true << "Permission denied";
    }

    void writeAfterAFailedReadKeepsTheFile()
    {
        QFETCH(bool, ownedByAnother);
        QFETCH(QString, reason);
        if (!ownedByAnother && !faults::InjectedFault::Available())
            QSKIP(faults::InjectedFault::kUnavailable);
        const QByteArray before = readAll(QStringLiteral(QUARVEL_FIXTURES "/ini/hand_edited.ini"));
        writeAll(m_path, before);

        QString error;
        {
            std::optional<faults::InjectedFault> injected;
            std::optional<faults::FileOfAnotherUser> foreign;
            if (ownedByAnother) {
                // Skipped when the helper could not hand the file over.
                foreign.emplace(m_dir.path(), m_path);
                if (!foreign->IsActive())
                    QSKIP("the file could not be given to another user");
            } else {
                injected.emplace(QFile::encodeName(m_path), "read");
            }
            try {
                TIniFile(m_path).WriteString(QStringLiteral("FORM"), QStringLiteral("LEFT"),
                                             QStringLiteral("5"));
            } catch (const std::runtime_error& caught) {
                error = QString::fromUtf8(caught.what());
            }
        }
        // The message begins with Cannot read, so the write stopped at the read; the folder still
        // holds only the INI file.
        QCOMPARE(error, QStringLiteral("Cannot read \"%1\": %2").arg(m_path, reason));
        QCOMPARE(readAll(m_path), before);
        QCOMPARE(entries(m_dir.path()), QStringList {"Quarvel.ini"});
    }

    // The folder is synced after the rename, so that a power cut cannot bring
    // the old file back: a failure of that sync is told as the file's own. A
    // file system that cannot sync (EINVAL) still saves.
    void syncsTheFileAndItsFolder_data()
    {
        // folderSync picks the sync that fails, either fsync of the folder or fdatasync of the
        // files in it, and error is the errno it returns. EINVAL raises no error in either place,
        // while EIO on the folder sync is reported as a failed write of the file.
        QTest::addColumn<bool>("folderSync");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason"); // empty: the write succeeds
        QTest::newRow("file system cannot sync a file") << false << EINVAL << "";
        QTest::newRow("file system cannot sync a folder") << true << EINVAL << "";
        QTest::newRow("folder sync fails") << true << EIO << "Input/output error";
    }

    void syncsTheFileAndItsFolder()
    {
        QFETCH(bool, folderSync);
        QFETCH(int, error);
        QFETCH(QString, reason);
        if (!faults::InjectedFault::Available())
            QSKIP(faults::InjectedFault::kUnavailable);
        writeAll(m_path, "[S]\nK=old\n");
        const QByteArray folder = QFile::encodeName(m_dir.path());

        QString caught;
        {
            const faults::InjectedFault fault(folderSync ? folder : folder + "/*",
                                              folderSync ? "fsync" : "fdatasync",
                                              faults::InjectedFault::kEvery, error);
            try {
                TIniFile(m_path).WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"));
            } catch (const std::runtime_error& e) {
                caught = QString::fromUtf8(e.what());
            }
        }
        if (reason.isEmpty())
            QCOMPARE(caught, QString());
        else
            QCOMPARE(caught, QStringLiteral("Cannot write \"%1\": %2").arg(m_path, reason));
        // In every row the file already holds the new text and no temporary is left, even where an
        // error was thrown.
        QCOMPARE(readAll(m_path), QByteArray("[S]\nK=new\n"));
        QCOMPARE(entries(m_dir.path()), QStringList {"Quarvel.ini"});
    }

    // A batch of writes lands as one write of the file, byte for byte as the
    // writes one by one leave it; reads within the batch see its writes.
    void batchWritesAsTheWritesOneByOne_data()
    {
        // content gives the file's starting bytes, or "missing" for no file at all.
        QTest::addColumn<QByteArray>("content"); // "missing": no file
        QTest::newRow("no file yet") << QByteArray("missing");
        QTest::newRow("hand-edited file") << readAll(QStringLiteral(QUARVEL_FIXTURES "/ini/hand_edited.ini"));
        QTest::newRow("CR LF, no line end at the end") << QByteArray("[FORM]\r\nLEFT=1\r\n[IMPRINT]\r\nX=1");
    }

    void batchWritesAsTheWritesOneByOne()
    {
        QFETCH(QByteArray, content);
        // A second file receives the same writes one by one, as the reference the batch must
        // match.
        const QString single = m_dir.filePath(QStringLiteral("single.ini"));
        QFile::remove(single);
        if (content != "missing") {
            writeAll(m_path, content);
            writeAll(single, content);
        }
        // The writes are mixed with reads of the file's own state: LASTDATE is written only when
        // missing, and LEFT is NODE plus 10. Inside the batch that read must see the 3 just
        // written, so LEFT gives 13.
        const auto writeAllKeys = [](TIniFile& ini) {
            ini.WriteString(QStringLiteral("SETTINGS"), QStringLiteral("DATAFILE"),
                            QStringLiteral("/a/R.QVL"));
            ini.WriteInteger(QStringLiteral("FORM"), QStringLiteral("NODE"), 3);
            if (!ini.ValueExists(QStringLiteral("IMPRINT"), QStringLiteral("LASTDATE")))
                ini.WriteString(QStringLiteral("IMPRINT"), QStringLiteral("LASTDATE"),
                                QStringLiteral("1/2/2026"));
            ini.WriteBool(QStringLiteral("FORM"), QStringLiteral("MAXIMIZED"), false);
            ini.WriteInteger(QStringLiteral("FORM"), QStringLiteral("LEFT"),
                             ini.ReadInteger(QStringLiteral("FORM"), QStringLiteral("NODE"), 0) + 10);
            ini.WriteInteger(QStringLiteral("FOLDER"), QStringLiteral("WIDTH"), 186);
            ini.WriteBool(QStringLiteral("SETTINGS"), QStringLiteral("HIDESTATUS"), false);
        };
        TIniFile oneByOne(single);
        writeAllKeys(oneByOne);

        TIniFile batch(m_path);
        batch.BeginBatch();
        writeAllKeys(batch);
        // Until CommitBatch the file on disk stays as it was, or stays absent.
        QCOMPARE(readAll(m_path), content == "missing" ? QByteArray() : content);
        batch.CommitBatch();

        QCOMPARE(readAll(m_path), readAll(single));
        // A fresh object reads 13 from disk, that is 3 + 10, so the read within the batch saw the
        // batch's own NODE.
        QCOMPARE(TIniFile(m_path).ReadInteger(QStringLiteral("FORM"), QStringLiteral("LEFT"), 0), 13);
        // Later writes reach the file at once again.
        batch.WriteInteger(QStringLiteral("FORM"), QStringLiteral("TOP"), 7);
        QCOMPARE(TIniFile(m_path).ReadInteger(QStringLiteral("FORM"), QStringLiteral("TOP"), 0), 7);
    }

    // The new copy of a private file is never open to others while it is
    // written: someone who opened it then would read all that follows.
    void temporaryIsNoMoreOpenThanTheFile()
    {
        // The file is readable and writable by its owner only before DurableFile starts its copy.
        writeAll(m_path, "[SETTINGS]\r\n");
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner));
        DurableFile file(m_path, DurableFile::Fallback::None);
        file.write("secret", 6);
        // The uncommitted copy's name: the file's path, ".quarvel-", this process's id and ".tmp".
        const QString temporary
            = m_path + QStringLiteral(".quarvel-") + QString::number(::getpid()) + QStringLiteral(".tmp");
        // Zero-initialized, so the mode checked below comes from stat alone.
        struct stat written
        { };
        QCOMPARE(::stat(QFile::encodeName(temporary).constData(), &written), 0);
        // The copy has no group or other bits while it holds uncommitted data.
        QCOMPARE(written.st_mode & 077, mode_t(0));
        file.commit();
        // After commit the file keeps owner-only read and write; for a file of the current user,
        // Qt reports its owner bits and its user bits alike.
        QCOMPARE(QFile::permissions(m_path),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    // Temporary files that a killed writer left beside a file go at the next
    // start; those of a writer still running, of other files and of other
    // programs stay.
    void removesAbandonedTemporaries()
    {
        // A child that exits at once and is reaped, so its process id no longer names a running
        // process, as with a writer that was killed.
        const pid_t gone = ::fork();
        if (gone == 0)
            ::_exit(0);
        QVERIFY(gone > 0);
        QCOMPARE(::waitpid(gone, nullptr, 0), gone);
        // A writer still running.
        const pid_t running = ::fork();
        if (running == 0) {
            ::pause();
            ::_exit(0);
        }
        QVERIFY(running > 0);

        const auto temporary = [](const QString& file, const QString& writer) {
            return file + QStringLiteral(".quarvel-") + writer + QStringLiteral(".tmp");
        };
        const QString other = m_dir.filePath(QStringLiteral("Other.ini"));
        // The temporaries of the gone writer and of this very process go.
        const QStringList abandoned {temporary(m_path, QString::number(gone)),
                                     temporary(m_path, QString::number(::getpid()))};
        // The running writer's temporary stays, as does the gone writer's temporary for another
        // file. So do a name outside the .quarvel-<id>.tmp pattern and ones whose writer part is
        // not a number or is empty.
        const QStringList kept {temporary(m_path, QString::number(running)),
                                temporary(other, QString::number(gone)), m_path + QStringLiteral(".Ab12Cd"),
                                temporary(m_path, QStringLiteral("12x")), temporary(m_path, QString())};
        for (const QString& file : abandoned + kept)
            writeAll(file, "copy");

        // The running child is killed and reaped only after this call, so it was alive throughout.
        DurableFile::RemoveAbandonedTemporaries(m_path);
        ::kill(running, SIGKILL);
        ::waitpid(running, nullptr, 0);

        for (const QString& file : abandoned)
            QVERIFY2(!QFile::exists(file), qPrintable(file));
        // The kept files are removed by hand so that they do not linger in the folder that later
        // slots share.
        for (const QString& file : kept) {
            QVERIFY2(QFile::exists(file), qPrintable(file));
            QFile::remove(file);
        }
    }

    // A folder that refuses new files while the file itself may be written:
    // the file is written in place instead of not at all.
    void writesInPlaceInAFolderClosedToNewFiles()
    {
        // A folder of its own, so closing it to new files leaves the shared one untouched.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Quarvel.ini"));
        writeAll(path, "[S]\nK=old\n");
        {
            // The folder is closed only for this block, while the file itself stays writable.
            const faults::FolderClosedToNewFiles closed(dir.path(), path);
            if (!closed.IsActive())
                QSKIP("the folder could not be closed to new files");
            TIniFile(path).WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"));
        }
        // The file holds the new text and the folder holds only the file, though no temporary
        // could be created.
        QCOMPARE(readAll(path), QByteArray("[S]\nK=new\n"));
        QCOMPARE(entries(dir.path()), QStringList {"Quarvel.ini"});
    }

    // A path under a folder that does not exist, and "." which is the temporary folder itself.
    void writeThatCannotReachTheFileThrows_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("folder missing") << "missing/Quarvel.ini";
        QTest::newRow("path is a folder") << ".";
    }

    void writeThatCannotReachTheFileThrows()
    {
        QFETCH(QString, path);
        TIniFile ini(m_dir.filePath(path));
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
        // The failed write does not create the missing folder.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("missing"))));
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
