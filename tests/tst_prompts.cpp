// The real message boxes and dialogs of the prompts facade: the window each
// opens above, the folder picker's offer, and the focus after a box.

#include "common/ModalDriver.h"
#include "gui/platform/Prompts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

namespace {

// Runs `open` and hands the modal dialog it shows to `look`; the driver then
// cancels it. Answers whether a dialog was shown.
bool Inspect(const std::function<void()>& open, const std::function<void(QWidget*)>& look)
{
    modal::WhenShown<QWidget> watch(look);
    open();
    return watch.Driven();
}

// The window the dialog is stacked above by the window manager.
const QWindow* StackedAbove(const QWidget* dialog)
{
    return dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
}

} // namespace

class TestPrompts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QMainWindow> m_main;

private slots:
    void init()
    {
        Prompts::StopScript();
        m_main = std::make_unique<QMainWindow>();
        m_main->setCentralWidget(new QLineEdit);
        m_main->resize(400, 300);
        // The case that hid the boxes: a main window that stays on top.
        m_main->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }

    void cleanup() { m_main.reset(); }

    void boxOpensAboveTheWindowItBelongsTo_data()
    {
        QTest::addColumn<QString>("asker"); // who asks for the box

        QTest::newRow("the window") << "window";
        QTest::newRow("a control of the window") << "control";
        QTest::newRow("a hidden dialog of the window") << "hidden dialog";
        QTest::newRow("nobody, while the window is active") << "nobody";
    }

    void boxOpensAboveTheWindowItBelongsTo()
    {
        QFETCH(QString, asker);

        QDialog hidden(m_main.get());
        QWidget* parent = asker == QLatin1String("window") ? m_main.get()
            : asker == QLatin1String("control")            ? m_main->centralWidget()
            : asker == QLatin1String("hidden dialog")      ? static_cast<QWidget*>(&hidden)
                                                           : nullptr;
        const bool shown
            = Inspect([&] { MessageDlg(QStringLiteral("text"), MsgKind::Error, MsgButtons::Ok, parent); },
                      [&](QWidget* box) {
                          QCOMPARE(box->parentWidget()->window(), m_main.get());
                          QCOMPARE(StackedAbove(box), m_main->windowHandle());
                      });
        QVERIFY(shown);
    }

    // A window that a dialog of its own blocks asks for a box: the box opens
    // above that dialog, where the user is.
    void boxOpensAboveTheRunningDialog_data()
    {
        QTest::addColumn<bool>("askedByWindow"); // else nobody named

        QTest::newRow("asked by the blocked window") << true;
        QTest::newRow("no window named") << false;
    }

    void boxOpensAboveTheRunningDialog()
    {
        QFETCH(bool, askedByWindow);

        QDialog dialog(m_main.get());
        bool boxShown = false;
        const bool shown
            = Inspect([&] { dialog.exec(); },
                      [&](QWidget* running) {
                          QCOMPARE(running, &dialog);
                          boxShown = Inspect(
                              [&] {
                                  MessageDlg(QStringLiteral("text"), MsgKind::Warning, MsgButtons::Ok,
                                             askedByWindow ? m_main.get() : nullptr);
                              },
                              [&](QWidget* box) {
                                  QCOMPARE(box->parentWidget(), &dialog);
                                  QCOMPARE(StackedAbove(box), dialog.windowHandle());
                              });
                      });
        QVERIFY(shown);
        QVERIFY(boxShown);
    }

    // Asked for by a control, a dialog opens above the control's window.
    void fileAndFontDialogsBelongToTheWindow_data()
    {
        QTest::addColumn<int>("which");

        QTest::newRow("open file") << 0;
        QTest::newRow("folder") << 1;
        QTest::newRow("font") << 2;
    }

    void fileAndFontDialogsBelongToTheWindow()
    {
        QFETCH(int, which);

        QFont font;
        const bool shown = Inspect(
            [&] {
                if (which == 0)
                    PromptOpenFile(m_main->centralWidget(), QStringLiteral("Open"), QString(), QString());
                else if (which == 1)
                    PromptFolder(m_main->centralWidget(), QStringLiteral("Please Select Directory"),
                                 QString());
                else
                    PromptFont(m_main->centralWidget(), font);
            },
            [&](QWidget* dialog) {
                QCOMPARE(dialog->parentWidget()->window(), m_main.get());
                QCOMPARE(StackedAbove(dialog), m_main->windowHandle());
            });
        QVERIFY(shown);
    }

    // The folder pickers show folders only and offer no way to make one.
    void folderPickerOffersNoNewFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inner")));
        const bool shown = Inspect(
            [&] { PromptFolder(m_main.get(), QStringLiteral("Please Select Directory"), dir.path()); },
            [&](QWidget* dialog) {
                auto* picker = qobject_cast<QFileDialog*>(dialog);
                QVERIFY(picker);
                QCOMPARE(picker->windowTitle(), QStringLiteral("Please Select Directory"));
                QCOMPARE(picker->fileMode(), QFileDialog::Directory);
                QVERIFY(picker->testOption(QFileDialog::ShowDirsOnly));
                // Read-only: nothing in it makes, renames or deletes a folder.
                QVERIFY(picker->testOption(QFileDialog::ReadOnly));
                for (const QWidget* control : picker->findChildren<QWidget*>()) {
                    if (!control->isVisible() || !control->isEnabled())
                        continue;
                    for (const QAction* action : control->actions())
                        QVERIFY2(!action->text().contains(QStringLiteral("Folder"), Qt::CaseInsensitive)
                                     || !action->isEnabled(),
                                 qPrintable(action->text()));
                    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
                        QVERIFY2(
                            !button->toolTip().contains(QStringLiteral("New Folder"), Qt::CaseInsensitive),
                            qPrintable(button->toolTip()));
                        QVERIFY2(!button->text().contains(QStringLiteral("New Folder"), Qt::CaseInsensitive),
                                 qPrintable(button->text()));
                    }
                }
            });
        QVERIFY(shown);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("inner"))).isDir());
    }

    // The control that had the focus before the box has gone when it closes
    // (an in-place editor that the box's own focus change closed): the focus
    // goes to the nearest control around it that can take it.
    void focusComesBackAfterABox_data()
    {
        QTest::addColumn<bool>("controlGone");

        QTest::newRow("control still there") << false;
        QTest::newRow("control hidden meanwhile") << true;
    }

    void focusComesBackAfterABox()
    {
        QFETCH(bool, controlGone);

        auto* panel = new QWidget;
        panel->setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(panel);
        auto* editor = new QLineEdit(panel);
        layout->addWidget(editor);
        m_main->setCentralWidget(panel);
        editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), editor);

        Inspect([&] { MessageDlg(QStringLiteral("text"), MsgKind::Error, MsgButtons::Ok, editor); },
                [&](QWidget*) {
                    if (controlGone)
                        editor->hide();
                });
        // The window's own focus: the keyboard reaches it once the window is
        // active again.
        QCOMPARE(m_main->focusWidget(), controlGone ? panel : editor);
    }
};

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
