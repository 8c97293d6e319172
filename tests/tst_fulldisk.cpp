// The main window's writes that fail: on a full disk the settings file keeps
// its old bytes, each run of writes shows its error once, and the program goes
// on; a close whose book cannot be written keeps the window open.

#include "common/BookGenerator.h"
#include "common/DiskFaults.h"
#include "common/MainWindowFixture.h"
#include "core/platform/BackgroundSync.h"

using namespace support;

class TestFullDisk : public QObject
{
    Q_OBJECT

private:
    // The work folder on a small disk of its own; the data file elsewhere.
    struct Setup
    {
        faults::SmallDisk disk {256};
        QTemporaryDir dataFolder;
        QString iniFile;
        QString dataFile;
    };

    static void prepare(Setup& setup)
    {
        QVERIFY(setup.dataFolder.isValid());
        qputenv("XDG_DATA_HOME", setup.disk.Path().toUtf8());
        QVERIFY(QDir(setup.disk.Path()).mkpath(QStringLiteral("Halvory/Quarvel")));
        setup.iniFile = setup.disk.Path() + QStringLiteral("/Halvory/Quarvel/Quarvel.ini");
        setup.dataFile = setup.dataFolder.filePath(QStringLiteral("Record.QVL"));
        writeBook(setup.dataFile, {{"Kept", {}, {"t|http://a/|"}}});
    }

    static void expectSettingsErrors(const QString& iniFile, std::size_t count)
    {
        QCOMPARE(Prompts::Recorded().size(), count);
        for (const Prompts::Record& prompt : Prompts::Recorded()) {
            QCOMPARE(prompt.msgKind, MsgKind::Error);
            QCOMPARE(prompt.text,
                     QStringLiteral("Cannot write \"%1\": No space left on device").arg(iniFile));
        }
    }

private slots:
    void initTestCase() { Prompts::StartScript(); }
    void init() { Prompts::ClearRecorded(); }

    void closeKeepsTheSettingsAndTellsOnce()
    {
        Setup setup;
        if (!setup.disk.IsMounted())
            QSKIP(qPrintable(setup.disk.Reason()));
        prepare(setup);
        if (QTest::currentTestFailed())
            return;
        TIniFile ini(setup.iniFile);
        ini.WriteString(QStringLiteral("SETTINGS"), QStringLiteral("DATAFILE"), setup.dataFile);
        ini.WriteString(QStringLiteral("FOLDER"), QStringLiteral("WIDTH"), QStringLiteral("258"));
        ini.WriteString(QStringLiteral("FORM"), QStringLiteral("MAXIMIZED"), QStringLiteral("1"));
        const QByteArray before = fileBytes(setup.iniFile);

        auto frm = std::make_unique<TfrmMain>();
        frm->ShowAsCreated();
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
        QVERIFY(setup.disk.Fill());
        QVERIFY(frm->close());
        frm.reset();

        expectSettingsErrors(setup.iniFile, 1);
        QCOMPARE(fileBytes(setup.iniFile), before);
        QCOMPARE(ReadDataFile(setup.dataFile)->lstFolders.size(), std::size_t(1));
    }

    // The data file named in the settings is gone, so the start writes the
    // default path back: that fails, and the window still comes up.
    void startTellsOnceAndShowsTheWindow()
    {
        Setup setup;
        if (!setup.disk.IsMounted())
            QSKIP(qPrintable(setup.disk.Reason()));
        prepare(setup);
        if (QTest::currentTestFailed())
            return;
        TIniFile(setup.iniFile)
            .WriteString(QStringLiteral("SETTINGS"), QStringLiteral("DATAFILE"),
                         setup.dataFolder.filePath(QStringLiteral("Moved.QVL")));
        const QByteArray before = fileBytes(setup.iniFile);
        QVERIFY(setup.disk.Fill());

        auto frm = std::make_unique<TfrmMain>();
        expectSettingsErrors(setup.iniFile, 1);
        QVERIFY(frm->ShowMainForm());
        // The default data file, not there yet, starts an empty book.
        QCOMPARE(frm->DataFile(), setup.disk.Path() + QStringLiteral("/Halvory/Quarvel/Record.QVL"));
        QVERIFY(frm->Book().lstFolders.empty());
        frm->ShowAsCreated();
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));

        // The exit's run of writes tells once more.
        frm.reset();
        expectSettingsErrors(setup.iniFile, 2);
        QCOMPARE(fileBytes(setup.iniFile), before);
    }

    // A failure that is no disk's (here no thread can be started to sync the
    // large file with) is told naming the file, and the window stays open
    // with the book, which the next close writes.
    void closeThatCannotSaveKeepsTheWindowOpen()
    {
        if (!faults::InjectedFault::Available())
            QSKIP(faults::InjectedFault::kUnavailable);
        MainWindowFixture main;
        BookPtr book(GenerateBook(100000, 5));
        const std::size_t roots = book->lstFolders.size();
        main.Open(std::move(book->lstFolders));
        book->lstFolders.clear();
        const QString dataFile = main.Work().dataFile();
        QVERIFY(QFileInfo(dataFile).size() > BackgroundSync::kStep);
        const QByteArray before = fileBytes(dataFile);
        Prompts::ClearRecorded();

        {
            const faults::InjectedFault noThreads("*", "pthread_create");
            QVERIFY(!main.Window()->close());
        }
        QCOMPARE(Prompts::Recorded().size(), std::size_t(1));
        QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
        QVERIFY2(Prompts::Recorded().front().text.startsWith(
                     QStringLiteral("Cannot write the data file \"%1\":\n").arg(dataFile)),
                 qPrintable(Prompts::Recorded().front().text));
        QVERIFY(main.Window()->isVisible());
        QCOMPARE(main.Book().lstFolders.size(), roots);
        QCOMPARE(fileBytes(dataFile), before);

        QVERIFY(main.Window()->close());
        QCOMPARE(ReadDataFile(dataFile)->lstFolders.size(), roots);
    }
};

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
