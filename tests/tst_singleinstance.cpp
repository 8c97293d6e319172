// Single-instance start: real starts of a small peer program that uses
// SingleInstance the way the program does, each test in its own runtime folder.

#include "mainwindow/SingleInstance.h"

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

#include <memory>

namespace {

const QString PeerProgram = QStringLiteral(QUARVEL_PEER);
constexpr int WaitMs = 30000;

QByteArray wordBytes(quint32 word)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(word, bytes.data());
    return bytes;
}

QByteArray pathReply(const QByteArray& path)
{
    return wordBytes(quint32(path.size())) + path;
}

} // namespace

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
    void otherProgramIsNotSignalled();
    void junkLeavesFirstAnswering_data();
    void junkLeavesFirstAnswering();
    void badAnswersLetLaterStartRun_data();
    void badAnswersLetLaterStartRun();

private:
    std::unique_ptr<QProcess> StartPeer(const QString& program = PeerProgram);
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

std::unique_ptr<QProcess> TestSingleInstance::StartPeer(const QString& program)
{
    auto peer = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    peer->setProcessEnvironment(env);
    peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer->start(program, {});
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

void TestSingleInstance::junkLeavesFirstAnswering_data()
{
    QTest::addColumn<QByteArray>("junk");
    QTest::newRow("text") << QByteArray("hello there\n");
    QTest::newRow("unknown word") << wordBytes(0xDEADBEEF);
    QTest::newRow("request in the wrong byte order") << wordBytes(qbswap(SingleInstance::BringToFront));
    QTest::newRow("half a word") << QByteArray("\x00\x00", 2);
    QTest::newRow("path asked twice")
        << wordBytes(SingleInstance::AskProgramPath) + wordBytes(SingleInstance::AskProgramPath);
    QTest::newRow("a megabyte") << QByteArray(1 << 20, 'x');
}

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

void TestSingleInstance::badAnswersLetLaterStartRun_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QByteArray>("reply"); // null: hang up at once
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("askedToFront");

    const QByteArray peerPath = QFileInfo(PeerProgram).canonicalFilePath().toUtf8();
    QTest::newRow("lock held, nobody listening") << false << QByteArray() << "further" << false;
    QTest::newRow("hangs up at once") << true << QByteArray() << "further" << false;
    QTest::newRow("never answers") << true << QByteArray("") << "further" << false;
    QTest::newRow("empty path") << true << wordBytes(0) << "further" << false;
    QTest::newRow("path length beyond any path") << true << wordBytes(0xFFFFFFFF) << "further" << false;
    QTest::newRow("path shorter than its length")
        << true << wordBytes(quint32(peerPath.size() + 1)) + peerPath << "further" << false;
    QTest::newRow("other path") << true << pathReply("/usr/bin/other") << "other program" << false;
    QTest::newRow("own path") << true << pathReply(peerPath) << "signalled" << true;
}

// The test holds the lock itself and plays the running program.
void TestSingleInstance::badAnswersLetLaterStartRun()
{
    QFETCH(bool, listening);
    QFETCH(QByteArray, reply);
    QFETCH(QString, outcome);
    QFETCH(bool, askedToFront);

    SingleInstance holder(m_runtime->path());
    QCOMPARE(holder.TakeLock(), SingleInstance::Lock::Taken);
    QLocalServer server;
    QByteArray received;
    if (listening)
        QVERIFY(server.listen(SingleInstance::ServerName(m_runtime->path())));
    connect(&server, &QLocalServer::newConnection, this, [&] {
        QLocalSocket* peer = server.nextPendingConnection();
        if (reply.isNull()) {
            peer->abort();
            return;
        }
        connect(peer, &QLocalSocket::readyRead, this, [&, peer] {
            if (received.isEmpty())
                peer->write(reply);
            received += peer->readAll();
        });
    });

    QCOMPARE(RunToEnd(), outcome);
    QTRY_COMPARE_WITH_TIMEOUT(received.contains(wordBytes(SingleInstance::BringToFront)), askedToFront,
                              WaitMs);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
