// The Export dialog through the main window: its controls, the folder picker,
// the check of OK, both runs with their progress window, and a failed run.

#include "common/MainWindowFixture.h"
#include "gui/dialogs/exchange/ExportFrm.h"
#include "gui/dialogs/exchange/ProgressFrm.h"
#include "tst_exchange_support.h"
#include "tst_progress_support.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <functional>

using namespace support;

namespace {

// Model order differs from the tree's sorted order, and item order from the
// list's: the export follows the tree for folders and the model for items.
const QList<FolderSpec> kBook {{"Zeta", {}, {"z2|http://z2.example/|remark", "z1|http://z1.example/|"}},
                               {"Alpha", {{"Sub", {}, {"a:b?|http://s.example/?a=1,2;3|"}}}, {}}};

const QStringList kHtmlLines {
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>",
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">",
    "<TITLE>Bookmarks</TITLE>",
    "<H1>Bookmarks</H1>",
    "<DL><p>",
    "    <DT><H3>Alpha</H3>",
    "    <DL><p>",
    "        <DT><H3>Sub</H3>",
    "        <DL><p>",
    "            <DT><A HREF=\"http://s.example/?a=1,2;3\">a_b_</A>",
    "        </DL><p>",
    "    </DL><p>",
    "    <DT><H3>Zeta</H3>",
    "    <DL><p>",
    "        <DT><A HREF=\"http://z2.example/\">z2</A>",
    "        <DT><A HREF=\"http://z1.example/\">z1</A>",
    "    </DL><p>",
    "</DL><p>",
};

QByteArray HtmlBytes(const QStringList& lines)
{
    // Expected file bytes: a UTF-8 byte-order mark, then every line ended by CRLF, the last one
    // included. For example, {"<DL><p>"} gives EF BB BF followed by "<DL><p>\r\n".
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

} // namespace

// Each test starts with a fresh main window holding kBook and an empty temporary output folder,
// both built in init() and dropped in cleanup().
class TestExportWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> m_window;
    std::unique_ptr<QTemporaryDir> m_out;

    // Paths inside the temporary output folder. It needs init() to have run, because m_out is null
    // outside a test.
    QString out(const QString& name = QString()) const { return m_out->filePath(name); }

    // Runs the Export command and `drive` on the dialog once it is up; a
    // dialog still open after that is cancelled. True when it closed by itself.
    bool WithDialog(const std::function<void(TfrmExport*)>& drive, const char* command = "m_muiExport")
    {
        // The command is triggered inside Drive, so the modal dialog it opens can be caught and
        // driven while it runs.
        const bool closed = modal::Drive<TfrmExport>([&] { m_window->Trigger(command); },
                                                     [&](TfrmExport* dialog) {
                                                         // The global frmExport must point at the very dialog
                                                         // that is showing.
                                                         QCOMPARE(frmExport, dialog);
                                                         drive(dialog);
                                                     });
        // QVERIFY returns from the enclosing function on failure, which a function returning bool
        // cannot do. The check therefore runs in a lambda that returns void and is called at once.
        [] {
            // The global is cleared once the dialog is gone, whether it closed by itself or was
            // cancelled.
            QVERIFY(!frmExport);
        }();
        return closed;
    }

    // Exports into `folder` in the form of `radio`; true when the dialog closed.
    bool Export(const char* radio, const QString& folder)
    {
        // Picks the form, types the folder and presses OK. Whether the run starts depends on the
        // dialog's own check of the folder.
        return WithDialog([&](TfrmExport* dialog) {
            modal::Press(dialog, radio);
            modal::Fill(dialog, "m_edtFolder", folder);
            modal::Press(dialog, "m_btnOK");
        });
    }

private slots:
    void init()
    {
        m_window = std::make_unique<MainWindowFixture>();
        m_out = std::make_unique<QTemporaryDir>();
        // Prompts are cleared after the book is opened, so every test sees only the prompts its
        // own steps raise.
        m_window->OpenSpec(kBook);
        Prompts::ClearRecorded();
    }

    void cleanup()
    {
        // The window is destroyed before the output folder is removed.
        m_window.reset();
        m_out.reset();
    }

    void showsItsControls()
    {
        const bool closed = WithDialog([](TfrmExport* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Export"));
            QCOMPARE(dialog->m_rbIndividual->text(),
                     QStringLiteral("Individual shortcut files for each URL item"));
            QVERIFY(dialog->m_rbIndividual->isChecked());
            QCOMPARE(dialog->m_rbSingle->text(),
                     QStringLiteral("A single bookmark file including all URL items"));
            QVERIFY(!dialog->m_rbSingle->isChecked());
            QCOMPARE(dialog->Label1->text(), QStringLiteral("Destination Folder:"));
            QCOMPARE(dialog->m_edtFolder->text(), QString());
            QCOMPARE(dialog->m_btnFolder->text(), QStringLiteral("..."));
            QCOMPARE(dialog->m_btnOK->text(), QStringLiteral("OK"));
            QCOMPARE(dialog->m_btnCancel->text(), QStringLiteral("Cancel"));
            // No push button may be default or auto-default.
            for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));
            for (const char* name : {"m_rbIndividual", "m_rbSingle", "Label1", "m_edtFolder", "m_btnFolder",
                                     "m_btnOK", "m_btnCancel"})
                QVERIFY2(dialog->findChild<QWidget*>(QLatin1String(name)), name);
            QTest::mouseClick(dialog->m_btnCancel, Qt::LeftButton);
        });
        QVERIFY(closed);
        // Cancelling writes nothing into the output folder.
        QCOMPARE(exchange::TreeListing(out()), QStringList());
    }

    void picksTheFolder()
    {
        // One answer is queued for each of the two picker openings. The second answer is empty and
        // stands for a cancelled picker.
        Prompts::QueuePath(out());
        Prompts::QueuePath(QString());
        WithDialog([&](TfrmExport* dialog) {
            QTest::mouseClick(dialog->m_btnFolder, Qt::LeftButton);
            QCOMPARE(dialog->m_edtFolder->text(), out());
            // Cancelling the picker changes nothing.
            QTest::mouseClick(dialog->m_btnFolder, Qt::LeftButton);
            QCOMPARE(dialog->m_edtFolder->text(), out());
        });
        QCOMPARE(Prompts::RecordedTexts(),
                 QStringList({"Please Select Directory", "Please Select Directory"}));
        // The first recorded prompt must be a folder picker, not a message box.
        QCOMPARE(Prompts::Recorded().front().kind, Prompts::Kind::Folder);
    }

    void refusesAMissingFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty") << QString();
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("a file") << QStringLiteral("file");
        // " dir" names a folder that exists but has a blank in front of it. The test expects it to
        // be refused like a missing one.
        QTest::newRow("untrimmed") << QStringLiteral(" dir");
    }

    void refusesAMissingFolder()
    {
        QFETCH(QString, folder);
        // A file and a folder are created, so the "a file" and "untrimmed" rows point at real
        // entries.
        QVERIFY(exchange::WriteBytes(out(QStringLiteral("file")), "x"));
        QVERIFY(QDir(out()).mkdir(QStringLiteral("dir")));
        // A blank in front of an existing folder is not trimmed away.
        const QString typed = folder.isEmpty() ? QString()
            : folder.startsWith(u' ')          ? QLatin1Char(' ') + out(folder.trimmed())
                                               : out(folder);
        // An OK that is refused must leave the dialog open with its text and form unchanged.
        // WithDialog then cancels it, so closed is false.
        const bool closed = WithDialog([&](TfrmExport* dialog) {
            dialog->m_rbSingle->setChecked(true);
            dialog->m_edtFolder->setText(typed);
            QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->m_edtFolder->text(), typed);
            QVERIFY(dialog->m_rbSingle->isChecked());
        });
        QVERIFY(!closed);
        QCOMPARE(Prompts::RecordedTexts(), QStringList {"The destination folder does not exist!"});
        QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
        // Only the two entries made above exist: a refused OK writes nothing.
        QCOMPARE(exchange::TreeListing(out()), QStringList({"dir/", "file"}));
    }

    void writesShortcutFilesFromTheTree()
    {
        // Only Zeta is selected, yet every folder is exported, and the selection is still there
        // afterwards.
        m_window->Select(QStringLiteral("\\Zeta"));
        const QModelIndex selected = m_window->Tree()->currentIndex();
        // The watcher records the progress values and where the progress window is stacked while
        // the export dialog runs.
        ProgressWatcher watcher([] { return static_cast<const QWidget*>(frmExport); });
        QVERIFY(Export("m_rbIndividual", out()));
        // A successful run reports 20, 40 and 100, hides the export dialog and stacks the progress
        // window above the main window. The progress window is gone once the run ends.
        QCOMPARE(watcher.values, QList<int>({20, 40, 100}));
        QVERIFY(watcher.dialogHidden);
        QCOMPARE(watcher.stackedAbove, m_window->Window()->windowHandle());
        QVERIFY(!frmProgress);
        // Folders are written in the tree's sorted order. The title "a:b?" becomes the file name
        // "a_b_.url", with ':' and '?' each replaced by '_'.
        QCOMPARE(exchange::TreeListing(out()),
                 QStringList(
                     {"Alpha/", "Alpha/Sub/", "Alpha/Sub/a_b_.url", "Zeta/", "Zeta/z1.url", "Zeta/z2.url"}));
        QCOMPARE(exchange::ReadBytes(out(QStringLiteral("Alpha/Sub/a_b_.url"))),
                 QByteArray("[InternetShortcut]\r\nURL=http://s.example/?a=1,2;3\r\n"));
        QCOMPARE(m_window->Tree()->currentIndex(), selected);
        QVERIFY(Prompts::Recorded().empty());
    }

    void writesTheBookmarkFileFromTheTree()
    {
        // The tool button runs the same command.
        ProgressWatcher watcher([] { return static_cast<const QWidget*>(frmExport); });
        // The same dialog is opened through "m_tbnExport" instead of the menu command.
        const bool closed = WithDialog(
            [&](TfrmExport* dialog) {
                QTest::mouseClick(dialog->m_rbSingle, Qt::LeftButton);
                dialog->m_edtFolder->setText(out());
                QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
            },
            "m_tbnExport");
        QVERIFY(closed);
        QCOMPARE(watcher.values, QList<int>({20, 40, 100}));
        // The single form writes one file of fixed name and nothing else.
        QCOMPARE(exchange::TreeListing(out()), QStringList {"Quarvel_Bookmarks.html"});
        QCOMPARE(QString::fromUtf8(exchange::ReadBytes(out(QStringLiteral("Quarvel_Bookmarks.html")))),
                 QString::fromUtf8(HtmlBytes(kHtmlLines)));
    }

    // The folders of the tree with their levels, in a branched tree and in one
    // nested 200,000 deep (each node's level found without a walk up to the top).
    void listsTheTreesFolders()
    {
        // TreeFolders lists folders parent first, depth first, each with its depth counted from 0
        // at the top. In this tree: A0, B1, C2, D1, E0.
        QTreeWidget tree;
        auto* a = new QTreeWidgetItem(&tree, QStringList {"A"});
        new QTreeWidgetItem(new QTreeWidgetItem(a, QStringList {"B"}), QStringList {"C"});
        new QTreeWidgetItem(a, QStringList {"D"});
        new QTreeWidgetItem(&tree, QStringList {"E"});
        QStringList listed;
        for (const EXPORTFOLDER_T& folder : TreeFolders(tree.model()))
            listed << folder.strName + QString::number(folder.nLevel);
        QCOMPARE(listed, QStringList({"A0", "B1", "C2", "D1", "E0"}));

        constexpr int depth = 200000;
        QTreeWidget deep;
        QTreeWidgetItem* deepest = new QTreeWidgetItem(&deep, QStringList {"d"});
        for (int level = 1; level < depth; ++level)
            deepest = new QTreeWidgetItem(deepest, QStringList {"d"});
        // With 200,000 nested nodes, a level found by walking up to the top for each node would
        // take on the order of 2·10¹⁰ steps. This checks that every level is still right.
        const EXPORTFOLDER_LIST folders = TreeFolders(deep.model());
        QCOMPARE(folders.size(), size_t(depth));
        bool inOrder = true;
        for (int level = 0; level < depth; ++level)
            inOrder = inOrder && folders[size_t(level)].nLevel == level;
        QVERIFY(inOrder);
        // A node deletes its children recursively: the chain goes bottom up.
        while (QTreeWidgetItem* parent = deepest->parent()) {
            // takeChild detaches the current leaf, so deleting it recurses no further. The top
            // item is left for `deep` to delete.
            delete parent->takeChild(0);
            deepest = parent;
        }
    }

    void reportsAFailedRunAndCloses()
    {
        // A folder stands where the bookmark file would be written, so writing the single file
        // must fail.
        QVERIFY(QDir(out()).mkpath(QStringLiteral("Quarvel_Bookmarks.html")));
        ProgressWatcher watcher([] { return static_cast<const QWidget*>(frmExport); });
        // The dialog still closes after the failed run. Progress stops at 40 without reaching 100.
        QVERIFY(Export("m_rbSingle", out()));
        QCOMPARE(watcher.values, QList<int>({20, 40}));
        QVERIFY(!frmProgress);
        const QStringList texts = Prompts::RecordedTexts();
        QCOMPARE(texts.size(), 1);
        // The error names the path that could not be written. Only its start is compared, because
        // the text after the colon is not fixed here.
        QVERIFY2(
            texts[0].startsWith(QStringLiteral("Cannot write \"%1\":").arg(out("Quarvel_Bookmarks.html"))),
            qPrintable(texts[0]));
        QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
        // The folder that blocked the write is left in place, and no file is created beside it.
        QCOMPARE(exchange::TreeListing(out()), QStringList {"Quarvel_Bookmarks.html/"});
    }
};

// A full application object is used, since the main window, dialogs and tree widgets need one.
QTEST_MAIN(TestExportWindow)
#include "tst_export_window.moc"
