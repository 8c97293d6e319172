// Ending from outside: termination signals sent to real processes (a small
// program that sets up the main window as the program does, and the program
// itself), and the session manager's commit request, close the main window
// the normal way, so the book is written as a close writes it.

#include "common/MainWindowFixture.h"
#include "common/ModalDriver.h"
#include "gui/app/SessionEnd.h"
#include "gui/dialogs/data/OpenFrm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QSessionManager>

#include <csignal>

using namespace support;

namespace {

const QString PeerProgram = QStringLiteral(QUARVEL_TERMINATION_PEER);
const QString Program = QStringLiteral(QUARVEL_PROGRAM);
constexpr int WaitMs = 30000;

// Whether the process has a handler of its own for `signal`, as the system
// shows it.
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

bool catchesAll(qint64 pid)
{
    return catches(pid, SIGTERM) && catches(pid, SIGHUP) && catches(pid, SIGINT);
}

QStringList rootNames(const QString& dataFile)
{
    const BookPtr book = ReadDataFile(dataFile);
    QStringList names;
    for (const URLFOLDER_T* folder : book->lstFolders)
        names << FromAnsi(folder->strName);
    return names;
}

} // namespace

class TestTermination : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void signalWritesBook_data();
    void signalWritesBook();
    void secondSignalEndsAtOnce_data();
    void secondSignalEndsAtOnce();
    void refusedCloseStillAnswersSignals();
    void programWritesBookOnSignal();
    void sessionCommitClosesWindow_data();
    void sessionCommitClosesWindow();
    void endWritesBookWithMenuOrDragOpen_data();
    void endWritesBookWithMenuOrDragOpen();

private:
    // Started on `work`, with its handlers in place.
    std::unique_ptr<QProcess> Start(const WorkFolder& work, const QString& program,
                                    const QStringList& arguments);
    QString NextLine(QProcess& process);
    void Send(QProcess& process, int signal);
};

void TestTermination::initTestCase()
{
    Prompts::StartScript();
}

std::unique_ptr<QProcess> TestTermination::Start(const WorkFolder& work, const QString& program,
                                                 const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), work.base());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.base());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    if (!process->waitForStarted(WaitMs))
        qFatal("%s did not start: %s", qPrintable(program), qPrintable(process->errorString()));
    QDeadlineTimer deadline(WaitMs);
    // The handlers are installed one after another: wait for the last of them.
    while (!catchesAll(process->processId()) && !deadline.hasExpired()
           && process->state() == QProcess::Running)
        QTest::qWait(10);
    return process;
}

QString TestTermination::NextLine(QProcess& process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(WaitMs))
            return QStringLiteral("<no line>");
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

void TestTermination::Send(QProcess& process, int signal)
{
    QVERIFY(catches(process.processId(), signal));
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
}

void TestTermination::signalWritesBook_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("dialogOpen");

    QTest::newRow("SIGTERM") << SIGTERM << false;
    QTest::newRow("SIGHUP") << SIGHUP << false;
    QTest::newRow("SIGINT") << SIGINT << false;
    QTest::newRow("SIGTERM while the Switch dialog is open") << SIGTERM << true;
}

void TestTermination::signalWritesBook()
{
    QFETCH(int, signal);
    QFETCH(bool, dialogOpen);
    WorkFolder work;
    writeBook(work.dataFile(), {{"Kept", {}, {"t|http://a/|"}}});

    auto peer = Start(work, PeerProgram, dialogOpen ? QStringList {QStringLiteral("dialog")} : QStringList());
    if (dialogOpen)
        QCOMPARE(NextLine(*peer), QStringLiteral("dialog"));
    Send(*peer, signal);

    QVERIFY(peer->waitForFinished(WaitMs));
    QCOMPARE(peer->exitStatus(), QProcess::NormalExit);
    QCOMPARE(peer->exitCode(), 0);
    QCOMPARE(rootNames(work.dataFile()), QStringList({"Kept", "Edited"}));
}

void TestTermination::secondSignalEndsAtOnce_data()
{
    QTest::addColumn<int>("second");
    QTest::newRow("SIGTERM twice") << SIGTERM;
    QTest::newRow("SIGTERM, then SIGINT") << SIGINT;
}

// The close is held up by its error box (the data file cannot be written);
// the second signal does not wait for it.
void TestTermination::secondSignalEndsAtOnce()
{
    QFETCH(int, second);
    WorkFolder work;
    writeBook(work.dataFile(), {{"Kept", {}, {}}});
    auto peer = Start(work, PeerProgram, {});
    QVERIFY(QFile::remove(work.dataFile()));
    QVERIFY(QDir().mkdir(work.dataFile()));

    Send(*peer, SIGTERM);
    QCOMPARE(NextLine(*peer), QStringLiteral("dialog"));
    QVERIFY(!catches(peer->processId(), second));
    QCOMPARE(::kill(pid_t(peer->processId()), second), 0);

    QVERIFY(peer->waitForFinished(WaitMs));
    QCOMPARE(peer->exitStatus(), QProcess::CrashExit);
}

// A close the window refused leaves it open, and a later signal tries again.
void TestTermination::refusedCloseStillAnswersSignals()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"Kept", {}, {}}});
    auto peer = Start(work, PeerProgram, {QStringLiteral("dismiss")});
    QVERIFY(QFile::remove(work.dataFile()));
    QVERIFY(QDir().mkdir(work.dataFile()));

    Send(*peer, SIGTERM);
    QCOMPARE(NextLine(*peer), QStringLiteral("dialog"));
    QTRY_VERIFY_WITH_TIMEOUT(catches(peer->processId(), SIGTERM), WaitMs);
    QCOMPARE(peer->state(), QProcess::Running);

    QVERIFY(QDir().rmdir(work.dataFile()));
    Send(*peer, SIGTERM);
    QVERIFY(peer->waitForFinished(WaitMs));
    QCOMPARE(peer->exitStatus(), QProcess::NormalExit);
    QCOMPARE(rootNames(work.dataFile()), QStringList({"Kept", "Edited"}));
}

// The program itself, on its first run: the close creates the data file and
// the end of the run writes the settings.
void TestTermination::programWritesBookOnSignal()
{
    WorkFolder work;
    auto program = Start(work, Program, {});
    Send(*program, SIGTERM);

    QVERIFY(program->waitForFinished(WaitMs));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(rootNames(work.dataFile()), QStringList());
    QCOMPARE(work.setting("SETTINGS", "DATAFILE"), work.dataFile());
    QCOMPARE(work.setting("FORM", "NODE"), QStringLiteral("-1"));
}

void TestTermination::sessionCommitClosesWindow_data()
{
    QTest::addColumn<bool>("dialogOpen");
    QTest::newRow("window in front") << false;
    QTest::newRow("Switch dialog open") << true;
}

void TestTermination::sessionCommitClosesWindow()
{
    QFETCH(bool, dialogOpen);
    auto* manager = qApp->findChild<QSessionManager*>();
    QVERIFY(manager);
    MainWindowFixture main;
    main.OpenSpec({{"Kept", {}, {}}});
    // An edit that only a close writes.
    main.Trigger("m_muiNewRoot");
    main.Type(QStringLiteral("Edited"));
    QCOMPARE(topTexts(main.Tree()), QStringList({"Edited", "Kept"}));
    TfrmMain& frm = *main.Window();
    SessionEnd sessionEnd(&frm);

    bool dialogWasOpen = false;
    if (dialogOpen) {
        modal::WhenShown<TfrmOpen> whileOpen([&](TfrmOpen* dialog) {
            dialogWasOpen = true;
            emit qApp->commitDataRequest(*manager);
            // The session's end dismisses it, not the driver.
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), WaitMs);
        });
        main.Trigger("m_muiOpen");
        QVERIFY(dialogWasOpen);
        QVERIFY(!whileOpen.LeftOpen());
    } else {
        emit qApp->commitDataRequest(*manager);
    }

    QTRY_VERIFY_WITH_TIMEOUT(!frm.isVisible(), WaitMs);
    QCOMPARE(rootNames(main.Work().dataFile()), QStringList({"Kept", "Edited"}));
    QVERIFY(Prompts::Recorded().empty());
}

void TestTermination::endWritesBookWithMenuOrDragOpen_data()
{
    QTest::addColumn<int>("signal"); // 0: the session ends
    QTest::addColumn<QString>("open");

    for (const char* open : {"menu", "drag"}) {
        QTest::addRow("SIGTERM, %s open", open) << SIGTERM << QString::fromLatin1(open);
        QTest::addRow("SIGHUP, %s open", open) << SIGHUP << QString::fromLatin1(open);
        QTest::addRow("session end, %s open", open) << 0 << QString::fromLatin1(open);
    }
}

// A context menu or a drag is dismissed first, and the window then closes the
// normal way and writes the book.
void TestTermination::endWritesBookWithMenuOrDragOpen()
{
    QFETCH(int, signal);
    QFETCH(QString, open);
    WorkFolder work;
    writeBook(work.dataFile(), {{"Kept", {}, {"t|http://a/|"}}});

    QStringList arguments {open};
    if (signal == 0)
        arguments << QStringLiteral("session");
    auto peer = Start(work, PeerProgram, arguments);
    QCOMPARE(NextLine(*peer), open);
    if (signal != 0)
        Send(*peer, signal);
    QCOMPARE(NextLine(*peer), open == u"menu" ? QStringLiteral("menu closed") : QStringLiteral("drag over"));
    QCOMPARE(NextLine(*peer), QStringLiteral("window closed"));

    // A session end from inside may be over before its line is read.
    QVERIFY(peer->state() == QProcess::NotRunning || peer->waitForFinished(WaitMs));
    QCOMPARE(peer->exitStatus(), QProcess::NormalExit);
    QCOMPARE(peer->exitCode(), 0);
    QCOMPARE(rootNames(work.dataFile()), QStringList({"Kept", "Edited"}));
}

QTEST_MAIN(TestTermination)
#include "tst_termination.moc"
