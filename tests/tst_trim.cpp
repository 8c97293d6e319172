// One table of trim cases, applied at each place that trims a text: the rule
// itself, the search text, the URL dialog's three boxes, the browser dialog's
// name and program, and the folder name's checks.

#include "common/MainWindowFixture.h"
#include "core/platform/Trim.h"
#include "core/store/FolderName.h"
#include "gui/dialogs/browser/AddBrowserFrm.h"
#include "gui/dialogs/url/URLFrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

using namespace support;

namespace {

// Checks one trim rule, dropping every character of code 32 or less from both ends, at each place
// that trims, by feeding one shared table of raw and trimmed pairs to several data-driven tests.
// TrimCases builds the table once; AddTrimRows turns it into test rows, and AllTexts turns it into
// the titles of the book the search test looks through. Each row runs on a fresh main-window
// fixture made in init and dropped in cleanup, with an empty clipboard, so nothing passes from one
// row to the next.
struct TrimCase
{
    const char* name;
    QString raw;
    QString trimmed; // what the rule leaves: no character of code 32 or less at either end
};

// Builds one character for each code from first to last, both included; Codes(1, 32) gives 32
// characters, the whole range the rule removes.
QString Codes(char16_t first, char16_t last)
{
    QString text;
    for (char16_t code = first; code <= last; ++code)
        text += QChar(code);
    return text;
}

const QList<TrimCase>& TrimCases()
{
    // A function-local static, so the table is built on the first call and the same rows serve
    // every _data function and AllTexts. The kept rows hold characters just above the range: DEL
    // is code 127 and the two spaces are 0xA0 and 0x3000.
    static const QList<TrimCase> cases {
        {"blanks", QStringLiteral("  ab  "), QStringLiteral("ab")},
        {"tab and line breaks", QStringLiteral("\t\r\nab\n\r"), QStringLiteral("ab")},
        {"\\x01 at both ends",
         QStringLiteral("\x01"
                        "ab\x01"),
         QStringLiteral("ab")},
        {"every code from 1 to 32", Codes(1, 32) + QStringLiteral("ab") + Codes(1, 32), QStringLiteral("ab")},
        {"non-breaking spaces kept", QStringLiteral("\u00a0ab\u00a0"), QStringLiteral("\u00a0ab\u00a0")},
        {"ideographic space kept", QStringLiteral("\u3000ab\u3000"), QStringLiteral("\u3000ab\u3000")},
        {"DEL kept",
         QStringLiteral("\x7f"
                        "ab\x7f"),
         QStringLiteral("\x7f"
                        "ab\x7f")},
        {"inner blanks and controls kept", QStringLiteral(" a \x01\u00a0b\x02"),
         QStringLiteral("a \x01\u00a0b")},
        {"32 characters inside controls", QStringLiteral("\x01") + QString(32, u'a') + QStringLiteral("\x1f"),
         QString(32, u'a')},
        {"nothing left", QStringLiteral(" \t\x01\x1f "), QString()},
    };
    // Returns a reference so callers share the one table, whose row names point to string
    // literals.
    return cases;
}

void AddTrimRows()
{
    // These column names must match the QFETCH names in every test that calls this.
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("trimmed");
    for (const TrimCase& row : TrimCases())
        QTest::newRow(row.name) << row.raw << row.trimmed;
}

// Every text of the table, raw and trimmed: the titles of the searched book.
QStringList AllTexts()
{
    // The rows give the book's titles, so the empty and repeated texts are dropped: "nothing left"
    // trims to an empty text, and "blanks", "tab and line breaks" and "\x01 at both ends" all trim
    // to "ab", which is kept once.
    QStringList texts;
    for (const TrimCase& row : TrimCases())
        texts << row.raw << row.trimmed;
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}

} // namespace

class TestTrim : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> m_f;

private slots:
    void init()
    {
        m_f = std::make_unique<MainWindowFixture>();
        // Each row starts with an empty clipboard.
        QApplication::clipboard()->clear();
    }

    void cleanup() { m_f.reset(); }

    void rule_data() { AddTrimRows(); }

    void rule()
    {
        QFETCH(QString, raw);
        QFETCH(QString, trimmed);
        // Both overloads are checked; the view result is turned into a QString only so it can be
        // compared.
        QCOMPARE(TrimLowChars(raw), trimmed);
        QCOMPARE(TrimLowChars(QStringView(raw)).toString(), trimmed);
    }

    // The search looks for the trimmed text; nothing left, nothing happens.
    void searchText_data() { AddTrimRows(); }

    void searchText()
    {
        QFETCH(QString, raw);
        QFETCH(QString, trimmed);

        QStringList items;
        for (const QString& title : AllTexts())
            items << title + QStringLiteral("|http://x.example/|");
        // One folder whose items are titled with every text of the table, all with the same
        // address.
        m_f->OpenSpec({{"f", {}, items}});
        QWidget* window = m_f->Window();
        // The address and remark boxes are unticked, so only the titles are searched.
        modal::Tick(window, "m_cbAddress", false);
        modal::Tick(window, "m_cbRemark", false);
        // The status is set beforehand: a search that never runs leaves "before", while one that
        // runs shows "Search complete".
        m_f->Control<QLabel>("m_lblStatus")->setText(QStringLiteral("before"));
        modal::Fill(window, "m_edtFind", raw);
        m_f->Control<QPushButton>("m_btnSearch")->click();

        QStringList found;
        for (int i = 0; i < m_f->Results()->model()->rowCount(); ++i)
            found << support::CellText(m_f->Results(), i);
        QStringList expected;
        // The expected hits are the titles that contain the trimmed text, ignoring letter case, in
        // book order; for "ab" that is every title that holds "ab".
        if (!trimmed.isEmpty()) {
            for (const QString& title : AllTexts()) {
                if (title.toUpper().contains(trimmed.toUpper()))
                    expected << title;
            }
        }
        QCOMPARE(found, expected);
        QCOMPARE(m_f->Status(),
                 trimmed.isEmpty() ? QStringLiteral("before") : QStringLiteral("Search complete"));
    }

    // The URL dialog checks and stores its three texts trimmed.
    void urlDialogBoxes_data() { AddTrimRows(); }

    void urlDialogBoxes()
    {
        QFETCH(QString, raw);
        QFETCH(QString, trimmed);

        m_f->OpenSpec({{"f", {}, {}}}, QStringLiteral("\\f"));
        // The first function opens the dialog through the menu action; the second puts the same
        // raw text in all three boxes and presses OK.
        modal::Drive<TfrmURL>([&] { m_f->Trigger("m_muiNewURL"); },
                              [&](TfrmURL* url) {
                                  url->m_edtTitle->setText(raw);
                                  url->m_edtAddress->setText(raw);
                                  url->m_mmRemark->setPlainText(raw);
                                  QTest::mouseClick(url->m_btnOK, Qt::LeftButton);
                              });

        const URLITEM_LIST& items = m_f->Book().lstFolders.front()->lstItems;
        // A text that trims to nothing adds no item and raises exactly one message.
        if (trimmed.isEmpty()) {
            QVERIFY(items.empty());
            QCOMPARE(Prompts::RecordedTexts(), QStringList {"Title or Address can not be empty !"});
            return;
        }
        QCOMPARE(items.size(), size_t(1));
        // The title, the address and the remark are each stored trimmed, and the list's first cell
        // shows the trimmed title.
        QCOMPARE(FromAnsi(items.front()->strTitle), trimmed);
        QCOMPARE(FromAnsi(items.front()->strAddress), trimmed);
        QCOMPARE(FromAnsi(items.front()->strRemark), trimmed);
        QCOMPARE(support::CellText(m_f->List(), 0), trimmed);
    }

    // The browser dialog checks its two texts trimmed and keeps them as typed.
    void browserNameAndProgram_data() { AddTrimRows(); }

    void browserNameAndProgram()
    {
        QFETCH(QString, raw);
        QFETCH(QString, trimmed);

        // Two passes: first the raw text goes into the name with a valid program, then into the
        // program with a valid name, so each box is checked alone.
        for (const bool rawName : {true, false}) {
            Prompts::ClearRecorded();
            TfrmAddBrowser dialog(nullptr);
            dialog.m_edtName->setText(rawName ? raw : QStringLiteral("N"));
            dialog.m_edtPath->setText(rawName ? QStringLiteral("\"/p\"") : raw);
            dialog.show();
            QTest::mouseClick(dialog.m_btnOK, Qt::LeftButton);
            QCOMPARE(dialog.result() == QDialog::Accepted, !trimmed.isEmpty());
            QCOMPARE(Prompts::RecordedTexts(),
                     trimmed.isEmpty() ? QStringList {"Please input name and program path !"}
                                       : QStringList {});
            // Compared with the raw text after OK, so a box rewritten with its trimmed text would
            // fail here.
            QCOMPARE(rawName ? dialog.m_edtName->text() : dialog.m_edtPath->text(), raw);
        }
    }

    // Folder names are checked for emptiness and length on their trimmed text.
    void folderName_data() { AddTrimRows(); }

    void folderName()
    {
        QFETCH(QString, raw);
        QFETCH(QString, trimmed);
        // Control characters are no forbidden characters of a name.
        QCOMPARE(CheckFolderName(raw, false),
                 trimmed.isEmpty() ? FolderNameError::Empty : FolderNameError::None);
    }
};

QTEST_MAIN(TestTrim)
#include "tst_trim.moc"
