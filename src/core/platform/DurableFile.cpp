// The durable write: a temporary file beside the target, synced, then renamed over it.
#include "core/platform/DurableFile.h"

#include "core/platform/BackgroundSync.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void failWith(const QString& reason)
{
    throw DurableFileError(reason.toStdString());
}

[[noreturn]] void failWithErrno(int error)
{
    throw DurableFileError(std::strerror(error));
}

} // namespace

DurableFile::DurableFile(const QString& path, Fallback fallback)
    : m_file(path)
{
    m_file.setDirectWriteFallback(fallback == Fallback::WriteInPlace);
    // Unbuffered: every write reaches the file system at once and reports its
    // own failure. A buffered QSaveFile meets a full disk only inside
    // commit(), which then still renames the short file over the old one.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failWith(m_file.errorString());
}

DurableFile::~DurableFile() = default;

void DurableFile::write(const char* data, std::size_t size)
{
    // A short count is no error yet: writing the rest gives the reason.
    while (size > 0) {
        const qint64 done = m_file.write(data, static_cast<qint64>(size));
        if (done <= 0)
            failWith(m_file.errorString());
        data += done;
        size -= static_cast<std::size_t>(done);
        m_written += done;
    }
    // A large file is synced while it is written, so that the disk works
    // while the rest is made.
    if (!m_sync && m_written >= BackgroundSync::kStep)
        m_sync = std::make_unique<BackgroundSync>(m_file.handle());
    if (m_sync)
        m_sync->written(m_written);
}

void DurableFile::setPermissions(QFileDevice::Permissions permissions)
{
    m_file.setPermissions(permissions);
}

void DurableFile::commit()
{
    // QSaveFile neither syncs the file in a way that reports failure nor looks
    // at the result of closing it, and renames all the same: both are checked
    // here, before the rename. EINVAL: the file system cannot sync at all.
    if (m_sync)
        m_sync->finish();
    const int handle = m_file.handle();
    if (::fdatasync(handle) != 0 && errno != EINVAL)
        failWithErrno(errno);
    // Closing runs the file system's flush (where NFS reports a failed
    // write); a duplicate handle runs it while QSaveFile's own stays open.
    const int duplicate = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0)
        failWithErrno(errno);
    if (::close(duplicate) != 0 && errno != EINTR)
        failWithErrno(errno);
    if (!m_file.commit())
        failWith(m_file.errorString());
}
