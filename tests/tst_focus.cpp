// Where the keyboard focus is: at start, after a switch of data files, after
// an error box, on the panels' close buttons and in the URL dialog's remark.

#include "gui/dialogs/data/OpenFrm.h"
#include "gui/dialogs/url/URLFrm.h"
#include "common/MainWindowSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace support;

namespace {

const QList<FolderSpec> kBook {{"web", {{"mail", {}, {}}, {"news", {}, {}}}, {"a|http://a.example/|"}},
                               {"work", {}, {}}};

// Runs `action` while every modal dialog it shows is handed to `drive`; one
// still open after that is closed. Answers the titles of the dialogs shown.
QStringList WhileDialogs(const std::function<void()>& action, const std::function<void(QWidget*)>& drive = {})
{
    QStringList titles;
    QTimer driver;
    driver.setInterval(0);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || titles.size() > 10)
            return;
        titles << dialog->windowTitle();
        if (drive)
            drive(dialog);
        if (dialog->isVisible())
            dialog->close();
    });
    driver.start();
    action();
    return titles;
}

} // namespace

class TestFocus : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkFolder> m_work;
    std::unique_ptr<TfrmMain> m_frm;

    // The window as a person meets it: shown and active, nothing clicked yet.
    void Start()
    {
        m_work = std::make_unique<WorkFolder>();
        writeBook(m_work->dataFile(), kBook);
        m_frm = std::make_unique<TfrmMain>();
        m_frm->ShowAsCreated();
        QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
    }

    // The control that has the window's focus; the keyboard reaches it as
    // soon as the window is active again (no window manager here gives the
    // activation back after a dialog).
    QWidget* Focused() const { return m_frm->focusWidget(); }

    // A key press goes where the keyboard sends it.
    void Press(Qt::Key key)
    {
        QWidget* focus = Focused();
        QVERIFY(focus);
        QTest::keyClick(focus, key);
    }

    QModelIndex Web() const { return support::TopNode(m_frm->m_tvFolder, 0); }

private slots:
    void initTestCase() { Prompts::StartScript(); }

    void init() { Prompts::ClearRecorded(); }

    void cleanup()
    {
        m_frm.reset();
        m_work.reset();
    }

    void treeHasTheFocusAtStart()
    {
        Start();
        QCOMPARE(QApplication::focusWidget(), m_frm->m_tvFolder);
        // The tree's keys work at once: F7 adds a sub-folder, Down moves on.
        Press(Qt::Key_Escape);
        Press(Qt::Key_Down);
        QCOMPARE(m_frm->SelectedNode(), support::TopNode(m_frm->m_tvFolder, 1));
        Press(Qt::Key_Up);
        Press(Qt::Key_F7);
        QCOMPARE(m_frm->m_tvFolder->model()->rowCount(Web()), 3);
        QVERIFY(m_frm->m_plFolder->isVisible());
    }

    void treeHasTheFocusAfterASwitch()
    {
        Start();
        writeBook(m_work->path(QStringLiteral("other.QVL")), {{"other", {}, {}}});
        m_frm->m_lvURL->setFocus();
        const QStringList shown = WhileDialogs([&] { m_frm->m_muiOpen->trigger(); },
                                               [&](QWidget* dialog) {
                                                   auto* open = qobject_cast<TfrmOpen*>(dialog);
                                                   QVERIFY(open);
                                                   open->m_edtOpen->setText(m_work->path("other.QVL"));
                                                   QTest::mouseClick(open->m_btnOK, Qt::LeftButton);
                                               });
        QCOMPARE(shown, QStringList {"Switch Data File"});
        QCOMPARE(topTexts(m_frm->m_tvFolder), QStringList {"other"});
        QCOMPARE(Focused(), m_frm->m_tvFolder);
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
        m_frm->m_plSearch->show();
        m_frm->m_plFind->show();
        auto* close = m_frm->findChild<QToolButton*>(button);
        QVERIFY(close);
        QVERIFY(close->isVisible());
        // Tab walks the window's controls without stopping on it...
        for (int i = 0; i < 20; ++i) {
            Press(Qt::Key_Tab);
            QVERIFY(Focused() != close);
        }
        // ...and a click leaves the focus where it was.
        m_frm->m_lvURL->setFocus();
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(Focused(), m_frm->m_lvURL);
    }

    // A refused in-place rename shows its box; afterwards the tree has the
    // focus again and its keys work without a click.
    void focusComesBackAfterARenameErrorBox()
    {
        Start();
        Prompts::StopScript();
        const auto script = qScopeGuard([] { Prompts::StartScript(); });
        const QPersistentModelIndex mail = support::ChildNode(Web(), 0);
        m_frm->m_tvFolder->setCurrentIndex(mail);
        m_frm->m_tvFolder->edit(mail);
        QLineEdit* editor = m_frm->m_tvFolder->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QVERIFY(editor->hasFocus());
        editor->setText(QStringLiteral("news")); // a sibling's name

        const QStringList shown = WhileDialogs([&] {
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        });
        QCOMPARE(shown, QStringList {"Error"});
        QCOMPARE(mail.data().toString(), QStringLiteral("mail"));
        QCoreApplication::processEvents();
        QCOMPARE(Focused(), m_frm->m_tvFolder);
        m_frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
        QCOMPARE(QApplication::focusWidget(), m_frm->m_tvFolder);
        Press(Qt::Key_Down);
        QCOMPARE(m_frm->SelectedNode(), support::ChildNode(Web(), 1));
    }

    void tabLeavesTheRemark()
    {
        Start();
        bool driven = false;
        WhileDialogs([&] { m_frm->m_muiNewURL->trigger(); },
                     [&](QWidget* dialog) {
                         auto* url = qobject_cast<TfrmURL*>(dialog);
                         QVERIFY(url);
                         url->m_mmRemark->setFocus();
                         QCOMPARE(url->focusWidget(), url->m_mmRemark);
                         QTest::keyClick(url->m_mmRemark, Qt::Key_Tab);
                         QVERIFY(url->focusWidget() != url->m_mmRemark);
                         QCOMPARE(url->m_mmRemark->toPlainText(), QString());
                         driven = true;
                     });
        QVERIFY(driven);
    }
};

QTEST_MAIN(TestFocus)
#include "tst_focus.moc"
