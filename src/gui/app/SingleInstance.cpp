// The single-instance lock, socket and request to come to the front.
#include "gui/app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString LockFileName = QStringLiteral("SingleQuarvelRun.lock");
const QString SocketFileName = QStringLiteral("SingleQuarvelRun");

constexpr qsizetype WordSize = sizeof(quint32);

QByteArray wordBytes(quint32 word)
{
    QByteArray bytes(WordSize, Qt::Uninitialized);
    qToBigEndian(word, bytes.data());
    return bytes;
}

// A socket descriptor closed when it goes.
class Socket
{
public:
    Socket()
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    { }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Connects without waiting: a running window that is busy or stopped still
// has the connection queued for it. False with errno set otherwise.
bool connectTo(const Socket& socket, const QString& serverName)
{
    const QByteArray path = QFile::encodeName(serverName);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (socket.fd() < 0 || path.size() >= qsizetype(sizeof address.sun_path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// The process listening at the other end, as the system recorded it when it
// started listening; 0 when unknown.
pid_t peerProcess(const Socket& socket)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return 0;
    return credentials.pid;
}

// The program file a process runs; null when it cannot be read. A file
// replaced since the start (an update) still names the same program.
QString programPathOf(pid_t process)
{
    if (process <= 0)
        return {};
    std::error_code error;
    const std::filesystem::path target
        = std::filesystem::read_symlink("/proc/" + std::to_string(process) + "/exe", error);
    if (error)
        return {};
    QString path = QFile::decodeName(QByteArray::fromStdString(target.native()));
    const QString replaced = QStringLiteral(" (deleted)");
    if (path.endsWith(replaced))
        path.chop(replaced.size());
    return path;
}

void DropPeer(QLocalSocket* peer)
{
    peer->disconnect();
    peer->abort();
    peer->deleteLater();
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
    const Socket socket;
    if (!connectTo(socket, ServerName(m_folder)))
        return errno == EAGAIN ? Answer::Busy : Answer::NoWindow;

    const QString ownPath = programPathOf(::getpid());
    if (ownPath.isEmpty() || programPathOf(peerProcess(socket)) != ownPath)
        return Answer::OtherProgram;

    const QByteArray request = wordBytes(BringToFront);
    if (::send(socket.fd(), request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
        return Answer::Busy;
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

// A later start sends its request as soon as it is connected, long before it
// is accepted here; a peer that has not sent it in time goes, so peers that
// keep quiet neither pile up nor stand in anybody's way.
void SingleInstance::AcceptConnections()
{
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        peer->setReadBufferSize(WordSize);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { ReadRequest(peer); });
        // A later start has ended long before a busy window gets here; what it
        // sent is still to be read.
        connect(peer, &QLocalSocket::disconnected, this, [this, peer] {
            ReadRequest(peer);
            DropPeer(peer);
        });
        QTimer::singleShot(m_requestTimeoutMs, peer, [peer] { DropPeer(peer); });
        ReadRequest(peer);
    }
}

// One request per connection: the connection ends with it, whatever it was.
void SingleInstance::ReadRequest(QLocalSocket* peer)
{
    if (peer->bytesAvailable() < WordSize)
        return;
    const QByteArray bytes = peer->read(WordSize);
    DropPeer(peer);
    if (qFromBigEndian<quint32>(bytes.constData()) == BringToFront)
        emit bringToFrontRequested();
}
