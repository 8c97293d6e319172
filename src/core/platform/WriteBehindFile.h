// A durable file written by a thread of its own from buffers that its caller fills.
#pragma once

#include "core/platform/DurableFile.h"

#include <QString>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

// The caller fills one buffer while a thread of the file's own copies the
// buffers filled before into the file system, so that making a large file's
// bytes and writing them overlap. The file stays a DurableFile: it replaces
// the old one only in commit(), and a write that fails in the thread fails
// the next hand() or commit() with its DurableFileError.
class WriteBehindFile
{
public:
    static constexpr std::size_t kBufferSize = std::size_t(128) << 10;

    WriteBehindFile(const QString& path, DurableFile::Fallback fallback);
    // Without commit(): the thread stops, the file stays as it was.
    ~WriteBehindFile();
    WriteBehindFile(const WriteBehindFile&) = delete;
    WriteBehindFile& operator=(const WriteBehindFile&) = delete;

    // The buffer to fill, kBufferSize bytes.
    char* buffer() const { return m_buffers[m_handed % kBuffers].get(); }
    // Gives the first `size` bytes of buffer() to the thread to write; the
    // next buffer() is another one.
    void hand(std::size_t size);
    // Waits for every handed byte to be written, then commits the file.
    void commit();

private:
    // Enough to keep the thread busy while the caller fills one, few enough to
    // stay in the processor's cache.
    static constexpr std::size_t kBuffers = 4;

    void writeHanded();
    // Ends the thread once it has written every handed buffer, or at once
    // when `abandon` is set.
    void stop(bool abandon);
    void throwFailure();

    DurableFile m_file;
    std::array<std::unique_ptr<char[]>, kBuffers> m_buffers;
    std::array<std::size_t, kBuffers> m_sizes {};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_handed = 0; // buffers handed to the thread so far
    std::size_t m_written = 0; // of those, written
    bool m_stopping = false; // nothing more will be handed
    bool m_abandoned = false; // nor written
    std::exception_ptr m_failure;

    std::thread m_thread;
};
