// Fresh memory faulted in by a thread of its own, a little ahead of the one that fills it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

// The kernel clears every fresh page at its first touch, which is most of
// the time a large read into new memory takes. While one of these stands, a
// thread faults in the pages of a region a few huge pages ahead of the
// writer, which fills the region from its start on, so that the clearing runs
// beside the writing. It never writes a byte, and faults in only pages the
// writer says it will reach. Where the system cannot fault in pages ahead
// the thread ends and the writer takes the faults itself, as without it.
class PagesAhead
{
public:
    // How far ahead of the writer pages are faulted in.
    static constexpr std::size_t kAhead = std::size_t(8) << 20;

    // [begin, end): the region, its start on a huge page's.
    PagesAhead(char* begin, char* end);
    // Ends the thread.
    ~PagesAhead();
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // The writer has filled the region up to `frontier` and will write at
    // least `more` bytes after it.
    void Reached(const char* frontier, std::size_t more) noexcept;

private:
    void faultInAhead();

    const std::uintptr_t m_begin;
    const std::uintptr_t m_end;
    std::atomic<std::uintptr_t> m_frontier;
    std::uintptr_t m_promised; // the target last handed over, on the writer's side
    std::mutex m_mutex;
    std::condition_variable m_moved;
    std::uintptr_t m_target; // pages below it may be faulted in
    bool m_stopping = false;
    std::thread m_thread;
};
