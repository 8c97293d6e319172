// ExportDir: names taken inside folders held by descriptor, links never followed.
#include "core/exchange/ExportDir.h"

#include "core/exchange/ExportError.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Every refusal of a symbolic link, whether met by SubDir, ReadFile or ReplacementFile, gives this
// same reason.
const QString kLinkReason = QStringLiteral(
    "it is a symbolic link, and the export does not follow links inside the destination folder");
const QString kNotRegularReason = QStringLiteral("not a regular file");

// Names come cleaned by the caller; this is the guard that keeps every name
// one entry of its own folder.
QByteArray encodedName(const QString& name)
{
    const QByteArray encoded = QFile::encodeName(name);
    // The check runs on the encoded bytes because those are what the system resolves: a name
    // holding a slash would reach a deeper folder, ".." the parent, and a NUL would cut the name
    // short.
    if (encoded.isEmpty() || encoded == "." || encoded == ".." || encoded.contains('/')
        || encoded.contains('\0'))
        throw std::invalid_argument("An export name must be one entry of its folder.");
    return encoded;
}

bool isSymLink(int dirFd, const QByteArray& name)
{
    struct stat info;
    // AT_SYMLINK_NOFOLLOW makes fstatat look at the entry itself, so a link is found even when its
    // target is missing; a failing fstatat counts as not a link.
    return ::fstatat(dirFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char* data = bytes.data();
    auto left = static_cast<size_t>(bytes.size());
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped; EINTR is
    // retried, and a write of zero is turned into EIO so that errno is set whenever false comes
    // back.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// Linux releases the descriptor even when close reports EINTR, and nothing is
// lost then: only a real error counts.
bool closeChecked(int fd)
{
    return ::close(fd) == 0 || errno == EINTR;
}

// Closes a descriptor of a file only read.
struct ReadDescriptor
{
    int fd;
    // The result of close is ignored, since nothing was written through this descriptor.
    ~ReadDescriptor() { ::close(fd); }
};

// A short name that no shortcut or bookmark file takes.
QByteArray temporaryName()
{
    // The number is a random 32-bit value in hexadecimal; a clash with an existing file is left to
    // the caller, which draws again.
    return ".quarvel-" + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
}

} // namespace

// m_pathBytes is the encoded length of m_path, kept so that SubDir and UsableName check PATH_MAX
// by adding only the new name; m_error holds the errno of a failed open.
ExportDir::ExportDir(QString path, qsizetype pathBytes, int fd, int error)
    : m_path(std::move(path))
    , m_pathBytes(pathBytes)
    , m_fd(fd)
    , m_error(error)
{ }

// The moved-from object's descriptor becomes -1, so only one destructor closes it.
ExportDir::ExportDir(ExportDir&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_pathBytes(other.m_pathBytes)
    , m_fd(std::exchange(other.m_fd, -1))
    , m_error(other.m_error)
{ }

ExportDir::~ExportDir()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ExportDir ExportDir::Open(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // O_PATH opens the folder only as a base for resolving names. A failure does not throw: its
    // errno is kept and thrown by the first file written below this folder.
    const int fd = ::open(encoded.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return ExportDir(path, encoded.size(), fd, fd < 0 ? errno : 0);
}

ExportDir ExportDir::SubDir(const QString& name) const
{
    const QByteArray encoded = encodedName(name);
    const QString path = FilePath(name);
    // The parent's bytes plus the slash plus the name: a 20-byte parent and a 9-byte name give 30;
    // anything reaching PATH_MAX, which counts the closing NUL, is refused.
    const qsizetype pathBytes = m_pathBytes + 1 + encoded.size();
    if (pathBytes >= PATH_MAX)
        throw CannotWrite(path, ENAMETOOLONG);
    // A folder that could not be opened hands its error down, so each folder beneath it fails the
    // same way once its items are written.
    if (m_fd < 0)
        return ExportDir(path, pathBytes, -1, m_error);
    // An existing folder is fine; a link in its place fails to open below.
    if (::mkdirat(m_fd, encoded.constData(), 0777) != 0 && errno != EEXIST)
        return ExportDir(path, pathBytes, -1, errno);
    const int fd = ::openat(m_fd, encoded.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return ExportDir(path, pathBytes, fd, 0);
    // errno is saved before isSymLink, whose fstatat may overwrite it.
    const int error = errno;
    if (isSymLink(m_fd, encoded))
        throw CannotWrite(path, kLinkReason);
    return ExportDir(path, pathBytes, -1, error);
}

QString ExportDir::FilePath(const QString& name) const
{
    return m_path + QLatin1Char('/') + name;
}

// Shared by WriteNewFile, ReadFile and ReplacementFile: the name's form, then the folder's saved
// open error, then the path length.
QByteArray ExportDir::UsableName(const QString& name) const
{
    const QByteArray encoded = encodedName(name);
    if (m_fd < 0)
        throw CannotWrite(FilePath(name), m_error);
    if (m_pathBytes + 1 + encoded.size() >= PATH_MAX)
        throw CannotWrite(FilePath(name), ENAMETOOLONG);
    return encoded;
}

bool ExportDir::WriteNewFile(const QString& name, QByteArrayView bytes) const
{
    const QByteArray encoded = UsableName(name);
    // With O_CREAT and O_EXCL any existing entry, a link included, fails with EEXIST instead of
    // being written through; the caller gets false.
    const int fd
        = ::openat(m_fd, encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    const int openError = errno;
    if (fd < 0 && openError == EEXIST)
        return false;
    if (fd < 0)
        throw CannotWrite(FilePath(name), openError);
    const bool written = writeAll(fd, bytes);
    const int writeError = errno;
    const bool closed = closeChecked(fd);
    if (!written || !closed) {
        // If the write failed its errno is reported, otherwise close failed and errno holds its
        // error; the partial file is removed before the throw.
        const int error = written ? errno : writeError;
        ::unlinkat(m_fd, encoded.constData(), 0);
        throw CannotWrite(FilePath(name), error);
    }
    return true;
}

QByteArray ExportDir::ReadFile(const QString& name) const
{
    const QByteArray encoded = UsableName(name);
    // Not blocking: a pipe in the file's place must not hang the export.
    const int fd = ::openat(m_fd, encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int openError = errno;
    // O_NOFOLLOW makes a link in the file's place fail with ELOOP.
    if (fd < 0 && openError == ELOOP)
        throw CannotWrite(FilePath(name), kLinkReason);
    if (fd < 0)
        throw CannotWrite(FilePath(name), openError);
    const ReadDescriptor closer {fd};
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        throw CannotWrite(FilePath(name), error);
    }
    // A device or pipe in the file's place is refused rather than read.
    if (!S_ISREG(info.st_mode))
        throw CannotWrite(FilePath(name), kNotRegularReason);

    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            throw CannotWrite(FilePath(name), error);
        }
        if (count == 0)
            return bytes;
        bytes.append(buffer, count);
    }
}

ReplacementFile::ReplacementFile(const ExportDir& dir, const QString& name)
    : m_dir(dir)
    , m_path(dir.FilePath(name))
    , m_name(dir.UsableName(name))
    , m_fd(-1)
{
    struct stat info;
    // Absence (ENOENT) is accepted; any other stat error, a link or a non-regular file stops the
    // export before a temporary file exists.
    const bool exists = ::fstatat(dir.m_fd, m_name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        throw CannotWrite(m_path, errno);
    if (exists && S_ISLNK(info.st_mode))
        throw CannotWrite(m_path, kLinkReason);
    if (exists && !S_ISREG(info.st_mode))
        throw CannotWrite(m_path, kNotRegularReason);

    // A random name taken by another file is simply drawn again.
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporaryName = temporaryName();
        // The temporary file lies in the target's folder so that Commit's renameat replaces the
        // target in one step. At most 101 names are drawn before EEXIST is thrown.
        m_fd = ::openat(dir.m_fd, m_temporaryName.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt == 100))
            throw CannotWrite(m_path, errno);
    }
    // A file system without permissions refuses this, and the new file then
    // simply has the folder's usual ones.
    if (exists)
        (void)::fchmod(m_fd, info.st_mode & 07777);
}

ReplacementFile::~ReplacementFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Until Commit clears the name, the temporary file is deleted here, so a failed or abandoned
    // export leaves the old file untouched.
    if (!m_temporaryName.isEmpty())
        ::unlinkat(m_dir.m_fd, m_temporaryName.constData(), 0);
}

void ReplacementFile::Write(QByteArrayView bytes)
{
    if (!writeAll(m_fd, bytes))
        Fail(errno);
}

void ReplacementFile::Commit()
{
    // The data reaches the disk before the rename, so the name never points at an incomplete file;
    // Commit must follow the last Write, as it leaves the descriptor at -1.
    if (::fdatasync(m_fd) != 0)
        Fail(errno);
    if (!closeChecked(std::exchange(m_fd, -1)))
        Fail(errno);
    if (::renameat(m_dir.m_fd, m_temporaryName.constData(), m_dir.m_fd, m_name.constData()) != 0)
        Fail(errno);
    m_temporaryName.clear();
}

// Failures name the final file's path, never the temporary one.
void ReplacementFile::Fail(int error) const
{
    throw CannotWrite(m_path, error);
}
