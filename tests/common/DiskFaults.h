// Real disk faults for tests: a full disk, failing calls, a folder that refuses new files.
#pragma once

// Real disk faults for tests: a small file system that fills up, failing
// system calls through the preloaded fault library (tests/FaultShim.cpp), and
// a folder that refuses new files while a file in it stays writable.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace faults {

// A tmpfs of `kib` KiB mounted on a temporary folder, in a mount namespace of
// this process's own so that nothing outside the test ever sees it. Needs
// root; Reason() says why there is none.
class SmallDisk
{
public:
    explicit SmallDisk(int kib)
    {
        if (::geteuid() != 0) {
            m_reason = QStringLiteral("mounting a small file system needs root");
            return;
        }
        if (!m_dir.isValid() || !enterPrivateMounts()) {
            m_reason = QStringLiteral("no private mount namespace: %1")
                           .arg(QString::fromUtf8(std::strerror(errno)));
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData())
            != 0) {
            m_reason
                = QStringLiteral("mounting a tmpfs failed: %1").arg(QString::fromUtf8(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }

    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }

    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsMounted() const { return m_mounted; }
    const QString& Reason() const { return m_reason; }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }

    // Takes up every free byte with the file "filler"; true when the disk is
    // then full.
    bool Fill() const
    {
        const int fd = ::open(QFile::encodeName(FilePath(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        for (std::size_t size = 4096; size > 0;) {
            if (::write(fd, block.constData(), size) < 0) {
                if (errno != ENOSPC)
                    break;
                size /= 2; // the last page may still take a few bytes
            }
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    static bool enterPrivateMounts()
    {
        static const bool entered
            = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return entered;
    }

    QTemporaryDir m_dir;
    QString m_reason;
    bool m_mounted = false;
};

// While it lives, the calls named in `calls` ("fdatasync,close") fail with EIO
// on files whose path matches the shell pattern `pathPattern`: the first
// `times` such calls, or every one. Works only in a process that the fault
// library was preloaded into: see Available().
class InjectedFault
{
public:
    static constexpr int kEvery = -1;

    // `error`: the error number the calls fail with.
    InjectedFault(const QByteArray& pathPattern, const QByteArray& calls, int times = kEvery, int error = EIO)
    {
        qputenv("QUARVEL_FAULT_PATH", pathPattern);
        qputenv("QUARVEL_FAULT_CALLS", calls);
        qputenv("QUARVEL_FAULT_ERRNO", QByteArray::number(error));
        setLimit(times);
    }
    ~InjectedFault()
    {
        qunsetenv("QUARVEL_FAULT_PATH");
        qunsetenv("QUARVEL_FAULT_CALLS");
        qunsetenv("QUARVEL_FAULT_ERRNO");
        setLimit(kEvery);
    }
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;

    static bool Available() { return ::dlsym(RTLD_DEFAULT, "quarvel_fault_shim") != nullptr; }
    static constexpr const char* kUnavailable
        = "the fault library is not preloaded (run the test through ctest)";

private:
    static void setLimit(int times)
    {
        if (auto* limit = static_cast<std::atomic<int>*>(::dlsym(RTLD_DEFAULT, "quarvel_fault_limit")))
            limit->store(times);
    }
};

// While it lives, `folder` refuses new files and `file` in it stays writable
// for this process. Root may write anywhere, so a root process takes the
// rights of the user "nobody" for the time, and the folder stays root's; any
// other user closes the folder to itself. `folder` must be reachable for
// everyone, as a temporary folder in /tmp is.
class FolderClosedToNewFiles
{
public:
    FolderClosedToNewFiles(const QString& folder, const QString& file)
        : m_folder(folder)
    {
        const auto everyone = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QFile::setPermissions(file, everyone | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
        const auto entered = everyone | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        m_asNobody = ::geteuid() == 0;
        if (m_asNobody) {
            QFile::setPermissions(folder, entered | QFile::WriteOwner);
            m_active = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
        } else {
            m_active = QFile::setPermissions(folder, entered) && !QFileInfo(folder).isWritable();
        }
    }
    ~FolderClosedToNewFiles()
    {
        if (m_asNobody) {
            [[maybe_unused]] const int user = ::seteuid(0);
            [[maybe_unused]] const int group = ::setegid(0);
        }
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    FolderClosedToNewFiles(const FolderClosedToNewFiles&) = delete;
    FolderClosedToNewFiles& operator=(const FolderClosedToNewFiles&) = delete;

    bool IsActive() const { return m_active; }

private:
    static constexpr uid_t kNobody = 65534;

    QString m_folder;
    bool m_asNobody = false;
    bool m_active = false;
};

// While it lives, `file` in `folder` cannot be opened by this process although
// the folder is its own, as a file is that a run under sudo left behind. A
// root process takes the rights of the user "nobody", who is given the
// folder; any other user takes every right to the file from itself.
class FileOfAnotherUser
{
public:
    FileOfAnotherUser(const QString& folder, const QString& file)
        : m_folder(QFile::encodeName(folder))
        , m_file(file)
    {
        m_asNobody = ::geteuid() == 0;
        if (m_asNobody) {
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            m_active = ::chown(m_folder.constData(), kNobody, kNobody) == 0 && ::setegid(kNobody) == 0
                && ::seteuid(kNobody) == 0;
        } else {
            m_active = QFile::setPermissions(file, {});
        }
    }
    ~FileOfAnotherUser()
    {
        if (m_asNobody) {
            [[maybe_unused]] const int user = ::seteuid(0);
            [[maybe_unused]] const int group = ::setegid(0);
            [[maybe_unused]] const int owner = ::chown(m_folder.constData(), 0, 0);
        }
        QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
    }
    FileOfAnotherUser(const FileOfAnotherUser&) = delete;
    FileOfAnotherUser& operator=(const FileOfAnotherUser&) = delete;

    bool IsActive() const { return m_active; }

private:
    static constexpr uid_t kNobody = 65534;

    QByteArray m_folder;
    QString m_file;
    bool m_asNobody = false;
    bool m_active = false;
};

} // namespace faults
