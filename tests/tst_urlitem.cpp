// The URL item dialog, driven through the main window.

#include "gui/dialogs/url/URLFrm.h"
#include "common/MainWindowSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace support;

namespace {

// One root folder: a sub-folder and three items, listed as
// "mail", "beta", "delta", "gamma".
const QList<FolderSpec> kBook {
    {"web",
     {{"mail", {}, {}}},
     {"gamma|http://g.example/|", "beta|http://b.example/|", "delta|http://d.example/|first\r\nsecond"}}};

// Runs `open` (which shows the dialog modally) and, once the dialog is up,
// `drive` on it. A dialog still open after `drive` is cancelled.
void WithDialog(const std::function<void()>& open, const std::function<void(TfrmURL*)>& drive)
{
    bool driven = false;
    QTimer::singleShot(0, [&] {
        TfrmURL* dialog = frmURL;
        QVERIFY(dialog);
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        drive(dialog);
        driven = true;
        if (dialog->isVisible())
            dialog->reject();
    });
    open();
    QVERIFY(driven);
    QVERIFY(!frmURL);
}

void Type(QWidget* box, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->clear();
    else
        qobject_cast<QPlainTextEdit*>(box)->clear();
    QTest::keyClicks(box, text);
}

QString BoxText(const QWidget* box)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(box))
        return edit->text();
    return qobject_cast<const QPlainTextEdit*>(box)->toPlainText();
}

void SetBoxText(QWidget* box, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->setText(text);
    else
        qobject_cast<QPlainTextEdit*>(box)->setPlainText(text);
}

void MoveCursor(QWidget* box, bool toEnd)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->setCursorPosition(toEnd ? int(edit->text().size()) : 0);
    else
        qobject_cast<QPlainTextEdit*>(box)->moveCursor(toEnd ? QTextCursor::End : QTextCursor::Start);
}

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
    std::unique_ptr<WorkFolder> m_work;
    std::unique_ptr<TfrmMain> m_frm;

    // The book above, its root folder selected, so the list shows it.
    URLFOLDER_T* OpenBook()
    {
        m_work = std::make_unique<WorkFolder>();
        writeBook(m_work->dataFile(), kBook);
        m_frm = std::make_unique<TfrmMain>();
        m_frm->m_tvFolder->setCurrentIndex(support::TopNode(m_frm->m_tvFolder, 0));
        return m_frm->m_book.lstFolders.front();
    }

    void SelectRows(const QList<int>& rows)
    {
        m_frm->m_lvURL->clearSelection();
        for (int row : rows)
            support::SelectRow(m_frm->m_lvURL, row);
    }

    void OpenProperties() { TfrmURL::ShowURLDialog(m_frm.get(), URLEditMode::Edit); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Prompts::StartScript();
    }

    void init()
    {
        Prompts::ClearRecorded();
        QApplication::clipboard()->clear();
    }

    void cleanup()
    {
        m_frm.reset();
        m_work.reset();
    }

    void newItemTakesItsSortedPlace()
    {
        URLFOLDER_T* folder = OpenBook();
        m_frm->SetStatusText(QStringLiteral("untouched"));
        WithDialog([&] { m_frm->m_muiNewURL->trigger(); },
                   [](TfrmURL* dialog) {
                       QCOMPARE(dialog->windowTitle(), QStringLiteral("New URL"));
                       QCOMPARE(dialog->parentWidget(), frmMain);
                       Type(dialog->m_edtTitle, QStringLiteral("  charlie \t"));
                       Type(dialog->m_edtAddress, QStringLiteral(" http://c.example/ "));
                       Type(dialog->m_mmRemark, QStringLiteral("  one"));
                       QTest::keyClick(dialog->m_mmRemark, Qt::Key_Return);
                       QTest::keyClicks(dialog->m_mmRemark, QStringLiteral("two "));
                       QTest::keyClick(dialog->m_mmRemark, Qt::Key_Return);
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                       QVERIFY(!dialog->isVisible());
                   });

        QVERIFY(Prompts::Recorded().empty());
        // Appended to the book, placed in the list by title.
        QCOMPARE(ItemTitles(folder), (QStringList {"gamma", "beta", "delta", "charlie"}));
        const URLITEM_T* item = folder->lstItems.back();
        QCOMPARE(item->strAddress, std::string("http://c.example/"));
        QCOMPARE(item->strRemark, std::string("one\r\ntwo"));
        QCOMPARE(topTexts(m_frm->m_lvURL), (QStringList {"mail", "beta", "charlie", "delta", "gamma"}));
        QCOMPARE(CellTexts(m_frm->m_lvURL, 2), (QStringList {"charlie", "http://c.example/", "one\r\ntwo"}));
        QCOMPARE(m_frm->m_urlModel->RowItem(2), item);
        QVERIFY(m_frm->SelectedRows().isEmpty());
        QCOMPARE(m_frm->StatusText(), QStringLiteral("untouched"));
    }

    void newItemAfterTitleEditLeavesListSorted()
    {
        // An edited title keeps its row where it was; a row added after it
        // leaves the list as a whole re-sort would, not as a search in the
        // unsorted rows would place it.
        OpenBook();
        SelectRows({1}); // beta
        WithDialog([&] { OpenProperties(); },
                   [](TfrmURL* dialog) {
                       Type(dialog->m_edtTitle, QStringLiteral("zulu"));
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                   });
        QCOMPARE(topTexts(m_frm->m_lvURL), (QStringList {"mail", "zulu", "delta", "gamma"}));

        WithDialog([&] { m_frm->m_muiNewURLClick(); },
                   [](TfrmURL* dialog) {
                       Type(dialog->m_edtTitle, QStringLiteral("charlie"));
                       Type(dialog->m_edtAddress, QStringLiteral("http://c.example/"));
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                   });
        QCOMPARE(topTexts(m_frm->m_lvURL), (QStringList {"mail", "charlie", "delta", "gamma", "zulu"}));
        // The edited row stays selected through the re-sort.
        QCOMPARE(m_frm->SelectedRows().size(), 1);
        QCOMPARE(FromAnsi(m_frm->SelectedRow().item->strTitle), QStringLiteral("zulu"));
    }

    void cancelWritesNothing()
    {
        URLFOLDER_T* folder = OpenBook();
        WithDialog([&] { m_frm->m_muiNewURLClick(); },
                   [](TfrmURL* dialog) {
                       Type(dialog->m_edtTitle, QStringLiteral("kept out"));
                       Type(dialog->m_edtAddress, QStringLiteral("http://k.example/"));
                       QTest::mouseClick(dialog->m_btnCancel, Qt::LeftButton);
                   });
        QCOMPARE(folder->lstItems.size(), size_t(3));
        QCOMPARE(m_frm->m_lvURL->model()->rowCount(), 4);
    }

    void newItemInputChecks_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QList<int>>("selected"); // rows selected in the list
        QTest::addColumn<QString>("message"); // empty: accepted

        const QString empty = QStringLiteral("Title or Address can not be empty !");
        const QString exists = QStringLiteral("The title has existed!");
        QTest::newRow("empty title") << ""
                                     << "http://x.example/" << QList<int> {} << empty;
        QTest::newRow("title of blanks") << " \t "
                                         << "http://x.example/" << QList<int> {} << empty;
        QTest::newRow("address of blanks") << "x"
                                           << "   " << QList<int> {} << empty;
        QTest::newRow("title of an item") << "beta"
                                          << "http://x.example/" << QList<int> {} << exists;
        QTest::newRow("blanks around a title of an item") << "  delta  "
                                                          << "http://x.example/" << QList<int> {} << exists;
        QTest::newRow("title of a sub-folder") << "mail"
                                               << "http://x.example/" << QList<int> {} << exists;
        QTest::newRow("several rows selected") << "gamma"
                                               << "http://x.example/" << QList<int> {1, 3} << exists;
        QTest::newRow("other letter case") << "Beta"
                                           << "http://x.example/" << QList<int> {} << "";
        QTest::newRow("empty remark") << "zeta"
                                      << "x" << QList<int> {1, 2} << "";
    }

    void newItemInputChecks()
    {
        QFETCH(QString, title);
        QFETCH(QString, address);
        QFETCH(QList<int>, selected);
        QFETCH(QString, message);
        URLFOLDER_T* folder = OpenBook();
        SelectRows(selected);

        bool stayedOpen = false;
        WithDialog([&] { m_frm->m_muiNewURLClick(); },
                   [&](TfrmURL* dialog) {
                       Type(dialog->m_edtTitle, title);
                       Type(dialog->m_edtAddress, address);
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                       stayedOpen = dialog->isVisible();
                   });

        if (message.isEmpty()) {
            QVERIFY(Prompts::Recorded().empty());
            QVERIFY(!stayedOpen);
            QCOMPARE(ItemTitles(folder).size(), 4);
            QCOMPARE(ItemTitles(folder).back(), title);
            QCOMPARE(m_frm->m_lvURL->model()->rowCount(), 5);
        } else {
            QCOMPARE(Prompts::RecordedTexts(), QStringList {message});
            QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
            QVERIFY(stayedOpen);
            QCOMPARE(ItemTitles(folder).size(), 3);
            QCOMPARE(m_frm->m_lvURL->model()->rowCount(), 4);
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
        m_work = std::make_unique<WorkFolder>();
        writeBook(m_work->dataFile(), emptyBook ? QList<FolderSpec> {} : kBook);
        m_frm = std::make_unique<TfrmMain>();
        m_frm->m_tvFolder->setCurrentIndex({});

        bool stayedOpen = true;
        WithDialog([&] { m_frm->m_muiNewURLClick(); },
                   [&](TfrmURL* dialog) {
                       Type(dialog->m_edtTitle, QStringLiteral("lost"));
                       Type(dialog->m_edtAddress, QStringLiteral("http://l.example/"));
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                       stayedOpen = dialog->isVisible();
                   });

        QVERIFY(!stayedOpen);
        QCOMPARE(Prompts::RecordedTexts(), QStringList {"Please create a folder first."});
        QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Warning);
        for (const URLFOLDER_T* root : m_frm->m_book.lstFolders)
            QCOMPARE(root->lstItems.size(), size_t(3));
        QCOMPARE(m_frm->m_lvURL->model()->rowCount(), 0);
    }

    void propertiesOfOneItem_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QStringList>("rows"); // the list afterwards
        QTest::newRow("title unchanged") << "delta"
                                         << "" << QStringList {"mail", "beta", "delta", "gamma"};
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
        URLFOLDER_T* folder = OpenBook();
        URLITEM_T* item = folder->lstItems.back(); // delta
        SelectRows({2});
        // The clipboard plays no part here.
        QApplication::clipboard()->setText(QStringLiteral("http://clip.example/"));

        WithDialog([&] { OpenProperties(); },
                   [&](TfrmURL* dialog) {
                       QCOMPARE(dialog->windowTitle(), QStringLiteral("URL Property"));
                       QCOMPARE(dialog->m_edtTitle->text(), QStringLiteral("delta"));
                       QCOMPARE(dialog->m_edtAddress->text(), QStringLiteral("http://d.example/"));
                       QCOMPARE(dialog->m_mmRemark->toPlainText(), QStringLiteral("first\nsecond"));
                       QCOMPARE(dialog->m_mmRemark->document()->blockCount(), 2);
                       Type(dialog->m_edtTitle, title);
                       QTest::keyClick(dialog->m_mmRemark, Qt::Key_End, Qt::ControlModifier);
                       QTest::keyClicks(dialog->m_mmRemark, QStringLiteral("!"));
                       QTest::mouseClick(dialog->m_btnOK, Qt::LeftButton);
                       QCOMPARE(dialog->isVisible(), !message.isEmpty());
                   });

        QCOMPARE(topTexts(m_frm->m_lvURL), rows);
        if (message.isEmpty()) {
            QVERIFY(Prompts::Recorded().empty());
            QCOMPARE(FromAnsi(item->strTitle), rows[2]);
            QCOMPARE(item->strRemark, std::string("first\r\nsecond!"));
            QCOMPARE(CellTexts(m_frm->m_lvURL, 2),
                     (QStringList {rows[2], "http://d.example/", "first\r\nsecond!"}));
            QCOMPARE(m_frm->m_urlModel->RowItem(2), item);
        } else {
            QCOMPARE(Prompts::RecordedTexts(), QStringList {message});
            QCOMPARE(item->strTitle, std::string("delta"));
            QCOMPARE(item->strRemark, std::string("first\r\nsecond"));
        }
        QCOMPARE(folder->lstItems.size(), size_t(3));
    }

    void propertiesOfSeveralItems()
    {
        URLFOLDER_T* folder = OpenBook();
        SelectRows({1, 3});
        WithDialog([&] { OpenProperties(); },
                   [](TfrmURL* dialog) {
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

        QCOMPARE(Prompts::Recorded().size(), size_t(1));
        QCOMPARE(ItemTitles(folder), (QStringList {"gamma", "beta", "delta"}));
        QCOMPARE(folder->lstItems[1]->strAddress, std::string("http://b.example/"));
        QCOMPARE(topTexts(m_frm->m_lvURL), (QStringList {"mail", "beta", "delta", "gamma"}));
        QCOMPARE(CellTexts(m_frm->m_lvURL, 1), (QStringList {"beta", "http://b.example/", ""}));
    }

    void addressFromClipboard_data()
    {
        const QString longAddress = "http://long.example/" + QString(1980, 'x');
        QTest::addColumn<QString>("clipboard"); // empty: nothing on the clipboard
        QTest::addColumn<QString>("dropped"); // empty: opened by the command
        QTest::addColumn<QString>("address");
        QTest::newRow("address replaces a dropped one") << "HTTP://Clip.Example/a"
                                                        << "http://drop.example/"
                                                        << "HTTP://Clip.Example/a";
        QTest::newRow("address with the command") << "ftp://ftp.example/pub"
                                                  << ""
                                                  << "ftp://ftp.example/pub";
        QTest::newRow("other text keeps the dropped address") << "just words"
                                                              << "http://drop.example/"
                                                              << "http://drop.example/";
        QTest::newRow("trailing line break does not match") << "http://clip.example/\n"
                                                            << "http://drop.example/"
                                                            << "http://drop.example/";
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
        if (!clipboard.isEmpty())
            QApplication::clipboard()->setText(clipboard);

        QString shown;
        WithDialog(
            [&] {
                if (dropped.isEmpty())
                    m_frm->m_muiNewURLClick();
                else
                    m_frm->NewURLWithAddress(ToAnsi(dropped).c_str());
            },
            [&](TfrmURL* dialog) { shown = dialog->m_edtAddress->text(); });
        QCOMPARE(shown, address);
    }

    void remarkIsStoredTrimmedWithCrLf_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("stored");
        QTest::newRow("only blanks and line breaks") << " \n\t\n  \n"
                                                     << "";
        QTest::newRow("several lines") << "first\nsecond\n\nfourth"
                                       << "first\r\nsecond\r\n\r\nfourth";
        QTest::newRow("trimmed around, kept inside") << "\n  a  \n  b  \n"
                                                     << "a  \r\n  b";
        QTest::newRow("non-breaking space kept")
            << QStringLiteral(u"a\u00A0b") << QStringLiteral(u"a\u00A0b");
    }

    void remarkIsStoredTrimmedWithCrLf()
    {
        QFETCH(QString, memo);
        QFETCH(QString, stored);
        URLFOLDER_T* folder = OpenBook();
        WithDialog([&] { m_frm->m_muiNewURLClick(); },
                   [&](TfrmURL* dialog) {
                       Type(dialog->m_edtTitle, QStringLiteral("remarked"));
                       Type(dialog->m_edtAddress, QStringLiteral("http://r.example/"));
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
        QTest::newRow("title") << "m_edtTitle" << 255;
        QTest::newRow("address") << "m_edtAddress" << 511;
        QTest::newRow("remark") << "m_mmRemark" << 1023;
    }

    void typingIsCapped()
    {
        QFETCH(QString, box);
        QFETCH(int, limit);
        TfrmURL dialog(nullptr);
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
        SetBoxText(edit, longer);
        QCOMPARE(BoxText(edit), longer);
        MoveCursor(edit, true);
        QTest::keyClicks(edit, QStringLiteral("yz"));
        QCOMPARE(BoxText(edit), longer);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("yz"));
        QCOMPARE(BoxText(edit), QString(limit + 99, 'x'));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("yz"));
        QCOMPARE(BoxText(edit), QStringLiteral("yz"));
    }
};

QTEST_MAIN(TestURLItem)
#include "tst_urlitem.moc"
