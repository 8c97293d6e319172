// The durable write: a temporary file beside the target, synced, renamed over it, the folder synced.
#include "core/platform/DurableFile.h"

#include "core/platform/BackgroundSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const QString TemporaryInfix = QStringLiteral(".quarvel-");
const QString TemporarySuffix = QStringLiteral(".tmp");

[[noreturn]] void failWithErrno(int error)
{
    throw DurableFileError(std::strerror(error));
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// The file a write to `path` replaces: symbolic links are followed, also to
// a file that does not exist yet, so that a link keeps pointing at the data.
QString resolvedTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

QString temporaryName(const QString& target, qint64 pid)
{
    return target + TemporaryInfix + QString::number(pid) + TemporarySuffix;
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    const std::pair<QFileDevice::Permissions, mode_t> bits[] = {
        {QFileDevice::ReadOwner | QFileDevice::ReadUser, S_IRUSR},
        {QFileDevice::WriteOwner | QFileDevice::WriteUser, S_IWUSR},
        {QFileDevice::ExeOwner | QFileDevice::ExeUser, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP},
        {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},
        {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    mode_t mode = 0;
    for (const auto& [flags, bit] : bits) {
        if (permissions & flags)
            mode |= bit;
    }
    return mode;
}

// Makes the rename of a file in `folder` last through a power cut.
// EINVAL: the file system cannot sync a folder.
void syncFolder(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // EACCES: a folder the user may write but not read cannot be synced.
    if (fd < 0 && errno == EACCES)
        return;
    if (fd < 0)
        failWithErrno(errno);
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0 && error != EINVAL)
        failWithErrno(error);
}

// Whether the process that wrote a temporary file may still be writing it.
// Any live process of that number counts: a copy started from another path,
// or whose program was replaced by an upgrade, is still the writer, and a
// file left a little longer costs nothing. This process has written none yet.
bool writerMayRun(qint64 pid)
{
    if (pid == ::getpid())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// The writer's process number in a temporary file's name, 0 for a name that
// is no temporary file of `target`.
qint64 writerOf(const QString& name, const QString& target)
{
    const QString prefix = target + TemporaryInfix;
    if (!name.startsWith(prefix) || !name.endsWith(TemporarySuffix))
        return 0;
    const QStringView digits = QStringView(name).sliced(prefix.size()).chopped(TemporarySuffix.size());
    bool ok = false;
    const qint64 pid = digits.toLongLong(&ok);
    const bool plain = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    return ok && plain && pid > 0 ? pid : 0;
}

} // namespace

DurableFile::DurableFile(const QString& path, Fallback fallback)
    : m_target(resolvedTarget(path))
{
    const QByteArray target = native(m_target);
    struct stat existing
    { };
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        failWithErrno(EISDIR);
    // A file this user may not write is not replaced either.
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        failWithErrno(errno);

    m_temporary = temporaryName(m_target, ::getpid());
    const QByteArray temporary = native(m_temporary);
    // A file of this name is this process's own: left by a run before that
    // had the same number.
    ::unlink(temporary.constData());
    // Made with no more permissions than the file it replaces has, so that
    // no one else can open it meanwhile; the bits the umask took are put back.
    const mode_t mode = exists ? existing.st_mode & 0777 : 0666;
    m_fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (m_fd >= 0) {
        if (exists)
            ::fchmod(m_fd, existing.st_mode & 07777);
        return;
    }
    const int error = errno;
    m_temporary.clear();
    if (fallback != Fallback::WriteInPlace || !exists || error != EACCES)
        failWithErrno(error);
    m_fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (m_fd < 0)
        failWithErrno(errno);
}

DurableFile::~DurableFile()
{
    m_sync.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.isEmpty())
        ::unlink(native(m_temporary).constData());
}

void DurableFile::write(const char* data, std::size_t size)
{
    // Every write reaches the file system at once and reports its own
    // failure. A short count is no error yet: writing the rest gives the reason.
    while (size > 0) {
        const ssize_t done = ::write(m_fd, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            failWithErrno(errno);
        }
        data += done;
        size -= static_cast<std::size_t>(done);
        m_written += done;
    }
    // A large file is synced while it is written, so that the disk works
    // while the rest is made.
    if (!m_sync && m_written >= BackgroundSync::kStep)
        m_sync = std::make_unique<BackgroundSync>(m_fd);
    if (m_sync)
        m_sync->written(m_written);
}

void DurableFile::setPermissions(QFileDevice::Permissions permissions)
{
    ::fchmod(m_fd, modeOf(permissions));
}

void DurableFile::commit()
{
    // The file is on the disk, and closed without error (closing runs the
    // file system's flush, where NFS reports a failed write), before it
    // replaces the old one. EINVAL: the file system cannot sync at all.
    if (m_sync)
        m_sync->finish();
    m_sync.reset();
    if (::fdatasync(m_fd) != 0 && errno != EINVAL)
        failWithErrno(errno);
    if (::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR)
        failWithErrno(errno);
    if (m_temporary.isEmpty())
        return;
    if (::rename(native(m_temporary).constData(), native(m_target).constData()) != 0)
        failWithErrno(errno);
    m_temporary.clear();
    syncFolder(QFileInfo(m_target).absolutePath());
}

void DurableFile::RemoveAbandonedTemporaries(const QString& path)
{
    const QFileInfo target(resolvedTarget(path));
    const QDir folder = target.absoluteDir();
    const auto kinds = QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks;
    for (const QString& name : folder.entryList(kinds)) {
        const qint64 writer = writerOf(name, target.fileName());
        if (writer > 0 && !writerMayRun(writer))
            QFile::remove(folder.filePath(name));
    }
}
