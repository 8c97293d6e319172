// Drives the modal dialogs a blocking call shows, through controls found by their design names.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace modal {

// How long a watch waits for its dialog. Only a failing test waits that long.
inline constexpr int kTimeoutMs = 20000;

// Whether a watch drives the next dialog it matches, or every one until it goes.
enum class Times
{
    Next,
    Every
};

// A readable name of a window for failure messages: its class and object name.
inline QByteArray Describe(const QWidget* widget)
{
    if (!widget)
        return "none";
    return QByteArray(widget->metaObject()->className()) + " \"" + widget->objectName().toUtf8() + '"';
}

// Whether a main window exists: dialogs tested on their own must not need one.
inline bool MainWindowExists()
{
    const QWidgetList widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(),
                       [](const QWidget* widget) { return widget->inherits("TfrmMain"); });
}

// Ends a modal dialog's loop the way its Cancel would.
inline void Dismiss(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// Armed at construction, before the call that blocks in a modal dialog's loop;
// disarmed when it goes. It polls from inside that loop: the first modal
// dialog shown after arming that `matches` takes is handed to `drive`, and is
// dismissed afterwards if the drive left it open, so a failed check inside a
// drive cannot block the test. When nothing matching shows within the time-out
// while a modal dialog stands in the way, that dialog is dismissed and the
// watch reports the failure.
class Watch
{
public:
    Watch(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> drive, QByteArray wanted,
          Times times, int timeoutMs)
        : m_matches(std::move(matches))
        , m_drive(std::move(drive))
        , m_wanted(std::move(wanted))
        , m_times(times)
        , m_timeoutMs(timeoutMs)
        , m_deadline(timeoutMs)
    {
        // Dialogs already open are not the next one: they belong to an outer drive.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->isModal())
                m_before << window;
        }
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // How many dialogs were handed to the drive.
    int Shown() const { return m_shown; }
    bool Driven() const { return m_shown > 0; }
    // The last dialog driven was still open when its drive returned.
    bool LeftOpen() const { return m_leftOpen; }
    // Why no dialog was driven, for QVERIFY2; empty when one was.
    const char* Failure() const
    {
        m_failure.clear();
        if (!Driven() && !m_timedOut.isEmpty())
            m_failure = "no " + m_wanted + " shown within " + QByteArray::number(m_timeoutMs) + " ms; "
                + m_timedOut + " was open and was dismissed";
        else if (!Driven())
            m_failure = "no " + m_wanted + " was shown";
        return m_failure.constData();
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || m_before.contains(modal))
            return;
        if (!m_matches(modal)) {
            if (m_deadline.hasExpired()) {
                m_timedOut = Describe(modal);
                Dismiss(modal);
            }
            return;
        }
        // A drive may show dialogs of its own, whose loops would run this again.
        m_timer.stop();
        QPointer<QWidget> dialog(modal);
        ++m_shown;
        m_drive(modal);
        m_leftOpen = dialog && dialog->isVisible();
        if (m_leftOpen)
            Dismiss(dialog);
        m_before << dialog; // driven once only, also if it would not close
        if (m_times == Times::Every)
            m_timer.start();
    }

    std::function<bool(QWidget*)> m_matches;
    std::function<void(QWidget*)> m_drive;
    QByteArray m_wanted;
    Times m_times;
    int m_timeoutMs;
    QDeadlineTimer m_deadline;
    QList<QPointer<QWidget>> m_before;
    QTimer m_timer;
    int m_shown = 0;
    bool m_leftOpen = false;
    QByteArray m_timedOut;
    mutable QByteArray m_failure;
};

// A watch for a dialog of class `Dialog`, and named `objectName` when one is given.
template <typename Dialog = QDialog>
class WhenShown : public Watch
{
public:
    explicit WhenShown(std::function<void(Dialog*)> drive, const QString& objectName = {},
                       Times times = Times::Next, int timeoutMs = kTimeoutMs)
        : Watch(
            [objectName](QWidget* modal) {
                return qobject_cast<Dialog*>(modal)
                    && (objectName.isEmpty() || modal->objectName() == objectName);
            },
            [drive = std::move(drive)](QWidget* modal) {
                if (drive)
                    drive(qobject_cast<Dialog*>(modal));
            },
            QByteArray(Dialog::staticMetaObject.className())
                + (objectName.isEmpty() ? QByteArray() : " \"" + objectName.toUtf8() + '"'),
            times, timeoutMs)
    { }
};

// Runs `open`, a call that blocks in the dialog's modal loop, with `drive`
// armed for the next `Dialog`; fails the test when none was shown. True when
// the drive itself closed the dialog.
template <typename Dialog>
bool Drive(const std::function<void()>& open, std::function<void(Dialog*)> drive,
           const QString& objectName = {})
{
    WhenShown<Dialog> watch(std::move(drive), objectName);
    open();
    QTest::qVerify(watch.Driven(), "watch.Driven()", watch.Failure(), __FILE__, __LINE__);
    return watch.Driven() && !watch.LeftOpen();
}

// The control of `root` named `name` (its design name); null, with the test
// failed, when there is none of that class.
template <typename Widget>
Widget* Child(const QObject* root, const char* name)
{
    auto* child = root ? root->findChild<Widget*>(QLatin1String(name)) : nullptr;
    const QByteArray missing = QByteArray(Widget::staticMetaObject.className()) + " \"" + name
        + "\" not found in " + Describe(qobject_cast<const QWidget*>(root));
    QTest::qVerify(child != nullptr, name, missing.constData(), __FILE__, __LINE__);
    return child;
}

// Replaces the text of the edit box named `name`.
inline void Fill(const QObject* root, const char* name, const QString& text)
{
    if (auto* edit = Child<QLineEdit>(root, name))
        edit->setText(text);
}

// Ticks or clears the check box named `name`.
inline void Tick(const QObject* root, const char* name, bool checked)
{
    if (auto* box = Child<QCheckBox>(root, name))
        box->setChecked(checked);
}

// Clicks the button named `name` with the mouse; fails the test when it
// cannot be clicked (missing, hidden or disabled), as a user could not.
inline void Press(const QObject* root, const char* name)
{
    auto* button = Child<QAbstractButton>(root, name);
    if (!button)
        return;
    if (!QTest::qVerify(button->isVisible() && button->isEnabled(), name,
                        QByteArray("button \"") + name + "\" is hidden or disabled", __FILE__, __LINE__))
        return;
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace modal
