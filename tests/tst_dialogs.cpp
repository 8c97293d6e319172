// The About, browser and Switch dialogs made and used on their own, with no main window.

#include "common/ModalDriver.h"
#include "common/UrlRecorder.h"
#include "core/platform/IniFile.h"
#include "core/store/DataFile.h"
#include "gui/dialogs/about/AboutFrm.h"
#include "gui/dialogs/browser/AddBrowserFrm.h"
#include "gui/dialogs/browser/CusBrowserFrm.h"
#include "gui/dialogs/data/OpenFrm.h"
#include "gui/platform/Prompts.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

using modal::Child;
using modal::Fill;
using modal::Press;
using modal::Tick;

namespace {

// Section of the settings file that holds the browser list; the definitions test writes and reads
// Count and Browser1, Browser2, … under it.
const QString kBrowser = QStringLiteral("BROWSER");

// "kind: text" of every prompt shown so far; file dialogs as "file: caption".
QStringList Prompted()
{
    // Indexed by int(record.msgKind), so this list must keep the order of that enumeration; an
    // index outside 0..3 gives an empty string from value(), and the entry then reads ": text".
    const QStringList kinds {"error", "warning", "information", "confirmation"};
    QStringList prompted;
    for (const Prompts::Record& record : Prompts::Recorded()) {
        // Any record whose kind is not Message is labelled file, so any other kind of record would
        // also be reported as a file dialog.
        const QString kind = record.kind == Prompts::Kind::Message ? kinds.value(int(record.msgKind))
                                                                   : QStringLiteral("file");
        prompted << kind + QStringLiteral(": ") + record.text;
    }
    return prompted;
}

// Each top-level row as its first three columns joined by '|', e.g. A, "/a", Default gives
// A|"/a"|Default; an empty third column leaves a trailing bar, as in B|"/b"|. Child rows are not
// listed.
QStringList Rows(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        rows << QStringList {row->text(0), row->text(1), row->text(2)}.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole test case; init removes the ini file in it before each
    // test, so no test sees another's browser settings.
    QTemporaryDir m_dir;
    QWidget m_parent; // a plain window in place of the main window

    // Only a path: the file need not exist, since init deletes it and the definitions test creates
    // it through TIniFile.
    QString iniFile() const { return m_dir.filePath(QStringLiteral("Quarvel.ini")); }

private slots:
    void initTestCase()
    {
        // Called once before any test; the later calls to QueuePath, Recorded and ClearRecorded in
        // every test assume it has run.
        Prompts::StartScript();
        // Shown once, so every dialog made over it has a visible parent window.
        m_parent.show();
    }

    void init()
    {
        // Each test must run with no main window; this catches one left behind by an earlier test.
        QVERIFY(!modal::MainWindowExists());
        // Cleared so Prompted() reports only what this test shows.
        Prompts::ClearRecorded();
        QFile::remove(iniFile());
    }

    void aboutBoxOpensTheMakersPage_data()
    {
        QTest::addColumn<QByteArray>("handler"); // the slot the desktop's handler calls
        QTest::addColumn<QStringList>("prompted");
        // The rows differ only in which slot of the recorder is registered; the second expects
        // nothing opened and the no-browser error instead.
        QTest::newRow("a browser opens it") << QByteArray("open") << QStringList {};
        QTest::newRow("no browser") << QByteArray("missing")
                                    << QStringList {"error: No Web browser could be located."};
    }

    void aboutBoxOpensTheMakersPage()
    {
        QFETCH(QByteArray, handler);
        QFETCH(QStringList, prompted);
        UrlRecorder desktop;
        // Registered only for the scheme of MakerPage, so the click reaches the recorder; the
        // scope guard unregisters it even when a check returns early.
        const QString scheme = QUrl(TfrmAbout::MakerPage).scheme();
        QDesktopServices::setUrlHandler(scheme, &desktop, handler.constData());
        const auto restore = qScopeGuard([&] { QDesktopServices::unsetUrlHandler(scheme); });

        TfrmAbout about(&m_parent);
        // Runs once the box is shown, inside exec(); a QVERIFY in it returns only from the lambda,
        // so the outcome is checked again after exec through Driven.
        modal::WhenShown<TfrmAbout> clickLink([](TfrmAbout* shown) {
            QLabel* link = Child<QLabel>(shown, "m_lblURL");
            QVERIFY(link);
            QCOMPARE(link->text(), TfrmAbout::MakerPage);
            QTest::mouseClick(link, Qt::LeftButton);
        });
        about.exec();
        QVERIFY2(clickLink.Driven(), clickLink.Failure());
        // The box stays open either way.
        QVERIFY(clickLink.LeftOpen());
        // Only the "open" row expects MakerPage, received exactly once.
        QCOMPARE(desktop.opened,
                 handler == "open" ? QList<QUrl> {QUrl(TfrmAbout::MakerPage)} : QList<QUrl> {});
        QCOMPARE(Prompted(), prompted);
    }

    void addBrowserTakesANameAndAProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("program"); // picked with "Browser..."; none when empty
        QTest::addColumn<bool>("accepted");

        // The program holds a comma and quotes, to check how the path box quotes it after the
        // pick.
        QTest::newRow("name and program") << " Fox"
                                          << "/opt/fox, \"a\"/run" << true;
        // This name is not empty yet the row expects refusal: the dialog stays open and warns.
        QTest::newRow("blank name") << " \x01\t"
                                    << "/opt/fox" << false;
        QTest::newRow("no program") << "Fox"
                                    << "" << false;
    }

    void addBrowserTakesANameAndAProgram()
    {
        QFETCH(QString, name);
        QFETCH(QString, program);
        QFETCH(bool, accepted);

        TfrmAddBrowser dialog(&m_parent);
        modal::WhenShown<TfrmAddBrowser> fill([&](TfrmAddBrowser* shown) {
            Fill(shown, "m_edtName", name);
            // Only with a program is a path queued and "Browser..." pressed; without one the path
            // box stays empty and OK must refuse.
            if (!program.isEmpty()) {
                Prompts::QueuePath(program);
                Press(shown, "m_btnPath");
            }
            // OK either accepts and closes the dialog or warns and leaves it open; LeftOpen tells
            // the two apart below.
            Press(shown, "m_btnOK");
        });
        const int result = dialog.exec();
        QVERIFY2(fill.Driven(), fill.Failure());
        QCOMPARE(fill.LeftOpen(), !accepted);
        QCOMPARE(result, accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // Built in the order the prompts appear: the file dialog's record, whose caption is empty
        // here, then the warning.
        QStringList prompted;
        if (!program.isEmpty())
            prompted << QStringLiteral("file: ");
        if (!accepted)
            prompted << QStringLiteral("warning: Please input name and program path !");
        QCOMPARE(Prompted(), prompted);
        // /opt/fox, "a"/run is wrapped in quotes with each inner quote doubled: "/opt/fox,
        // ""a""/run".
        if (accepted)
            QCOMPARE(Child<QLineEdit>(&dialog, "m_edtPath")->text(),
                     QStringLiteral("\"/opt/fox, \"\"a\"\"/run\""));
    }

    void browserDefinitionsWriteTheSettingsOnOk_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("announced");

        // State written before the dialog opens; the Cancel row expects it back unchanged, B,/b
        // still without quotes.
        const QStringList before {"A,\"/a\",Default", "B,/b"};
        // After OK every path is stored quoted and Default moves to the new entry N, so A loses it
        // and Count becomes 3.
        QTest::newRow("OK") << QByteArray("m_btnOK")
                            << QStringList {"A,\"/a\"", "B,\"/b\"", "N,\"/n\",Default"} << 1;
        QTest::newRow("Cancel") << QByteArray("m_btnCancel") << before << 0;
    }

    void browserDefinitionsWriteTheSettingsOnOk()
    {
        QFETCH(QByteArray, button);
        QFETCH(QStringList, lines);
        QFETCH(int, announced);
        {
            TIniFile ini(iniFile());
            ini.WriteInteger(kBrowser, QStringLiteral("Count"), 2);
            ini.WriteString(kBrowser, QStringLiteral("Browser1"), QStringLiteral("A,\"/a\",Default"));
            ini.WriteString(kBrowser, QStringLiteral("Browser2"), QStringLiteral("B,/b"));
        }

        TfrmCusBrowser dialog(&m_parent, iniFile());
        // Expected once after OK and never after Cancel or while entries are being edited.
        QSignalSpy written(&dialog, &TfrmCusBrowser::BrowsersWritten);
        // The first lambda blocks in exec while the second drives the shown dialog; the nested
        // Drive below does the same for the add dialog that m_btnAdd opens.
        modal::Drive<TfrmCusBrowser>(
            [&] { dialog.exec(); },
            [&](TfrmCusBrowser* shown) {
                auto* list = Child<QTreeWidget>(shown, "m_lvBrowser");
                QVERIFY(list);
                // B's path is shown quoted although the file stored it bare.
                QCOMPARE(Rows(list), (QStringList {"A|\"/a\"|Default", "B|\"/b\"|"}));
                const bool added
                    = modal::Drive<TfrmAddBrowser>([&] { Press(shown, "m_btnAdd"); },
                                                   [shown](TfrmAddBrowser* add) {
                                                       QCOMPARE(add->parentWidget(), shown);
                                                       Fill(add, "m_edtName", QStringLiteral("N"));
                                                       Fill(add, "m_edtPath", QStringLiteral("\"/n\""));
                                                       // Ticking Default on N takes Default away from A in
                                                       // the list.
                                                       Tick(add, "m_cbDefault", true);
                                                       Press(add, "m_btnOK");
                                                   });
                QVERIFY(added);
                QCOMPARE(Rows(list), (QStringList {"A|\"/a\"|", "B|\"/b\"|", "N|\"/n\"|Default"}));
                // Adding changed only the list; nothing is announced before OK or Cancel.
                QCOMPARE(written.size(), 0);
                Press(shown, button.constData());
            });

        const TIniFile ini(iniFile());
        // The default of -1 makes a missing Count fail the comparison.
        QCOMPARE(ini.ReadInteger(kBrowser, QStringLiteral("Count"), -1), int(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(ini.ReadString(kBrowser, QStringLiteral("Browser%1").arg(i + 1), {}), lines[i]);
        QCOMPARE(written.size(), announced);
    }

    void switchDialogHandsTheChosenFileToTheLoad_data()
    {
        QTest::addColumn<QString>("chosen"); // picked with "..."; none when empty
        // How the load ends: "" loaded, "<refused>" its password refused, else the text of its error.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QStringList>("prompted");

        // The dialog is opened on this file; choosing it again calls no load, yet the dialog still
        // closes.
        const QString current = QStringLiteral("/data/Record.QVL");
        const QString other = QStringLiteral("/data/other.QVL");
        QTest::newRow("another file")
            << other << "" << QStringList {other + " switch"} << true << QStringList {};
        // A refused password still closes the dialog: the load was called, returned false, and no
        // prompt follows.
        QTest::newRow("its password refused")
            << other << "<refused>" << QStringList {other + " switch"} << true << QStringList {};
        QTest::newRow("the current file") << current << "" << QStringList {} << true << QStringList {};
        // Without a chosen file OK shows an information prompt, calls no load and keeps the dialog
        // open.
        QTest::newRow("no file chosen")
            << ""
            << "" << QStringList {} << false << QStringList {"information: Please give a file name !"};
        // A thrown DataFileError keeps the dialog open and its text is shown as an error prompt.
        QTest::newRow("the file cannot be read")
            << other << "Cannot read the file." << QStringList {other + " switch"} << false
            << QStringList {"error: Cannot read the file."};
    }

    void switchDialogHandsTheChosenFileToTheLoad()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, failure);
        QFETCH(QStringList, loaded);
        QFETCH(bool, closed);
        QFETCH(QStringList, prompted);

        // Every call to the load, as "path switch" or "path start"; each row expects switch only.
        QStringList calls;
        TfrmOpen dialog(&m_parent, QStringLiteral("/data/Record.QVL"),
                        [&](const QString& path, bool bSwitch) {
                            calls << path + (bSwitch ? QStringLiteral(" switch") : QStringLiteral(" start"));
                            if (failure == QLatin1String("<refused>"))
                                return false;
                            if (!failure.isEmpty())
                                throw DataFileError(failure.toStdString());
                            return true;
                        });
        const bool closedByOk = modal::Drive<TfrmOpen>(
            [&] { dialog.exec(); },
            [&](TfrmOpen* shown) {
                QCOMPARE(Child<QLineEdit>(shown, "m_edtCurrent")->text(), QStringLiteral("/data/Record.QVL"));
                if (!chosen.isEmpty()) {
                    Prompts::QueuePath(chosen);
                    Press(shown, "m_btnOpen");
                    // Picking through "..." puts the queued path into m_edtOpen.
                    QCOMPARE(Child<QLineEdit>(shown, "m_edtOpen")->text(), chosen);
                }
                // Drops the file dialog's record so only prompts caused by OK are compared.
                Prompts::ClearRecorded();
                Press(shown, "m_btnOK");
            });
        QCOMPARE(closedByOk, closed);
        QCOMPARE(calls, loaded);
        QCOMPARE(Prompted(), prompted);
    }

    // A dialog that nobody drives is dismissed once the watch gives up, and
    // the failure names it: a test fails instead of hanging.
    void unexpectedDialogIsDismissedAfterTheTimeOut()
    {
        QDialog other(&m_parent);
        // The name appears in the watcher's failure text.
        other.setObjectName(QStringLiteral("frmOther"));
        // Waits 50 ms for a TfrmOpen that never appears, with no handler to run.
        modal::WhenShown<TfrmOpen> watch({}, {}, modal::Times::Next, 50);
        // exec returns only because the watcher rejected the unexpected dialog once it gave up.
        QCOMPARE(other.exec(), int(QDialog::Rejected));
        QVERIFY(!watch.Driven());
        QCOMPARE(
            QByteArray(watch.Failure()),
            QByteArray("no TfrmOpen shown within 50 ms; QDialog \"frmOther\" was open and was dismissed"));
    }
};

// QTEST_MAIN makes the application and runs each private slot in order, with init before every
// test.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
