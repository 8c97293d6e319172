// The thread of a BackgroundSync: one sync whenever enough has been written since the last.
#include "core/platform/BackgroundSync.h"

#include "core/platform/DurableFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

BackgroundSync::BackgroundSync(int handle)
    : m_handle(handle)
{
    try {
        m_thread = std::thread([this] { syncWhileWritten(); });
    } catch (const std::system_error&) {
        // No thread to spare (a limit of processes reached): nothing is
        // synced ahead, and the file's final sync does all the work.
    }
}

BackgroundSync::~BackgroundSync()
{
    stop();
}

void BackgroundSync::written(std::int64_t size)
{
    bool due = false;
    {
        const std::lock_guard lock(m_mutex);
        throwFailure();
        m_written = size;
        due = m_written - m_synced >= kStep;
    }
    if (due)
        m_changed.notify_one();
}

void BackgroundSync::finish()
{
    stop();
    throwFailure();
}

void BackgroundSync::throwFailure() const
{
    if (m_error != 0)
        throw DurableFileError(std::strerror(m_error));
}

void BackgroundSync::syncWhileWritten()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_written - m_synced >= kStep || m_stopping; });
        if (m_stopping)
            return;
        const std::int64_t size = m_written;
        lock.unlock();
        const int result = ::fdatasync(m_handle);
        const int error = errno;
        lock.lock();
        // EINVAL: the file system cannot sync at all, and the final sync says so.
        if (result != 0) {
            if (error != EINVAL)
                m_error = error;
            return;
        }
        m_synced = size;
    }
}

void BackgroundSync::stop()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_one();
    m_thread.join();
}
