// The URL item dialog on its own: handed a book's editor, a folder and rows, with no main window.

#include "common/ModalDriver.h"
#include "core/platform/CodePage.h"
#include "gui/dialogs/url/URLFrm.h"
#include "gui/platform/Prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Drives the URL item dialog directly against a BookEditor, with no main window, and checks what
// each OK stores in a small book, which message it raises and which editor signals it fires.
// MakeBook builds a fresh book in init before every test, and cleanup frees it after checking that
// the dialog cleared the global frmURL. Show opens the dialog through the static ShowURLDialog and
// runs a driving function while it is up. Announcements spies on every signal of the editor's
// class, so a test can compare the announcements made as plain text. Rows turns items of "web",
// given by index, into the list records that edit mode takes.
URLITEM_T Texts(const char* title, const char* address, const char* remark = "")
{
    // The three texts become the item's title, address and remark, in that order, with an empty
    // remark by default.
    return {title, address, remark};
}

QStringList ItemTitles(const URLFOLDER_T* folder)
{
    QStringList titles;
    // Titles in list order, converted back with FromAnsi.
    for (const URLITEM_T* item : folder->lstItems)
        titles << FromAnsi(item->strTitle);
    return titles;
}

// The announcements an editor makes, grouped by signal, its folder arguments shown as "*".
class Announcements
{
public:
    explicit Announcements(BookEditor& editor)
    {
        const QMetaObject* meta = editor.metaObject();
        // Starting at methodOffset takes only the signals declared by the editor's own class, not
        // those inherited from QObject.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.push_back({method.name(), std::make_unique<QSignalSpy>(&editor, method)});
        }
    }

    QStringList Made() const
    {
        QStringList made;
        // Calls are grouped by signal in declaration order, not in the order they were made.
        for (const auto& [name, spy] : m_spies) {
            for (const QList<QVariant>& call : *spy) {
                QStringList arguments;
                for (const QVariant& argument : call)
                    arguments << (argument.metaType() == QMetaType::fromType<int>() ? argument.toString()
                                                                                    : QStringLiteral("*"));
                made << QString::fromLatin1(name) + u'(' + arguments.join(u',') + u')';
            }
        }
        return made;
    }

private:
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> m_spies;
};

} // namespace

class TestURLDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BookEditor> m_editor;
    // Points into the editor's book, so it is only valid while that book holds it; it is set to
    // null once the book is cleared.
    URLFOLDER_T* m_web = nullptr;

    // "web" holds the sub-folder "mail" and the items "gamma", "beta" and
    // "delta", in that order; "work" is empty.
    void MakeBook()
    {
        m_editor = std::make_unique<BookEditor>();
        m_web = m_editor->AddFolder(nullptr, "web");
        m_editor->AddFolder(nullptr, "work");
        m_editor->AddFolder(m_web, "mail");
        // The order sets the indexes the tests rely on: gamma 0, beta 1, delta 2.
        m_editor->AddItem(m_web, Texts("gamma", "http://g.example/"));
        m_editor->AddItem(m_web, Texts("beta", "http://b.example/"));
        m_editor->AddItem(m_web, Texts("delta", "http://d.example/", "first\r\nsecond"));
    }

    // at() throws on an index outside the folder's items.
    URLITEM_T* WebItem(int index) const { return m_web->lstItems.at(size_t(index)); }

    QList<ListRecord> Rows(const QList<int>& items) const
    {
        QList<ListRecord> rows;
        // Each record's first field is left null and its second points to the item.
        for (int index : items)
            rows.append({nullptr, WebItem(index)});
        return rows;
    }

    // Opens the dialog as its callers do, with no main window, drives it,
    // and answers whether it closed on the drive.
    static bool Show(URLDialogScope scope, URLEditMode mode, const std::function<void(TfrmURL*)>& drive,
                     const QString& address = {})
    {
        // The first function opens the dialog; the second runs while it is shown, checks that no
        // main window exists and that frmURL is the dialog being driven, and then hands it to
        // drive.
        return modal::Drive<TfrmURL>(
            [&] { TfrmURL::ShowURLDialog(nullptr, std::move(scope), mode, address); },
            [&](TfrmURL* dialog) {
                QVERIFY2(!modal::MainWindowExists(), "a main window exists");
                QCOMPARE(frmURL, dialog);
                drive(dialog);
            });
    }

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
        // A fresh book for every test, so changes made by one test are not seen by the next.
        MakeBook();
    }

    void cleanup()
    {
        // A closed dialog must have cleared frmURL; a dialog left open fails here.
        QVERIFY(!frmURL);
        m_editor.reset();
    }

    void newItemGoesIntoTheFolder()
    {
        Announcements announced(*m_editor);
        const bool closed = Show({*m_editor, m_web}, URLEditMode::New, [](TfrmURL* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("New URL"));
            // The texts carry blanks and a tab at their ends, so what is stored also shows the
            // trimming.
            modal::Fill(dialog, "m_edtTitle", QStringLiteral("  charlie \t"));
            modal::Fill(dialog, "m_edtAddress", QStringLiteral(" http://c.example/ "));
            modal::Child<QPlainTextEdit>(dialog, "m_mmRemark")->setPlainText(QStringLiteral("  one\ntwo \n"));
            modal::Press(dialog, "m_btnOK");
        });

        QVERIFY(closed);
        QVERIFY(Prompts::Recorded().empty());
        QCOMPARE(ItemTitles(m_web), (QStringList {"gamma", "beta", "delta", "charlie"}));
        const URLITEM_T* item = m_web->lstItems.back();
        QCOMPARE(item->strAddress, std::string("http://c.example/"));
        // The remark is trimmed and its line breaks stored as CR LF.
        QCOMPARE(item->strRemark, std::string("one\r\ntwo"));
        // The new item lands at index 3, after the three existing items, and is announced as the
        // range 3 to 3 both before and after it is added.
        QCOMPARE(announced.Made(), (QStringList {"itemsAboutToBeAdded(*,3,3)", "itemsAdded(*,3,3)"}));
    }

    void droppedAddressFillsTheBox()
    {
        QString shown;
        // The drive never presses OK and its result is ignored; only the box's text matters.
        Show(
            {*m_editor, m_web}, URLEditMode::New,
            [&](TfrmURL* dialog) { shown = modal::Child<QLineEdit>(dialog, "m_edtAddress")->text(); },
            QStringLiteral("http://drop.example/"));
        QCOMPARE(shown, QStringLiteral("http://drop.example/"));
        // Nothing was confirmed, so the folder still holds its three items.
        QCOMPARE(m_web->lstItems.size(), size_t(3));
    }

    void itemIsEdited()
    {
        Announcements announced(*m_editor);
        URLITEM_T* delta = WebItem(2);
        const bool closed = Show({*m_editor, m_web, Rows({2})}, URLEditMode::Edit, [](TfrmURL* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("URL Property"));
            QCOMPARE(modal::Child<QLineEdit>(dialog, "m_edtTitle")->text(), QStringLiteral("delta"));
            QCOMPARE(modal::Child<QLineEdit>(dialog, "m_edtAddress")->text(),
                     QStringLiteral("http://d.example/"));
            auto* remark = modal::Child<QPlainTextEdit>(dialog, "m_mmRemark");
            // The stored CR LF is shown as a single line break.
            QCOMPARE(remark->toPlainText(), QStringLiteral("first\nsecond"));
            modal::Fill(dialog, "m_edtTitle", QStringLiteral(" epsilon "));
            remark->setPlainText(remark->toPlainText() + QStringLiteral("\nthird"));
            modal::Press(dialog, "m_btnOK");
        });

        QVERIFY(closed);
        QVERIFY(Prompts::Recorded().empty());
        QCOMPARE(m_web->lstItems.size(), size_t(3));
        // The edited item stays the same object at index 2, and only that index is announced.
        QCOMPARE(WebItem(2), delta);
        QCOMPARE(delta->strTitle, std::string("epsilon"));
        QCOMPARE(delta->strAddress, std::string("http://d.example/"));
        QCOMPARE(delta->strRemark, std::string("first\r\nsecond\r\nthird"));
        QCOMPARE(announced.Made(), (QStringList {"itemAboutToChange(*,2)", "itemChanged(*,2)"}));
    }

    // Refused input keeps the dialog open with the book untouched.
    void refusals_data()
    {
        QTest::addColumn<bool>("edit"); // the properties of "delta"; else a new item
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message"); // empty: accepted
        // The trimmed title is the one stored.
        QTest::addColumn<QString>("stored"); // the title stored when accepted

        const QString empty = QStringLiteral("Title or Address can not be empty !");
        const QString exists = QStringLiteral("The title has existed!");
        const QString address = QStringLiteral("http://x.example/");
        const QString none;
        QTest::newRow("empty title") << false << "" << address << empty << none;
        QTest::newRow("title of controls") << false << " \t\x01 " << address << empty << none;
        QTest::newRow("address of blanks") << false << "x"
                                           << "   " << empty << none;
        QTest::newRow("title of an item") << false << "beta" << address << exists << none;
        // Trims to "delta", so it clashes as that title would.
        QTest::newRow("blanks and controls around the title of an item")
            << false << "  delta \x01" << address << exists << none;
        QTest::newRow("title of a sub-folder") << false << "mail" << address << exists << none;
        // Only the items and sub-folders of "web" are compared, so the name of a root folder is
        // accepted.
        QTest::newRow("title of a folder elsewhere") << false << "work" << address << none << "work";
        // The comparison keeps letter case, so "Beta" is no clash with "beta".
        QTest::newRow("other letter case") << false << "Beta" << address << none << "Beta";
        const QString nbsp = QStringLiteral(u"beta\u00a0");
        // 0xA0 is above code 32, so the title keeps it and is no longer "beta".
        QTest::newRow("non-breaking space is no blank") << false << nbsp << address << none << nbsp;
        // The edited item's own title is no clash.
        QTest::newRow("edit: own title") << true << " delta" << address << none << "delta";
        QTest::newRow("edit: title of another item") << true << "gamma" << address << exists << none;
        QTest::newRow("edit: title of a sub-folder") << true << "mail" << address << exists << none;
        QTest::newRow("edit: empty address") << true << "delta"
                                             << "" << empty << none;
    }

    void refusals()
    {
        QFETCH(bool, edit);
        QFETCH(QString, title);
        QFETCH(QString, address);
        QFETCH(QString, message);
        QFETCH(QString, stored);

        Announcements announced(*m_editor);
        // In edit mode the dialog holds "delta", index 2.
        const URLDialogScope scope {*m_editor, m_web, edit ? Rows({2}) : QList<ListRecord> {}};
        bool stayedOpen = false;
        Show(scope, edit ? URLEditMode::Edit : URLEditMode::New, [&](TfrmURL* dialog) {
            modal::Fill(dialog, "m_edtTitle", title);
            modal::Fill(dialog, "m_edtAddress", address);
            modal::Press(dialog, "m_btnOK");
            // Read inside the drive, straight after OK, while a refused dialog is still shown.
            stayedOpen = dialog->isVisible();
        });

        if (!message.isEmpty()) {
            // A refusal raises exactly one message, an error, fires no signal and leaves the three
            // titles as they were.
            QCOMPARE(Prompts::RecordedTexts(), QStringList {message});
            QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Error);
            QVERIFY(stayedOpen);
            QVERIFY(announced.Made().isEmpty());
            QCOMPARE(ItemTitles(m_web), (QStringList {"gamma", "beta", "delta"}));
            return;
        }
        QVERIFY(Prompts::Recorded().empty());
        QVERIFY(!stayedOpen);
        // An accepted OK fires two signals, the one before the change and the one after it; the
        // stored title is then the last item for a new one, or index 2 for "delta".
        QCOMPARE(announced.Made().size(), 2);
        QCOMPARE(ItemTitles(m_web).size(), edit ? 3 : 4);
        QCOMPARE(ItemTitles(m_web).at(edit ? 2 : 3), stored);
    }

    // With no folder to add to, OK warns and closes; what was typed is lost.
    void newItemWithoutFolder()
    {
        Announcements announced(*m_editor);
        // No folder is given, so OK has nowhere to add the item.
        const bool closed = Show({*m_editor, nullptr}, URLEditMode::New, [](TfrmURL* dialog) {
            modal::Fill(dialog, "m_edtTitle", QStringLiteral("beta"));
            modal::Fill(dialog, "m_edtAddress", QStringLiteral("http://l.example/"));
            modal::Press(dialog, "m_btnOK");
        });
        QVERIFY(closed);
        QCOMPARE(Prompts::RecordedTexts(), QStringList {"Please create a folder first."});
        QCOMPARE(Prompts::Recorded().front().msgKind, MsgKind::Warning);
        QVERIFY(announced.Made().isEmpty());
    }

    void severalItemsShowNothingAndChangeNothing()
    {
        Announcements announced(*m_editor);
        // Two rows, beta and delta, are edited at once.
        const bool closed = Show({*m_editor, m_web, Rows({1, 2})}, URLEditMode::Edit, [](TfrmURL* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("URL(s) Property"));
            for (const char* name : {"m_edtTitle", "m_edtAddress", "m_mmRemark"}) {
                auto* box = modal::Child<QWidget>(dialog, name);
                QVERIFY(!box->isEnabled());
                // Each box is disabled and, while disabled, has a grey base of 160, 160, 164.
                QCOMPARE(box->palette().color(QPalette::Disabled, QPalette::Base), QColor(160, 160, 164));
            }
            modal::Press(dialog, "m_btnGetTitle");
            // The disabled address box is empty, so asking for the title raises this message.
            QCOMPARE(Prompts::RecordedTexts(), QStringList {"Address can not be empty."});
            // OK works although the boxes are disabled and empty.
            QTest::mouseClick(modal::Child<QPushButton>(dialog, "m_btnOK"), Qt::LeftButton);
        });
        QVERIFY(closed);
        // The one message is the title button's; OK added none, fired no signal and left beta's
        // address as it was.
        QCOMPARE(Prompts::Recorded().size(), size_t(1));
        QVERIFY(announced.Made().isEmpty());
        QCOMPARE(WebItem(1)->strAddress, std::string("http://b.example/"));
    }

    // The book may be closed under an open dialog (the program ending): its
    // OK then touches no freed folder or item.
    void bookClosedUnderTheDialog_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("new item") << false << QStringList {"Please create a folder first."};
        QTest::newRow("properties") << true << QStringList {};
    }

    void bookClosedUnderTheDialog()
    {
        QFETCH(bool, edit);
        QFETCH(QStringList, messages);

        const URLDialogScope scope {*m_editor, m_web, edit ? Rows({2}) : QList<ListRecord> {}};
        const bool closed = Show(scope, edit ? URLEditMode::Edit : URLEditMode::New, [&](TfrmURL* dialog) {
            modal::Fill(dialog, "m_edtTitle", QStringLiteral("late"));
            modal::Fill(dialog, "m_edtAddress", QStringLiteral("http://late.example/"));
            // The book is emptied while the dialog is still up, and m_web is nulled so that
            // nothing here uses the freed folder afterwards.
            m_editor->Clear();
            m_web = nullptr;
            modal::Press(dialog, "m_btnOK");
        });
        QVERIFY(closed);
        // A new item meets the same warning as with no folder, while editing properties raises
        // nothing.
        QCOMPARE(Prompts::RecordedTexts(), messages);
        // The book stays empty, so OK added nothing to it.
        QVERIFY(m_editor->Book().lstFolders.empty());
    }
};

QTEST_MAIN(TestURLDialog)
#include "tst_urldialog.moc"
