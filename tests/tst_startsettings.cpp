// A start that ends before its window shows (the data file's password
// refused, the data file unreadable) leaves the settings file as it found it.

#include "common/MainWindowSupport.h"
#include "common/ModalDriver.h"
#include "core/platform/Clock.h"
#include "gui/dialogs/data/EntryFrm.h"

#include <QApplication>

using namespace support;

namespace {

enum class DataFile
{
    WithPassword, // its prompt is cancelled
    Unreadable
};

const QString Password = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");

void writeDataFile(const QString& path, DataFile kind)
{
    if (kind == DataFile::WithPassword) {
        writeBook(path, {{"Secret", {{"Inner", {}, {}}}, {}}}, Password);
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("22 serialization::archive 5 0 0 garbage");
}

// Every key a run writes at its end, each with a value no widget of a start
// that ended early would give back, and a backup that is due.
void writeLayout(const WorkFolder& work, const QString& dataFile)
{
    TIniFile ini(work.iniFile());
    ini.WriteString("SETTINGS", "DATAFILE", dataFile);
    ini.WriteBool("SETTINGS", "HIDESTATUS", true);
    ini.WriteInteger("FORM", "NODE", 1);
    ini.WriteBool("FORM", "MAXIMIZED", true);
    ini.WriteInteger("FORM", "LEFT", 120);
    ini.WriteInteger("FORM", "TOP", 80);
    ini.WriteInteger("FORM", "WIDTH", 900);
    ini.WriteInteger("FORM", "HEIGHT", 700);
    ini.WriteInteger("FOLDER", "WIDTH", 258);
    ini.WriteInteger("URLCOLUMN", "TITLE_WIDTH", 210);
    ini.WriteInteger("URLCOLUMN", "ADDRESS_WIDTH", 320);
    ini.WriteInteger("URLCOLUMN", "REMARK_WIDTH", 90);
    ini.WriteDate("IMPRINT", "LASTDATE", QDate(2026, 3, 1));
}

} // namespace

Q_DECLARE_METATYPE(DataFile)

class TestStartSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startEndingEarlyKeepsSettings_data();
    void startEndingEarlyKeepsSettings();
};

void TestStartSettings::initTestCase()
{
    Prompts::StartScript();
    // Twenty days after the last copy: a backup would be due at the end of a run.
    Clock::SetToday(QDate(2026, 3, 21));
}

void TestStartSettings::startEndingEarlyKeepsSettings_data()
{
    QTest::addColumn<DataFile>("kind");
    QTest::addColumn<bool>("storedFileGone"); // "DATAFILE" names a file that is gone

    QTest::newRow("password cancelled") << DataFile::WithPassword << false;
    QTest::newRow("data file unreadable") << DataFile::Unreadable << false;
    QTest::newRow("stored file gone, default file's password cancelled") << DataFile::WithPassword << true;
    QTest::newRow("stored file gone, default file unreadable") << DataFile::Unreadable << true;
}

void TestStartSettings::startEndingEarlyKeepsSettings()
{
    QFETCH(DataFile, kind);
    QFETCH(bool, storedFileGone);

    WorkFolder work;
    writeDataFile(work.dataFile(), kind);
    writeLayout(work, storedFileGone ? work.path(QStringLiteral("gone.QVL")) : work.dataFile());
    const QByteArray settings = fileBytes(work.iniFile());
    const QByteArray data = fileBytes(work.dataFile());
    modal::WhenShown<TfrmEntry> prompt([](TfrmEntry* entry) { modal::Press(entry, "m_btnCancel"); });

    auto frm = std::make_unique<TfrmMain>();
    QVERIFY(!frm->ShowMainForm());
    frm.reset();
    QCOMPARE(prompt.Driven(), kind == DataFile::WithPassword);

    QCOMPARE(fileBytes(work.iniFile()), settings);
    QCOMPARE(fileBytes(work.dataFile()), data);
    QVERIFY(!QFileInfo::exists(work.path(QStringLiteral("Record_bak.QVL"))));
}

QTEST_MAIN(TestStartSettings)
#include "tst_startsettings.moc"
