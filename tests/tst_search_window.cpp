// The search and the duplicate search through the main window: the search
// panel's controls, the results rows, the status texts, the results popup and
// the View toggles of both panels.

#include "core/platform/CodePage.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/Prompts.h"
#include "common/MainWindowSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

URLITEM_T* Item(const QString& title, const QString& address, const QString& remark = {})
{
    return new URLITEM_T {ToAnsi(title), ToAnsi(address), ToAnsi(remark)};
}

URLFOLDER_T* Folder(const QString& name, URLFOLDER_LIST folders, URLITEM_LIST items)
{
    return new URLFOLDER_T {ToAnsi(name), std::move(folders), std::move(items)};
}

// The book searched below. The tree shows Q before R, and R's sub-folder Z
// after R's own items; Z stays collapsed.
URLFOLDER_LIST SearchBook()
{
    URLFOLDER_T* z = Folder(QStringLiteral("Z"), {},
                            {Item(QStringLiteral("Gamma"), QStringLiteral("http://abc.example/")),
                             Item(QStringLiteral("Delta"), QStringLiteral("http://delta.example/"),
                                  QStringLiteral("note\r\nabc"))});
    URLFOLDER_T* r = Folder(QStringLiteral("R"), {z},
                            {Item(QStringLiteral("Beta ABC"), QStringLiteral("http://beta.example/")),
                             Item(QStringLiteral("Alpha"), QStringLiteral("http://alpha.example/"))});
    URLFOLDER_T* q = Folder(QStringLiteral("Q"), {},
                            {Item(QStringLiteral("Epsilon"), QStringLiteral("http://eps.example/abc"))});
    return {r, q};
}

// A book with two runs of duplicates, an address whose prefix is in capitals
// and a unique one.
URLFOLDER_LIST DuplicateBook()
{
    URLFOLDER_T* b = Folder(QStringLiteral("B"), {},
                            {Item(QStringLiteral("a2"), QStringLiteral("dup.example")),
                             Item(QStringLiteral("b2"), QStringLiteral("www.b.example"))});
    URLFOLDER_T* a = Folder(QStringLiteral("A"), {b},
                            {Item(QStringLiteral("a1"), QStringLiteral("http://www.dup.example/")),
                             Item(QStringLiteral("u"), QStringLiteral("http://unique.example")),
                             Item(QStringLiteral("b1"), QStringLiteral("https://b.example/"))});
    URLFOLDER_T* c = Folder(QStringLiteral("C"), {},
                            {Item(QStringLiteral("a3"), QStringLiteral("https://www.DUP.example/")),
                             Item(QStringLiteral("x"), QStringLiteral("HTTP://dup.example"))});
    return {a, c};
}

// Each results row as "title|address|folder path".
QStringList ResultRows(const QAbstractItemView* results)
{
    QStringList rows;
    for (int i = 0; i < results->model()->rowCount(); ++i)
        rows << support::CellTexts(results, i).join(QLatin1Char('|'));
    return rows;
}

QStringList RowCaptions(const QAbstractItemView* view)
{
    return support::topTexts(view);
}

QStringList ItemTitles(const URLITEM_LIST& items)
{
    QStringList titles;
    for (const URLITEM_T* item : items)
        titles << FromAnsi(item->strTitle);
    return titles;
}

// A stand-in browser: a script that writes its arguments, one a line, into
// a file that appears whole once the start is complete.
class RecordingBrowser
{
public:
    RecordingBrowser()
    {
        m_program = m_dir.filePath(QStringLiteral("browser"));
        QFile script(m_program);
        if (!script.open(QIODevice::WriteOnly))
            qFatal("cannot write the recording browser");
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_dir.path().toLocal8Bit() + "/partial'\nmv '"
                     + m_dir.path().toLocal8Bit() + "/partial' '" + callFile().toLocal8Bit() + "'\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString program() const { return m_program; }
    QString callFile() const { return m_dir.filePath(QStringLiteral("call")); }

private:
    QTemporaryDir m_dir;
    QString m_program;
};

} // namespace

class TestSearchWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_workDir;
    std::unique_ptr<TfrmMain> m_main;

    QTreeView* results() const { return m_main->m_lvFind; }
    URLBOOK_T& book() const { return m_main->m_book; }

    void Load(URLFOLDER_LIST roots)
    {
        book().lstFolders = std::move(roots);
        m_main->BuildFolderTree();
    }

    void Search(const QString& text, bool title = true, bool address = true, bool remark = true)
    {
        m_main->m_edtFind->setText(text);
        m_main->m_cbTitle->setChecked(title);
        m_main->m_cbAddress->setChecked(address);
        m_main->m_cbRemark->setChecked(remark);
        QTest::mouseClick(m_main->m_btnSearch, Qt::LeftButton);
        // The results panel, shown now, gets its height once events run.
        QCoreApplication::processEvents();
    }

    void SelectResults(const QList<int>& rows)
    {
        results()->clearSelection();
        for (const int row : rows)
            support::SelectRow(results(), row);
    }

    QPoint RowCenter(int row) const
    {
        return results()->visualRect(results()->model()->index(row, 0)).center();
    }

    bool ResultsShown() const { return m_main->m_plFind->isVisible() && m_main->m_muiResults->isChecked(); }

private slots:
    void init()
    {
        m_workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_workDir->isValid());
        qputenv("XDG_DATA_HOME", m_workDir->path().toLocal8Bit());
        Prompts::StartScript();
        m_main = std::make_unique<TfrmMain>();
        QVERIFY(m_main->ShowMainForm());
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        m_main.reset();
        m_workDir.reset();
        Prompts::StopScript();
    }

    // ---- search ----

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fields"); // letters T, A, R
        QTest::addColumn<QStringList>("expected");

        const QString epsilon = QStringLiteral("Epsilon|http://eps.example/abc|\\Q");
        const QString beta = QStringLiteral("Beta ABC|http://beta.example/|\\R");
        const QString gamma = QStringLiteral("Gamma|http://abc.example/|\\R\\Z");
        const QString delta = QStringLiteral("Delta|http://delta.example/|\\R\\Z");
        QTest::newRow("all texts, display and list order")
            << "abc"
            << "TAR" << QStringList {epsilon, beta, gamma, delta};
        QTest::newRow("title only") << "abc"
                                    << "T" << QStringList {beta};
        QTest::newRow("remark only") << "ABC"
                                     << "R" << QStringList {delta};
        QTest::newRow("no remark") << "Abc"
                                   << "TA" << QStringList {epsilon, beta, gamma};
        QTest::newRow("title and address match once") << "beta"
                                                      << "TAR" << QStringList {beta};
        QTest::newRow("blanks and controls trimmed") << " \tabc\n "
                                                     << "T" << QStringList {beta};
        QTest::newRow("nothing checked") << "abc"
                                         << "" << QStringList {};
        QTest::newRow("folder names are not searched") << "Z"
                                                       << "TA" << QStringList {};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, fields);
        QFETCH(QStringList, expected);
        Load(SearchBook());
        QVERIFY(!ResultsShown());

        Search(text, fields.contains(QLatin1Char('T')), fields.contains(QLatin1Char('A')),
               fields.contains(QLatin1Char('R')));

        QCOMPARE(ResultRows(results()), expected);
        QCOMPARE(m_main->StatusText(), QStringLiteral("Search complete"));
        QVERIFY(ResultsShown());
        // Rows carry the items themselves.
        for (int i = 0; i < results()->model()->rowCount(); ++i) {
            const URLITEM_T* item = m_main->m_resultsModel->Item(i);
            QVERIFY(item);
            QCOMPARE(FromAnsi(item->strTitle), support::CellText(results(), i));
        }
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
        Load(SearchBook());
        Search(QStringLiteral("alpha"));
        m_main->m_spbClose3->click();
        m_main->SetStatusText(QStringLiteral("before"));

        Search(text);

        QCOMPARE(RowCaptions(results()), QStringList {"Alpha"});
        QCOMPARE(m_main->StatusText(), QStringLiteral("before"));
        QVERIFY(!m_main->m_plFind->isVisible());
        QVERIFY(!m_main->m_muiResults->isChecked());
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
        Load(SearchBook());
        Search(QStringLiteral("a"));
        QVERIFY(results()->model()->rowCount() > 1);

        if (duplicates)
            m_main->m_muiSearchDup->trigger();
        else
            Search(QStringLiteral("gamma"));

        QCOMPARE(RowCaptions(results()), duplicates ? QStringList {} : QStringList {"Gamma"});
    }

    // ---- duplicate search ----

    void duplicateSearch()
    {
        Load(DuplicateBook());
        m_main->m_muiSearchDup->trigger();

        QCOMPARE(ResultRows(results()),
                 (QStringList {
                     "b1|https://b.example/|\\A",
                     "b2|www.b.example|\\A\\B",
                     "a1|http://www.dup.example/|\\A",
                     "a2|dup.example|\\A\\B",
                     "a3|https://www.DUP.example/|\\C",
                 }));
        QCOMPARE(m_main->StatusText(), QStringLiteral("Search complete"));
        QVERIFY(ResultsShown());

        // The View item shows the panel's state and hides it.
        m_main->m_muiResults->trigger();
        QVERIFY(!m_main->m_plFind->isVisible());
        QVERIFY(!m_main->m_muiResults->isChecked());
    }

    void resultColumnsFitTheirContents_data()
    {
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
        auto* folder = new URLFOLDER_T {"A", {}, {new URLITEM_T {"t", address, ""}}};
        Load({folder});
        Search(QStringLiteral("t"), true, false, false);
        QCoreApplication::processEvents();

        const QTreeView* view = results();
        int total = 0;
        for (int column = 0; column < view->model()->columnCount(); ++column)
            total += view->columnWidth(column);
        QVERIFY2(total <= view->viewport()->width(),
                 qPrintable(QStringLiteral("%1 %2 %3 in %4")
                                .arg(view->columnWidth(0))
                                .arg(view->columnWidth(1))
                                .arg(view->columnWidth(2))
                                .arg(view->viewport()->width())));
        const int addressWidth = view->fontMetrics().horizontalAdvance(QString::fromStdString(address));
        if (addressWidth < view->viewport()->width() / 2)
            QVERIFY(view->columnWidth(1) >= addressWidth);
        else
            QVERIFY(view->columnWidth(1) > view->columnWidth(0));
    }

    void noDuplicates()
    {
        Load(SearchBook());
        Search(QStringLiteral("abc"));
        m_main->m_muiSearchDup->trigger();
        QCOMPARE(results()->model()->rowCount(), 0);
        QCOMPARE(m_main->StatusText(), QStringLiteral("Search complete"));
        QVERIFY(ResultsShown());
    }

    // ---- results list ----

    void deleteFoundRows()
    {
        Load(SearchBook());
        const QModelIndex r = m_main->m_tvFolder->model()->index(1, 0);
        QCOMPARE(r.data().toString(), QStringLiteral("R"));
        m_main->m_tvFolder->setCurrentIndex(r);
        Search(QStringLiteral("abc"));
        SelectResults({1, 2}); // Beta ABC in \R, Gamma in \R\Z
        results()->setFocus();

        Prompts::QueueAnswer(MsgResult::Yes);
        m_main->m_pmuiFDelete->trigger();

        QCOMPARE(Prompts::RecordedTexts(), QStringList {"Are you sure to delete the selected item(s) ?"});
        QCOMPARE(RowCaptions(results()), (QStringList {"Epsilon", "Delta"}));
        const URLFOLDER_T* rFolder = NodeFolder(r);
        QCOMPARE(ItemTitles(rFolder->lstItems), QStringList {"Alpha"});
        QCOMPARE(ItemTitles(rFolder->lstFolders.front()->lstItems), QStringList {"Delta"});
        QCOMPARE(RowCaptions(m_main->m_lvURL), (QStringList {"Z", "Alpha"}));
    }

    void pressShowsStatus_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("pressedRow"); // -1: below the rows
        QTest::addColumn<bool>("control");
        QTest::addColumn<QString>("status");
        QTest::newRow("press on a row") << QList<int> {} << 1 << false << "http://beta.example/";
        QTest::newRow("press on another row") << QList<int> {0} << 3 << false << "http://delta.example/";
        // Ctrl keeps the selection on a press below the rows.
        QTest::newRow("two selected") << QList<int> {0, 2} << -1 << true << "2 item(s) selected";
        QTest::newRow("three selected") << QList<int> {0, 1, 3} << -1 << true << "3 item(s) selected";
        QTest::newRow("one selected, below the rows") << QList<int> {1} << -1 << true << "Search complete";
        QTest::newRow("none selected, below the rows") << QList<int> {} << -1 << false << "Search complete";
    }

    void pressShowsStatus()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, pressedRow);
        QFETCH(bool, control);
        QFETCH(QString, status);
        Load(SearchBook());
        Search(QStringLiteral("abc"));
        SelectResults(selected);

        const QPoint pos
            = pressedRow >= 0 ? RowCenter(pressedRow) : QPoint(5, results()->viewport()->height() - 3);
        QTest::mousePress(results()->viewport(), Qt::LeftButton,
                          control ? Qt::ControlModifier : Qt::NoModifier, pos);
        QTest::mouseRelease(results()->viewport(), Qt::LeftButton,
                            control ? Qt::ControlModifier : Qt::NoModifier, pos);

        QCOMPARE(m_main->StatusText(), status);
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
        Load(SearchBook());
        Search(QStringLiteral("abc"));
        SelectResults(selected);
        (focused ? results() : m_main->m_lvURL)->setFocus();

        m_main->m_pmuFind->popup(results()->mapToGlobal(QPoint(10, 10)));
        const bool open = m_main->m_pmuiFOpen->isEnabled();
        const bool del = m_main->m_pmuiFDelete->isEnabled();
        m_main->m_pmuFind->hide();

        QCOMPARE(open, openEnabled);
        QCOMPARE(del, deleteEnabled);
    }

    void openFirstSelectedRow_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("viaPopup");
        QTest::addColumn<QString>("opened");
        QTest::newRow("double click on a row") << QList<int> {} << false << "http://abc.example/";
        QTest::newRow("popup, first of several") << QList<int> {3, 1} << true << "http://beta.example/";
    }

    void openFirstSelectedRow()
    {
        QFETCH(QList<int>, selected);
        QFETCH(bool, viaPopup);
        QFETCH(QString, opened);
        const RecordingBrowser browser;
        m_main->m_strBrowserPath = browser.program();
        Load(SearchBook());
        Search(QStringLiteral("abc"));
        SelectResults(selected);

        if (viaPopup) {
            m_main->m_pmuiFOpen->trigger();
        } else {
            // The double-click event alone: the press before it comes first.
            QTest::mouseClick(results()->viewport(), Qt::LeftButton, {}, RowCenter(2));
            QTest::mouseDClick(results()->viewport(), Qt::LeftButton, {}, RowCenter(2));
        }

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(browser.callFile()), 60000);
        QFile call(browser.callFile());
        QVERIFY(call.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(call.readAll()), opened + QLatin1Char('\n'));
        QCOMPARE(Prompts::RecordedTexts(), QStringList {});
    }

    void openWithoutSelectionOrBrowser()
    {
        m_main->m_strBrowserPath = m_workDir->filePath(QStringLiteral("no such browser"));
        Load(SearchBook());
        Search(QStringLiteral("abc"));

        m_main->m_lvFindDblClick();
        QCOMPARE(Prompts::RecordedTexts(), QStringList {});

        SelectResults({0});
        m_main->m_lvFindDblClick();
        QCOMPARE(Prompts::RecordedTexts(), QStringList {"Open browser failed."});
        QCOMPARE(results()->model()->rowCount(), 4);
    }

    // ---- panels ----

    void resultsPanelToggles()
    {
        QVERIFY(!ResultsShown());
        m_main->m_muiResults->trigger();
        QVERIFY(ResultsShown());
        m_main->m_spbClose3->click();
        QVERIFY(!m_main->m_plFind->isVisible());
        QVERIFY(!m_main->m_muiResults->isChecked());
        m_main->m_muiResults->trigger();
        QVERIFY(ResultsShown());
    }

    void viewSearchToggles()
    {
        QVERIFY(m_main->m_plFolder->isVisible());
        QVERIFY(!m_main->m_plSearch->isVisible());

        m_main->m_muiVSearch->trigger();
        QVERIFY(m_main->m_muiVSearch->isChecked());
        QVERIFY(m_main->m_plSearch->isVisible());
        QVERIFY(!m_main->m_plFolder->isVisible());
        QVERIFY(m_main->m_tbnSearch->isChecked());
        QVERIFY(!m_main->m_tbnFolder->isChecked());
        QVERIFY(!m_main->m_muiFolder->isChecked());
        QCOMPARE(m_main->focusWidget(), m_main->m_edtFind);

        m_main->m_muiVSearch->trigger();
        QVERIFY(!m_main->m_muiVSearch->isChecked());
        QVERIFY(!m_main->m_plSearch->isVisible());
        QVERIFY(!m_main->m_plFolder->isVisible());
        QVERIFY(!m_main->m_tbnSearch->isChecked());
        QVERIFY(!m_main->m_tbnFolder->isChecked());
    }
};

QTEST_MAIN(TestSearchWindow)
#include "tst_search_window.moc"
