// The Default Browser submenu, the browser definition dialogs, opening URL
// items in the default browser and copying their addresses, driven through
// the main window. A small script stands in for the browser and records the
// arguments of every start.

#include "common/ModalDriver.h"
#include "gui/dialogs/browser/AddBrowserFrm.h"
#include "gui/dialogs/browser/CusBrowserFrm.h"
#include "common/MainWindowSupport.h"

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

using namespace support;

namespace {

const QString kBrowser = QStringLiteral("BROWSER");
const QString kOpenFailed = QStringLiteral("Open browser failed.");

// The submenu as shown: "-" for a separator, "*" before the checked item.
QStringList MenuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("-");
        else
            texts << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
    }
    return texts;
}

QStringList WithCustomize(QStringList items)
{
    return items << QStringLiteral("-") << QStringLiteral("Customize...");
}

// Count and the lines Browser1... of a settings file.
void WriteLines(const WorkFolder& work, const QStringList& lines, int count = -1)
{
    TIniFile ini(work.iniFile());
    ini.WriteInteger(kBrowser, QStringLiteral("Count"), count < 0 ? int(lines.size()) : count);
    for (int i = 0; i < lines.size(); ++i)
        ini.WriteString(kBrowser, QStringLiteral("Browser%1").arg(i + 1), lines[i]);
}

QStringList ReadLines(const WorkFolder& work, int count)
{
    const TIniFile ini(work.iniFile());
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << ini.ReadString(kBrowser, QStringLiteral("Browser%1").arg(i), QStringLiteral("<missing>"));
    return lines;
}

// A settings line for `path`, its quotes doubled inside the quoted field.
QString DefaultLine(const QString& name, const QString& path)
{
    QString quoted = path;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("%1,\"%2\",Default").arg(name, quoted);
}

// Every prompt shown so far, as "kind: text".
QStringList Prompted()
{
    QStringList prompted;
    for (const Prompts::Record& record : Prompts::Recorded()) {
        QString kind;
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
        Prompts::QueuePath(program);
        QTest::mouseClick(dialog->m_btnPath, Qt::LeftButton);
    }
    dialog->m_cbDefault->setChecked(isDefault);
    QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
}

} // namespace

// A stand-in browser: a shell script that writes the arguments of each start
// into a file of its own, whole once complete.
class RecordingBrowser
{
public:
    // The script lies in a folder whose name holds blanks, a comma, quotes and
    // shell syntax: the program path must be used as one path, never parsed.
    RecordingBrowser()
    {
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("calls"));
        const QString folder = QStringLiteral("my browser, \"nightly\" $(x)");
        root.mkpath(folder);
        m_program = root.filePath(folder + QStringLiteral("/browser"));
        QFile script(m_program);
        if (!script.open(QIODevice::WriteOnly))
            qFatal("cannot write the recording browser");
        // Written under another name first, so a call file is always whole.
        script.write("#!/bin/sh\n"
                     "PATH=/usr/bin:/bin\n"
                     "calls='"
                     + callsFolder().toLocal8Bit()
                     + "'\n"
                       "{ printf '%s\\0' \"$#\"; printf '%s\\0' \"$@\"; } > \"$calls/partial-$$\"\n"
                       "mv \"$calls/partial-$$\" \"$calls/call-$$\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString program() const { return m_program; }
    QString folder() const { return m_dir.path(); }

    // Waits until `count` starts have been recorded; the arguments of each,
    // in the order the program started them. Detached programs run and finish
    // in any order, but each got its process id when it was started, and the
    // system hands out ids in rising order (a wrap past the highest id aside).
    void WaitForStarts(int count, QList<QStringList>& starts) const
    {
        QDir calls(callsFolder());
        QTRY_COMPARE_WITH_TIMEOUT(calls.entryList({QStringLiteral("call-*")}, QDir::Files).size(), count,
                                  60000);
        QList<std::pair<qint64, QStringList>> byId;
        for (const QString& name : calls.entryList({QStringLiteral("call-*")}, QDir::Files)) {
            QList<QByteArray> fields = fileBytes(calls.filePath(name)).split('\0');
            const int argc = fields.takeFirst().toInt();
            QStringList arguments;
            for (int i = 0; i < argc; ++i)
                arguments << QString::fromLocal8Bit(fields.value(i));
            byId.append({name.mid(int(qstrlen("call-"))).toLongLong(), arguments});
        }
        std::sort(byId.begin(), byId.end());
        if (byId.size() > 1 && byId.constLast().first - byId.constFirst().first > MaxProcessId() / 2) {
            // The ids wrapped: the low ones came last.
            for (auto& [id, arguments] : byId) {
                if (id < MaxProcessId() / 2)
                    id += MaxProcessId();
            }
            std::sort(byId.begin(), byId.end());
        }
        starts.clear();
        for (const auto& [id, arguments] : byId)
            starts << arguments;
    }

private:
    QString callsFolder() const { return m_dir.path() + QStringLiteral("/calls"); }

    static qint64 MaxProcessId()
    {
        const qint64 max = fileBytes(QStringLiteral("/proc/sys/kernel/pid_max")).trimmed().toLongLong();
        return max > 0 ? max : 4194304;
    }

    QTemporaryDir m_dir;
    QString m_program;
};

class TestBrowsers : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_noPrograms;
    std::unique_ptr<WorkFolder> m_work;
    std::unique_ptr<TfrmMain> m_frm;

    QMenu* menu() const { return m_frm->m_muiDefBrowser; }
    QTreeView* list() const { return m_frm->m_lvURL; }

    void ShowWindow()
    {
        m_frm = std::make_unique<TfrmMain>();
        QVERIFY(m_frm->ShowMainForm());
        m_frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
    }

    // The window over `lines`, showing a root folder "web" with a sub-folder
    // "sub" and one item per address, titled "item1", "item2", ...
    void ShowBook(const QStringList& lines, const QStringList& addresses)
    {
        WriteLines(*m_work, lines);
        ShowWindow();
        auto* root = new URLFOLDER_T {"web", {new URLFOLDER_T {"sub", {}, {}}}, {}};
        for (int i = 0; i < addresses.size(); ++i)
            root->lstItems.push_back(
                new URLITEM_T {"item" + std::to_string(i + 1), ToAnsi(addresses[i]), std::string()});
        root->lstFolders.front()->lstItems.push_back(new URLITEM_T {"inner", "http://inner.example/", ""});
        m_frm->m_book.lstFolders.push_back(root);
        m_frm->BuildFolderTree();
        m_frm->m_tvFolder->setCurrentIndex(support::TopNode(m_frm->m_tvFolder, 0));
        QCOMPARE(list()->model()->rowCount(), addresses.size() + 1);
    }

    void OpenDefinitions(const std::function<void(TfrmCusBrowser*)>& drive)
    {
        modal::Drive<TfrmCusBrowser>([this] { m_frm->m_muiCusBrower->trigger(); }, drive);
        QVERIFY(!frmCusBrowser);
    }

private slots:
    void initTestCase()
    {
        Prompts::StartScript();
        // No desktop opener to find: a first run here registers no browser.
        QVERIFY(m_noPrograms.isValid());
        qputenv("PATH", m_noPrograms.path().toLocal8Bit());
    }

    void init()
    {
        m_work = std::make_unique<WorkFolder>();
        Prompts::ClearRecorded();
    }

    void cleanup()
    {
        m_frm.reset();
        m_work.reset();
    }

    // ---- the submenu ----

    void layoutItemsServeUntilTheFirstShowing()
    {
        WriteLines(*m_work, {QStringLiteral("Chromium,\"/usr/bin/chromium\",Default")});
        m_frm = std::make_unique<TfrmMain>();
        const QStringList ie {QStringLiteral("*Internet Explorer"), QStringLiteral("Mozilla Firefox")};
        QCOMPARE(MenuTexts(menu()), WithCustomize(ie));
        m_frm->m_muiCheckMF->trigger();
        QCOMPARE(MenuTexts(menu()),
                 WithCustomize({QStringLiteral("Internet Explorer"), QStringLiteral("*Mozilla Firefox")}));
        m_frm->m_muiCheckIE->trigger();
        QCOMPARE(MenuTexts(menu()), WithCustomize(ie));

        m_frm->show();
        QCOMPARE(MenuTexts(menu()), WithCustomize({QStringLiteral("*Chromium")}));
        QCOMPARE(m_frm->m_strBrowserPath, QStringLiteral("/usr/bin/chromium"));
    }

    void menuIsBuiltFromTheSettings_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("path");

        QTest::newRow("no definitions") << QStringList {} << 0 << QStringList {} << QString();
        QTest::newRow("first-run line") << QStringList {"Internet Explorer,\"C:\\ie.exe\",Default"} << 1
                                        << QStringList {"*Internet Explorer"} << "C:\\ie.exe";
        QTest::newRow("second of three") << QStringList {"A,\"/a\"", "B,\"/b\",Default", "C,\"/c\""} << 3
                                         << QStringList {"A", "*B", "C"} << "/b";
        QTest::newRow("last of two marked lines wins")
            << QStringList {"A,\"/a\",Default", "B,\"/b\",Default"} << 2 << QStringList {"A", "*B"} << "/b";
        QTest::newRow("path without quotes")
            << QStringList {"F,/usr/bin/f,Default"} << 1 << QStringList {"*F"} << "/usr/bin/f";
        QTest::newRow("path with a comma and quotes")
            << QStringList {"F,\"/o,p/\"\"q\"\"\",Default"} << 1 << QStringList {"*F"} << "/o,p/\"q\"";
        QTest::newRow("marker in another case")
            << QStringList {"F,\"/f\",default"} << 1 << QStringList {"F"} << QString();
        QTest::newRow("line without a path and missing lines")
            << QStringList {"Broken", "G,\"/g\",Default"} << 3 << QStringList {"", "*G", ""} << "/g";
        QTest::newRow("only lines up to Count")
            << QStringList {"A,\"/a\"", "B,\"/b\",Default"} << 1 << QStringList {"A"} << QString();
    }

    void menuIsBuiltFromTheSettings()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, count);
        QFETCH(QStringList, items);
        QFETCH(QString, path);

        WriteLines(*m_work, lines, count);
        ShowWindow();
        QCOMPARE(MenuTexts(menu()), WithCustomize(items));
        QCOMPARE(m_frm->m_strBrowserPath, path);
        // Items are numbered by their line; an empty one does nothing.
        const QList<QAction*> actions = menu()->actions();
        for (int i = 0; i < items.size(); ++i) {
            QVERIFY(actions[i]->isCheckable());
            QCOMPARE(actions[i]->data().isValid(), !items[i].isEmpty());
            if (!items[i].isEmpty())
                QCOMPARE(actions[i]->data().toInt(), i + 1);
        }
        QCOMPARE(m_frm->m_muiCusBrower, actions.last());
    }

    void menuIsRebuiltAtEveryShowing()
    {
        WriteLines(*m_work, {QStringLiteral("A,\"/a\",Default")});
        ShowWindow();
        m_frm->hide();
        WriteLines(*m_work, {QStringLiteral("A,\"/a\""), QStringLiteral("B,\"/b\",Default")});
        m_frm->show();
        QCOMPARE(MenuTexts(menu()), WithCustomize({QStringLiteral("A"), QStringLiteral("*B")}));
        QCOMPARE(m_frm->m_strBrowserPath, QStringLiteral("/b"));
    }

    void pickingABrowserRewritesEveryLine_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("path");

        QTest::newRow("second of three") << QStringList {"A,\"/a\",Default", "B,\"/b\"", "C,\"/c\""} << 1
                                         << QStringList {"A,\"/a\"", "B,\"/b\",Default", "C,\"/c\""} << "/b";
        QTest::newRow("quotes added, further fields dropped")
            << QStringList {"A,/a", "B,\"/b\",Default,more"} << 0
            << QStringList {"A,\"/a\",Default", "B,\"/b\""} << "/a";
        QTest::newRow("picking the default again")
            << QStringList {"A,\"/a\",Default"} << 0 << QStringList {"A,\"/a\",Default"} << "/a";
        QTest::newRow("a line without a path is kept")
            << QStringList {"Broken", "B,\"/b\""} << 1 << QStringList {"Broken", "B,\"/b\",Default"} << "/b";
        QTest::newRow("path with a comma and quotes")
            << QStringList {"A,\"/a\",Default", "F,\"/o,p/\"\"q\"\"\""} << 1
            << QStringList {"A,\"/a\"", "F,\"/o,p/\"\"q\"\"\",Default"} << "/o,p/\"q\"";
        QTest::newRow("name with blanks kept")
            << QStringList {"  A b ,\"/a\""} << 0 << QStringList {"  A b ,\"/a\",Default"} << "/a";
    }

    void pickingABrowserRewritesEveryLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, pick);
        QFETCH(QStringList, written);
        QFETCH(QString, path);

        WriteLines(*m_work, lines);
        ShowWindow();
        menu()->actions().at(pick)->trigger();
        QCOMPARE(ReadLines(*m_work, int(lines.size())), written);
        QCOMPARE(m_work->setting(kBrowser, QStringLiteral("Count")), QString::number(lines.size()));
        QCOMPARE(m_frm->m_strBrowserPath, path);
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(menu()->actions().at(i)->isChecked(), i == pick);
    }

    // ---- opening items ----

    void openingPassesTheAddressAsOneArgument_data()
    {
        QTest::addColumn<QString>("address");

        QTest::newRow("plain") << "http://a.example/";
        QTest::newRow("blanks") << "http://a.example/a b  c ";
        QTest::newRow("tab") << "http://a.example/a\tb";
        QTest::newRow("quotes") << "http://a.example/?q=\"x y\"&r='z'";
        QTest::newRow("backslashes before a quote") << "http://a.example/\\\"\\\\\" end\\";
        QTest::newRow("shell syntax") << "http://a.example/;touch %1;$(touch %1)`touch %1`|&>x *";
        QTest::newRow("variables and globs") << "$HOME ${PATH} ~ * ?";
        QTest::newRow("not ASCII") << "http://例え.jp/ä?ö=ü";
        QTest::newRow("empty") << "";
    }

    void openingPassesTheAddressAsOneArgument()
    {
        QFETCH(QString, address);

        RecordingBrowser browser;
        const QString marker = browser.folder() + QStringLiteral("/PWNED");
        address.replace(QStringLiteral("%1"), marker);
        ShowBook({DefaultLine(QStringLiteral("Rec"), browser.program())}, {address});
        QCOMPARE(m_frm->m_strBrowserPath, browser.program());
        SelectOnlyRow(list(), 1);
        m_frm->m_pmuiOpen->trigger();

        QList<QStringList> starts;
        browser.WaitForStarts(1, starts);
        QCOMPARE(starts, QList<QStringList> {{address}});
        QVERIFY(!QFileInfo::exists(marker));
        QCOMPARE(Prompted(), QStringList {});
    }

    void openingSeveralRowsStartsOneBrowserPerItemInListOrder()
    {
        RecordingBrowser browser;
        // Addresses that sort the other way round than their rows.
        ShowBook({DefaultLine(QStringLiteral("Rec"), browser.program())},
                 {QStringLiteral("http://4.example/"), QStringLiteral("http://3 .example/"),
                  QStringLiteral("http://2.example/"), QStringLiteral("http://1.example/")});
        // The folder row "sub" and items 1, 2 and 4.
        SelectOnlyRow(list(), 0);
        support::SelectRow(list(), 1);
        support::SelectRow(list(), 4);
        support::SelectRow(list(), 2);
        m_frm->m_pmuiOpen->trigger();

        QList<QStringList> starts;
        browser.WaitForStarts(3, starts);
        QCOMPARE(starts,
                 (QList<QStringList> {{"http://4.example/"}, {"http://3 .example/"}, {"http://1.example/"}}));
        QCOMPARE(Prompted(), QStringList {});
    }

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

        const QStringList lines
            = program.isEmpty() ? QStringList {} : QStringList {DefaultLine(QStringLiteral("B"), program)};
        ShowBook(lines, {address, address});
        m_frm->SetStatusText(QStringLiteral("before"));
        SelectOnlyRow(list(), 1);
        if (rows == 2)
            support::SelectRow(list(), 2);
        m_frm->m_pmuiOpen->trigger();
        QCOMPARE(Prompted(), QStringList(rows, QStringLiteral("error: ") + kOpenFailed));
        for (const Prompts::Record& record : Prompts::Recorded())
            QCOMPARE(record.owner.data(), m_frm.get());
        // A refused address says why in the status bar.
        QCOMPARE(m_frm->StatusText(),
                 address.startsWith(u'-')
                     ? QStringLiteral("Not opened: an address that begins with \"-\" would be taken by the "
                                      "browser for an option.")
                     : QStringLiteral("before"));
    }

    void doubleClickOpensAFolderOrAnItem()
    {
        RecordingBrowser browser;
        ShowBook({DefaultLine(QStringLiteral("Rec"), browser.program())},
                 {QStringLiteral("http://a b.example/")});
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
        const QModelIndex node = m_frm->SelectedNode();
        QVERIFY(node.isValid());
        QCOMPARE(node.data().toString(), QStringLiteral("sub"));
        QCOMPARE(node.parent(), support::TopNode(m_frm->m_tvFolder, 0));
        QCOMPARE(list()->model()->rowCount(), 1);
        QCOMPARE(support::CellText(list(), 0), QStringLiteral("inner"));
        browser.WaitForStarts(1, starts);
        QCOMPARE(Prompted(), QStringList {});
    }

    void copyAddressTakesTheFirstSelectedItem_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("clipboard");

        // Rows: 0 the folder "sub", 1 and 2 the items.
        QTest::newRow("one item") << QList<int> {1} << "http://x.example/a b?\"q\"";
        QTest::newRow("two items: the first") << QList<int> {2, 1} << "http://x.example/a b?\"q\"";
        QTest::newRow("folder row") << QList<int> {0} << "before";
        QTest::newRow("folder row first") << QList<int> {0, 2} << "before";
        QTest::newRow("nothing selected") << QList<int> {} << "before";
    }

    void copyAddressTakesTheFirstSelectedItem()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QString, clipboard);

        ShowBook({}, {QStringLiteral("http://x.example/a b?\"q\""), QStringLiteral("http://y.example/")});
        QApplication::clipboard()->setText(QStringLiteral("before"));
        list()->clearSelection();
        for (const int index : selected)
            support::SelectRow(list(), index);
        m_frm->m_pmuiCpAddr->trigger();
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
    }

    // ---- the definitions dialog ----

    void definitionsDialogShowsTheLinesAndCancelWritesNothing()
    {
        const QStringList lines {QStringLiteral("A,/a"), QStringLiteral("Broken"),
                                 QStringLiteral("B,\"/o,p/\"\"q\"\"\",Default")};
        WriteLines(*m_work, lines);
        ShowWindow();
        const QByteArray before = fileBytes(m_work->iniFile());

        for (const bool ok : {false, true}) {
            OpenDefinitions([this, ok](TfrmCusBrowser* dialog) {
                QCOMPARE(frmCusBrowser, dialog);
                QCOMPARE(dialog->parentWidget(), m_frm.get());
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Browser Definition"));
                const QTreeWidgetItem* header = dialog->m_lvBrowser->headerItem();
                QCOMPARE((QStringList {header->text(0), header->text(1), header->text(2)}),
                         (QStringList {"Name", "Path", "Is Default"}));
                QCOMPARE(dialog->m_lvBrowser->columnWidth(1), 260);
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
                QVERIFY(!dialog->isVisible());
            });
        }
        // OK writes the lines in the program's form; a line without a path
        // stays as it was.
        QCOMPARE(ReadLines(*m_work, 3), (QStringList {"A,\"/a\"", "Broken", "B,\"/o,p/\"\"q\"\"\",Default"}));
        const QByteArray after = fileBytes(m_work->iniFile());
        QCOMPARE(QString::fromUtf8(after).remove(QStringLiteral("A,\"/a\"")),
                 QString::fromUtf8(before).remove(QStringLiteral("A,/a")));
    }

    void addedDefaultBrowserBecomesTheOnlyDefault()
    {
        WriteLines(*m_work, {QStringLiteral("A,\"/a\",Default"), QStringLiteral("B,\"/b\"")});
        ShowWindow();
        const QString program = QStringLiteral("/opt/new, \"x\"/run $(y)");

        OpenDefinitions([&](TfrmCusBrowser* dialog) {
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
                QCOMPARE(add->m_edtPath->text(), QStringLiteral("\"/opt/new, \"\"x\"\"/run $(y)\""));
                QVERIFY(!add->isVisible());
            });
            QTest::mouseClick(dialog->m_btnAdd, Qt::LeftButton);
            QVERIFY2(added.Driven(), added.Failure());
            QVERIFY(!frmAddBrowser);
            QCOMPARE(Rows(dialog->m_lvBrowser),
                     (QList<QStringList> {{"A", "\"/a\"", ""},
                                          {"B", "\"/b\"", ""},
                                          {"  New one", "\"/opt/new, \"\"x\"\"/run $(y)\"", "Default"}}));
            QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
        });

        QCOMPARE(m_work->setting(kBrowser, QStringLiteral("Count")), QStringLiteral("3"));
        QCOMPARE(
            ReadLines(*m_work, 3),
            (QStringList {"A,\"/a\"", "B,\"/b\"", "  New one,\"/opt/new, \"\"x\"\"/run $(y)\",Default"}));
        QCOMPARE(MenuTexts(menu()),
                 WithCustomize({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("*  New one")}));
        QCOMPARE(m_frm->m_strBrowserPath, program);
        QCOMPARE(Prompted(), QStringList {QStringLiteral("dialog: ")});
    }

    void addDialogRefusesABlankNameOrProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("empty name") << ""
                                    << "/p" << false;
        QTest::newRow("name of blanks and controls") << " \t\x01 "
                                                     << "/p" << false;
        QTest::newRow("no program") << "N"
                                    << "" << false;
        QTest::newRow("neither") << ""
                                 << "" << false;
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
                QCOMPARE(add->isVisible(), !accepted);
                for (const Prompts::Record& record : Prompts::Recorded())
                    QCOMPARE(record.owner.data(), add);
            });
            QTest::mouseClick(dialog->m_btnAdd, Qt::LeftButton);
            QVERIFY2(added.Driven(), added.Failure());
            const QList<QStringList> rows = accepted
                ? QList<QStringList> {{name, QLatin1Char('"') + program + QLatin1Char('"'), ""}}
                : QList<QStringList> {};
            QCOMPARE(Rows(dialog->m_lvBrowser), rows);
        });
        QStringList prompted;
        if (!program.isEmpty())
            prompted << QStringLiteral("dialog: ");
        if (!accepted)
            prompted << QStringLiteral("warning: Please input name and program path !");
        QCOMPARE(Prompted(), prompted);
    }

    void browserButtonCancelledKeepsThePath()
    {
        WriteLines(*m_work, {QStringLiteral("A,\"/a\",Default")});
        ShowWindow();
        OpenDefinitions([](TfrmCusBrowser* dialog) {
            SelectOnlyRow(dialog->m_lvBrowser, 0);
            modal::WhenShown<TfrmAddBrowser> edited([](TfrmAddBrowser* edit) {
                Prompts::QueuePath(QString());
                QTest::mouseClick(edit->m_btnPath, Qt::LeftButton);
                QCOMPARE(edit->m_edtPath->text(), QStringLiteral("\"/a\""));
            });
            QTest::mouseClick(dialog->m_edtEdit, Qt::LeftButton);
            QVERIFY2(edited.Driven(), edited.Failure());
        });
    }

    void editingMovesTheDefaultMarkButNeverRemovesIt()
    {
        WriteLines(*m_work, {QStringLiteral("A,\"/a\",Default"), QStringLiteral("B,\"/b\"")});
        ShowWindow();
        OpenDefinitions([](TfrmCusBrowser* dialog) {
            // The default row: its box ticked and locked.
            SelectOnlyRow(dialog->m_lvBrowser, 0);
            modal::WhenShown<TfrmAddBrowser> edited([](TfrmAddBrowser* edit) {
                QCOMPARE(edit->windowTitle(), QStringLiteral("Browser Property"));
                QCOMPARE(edit->m_edtName->text(), QStringLiteral("A"));
                QCOMPARE(edit->m_edtPath->text(), QStringLiteral("\"/a\""));
                QVERIFY(edit->m_cbDefault->isChecked());
                QVERIFY(!edit->m_cbDefault->isEnabled());
                edit->m_edtName->setText(QStringLiteral(" A2"));
                QTest::mouseClick(edit->m_btnOK, Qt::LeftButton);
            });
            QTest::mouseClick(dialog->m_edtEdit, Qt::LeftButton);
            QVERIFY2(edited.Driven(), edited.Failure());
            QCOMPARE(Rows(dialog->m_lvBrowser),
                     (QList<QStringList> {{" A2", "\"/a\"", "Default"}, {"B", "\"/b\"", ""}}));

            // Another row, ticked: the mark moves to it.
            SelectOnlyRow(dialog->m_lvBrowser, 1);
            modal::WhenShown<TfrmAddBrowser> editedAgain([](TfrmAddBrowser* edit) {
                QVERIFY(!edit->m_cbDefault->isChecked());
                QVERIFY(edit->m_cbDefault->isEnabled());
                FillAddDialog(edit, QStringLiteral("B"), QStringLiteral("/b2"), true);
            });
            QTest::mouseClick(dialog->m_edtEdit, Qt::LeftButton);
            QVERIFY2(editedAgain.Driven(), editedAgain.Failure());
            QCOMPARE(Rows(dialog->m_lvBrowser),
                     (QList<QStringList> {{" A2", "\"/a\"", ""}, {"B", "\"/b2\"", "Default"}}));
            QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
        });
        QCOMPARE(ReadLines(*m_work, 2), (QStringList {" A2,\"/a\"", "B,\"/b2\",Default"}));
        QCOMPARE(m_frm->m_strBrowserPath, QStringLiteral("/b2"));
    }

    void removingAsksAndKeepsTheDefaultRow()
    {
        WriteLines(
            *m_work,
            {QStringLiteral("A,\"/a\",Default"), QStringLiteral("B,\"/b\""), QStringLiteral("C,\"/c\"")});
        ShowWindow();
        OpenDefinitions([](TfrmCusBrowser* dialog) {
            SelectOnlyRow(dialog->m_lvBrowser, -1);
            QTest::mouseClick(dialog->m_btnRemove, Qt::LeftButton);
            SelectOnlyRow(dialog->m_lvBrowser, 0);
            QTest::mouseClick(dialog->m_btnRemove, Qt::LeftButton);
            SelectOnlyRow(dialog->m_lvBrowser, 1);
            Prompts::QueueAnswer(MsgResult::No);
            QTest::mouseClick(dialog->m_btnRemove, Qt::LeftButton);
            QCOMPARE(dialog->m_lvBrowser->topLevelItemCount(), 3);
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
        QCOMPARE(m_work->setting(kBrowser, QStringLiteral("Count")), QStringLiteral("2"));
        QCOMPARE(ReadLines(*m_work, 3), (QStringList {"A,\"/a\",Default", "C,\"/c\"", "C,\"/c\""}));
        QCOMPARE(MenuTexts(menu()), WithCustomize({QStringLiteral("*A"), QStringLiteral("C")}));
    }
};

QTEST_MAIN(TestBrowsers)
#include "tst_browsers.moc"
