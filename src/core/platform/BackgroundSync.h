// Syncing a file that is still being written, from a thread of its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Syncs the bytes written to a file so far while the writer goes on, so that
// the disk stores the early bytes while the later ones are made, and the
// final sync has only the last few left. A disk with a cache of its own (a
// virtual disk's host has one) stores them only at a sync: write-back alone
// moves them into that cache.
// A failed sync is kept and thrown as DurableFileError by the next call: the
// kernel reports a write-back error to one sync only, so the final sync of
// the file may succeed after this one has failed. Where no thread can be
// started, nothing is synced ahead: the writer's final sync does it all.
class BackgroundSync
{
public:
    // A sync starts once this many bytes are new since the last one started.
    // Fewer syncs would leave more for the final one; many more would spend
    // the time committing the file system's journal.
    static constexpr std::int64_t kStep = std::int64_t(8) << 20;

    explicit BackgroundSync(int handle);
    // Waits for a sync under way to end.
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    // The file now holds `size` bytes.
    void written(std::int64_t size);
    // Ends the thread.
    void finish();

private:
    void syncWhileWritten();
    void stop();
    void throwFailure() const;

    const int m_handle;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int64_t m_written = 0;
    std::int64_t m_synced = 0; // bytes the last sync started at held
    bool m_stopping = false;
    int m_error = 0;
    std::thread m_thread;
};
