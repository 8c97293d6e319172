// The folder and mixed-selection property dialogs made and used on a book's editor, with no main window.

#include "common/FolderPath.h"
#include "common/MainWindowSupport.h"
#include "common/ModalDriver.h"
#include "core/platform/CodePage.h"
#include "gui/dialogs/folder/FolderFrm.h"
#include "gui/dialogs/folder/MixFrm.h"
#include "gui/platform/Prompts.h"
#include "gui/views/FolderTreeModel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using support::Folder;
using support::Item;

// The exact prompt text expected when a typed name holds one of the listed characters. It is
// compared whole against the recorded prompts, so the wording and the line break must match
// character for character. tst_folders.cpp holds the same text.
const QString ForbiddenMessage
    = QStringLiteral("Name cannot contain any of following characters:\n\\ / : * ? \" < > |");

// What a dialog showed, read while it was open.
struct Shown
{
    // The window title, so one struct serves both the folder dialog ("Folder Property") and the
    // mixed dialog ("Property").
    QString caption;
    QString name;
    // Starts true but Run always overwrites it from the name box; the mixed dialog is expected to
    // report false here.
    bool nameEnabled = true;
    // Read from m_edtNote1, which shows the location string handed to the dialog's constructor
    // unchanged.
    QString location;
    // Read from m_edtNote2; holds the "N URL item(s) , M Folder(s)" summary that the data rows
    // spell out.
    QString contents;
};

// Read after Rename returns, whether or not the dialog closed. It checks that the box still holds
// the raw typed text, blanks included, rather than a trimmed or restored name.
QString NameBoxText(const QDialog* dialog)
{
    return modal::Child<QLineEdit>(dialog, "m_edtName")->text();
}

} // namespace

// Each test gets its own BookEditor and no main window; init and cleanup both verify that none
// exists, so the dialogs are exercised on their own.
class TestFolderDialogs : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and reset in cleanup, after the prompt script has stopped. Folder pointers
    // taken with At are only valid while it holds the same book.
    std::unique_ptr<BookEditor> m_editor;

    // Resolves a slash-separated path such as "A/B/C" in the editor's current book. The result
    // points into the book, so it goes stale once the book's folders are moved or replaced.
    URLFOLDER_T* At(const char* path) const { return FolderAtPath(*m_editor, path); }

    // Runs `dialog` modally, as the Property command does; while it is up,
    // reads what it shows and hands it to `drive`, which may close it.
    static Shown Run(QDialog& dialog, const std::function<void(QDialog*)>& drive = {})
    {
        // Filled from inside the callback, while exec is still blocking. Every widget is therefore
        // read before `drive` can press a button and close the dialog.
        Shown shown;
        // The first callable blocks in exec. The second is given the dialog once it is open, so
        // the reads and `drive` run inside the modal loop.
        modal::Drive<QDialog>([&dialog] { dialog.exec(); },
                              [&](QDialog* open) {
                                  shown.caption = open->windowTitle();
                                  const auto* name = modal::Child<QLineEdit>(open, "m_edtName");
                                  shown.name = name->text();
                                  shown.nameEnabled = name->isEnabled();
                                  shown.location = modal::Child<QLineEdit>(open, "m_edtNote1")->text();
                                  shown.contents = modal::Child<QLineEdit>(open, "m_edtNote2")->text();
                                  // `drive` defaults to an empty std::function, so calling it
                                  // unchecked would throw std::bad_function_call.
                                  if (drive)
                                      drive(open);
                              });
        return shown;
    }

    // Types `text` into the name box and presses OK; answers whether the dialog closed.
    static bool Rename(QDialog* dialog, const QString& text)
    {
        // Fill then Press mirror a person typing and clicking OK. The order matters: OK acts on
        // whatever the box holds at that moment.
        modal::Fill(dialog, "m_edtName", text);
        modal::Press(dialog, "m_btnOK");
        // A refused name leaves the dialog visible and an accepted one hides it. "Closed" still
        // does not prove a write: folderDialogLeavesAFolderThatLeftItsParent closes without
        // renaming.
        return !dialog->isVisible();
    }

private slots:
    void init()
    {
        // The book of most tests:
        //   A: items a1, a2; sub-folders B and E
        //   A\B: item b1; sub-folders C (one item, two sub-folders, one holding
        //   three items) and D (empty)
        //   Z: empty
        URLFOLDER_T* c
            = Folder("C", {Folder("C1", {}, {Item("x"), Item("y"), Item("z")}), Folder("C2")}, {Item("c1")});
        // C is built first so it can be nested in B, making "A/B/C" reachable through At. C counts
        // 4 URL items (c1, x, y, z) and 2 folders (C1, C2), which is the second row of
        // folderDialogShows.
        URLFOLDER_T* b = Folder("B", {c, Folder("D")}, {Item("b1")});
        URLBOOK_T book;
        // Two roots. A's subtree totals 7 items (a1, a2, b1, c1, x, y, z) and 6 folders (B, C, C1,
        // C2, D, E), which is the "top-level folder" row.
        book.lstFolders = {Folder("A", {b, Folder("E")}, {Item("a1"), Item("a2")}), Folder("Z")};
        m_editor = std::make_unique<BookEditor>();
        m_editor->ReplaceBook(book);
        // The prompt script is started here and stopped in cleanup, bracketing each test, because
        // the tests compare the whole list of recorded prompts.
        Prompts::StartScript();
        QVERIFY(!modal::MainWindowExists());
    }

    void cleanup()
    {
        // A dialog test must not bring up a main window as a side effect; this is checked before
        // the script stops and the book is released.
        QVERIFY(!modal::MainWindowExists());
        Prompts::StopScript();
        m_editor.reset();
    }

    void folderDialogShows_data()
    {
        // An empty parent makes the test pass nullptr, which is how a root folder such as A or Z
        // is opened.
        QTest::addColumn<QString>("parent"); // empty: a root folder
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contents");
        QTest::newRow("top-level folder") << ""
                                          << "A"
                                          << "A"
                                          << "7 URL item(s) , 6 Folder(s)";
        QTest::newRow("folder with a subtree") << "A/B"
                                               << "A/B/C"
                                               << "C"
                                               << "4 URL item(s) , 2 Folder(s)";
        // D has no children, so both counts are zero; the summary keeps its fixed wording even
        // then.
        QTest::newRow("empty folder") << "A/B"
                                      << "A/B/D"
                                      << "D"
                                      << "0 URL item(s) , 0 Folder(s)";
    }

    void folderDialogShows()
    {
        QFETCH(QString, parent);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, contents);
        TfrmFolder dialog(*m_editor, parent.isEmpty() ? nullptr : At(qPrintable(parent)),
                          At(qPrintable(folder)), QStringLiteral("\\Handed\\Location"), nullptr);

        QStringList labels;
        QStringList buttons;
        // Only reads and checks while the dialog is open, then cancels. Nothing is renamed, and
        // the test needs no queued prompt answer.
        const Shown shown = Run(dialog, [&](QDialog* open) {
            // Collected in findChildren order and compared as ordered lists, so reordering or
            // adding labels or buttons in the dialog changes the expected lists.
            for (const QLabel* label : open->findChildren<QLabel*>())
                labels << label->text();
            for (const QPushButton* button : open->findChildren<QPushButton*>())
                buttons << button->objectName() + '=' + button->text();
            // Location and contents are display-only; only the name box is editable.
            QVERIFY(modal::Child<QLineEdit>(open, "m_edtNote1")->isReadOnly());
            QVERIFY(modal::Child<QLineEdit>(open, "m_edtNote2")->isReadOnly());
            // OK being the default button lets Enter in the name box confirm.
            QVERIFY(modal::Child<QPushButton>(open, "m_btnOK")->isDefault());
            modal::Press(open, "m_btnCancel");
        });

        QCOMPARE(dialog.objectName(), QStringLiteral("frmFolder"));
        QCOMPARE(shown.caption, QStringLiteral("Folder Property"));
        QCOMPARE(shown.name, name);
        QVERIFY(shown.nameEnabled);
        QCOMPARE(shown.location, QStringLiteral("\\Handed\\Location"));
        QCOMPARE(shown.contents, contents);
        QCOMPARE(labels, (QStringList {"Name:", "Location:", "Contains:"}));
        QCOMPARE(buttons, (QStringList {"m_btnOK=OK", "m_btnCancel=Cancel"}));
    }

    // Dialog renames compare names exactly and check siblings only. For a root, the other roots
    // count as its siblings. A name that is refused produces an error prompt. A blank name
    // produces no prompt and the dialog stays open. Keeping the same name produces no change and
    // no signal.
    void folderDialogRenamesThroughTheEditor_data()
    {
        QTest::addColumn<QString>("parent"); // empty: a root folder
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<QString>("stored"); // the folder's name afterwards; empty: unchanged
        // Thirty-two characters is the longest accepted name.
        const QString len32(32, QLatin1Char('n'));
        // The dialog's text is "Name is too long!", unlike the in-place rename's "The name is too
        // long!"; each path is checked against its own wording.
        QTest::newRow("33 characters") << "A/B"
                                       << "A/B/C" << len32 + 'n' << "Name is too long!"
                                       << "";
        QTest::newRow("blanks only") << "A/B"
                                     << "A/B/C"
                                     << "   "
                                     << ""
                                     << "";
        QTest::newRow("slash") << "A/B"
                               << "A/B/C"
                               << "C/D" << ForbiddenMessage << "";
        // D is C's sibling under A\B, so the exact name is refused.
        QTest::newRow("sibling's name") << "A/B"
                                        << "A/B/C"
                                        << "D"
                                        << "The name has existed!"
                                        << "";
        // Z is a root, so its siblings are the other roots, and A is taken.
        QTest::newRow("another root's name") << ""
                                             << "Z"
                                             << "A"
                                             << "The name has existed!"
                                             << "";
        // 32 letters plus two blanks is 34 characters, yet it is accepted and stored with the
        // blanks. The outer blanks therefore do not count towards the 32-character limit.
        QTest::newRow("32 characters and blanks, kept") << "A/B"
                                                        << "A/B/C" << len32 + "  "
                                                        << "" << len32 + "  ";
        // Sibling D differs only in case, and comparison is exact, so "d" is stored.
        QTest::newRow("sibling's name in other case") << "A/B"
                                                      << "A/B/C"
                                                      << "d"
                                                      << ""
                                                      << "d";
        // E lives under A, not under B, so C may take its name.
        QTest::newRow("name of a folder elsewhere") << "A/B"
                                                    << "A/B/C"
                                                    << "E"
                                                    << ""
                                                    << "E";
        // B is a sub-folder of A, not a root, so root Z may be renamed to B.
        QTest::newRow("root takes a sub-folder's name") << ""
                                                        << "Z"
                                                        << "B"
                                                        << ""
                                                        << "B";
        QTest::newRow("unchanged") << "A/B"
                                   << "A/B/C"
                                   << "C"
                                   << ""
                                   << "";
    }

    void folderDialogRenamesThroughTheEditor()
    {
        QFETCH(QString, parent);
        QFETCH(QString, folder);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        URLFOLDER_T* renamed = At(qPrintable(folder));
        const std::string before = renamed->strName;
        // The dialog is expected to close only when no prompt is expected and the text is not
        // blank. For example, "   " trims to empty, so closes is false; "D" has a message, so
        // closes is false too.
        const bool closes = message.isEmpty() && !typed.trimmed().isEmpty();
        // Counts folderRenamed from the editor, which must fire once per actual rename and never
        // for a refused or unchanged one.
        QSignalSpy announced(m_editor.get(), &BookEditor::folderRenamed);
        TfrmFolder dialog(*m_editor, parent.isEmpty() ? nullptr : At(qPrintable(parent)), renamed,
                          QStringLiteral("\\"), nullptr);

        bool closed = false;
        QString kept;
        Run(dialog, [&](QDialog* open) {
            closed = Rename(open, typed);
            kept = NameBoxText(open);
        });

        QCOMPARE(closed, closes);
        // Holds for every row, closed or not: the box keeps exactly what was typed.
        QCOMPARE(kept, typed);
        // At most one prompt per attempt. When there is one, its kind must be Error, not just its
        // text.
        QCOMPARE(Prompts::RecordedTexts(), message.isEmpty() ? QStringList {} : QStringList {message});
        if (!message.isEmpty())
            QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
        // Names are stored in the book's ANSI form, so the expected QString is converted with
        // ToAnsi before comparing.
        QCOMPARE(renamed->strName, stored.isEmpty() ? before : ToAnsi(stored));
        QCOMPARE(announced.count(), stored.isEmpty() ? 0 : 1);
    }

    void folderDialogLeavesAFolderThatLeftItsParent()
    {
        // The book changed under the open dialog: the folder is no longer where
        // it was shown, so OK closes without writing to it.
        URLFOLDER_T* b = At("A/B");
        URLFOLDER_T* c = At("A/B/C");
        TfrmFolder dialog(*m_editor, b, c, QStringLiteral("\\A\\B"), nullptr);
        QSignalSpy announced(m_editor.get(), &BookEditor::folderRenamed);
        bool closed = false;
        Run(dialog, [&](QDialog* open) {
            // The book is changed from inside the callback, after the dialog was built with b as
            // c's parent and before OK is pressed.
            m_editor->MoveFolder(b, c, nullptr);
            closed = Rename(open, QStringLiteral("New"));
        });
        QVERIFY(closed);
        // The name stays "C", no signal is emitted and no prompt is recorded.
        QCOMPARE(c->strName, std::string("C"));
        QCOMPARE(announced.count(), 0);
        QCOMPARE(Prompts::RecordedTexts(), QStringList {});
    }

    void locationOfATreeNode_data()
    {
        QTest::addColumn<QString>("folder"); // empty: no node
        QTest::addColumn<QString>("location");
        // An invalid index yields the single backslash used for the top of the book.
        QTest::newRow("no node") << ""
                                 << "\\";
        QTest::newRow("top-level node") << "A"
                                        << "\\A";
        // Each ancestor's name is prefixed with a backslash from the top down: A, B, C gives
        // "\A\B\C".
        QTest::newRow("node two levels down") << "A/B/C"
                                              << "\\A\\B\\C";
    }

    void locationOfATreeNode()
    {
        QFETCH(QString, folder);
        QFETCH(QString, location);
        // The tree model is built straight from the editor, with no view, so Location is tested on
        // model indexes alone.
        const FolderTreeModel tree(*m_editor);
        const QModelIndex node = folder.isEmpty() ? QModelIndex() : tree.IndexOf(At(qPrintable(folder)));
        // Guards against a failed lookup: an invalid index would quietly produce "\" and look like
        // the "no node" row.
        QVERIFY(folder.isEmpty() || node.isValid());
        QCOMPARE(PropertyForm::Location(node), location);
    }

    // The mixed dialog counts each folder row as one folder plus its whole subtree, and each URL
    // row as one item.
    void mixDialogShows_data()
    {
        QTest::addColumn<QStringList>("folders"); // folder rows, under A\B
        QTest::addColumn<int>("items"); // URL rows
        QTest::addColumn<QString>("contents");
        // D adds 1 folder and nothing else; the two URL rows add 2 items, giving 2 items and 1
        // folder.
        QTest::newRow("one empty folder row and two URL rows")
            << QStringList {"D"} << 2 << "2 URL item(s) , 1 Folder(s)";
        // C gives 3 folders (C, C1, C2) and 4 items (c1, x, y, z); D gives 1 more folder, giving 4
        // and 4.
        QTest::newRow("two folder rows count themselves and their subtrees")
            << QStringList {"C", "D"} << 0 << "4 URL item(s) , 4 Folder(s)";
        // The same two folder rows plus one URL row raise the items from 4 to 5.
        QTest::newRow("folder and URL rows") << QStringList {"C", "D"} << 1 << "5 URL item(s) , 4 Folder(s)";
    }

    void mixDialogShows()
    {
        QFETCH(QStringList, folders);
        QFETCH(int, items);
        QFETCH(QString, contents);
        QList<ListRecord> rows;
        // Each record sets either the folder or the item and leaves the other null, as a folder
        // row or a URL row of the list would.
        for (const QString& name : folders)
            rows << ListRecord {At(qPrintable("A/B/" + name)), nullptr};
        // The same item twice stands for two rows: the dialog counts rows.
        for (int i = 0; i < items; ++i)
            rows << ListRecord {nullptr, At("A/B")->lstItems.front()};
        // Unlike TfrmFolder, it takes no editor, only the rows and the location to show.
        TfrmMix dialog(rows, QStringLiteral("\\A\\B"), nullptr);

        // OK is pressed with nothing typed, and the dialog must report Accepted.
        const Shown shown = Run(dialog, [](QDialog* open) { modal::Press(open, "m_btnOK"); });

        QCOMPARE(dialog.objectName(), QStringLiteral("frmMix"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(shown.caption, QStringLiteral("Property"));
        // With several rows there is no single name, so the box is empty and disabled.
        QCOMPARE(shown.name, QString());
        QVERIFY(!shown.nameEnabled);
        QCOMPARE(shown.location, QStringLiteral("\\A\\B"));
        QCOMPARE(shown.contents, contents);
    }
};

QTEST_MAIN(TestFolderDialogs)
#include "tst_folderdialogs.moc"
