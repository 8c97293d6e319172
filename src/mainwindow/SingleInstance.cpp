#include "mainwindow/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QtEndian>

#include <memory>

namespace {

const QString LockFileName = QStringLiteral("SingleQuarvelRun.lock");
const QString SocketFileName = QStringLiteral("SingleQuarvelRun");

// How long a later start waits in all for the running one. The running one
// never waits: it answers from its event loop.
constexpr int ExchangeTimeoutMs = 2000;

// Later starts talking to the running one at the same moment; more are turned away.
constexpr int MaxPeers = 8;

constexpr qsizetype WordSize = sizeof(quint32);

QByteArray wordBytes(quint32 word)
{
    QByteArray bytes(WordSize, Qt::Uninitialized);
    qToBigEndian(word, bytes.data());
    return bytes;
}

quint32 readWord(QLocalSocket& socket)
{
    const QByteArray bytes = socket.read(WordSize);
    return qFromBigEndian<quint32>(bytes.constData());
}

int remainingMs(const QDeadlineTimer& deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

bool sendWord(QLocalSocket& socket, quint32 word, const QDeadlineTimer& deadline)
{
    if (socket.write(wordBytes(word)) != WordSize)
        return false;
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(remainingMs(deadline)))
            return false;
    }
    return true;
}

bool waitForBytes(QLocalSocket& socket, qsizetype count, const QDeadlineTimer& deadline)
{
    while (socket.bytesAvailable() < count) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(remainingMs(deadline)))
            return false;
    }
    return true;
}

// The running program's path, or a null string when it did not answer
// properly in time.
QString askProgramPath(QLocalSocket& socket, const QDeadlineTimer& deadline)
{
    if (!sendWord(socket, SingleInstance::AskProgramPath, deadline)
        || !waitForBytes(socket, WordSize, deadline))
        return {};
    const quint32 length = readWord(socket);
    if (length == 0 || length > quint32(SingleInstance::MaxPathBytes)
        || !waitForBytes(socket, length, deadline))
        return {};
    return QString::fromUtf8(socket.read(length));
}

QByteArray pathReply()
{
    const QByteArray path
        = QCoreApplication::applicationFilePath().toUtf8().left(SingleInstance::MaxPathBytes);
    return wordBytes(quint32(path.size())) + path;
}

} // namespace

SingleInstance::SingleInstance(const QString& runtimeFolder, QObject* parent)
    : QObject(parent)
    , m_folder(runtimeFolder)
{ }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::ServerName(const QString& runtimeFolder)
{
    // A full path: the socket lives in the user's own runtime folder, which
    // only the user can enter, and one runtime folder means one server.
    return QDir(runtimeFolder).absoluteFilePath(SocketFileName);
}

SingleInstance::Lock SingleInstance::TakeLock()
{
    if (m_folder.isEmpty())
        return Lock::Unavailable;
    auto lock = std::make_unique<QLockFile>(QDir(m_folder).absoluteFilePath(LockFileName));
    // The first start may run for weeks: only a lock left by a process that
    // has died is taken over, never one that is merely old.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Lock::Taken;
    }
    return lock->error() == QLockFile::LockFailedError ? Lock::HeldByRunning : Lock::Unavailable;
}

SingleInstance::Answer SingleInstance::SignalRunning()
{
    const QDeadlineTimer deadline(ExchangeTimeoutMs);
    QLocalSocket socket;
    socket.connectToServer(ServerName(m_folder));
    if (!socket.waitForConnected(remainingMs(deadline)))
        return Answer::NoAnswer;

    const QString runningPath = askProgramPath(socket, deadline);
    if (runningPath.isNull())
        return Answer::NoAnswer;
    if (runningPath != QCoreApplication::applicationFilePath())
        return Answer::OtherProgram;

    sendWord(socket, BringToFront, deadline);
    socket.disconnectFromServer();
    return Answer::Signalled;
}

bool SingleInstance::Listen()
{
    if (!m_lock || m_server)
        return m_server != nullptr;

    const QString name = ServerName(m_folder);
    // Holding the lock, any socket file left here belongs to a run that died.
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::AcceptConnections);
    return true;
}

void SingleInstance::AcceptConnections()
{
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (findChildren<QLocalSocket*>().size() > MaxPeers) {
            peer->abort();
            continue;
        }
        auto pathAnswered = std::make_shared<bool>(false);
        connect(peer, &QLocalSocket::readyRead, this,
                [this, peer, pathAnswered] { ReadRequests(peer, *pathAnswered); });
        ReadRequests(peer, *pathAnswered);
    }
}

// A peer may ask for the path once and then ask for the front; anything else
// ends the connection, so a misbehaving peer can neither grow our buffers nor
// keep us busy.
void SingleInstance::ReadRequests(QLocalSocket* peer, bool& pathAnswered)
{
    while (peer->state() == QLocalSocket::ConnectedState && peer->bytesAvailable() >= WordSize) {
        const quint32 word = readWord(*peer);
        if (word == AskProgramPath && !pathAnswered) {
            pathAnswered = true;
            peer->write(pathReply());
        } else if (word == BringToFront) {
            peer->disconnectFromServer();
            emit bringToFrontRequested();
        } else {
            peer->abort();
        }
    }
}
