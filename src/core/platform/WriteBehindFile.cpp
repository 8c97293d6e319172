// The thread of a WriteBehindFile, and the hand-over of buffers to it.
#include "core/platform/WriteBehindFile.h"

WriteBehindFile::WriteBehindFile(const QString& path, DurableFile::Fallback fallback)
    : m_file(path, fallback)
{
    for (auto& buffer : m_buffers)
        buffer.reset(new char[kBufferSize]);
    m_thread = std::thread([this] { writeHanded(); });
}

WriteBehindFile::~WriteBehindFile()
{
    // Abandons: buffers handed but not yet written are dropped, and the file is not committed.
    stop(true);
}

void WriteBehindFile::hand(std::size_t size)
{
    std::unique_lock lock(m_mutex);
    // The slot is the hand count modulo kBuffers, the same index the thread reads through
    // m_written % kBuffers.
    m_sizes[m_handed % kBuffers] = size;
    ++m_handed;
    m_changed.notify_all();
    // The next buffer is free once the thread has written what it held.
    m_changed.wait(lock, [this] { return m_handed - m_written < kBuffers || m_failure; });
    if (m_failure)
        throwFailure();
}

void WriteBehindFile::commit()
{
    // Not abandoning: the thread writes every buffer handed before it ends.
    stop(false);
    if (m_failure)
        throwFailure();
    m_file.commit();
}

void WriteBehindFile::writeHanded()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_written < m_handed || m_stopping; });
        // A stop with buffers still handed keeps writing them, unless abandoned.
        if (m_written == m_handed || m_abandoned)
            return;
        const std::size_t slot = m_written % kBuffers;
        // Written unlocked, so hand can record the next size meanwhile.
        lock.unlock();
        try {
            m_file.write(m_buffers[slot].get(), m_sizes[slot]);
        } catch (...) {
            lock.lock();
            // The failure ends the thread; a hand waiting for a free buffer wakes and rethrows it.
            m_failure = std::current_exception();
            m_changed.notify_all();
            return;
        }
        lock.lock();
        ++m_written;
        m_changed.notify_all();
    }
}

void WriteBehindFile::stop(bool abandon)
{
    // After commit has joined the thread, the destructor's stop does nothing.
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_abandoned = abandon;
    }
    m_changed.notify_all();
    m_thread.join();
}

void WriteBehindFile::throwFailure()
{
    std::rethrow_exception(m_failure);
}
