// The application object's default exception box: what an event handler lets
// escape is shown as an error and the event loop goes on.

#include "gui/app/Application.h"
#include "gui/platform/Prompts.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace {

// Chooses what throwIt raises. NotAnException throws a plain int, and its data row expects a box
// with empty text.
enum class Thrown
{
    RuntimeError,
    LogicError,
    NotAnException
};

// Only NotAnException and LogicError are tested by name; every other kind falls through to
// std::runtime_error. [[noreturn]] lets the timer lambda call this with no return path.
[[noreturn]] void throwIt(Thrown kind, const char* text)
{
    if (kind == Thrown::NotAnException)
        throw 42;
    if (kind == Thrown::LogicError)
        throw std::logic_error(text);
    throw std::runtime_error(text);
}

// A window whose key handler fails on every key after noting it.
class FailingWindow : public QWidget
{
public:
    QList<int> keys;

protected:
    // The key is noted before the throw, so `keys` shows the handler was reached for every key,
    // including those after an earlier key threw.
    void keyPressEvent(QKeyEvent* event) override
    {
        keys << event->key();
        throw std::runtime_error("Create work path failed !");
    }
};

} // namespace

Q_DECLARE_METATYPE(Thrown)

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void thrownInHandlerIsShownAndLoopGoesOn_data();
    void thrownInHandlerIsShownAndLoopGoesOn();
    void windowKeepsGettingEventsAfterItsHandlerThrew();
};

// init and cleanup bracket every test row with StartScript and StopScript. The single-box count in
// each row relies on that, so a row sees only its own boxes.
void TestApplication::init()
{
    Prompts::StartScript();
}

void TestApplication::cleanup()
{
    Prompts::StopScript();
}

void TestApplication::thrownInHandlerIsShownAndLoopGoesOn_data()
{
    QTest::addColumn<Thrown>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("runtime error") << Thrown::RuntimeError << QByteArray("invalid signature")
                                   << QStringLiteral("invalid signature");
    QTest::newRow("logic error") << Thrown::LogicError << QByteArray("bad index")
                                 << QStringLiteral("bad index");
    QTest::newRow("text in UTF-8") << Thrown::RuntimeError
                                   << QByteArray("Ordner \xC3\x9C"
                                                 "bersicht fehlt")
                                   << QStringLiteral("Ordner Übersicht fehlt");
    QTest::newRow("not an exception object") << Thrown::NotAnException << QByteArray() << QString();
}

void TestApplication::thrownInHandlerIsShownAndLoopGoesOn()
{
    QFETCH(Thrown, kind);
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);

    QEventLoop loop;
    bool ranAfter = false;
    // Both timers have zero delay on the same loop and fire in the order queued, so the throwing
    // one runs first. `ranAfter` being set then proves the loop kept dispatching after the
    // exception escaped.
    QTimer::singleShot(0, &loop, [kind, text] { throwIt(kind, text.constData()); });
    QTimer::singleShot(0, &loop, [&] {
        ranAfter = true;
        loop.quit();
    });
    loop.exec();

    QVERIFY(ranAfter);
    // Each thrown value gives exactly one box: an error message with only an OK button. Its text
    // is the row's `shown` column, which is empty for the int throw.
    QCOMPARE(Prompts::Recorded().size(), 1u);
    const Prompts::Record& box = Prompts::Recorded().front();
    QCOMPARE(box.kind, Prompts::Kind::Message);
    QCOMPARE(box.msgKind, MsgKind::Error);
    QCOMPARE(box.buttons, MsgButtons::Ok);
    QCOMPARE(box.text, shown);
}

void TestApplication::windowKeepsGettingEventsAfterItsHandlerThrew()
{
    FailingWindow window;
    window.show();
    // Key clicks only reach an active window, so the test waits for activation before sending
    // keys.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_F6);
    QTest::keyClick(&window, Qt::Key_F7);

    // F7 is recorded after F6's handler threw, and there are two identical texts, one box per
    // throw.
    QCOMPARE(window.keys, QList<int>({Qt::Key_F6, Qt::Key_F7}));
    QCOMPARE(Prompts::RecordedTexts(),
             QStringList(
                 {QStringLiteral("Create work path failed !"), QStringLiteral("Create work path failed !")}));
    // The box opens above the window whose handler failed.
    for (const Prompts::Record& box : Prompts::Recorded())
        QCOMPARE(box.owner.data(), &window);
}

int main(int argc, char* argv[])
{
    // The test builds the TApplication object itself, because its handling of escaped exceptions
    // is the thing under test.
    TApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
