// Where the keyboard focus is: at start, after a switch of data files, after
// an error box, on the panels' close buttons and in the URL dialog's remark.

#include "common/MainWindowFixture.h"
#include "core/store/Md5core.h"
#include "gui/dialogs/data/EntryFrm.h"
#include "gui/dialogs/url/URLFrm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using namespace support;

namespace {

const QList<FolderSpec> kBook {{"web", {{"mail", {}, {}}, {"news", {}, {}}}, {"a|http://a.example/|"}},
                               {"work", {}, {}}};

} // namespace

class TestFocus : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> m_f;

    // The window as a person meets it: shown and active, nothing clicked yet.
    void Start() { m_f->OpenSpec(kBook); }

    // The control that has the window's focus; the keyboard reaches it as
    // soon as the window is active again (no window manager here gives the
    // activation back after a dialog).
    QWidget* Focused() const { return m_f->Window()->focusWidget(); }

    // A key press goes where the keyboard sends it.
    void Press(Qt::Key key)
    {
        QWidget* focus = Focused();
        QVERIFY(focus);
        QTest::keyClick(focus, key);
    }

    QModelIndex Web() const { return support::TopNode(m_f->Tree(), 0); }
    QModelIndex SelectedNode() const { return m_f->Tree()->currentIndex(); }

private slots:
    void init() { m_f = std::make_unique<MainWindowFixture>(); }

    void cleanup() { m_f.reset(); }

    void treeHasTheFocusAtStart()
    {
        Start();
        QCOMPARE(QApplication::focusWidget(), m_f->Tree());
        // The tree's keys work at once: F7 adds a sub-folder, Down moves on.
        Press(Qt::Key_Escape);
        Press(Qt::Key_Down);
        QCOMPARE(SelectedNode(), support::TopNode(m_f->Tree(), 1));
        Press(Qt::Key_Up);
        Press(Qt::Key_F7);
        QCOMPARE(m_f->Tree()->model()->rowCount(Web()), 3);
        QVERIFY(m_f->Control<QWidget>("m_plFolder")->isVisible());
    }

    void treeHasTheFocusAfterASwitch()
    {
        Start();
        const QString other = m_f->Work().path(QStringLiteral("other.QVL"));
        writeBook(other, {{"other", {}, {}}});
        m_f->FocusOn(m_f->List());
        modal::Drive<QDialog>([&] { m_f->Trigger("m_muiOpen"); },
                              [&](QDialog* dialog) {
                                  QCOMPARE(dialog->windowTitle(), QStringLiteral("Switch Data File"));
                                  modal::Fill(dialog, "m_edtOpen", other);
                                  modal::Press(dialog, "m_btnOK");
                              },
                              QStringLiteral("frmOpen"));
        QVERIFY(Prompts::Recorded().empty());
        QCOMPARE(topTexts(m_f->Tree()), QStringList {"other"});
        QCOMPARE(Focused(), m_f->Tree());
    }

    // A password prompt inside another dialog: once both have closed, the
    // main window is active again with the focus where it was, and its keys
    // work without a click.
    void keyboardComesBackAfterNestedDialogs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("import of a data file") << "m_muiImport";
        QTest::newRow("switch of data files") << "m_muiOpen";
    }

    void keyboardComesBackAfterNestedDialogs()
    {
        QFETCH(QString, command);
        Start();
        const QString other = m_f->Work().path(QStringLiteral("other.QVL"));
        writeBook(other, {{"web", {}, {}}}, QString::fromStdString(Md5OfString("pw")));
        QCOMPARE(QApplication::focusWidget(), m_f->Tree());

        bool prompted = false;
        {
            modal::WhenShown<TfrmEntry> prompt([&](TfrmEntry* entry) {
                prompted = true;
                modal::Fill(entry, "m_edtPwd", QStringLiteral("pw"));
                modal::Press(entry, "m_btnOk");
            });
            const bool import = command == QStringLiteral("m_muiImport");
            modal::Drive<QDialog>([&] { m_f->Trigger(qPrintable(command)); },
                                  [&](QDialog* dialog) {
                                      if (import)
                                          modal::Press(dialog, "m_rbQVL");
                                      modal::Fill(dialog, import ? "m_edtURLFile" : "m_edtOpen", other);
                                      modal::Press(dialog, "m_btnOK");
                                  },
                                  import ? QStringLiteral("frmImport") : QStringLiteral("frmOpen"));
        }
        QVERIFY(prompted);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), m_f->Window());
        QCOMPARE(QApplication::focusWidget(), m_f->Tree());
        const QModelIndex selected = SelectedNode();
        const int children = m_f->Tree()->model()->rowCount(selected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
        QCoreApplication::processEvents();
        QCOMPARE(m_f->Tree()->model()->rowCount(selected), children + 1);
    }

    void closeButtonsNeverTakeTheFocus_data()
    {
        QTest::addColumn<QString>("button");

        QTest::newRow("folders") << "m_spbClose1";
        QTest::newRow("search") << "m_spbClose2";
        QTest::newRow("results") << "m_spbClose3";
    }

    void closeButtonsNeverTakeTheFocus()
    {
        QFETCH(QString, button);

        Start();
        m_f->Control<QWidget>("m_plSearch")->show();
        m_f->Control<QWidget>("m_plFind")->show();
        auto* close = m_f->Control<QToolButton>(qPrintable(button));
        QVERIFY(close);
        QVERIFY(close->isVisible());
        // Tab walks the window's controls without stopping on it...
        for (int i = 0; i < 20; ++i) {
            Press(Qt::Key_Tab);
            QVERIFY(Focused() != close);
        }
        // ...and a click leaves the focus where it was.
        m_f->FocusOn(m_f->List());
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(Focused(), m_f->List());
    }

    // A refused in-place rename shows its box; afterwards the tree has the
    // focus again and its keys work without a click.
    void focusComesBackAfterARenameErrorBox()
    {
        Start();
        Prompts::StopScript();
        const auto script = qScopeGuard([] { Prompts::StartScript(); });
        const QPersistentModelIndex mail = support::ChildNode(Web(), 0);
        m_f->Tree()->setCurrentIndex(mail);
        m_f->Tree()->edit(mail);
        QLineEdit* editor = m_f->RenameEditor();
        QVERIFY(editor);
        QVERIFY(editor->hasFocus());

        // Every box shown, by its caption.
        QStringList shown;
        {
            modal::WhenShown<QDialog> boxes([&](QDialog* box) { shown << box->windowTitle(); }, {},
                                            modal::Times::Every);
            m_f->Type(QStringLiteral("news")); // a sibling's name
        }
        QCOMPARE(shown, QStringList {"Error"});
        QCOMPARE(mail.data().toString(), QStringLiteral("mail"));
        QCoreApplication::processEvents();
        QCOMPARE(Focused(), m_f->Tree());
        m_f->Window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_f->Window()));
        QCOMPARE(QApplication::focusWidget(), m_f->Tree());
        Press(Qt::Key_Down);
        QCOMPARE(SelectedNode(), support::ChildNode(Web(), 1));
    }

    void tabLeavesTheRemark()
    {
        Start();
        modal::Drive<TfrmURL>([&] { m_f->Trigger("m_muiNewURL"); },
                              [](TfrmURL* url) {
                                  url->m_mmRemark->setFocus();
                                  QCOMPARE(url->focusWidget(), url->m_mmRemark);
                                  QTest::keyClick(url->m_mmRemark, Qt::Key_Tab);
                                  QVERIFY(url->focusWidget() != url->m_mmRemark);
                                  QCOMPARE(url->m_mmRemark->toPlainText(), QString());
                              });
    }
};

QTEST_MAIN(TestFocus)
#include "tst_focus.moc"
