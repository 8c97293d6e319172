// The Import and Export dialogs on their own: made over a book editor and a folder tree, no main window.

#include "common/ModalDriver.h"
#include "core/store/BookEditor.h"
#include "core/store/DataFile.h"
#include "core/store/Md5core.h"
#include "gui/app/Application.h"
#include "gui/dialogs/data/EntryFrm.h"
#include "gui/dialogs/exchange/ExportFrm.h"
#include "gui/dialogs/exchange/ImportFrm.h"
#include "gui/platform/Prompts.h"
#include "gui/views/FolderTreeModel.h"
#include "tst_exchange_support.h"
#include "tst_progress_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using exchange::Contents;
using exchange::NewFolder;
using exchange::NewItem;

namespace {

// A file in the import folder below the fixtures directory named by the build macro.
QString fixture(const char* name)
{
    return QStringLiteral(QUARVEL_FIXTURES "/import/") + QLatin1String(name);
}

// The roots in the editor's order; SubFolders(nullptr) yields the top level.
QStringList rootNames(const BookEditor& editor)
{
    QStringList names;
    for (const URLFOLDER_T* root : editor.SubFolders(nullptr))
        names << FromAnsi(root->strName);
    return names;
}

// The roots are moved into the book; an empty password leaves the hash empty, giving a file with
// no password.
void writeDataFile(const QString& path, URLFOLDER_LIST roots, const QString& password)
{
    // BookPtr owns the book and the roots moved into it.
    BookPtr book(new URLBOOK_T);
    book->lstFolders = std::move(roots);
    if (!password.isEmpty())
        book->strPwdHash = Md5OfString(ToAnsi(password));
    WriteDataFile(path, *book);
}

} // namespace

class TestExchangeDialogs : public QObject
{
    Q_OBJECT

private:
    // Held by unique_ptr so init makes new folders for each test and cleanup deletes them after
    // the editor.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_proc; // an empty process table
    std::unique_ptr<BookEditor> m_editor;

    QString path(const QString& name = {}) const { return m_dir->filePath(name); }
    // The file the dialogs are told is open; nothing is written there, it is only compared with
    // chosen paths.
    QString openDataFile() const { return path(QStringLiteral("Record.QVL")); }

    // The editor's book: the roots named `names`, "Mine" holding a sub-folder and an item.
    void Fill(const QStringList& names)
    {
        // names must not be empty: its first root receives "sub" and the item "kept".
        URLBOOK_T book;
        for (const QString& name : names)
            book.lstFolders.push_back(NewFolder(name));
        book.lstFolders.front()->lstFolders.push_back(NewFolder(QStringLiteral("sub")));
        book.lstFolders.front()->lstItems.push_back(
            NewItem(QStringLiteral("kept"), QStringLiteral("http://kept.example/")));
        m_editor->ReplaceBook(book);
    }

    // Shows `dialog`, chooses the row of `radio`, types `typed` into its box
    // and presses OK; true when the dialog closed by itself.
    bool Import(TfrmImport& dialog, const char* radio, const char* edit, const QString& typed)
    {
        // Must be set before exec, so the dialog looks at an empty process table rather than the
        // system's.
        dialog.m_strProcDir = m_proc->path();
        // Drive's result: true only when OK closed the dialog.
        return modal::Drive<TfrmImport>([&dialog] { dialog.exec(); },
                                        [&](TfrmImport* shown) {
                                            modal::Press(shown, radio);
                                            modal::Fill(shown, edit, typed);
                                            modal::Press(shown, "m_btnOK");
                                        });
    }

private slots:
    void initTestCase() { Prompts::StartScript(); }

    void init()
    {
        QVERIFY(!modal::MainWindowExists());
        m_dir = std::make_unique<QTemporaryDir>();
        m_proc = std::make_unique<QTemporaryDir>();
        // Data and settings written during a test land in the temporary folder, under the XDG base
        // directory variables.
        qputenv("XDG_DATA_HOME", path(QStringLiteral("share")).toUtf8());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
        // A new, empty editor for each test.
        m_editor = std::make_unique<BookEditor>();
        Prompts::ClearRecorded();
    }

    void cleanup()
    {
        // Checked again at the end, so a test that opened a main window fails here.
        QVERIFY(!modal::MainWindowExists());
        // Editor first, then both folders, whose files are deleted with them.
        m_editor.reset();
        m_proc.reset();
        m_dir.reset();
    }

    void importsBookmarkHTMLAsANewRoot()
    {
        Fill({QStringLiteral("Mine")});
        TfrmImport dialog(*m_editor, openDataFile(), nullptr);
        QSignalSpy added(m_editor.get(), &BookEditor::folderAdded);
        QSignalSpy imported(&dialog, &TfrmImport::rootImported);
        // Given a getter for the dialog; its values and dialogHidden are checked after the import.
        ProgressWatcher watcher([&dialog] { return &dialog; });

        QVERIFY(Import(dialog, "m_rbCommon", "m_edtCommonFile", fixture("exported.html")));
        QCOMPARE(rootNames(*m_editor), (QStringList {"Mine", "From exported.html"}));
        URLFOLDER_T* root = m_editor->Book().lstFolders.back();
        QCOMPARE(Contents(root),
                 QStringLiteral("Läsa{Kapitel 1{Schloß=https://de.example/ß?q=}, "
                                "Ünïcödé ✓=https://u.example/}, Top=http://top.example/"));
        // The root joins the book through the editor, as one addition, and is reported.
        QCOMPARE(added.size(), 1);
        // The parent is null, since the new folder is a root, and its position is 1, after Mine.
        QVERIFY(!added.front().at(0).value<URLFOLDER_T*>());
        QCOMPARE(added.front().at(1).toInt(), 1);
        QCOMPARE(imported.size(), 1);
        QCOMPARE(imported.front().at(0).value<URLFOLDER_T*>(), root);
        // This import's progress steps.
        QCOMPARE(watcher.values, (QList<int> {20, 60, 100}));
        QVERIFY(watcher.dialogHidden);
        // A successful import shows no prompt.
        QCOMPARE(Prompts::RecordedTexts(), QStringList());
    }

    void importsDataFile_data() { exchange::DataFileImportRows(); }

    void importsDataFile()
    {
        QFETCH(QString, password);
        QFETCH(bool, typeIt);
        QFETCH(QStringList, roots);

        const QString file = path(QStringLiteral("Old.QVL"));
        writeDataFile(file,
                      {NewFolder(QStringLiteral("Mine"), {NewFolder(QStringLiteral("deep"))},
                                 {NewItem(QStringLiteral("old"), QStringLiteral("http://old.example/"))}),
                       NewFolder(QStringLiteral("Other"))},
                      password);
        // The book already holds a root "Mine", like the file, and the import must not merge them.
        Fill({QStringLiteral("Mine")});
        TfrmImport dialog(*m_editor, openDataFile(), nullptr);
        QSignalSpy imported(&dialog, &TfrmImport::rootImported);

        // The password prompt is the one the switch of data files shows.
        modal::WhenShown<TfrmEntry> prompt([&](TfrmEntry* entry) {
            if (typeIt) {
                modal::Fill(entry, "m_edtPwd", password);
                modal::Press(entry, "m_btnOk");
            } else {
                modal::Press(entry, "m_btnCancel");
            }
        });
        QVERIFY(Import(dialog, "m_rbQVL", "m_edtURLFile", file));
        // The prompt appears only when the file has a password.
        QCOMPARE(prompt.Driven(), !password.isEmpty());
        QCOMPARE(rootNames(*m_editor), roots);
        // The book's own password hash stays empty whatever the imported file carried.
        QVERIFY(m_editor->Book().strPwdHash.empty());
        // One rootImported per new root: one, or none when the prompt was cancelled.
        QCOMPARE(imported.size(), roots.size() - 1);
        if (roots.size() < 2)
            return;
        URLFOLDER_T* root = m_editor->Book().lstFolders.back();
        QCOMPARE(imported.front().at(0).value<URLFOLDER_T*>(), root);
        // The imported roots sit below the new one: names may repeat.
        QCOMPARE(Contents(root), QStringLiteral("Mine{deep{}, old=http://old.example/}, Other{}"));
    }

    void refusesATakenRootName_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("source"); // in the temporary folder; "<html>" stands for the fixture
        QTest::addColumn<QString>("taken");

        QTest::newRow("HTML") << "m_rbCommon"
                              << "m_edtCommonFile"
                              << "<html>"
                              << "From exported.html";
        QTest::newRow("data file") << "m_rbQVL"
                                   << "m_edtURLFile"
                                   << "Work.QVL"
                                   << "From Work.QVL";
        QTest::newRow("Chrome") << "m_rbChrome"
                                << "m_edtChromeFile"
                                << "Bookmarks"
                                << "From Google Chrome";
    }

    void refusesATakenRootName()
    {
        QFETCH(QString, radio);
        QFETCH(QString, edit);
        QFETCH(QString, source);
        QFETCH(QString, taken);

        // Only the HTML row reads the fixture; the others get a one-byte file, since the only
        // prompt expected is the name refusal.
        QString typed = fixture("exported.html");
        if (source != QLatin1String("<html>")) {
            typed = path(source);
            QVERIFY(exchange::WriteBytes(typed, "x"));
        }
        // The name the import would give its new root is already taken.
        Fill({QStringLiteral("Mine"), taken});
        TfrmImport dialog(*m_editor, openDataFile(), nullptr);
        QSignalSpy imported(&dialog, &TfrmImport::rootImported);

        // False: after OK the dialog stays open.
        QVERIFY(!Import(dialog, radio.toLatin1().constData(), edit.toLatin1().constData(), typed));
        QCOMPARE(Prompts::RecordedTexts(),
                 QStringList {QStringLiteral("Folder name - \"%1\" has existed!").arg(taken)});
        QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
        QCOMPARE(rootNames(*m_editor), (QStringList {"Mine", taken}));
        QCOMPARE(imported.size(), 0);
    }

    void refusesTheOpenDataFile()
    {
        Fill({QStringLiteral("Mine")});
        TfrmImport dialog(*m_editor, openDataFile(), nullptr);
        const QString other = path(QStringLiteral("Other.QVL"));
        // The first file dialog answers with the open data file, the second with another file.
        Prompts::QueuePath(openDataFile());
        Prompts::QueuePath(other);
        modal::Drive<TfrmImport>([&dialog] { dialog.exec(); },
                                 [&](TfrmImport* shown) {
                                     modal::Press(shown, "m_rbQVL");
                                     modal::Fill(shown, "m_edtURLFile", QStringLiteral("before"));
                                     modal::Press(shown, "m_btnURLSel");
                                     // Choosing the open data file is refused with a warning and
                                     // the box keeps its text.
                                     QCOMPARE(dialog.m_edtURLFile->text(), QStringLiteral("before"));
                                     modal::Press(shown, "m_btnURLSel");
                                     QCOMPARE(dialog.m_edtURLFile->text(), other);
                                 });
        // Each file dialog records its caption, "Open".
        QCOMPARE(Prompts::RecordedTexts(),
                 (QStringList {"Open", "The file is same as current file!", "Open"}));
        QCOMPARE(Prompts::Recorded().at(1).msgKind, MsgKind::Warning);
        QCOMPARE(rootNames(*m_editor), QStringList {"Mine"});
    }

    void exportsTheTree_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QStringList>("listing");

        QTest::newRow("shortcut files")
            << "m_rbIndividual"
            << QStringList {"Alpha/", "Alpha/Sub/", "Alpha/Sub/s.url", "Zeta/", "Zeta/z.url"};
        QTest::newRow("bookmark file") << "m_rbSingle" << QStringList {"Quarvel_Bookmarks.html"};
    }

    void exportsTheTree()
    {
        QFETCH(QString, radio);
        QFETCH(QStringList, listing);

        URLBOOK_T book;
        // Zeta comes before Alpha in the book; the listing is sorted, while the HTML follows the
        // tree's order, which puts Alpha first.
        book.lstFolders
            = {NewFolder(QStringLiteral("Zeta"), {},
                         {NewItem(QStringLiteral("z"), QStringLiteral("http://z.example/"))}),
               NewFolder(QStringLiteral("Alpha"),
                         {NewFolder(QStringLiteral("Sub"), {},
                                    {NewItem(QStringLiteral("s"), QStringLiteral("http://s.example/"))})})};
        m_editor->ReplaceBook(book);
        // The export dialog works from this tree model over the editor.
        const FolderTreeModel tree(*m_editor);
        const QString out = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        TfrmExport dialog(&tree, nullptr);
        ProgressWatcher watcher([&dialog] { return &dialog; });

        QVERIFY(modal::Drive<TfrmExport>([&dialog] { dialog.exec(); },
                                         [&](TfrmExport* shown) {
                                             modal::Press(shown, radio.toLatin1().constData());
                                             modal::Fill(shown, "m_edtFolder", out);
                                             modal::Press(shown, "m_btnOK");
                                         }));
        // This export's progress steps.
        QCOMPARE(watcher.values, (QList<int> {20, 40, 100}));
        QCOMPARE(exchange::TreeListing(out), listing);
        if (radio == QLatin1String("m_rbIndividual")) {
            // One .url file per item, its lines ended with CRLF.
            QCOMPARE(exchange::ReadBytes(out + QStringLiteral("/Alpha/Sub/s.url")),
                     QByteArray("[InternetShortcut]\r\nURL=http://s.example/\r\n"));
        } else {
            // The tree's order: Alpha before Zeta.
            const QByteArray html = exchange::ReadBytes(out + QStringLiteral("/Quarvel_Bookmarks.html"));
            QVERIFY(html.indexOf("<H3>Alpha</H3>") >= 0);
            QVERIFY(html.indexOf("<H3>Alpha</H3>") < html.indexOf("<H3>Zeta</H3>"));
            QVERIFY(html.contains("<DT><A HREF=\"http://s.example/\">s</A>"));
        }
        QCOMPARE(Prompts::RecordedTexts(), QStringList());
    }

    void exportReportsAFailedWrite()
    {
        Fill({QStringLiteral("Mine")});
        const FolderTreeModel tree(*m_editor);
        const QString out = path(QStringLiteral("out"));
        // A folder with the export file's name makes the write fail.
        QVERIFY(QDir().mkpath(out + QStringLiteral("/Quarvel_Bookmarks.html")));
        TfrmExport dialog(&tree, nullptr);

        QVERIFY(modal::Drive<TfrmExport>([&dialog] { dialog.exec(); },
                                         [&](TfrmExport* shown) {
                                             modal::Press(shown, "m_rbSingle");
                                             modal::Fill(shown, "m_edtFolder", out);
                                             modal::Press(shown, "m_btnOK");
                                         }));
        const QStringList texts = Prompts::RecordedTexts();
        // Exactly one error prompt; the text after the path comes from the failed write, so only
        // its start is compared.
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(QStringLiteral("Cannot write \"%1/Quarvel_Bookmarks.html\":").arg(out)),
                 qPrintable(texts[0]));
        QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
        // The blocking folder remains and nothing else is created.
        QCOMPARE(exchange::TreeListing(out), QStringList {"Quarvel_Bookmarks.html/"});
    }
};

int main(int argc, char* argv[])
{
    // The tests run under TApplication, made here before qExec runs them.
    TApplication app(argc, argv);
    TestExchangeDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exchangedialogs.moc"
