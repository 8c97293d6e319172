// The password dialogs, made and driven on their own with no main window.

#include "common/ModalDriver.h"
#include "core/store/BookModel.h"
#include "gui/dialogs/data/EntryFrm.h"
#include "gui/dialogs/data/SetPwdFrm.h"
#include "gui/platform/Prompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

const QByteArray SecretHash("5eb65d433a752f20d1da4eb86c784c8a"); // MD5 of "secret"
const QByteArray NewHash("22af645d1859cb5ca6da0c484f1f37ea"); // MD5 of "new"
const QByteArray BlanksHash("628631f07321b22d8c176c200c855e1b"); // MD5 of three blanks

// Minus one is neither QDialog::Accepted (1) nor QDialog::Rejected (0). A test can therefore tell
// a dialog that stayed open, and was cancelled by the driver, from one that its own buttons
// closed.
constexpr int LeftOpen = -1;

// Runs the dialog modally while `drive` works its controls: its exit code, or
// LeftOpen when `drive` left it open (the driver then cancels it).
int runModal(QDialog& dialog, const std::function<void(QDialog&)>& drive)
{
    // The watcher must exist before exec() starts, because exec() blocks until the dialog closes.
    // It is given the dialog's objectName so that `drive` runs on this dialog.
    modal::WhenShown<QDialog> watch([&drive](QDialog* shown) { drive(*shown); }, dialog.objectName());
    const int exitCode = dialog.exec();
    // qVerify is called directly because QVERIFY returns with no value on failure, and that cannot
    // compile in a function that returns int.
    QTest::qVerify(watch.Driven(), "watch.Driven()", watch.Failure(), __FILE__, __LINE__);
    // When the driver had to cancel the dialog, exec() still returns a normal exit code. LeftOpen
    // replaces that code so the caller can see that `drive` never closed the dialog.
    return watch.LeftOpen() ? LeftOpen : exitCode;
}

QString kindName(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Error:
        return QStringLiteral("error");
    case MsgKind::Warning:
        return QStringLiteral("warning");
    case MsgKind::Information:
        return QStringLiteral("information");
    case MsgKind::Confirmation:
        return QStringLiteral("confirmation");
    }
    // Reached only for a value outside the four enumerators, which gives an empty kind name.
    return {};
}

// "kind: text" of every message box shown so far.
QStringList messages()
{
    QStringList shown;
    // Reads whatever Prompts recorded between init's StartScript and now. Each record becomes, for
    // example, "warning: Password is incorrect!".
    for (const Prompts::Record& record : Prompts::Recorded())
        shown << kindName(record.msgKind) + QStringLiteral(": ") + record.text;
    return shown;
}

template <typename T>
T* child(QDialog& dialog, const char* name)
{
    // Answers null when the dialog has no child of that name. closingWithoutOkChangesNothing
    // relies on this to skip boxes that one of the two dialogs lacks.
    return dialog.findChild<T*>(QLatin1String(name));
}

void type(QDialog& dialog, const char* edit, const QString& text)
{
    auto* box = child<QLineEdit>(dialog, edit);
    // The box is cleared first so the new text replaces whatever a previous try left, rather than
    // being appended to it.
    box->clear();
    // Simulated key clicks carry ASCII only; other text goes in as if pasted.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        QTest::keyClicks(box, text);
    else
        box->insert(text);
}

void click(QDialog& dialog, const char* button)
{
    // Presses the button found by object name inside this dialog.
    modal::Press(&dialog, button);
}

} // namespace

class TestPassword : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // These dialogs are built without a main window, and the check makes sure no earlier test
        // left one behind.
        QVERIFY(!modal::MainWindowExists());
        // Paired with cleanup's StopScript around every test function, so that message boxes are
        // recorded for messages() while a test runs.
        Prompts::StartScript();
    }
    void cleanup() { Prompts::StopScript(); }

    // `entry` picks the dialog: false means TfrmSetPwd and true means TfrmEntry. The two dialogs
    // name their Cancel buttons differently, m_edtCancel and m_btnCancel.
    void controlsAsDesigned_data()
    {
        QTest::addColumn<bool>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("set: Label3") << false << "Label3"
                                     << "When open this file next time, will remind you input password";
        QTest::newRow("set: Label4") << false << "Label4"
                                     << "(If cancel password, keep blank)";
        QTest::newRow("set: Label1") << false << "Label1"
                                     << "Password:";
        QTest::newRow("set: Label2") << false << "Label2"
                                     << "Confirm:";
        QTest::newRow("set: m_btnOk") << false << "m_btnOk"
                                      << "OK";
        QTest::newRow("set: m_edtCancel") << false << "m_edtCancel"
                                          << "Cancel";
        QTest::newRow("entry: Label1") << true << "Label1"
                                       << "Password:";
        QTest::newRow("entry: m_btnOk") << true << "m_btnOk"
                                        << "OK";
        QTest::newRow("entry: m_btnCancel") << true << "m_btnCancel"
                                            << "Cancel";
    }

    void controlsAsDesigned()
    {
        QFETCH(bool, entry);
        QFETCH(QString, name);
        QFETCH(QString, text);
        URLBOOK_T book;
        TfrmSetPwd setPwd(nullptr, &book);
        TfrmEntry prompt;
        // Both dialogs are built for every row, and only one is checked. The static_cast gives the
        // conditional operator a common QDialog& type.
        QDialog& dialog = entry ? static_cast<QDialog&>(prompt) : setPwd;

        QCOMPARE(dialog.windowTitle(),
                 entry ? QStringLiteral("Verifying") : QStringLiteral("Set/Change Password"));
        // A name is tried as a label first and then as a button; a name that matches neither fails
        // the row.
        if (auto* label = dialog.findChild<QLabel*>(name))
            QCOMPARE(label->text(), text);
        else if (auto* button = dialog.findChild<QPushButton*>(name))
            QCOMPARE(button->text(), text);
        else
            QFAIL("no such control");
        // OK is the default button, so Return in a box presses it, as returnKeyPressesOk relies
        // on.
        QVERIFY(child<QPushButton>(dialog, "m_btnOk")->isDefault());
    }

    // Every password box shows "*" for each character typed.
    void passwordBoxesMaskWithStars_data()
    {
        QTest::addColumn<bool>("entry");
        QTest::addColumn<QString>("name");
        QTest::newRow("set: m_edtPassword") << false << "m_edtPassword";
        QTest::newRow("set: m_edtConfirm") << false << "m_edtConfirm";
        QTest::newRow("entry: m_edtPwd") << true << "m_edtPwd";
    }

    void passwordBoxesMaskWithStars()
    {
        QFETCH(bool, entry);
        QFETCH(QString, name);
        URLBOOK_T book;
        TfrmSetPwd setPwd(nullptr, &book);
        TfrmEntry prompt;
        QDialog& dialog = entry ? static_cast<QDialog&>(prompt) : setPwd;
        dialog.show();
        auto* box = dialog.findChild<QLineEdit*>(name);
        QVERIFY(box);
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        // The echo mode alone does not fix the glyph, so the style is asked which password
        // character it draws for this box.
        QCOMPARE(QChar(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box)),
                 QChar(u'*'));
        QTest::keyClicks(box, QStringLiteral("abc"));
        // Three key clicks give three stars, one for each character.
        QCOMPARE(box->displayText(), QStringLiteral("***"));
    }

    void setPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QByteArray>("oldHash");
        QTest::addColumn<QByteArray>("newHash");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("result");

        const QStringList changed {QStringLiteral("information: Password has been changed successfully.")};
        const QStringList canceled {QStringLiteral("information: Password has been canceled.")};
        const QStringList mismatch {QStringLiteral("error: Password is not consistent with Confirm.")};
        const int accepted = QDialog::Accepted;
        const int rejected = QDialog::Rejected;

        QTest::newRow("set") << "secret"
                             << "secret" << QByteArray() << SecretHash << changed << accepted;
        QTest::newRow("change") << "new"
                                << "new" << SecretHash << NewHash << changed << accepted;
        // With both boxes empty, the stored hash is removed: it becomes an empty QByteArray and
        // the "canceled" message appears, yet the dialog still closes as Accepted.
        QTest::newRow("remove with both boxes empty")
            << ""
            << "" << SecretHash << QByteArray() << canceled << accepted;
        // Blanks are not trimmed, so three spaces hash to BlanksHash like any other password.
        QTest::newRow("blanks only are a password")
            << "   "
            << "   " << QByteArray() << BlanksHash << changed << accepted;
        // A mismatch keeps the dialog open; the test then presses Cancel.
        QTest::newRow("differ by a trailing blank")
            << "secret"
            << "secret " << NewHash << NewHash << mismatch << rejected;
        // In the mismatch rows the old hash is expected back unchanged, so NewHash appears as both
        // the old and the new value.
        QTest::newRow("differ in case") << "Secret"
                                        << "secret" << NewHash << NewHash << mismatch << rejected;
        QTest::newRow("confirmation only") << ""
                                           << "secret" << NewHash << NewHash << mismatch << rejected;
    }

    void setPassword()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QByteArray, oldHash);
        QFETCH(QByteArray, newHash);
        QFETCH(QStringList, shown);
        QFETCH(int, result);

        URLBOOK_T book;
        book.strPwdHash = oldHash.toStdString();
        // Here the dialog is given an owner widget, while the other tests pass nullptr.
        QWidget owner;
        TfrmSetPwd dialog(&owner, &book);
        bool stayedOpen = false;
        QWidget* focusAfterMismatch = nullptr;
        QStringList textsAfterMismatch;

        const int exitCode = runModal(dialog, [&](QDialog& shownDialog) {
            type(shownDialog, "m_edtPassword", password);
            type(shownDialog, "m_edtConfirm", confirm);
            click(shownDialog, "m_btnOk");
            // Checked right after OK: a visible dialog means OK did not close it, which is the
            // mismatch case.
            stayedOpen = shownDialog.isVisible();
            if (!stayedOpen)
                return;
            // Focus and texts are read before Cancel, because Cancel closes the dialog.
            focusAfterMismatch = shownDialog.focusWidget();
            textsAfterMismatch << child<QLineEdit>(shownDialog, "m_edtPassword")->text()
                               << child<QLineEdit>(shownDialog, "m_edtConfirm")->text();
            click(shownDialog, "m_edtCancel");
        });

        QCOMPARE(exitCode, result);
        QCOMPARE(messages(), shown);
        QCOMPARE(QByteArray::fromStdString(book.strPwdHash), newHash);
        // The dialog stays open exactly in the rows that expect Rejected, which are the mismatch
        // rows.
        QCOMPARE(stayedOpen, result == QDialog::Rejected);
        if (stayedOpen) {
            // After a mismatch the focus returns to the password box, and both boxes keep what was
            // typed.
            QCOMPARE(focusAfterMismatch, child<QLineEdit>(dialog, "m_edtPassword"));
            QCOMPARE(textsAfterMismatch, QStringList({password, confirm}));
        }
    }

    void closingWithoutOkChangesNothing_data()
    {
        QTest::addColumn<int>("way");
        // 0 presses the Cancel button, 1 sends Escape and 2 closes the window; all three must
        // leave the dialog Rejected.
        QTest::newRow("Cancel button") << 0;
        QTest::newRow("Escape key") << 1;
        QTest::newRow("close box") << 2;
    }

    void closingWithoutOkChangesNothing()
    {
        QFETCH(int, way);
        URLBOOK_T book;
        book.strPwdHash = SecretHash.toStdString();
        TfrmSetPwd setPwd(nullptr, &book);
        TfrmEntry prompt;
        // TfrmEntry holds its hash as a QString, while the book holds std::string.
        prompt.m_strPwdHash = QString::fromLatin1(SecretHash);

        // Both dialogs are driven in turn the same way, and the book and messages are checked once
        // after both have run.
        for (QDialog* dialog : {static_cast<QDialog*>(&setPwd), static_cast<QDialog*>(&prompt)}) {
            const int exitCode = runModal(*dialog, [way](QDialog& shown) {
                // All three box names are tried, and only the boxes this dialog has get "secret"
                // typed into them.
                for (const char* edit : {"m_edtPassword", "m_edtConfirm", "m_edtPwd"}) {
                    if (child<QLineEdit>(shown, edit))
                        type(shown, edit, QStringLiteral("secret"));
                }
                if (way == 0)
                    click(shown, child<QPushButton>(shown, "m_btnCancel") ? "m_btnCancel" : "m_edtCancel");
                else if (way == 1)
                    QTest::keyClick(&shown, Qt::Key_Escape);
                else
                    shown.close();
            });
            QCOMPARE(exitCode, int(QDialog::Rejected));
        }
        QCOMPARE(QByteArray::fromStdString(book.strPwdHash), SecretHash);
        QVERIFY(messages().isEmpty());
    }

    void entryAcceptsOnlyTheMatchingPassword_data()
    {
        QTest::addColumn<QByteArray>("storedHash");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("right password") << SecretHash << "secret" << true;
        QTest::newRow("blanks-only password") << BlanksHash << "   " << true;
        QTest::newRow("other case") << SecretHash << "Secret" << false;
        QTest::newRow("trailing blank") << SecretHash << "secret " << false;
        QTest::newRow("empty entry") << SecretHash << "" << false;
        // An empty entry does not match an empty stored digest, because the entry's own hash is
        // still 32 characters long.
        QTest::newRow("empty entry against an empty digest") << QByteArray() << "" << false;
    }

    void entryAcceptsOnlyTheMatchingPassword()
    {
        QFETCH(QByteArray, storedHash);
        QFETCH(QString, typed);
        QFETCH(bool, matches);

        TfrmEntry dialog;
        dialog.m_strPwdHash = QString::fromLatin1(storedHash);
        bool stayedOpen = false;
        QString leftInBox;
        QWidget* focus = nullptr;

        const int exitCode = runModal(dialog, [&](QDialog& shown) {
            type(shown, "m_edtPwd", typed);
            click(shown, "m_btnOk");
            stayedOpen = shown.isVisible();
            if (!stayedOpen)
                return;
            leftInBox = child<QLineEdit>(shown, "m_edtPwd")->text();
            focus = shown.focusWidget();
            click(shown, "m_btnCancel");
        });

        QCOMPARE(exitCode, matches ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(stayedOpen, !matches);
        // The typed text is hashed on every OK, even when empty, so the input hash always has 32
        // characters.
        QCOMPARE(dialog.m_strInputHash.size(), 32);
        QCOMPARE(dialog.m_strInputHash == dialog.m_strPwdHash, matches);
        if (matches) {
            QVERIFY(messages().isEmpty());
        } else {
            QCOMPARE(messages(), QStringList {QStringLiteral("warning: Password is incorrect!")});
            // A wrong password clears the box and puts the focus back in it, ready for another
            // try.
            QCOMPARE(leftInBox, QString());
            QCOMPARE(focus, child<QLineEdit>(dialog, "m_edtPwd"));
        }
    }

    void tenWrongEntriesThenCancelRefuses()
    {
        TfrmEntry dialog;
        dialog.m_strPwdHash = QString::fromLatin1(SecretHash);
        int openAfterEachTry = 0;

        const int exitCode = runModal(dialog, [&](QDialog& shown) {
            // Ten different wrong passwords are tried. A try counts only if the dialog is still
            // shown and the box has been emptied.
            for (int i = 0; i < 10; ++i) {
                type(shown, "m_edtPwd", QStringLiteral("wrong%1").arg(i));
                click(shown, "m_btnOk");
                if (shown.isVisible() && child<QLineEdit>(shown, "m_edtPwd")->text().isEmpty())
                    ++openAfterEachTry;
            }
            click(shown, "m_btnCancel");
        });

        QCOMPARE(exitCode, int(QDialog::Rejected));
        QCOMPARE(openAfterEachTry, 10);
        // Each of the ten tries adds exactly one warning, so the list holds the same text ten
        // times.
        QCOMPARE(messages(), QStringList(10, QStringLiteral("warning: Password is incorrect!")));
    }

    void returnKeyPressesOk()
    {
        TfrmEntry dialog;
        dialog.m_strPwdHash = QString::fromLatin1(SecretHash);
        const int exitCode = runModal(dialog, [](QDialog& shown) {
            type(shown, "m_edtPwd", QStringLiteral("secret"));
            // Return is sent to the line edit, not the dialog, and reaches OK through its
            // default-button setting.
            QTest::keyClick(child<QLineEdit>(shown, "m_edtPwd"), Qt::Key_Return);
        });
        QCOMPARE(exitCode, int(QDialog::Accepted));
    }

    void passwordSetIsThePasswordAskedFor()
    {
        // The password mixes non-ASCII letters with a blank, so it takes the insert() path in
        // type() and checks that setting and asking hash the same text.
        const QString password = QString::fromUtf8("p\u00e4ss w\u00f6rd");
        URLBOOK_T book;
        TfrmSetPwd setPwd(nullptr, &book);
        runModal(setPwd, [&](QDialog& shown) {
            type(shown, "m_edtPassword", password);
            type(shown, "m_edtConfirm", password);
            click(shown, "m_btnOk");
        });
        // std::string::size returns size_t, hence the cast for QCOMPARE.
        QCOMPARE(book.strPwdHash.size(), size_t(32));

        // "pass word" is an ASCII near-miss. It leaves the prompt open, so runModal returns
        // LeftOpen, while the real password is accepted.
        for (const QString& typed : {QStringLiteral("pass word"), password}) {
            TfrmEntry prompt;
            prompt.m_strPwdHash = QString::fromStdString(book.strPwdHash);
            const int exitCode = runModal(prompt, [&](QDialog& shown) {
                type(shown, "m_edtPwd", typed);
                click(shown, "m_btnOk");
            });
            QCOMPARE(exitCode, typed == password ? int(QDialog::Accepted) : LeftOpen);
        }
    }
};

// QTEST_MAIN supplies main(), creates the application object and runs every private slot as a
// test.
QTEST_MAIN(TestPassword)
#include "tst_password.moc"
