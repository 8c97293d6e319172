// The URL item dialog, driven through the main window: its commands, a drop of text, the list it changes.

#include "common/MainWindowFixture.h"
#include "gui/dialogs/url/URLFrm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>
#include <memory>

using namespace support;

namespace {

// One root folder: a sub-folder and three items, listed as
// "mail", "beta", "delta", "gamma".
const QList<FolderSpec> kBook {
    {"web",
     {{"mail", {}, {}}},
     {"gamma|http://g.example/|", "beta|http://b.example/|", "delta|http://d.example/|first\r\nsecond"}}};

// Runs `open` (which shows the dialog modally) and, once the dialog is up,
// `drive` on it; the dialog is known as frmURL while it is open.
void WithDialog(const std::function<void()>& open, const std::function<void(TfrmURL*)>& drive)
{
    // Comparing frmURL with the shown dialog here, and checking at the end that it is null again,
    // pins the global to the time the dialog is open and no longer.
    modal::Drive<TfrmURL>(open, [&](TfrmURL* dialog) {
        QCOMPARE(frmURL, dialog);
        drive(dialog);
    });
    // QVERIFY returns from this helper only; the failure is still recorded for the running test.
    QVERIFY(!frmURL);
}

// Drops `text` from another program onto the list, as the platform delivers it.
void DropText(QAbstractScrollArea* list, const QString& text)
{
    // The three events hold a pointer to this data. It lives on the stack, which is enough because
    // sendEvent delivers each event before it returns.
    QMimeData data;
    data.setText(text);
    QWidget* viewport = list->viewport();
    // The viewport's centre is a point that lies inside the list whatever its size.
    const QPoint pos = viewport->rect().center();
    const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, allowed, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    // The drag must be accepted on entry, the way a platform drop starts; without it the later
    // events would not show how a real drop is handled.
    QVERIFY(enter.isAccepted());
    // The move is sent between enter and drop to match the platform's order. Whether it is
    // accepted is not checked.
    QDragMoveEvent move(pos, allowed, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(pos, allowed, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
}

// Clearing first and then sending key clicks puts the text through the box's own key handling, so
// the typing limits that typingIsCapped measures apply. The box must be a QLineEdit or a
// QPlainTextEdit, because the second cast is used unchecked.
void Type(QWidget* box, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->clear();
    else
        qobject_cast<QPlainTextEdit*>(box)->clear();
    QTest::keyClicks(box, text);
}

// A QPlainTextEdit joins its blocks with "\n", which is why stored CRLF remarks read back here
// with plain line breaks.
QString BoxText(const QWidget* box)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(box))
        return edit->text();
    return qobject_cast<const QPlainTextEdit*>(box)->toPlainText();
}

// Setting text as the program bypasses key handling. typingIsCapped shows this lets text longer
// than the typing limit go in whole.
void SetBoxText(QWidget* box, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->setText(text);
    else
        qobject_cast<QPlainTextEdit*>(box)->setPlainText(text);
}

// For a line edit, the end is the position just past the last character. For a memo, the cursor
// moves to the start or the end of the whole document.
void MoveCursor(QWidget* box, bool toEnd)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->setCursorPosition(toEnd ? int(edit->text().size()) : 0);
    else
        qobject_cast<QPlainTextEdit*>(box)->moveCursor(toEnd ? QTextCursor::End : QTextCursor::Start);
}

// Titles come back in the folder's stored order, in which new items are appended. That order
// differs from the list, which shows sub-folders first and then items sorted by title.
QStringList ItemTitles(const URLFOLDER_T* folder)
{
    QStringList titles;
    for (const URLITEM_T* item : folder->lstItems)
        titles << FromAnsi(item->strTitle);
    return titles;
}

} // namespace

class TestURLItem : public QObject
{
    Q_OBJECT

private:
    // The fixture is built fresh in init and destroyed in cleanup, so no window or book state
    // carries from one test function to the next.
    std::unique_ptr<MainWindowFixture> m_f;

    // The book above, its root folder selected, so the list shows it.
    const URLFOLDER_T* OpenBook()
    {
        // The path selects the "web" root folder in the tree, and front() returns that same
        // folder, the book's only root.
        m_f->OpenSpec(kBook, QStringLiteral("\\web"));
        return m_f->Book().lstFolders.front();
    }

    // The properties command, given with the list focused.
    void OpenProperties() const
    {
        m_f->FocusOn(m_f->List());
        // The action is found by its object name and triggered as the menu would trigger it.
        m_f->Trigger("m_muiProp");
    }

    // Unlike OpenProperties, this does not move focus; the new-URL command only needs a selected
    // folder.
    void NewURL() const { m_f->Trigger("m_muiNewURL"); }

    // Each selected row's column-0 text is its title, so the result lists the selected titles in
    // the selection model's order.
    QStringList SelectedCaptions() const
    {
        QStringList captions;
        for (const QModelIndex& row : m_f->List()->selectionModel()->selectedRows())
            captions << row.data().toString();
        return captions;
    }

    // The model maps a list row back to the stored item object, so tests can check that a row
    // shows exactly that item. The cast is not checked.
    const URLITEM_T* ListedItem(int row) const
    {
        return qobject_cast<const URLListModel*>(m_f->List()->model())->RowItem(row);
    }

private slots:
    // The default locale is fixed once for all tests, so locale-dependent text compares against
    // the English strings used below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        m_f = std::make_unique<MainWindowFixture>();
        // Clearing the clipboard matters because a new dialog takes its address from clipboard
        // text, as addressFromClipboard shows; otherwise text left by an earlier test could fill
        // the address.
        QApplication::clipboard()->clear();
    }

    void cleanup() { m_f.reset(); }

    void newItemTakesItsSortedPlace()
    {
        const URLFOLDER_T* folder = OpenBook();
        // The status is overwritten with a marker first, so the final check proves the status was
        // rewritten after OK rather than left from opening the book.
        m_f->Control<QLabel>("m_lblStatus")->setText(QStringLiteral("untouched"));
        WithDialog([&] { NewURL(); },
                   [&](TfrmURL* dialog) {
                       QCOMPARE(dialog->windowTitle(), QStringLiteral("New URL"));
                       QCOMPARE(dialog->parentWidget(), m_f->Window());
                       // The blanks and tab around the title and address must be trimmed away
                       // before storing, as the checks after the dialog closes require.
                       Type(dialog->m_edtTitle, QStringLiteral("  charlie \t"));
                       Type(dialog->m_edtAddress, QStringLiteral(" http://c.example/ "));
                       // The remark is typed as "  one", Return, "two ", Return. It is stored as
                       // "one\r\ntwo", trimmed at both ends and joined with CRLF.
                       Type(dialog->m_mmRemark, QStringLiteral("  one"));
                       QTest::keyClick(dialog->m_mmRemark, Qt::Key_Return);
                       QTest::keyClicks(dialog->m_mmRemark, QStringLiteral("two "));
                       QTest::keyClick(dialog->m_mmRemark, Qt::Key_Return);
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                       QVERIFY(!dialog->isVisible());
                   });

        // An accepted entry raises no prompt at all.
        QVERIFY(Prompts::Recorded().empty());
        // Appended to the book, placed in the list by title.
        QCOMPARE(ItemTitles(folder), (QStringList {"gamma", "beta", "delta", "charlie"}));
        const URLITEM_T* item = folder->lstItems.back();
        QCOMPARE(item->strAddress, std::string("http://c.example/"));
        QCOMPARE(item->strRemark, std::string("one\r\ntwo"));
        // Sorting puts the sub-folder first and then the titles beta, charlie, delta, gamma. That
        // places the new item at row 2.
        QCOMPARE(topTexts(m_f->List()), (QStringList {"mail", "beta", "charlie", "delta", "gamma"}));
        QCOMPARE(CellTexts(m_f->List(), 2), (QStringList {"charlie", "http://c.example/", "one\r\ntwo"}));
        QCOMPARE(ListedItem(2), item);
        // Adding an item leaves nothing selected in the list.
        QCOMPARE(SelectedRowCount(m_f->List()), 0);
        // The status counts the list as it is now.
        QCOMPARE(m_f->Status(), QStringLiteral("5 item(s)"));
    }

    void newItemAfterTitleEditLeavesListSorted()
    {
        // An edited title keeps its row where it was; a row added after it
        // leaves the list as a whole re-sort would, not as a search in the
        // unsorted rows would place it.
        OpenBook();
        // Only beta is selected, so the properties command edits that single item.
        m_f->SelectRows({"beta"});
        WithDialog([&] { OpenProperties(); },
                   [](TfrmURL* dialog) {
                       Type(dialog->m_edtTitle, QStringLiteral("zulu"));
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                   });
        // zulu stays in beta's old row 1 instead of moving to the end.
        QCOMPARE(topTexts(m_f->List()), (QStringList {"mail", "zulu", "delta", "gamma"}));

        WithDialog([&] { NewURL(); },
                   [](TfrmURL* dialog) {
                       Type(dialog->m_edtTitle, QStringLiteral("charlie"));
                       Type(dialog->m_edtAddress, QStringLiteral("http://c.example/"));
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                   });
        // The new row triggers a full re-sort that also moves zulu to the end, rather than a
        // placement based on the unsorted rows.
        QCOMPARE(topTexts(m_f->List()), (QStringList {"mail", "charlie", "delta", "gamma", "zulu"}));
        // The edited row stays selected through the re-sort.
        QCOMPARE(SelectedCaptions(), QStringList {"zulu"});
    }

    // Cancel must drop everything typed, leaving three stored items and four list rows.
    void cancelWritesNothing()
    {
        const URLFOLDER_T* folder = OpenBook();
        WithDialog([&] { NewURL(); },
                   [](TfrmURL* dialog) {
                       Type(dialog->m_edtTitle, QStringLiteral("kept out"));
                       Type(dialog->m_edtAddress, QStringLiteral("http://k.example/"));
                       QTest::mouseClick(dialog->m_btnCancel, Qt::LeftButton);
                   });
        QCOMPARE(folder->lstItems.size(), size_t(3));
        QCOMPARE(m_f->List()->model()->rowCount(), 4);
    }

    void newItemInputChecks_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("selected"); // rows selected in the list
        // An empty message marks an input that must be accepted; any other value is the one error
        // text the dialog must show.
        QTest::addColumn<QString>("message"); // empty: accepted

        // These texts are compared character for character with what the dialog shows, including
        // their spacing and wording.
        const QString empty = QStringLiteral("Title or Address can not be empty !");
        const QString exists = QStringLiteral("The title has existed!");
        QTest::newRow("empty title") << ""
                                     << "http://x.example/" << QStringList {} << empty;
        QTest::newRow("title of blanks") << " \t "
                                         << "http://x.example/" << QStringList {} << empty;
        QTest::newRow("address of blanks") << "x"
                                           << "   " << QStringList {} << empty;
        QTest::newRow("title of an item") << "beta"
                                          << "http://x.example/" << QStringList {} << exists;
        // The title is trimmed before the clash check, so "  delta  " clashes with delta.
        QTest::newRow("blanks around a title of an item") << "  delta  "
                                                          << "http://x.example/" << QStringList {} << exists;
        // A sub-folder name counts as a taken title too.
        QTest::newRow("title of a sub-folder") << "mail"
                                               << "http://x.example/" << QStringList {} << exists;
        // Rows selected in the list do not change the check for a new item; gamma still clashes.
        QTest::newRow("several rows selected")
            << "gamma"
            << "http://x.example/" << QStringList {"beta", "gamma"} << exists;
        // Titles are compared case-sensitively, so "Beta" is accepted beside beta.
        QTest::newRow("other letter case") << "Beta"
                                           << "http://x.example/" << QStringList {} << "";
        // No remark is needed. The address "x" is accepted although it has no URL form, and the
        // selected rows play no part.
        QTest::newRow("empty remark") << "zeta"
                                      << "x" << QStringList {"beta", "delta"} << "";
    }

    void newItemInputChecks()
    {
        QFETCH(QString, title);
        QFETCH(QString, address);
        QFETCH(QStringList, selected);
        QFETCH(QString, message);
        const URLFOLDER_T* folder = OpenBook();
        m_f->SelectRows(selected);
        // Confirms the selection was really made, so each row tests the selection it claims.
        QCOMPARE(SelectedRowCount(m_f->List()), selected.size());

        bool stayedOpen = false;
        WithDialog([&] { NewURL(); },
                   [&](TfrmURL* dialog) {
                       Type(dialog->m_edtTitle, title);
                       Type(dialog->m_edtAddress, address);
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                       // Visibility is read right after OK: an accepted dialog closes, and a
                       // rejected one stays open after its error.
                       stayedOpen = dialog->isVisible();
                   });

        if (message.isEmpty()) {
            QVERIFY(Prompts::Recorded().empty());
            QVERIFY(!stayedOpen);
            // On success the item is appended to the stored items, keeping its title as typed, and
            // the list gains one row.
            QCOMPARE(ItemTitles(folder).size(), 4);
            QCOMPARE(ItemTitles(folder).back(), title);
            QCOMPARE(m_f->List()->model()->rowCount(), 5);
        } else {
            // On failure exactly one prompt appears, of the error kind, and neither the book nor
            // the list changes.
            QCOMPARE(Prompts::RecordedTexts(), QStringList {message});
            QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
            QVERIFY(stayedOpen);
            QCOMPARE(ItemTitles(folder).size(), 3);
            QCOMPARE(m_f->List()->model()->rowCount(), 4);
        }
    }

    void newItemWithoutFolder_data()
    {
        QTest::addColumn<bool>("emptyBook");
        QTest::newRow("no node selected") << false;
        QTest::newRow("book without folders") << true;
    }

    void newItemWithoutFolder()
    {
        QFETCH(bool, emptyBook);
        // The full book is opened without a path, and the empty book has no folders at all.
        // Clearing the tree's current index then leaves no folder selected in either case.
        m_f->OpenSpec(emptyBook ? QList<FolderSpec> {} : kBook);
        m_f->Tree()->setCurrentIndex({});

        // With no folder at all the command is disabled; text dropped on the
        // list still opens the dialog.
        bool stayedOpen = true;
        // With no folders the command is disabled, so a drop on the list opens the dialog instead.
        WithDialog([&] { emptyBook ? DropText(m_f->List(), QStringLiteral("http://l.example/")) : NewURL(); },
                   [&](TfrmURL* dialog) {
                       Type(dialog->m_edtTitle, QStringLiteral("lost"));
                       Type(dialog->m_edtAddress, QStringLiteral("http://l.example/"));
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                       stayedOpen = dialog->isVisible();
                   });

        // The dialog closes on OK even though nothing can be stored, after one warning.
        QVERIFY(!stayedOpen);
        QCOMPARE(Prompts::RecordedTexts(), QStringList {"Please create a folder first."});
        QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Warning);
        // For the empty book this loop runs zero times. For kBook it checks that the one root
        // still holds its three items.
        for (const URLFOLDER_T* root : m_f->Book().lstFolders)
            QCOMPARE(root->lstItems.size(), size_t(3));
        // With no folder selected the list shows no rows.
        QCOMPARE(m_f->List()->model()->rowCount(), 0);
    }

    void propertiesOfOneItem_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message"); // empty: accepted
        // The expected list after OK, whether or not the edit was accepted.
        QTest::addColumn<QStringList>("rows"); // the list afterwards
        // An unchanged title does not clash with the item itself.
        QTest::newRow("title unchanged") << "delta"
                                         << "" << QStringList {"mail", "beta", "delta", "gamma"};
        // " zulu " is trimmed, and the item keeps row 2 although "zulu" sorts last.
        QTest::newRow("title sorting elsewhere keeps the row's place")
            << " zulu "
            << "" << QStringList {"mail", "beta", "zulu", "gamma"};
        QTest::newRow("title of another row")
            << "gamma"
            << "The title has existed!" << QStringList {"mail", "beta", "delta", "gamma"};
        QTest::newRow("empty title") << ""
                                     << "Title or Address can not be empty !"
                                     << QStringList {"mail", "beta", "delta", "gamma"};
    }

    void propertiesOfOneItem()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QStringList, rows);
        const URLFOLDER_T* folder = OpenBook();
        // Stored order is gamma, beta, delta, so the last stored item is delta.
        const URLITEM_T* item = folder->lstItems.back(); // delta
        m_f->SelectRows({"delta"});
        // The clipboard plays no part here.
        QApplication::clipboard()->setText(QStringLiteral("http://clip.example/"));

        WithDialog([&] { OpenProperties(); },
                   [&](TfrmURL* dialog) {
                       QCOMPARE(dialog->windowTitle(), QStringLiteral("URL Property"));
                       QCOMPARE(dialog->m_edtTitle->text(), QStringLiteral("delta"));
                       QCOMPARE(dialog->m_edtAddress->text(), QStringLiteral("http://d.example/"));
                       // The stored CRLF remark appears as two blocks joined by "\n".
                       QCOMPARE(dialog->m_mmRemark->toPlainText(), QStringLiteral("first\nsecond"));
                       QCOMPARE(dialog->m_mmRemark->document()->blockCount(), 2);
                       Type(dialog->m_edtTitle, title);
                       // Ctrl+End puts the cursor at the memo's end, so "!" is appended after
                       // "second".
                       QTest::keyClick(dialog->m_mmRemark, Qt::Key_End, Qt::ControlModifier);
                       QTest::keyClicks(dialog->m_mmRemark, QStringLiteral("!"));
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                       // The dialog stays open exactly when an error was shown.
                       QCOMPARE(dialog->isVisible(), !message.isEmpty());
                   });

        QCOMPARE(topTexts(m_f->List()), rows);
        if (message.isEmpty()) {
            QVERIFY(Prompts::Recorded().empty());
            // Row 2 is the edited item's row in every accepted case, so rows[2] is its expected
            // title.
            QCOMPARE(FromAnsi(item->strTitle), rows[2]);
            QCOMPARE(item->strRemark, std::string("first\r\nsecond!"));
            QCOMPARE(CellTexts(m_f->List(), 2),
                     (QStringList {rows[2], "http://d.example/", "first\r\nsecond!"}));
            QCOMPARE(ListedItem(2), item);
        } else {
            QCOMPARE(Prompts::RecordedTexts(), QStringList {message});
            QCOMPARE(item->strTitle, std::string("delta"));
            QCOMPARE(item->strRemark, std::string("first\r\nsecond"));
        }
        // Editing properties never adds or removes stored items.
        QCOMPARE(folder->lstItems.size(), size_t(3));
    }

    void propertiesOfSeveralItems()
    {
        const URLFOLDER_T* folder = OpenBook();
        m_f->SelectRows({"beta", "gamma"});
        WithDialog([&] { OpenProperties(); },
                   [](TfrmURL* dialog) {
                       // With two rows selected, all three boxes are disabled, empty and painted
                       // in the same grey.
                       QCOMPARE(dialog->windowTitle(), QStringLiteral("URL(s) Property"));
                       for (QWidget* box : {static_cast<QWidget*>(dialog->m_edtTitle),
                                            static_cast<QWidget*>(dialog->m_edtAddress),
                                            static_cast<QWidget*>(dialog->m_mmRemark)}) {
                           QVERIFY(!box->isEnabled());
                           QCOMPARE(BoxText(box), QString());
                           QCOMPARE(box->palette().color(QPalette::Disabled, QPalette::Base),
                                    QColor(160, 160, 164));
                       }
                       // "T" works, but there is no address to use.
                       QTest::mouseClick(dialog->m_btnGetTitle, Qt::LeftButton);
                       QCOMPARE(Prompts::RecordedTexts(), QStringList {"Address can not be empty."});
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                       QVERIFY(!dialog->isVisible());
                   });

        // The one prompt is the one from "T"; OK on several items adds none.
        QCOMPARE(Prompts::Recorded().size(), size_t(1));
        QCOMPARE(ItemTitles(folder), (QStringList {"gamma", "beta", "delta"}));
        // OK with empty, disabled boxes leaves the selected items' titles, addresses and order as
        // they were.
        QCOMPARE(folder->lstItems[1]->strAddress, std::string("http://b.example/"));
        QCOMPARE(topTexts(m_f->List()), (QStringList {"mail", "beta", "delta", "gamma"}));
        // beta's remark cell is empty because kBook gives beta no remark.
        QCOMPARE(CellTexts(m_f->List(), 1), (QStringList {"beta", "http://b.example/", ""}));
    }

    void addressFromClipboard_data()
    {
        // The long address is 20 + 1980 = 2000 characters; the expected value keeps only the first
        // 1022.
        const QString longAddress = "http://long.example/" + QString(1980, 'x');
        QTest::addColumn<QString>("clipboard"); // empty: nothing on the clipboard
        QTest::addColumn<QString>("dropped"); // empty: opened by the command
        QTest::addColumn<QString>("address");
        // A clipboard address replaces the dropped text, and its letter case is kept as it is.
        QTest::newRow("address replaces a dropped one") << "HTTP://Clip.Example/a"
                                                        << "http://drop.example/"
                                                        << "HTTP://Clip.Example/a";
        QTest::newRow("address with the command") << "ftp://ftp.example/pub"
                                                  << ""
                                                  << "ftp://ftp.example/pub";
        QTest::newRow("other text keeps the dropped address") << "just words"
                                                              << "http://drop.example/"
                                                              << "http://drop.example/";
        // The clipboard text must match as a whole, so a trailing line break makes it no address
        // and the dropped text stays.
        QTest::newRow("trailing line break does not match") << "http://clip.example/\n"
                                                            << "http://drop.example/"
                                                            << "http://drop.example/";
        // Nothing on the clipboard and no drop leaves the address empty.
        QTest::newRow("empty clipboard") << ""
                                         << ""
                                         << "";
        QTest::newRow("2000 characters cut to 1022") << longAddress << "" << longAddress.left(1022);
        // Letters are matched as characters, not as the bytes of their UTF-8 form.
        QTest::newRow("letters beyond ASCII in the host") << "http://b\u00fccher.example/"
                                                          << "http://drop.example/"
                                                          << "http://b\u00fccher.example/";
        QTest::newRow("letters beyond ASCII in the path") << "https://example.com/caf\u00e9"
                                                          << ""
                                                          << "https://example.com/caf\u00e9";
        QTest::newRow("text the matcher gives up on is no address")
            << QStringLiteral("http://") + QStringLiteral("a.").repeated(352) << "http://drop.example/"
            << "http://drop.example/";
        // Text the program puts in goes in whole, past the typing limit.
        QTest::newRow("long dropped text") << "" << QString(700, 'd') << QString(700, 'd');
    }

    void addressFromClipboard()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, dropped);
        QFETCH(QString, address);
        OpenBook();
        // init has already cleared the clipboard, so an empty row means nothing is on it.
        if (!clipboard.isEmpty())
            QApplication::clipboard()->setText(clipboard);

        QString shown;
        WithDialog(
            [&] {
                if (dropped.isEmpty())
                    NewURL();
                else
                    DropText(m_f->List(), dropped);
            },
            [&](TfrmURL* dialog) { shown = dialog->m_edtAddress->text(); });
        // The address is compared as the dialog first showed it, before any input.
        QCOMPARE(shown, address);
    }

    void remarkIsStoredTrimmedWithCrLf_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("stored");
        // A memo of only blanks and line breaks is stored as an empty remark.
        QTest::newRow("only blanks and line breaks") << " \n\t\n  \n"
                                                     << "";
        QTest::newRow("several lines") << "first\nsecond\n\nfourth"
                                       << "first\r\nsecond\r\n\r\nfourth";
        // Trimming applies to the whole text only. The spaces inside, next to the line break, are
        // kept, and the break becomes CRLF.
        QTest::newRow("trimmed around, kept inside") << "\n  a  \n  b  \n"
                                                     << "a  \r\n  b";
        // An inner non-breaking space must survive storing and reading back through FromAnsi.
        QTest::newRow("non-breaking space kept")
            << QStringLiteral(u"a\u00A0b") << QStringLiteral(u"a\u00A0b");
    }

    void remarkIsStoredTrimmedWithCrLf()
    {
        QFETCH(QString, memo);
        QFETCH(QString, stored);
        const URLFOLDER_T* folder = OpenBook();
        WithDialog([&] { NewURL(); },
                   [&](TfrmURL* dialog) {
                       Type(dialog->m_edtTitle, QStringLiteral("remarked"));
                       Type(dialog->m_edtAddress, QStringLiteral("http://r.example/"));
                       // Set as the program so the memo holds exactly this text, line breaks
                       // included, without key handling.
                       dialog->m_mmRemark->setPlainText(memo);
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                   });
        QCOMPARE(folder->lstItems.size(), size_t(4));
        QCOMPARE(FromAnsi(folder->lstItems.back()->strRemark), stored);
    }

    void typingIsCapped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("limit");
        // Typing limits per box: 255 for the title, 511 for the address, 1023 for the remark.
        QTest::newRow("title") << "m_edtTitle" << 255;
        QTest::newRow("address") << "m_edtAddress" << 511;
        QTest::newRow("remark") << "m_mmRemark" << 1023;
    }

    void typingIsCapped()
    {
        QFETCH(QString, box);
        QFETCH(int, limit);
        BookEditor editor;
        // The dialog is built on its own, with no parent and a fresh BookEditor, so only the
        // boxes' limits are exercised.
        TfrmURL dialog(nullptr, {editor});
        // The box is looked up by its object name from the data row.
        QWidget* edit = dialog.findChild<QWidget*>(box);
        QVERIFY(edit);

        // Typed: stops at the limit.
        Type(edit, QString(limit - 2, 'a') + "bcde");
        QCOMPARE(BoxText(edit), QString(limit - 2, 'a') + "bc");

        // Pasted: what fits goes in, at the cursor.
        SetBoxText(edit, QString(limit - 3, 'a'));
        QApplication::clipboard()->setText(QStringLiteral("123456"));
        MoveCursor(edit, false);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(BoxText(edit), "123" + QString(limit - 3, 'a'));

        // Set by the program: goes in whole, and typing cannot lengthen it,
        // not even after a deletion; a shorter replacement goes in.
        const QString longer(limit + 100, 'x');
        // Text set by the program is limit + 100 characters long and goes in unshortened.
        SetBoxText(edit, longer);
        QCOMPARE(BoxText(edit), longer);
        MoveCursor(edit, true);
        QTest::keyClicks(edit, QStringLiteral("yz"));
        QCOMPARE(BoxText(edit), longer);
        // After Backspace the text is limit + 99 characters, still over the limit, so the
        // following "yz" adds nothing.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("yz"));
        QCOMPARE(BoxText(edit), QString(limit + 99, 'x'));
        // Select all and then type: the replacement "yz" is shorter than the limit, so it goes in.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("yz"));
        QCOMPARE(BoxText(edit), QStringLiteral("yz"));
    }
};

// QTEST_MAIN creates the application object that the widgets and the clipboard need. It runs each
// private slot as a test, with init and cleanup around every one.
QTEST_MAIN(TestURLItem)
#include "tst_urlitem.moc"
