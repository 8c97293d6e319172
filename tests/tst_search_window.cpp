// The search and the duplicate search through the main window: the search
// panel's controls, the results rows, the status texts, the results popup and
// the View toggles of both panels.

#include "common/MainWindowFixture.h"
#include "common/RecordingBrowser.h"
#include "core/platform/CodePage.h"
#include "gui/views/ResultsModel.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using support::MainWindowFixture;

namespace {

// Allocates a record with new from three texts, each converted with ToAnsi, and returns the raw
// pointer for a folder's item list to hold.
URLITEM_T* Item(const QString& title, const QString& address, const QString& remark = {})
{
    return new URLITEM_T {ToAnsi(title), ToAnsi(address), ToAnsi(remark)};
}

// Allocates a folder with new, moving the given sub-folder and item lists into it; the caller
// places the pointer in a parent list or in the book's top list.
URLFOLDER_T* Folder(const QString& name, URLFOLDER_LIST folders, URLITEM_LIST items)
{
    return new URLFOLDER_T {ToAnsi(name), std::move(folders), std::move(items)};
}

// The book searched below. The tree shows Q before R, and R's sub-folder Z
// after R's own items; Z stays collapsed.
URLFOLDER_LIST SearchBook()
{
    // Z is built first because R takes it as a sub-folder. Gamma holds "abc" only in its address,
    // and Delta only in its remark, after a line break.
    URLFOLDER_T* z = Folder(QStringLiteral("Z"), {},
                            {Item(QStringLiteral("Gamma"), QStringLiteral("http://abc.example/")),
                             Item(QStringLiteral("Delta"), QStringLiteral("http://delta.example/"),
                                  QStringLiteral("note\r\nabc"))});
    // Beta ABC holds "abc" in its title; Alpha holds it nowhere, so searches for "abc" leave it
    // out.
    URLFOLDER_T* r = Folder(QStringLiteral("R"), {z},
                            {Item(QStringLiteral("Beta ABC"), QStringLiteral("http://beta.example/")),
                             Item(QStringLiteral("Alpha"), QStringLiteral("http://alpha.example/"))});
    // Epsilon holds "abc" only at the end of its address.
    URLFOLDER_T* q = Folder(QStringLiteral("Q"), {},
                            {Item(QStringLiteral("Epsilon"), QStringLiteral("http://eps.example/abc"))});
    // R is returned before Q, yet search_data expects Epsilon in \Q first, so the rows follow the
    // tree's order and not this list's.
    return {r, q};
}

// A deeper book with texts whose capitals hold ASCII. The tree shows A
// before E, A's sub-folders B before C, and C's sub-folder D after C's item.
URLFOLDER_LIST DeepBook()
{
    // "Straße" holds a sharp s, found by "ss", and also holds "St", found by "st".
    URLFOLDER_T* d = Folder(QStringLiteral("D"), {},
                            {Item(QStringLiteral("Straße d"), QStringLiteral("http://d.example/"))});
    // The title starts with the single ligature character, found by "FI".
    URLFOLDER_T* c = Folder(QStringLiteral("C"), {d},
                            {Item(QStringLiteral("ﬁle c"), QStringLiteral("http://c.example/"))});
    // The address ends in capitals, so "ss" and "st" match it while ignoring case.
    URLFOLDER_T* b = Folder(QStringLiteral("B"), {},
                            {Item(QStringLiteral("plain b"), QStringLiteral("http://b.example/STRASSE"))});
    // C is listed before B, but the tree and the results put B first. The remark's sharp s matches
    // "ss", and its long s before "t" matches "st".
    URLFOLDER_T* a = Folder(
        QStringLiteral("A"), {c, b},
        {Item(QStringLiteral("a"), QStringLiteral("http://a.example/"), QStringLiteral("Größe ſt"))});
    // E comes first in the returned list, yet its row is expected last, after every row under A.
    URLFOLDER_T* e
        = Folder(QStringLiteral("E"), {}, {Item(QStringLiteral("e ﬁ"), QStringLiteral("http://e.example/"))});
    return {e, a};
}

// A book with two runs of duplicates, an address whose prefix is in capitals
// and a unique one.
URLFOLDER_LIST DuplicateBook()
{
    URLFOLDER_T* b = Folder(QStringLiteral("B"), {},
                            {Item(QStringLiteral("a2"), QStringLiteral("dup.example")),
                             Item(QStringLiteral("b2"), QStringLiteral("www.b.example"))});
    // u's address appears once in the book, so it is expected in no duplicate run.
    URLFOLDER_T* a = Folder(QStringLiteral("A"), {b},
                            {Item(QStringLiteral("a1"), QStringLiteral("http://www.dup.example/")),
                             Item(QStringLiteral("u"), QStringLiteral("http://unique.example")),
                             Item(QStringLiteral("b1"), QStringLiteral("https://b.example/"))});
    // a3 differs from a1 in scheme and in the case of its host and is still listed; x, whose
    // scheme is in capitals, is expected in no row.
    URLFOLDER_T* c = Folder(QStringLiteral("C"), {},
                            {Item(QStringLiteral("a3"), QStringLiteral("https://www.DUP.example/")),
                             Item(QStringLiteral("x"), QStringLiteral("HTTP://dup.example"))});
    return {a, c};
}

// Each results row as "title|address|folder path".
QStringList ResultRows(const QAbstractItemView* results)
{
    QStringList rows;
    // The rows come in model order, each row's cells in column order: title, address, folder path.
    for (int i = 0; i < results->model()->rowCount(); ++i)
        rows << support::CellTexts(results, i).join(QLatin1Char('|'));
    return rows;
}

// Only the first column's texts, so the tests can compare plain title lists.
QStringList RowCaptions(const QAbstractItemView* view)
{
    return support::topTexts(view);
}

// Titles in the list's own order, converted back from ANSI for comparison with QString literals.
QStringList ItemTitles(const URLITEM_LIST& items)
{
    QStringList titles;
    for (const URLITEM_T* item : items)
        titles << FromAnsi(item->strTitle);
    return titles;
}

// The folder of `book` that a "\A\B" path names, as the results show it; null when there is none.
const URLFOLDER_T* FolderAt(const URLBOOK_T& book, const QString& path)
{
    // The walk starts at the book's top folders and goes down one level for each name in the path.
    const URLFOLDER_LIST* folders = &book.lstFolders;
    const URLFOLDER_T* found = nullptr;
    // SkipEmptyParts drops the empty piece before the leading backslash, so "\R\Z" yields R then
    // Z; an empty path leaves found null.
    for (const QString& name : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        // With two folders of the same name, the first one in the list is taken.
        const auto it = std::find_if(folders->begin(), folders->end(), [&name](const URLFOLDER_T* folder) {
            return FromAnsi(folder->strName) == name;
        });
        if (it == folders->end())
            return nullptr;
        found = *it;
        folders = &found->lstFolders;
    }
    return found;
}

// The item of `folder` titled `title`; null when there is none.
const URLITEM_T* ItemTitled(const URLFOLDER_T* folder, const QString& title)
{
    // A null folder from FolderAt passes through as a null item, so callers need no check of their
    // own.
    if (!folder)
        return nullptr;
    const auto it
        = std::find_if(folder->lstItems.begin(), folder->lstItems.end(),
                       [&title](const URLITEM_T* item) { return FromAnsi(item->strTitle) == title; });
    return it == folder->lstItems.end() ? nullptr : *it;
}

} // namespace

// Each test gets a fresh main window through init and cleanup, opens a book, drives the search
// panel and the results view, and checks the rows, the status bar, the prompts and the panels.
class TestSearchWindow : public QObject
{
    Q_OBJECT

private:
    // Created anew before each test function and each data row, and destroyed after it, so no
    // window state carries over.
    std::unique_ptr<MainWindowFixture> m_fx;

    QTreeView* results() const { return m_fx->Results(); }

    // Sets the find text and the three field boxes, then presses Search; all three fields are
    // searched unless the caller clears them.
    void Search(const QString& text, bool title = true, bool address = true, bool remark = true)
    {
        m_fx->Control<QLineEdit>("m_edtFind")->setText(text);
        m_fx->Control<QCheckBox>("m_cbTitle")->setChecked(title);
        m_fx->Control<QCheckBox>("m_cbAddress")->setChecked(address);
        m_fx->Control<QCheckBox>("m_cbRemark")->setChecked(remark);
        QTest::mouseClick(m_fx->Control<QPushButton>("m_btnSearch"), Qt::LeftButton);
        // The results panel, shown now, gets its height once events run.
        QCoreApplication::processEvents();
    }

    // Clears first, so an empty list leaves nothing selected and the given rows are the whole
    // selection.
    void SelectResults(const QList<int>& rows)
    {
        results()->clearSelection();
        for (const int row : rows)
            support::SelectRow(results(), row);
    }

    // The centre of the row's first cell, used as the point for presses and double clicks.
    QPoint RowCenter(int row) const
    {
        return results()->visualRect(results()->model()->index(row, 0)).center();
    }

    // Rows carry the book's records themselves, found where the row says.
    void VerifyRowsHoldTheirRecords() const
    {
        // When the model is not a ResultsModel, QVERIFY returns from this helper only; the test is
        // still marked as failed.
        const auto* model = qobject_cast<const ResultsModel*>(results()->model());
        QVERIFY(model);
        for (int i = 0; i < model->rowCount(); ++i) {
            // Column 2 holds the folder path, which FolderAt walks from the book's top.
            const URLFOLDER_T* folder = FolderAt(m_fx->Book(), support::CellText(results(), i, 2));
            const URLITEM_T* item = ItemTitled(folder, support::CellText(results(), i));
            QVERIFY(item);
            // Pointers are compared, so the row must hold the very record in the book, not an
            // equal one.
            QCOMPARE(model->Item(i), item);
            QCOMPARE(model->Folder(i), folder);
        }
    }

    bool PanelShown(const char* name) const { return m_fx->Control<QWidget>(name)->isVisible(); }
    bool Checked(const char* action) const { return m_fx->Action(action)->isChecked(); }

    // Both must hold, so the panel's visibility and the View item's check state are tested to
    // agree.
    bool ResultsShown() const { return PanelShown("m_plFind") && Checked("m_muiResults"); }

    // Clicks the results panel's close button, once a panel shown just now has its place.
    void CloseResults() const
    {
        QCoreApplication::processEvents();
        modal::Press(m_fx->Window(), "m_spbClose3");
    }

private slots:
    // Qt Test calls this before every test function and, for data-driven tests, before every data
    // row.
    void init() { m_fx = std::make_unique<MainWindowFixture>(); }

    void cleanup() { m_fx.reset(); }

    // ---- search ----

    void search_data()
    {
        // Each row gives the search text, the fields to search and the expected result rows.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fields"); // letters T, A, R
        QTest::addColumn<QStringList>("expected");

        const QString epsilon = QStringLiteral("Epsilon|http://eps.example/abc|\\Q");
        const QString beta = QStringLiteral("Beta ABC|http://beta.example/|\\R");
        const QString gamma = QStringLiteral("Gamma|http://abc.example/|\\R\\Z");
        const QString delta = QStringLiteral("Delta|http://delta.example/|\\R\\Z");
        // Epsilon in \Q is listed first and Gamma before Delta, following the tree and then each
        // folder's item list.
        QTest::newRow("all texts, display and list order")
            << "abc"
            << "TAR" << QStringList {epsilon, beta, gamma, delta};
        QTest::newRow("title only") << "abc"
                                    << "T" << QStringList {beta};
        // "ABC" matches the "abc" after the line break in Delta's remark, ignoring case.
        QTest::newRow("remark only") << "ABC"
                                     << "R" << QStringList {delta};
        // Epsilon and Gamma match by address, Beta by title; Delta matches only in its remark,
        // which is not searched here.
        QTest::newRow("no remark") << "Abc"
                                   << "TA" << QStringList {epsilon, beta, gamma};
        // Beta's title and address both hold "beta", yet it gives one row.
        QTest::newRow("title and address match once") << "beta"
                                                      << "TAR" << QStringList {beta};
        // Trimmed to "abc", the title-only search finds Beta alone.
        QTest::newRow("blanks and controls trimmed") << " \tabc\n "
                                                     << "T" << QStringList {beta};
        // With no field checked, the search still completes, shows the panel and lists nothing.
        QTest::newRow("nothing checked") << "abc"
                                         << "" << QStringList {};
        // No item's title or address holds a "z", so a match on the folder name Z would be the
        // only way to get a row.
        QTest::newRow("folder names are not searched") << "Z"
                                                       << "TA" << QStringList {};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, fields);
        QFETCH(QStringList, expected);
        m_fx->Open(SearchBook());
        // Before the first search, the results panel is hidden.
        QVERIFY(!ResultsShown());

        // Each field is searched only when its letter appears in the fields string.
        Search(text, fields.contains(QLatin1Char('T')), fields.contains(QLatin1Char('A')),
               fields.contains(QLatin1Char('R')));

        QCOMPARE(ResultRows(results()), expected);
        QCOMPARE(m_fx->Status(), QStringLiteral("Search complete"));
        QVERIFY(ResultsShown());
        VerifyRowsHoldTheirRecords();
    }

    void searchWalksTheWholeTree_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fields"); // letters T, A, R
        QTest::addColumn<QStringList>("expected");

        const QString a = QStringLiteral("a|http://a.example/|\\A");
        const QString b = QStringLiteral("plain b|http://b.example/STRASSE|\\A\\B");
        const QString c = QStringLiteral("ﬁle c|http://c.example/|\\A\\C");
        const QString d = QStringLiteral("Straße d|http://d.example/|\\A\\C\\D");
        const QString e = QStringLiteral("e ﬁ|http://e.example/|\\E");
        // "ss" finds a's sharp s in "Größe", b's capital "STRASSE" and d's "Straße"; c and e hold
        // neither.
        QTest::newRow("sharp s as SS") << "ss"
                                       << "TAR" << QStringList {a, b, d};
        // "FI" matches the ligature character in c's and e's titles.
        QTest::newRow("ligature as fi") << "FI"
                                        << "TAR" << QStringList {c, e};
        // "st" finds a through the long s before "t", b through "STRASSE" and d through "St".
        QTest::newRow("long s as s") << "st"
                                     << "TAR" << QStringList {a, b, d};
        // "e" is in c's, d's and e's titles; "a" and "plain b" hold none.
        QTest::newRow("titles only") << "e"
                                     << "T" << QStringList {c, d, e};
        // Every address starts with "http", so all five rows appear: A's own item, then B, then C,
        // then C's sub-folder D, then E.
        QTest::newRow("every item") << "http"
                                    << "TAR" << QStringList {a, b, c, d, e};
    }

    // Every folder is searched, each under its own path, in the tree's order.
    void searchWalksTheWholeTree()
    {
        QFETCH(QString, text);
        QFETCH(QString, fields);
        QFETCH(QStringList, expected);
        m_fx->Open(DeepBook());

        Search(text, fields.contains(QLatin1Char('T')), fields.contains(QLatin1Char('A')),
               fields.contains(QLatin1Char('R')));

        QCOMPARE(ResultRows(results()), expected);
        VerifyRowsHoldTheirRecords();
    }

    void emptySearchTextChangesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks and controls") << " \t\r\n ";
    }

    void emptySearchTextChangesNothing()
    {
        QFETCH(QString, text);
        m_fx->Open(SearchBook());
        // "alpha" matches only the Alpha item, giving a single row to press.
        Search(QStringLiteral("alpha"));
        // A press on the row puts its address in the status bar.
        QTest::mouseClick(results()->viewport(), Qt::LeftButton, {}, RowCenter(0));
        QCOMPARE(m_fx->Status(), QStringLiteral("http://alpha.example/"));
        // The panel is closed before the empty search, so the test can check that the search does
        // not show it again.
        CloseResults();

        Search(text);

        // The earlier row stays, the status keeps the pressed address, and the panel and View item
        // stay off.
        QCOMPARE(RowCaptions(results()), QStringList {"Alpha"});
        QCOMPARE(m_fx->Status(), QStringLiteral("http://alpha.example/"));
        QVERIFY(!PanelShown("m_plFind"));
        QVERIFY(!Checked("m_muiResults"));
    }

    void newSearchReplacesResults_data()
    {
        QTest::addColumn<bool>("duplicates"); // the second search looks for duplicates
        QTest::newRow("search after search") << false;
        QTest::newRow("duplicate search after search") << true;
    }

    void newSearchReplacesResults()
    {
        QFETCH(bool, duplicates);
        m_fx->Open(SearchBook());
        // "a" matches several items, so a replacing search can be told apart from an appending
        // one.
        Search(QStringLiteral("a"));
        QVERIFY(results()->model()->rowCount() > 1);

        if (duplicates)
            m_fx->Trigger("m_muiSearchDup");
        else
            Search(QStringLiteral("gamma"));

        // SearchBook has no repeated address, so the duplicate search leaves the list empty
        // instead of keeping the earlier rows.
        QCOMPARE(RowCaptions(results()), duplicates ? QStringList {} : QStringList {"Gamma"});
    }

    // ---- duplicate search ----

    void duplicateSearch()
    {
        m_fx->Open(DuplicateBook());
        m_fx->Trigger("m_muiSearchDup");

        // The two runs are listed one after the other, b1 and b2 then a1, a2 and a3; u and x give
        // no rows.
        QCOMPARE(ResultRows(results()),
                 (QStringList {
                     "b1|https://b.example/|\\A",
                     "b2|www.b.example|\\A\\B",
                     "a1|http://www.dup.example/|\\A",
                     "a2|dup.example|\\A\\B",
                     "a3|https://www.DUP.example/|\\C",
                 }));
        QCOMPARE(m_fx->Status(), QStringLiteral("Search complete"));
        QVERIFY(ResultsShown());

        // The View item shows the panel's state and hides it.
        m_fx->Trigger("m_muiResults");
        QVERIFY(!PanelShown("m_plFind"));
        QVERIFY(!Checked("m_muiResults"));
    }

    void resultColumnsFitTheirContents_data()
    {
        // The number of "x" characters appended to the address.
        QTest::addColumn<int>("length");
        QTest::newRow("address with room to show") << 40;
        QTest::newRow("address wider than the panel") << 400;
    }

    void resultColumnsFitTheirContents()
    {
        // The address shows whole when the panel has room for it; the
        // columns never need more than the panel's width.
        QFETCH(int, length);
        const std::string address = "http://www.example.com/" + std::string(static_cast<size_t>(length), 'x');
        // Built with plain std::string texts and no ToAnsi; the item's only title is "t".
        auto* folder = new URLFOLDER_T {"A", {}, {new URLITEM_T {"t", address, ""}}};
        m_fx->Open({folder});
        // A title-only search for "t" gives exactly one row.
        Search(QStringLiteral("t"), true, false, false);
        // A further round of events before the column widths are read.
        QCoreApplication::processEvents();

        const QTreeView* view = results();
        // The widths of all columns together must fit the viewport; the message shows the three
        // widths and the viewport's width.
        int total = 0;
        for (int column = 0; column < view->model()->columnCount(); ++column)
            total += view->columnWidth(column);
        QVERIFY2(total <= view->viewport()->width(),
                 qPrintable(QStringLiteral("%1 %2 %3 in %4")
                                .arg(view->columnWidth(0))
                                .arg(view->columnWidth(1))
                                .arg(view->columnWidth(2))
                                .arg(view->viewport()->width())));
        // A narrow address, under half the viewport, must fit its column whole; a wide one must at
        // least get more width than the title column.
        const int addressWidth = view->fontMetrics().horizontalAdvance(QString::fromStdString(address));
        if (addressWidth < view->viewport()->width() / 2)
            QVERIFY(view->columnWidth(1) >= addressWidth);
        else
            QVERIFY(view->columnWidth(1) > view->columnWidth(0));
    }

    void noDuplicates()
    {
        m_fx->Open(SearchBook());
        // The earlier search leaves rows that the duplicate search must clear.
        Search(QStringLiteral("abc"));
        m_fx->Trigger("m_muiSearchDup");
        QCOMPARE(results()->model()->rowCount(), 0);
        QCOMPARE(m_fx->Status(), QStringLiteral("Search complete"));
        // An empty duplicate result still completes and shows the panel.
        QVERIFY(ResultsShown());
    }

    // ---- results list ----

    void deleteFoundRows()
    {
        // The folder list shows \R, so the effect of the deletion on its contents can be checked
        // at the end.
        m_fx->Open(SearchBook(), QStringLiteral("\\R"));
        Search(QStringLiteral("abc"));
        SelectResults({1, 2}); // Beta ABC in \R, Gamma in \R\Z
        // Focus on the results makes the delete act on the selected rows.
        m_fx->FocusOn(results());

        // The confirmation prompt is answered Yes.
        Prompts::QueueAnswer(MsgResult::Yes);
        m_fx->Trigger("m_pmuiFDelete");

        // Exactly one prompt is shown, with this text.
        QCOMPARE(Prompts::RecordedTexts(), QStringList {"Are you sure to delete the selected item(s) ?"});
        QCOMPARE(RowCaptions(results()), (QStringList {"Epsilon", "Delta"}));
        const URLFOLDER_T* rFolder = FolderAt(m_fx->Book(), QStringLiteral("\\R"));
        QVERIFY(rFolder);
        // Beta ABC has left \R and Gamma has left \R\Z, while the unselected rows' items stay in
        // both folders.
        QCOMPARE(ItemTitles(rFolder->lstItems), QStringList {"Alpha"});
        QCOMPARE(ItemTitles(FolderAt(m_fx->Book(), QStringLiteral("\\R\\Z"))->lstItems),
                 QStringList {"Delta"});
        // The list for \R shows sub-folder Z first, then the one item left.
        QCOMPARE(RowCaptions(m_fx->List()), (QStringList {"Z", "Alpha"}));
    }

    // Rows found in many folders leave the results in one change, however the
    // selection lies, and only the selected rows' items leave the book.
    void deleteRowsOfManyFolders_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("every row") << true;
        QTest::newRow("every other row") << false;
    }

    void deleteRowsOfManyFolders()
    {
        QFETCH(bool, all);
        // Twelve top folders, each with one "hit" item and one "other" item, so search results
        // span many folders.
        constexpr int Folders = 12;
        URLFOLDER_LIST roots;
        for (int i = 0; i < Folders; ++i) {
            const QString n = QString::number(i);
            roots.push_back(
                Folder(QStringLiteral("F") + n, {},
                       {Item(QStringLiteral("hit ") + n, QStringLiteral("http://hit") + n + ".example/"),
                        Item(QStringLiteral("other ") + n, QStringLiteral("http://o") + n + ".example/")}));
        }
        m_fx->Open(std::move(roots), QStringLiteral("\\F0"));
        Search(QStringLiteral("hit"));
        // One "hit" row per folder; the "other" items never match.
        QCOMPARE(results()->model()->rowCount(), Folders);
        QStringList kept;
        results()->clearSelection();
        // In the every-other case the odd rows stay unselected and their titles are kept for the
        // final checks.
        for (int row = 0; row < Folders; ++row) {
            if (all || row % 2 == 0)
                support::SelectRow(results(), row);
            else
                kept << support::CellText(results(), row);
        }
        m_fx->FocusOn(results());
        // Both signals are watched, so removing rows and resetting the model each count as one
        // change.
        QSignalSpy removed(results()->model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(results()->model(), &QAbstractItemModel::modelReset);

        Prompts::QueueAnswer(MsgResult::Yes);
        // The main menu's Delete, not the results popup's, acts on the focused results.
        m_fx->Trigger("m_muiDelete");

        // Exactly one notice: in the every-other case, six separate rows leave through a single
        // removal or reset.
        QCOMPARE(removed.count() + reset.count(), 1);
        QCOMPARE(RowCaptions(results()), kept);
        VerifyRowsHoldTheirRecords();
        QStringList left;
        for (const URLFOLDER_T* folder : m_fx->Book().lstFolders)
            left << ItemTitles(folder->lstItems);
        // 24 items minus the deleted hits: 12 remain when every row is deleted, 18 when six rows
        // are.
        QCOMPARE(left.size(), 2 * Folders - (Folders - kept.size()));
        for (const QString& title : kept)
            QVERIFY(left.contains(title));
    }

    void pressShowsStatus_data()
    {
        QTest::addColumn<QList<int>>("selected");
        // -1 means the press lands below the last row.
        QTest::addColumn<int>("pressedRow"); // -1: below the rows
        QTest::addColumn<bool>("control");
        QTest::addColumn<QString>("status");
        // Pressing Beta's row shows its address.
        QTest::newRow("press on a row") << QList<int> {} << 1 << false << "http://beta.example/";
        QTest::newRow("press on another row") << QList<int> {0} << 3 << false << "http://delta.example/";
        // Ctrl keeps the selection on a press below the rows.
        QTest::newRow("two selected") << QList<int> {0, 2} << -1 << true << "2 item(s) selected";
        QTest::newRow("three selected") << QList<int> {0, 1, 3} << -1 << true << "3 item(s) selected";
        // The status tells the selection as it is after the press.
        QTest::newRow("one selected, below the rows")
            << QList<int> {1} << -1 << true << "http://beta.example/";
        // With nothing selected after the press, the status gives the row count, four for "abc".
        QTest::newRow("none selected, below the rows") << QList<int> {} << -1 << false << "4 item(s)";
        QTest::newRow("two selected, cleared below the rows")
            << QList<int> {0, 2} << -1 << false << "4 item(s)";
    }

    void pressShowsStatus()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, pressedRow);
        QFETCH(bool, control);
        QFETCH(QString, status);
        m_fx->Open(SearchBook());
        Search(QStringLiteral("abc"));
        SelectResults(selected);

        // The point 5 pixels in from the left and 3 above the viewport's bottom lies below the
        // four rows.
        const QPoint pos
            = pressedRow >= 0 ? RowCenter(pressedRow) : QPoint(5, results()->viewport()->height() - 3);
        // Press and release are sent apart, each with the same modifier, so a Ctrl press keeps the
        // selection.
        QTest::mousePress(results()->viewport(), Qt::LeftButton,
                          control ? Qt::ControlModifier : Qt::NoModifier, pos);
        QTest::mouseRelease(results()->viewport(), Qt::LeftButton,
                            control ? Qt::ControlModifier : Qt::NoModifier, pos);

        QCOMPARE(m_fx->Status(), status);
    }

    void popupEnabling_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("openEnabled");
        QTest::addColumn<bool>("deleteEnabled");
        QTest::newRow("one row") << true << QList<int> {2} << true << true;
        QTest::newRow("two rows") << true << QList<int> {0, 3} << false << true;
        QTest::newRow("no row") << true << QList<int> {} << false << false;
        QTest::newRow("no focus") << false << QList<int> {1} << false << false;
    }

    void popupEnabling()
    {
        QFETCH(bool, focused);
        QFETCH(QList<int>, selected);
        QFETCH(bool, openEnabled);
        QFETCH(bool, deleteEnabled);
        m_fx->Open(SearchBook());
        Search(QStringLiteral("abc"));
        SelectResults(selected);
        // When not focused, the focus goes to the folder list instead of the results.
        m_fx->FocusOn(focused ? results() : m_fx->List());

        auto* popup = m_fx->Control<QMenu>("m_pmuFind");
        // The enabled states are read while the popup is open, then it is hidden so no menu stays
        // up.
        popup->popup(results()->mapToGlobal(QPoint(10, 10)));
        const bool open = m_fx->Action("m_pmuiFOpen")->isEnabled();
        const bool del = m_fx->Action("m_pmuiFDelete")->isEnabled();
        popup->hide();

        // Open needs exactly one selected row and Delete at least one; without focus on the
        // results, neither is enabled.
        QCOMPARE(open, openEnabled);
        QCOMPARE(del, deleteEnabled);
    }

    void openFirstSelectedRow_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("viaPopup");
        QTest::addColumn<QString>("opened");
        // Row 2 is Gamma, whose address is opened.
        QTest::newRow("double click on a row") << QList<int> {} << false << "http://abc.example/";
        // Rows 3 and 1 are selected, and row 1's address, Beta's, is opened: the first in row
        // order, not in selection order.
        QTest::newRow("popup, first of several") << QList<int> {3, 1} << true << "http://beta.example/";
    }

    void openFirstSelectedRow()
    {
        QFETCH(QList<int>, selected);
        QFETCH(bool, viaPopup);
        QFETCH(QString, opened);
        const support::RecordingBrowser browser;
        // The recording browser becomes the default browser named "Rec" in the fixture's work
        // folder.
        support::WriteBrowserLines(m_fx->Work(),
                                   {support::DefaultBrowserLine(QStringLiteral("Rec"), browser.program())});
        m_fx->Open(SearchBook());
        Search(QStringLiteral("abc"));
        SelectResults(selected);

        if (viaPopup) {
            m_fx->Trigger("m_pmuiFOpen");
        } else {
            // The double-click event alone: the press before it comes first.
            QTest::mouseClick(results()->viewport(), Qt::LeftButton, {}, RowCenter(2));
            QTest::mouseDClick(results()->viewport(), Qt::LeftButton, {}, RowCenter(2));
        }

        QList<QStringList> starts;
        // Waits for one start; each start's arguments are recorded, and only the address is
        // expected.
        browser.WaitForStarts(1, starts);
        QCOMPARE(starts, QList<QStringList> {{opened}});
        // A successful open raises no prompt.
        QCOMPARE(Prompts::RecordedTexts(), QStringList {});
    }

    void openWithoutSelectionOrBrowser()
    {
        // The default browser points to a program that does not exist in the work folder.
        support::WriteBrowserLines(
            m_fx->Work(),
            {support::DefaultBrowserLine(QStringLiteral("None"),
                                         m_fx->Work().path(QStringLiteral("no such browser")))});
        m_fx->Open(SearchBook());
        Search(QStringLiteral("abc"));

        // With no row selected, Open does nothing and no prompt is shown.
        m_fx->Trigger("m_pmuiFOpen");
        QCOMPARE(Prompts::RecordedTexts(), QStringList {});

        SelectResults({0});
        m_fx->Trigger("m_pmuiFOpen");
        // With a row selected, starting the missing browser fails with one prompt.
        QCOMPARE(Prompts::RecordedTexts(), QStringList {"Open browser failed."});
        // The failed open leaves all four rows in the results.
        QCOMPARE(results()->model()->rowCount(), 4);
    }

    // ---- panels ----

    void resultsPanelToggles()
    {
        // Starts with no book opened.
        m_fx->Start();
        QVERIFY(!ResultsShown());
        m_fx->Trigger("m_muiResults");
        QVERIFY(ResultsShown());
        // The close button hides the panel and unchecks the View item with it.
        CloseResults();
        QVERIFY(!PanelShown("m_plFind"));
        QVERIFY(!Checked("m_muiResults"));
        m_fx->Trigger("m_muiResults");
        QVERIFY(ResultsShown());
    }

    void viewSearchToggles()
    {
        m_fx->Start();
        // The folder panel is shown at start and the search panel is hidden.
        QVERIFY(PanelShown("m_plFolder"));
        QVERIFY(!PanelShown("m_plSearch"));

        m_fx->Trigger("m_muiVSearch");
        QVERIFY(Checked("m_muiVSearch"));
        QVERIFY(PanelShown("m_plSearch"));
        QVERIFY(!PanelShown("m_plFolder"));
        // The toolbar buttons follow the View item, and the folder item is unchecked.
        QVERIFY(Checked("m_tbnSearch"));
        QVERIFY(!Checked("m_tbnFolder"));
        QVERIFY(!Checked("m_muiFolder"));
        // The find field gets the focus when the search panel opens.
        QCOMPARE(m_fx->Window()->focusWidget(), m_fx->Control<QLineEdit>("m_edtFind"));

        m_fx->Trigger("m_muiVSearch");
        QVERIFY(!Checked("m_muiVSearch"));
        QVERIFY(!PanelShown("m_plSearch"));
        // Hiding the search panel leaves the folder panel hidden as well.
        QVERIFY(!PanelShown("m_plFolder"));
        QVERIFY(!Checked("m_tbnSearch"));
        QVERIFY(!Checked("m_tbnFolder"));
    }
};

// Creates the application and runs every private slot of the class; the moc include is needed
// because Q_OBJECT is declared in this source file.
QTEST_MAIN(TestSearchWindow)
#include "tst_search_window.moc"
