// Single-instance start: real starts of a small peer program that uses
// SingleInstance the way the program does, each test in its own runtime folder.
// Where nothing is expected to reach the first start, the test waits for the
// whole exchange to end instead of taking a first look for the answer.

#include "gui/app/SingleInstance.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

const QString PeerProgram = QStringLiteral(QUARVEL_PEER);
constexpr int WaitMs = 30000;

QByteArray wordBytes(quint32 word)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(word, bytes.data());
    return bytes;
}

enum class AtSocket
{
    Nothing,
    DeadRunsFile, // a socket file nobody listens on
    OtherProgram,
    FullQueue
};

// A peer program that is never told to wait longer than the test runs.
const QStringList PatientFirst {QString::number(10 * WaitMs)};

bool isStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state follows the command name in parentheses.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "T";
}

// A socket the test binds at the server's name itself, outside Qt: one whose
// queue it fills, or one it closes again, leaving its file as a run that died
// leaves it.
class RawListener
{
public:
    explicit RawListener(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_bound = ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        m_address = address;
    }
    ~RawListener()
    {
        for (int fd : m_queued)
            ::close(fd);
        Close();
    }

    bool bound() const { return m_bound; }
    void Close()
    {
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
    }
    // Listens with the shortest queue and connects until it takes no more.
    bool FillQueue()
    {
        if (::listen(m_listener, 0) != 0)
            return false;
        while (m_queued.size() < 1000) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address) != 0) {
                const bool full = errno == EAGAIN;
                ::close(fd);
                return full;
            }
            m_queued.push_back(fd);
        }
        return false;
    }

private:
    int m_listener = -1;
    bool m_bound = false;
    sockaddr_un m_address {};
    std::vector<int> m_queued;
};

} // namespace

Q_DECLARE_METATYPE(AtSocket)

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void laterStartsBringFirstToFront_data();
    void laterStartsBringFirstToFront();
    void startAfterFirstEndedRunsAsFirst_data();
    void startAfterFirstEndedRunsAsFirst();
    void oldLockOfRunningFirstIsKept_data();
    void oldLockOfRunningFirstIsKept();
    void otherProgramIsNotSignalled();
    void stoppedFirstComesToFrontWhenResumed();
    void junkLeavesFirstAnswering_data();
    void junkLeavesFirstAnswering();
    void quietPeersNeverHoldUpAnswer_data();
    void quietPeersNeverHoldUpAnswer();
    void quietPeerIsDropped_data();
    void quietPeerIsDropped();
    void laterStartOutcome_data();
    void laterStartOutcome();

private:
    std::unique_ptr<QProcess> StartPeer(const QString& program = PeerProgram,
                                        const QStringList& arguments = {});
    QString RunToEnd(const QString& program = PeerProgram);
    QString NextLine(QProcess& peer);
    QString EndFirst(QProcess& peer);
    QStringList RuntimeEntries() const;

    std::unique_ptr<QTemporaryDir> m_runtime;
};

void TestSingleInstance::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
}

void TestSingleInstance::cleanup()
{
    m_runtime.reset();
}

std::unique_ptr<QProcess> TestSingleInstance::StartPeer(const QString& program, const QStringList& arguments)
{
    auto peer = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    peer->setProcessEnvironment(env);
    peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer->start(program, arguments);
    if (!peer->waitForStarted(WaitMs))
        qFatal("peer did not start: %s", qPrintable(peer->errorString()));
    return peer;
}

// Runs a later start to its end; its whole output, which must come with exit code 0.
QString TestSingleInstance::RunToEnd(const QString& program)
{
    auto peer = StartPeer(program);
    // Runs the event loop meanwhile, so that a server of the test itself can answer.
    QEventLoop loop;
    connect(peer.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(WaitMs, &loop, &QEventLoop::quit);
    if (peer->state() != QProcess::NotRunning)
        loop.exec();
    if (peer->state() != QProcess::NotRunning)
        return QStringLiteral("<still running>");
    if (peer->exitStatus() != QProcess::NormalExit || peer->exitCode() != 0)
        return QStringLiteral("exit code %1").arg(peer->exitCode());
    return QString::fromUtf8(peer->readAllStandardOutput()).trimmed();
}

QString TestSingleInstance::NextLine(QProcess& peer)
{
    while (!peer.canReadLine()) {
        if (!peer.waitForReadyRead(WaitMs))
            return QStringLiteral("<no line>");
    }
    return QString::fromUtf8(peer.readLine()).trimmed();
}

// Ends a first start cleanly; what it printed that was not read yet.
QString TestSingleInstance::EndFirst(QProcess& peer)
{
    peer.closeWriteChannel();
    if (!peer.waitForFinished(WaitMs))
        return QStringLiteral("<still running>");
    return QString::fromUtf8(peer.readAllStandardOutput()).trimmed();
}

QStringList TestSingleInstance::RuntimeEntries() const
{
    return QDir(m_runtime->path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void TestSingleInstance::laterStartsBringFirstToFront_data()
{
    QTest::addColumn<int>("laterStarts");
    QTest::newRow("one later start") << 1;
    QTest::newRow("three later starts") << 3;
}

void TestSingleInstance::laterStartsBringFirstToFront()
{
    QFETCH(int, laterStarts);
    auto first = StartPeer();
    QCOMPARE(NextLine(*first), QStringLiteral("first"));
    const QStringList entries = RuntimeEntries();

    for (int i = 0; i < laterStarts; ++i) {
        QCOMPARE(RunToEnd(), QStringLiteral("signalled"));
        QCOMPARE(NextLine(*first), QStringLiteral("activated"));
    }

    QCOMPARE(RuntimeEntries(), entries); // later starts leave nothing behind
    QCOMPARE(EndFirst(*first), QString());
}

void TestSingleInstance::startAfterFirstEndedRunsAsFirst_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("first ended normally") << false;
    QTest::newRow("first was killed, leaving its lock and socket") << true;
}

void TestSingleInstance::startAfterFirstEndedRunsAsFirst()
{
    QFETCH(bool, killed);
    auto first = StartPeer();
    QCOMPARE(NextLine(*first), QStringLiteral("first"));
    if (killed) {
        first->kill();
        QVERIFY(first->waitForFinished(WaitMs));
        QCOMPARE(RuntimeEntries().size(), 2);
    } else {
        QCOMPARE(EndFirst(*first), QString());
        QCOMPARE(RuntimeEntries(), QStringList());
    }

    auto next = StartPeer();
    QCOMPARE(NextLine(*next), QStringLiteral("first"));
    QCOMPARE(RunToEnd(), QStringLiteral("signalled"));
    QCOMPARE(NextLine(*next), QStringLiteral("activated"));
    QCOMPARE(EndFirst(*next), QString());
}

void TestSingleInstance::oldLockOfRunningFirstIsKept_data()
{
    QTest::addColumn<int>("ageSeconds");
    QTest::newRow("a minute") << 60;
    QTest::newRow("a day") << 24 * 60 * 60;
    QTest::newRow("a year") << 365 * 24 * 60 * 60;
}

// A first start open for longer than any stale time of a lock is still the
// one run: a later start brings it to the front instead of taking its lock.
void TestSingleInstance::oldLockOfRunningFirstIsKept()
{
    QFETCH(int, ageSeconds);
    auto first = StartPeer();
    QCOMPARE(NextLine(*first), QStringLiteral("first"));
    const QStringList entries = RuntimeEntries();
    const QStringList locks = entries.filter(QStringLiteral(".lock"));
    QCOMPARE(locks.size(), 1);
    const QByteArray lock = QFile::encodeName(m_runtime->filePath(locks.first()));
    const timespec aged {std::time(nullptr) - ageSeconds, 0};
    const timespec times[2] {aged, aged};
    QCOMPARE(::utimensat(AT_FDCWD, lock.constData(), times, 0), 0);

    QCOMPARE(RunToEnd(), QStringLiteral("signalled"));
    QCOMPARE(NextLine(*first), QStringLiteral("activated"));
    QCOMPARE(RunToEnd(), QStringLiteral("signalled"));
    QCOMPARE(NextLine(*first), QStringLiteral("activated"));
    QCOMPARE(RuntimeEntries(), entries);
    QCOMPARE(EndFirst(*first), QString());
}

void TestSingleInstance::otherProgramIsNotSignalled()
{
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString copy = elsewhere.filePath(QStringLiteral("singleinstance_peer"));
    QVERIFY(QFile::copy(PeerProgram, copy));

    auto first = StartPeer();
    QCOMPARE(NextLine(*first), QStringLiteral("first"));
    QCOMPARE(RunToEnd(copy), QStringLiteral("other program"));
    QCOMPARE(RunToEnd(), QStringLiteral("signalled"));
    QCOMPARE(NextLine(*first), QStringLiteral("activated"));
    QCOMPARE(EndFirst(*first), QString()); // only the start of the same program was heard
}

// The first start cannot answer at all; the later one still ends at once, and
// its request waits for the first.
void TestSingleInstance::stoppedFirstComesToFrontWhenResumed()
{
    auto first = StartPeer();
    QCOMPARE(NextLine(*first), QStringLiteral("first"));
    // A peer that has died has no number: kill(0, ...) would stop this test's whole group.
    QVERIFY(first->processId() > 0);
    QCOMPARE(::kill(pid_t(first->processId()), SIGSTOP), 0);
    QTRY_VERIFY_WITH_TIMEOUT(isStopped(first->processId()), WaitMs);

    QCOMPARE(RunToEnd(), QStringLiteral("signalled"));
    QVERIFY(isStopped(first->processId()));

    QCOMPARE(::kill(pid_t(first->processId()), SIGCONT), 0);
    QCOMPARE(NextLine(*first), QStringLiteral("activated"));
    QCOMPARE(EndFirst(*first), QString());
}

void TestSingleInstance::junkLeavesFirstAnswering_data()
{
    QTest::addColumn<QByteArray>("junk");
    QTest::newRow("text") << QByteArray("hello there\n");
    QTest::newRow("unknown word") << wordBytes(0xDEADBEEF);
    QTest::newRow("request in the wrong byte order") << wordBytes(qbswap(SingleInstance::BringToFront));
    QTest::newRow("half a word") << QByteArray("\x00\x00", 2);
    QTest::newRow("request after an unknown word")
        << wordBytes(0xDEADBEEF) + wordBytes(SingleInstance::BringToFront);
    QTest::newRow("a megabyte") << QByteArray(1 << 20, 'x');
}

// Junk never brings the first start to the front: the one later start after
// it is heard exactly once.
void TestSingleInstance::junkLeavesFirstAnswering()
{
    QFETCH(QByteArray, junk);
    auto first = StartPeer();
    QCOMPARE(NextLine(*first), QStringLiteral("first"));

    QLocalSocket intruder;
    intruder.connectToServer(SingleInstance::ServerName(m_runtime->path()));
    QVERIFY(intruder.waitForConnected(WaitMs));
    intruder.write(junk);
    // The first start may hang up before taking it all.
    while (intruder.bytesToWrite() > 0 && intruder.waitForBytesWritten(WaitMs)) { }
    intruder.abort();

    QCOMPARE(RunToEnd(), QStringLiteral("signalled"));
    QCOMPARE(NextLine(*first), QStringLiteral("activated"));
    QCOMPARE(EndFirst(*first), QString());
}

void TestSingleInstance::quietPeersNeverHoldUpAnswer_data()
{
    QTest::addColumn<int>("peers");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("eight silent peers") << 8 << QByteArray();
    QTest::newRow("forty silent peers") << 40 << QByteArray();
    QTest::newRow("eight peers with half a request") << 8 << wordBytes(SingleInstance::BringToFront).left(2);
}

// Peers that keep quiet, however many, are no reason to turn a later start away.
void TestSingleInstance::quietPeersNeverHoldUpAnswer()
{
    QFETCH(int, peers);
    QFETCH(QByteArray, sent);
    auto first = StartPeer(PeerProgram, PatientFirst);
    QCOMPARE(NextLine(*first), QStringLiteral("first"));

    std::vector<std::unique_ptr<QLocalSocket>> quiet;
    for (int i = 0; i < peers; ++i) {
        auto peer = std::make_unique<QLocalSocket>();
        peer->connectToServer(SingleInstance::ServerName(m_runtime->path()));
        QVERIFY(peer->waitForConnected(WaitMs));
        peer->write(sent);
        QVERIFY(peer->flush() || sent.isEmpty());
        quiet.push_back(std::move(peer));
    }

    QCOMPARE(RunToEnd(), QStringLiteral("signalled"));
    QCOMPARE(NextLine(*first), QStringLiteral("activated"));
    for (const auto& peer : quiet)
        QCOMPARE(peer->state(), QLocalSocket::ConnectedState);
    QCOMPARE(EndFirst(*first), QString());
}

void TestSingleInstance::quietPeerIsDropped_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("silent") << QByteArray();
    QTest::newRow("half a request") << wordBytes(SingleInstance::BringToFront).left(2);
}

void TestSingleInstance::quietPeerIsDropped()
{
    QFETCH(QByteArray, sent);
    auto first = StartPeer(PeerProgram, {QStringLiteral("100")});
    QCOMPARE(NextLine(*first), QStringLiteral("first"));

    QLocalSocket quiet;
    quiet.connectToServer(SingleInstance::ServerName(m_runtime->path()));
    QVERIFY(quiet.waitForConnected(WaitMs));
    quiet.write(sent);
    quiet.flush();
    QVERIFY(quiet.state() == QLocalSocket::UnconnectedState || quiet.waitForDisconnected(WaitMs));

    QCOMPARE(RunToEnd(), QStringLiteral("signalled"));
    QCOMPARE(NextLine(*first), QStringLiteral("activated"));
    QCOMPARE(EndFirst(*first), QString());
}

void TestSingleInstance::laterStartOutcome_data()
{
    QTest::addColumn<AtSocket>("atSocket");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("lock held, no window yet") << AtSocket::Nothing << "further";
    QTest::newRow("lock held, the socket file of a run that died") << AtSocket::DeadRunsFile << "further";
    QTest::newRow("another program listens") << AtSocket::OtherProgram << "other program";
    QTest::newRow("the window takes no more connections") << AtSocket::FullQueue << "busy";
}

// The test holds the lock and puts at the socket what the row names; only a
// start that finds no window runs as a further instance, and only this same
// program is ever asked to come to the front.
void TestSingleInstance::laterStartOutcome()
{
    QFETCH(AtSocket, atSocket);
    QFETCH(QString, outcome);

    SingleInstance holder(m_runtime->path());
    QCOMPARE(holder.TakeLock(), SingleInstance::Lock::Taken);
    const QString name = SingleInstance::ServerName(m_runtime->path());
    std::optional<RawListener> raw;
    QLocalServer server;
    QByteArray received;
    bool ended = false;
    switch (atSocket) {
    case AtSocket::Nothing:
        break;
    case AtSocket::DeadRunsFile:
        raw.emplace(name);
        QVERIFY(raw->bound());
        raw->Close();
        break;
    case AtSocket::FullQueue:
        raw.emplace(name);
        QVERIFY(raw->FillQueue());
        break;
    case AtSocket::OtherProgram:
        QVERIFY(server.listen(name));
        connect(&server, &QLocalServer::newConnection, this, [&] {
            QLocalSocket* peer = server.nextPendingConnection();
            connect(peer, &QLocalSocket::readyRead, this, [&, peer] { received += peer->readAll(); });
            connect(peer, &QLocalSocket::disconnected, this, [&, peer] {
                received += peer->readAll();
                ended = true;
            });
        });
        break;
    }

    QCOMPARE(RunToEnd(), outcome);
    if (atSocket == AtSocket::OtherProgram) {
        QTRY_VERIFY_WITH_TIMEOUT(ended, WaitMs);
        QCOMPARE(received, QByteArray());
    }
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
