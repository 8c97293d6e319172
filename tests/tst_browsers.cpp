// The Default Browser submenu, the browser definition dialogs, opening URL
// items in the default browser and copying their addresses, driven through
// the main window. Small scripts stand in for browsers and record the program
// and the arguments of every start.

#include "common/MainWindowFixture.h"
#include "common/RecordingBrowser.h"
#include "gui/dialogs/browser/AddBrowserFrm.h"
#include "gui/dialogs/browser/CusBrowserFrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <functional>
#include <memory>

using namespace support;

namespace {

// The settings section that holds the Count and the Browser1, Browser2, ... lines.
const QString kBrowser = QStringLiteral("BROWSER");
// The error message each failed open shows, compared against the text of the recorded prompts.
const QString kOpenFailed = QStringLiteral("Open browser failed.");

// The submenu as shown: "-" for a separator, "*" before the checked item.
QStringList MenuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        // Separators are listed too, so a comparison also checks where they sit.
        if (action->isSeparator())
            texts << QStringLiteral("-");
        else
            texts << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
    }
    return texts;
}

// The submenu always ends with a separator and the Customize item, so the tables list only the
// browser items and this adds the tail.
QStringList WithCustomize(QStringList items)
{
    return items << QStringLiteral("-") << QStringLiteral("Customize...");
}

QStringList ReadLines(const WorkFolder& work, int count)
{
    // A fresh TIniFile on each call reads whatever the window has written to the file so far.
    const TIniFile ini(work.iniFile());
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << ini.ReadString(kBrowser, QStringLiteral("Browser%1").arg(i), QStringLiteral("<missing>"));
    return lines;
}

// Every prompt shown so far, as "kind: text".
QStringList Prompted()
{
    QStringList prompted;
    for (const Prompts::Record& record : Prompts::Recorded()) {
        QString kind;
        // Any prompt that is not a message box (such as the file picker) counts as "dialog". A
        // warning with buttons other than a lone OK is a question, written "warning?". Messages
        // that match no case become "other", so an unexpected kind shows up in a comparison.
        if (record.kind != Prompts::Kind::Message)
            kind = QStringLiteral("dialog");
        else if (record.msgKind == MsgKind::Error && record.buttons == MsgButtons::Ok)
            kind = QStringLiteral("error");
        else if (record.msgKind == MsgKind::Warning)
            kind = record.buttons == MsgButtons::Ok ? QStringLiteral("warning") : QStringLiteral("warning?");
        else if (record.msgKind == MsgKind::Information && record.buttons == MsgButtons::Ok)
            kind = QStringLiteral("information");
        else
            kind = QStringLiteral("other");
        // A dialog with no text gives "dialog: ", the form the tests expect for a file picker.
        prompted << kind + QStringLiteral(": ") + record.text;
    }
    return prompted;
}

QList<QStringList> Rows(const QAbstractItemView* list)
{
    QList<QStringList> rows;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        rows << support::CellTexts(list, i).mid(0, 3);
    return rows;
}

void SelectOnlyRow(QAbstractItemView* list, int index)
{
    // The selection is cleared first, so only the chosen row ends up selected; a negative index
    // leaves nothing selected.
    list->clearSelection();
    if (index >= 0)
        support::SelectRow(list, index);
}

// Fills the add dialog: the name typed, the program picked (none when empty),
// the default box ticked or not, then OK.
void FillAddDialog(TfrmAddBrowser* dialog, const QString& name, const QString& program, bool isDefault)
{
    dialog->m_edtName->setText(name);
    if (!program.isEmpty()) {
        // The queued path answers the file picker opened by the button, so no real picker shows.
        // An empty program skips the button, and the path field keeps what it already held.
        Prompts::QueuePath(program);
        QTest::mouseClick(dialog->m_btnPath, Qt::LeftButton);
    }
    dialog->m_cbDefault->setChecked(isDefault);
    QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
}

// The tables name the folder of the recording programs "%1".
QString Resolved(QString text, const RecordingBrowser& browser)
{
    // Every "%1" is replaced, so a line that names the folder twice resolves fully.
    return text.replace(QStringLiteral("%1"), browser.folder());
}

QStringList Resolved(QStringList lines, const RecordingBrowser& browser)
{
    for (QString& line : lines)
        line = Resolved(line, browser);
    return lines;
}

// Makes a recording program for every program path the tables name, so a
// wrong pick shows as the start of another program.
void InstallTablePrograms(const RecordingBrowser& browser)
{
    // The names include a backslash, a comma and a quote, so paths such as "%1/C:\ie.exe" and
    // "%1/o,p/"q"" lead to real recording programs.
    for (const char* name : {"a", "b", "c", "f", "g", "C:\\ie.exe", "o,p/\"q\""})
        browser.Install(browser.folder() + QLatin1Char('/') + QLatin1String(name));
}

// Opens the item "item1" of `window`'s URL list as the list's Open command
// does, and answers the program that started: the default browser the window
// uses. Empty when the window said the open failed.
void OpenFirstItem(const QWidget* window, const RecordingBrowser& browser, QString& program)
{
    // Cleared first because a failing QVERIFY returns from this void function at once and leaves
    // the program empty; the result therefore goes out through a parameter.
    program.clear();
    auto* urls = modal::Child<QTreeView>(window, "m_lvURL");
    auto* open = modal::Child<QAction>(window, "m_pmuiOpen");
    QVERIFY(urls && open);
    const int row = RowByCaption(urls, QStringLiteral("item1"));
    QVERIFY(row >= 0);
    SelectOnlyRow(urls, row);
    // The prompt and start counts are taken before the trigger, so only what this open causes is
    // looked at.
    const qsizetype prompts = Prompted().size();
    const int starts = browser.StartCount();

    open->trigger();

    const QStringList prompted = Prompted().mid(prompts);
    // A new prompt means the open failed: it must be exactly the one error, and no program may
    // have started.
    if (!prompted.isEmpty()) {
        QCOMPARE(prompted, QStringList {QStringLiteral("error: ") + kOpenFailed});
        QCOMPARE(browser.StartCount(), starts);
        return;
    }
    QStringList programs;
    // Waits until one more start is recorded; the program at index `starts` is the one this open
    // started.
    browser.WaitForPrograms(starts + 1, programs);
    program = programs.value(starts);
}

} // namespace

class TestBrowsers : public QObject
{
    Q_OBJECT

private:
    // An empty folder, used as PATH for the whole run.
    QTemporaryDir m_noPrograms;
    // Made anew in init and destroyed in cleanup, so each test slot, and each data row, gets its
    // own window and work folder.
    std::unique_ptr<MainWindowFixture> m_fx;

    const WorkFolder& work() const { return m_fx->Work(); }
    QMenu* menu() const { return m_fx->Control<QMenu>("m_muiDefBrowser"); }
    QTreeView* list() const { return m_fx->List(); }

    // The window showing a root folder "web" with a sub-folder "sub" and one
    // item per address, titled "item1", "item2", ...
    void ShowWindow(const QStringList& addresses = {QStringLiteral("http://a.example/")})
    {
        // The sub-folder "sub" becomes row 0 of the list, so the items follow as rows 1 to n, and
        // its own item "inner" shows only after moving into it.
        auto* root = new URLFOLDER_T {"web", {new URLFOLDER_T {"sub", {}, {}}}, {}};
        for (int i = 0; i < addresses.size(); ++i)
            root->lstItems.push_back(
                new URLITEM_T {"item" + std::to_string(i + 1), ToAnsi(addresses[i]), std::string()});
        root->lstFolders.front()->lstItems.push_back(new URLITEM_T {"inner", "http://inner.example/", ""});
        m_fx->Open({root}, QStringLiteral("\\web"));
        // One row per address, plus the folder row.
        QCOMPARE(list()->model()->rowCount(), addresses.size() + 1);
    }

    // The same over the browser lines `lines`.
    void ShowBook(const QStringList& lines, const QStringList& addresses)
    {
        // The lines are written before the window shows, because the submenu is built from the
        // settings when the window shows.
        WriteBrowserLines(work(), lines);
        ShowWindow(addresses);
    }

    // The program an open starts now.
    QString OpenedProgram(const RecordingBrowser& browser) const
    {
        QString program;
        OpenFirstItem(m_fx->Window(), browser, program);
        return program;
    }

    void OpenDefinitions(const std::function<void(TfrmCusBrowser*)>& drive)
    {
        // After the dialog is driven and closed, the global frmCusBrowser must be null again.
        modal::Drive<TfrmCusBrowser>([this] { m_fx->Trigger("m_muiCusBrower"); }, drive);
        QVERIFY(!frmCusBrowser);
    }

private slots:
    void initTestCase()
    {
        // No desktop opener to find: a first run here registers no browser.
        QVERIFY(m_noPrograms.isValid());
        qputenv("PATH", m_noPrograms.path().toLocal8Bit());
    }

    void init() { m_fx = std::make_unique<MainWindowFixture>(); }

    void cleanup() { m_fx.reset(); }

    // ---- the submenu ----

    void layoutItemsServeUntilTheFirstShowing()
    {
        // Before the first showing, the submenu holds the two items laid out in the form, with the
        // first one checked. The two check actions move the mark between them. Showing the window
        // replaces both items with those from the settings, and opening an item then uses the
        // default from those settings.
        const RecordingBrowser browser;
        const QString chromium = browser.Install(browser.folder() + QStringLiteral("/chromium"));
        WriteBrowserLines(work(), {DefaultBrowserLine(QStringLiteral("Chromium"), chromium)});
        writeBook(work().dataFile(),
                  {{QStringLiteral("web"), {}, {QStringLiteral("item1|http://a.example/|")}}});
        // The window made, not yet shown.
        TfrmMain window;
        auto* browsers = modal::Child<QMenu>(&window, "m_muiDefBrowser");
        const QStringList ie {QStringLiteral("*Internet Explorer"), QStringLiteral("Mozilla Firefox")};
        QCOMPARE(MenuTexts(browsers), WithCustomize(ie));
        // Checking the second layout item unchecks the first, so the two act as one exclusive
        // choice.
        modal::Child<QAction>(&window, "m_muiCheckMF")->trigger();
        QCOMPARE(MenuTexts(browsers),
                 WithCustomize({QStringLiteral("Internet Explorer"), QStringLiteral("*Mozilla Firefox")}));
        modal::Child<QAction>(&window, "m_muiCheckIE")->trigger();
        QCOMPARE(MenuTexts(browsers), WithCustomize(ie));

        window.show();
        QCOMPARE(MenuTexts(browsers), WithCustomize({QStringLiteral("*Chromium")}));
        // Selecting "\web" in the tree fills the list, so OpenFirstItem can find "item1".
        SelectNode(modal::Child<QTreeView>(&window, "m_tvFolder"), QStringLiteral("\\web"));
        QString program;
        OpenFirstItem(&window, browser, program);
        QCOMPARE(program, chromium);
    }

    // Columns: the lines written, the Count stored, the items the submenu must show, and the
    // program an open must start (empty when the open must fail). "%1" stands for the folder of
    // the recording programs.
    void menuIsBuiltFromTheSettings_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("path");

        QTest::newRow("no definitions") << QStringList {} << 0 << QStringList {} << QString();
        QTest::newRow("first-run line") << QStringList {"Internet Explorer,\"%1/C:\\ie.exe\",Default"} << 1
                                        << QStringList {"*Internet Explorer"} << "%1/C:\\ie.exe";
        QTest::newRow("second of three") << QStringList {"A,\"%1/a\"", "B,\"%1/b\",Default", "C,\"%1/c\""}
                                         << 3 << QStringList {"A", "*B", "C"} << "%1/b";
        // When several lines carry the marker, the last of them is the default.
        QTest::newRow("last of two marked lines wins")
            << QStringList {"A,\"%1/a\",Default", "B,\"%1/b\",Default"} << 2 << QStringList {"A", "*B"}
            << "%1/b";
        QTest::newRow("path without quotes")
            << QStringList {"F,%1/f,Default"} << 1 << QStringList {"*F"} << "%1/f";
        QTest::newRow("path with a comma and quotes")
            << QStringList {"F,\"%1/o,p/\"\"q\"\"\",Default"} << 1 << QStringList {"*F"} << "%1/o,p/\"q\"";
        QTest::newRow("marker in another case")
            << QStringList {"F,\"%1/f\",default"} << 1 << QStringList {"F"} << QString();
        // A line without a path gives an item with no text, and so does a line number up to Count
        // that is missing.
        QTest::newRow("line without a path and missing lines")
            << QStringList {"Broken", "G,\"%1/g\",Default"} << 3 << QStringList {"", "*G", ""} << "%1/g";
        // Only the first Count lines are read, so the marked second line is ignored and no default
        // is left.
        QTest::newRow("only lines up to Count")
            << QStringList {"A,\"%1/a\"", "B,\"%1/b\",Default"} << 1 << QStringList {"A"} << QString();
    }

    void menuIsBuiltFromTheSettings()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, count);
        QFETCH(QStringList, items);
        QFETCH(QString, path);

        const RecordingBrowser browser;
        InstallTablePrograms(browser);
        // The Count written here is the row's count, not the number of lines.
        WriteBrowserLines(work(), Resolved(lines, browser), count);
        ShowWindow();
        QCOMPARE(MenuTexts(menu()), WithCustomize(items));
        // An empty expected path matches the empty result of an open that reported its failure.
        QCOMPARE(OpenedProgram(browser), Resolved(path, browser));
        // Items are numbered by their line; an empty one does nothing.
        const QList<QAction*> actions = menu()->actions();
        // Every browser item is checkable. Only an item with text carries data, and that data is
        // its 1-based line number.
        for (int i = 0; i < items.size(); ++i) {
            QVERIFY(actions[i]->isCheckable());
            QCOMPARE(actions[i]->data().isValid(), !items[i].isEmpty());
            if (!items[i].isEmpty())
                QCOMPARE(actions[i]->data().toInt(), i + 1);
        }
        // The Customize item is the submenu's last action.
        QCOMPARE(m_fx->Action("m_muiCusBrower"), actions.last());
    }

    void menuIsRebuiltAtEveryShowing()
    {
        const RecordingBrowser browser;
        InstallTablePrograms(browser);
        WriteBrowserLines(work(), Resolved(QStringList {QStringLiteral("A,\"%1/a\",Default")}, browser));
        ShowWindow();
        // Hiding and showing again rebuilds the submenu, so the lines written while the window was
        // hidden take effect.
        m_fx->Window()->hide();
        WriteBrowserLines(
            work(),
            Resolved(QStringList {QStringLiteral("A,\"%1/a\""), QStringLiteral("B,\"%1/b\",Default")},
                     browser));
        m_fx->Window()->show();
        QCOMPARE(MenuTexts(menu()), WithCustomize({QStringLiteral("A"), QStringLiteral("*B")}));
        QCOMPARE(OpenedProgram(browser), browser.folder() + QStringLiteral("/b"));
    }

    // pick is the 0-based index of the submenu item to trigger; written holds the lines expected
    // in the file afterwards.
    void pickingABrowserRewritesEveryLine_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("path");

        QTest::newRow("second of three")
            << QStringList {"A,\"%1/a\",Default", "B,\"%1/b\"", "C,\"%1/c\""} << 1
            << QStringList {"A,\"%1/a\"", "B,\"%1/b\",Default", "C,\"%1/c\""} << "%1/b";
        // Each line is written back in the program's own form: the path quoted, and any fields
        // after the marker dropped.
        QTest::newRow("quotes added, further fields dropped")
            << QStringList {"A,%1/a", "B,\"%1/b\",Default,more"} << 0
            << QStringList {"A,\"%1/a\",Default", "B,\"%1/b\""} << "%1/a";
        QTest::newRow("picking the default again")
            << QStringList {"A,\"%1/a\",Default"} << 0 << QStringList {"A,\"%1/a\",Default"} << "%1/a";
        // A line without a path is written back unchanged and keeps its number.
        QTest::newRow("a line without a path is kept")
            << QStringList {"Broken", "B,\"%1/b\""} << 1 << QStringList {"Broken", "B,\"%1/b\",Default"}
            << "%1/b";
        QTest::newRow("path with a comma and quotes")
            << QStringList {"A,\"%1/a\",Default", "F,\"%1/o,p/\"\"q\"\"\""} << 1
            << QStringList {"A,\"%1/a\"", "F,\"%1/o,p/\"\"q\"\"\",Default"} << "%1/o,p/\"q\"";
        QTest::newRow("name with blanks kept")
            << QStringList {"  A b ,\"%1/a\""} << 0 << QStringList {"  A b ,\"%1/a\",Default"} << "%1/a";
    }

    void pickingABrowserRewritesEveryLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, pick);
        QFETCH(QStringList, written);
        QFETCH(QString, path);

        const RecordingBrowser browser;
        InstallTablePrograms(browser);
        WriteBrowserLines(work(), Resolved(lines, browser));
        ShowWindow();
        // Triggering one item rewrites every line, moving the marker to the picked line.
        menu()->actions().at(pick)->trigger();
        QCOMPARE(ReadLines(work(), int(lines.size())), Resolved(written, browser));
        // The Count stays equal to the number of lines.
        QCOMPARE(work().setting(kBrowser, QStringLiteral("Count")), QString::number(lines.size()));
        // Afterwards only the picked item is checked.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(menu()->actions().at(i)->isChecked(), i == pick);
        QCOMPARE(OpenedProgram(browser), Resolved(path, browser));
    }

    // ---- opening items ----

    void openingPassesTheAddressAsOneArgument_data()
    {
        // Each row is an item address that must reach the browser as exactly one argument,
        // unchanged.
        QTest::addColumn<QString>("address");

        QTest::newRow("plain") << "http://a.example/";
        QTest::newRow("blanks") << "http://a.example/a b  c ";
        QTest::newRow("tab") << "http://a.example/a\tb";
        QTest::newRow("quotes") << "http://a.example/?q=\"x y\"&r='z'";
        QTest::newRow("backslashes before a quote") << "http://a.example/\\\"\\\\\" end\\";
        // Each "%1" becomes the marker path; the marker file can only appear if some shell ran the
        // commands in the address.
        QTest::newRow("shell syntax") << "http://a.example/;touch %1;$(touch %1)`touch %1`|&>x *";
        QTest::newRow("variables and globs") << "$HOME ${PATH} ~ * ?";
        QTest::newRow("not ASCII") << "http://例え.jp/ä?ö=ü";
        // Even an empty address is passed, as one empty argument.
        QTest::newRow("empty") << "";
    }

    void openingPassesTheAddressAsOneArgument()
    {
        QFETCH(QString, address);

        RecordingBrowser browser;
        const QString marker = browser.folder() + QStringLiteral("/PWNED");
        address.replace(QStringLiteral("%1"), marker);
        ShowBook({DefaultBrowserLine(QStringLiteral("Rec"), browser.program())}, {address});
        QCOMPARE(MenuTexts(menu()), WithCustomize({QStringLiteral("*Rec")}));
        // Row 1 is "item1", since row 0 is the folder "sub".
        SelectOnlyRow(list(), 1);
        m_fx->Trigger("m_pmuiOpen");

        QList<QStringList> starts;
        // Each start is recorded as its list of arguments, without the program.
        browser.WaitForStarts(1, starts);
        QCOMPARE(starts, QList<QStringList> {{address}});
        QStringList programs;
        browser.WaitForPrograms(1, programs);
        QCOMPARE(programs, QStringList {browser.program()});
        // No marker file means no shell expanded the address.
        QVERIFY(!QFileInfo::exists(marker));
        QCOMPARE(Prompted(), QStringList {});
    }

    // The addresses sort the other way round from their rows, so the start order shows list order
    // rather than address order.
    void openingSeveralRowsStartsOneBrowserPerItemInListOrder()
    {
        RecordingBrowser browser;
        // Addresses that sort the other way round than their rows.
        ShowBook({DefaultBrowserLine(QStringLiteral("Rec"), browser.program())},
                 {QStringLiteral("http://4.example/"), QStringLiteral("http://3 .example/"),
                  QStringLiteral("http://2.example/"), QStringLiteral("http://1.example/")});
        // The folder row "sub" and items 1, 2 and 4.
        SelectOnlyRow(list(), 0);
        // The rows are selected out of order (1, 4, 2), and the folder row starts nothing, so the
        // expected starts follow rows 1, 2 and 4.
        support::SelectRow(list(), 1);
        support::SelectRow(list(), 4);
        support::SelectRow(list(), 2);
        m_fx->Trigger("m_pmuiOpen");

        QList<QStringList> starts;
        browser.WaitForStarts(3, starts);
        QCOMPARE(starts,
                 (QList<QStringList> {{"http://4.example/"}, {"http://3 .example/"}, {"http://1.example/"}}));
        QCOMPARE(Prompted(), QStringList {});
    }

    // program names the browser line's path, with placeholders in angle brackets filled in by the
    // test; rows is how many item rows get selected.
    void failedStartsShowTheirError_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("rows");

        QTest::newRow("program missing") << "/nonexistent/browser"
                                         << "http://a.example/" << 1;
        QTest::newRow("no default browser") << ""
                                            << "http://a.example/" << 1;
        QTest::newRow("not executable") << "<plain file>"
                                        << "http://a.example/" << 1;
        QTest::newRow("a folder") << "<folder>"
                                  << "http://a.example/" << 1;
        // A working browser, yet the address begins with "-", so the open is refused.
        QTest::newRow("address read as an option") << "<browser>"
                                                   << "--new-window" << 1;
        QTest::newRow("each row its own error") << "/nonexistent/browser"
                                                << "http://a.example/" << 2;
    }

    void failedStartsShowTheirError()
    {
        QFETCH(QString, program);
        QFETCH(QString, address);
        QFETCH(int, rows);

        RecordingBrowser browser;
        // A plain file with no execute permission, used by the "not executable" row.
        const QString plainFile = browser.folder() + QStringLiteral("/page.html");
        QFile file(plainFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html></html>\n");
        file.close();
        if (program == QStringLiteral("<plain file>"))
            program = plainFile;
        else if (program == QStringLiteral("<folder>"))
            program = browser.folder();
        else if (program == QStringLiteral("<browser>"))
            program = browser.program();

        // An empty program writes no definition at all, so there is no default browser.
        const QStringList lines = program.isEmpty()
            ? QStringList {}
            : QStringList {DefaultBrowserLine(QStringLiteral("B"), program)};
        // Two items with the same address, so a second row exists for the "each row" case.
        ShowBook(lines, {address, address});
        SelectOnlyRow(list(), 1);
        if (rows == 2)
            support::SelectRow(list(), 2);
        // The status of the selection, which no open changes.
        const QString before = m_fx->Status();
        QVERIFY(!before.isEmpty());
        m_fx->Trigger("m_pmuiOpen");
        // One error per selected row, no more.
        QCOMPARE(Prompted(), QStringList(rows, QStringLiteral("error: ") + kOpenFailed));
        // Every error box opens over the main window.
        for (const Prompts::Record& record : Prompts::Recorded())
            QCOMPARE(record.owner.data(), m_fx->Window());
        // A refused address says why in the status bar.
        QCOMPARE(m_fx->Status(),
                 address.startsWith(u'-')
                     ? QStringLiteral("Not opened: an address that begins with \"-\" would be taken by the "
                                      "browser for an option.")
                     : before);
    }

    void doubleClickOpensAFolderOrAnItem()
    {
        RecordingBrowser browser;
        ShowBook({DefaultBrowserLine(QStringLiteral("Rec"), browser.program())},
                 {QStringLiteral("http://a b.example/")});
        // A single click first selects the row under the point, then the double click acts on it.
        auto doubleClick = [this](int index) {
            const QPoint at = list()->visualRect(list()->model()->index(index, 0)).center();
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        };

        doubleClick(1);
        QList<QStringList> starts;
        browser.WaitForStarts(1, starts);
        QCOMPARE(starts, QList<QStringList> {{"http://a b.example/"}});

        // The folder row "sub": the tree selects it and the list shows it.
        doubleClick(0);
        const QModelIndex node = m_fx->Tree()->currentIndex();
        QVERIFY(node.isValid());
        QCOMPARE(node.data().toString(), QStringLiteral("sub"));
        QCOMPARE(node.parent(), support::TopNode(m_fx->Tree(), 0));
        QCOMPARE(list()->model()->rowCount(), 1);
        QCOMPARE(support::CellText(list(), 0), QStringLiteral("inner"));
        // No further start: opening a folder starts no browser.
        browser.WaitForStarts(1, starts);
        QCOMPARE(Prompted(), QStringList {});
    }

    // The clipboard holds "before" whenever nothing may be copied.
    void copyAddressTakesTheFirstSelectedItem_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("clipboard");

        // Rows: 0 the folder "sub", 1 and 2 the items.
        QTest::newRow("one item") << QList<int> {1} << "http://x.example/a b?\"q\"";
        // Selecting rows 2 and then 1 copies row 1: the first selected item in list order, not in
        // selection order.
        QTest::newRow("two items: the first") << QList<int> {2, 1} << "http://x.example/a b?\"q\"";
        QTest::newRow("folder row") << QList<int> {0} << "before";
        // When the first selected row is the folder, nothing is copied, even though an item is
        // also selected.
        QTest::newRow("folder row first") << QList<int> {0, 2} << "before";
        QTest::newRow("nothing selected") << QList<int> {} << "before";
    }

    void copyAddressTakesTheFirstSelectedItem()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QString, clipboard);

        ShowBook({}, {QStringLiteral("http://x.example/a b?\"q\""), QStringLiteral("http://y.example/")});
        // A known text, so an unchanged clipboard can be told apart.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        list()->clearSelection();
        for (const int index : selected)
            support::SelectRow(list(), index);
        m_fx->Trigger("m_pmuiCpAddr");
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
    }

    // ---- the definitions dialog ----

    void definitionsDialogShowsTheLinesAndCancelWritesNothing()
    {
        // An unquoted path, a line without a path, and a path holding a comma and doubled quotes.
        const QStringList lines {QStringLiteral("A,/a"), QStringLiteral("Broken"),
                                 QStringLiteral("B,\"/o,p/\"\"q\"\"\",Default")};
        WriteBrowserLines(work(), lines);
        ShowWindow();
        const QByteArray before = fileBytes(work().iniFile());

        // Cancel first, then OK, on the same settings.
        for (const bool ok : {false, true}) {
            OpenDefinitions([this, ok](TfrmCusBrowser* dialog) {
                QCOMPARE(frmCusBrowser, dialog);
                QCOMPARE(dialog->parentWidget(), m_fx->Window());
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Browser Definition"));
                const QTreeWidgetItem* header = dialog->m_lvBrowser->headerItem();
                QCOMPARE((QStringList {header->text(0), header->text(1), header->text(2)}),
                         (QStringList {"Name", "Path", "Is Default"}));
                QCOMPARE(dialog->m_lvBrowser->columnWidth(1), 260);
                // The dialog shows paths in their quoted form, and the line without a path as a
                // row of empty cells.
                QCOMPARE(Rows(dialog->m_lvBrowser),
                         (QList<QStringList> {
                             {"A", "\"/a\"", ""}, {"", "", ""}, {"B", "\"/o,p/\"\"q\"\"\"", "Default"}}));
                QCOMPARE(dialog->m_btnAdd->text(), QStringLiteral("+"));
                QCOMPARE(dialog->m_btnRemove->text(), QStringLiteral("-"));
                QCOMPARE(dialog->m_edtEdit->text(), QStringLiteral("Edit..."));
                if (ok)
                    QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                else
                    QTest::mouseClick(dialog->m_btnCancel, Qt::LeftButton);
                // Either button closes the dialog.
                QVERIFY(!dialog->isVisible());
            });
        }
        // OK writes the lines in the program's form; a line without a path
        // stays as it was.
        QCOMPARE(ReadLines(work(), 3), (QStringList {"A,\"/a\"", "Broken", "B,\"/o,p/\"\"q\"\"\",Default"}));
        const QByteArray after = fileBytes(work().iniFile());
        // With the one rewritten line taken out of both, the rest of the file must match byte for
        // byte: Cancel wrote nothing, and OK changed only line A.
        QCOMPARE(QString::fromUtf8(after).remove(QStringLiteral("A,\"/a\"")),
                 QString::fromUtf8(before).remove(QStringLiteral("A,/a")));
    }

    void addedDefaultBrowserBecomesTheOnlyDefault()
    {
        WriteBrowserLines(work(), {QStringLiteral("A,\"/a\",Default"), QStringLiteral("B,\"/b\"")});
        ShowWindow();
        const RecordingBrowser browser;
        // A path with a comma, a quote, blanks and shell syntax, so the written line and the start
        // must keep it whole.
        const QString program
            = browser.Install(browser.folder() + QStringLiteral("/opt/new, \"x\"/run $(y)"));

        OpenDefinitions([&](TfrmCusBrowser* dialog) {
            // WhenShown drives the add dialog as soon as the Add button opens it; Driven tells
            // whether that happened, and Failure tells what went wrong inside it.
            modal::WhenShown<TfrmAddBrowser> added([&](TfrmAddBrowser* add) {
                QCOMPARE(frmAddBrowser, add);
                QCOMPARE(add->parentWidget(), dialog);
                QCOMPARE(add->windowTitle(), QStringLiteral("Add Browser"));
                QCOMPARE(add->Label1->text(), QStringLiteral("Name:"));
                QCOMPARE(add->Label2->text(), QStringLiteral("Program:"));
                QCOMPARE(add->m_btnPath->text(), QStringLiteral("Browser..."));
                QCOMPARE(add->m_cbDefault->text(), QStringLiteral("Default"));
                QVERIFY(!add->m_cbDefault->isChecked());
                QVERIFY(add->m_edtPath->isReadOnly());
                FillAddDialog(add, QStringLiteral("  New one"), program, true);
                // The read-only path field shows the picked program in its quoted form.
                QCOMPARE(add->m_edtPath->text(), QuotedPath(program));
                QVERIFY(!add->isVisible());
            });
            QTest::mouseClick(dialog->m_btnAdd, Qt::LeftButton);
            QVERIFY2(added.Driven(), added.Failure());
            QVERIFY(!frmAddBrowser);
            // The new row goes last and takes the mark, and the old default row loses it.
            QCOMPARE(Rows(dialog->m_lvBrowser),
                     (QList<QStringList> {{"A", "\"/a\"", ""},
                                          {"B", "\"/b\"", ""},
                                          {"  New one", QuotedPath(program), "Default"}}));
            QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
        });

        QCOMPARE(work().setting(kBrowser, QStringLiteral("Count")), QStringLiteral("3"));
        QCOMPARE(
            ReadLines(work(), 3),
            (QStringList {"A,\"/a\"", "B,\"/b\"", DefaultBrowserLine(QStringLiteral("  New one"), program)}));
        QCOMPARE(MenuTexts(menu()),
                 WithCustomize({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("*  New one")}));
        QCOMPARE(OpenedProgram(browser), program);
        // The file picker is the only prompt shown.
        QCOMPARE(Prompted(), QStringList {QStringLiteral("dialog: ")});
    }

    void addDialogRefusesABlankNameOrProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("empty name") << ""
                                    << "/p" << false;
        // A name of blanks and control characters counts as empty.
        QTest::newRow("name of blanks and controls") << " \t\x01 "
                                                     << "/p" << false;
        QTest::newRow("no program") << "N"
                                    << "" << false;
        QTest::newRow("neither") << ""
                                 << "" << false;
        // A name with blanks around it is accepted, and the row keeps it untrimmed.
        QTest::newRow("name with blanks around") << "  N \t"
                                                 << "/p" << true;
    }

    void addDialogRefusesABlankNameOrProgram()
    {
        QFETCH(QString, name);
        QFETCH(QString, program);
        QFETCH(bool, accepted);

        ShowWindow();
        OpenDefinitions([&](TfrmCusBrowser* dialog) {
            modal::WhenShown<TfrmAddBrowser> added([&](TfrmAddBrowser* add) {
                FillAddDialog(add, name, program, false);
                // A refused entry keeps the dialog open, and its warning opens over the add
                // dialog.
                QCOMPARE(add->isVisible(), !accepted);
                for (const Prompts::Record& record : Prompts::Recorded())
                    QCOMPARE(record.owner.data(), add);
            });
            QTest::mouseClick(dialog->m_btnAdd, Qt::LeftButton);
            QVERIFY2(added.Driven(), added.Failure());
            // An accepted row shows the path in quotes and an empty default cell.
            const QList<QStringList> rows = accepted
                ? QList<QStringList> {{name, QLatin1Char('"') + program + QLatin1Char('"'), ""}}
                : QList<QStringList> {};
            QCOMPARE(Rows(dialog->m_lvBrowser), rows);
        });
        QStringList prompted;
        // The picker is opened only when a program is given.
        if (!program.isEmpty())
            prompted << QStringLiteral("dialog: ");
        if (!accepted)
            prompted << QStringLiteral("warning: Please input name and program path !");
        QCOMPARE(Prompted(), prompted);
    }

    void browserButtonCancelledKeepsThePath()
    {
        WriteBrowserLines(work(), {QStringLiteral("A,\"/a\",Default")});
        ShowWindow();
        OpenDefinitions([](TfrmCusBrowser* dialog) {
            SelectOnlyRow(dialog->m_lvBrowser, 0);
            modal::WhenShown<TfrmAddBrowser> edited([](TfrmAddBrowser* edit) {
                // A null path answers the picker as cancelled.
                Prompts::QueuePath(QString());
                QTest::mouseClick(edit->m_btnPath, Qt::LeftButton);
                // The cancelled picker leaves the row's quoted path in place.
                QCOMPARE(edit->m_edtPath->text(), QStringLiteral("\"/a\""));
            });
            QTest::mouseClick(dialog->m_edtEdit, Qt::LeftButton);
            QVERIFY2(edited.Driven(), edited.Failure());
        });
    }

    void editingMovesTheDefaultMarkButNeverRemovesIt()
    {
        const RecordingBrowser browser;
        const QString b2 = browser.Install(browser.folder() + QStringLiteral("/b2"));
        WriteBrowserLines(work(), {QStringLiteral("A,\"/a\",Default"), QStringLiteral("B,\"/b\"")});
        ShowWindow();
        OpenDefinitions([&b2](TfrmCusBrowser* dialog) {
            // The default row: its box ticked and locked.
            SelectOnlyRow(dialog->m_lvBrowser, 0);
            modal::WhenShown<TfrmAddBrowser> edited([](TfrmAddBrowser* edit) {
                QCOMPARE(edit->windowTitle(), QStringLiteral("Browser Property"));
                QCOMPARE(edit->m_edtName->text(), QStringLiteral("A"));
                QCOMPARE(edit->m_edtPath->text(), QStringLiteral("\"/a\""));
                QVERIFY(edit->m_cbDefault->isChecked());
                // The default row's box is ticked and disabled, so editing cannot take the mark
                // away.
                QVERIFY(!edit->m_cbDefault->isEnabled());
                // A leading blank in the new name is kept as typed.
                edit->m_edtName->setText(QStringLiteral(" A2"));
                QTest::mouseClick(edit->m_btnOK, Qt::LeftButton);
            });
            QTest::mouseClick(dialog->m_edtEdit, Qt::LeftButton);
            QVERIFY2(edited.Driven(), edited.Failure());
            QCOMPARE(Rows(dialog->m_lvBrowser),
                     (QList<QStringList> {{" A2", "\"/a\"", "Default"}, {"B", "\"/b\"", ""}}));

            // Another row, ticked: the mark moves to it.
            SelectOnlyRow(dialog->m_lvBrowser, 1);
            modal::WhenShown<TfrmAddBrowser> editedAgain([&b2](TfrmAddBrowser* edit) {
                QVERIFY(!edit->m_cbDefault->isChecked());
                QVERIFY(edit->m_cbDefault->isEnabled());
                // Ticking the box on another row moves the mark to that row and clears it on the
                // old one.
                FillAddDialog(edit, QStringLiteral("B"), b2, true);
            });
            QTest::mouseClick(dialog->m_edtEdit, Qt::LeftButton);
            QVERIFY2(editedAgain.Driven(), editedAgain.Failure());
            QCOMPARE(Rows(dialog->m_lvBrowser),
                     (QList<QStringList> {{" A2", "\"/a\"", ""}, {"B", QuotedPath(b2), "Default"}}));
            QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
        });
        QCOMPARE(ReadLines(work(), 2),
                 (QStringList {" A2,\"/a\"", DefaultBrowserLine(QStringLiteral("B"), b2)}));
        QCOMPARE(MenuTexts(menu()), WithCustomize({QStringLiteral(" A2"), QStringLiteral("*B")}));
        QCOMPARE(OpenedProgram(browser), b2);
    }

    void removingAsksAndKeepsTheDefaultRow()
    {
        WriteBrowserLines(
            work(),
            {QStringLiteral("A,\"/a\",Default"), QStringLiteral("B,\"/b\""), QStringLiteral("C,\"/c\"")});
        ShowWindow();
        OpenDefinitions([](TfrmCusBrowser* dialog) {
            // With nothing selected, Remove does nothing and shows no prompt.
            SelectOnlyRow(dialog->m_lvBrowser, -1);
            QTest::mouseClick(dialog->m_btnRemove, Qt::LeftButton);
            // The default row is refused with an information box.
            SelectOnlyRow(dialog->m_lvBrowser, 0);
            QTest::mouseClick(dialog->m_btnRemove, Qt::LeftButton);
            SelectOnlyRow(dialog->m_lvBrowser, 1);
            // The queued No answers the question, so the row stays.
            Prompts::QueueAnswer(MsgResult::No);
            QTest::mouseClick(dialog->m_btnRemove, Qt::LeftButton);
            QCOMPARE(dialog->m_lvBrowser->topLevelItemCount(), 3);
            // The queued Yes removes B, the selected second row.
            Prompts::QueueAnswer(MsgResult::Yes);
            QTest::mouseClick(dialog->m_btnRemove, Qt::LeftButton);
            QCOMPARE(Rows(dialog->m_lvBrowser),
                     (QList<QStringList> {{"A", "\"/a\"", "Default"}, {"C", "\"/c\"", ""}}));
            // Each box opens above the dialog.
            for (const Prompts::Record& record : Prompts::Recorded())
                QCOMPARE(record.owner.data(), dialog);
            QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
        });
        QCOMPARE(Prompted(),
                 (QStringList {"information: This is default browser, can not be delete.",
                               "warning?: Are you sure to delete this item ?",
                               "warning?: Are you sure to delete this item ?"}));
        // The line of the old highest number stays, beyond Count.
        QCOMPARE(work().setting(kBrowser, QStringLiteral("Count")), QStringLiteral("2"));
        // Only the lines up to the new Count are rewritten, so the old Browser3 keeps its copy of
        // C.
        QCOMPARE(ReadLines(work(), 3), (QStringList {"A,\"/a\",Default", "C,\"/c\"", "C,\"/c\""}));
        QCOMPARE(MenuTexts(menu()), WithCustomize({QStringLiteral("*A"), QStringLiteral("C")}));
    }
};

QTEST_MAIN(TestBrowsers)
#include "tst_browsers.moc"
