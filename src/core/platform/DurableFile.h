// File writes that replace a file whole, on the disk, or leave it as it was.
#pragma once

// Writing a file so that it is either replaced whole, its bytes on the disk,
// or left exactly as it was.

#include <QFileDevice>
#include <QString>

#include <cstddef>
#include <memory>
#include <stdexcept>

class BackgroundSync;

// Raised when a durable write fails; what() says why, in the system's words
// ("No space left on device").
class DurableFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The new content of a file goes to a temporary file beside it, which
// replaces the file only once every byte has been written and synced; the
// folder is synced after the rename, so that a power cut cannot bring the old
// file back. A DurableFile dropped without commit() leaves the file as it was
// and removes its temporary file. Every failure throws DurableFileError.
//
// The temporary file is named after the file and the writing process:
// "Record.QVL.quarvel-1234.tmp". One that a killed run left behind is removed
// by RemoveAbandonedTemporaries at a later start.
class DurableFile
{
public:
    enum class Fallback
    {
        // Where no temporary file can be made beside the file, the write fails.
        None,
        // Where the folder refuses new files but the file itself may be
        // written, the file is written in place: no longer all or nothing,
        // but the user's file can still be saved.
        WriteInPlace,
    };

    DurableFile(const QString& path, Fallback fallback);
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    void write(const char* data, std::size_t size);
    // Permissions of the new file; by default those of the file it replaces.
    // A file system that keeps none (FAT) leaves its own, as for any file.
    void setPermissions(QFileDevice::Permissions permissions);
    void commit();

    // Removes the temporary files of `path` whose writing process is gone:
    // it was killed before it could finish. Nothing else is touched.
    static void RemoveAbandonedTemporaries(const QString& path);

private:
    // The file written to at the end, symbolic links followed.
    QString m_target;
    // The temporary file; empty when the file is written in place.
    QString m_temporary;
    int m_fd = -1;
    qint64 m_written = 0;
    // Started once the file is large enough to gain from it; ends before the
    // file closes.
    std::unique_ptr<BackgroundSync> m_sync;
};
