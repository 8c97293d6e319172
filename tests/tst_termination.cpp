// Ending from outside: termination signals sent to real processes (a small
// program that sets up the main window as the program does, and the program
// itself), and the session manager's commit request, close the main window
// the normal way, so the book is written as a close writes it.

#include "common/DiskFaults.h"
#include "common/MainWindowFixture.h"
#include "common/ModalDriver.h"
#include "gui/app/SessionEnd.h"
#include "gui/dialogs/data/OpenFrm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QSessionManager>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace support;

namespace {

const QString PeerProgram = QStringLiteral(QUARVEL_TERMINATION_PEER);
const QString Program = QStringLiteral(QUARVEL_PROGRAM);
constexpr int WaitMs = 30000;
// How long a signal must come after the first to end the program at once.
constexpr int RepeatAfterMs = 2000;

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

// Counts the times a file in `folder` named `name` is replaced by another
// (renamed into place) while it lives.
class FileReplacements
{
public:
    FileReplacements(const QString& folder, const QString& name)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_name(QFile::encodeName(name))
    {
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO);
    }
    ~FileReplacements() { ::close(m_fd); }
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    int Count() const
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t size; (size = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && m_name == event->name)
                    ++m_count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_count;
    }

private:
    int m_fd;
    QByteArray m_name;
    mutable int m_count = 0;
};

} // namespace

class TestTermination : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void signalWritesBook_data();
    void signalWritesBook();
    void signalsWhileClosingAreOneRequest_data();
    void signalsWhileClosingAreOneRequest();
    void secondSignalEndsAtOnce_data();
    void secondSignalEndsAtOnce();
    void refusedCloseStillAnswersSignals();
    void programWritesBookOnSignal();
    void startRemovesAbandonedTemporaries();
    void ctrlCAgainAtTheTerminalEndsAtOnce();
    void sessionCommitClosesWindow_data();
    void sessionCommitClosesWindow();
    void endWritesBookWithMenuOrDragOpen_data();
    void endWritesBookWithMenuOrDragOpen();

private:
    // Started on `work`, with its handlers in place.
    std::unique_ptr<QProcess> Start(const WorkFolder& work, const QString& program,
                                    const QStringList& arguments,
                                    const QProcessEnvironment& extra = QProcessEnvironment());
    QString NextLine(QProcess& process);
    void Send(QProcess& process, int signal);
};

void TestTermination::initTestCase()
{
    Prompts::StartScript();
}

std::unique_ptr<QProcess> TestTermination::Start(const WorkFolder& work, const QString& program,
                                                 const QStringList& arguments,
                                                 const QProcessEnvironment& extra)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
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

void TestTermination::signalsWhileClosingAreOneRequest_data()
{
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("afterMs");
    // A session's end: SIGTERM, then SIGHUP right after.
    QTest::newRow("SIGHUP at once") << SIGHUP << 0;
    QTest::newRow("SIGHUP 1 ms later") << SIGHUP << 1;
    QTest::newRow("SIGHUP 5 ms later") << SIGHUP << 5;
    QTest::newRow("SIGINT 5 ms later") << SIGINT << 5;
}

// Signals that follow the first while its close writes the book (slowed
// down here) neither end the program nor ask again: the book is written
// whole and the run ends normally.
void TestTermination::signalsWhileClosingAreOneRequest()
{
    QFETCH(int, second);
    QFETCH(int, afterMs);
    if (!faults::InjectedFault::Available())
        QSKIP(faults::InjectedFault::kUnavailable);
    WorkFolder work;
    writeBook(work.dataFile(), {{"Kept", {}, {"t|http://a/|"}}});
    QProcessEnvironment slowWrites;
    slowWrites.insert(QStringLiteral("QUARVEL_SLOW_PATH"), work.path(QStringLiteral("*")));
    slowWrites.insert(QStringLiteral("QUARVEL_SLOW_CALLS"), QStringLiteral("write"));
    slowWrites.insert(QStringLiteral("QUARVEL_SLOW_MS"), QStringLiteral("150"));
    auto peer = Start(work, PeerProgram, {}, slowWrites);

    Send(*peer, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    // A peer that has died has no number: kill(0, ...) would signal this test's whole group.
    QVERIFY(peer->processId() > 0);
    QCOMPARE(::kill(pid_t(peer->processId()), second), 0);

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
    QTest::newRow("SIGTERM, then SIGHUP") << SIGHUP;
}

// The close is held up by its error box (the data file cannot be written);
// a signal after a real wait does not wait for it, one at once is ignored.
void TestTermination::secondSignalEndsAtOnce()
{
    QFETCH(int, second);
    WorkFolder work;
    writeBook(work.dataFile(), {{"Kept", {}, {}}});
    auto peer = Start(work, PeerProgram, {});
    QVERIFY(QFile::remove(work.dataFile()));
    QVERIFY(QDir().mkdir(work.dataFile()));
    QElapsedTimer sinceFirst;

    Send(*peer, SIGTERM);
    sinceFirst.start();
    QCOMPARE(NextLine(*peer), QStringLiteral("dialog"));
    Send(*peer, second);
    QVERIFY(!peer->waitForFinished(200));
    QTest::qWait(int(std::max<qint64>(0, RepeatAfterMs - sinceFirst.elapsed())) + 50);
    QCOMPARE(peer->state(), QProcess::Running);
    Send(*peer, second);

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
    // The box is answered at once and the close given up; the next signal,
    // still well before a repeat would end the run, is a new request.
    QTest::qWait(RepeatAfterMs / 2);
    QCOMPARE(peer->state(), QProcess::Running);

    QVERIFY(QDir().rmdir(work.dataFile()));
    Send(*peer, SIGTERM);
    QVERIFY(peer->waitForFinished(WaitMs));
    QCOMPARE(peer->exitStatus(), QProcess::NormalExit);
    QCOMPARE(rootNames(work.dataFile()), QStringList({"Kept", "Edited"}));
}

// The program itself, on its first run: the close creates the data file and
// the end of the run writes the settings, all of them in one write.
void TestTermination::programWritesBookOnSignal()
{
    WorkFolder work;
    auto program = Start(work, Program, {});
    const FileReplacements settingsWrites(work.path(QString()), QStringLiteral("Quarvel.ini"));
    Send(*program, SIGTERM);

    QVERIFY(program->waitForFinished(WaitMs));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(rootNames(work.dataFile()), QStringList());
    QCOMPARE(work.setting("SETTINGS", "DATAFILE"), work.dataFile());
    QCOMPARE(work.setting("FORM", "NODE"), QStringLiteral("-1"));
    QVERIFY(work.setting("FOLDER", "WIDTH") != QStringLiteral("<missing>"));
    QCOMPARE(settingsWrites.Count(), 1);
}

// A start removes the temporary copies that a run killed while it wrote left
// beside the files it writes, and nothing else.
void TestTermination::startRemovesAbandonedTemporaries()
{
    WorkFolder work;
    writeBook(work.dataFile(), {{"Kept", {}, {}}});
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    QVERIFY(gone > 0);
    QCOMPARE(::waitpid(gone, nullptr, 0), gone);
    const QString writer = QStringLiteral(".quarvel-%1.tmp").arg(gone);
    const QStringList abandoned {work.dataFile() + writer, work.iniFile() + writer,
                                 work.path(QStringLiteral("Record_bak.QVL")) + writer};
    const QStringList kept {work.dataFile() + QStringLiteral(".Ab12Cd"),
                            work.path(QStringLiteral("Other.QVL")) + writer};
    for (const QString& file : abandoned + kept) {
        QFile copy(file);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write("a copy");
    }

    auto program = Start(work, Program, {});
    Send(*program, SIGTERM);
    QVERIFY(program->waitForFinished(WaitMs));

    for (const QString& file : abandoned)
        QVERIFY2(!QFile::exists(file), qPrintable(file));
    for (const QString& file : kept)
        QVERIFY2(QFile::exists(file), qPrintable(file));
}

// Ctrl+C typed at the program's terminal: once it closes the window the
// normal way, typed again while that close is held up it ends the run at once.
void TestTermination::ctrlCAgainAtTheTerminalEndsAtOnce()
{
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(terminal >= 0);
    QVERIFY(::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0);
    const QByteArray device = ::ptsname(terminal);
    WorkFolder work;
    writeBook(work.dataFile(), {{"Kept", {}, {}}});

    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), work.base());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.base());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    peer.setProcessEnvironment(env);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The terminal becomes the peer's own, with the peer in front: what is
    // typed there signals it (only calls safe after fork are made here).
    peer.setChildProcessModifier([&device] {
        ::setsid();
        const int own = ::open(device.constData(), O_RDWR);
        ::ioctl(own, TIOCSCTTY, 0);
    });
    peer.start(PeerProgram, {});
    QVERIFY(peer.waitForStarted(WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(catchesAll(peer.processId()), WaitMs);
    QVERIFY(QFile::remove(work.dataFile()));
    QVERIFY(QDir().mkdir(work.dataFile()));

    QCOMPARE(::write(terminal, "\x03", 1), ssize_t(1));
    QCOMPARE(NextLine(peer), QStringLiteral("dialog"));
    QCOMPARE(::write(terminal, "\x03", 1), ssize_t(1));

    QVERIFY(peer.waitForFinished(WaitMs));
    QCOMPARE(peer.exitStatus(), QProcess::CrashExit);
    ::close(terminal);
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
