// The Property command and its folder and mixed-selection dialogs, driven
// through the main window.

#include "common/MainWindowFixture.h"
#include "core/platform/CodePage.h"
#include "gui/dialogs/folder/FolderFrm.h"
#include "gui/dialogs/folder/MixFrm.h"
#include "gui/dialogs/url/URLFrm.h"
#include "gui/platform/Prompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using support::Folder;
using support::Item;
using support::NodeAt;

// What a dialog showed, read while it was open.
struct Shown
{
    // Compared by the tests against "frmFolder", "frmMix" or "frmURL".
    QString type; // objectName of the dialog class's global
    QString caption;
    QString name;
    // Starts true, so the field reads as disabled only when the dialog has an m_edtName field and
    // it is disabled; the mix dialog is expected to disable it.
    bool nameEnabled = true;
    // Text of m_edtNote1: the path of the folder holding what the dialog describes, for example
    // "\A" for B and "\" for a top-level folder such as A or Z.
    QString location;
    // Text of m_edtNote2, in the form "N URL item(s) , M Folder(s)", counting the whole subtree
    // below what is described.
    QString contents;
};

// Compared word for word with the recorded error prompt, so its wording, line break and spacing
// must match the dialog's message exactly.
const QString ForbiddenMessage
    = QStringLiteral("Name cannot contain any of following characters:\n\\ / : * ? \" < > |");

// The book of most tests:
//   A: items a1, a2; sub-folders B and E
//   A\B: item b1; sub-folders C (one item, two sub-folders, one holding three
//   items) and D (empty)
//   Z: empty
URLFOLDER_LIST TestBook()
{
    // C holds item c1 and sub-folders C1 (items x, y, z) and C2 (empty), so its subtree counts 4
    // items and 2 folders, the figures expected for row C.
    URLFOLDER_T* c
        = Folder("C", {Folder("C1", {}, {Item("x"), Item("y"), Item("z")}), Folder("C2")}, {Item("c1")});
    // B adds b1 and the empty D, so its subtree is 5 items (b1, c1, x, y, z) and 4 folders (C, C1,
    // C2, D).
    URLFOLDER_T* b = Folder("B", {c, Folder("D")}, {Item("b1")});
    // A adds a1, a2 and the empty E on top of B, giving 7 items and 6 folders; Z stays empty
    // beside A at the top level.
    return {Folder("A", {b, Folder("E")}, {Item("a1"), Item("a2")}), Folder("Z")};
}

// The folder C of the test book.
const URLFOLDER_T* FolderC(const URLBOOK_T& book)
{
    // Takes the first folder at each of three levels, A then B then C, so it depends on TestBook's
    // order; it finds C even after a rename, because it goes by position, not by name.
    return book.lstFolders.front()->lstFolders.front()->lstFolders.front();
}

} // namespace

// Each slot starts from a fresh main window with TestBook open, runs the Property command through
// its menu action and reads the dialog while it is modal.
class TestProperties : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init and destroyed by cleanup, so no window, selection or book edit carries over
    // from one slot to the next.
    std::unique_ptr<support::MainWindowFixture> m_fx;

    // Thin forwards to the fixture, so the test bodies read as window actions.
    QTreeView* tree() const { return m_fx->Tree(); }
    QTreeView* list() const { return m_fx->List(); }
    void Select(const QString& path) const { m_fx->Select(path); }
    void SelectRows(const QStringList& captions) const { m_fx->SelectRows(captions); }
    void FocusOn(QWidget* widget) const { m_fx->FocusOn(widget); }

    // Runs the Property command; while the dialog it opens is up, reads what
    // it shows and hands it to `drive`, which may close it. Answers what was
    // shown, with an empty type when no dialog opened.
    Shown RunProperty(const std::function<void(QDialog*)>& drive = {}) const
    {
        Shown shown;
        // The watch must exist before Trigger, because the dialog opens and runs inside that call.
        // It reads every field before calling drive, so Shown holds what the dialog first
        // displayed, not drive's edits. A field not found by name keeps its default.
        const modal::WhenShown<QDialog> watch([&](QDialog* dialog) {
            shown.type = dialog->objectName();
            shown.caption = dialog->windowTitle();
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("m_edtName"))) {
                shown.name = name->text();
                shown.nameEnabled = name->isEnabled();
            }
            if (auto* note = dialog->findChild<QLineEdit*>(QStringLiteral("m_edtNote1")))
                shown.location = note->text();
            if (auto* note = dialog->findChild<QLineEdit*>(QStringLiteral("m_edtNote2")))
                shown.contents = note->text();
            if (drive)
                drive(dialog);
        });
        // Fires the action by its object name; shown is filled only if some QDialog appeared
        // during this call.
        m_fx->Trigger("m_muiProp");
        return shown;
    }

    // A persistent index still finds the node if the rename moves it among its siblings; the check
    // right after typing confirms that the edit was committed.
    void RenameInPlace(const QPersistentModelIndex& node, const QString& text) const
    {
        tree()->edit(node);
        m_fx->Type(text);
        QCOMPARE(node.data().toString(), text);
    }

    // Accepting through the button runs the same name checks as a user's click.
    static void ClickOK(QDialog* dialog) { modal::Press(dialog, "m_btnOK"); }

private slots:
    void init()
    {
        // Every slot gets a new fixture with the test book opened, matching the paths used by all
        // the tests below.
        m_fx = std::make_unique<support::MainWindowFixture>();
        m_fx->Open(TestBook());
    }

    void cleanup() { m_fx.reset(); }

    // Rules covered: one folder, as a tree node or a single row, opens the folder dialog; several
    // folder rows, or folder and URL rows together, open the mix dialog; URL rows alone open the
    // item dialog; no selection, or focus in the results pane, opens none.
    void commandChoosesDialog_data()
    {
        QTest::addColumn<QString>("focus"); // "tree", "list" or "find"
        QTest::addColumn<QStringList>("rows"); // rows selected in the list of A\B
        QTest::addColumn<QString>("dialog"); // empty: none
        QTest::newRow("tree node") << "tree" << QStringList {} << "frmFolder";
        QTest::newRow("one folder row") << "list" << QStringList {"C"} << "frmFolder";
        QTest::newRow("two folder rows") << "list" << QStringList {"C", "D"} << "frmMix";
        QTest::newRow("folder and URL rows") << "list" << QStringList {"D", "b1"} << "frmMix";
        QTest::newRow("one URL row") << "list" << QStringList {"b1"} << "frmURL";
        QTest::newRow("list without selection") << "list" << QStringList {} << "";
        QTest::newRow("results list") << "find" << QStringList {"C"} << "";
    }

    void commandChoosesDialog()
    {
        QFETCH(QString, focus);
        QFETCH(QStringList, rows);
        QFETCH(QString, dialog);
        // A\B is listed in every row, so C, D and b1 exist as list rows and the tree has B as its
        // current node.
        Select(QStringLiteral("\\A\\B"));
        SelectRows(rows);
        // The static_cast gives the nested conditional one type, so that every branch converts to
        // QWidget*.
        FocusOn(focus == "tree" ? tree() : focus == "list" ? static_cast<QWidget*>(list()) : m_fx->Results());
        QCOMPARE(RunProperty().type, dialog);
        // Each dialog was deleted when it closed.
        QVERIFY(!frmFolder && !frmMix && !frmURL);
    }

    void severalURLRowsOpenTheItemDialogInPropertyMode()
    {
        // Taken before the command, so its item count can be checked afterwards: the rejected
        // dialog must leave A's two items as they were.
        const URLFOLDER_T* a = m_fx->Book().lstFolders.front();
        Select(QStringLiteral("\\A"));
        SelectRows({"a1", "a2"});
        FocusOn(list());
        URLEditMode mode = URLEditMode::New;
        const Shown shown = RunProperty([&](QDialog* dialog) {
            // Read while the dialog is still open; the starting value New makes the compare fail
            // if this callback never ran.
            mode = qobject_cast<TfrmURL*>(dialog)->m_bEditMode;
            // While it is open, the dialog is the one the global frmURL points to.
            QVERIFY(frmURL == dialog);
            dialog->reject();
        });
        QCOMPARE(shown.type, QStringLiteral("frmURL"));
        QCOMPARE(mode, URLEditMode::Edit);
        QCOMPARE(a->lstItems.size(), size_t(2));
    }

    void folderDialogShows_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("contents");
        // Location is the parent's path, "\" for a top-level folder, and contents count the whole
        // subtree, not only the direct children.
        QTest::newRow("top-level folder from the tree") << "tree"
                                                        << "\\A"
                                                        << ""
                                                        << "A"
                                                        << "\\"
                                                        << "7 URL item(s) , 6 Folder(s)";
        QTest::newRow("folder inside A from the tree") << "tree"
                                                       << "\\A\\B"
                                                       << ""
                                                       << "B"
                                                       << "\\A"
                                                       << "5 URL item(s) , 4 Folder(s)";
        QTest::newRow("empty folder from the tree") << "tree"
                                                    << "\\Z"
                                                    << ""
                                                    << "Z"
                                                    << "\\"
                                                    << "0 URL item(s) , 0 Folder(s)";
        // In the list the dialog describes the selected row's folder C, whose location is the
        // listed folder, not the listed folder B itself.
        QTest::newRow("folder row C while B is listed") << "list"
                                                        << "\\A\\B"
                                                        << "C"
                                                        << "C"
                                                        << "\\A\\B"
                                                        << "4 URL item(s) , 2 Folder(s)";
        QTest::newRow("empty folder row") << "list"
                                          << "\\A\\B"
                                          << "D"
                                          << "D"
                                          << "\\A\\B"
                                          << "0 URL item(s) , 0 Folder(s)";
    }

    void folderDialogShows()
    {
        QFETCH(QString, focus);
        QFETCH(QString, node);
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(QString, location);
        QFETCH(QString, contents);
        Select(node);
        SelectRows({row});
        FocusOn(focus == "tree" ? static_cast<QWidget*>(tree()) : list());

        QStringList labels;
        QStringList buttons;
        // Labels and buttons are gathered in the order findChildren returns them and compared as
        // ordered lists, so an extra, missing or reordered widget fails the test.
        const Shown shown = RunProperty([&](QDialog* dialog) {
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                labels << label->text();
            for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                buttons << button->objectName() + '=' + button->text();
            // Both note fields must be read-only, and OK must be the default button so that Enter
            // accepts.
            QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("m_edtNote1"))->isReadOnly());
            QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("m_edtNote2"))->isReadOnly());
            QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("m_btnOK"))->isDefault());
            // Rejecting leaves the book untouched; only what was shown is under test here.
            dialog->reject();
        });

        QCOMPARE(shown.type, QStringLiteral("frmFolder"));
        QCOMPARE(shown.caption, QStringLiteral("Folder Property"));
        QCOMPARE(shown.name, name);
        QCOMPARE(shown.location, location);
        QCOMPARE(shown.contents, contents);
        QCOMPARE(labels, (QStringList {"Name:", "Location:", "Contains:"}));
        QCOMPARE(buttons, (QStringList {"m_btnOK=OK", "m_btnCancel=Cancel"}));
    }

    void mixDialogShows_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("contents");
        // D counts as one folder and b1 as one item. C and D give 4 folders (C, C1, C2, D) and 4
        // items (c1, x, y, z); adding b1 makes 5 items.
        QTest::newRow("one empty folder row and one URL row")
            << QStringList {"D", "b1"} << "1 URL item(s) , 1 Folder(s)";
        QTest::newRow("two folder rows count themselves and their subtrees")
            << QStringList {"C", "D"} << "4 URL item(s) , 4 Folder(s)";
        QTest::newRow("everything listed") << QStringList {"C", "D", "b1"} << "5 URL item(s) , 4 Folder(s)";
    }

    void mixDialogShows()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, contents);
        Select(QStringLiteral("\\A\\B"));
        SelectRows(rows);
        FocusOn(list());
        // The mix dialog is closed with OK; its name is expected empty and disabled, since several
        // entries have no single name.
        const Shown shown = RunProperty([](QDialog* dialog) { ClickOK(dialog); });
        QCOMPARE(shown.type, QStringLiteral("frmMix"));
        QCOMPARE(shown.caption, QStringLiteral("Property"));
        QCOMPARE(shown.name, QString());
        QVERIFY(!shown.nameEnabled);
        QCOMPARE(shown.location, QStringLiteral("\\A\\B"));
        QCOMPARE(shown.contents, contents);
    }

    void mixDialogOnTopLevelFolder()
    {
        // Counts at the top level: B's subtree plus B itself gives 5 folders and 5 items, and a1
        // and a2 raise the items to 7; E is not selected, so it is not counted.
        Select(QStringLiteral("\\A"));
        SelectRows({"B", "a1", "a2"});
        FocusOn(list());
        const Shown shown = RunProperty();
        QCOMPARE(shown.location, QStringLiteral("\\A"));
        QCOMPARE(shown.contents, QStringLiteral("7 URL item(s) , 5 Folder(s)"));
    }

    // Order of checks shown by the rows: length first, then forbidden characters, then a sibling
    // of the same name compared with case. Blank or empty names are refused with no message, and a
    // name equal to the folder's own is accepted.
    void folderDialogOKChecksName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<bool>("closes");
        // 32 characters is the longest name accepted; one more is refused.
        const QString len32(32, QLatin1Char('n'));
        QTest::newRow("33 characters") << len32 + 'n' << "Name is too long!" << false;
        QTest::newRow("blanks only") << "   "
                                     << "" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
        QTest::newRow("slash") << "C/D" << ForbiddenMessage << false;
        QTest::newRow("33 characters with a slash: length first")
            << len32 + '|' << "Name is too long!" << false;
        QTest::newRow("sibling's name") << "D"
                                        << "The name has existed!" << false;
        QTest::newRow("32 characters") << len32 << "" << true;
        // 34 characters with two trailing blanks still closes the dialog, and the stored name
        // keeps the blanks, since the check below compares it with typed unchanged.
        QTest::newRow("32 characters and blanks, kept") << len32 + "  "
                                                        << "" << true;
        QTest::newRow("sibling's name in other case") << "d"
                                                      << "" << true;
        QTest::newRow("unchanged") << "C"
                                   << "" << true;
    }

    void folderDialogOKChecksName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, closes);
        // Both panes in one slot: the book is reopened and the recorded prompts cleared on each
        // pass, so the second pass starts from the original names and counts only its own
        // messages.
        for (const QString focus : {"tree", "list"}) {
            Prompts::ClearRecorded();
            m_fx->Open(TestBook());
            // Taken before the dialog runs, so it still refers to C's node after a rename.
            const QPersistentModelIndex cNode = NodeAt(tree(), QStringLiteral("\\A\\B\\C"));
            // The tree pass selects C's node itself; the list pass lists B and selects row C.
            Select(focus == "tree" ? QStringLiteral("\\A\\B\\C") : QStringLiteral("\\A\\B"));
            SelectRows({"C"});
            FocusOn(focus == "tree" ? static_cast<QWidget*>(tree()) : list());

            bool stayedOpen = false;
            QString kept;
            RunProperty([&](QDialog* dialog) {
                modal::Fill(dialog, "m_edtName", typed);
                ClickOK(dialog);
                // A refused name leaves the dialog open, so Cancel closes it and lets RunProperty
                // return.
                stayedOpen = dialog->isVisible();
                // The field keeps exactly what was typed, refused or not; nothing is trimmed or
                // cleared.
                kept = dialog->findChild<QLineEdit*>(QStringLiteral("m_edtName"))->text();
                if (stayedOpen)
                    modal::Press(dialog, "m_btnCancel");
            });

            QCOMPARE(stayedOpen, !closes);
            QCOMPARE(kept, typed);
            // Either no prompt at all, or exactly the expected one raised as an error.
            QCOMPARE(Prompts::RecordedTexts(), message.isEmpty() ? QStringList {} : QStringList {message});
            if (!message.isEmpty())
                QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
            // Accepted names are stored as typed; a refused one leaves C as it was, in the book
            // and in the tree.
            const QString name = closes ? typed : QStringLiteral("C");
            // The book stores names as code-page bytes, hence the conversion back.
            QCOMPARE(FromAnsi(FolderC(m_fx->Book())->strName), name);
            QCOMPARE(cNode.data().toString(), name);
            if (focus == "list") {
                QVERIFY(support::RowByCaption(list(), name) >= 0);
                // B's list still has three rows, C under its current name, D and b1, so the rename
                // neither added nor dropped a row.
                QCOMPARE(list()->model()->rowCount(), 3);
            }
        }
    }

    void cancelChangesNothing()
    {
        Select(QStringLiteral("\\A\\B"));
        FocusOn(tree());
        // Escape cancels after the field was changed, so the typed name must not reach the book.
        RunProperty([](QDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("m_edtName"))->setText(QStringLiteral("New"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // The first child of A must still be named B, both in the tree and in the book.
        QCOMPARE(support::ChildNode(NodeAt(tree(), QStringLiteral("\\A")), 0).data().toString(),
                 QStringLiteral("B"));
        QCOMPARE(m_fx->Book().lstFolders.front()->lstFolders.front()->strName, std::string("B"));
    }

    void listModeRenamesTheRowsOwnFolder()
    {
        // The node of C was renamed in the tree while B stayed listed, and a
        // sibling took the name "C" since: the row shows its folder's current
        // name, and the dialog renames that folder, not the one now called "C".
        Select(QStringLiteral("\\A\\B"));
        // Folder pointers and persistent indexes are taken before the renames, so they follow C
        // and D themselves rather than their paths.
        const QPersistentModelIndex b = NodeAt(tree(), QStringLiteral("\\A\\B"));
        URLFOLDER_T* c = NodeFolder(NodeAt(tree(), QStringLiteral("\\A\\B\\C")));
        URLFOLDER_T* d = NodeFolder(NodeAt(tree(), QStringLiteral("\\A\\B\\D")));
        const QPersistentModelIndex cNode = NodeAt(tree(), QStringLiteral("\\A\\B\\C"));
        const QPersistentModelIndex dNode = NodeAt(tree(), QStringLiteral("\\A\\B\\D"));
        RenameInPlace(cNode, QStringLiteral("Q"));
        RenameInPlace(dNode, QStringLiteral("C"));
        // After the two renames, the path \A\B\C leads to D's node.
        QVERIFY(NodeAt(tree(), QStringLiteral("\\A\\B\\C")) == dNode);

        // The row captioned Q is C's row, showing its folder's current name.
        SelectRows({"Q"});
        QCOMPARE(support::SelectedRowCount(list()), 1);
        FocusOn(list());
        const Shown shown = RunProperty([](QDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("m_edtName"))->setText(QStringLiteral("R"));
            ClickOK(dialog);
        });
        // The dialog showed the row folder's name Q; OK then renames C to R while D keeps the name
        // C, in the book and the tree alike, and B still has two child nodes.
        QCOMPARE(shown.name, QStringLiteral("Q"));
        QCOMPARE(c->strName, std::string("R"));
        QCOMPARE(d->strName, std::string("C"));
        QCOMPARE(cNode.data().toString(), QStringLiteral("R"));
        QCOMPARE(dNode.data().toString(), QStringLiteral("C"));
        QCOMPARE(tree()->model()->rowCount(b), 2);
    }
};

// QTEST_MAIN creates the application object that the window and dialogs need.
QTEST_MAIN(TestProperties)
#include "tst_properties.moc"
