// The thread of a PagesAhead: one huge page faulted in at a time, up to what the writer will reach.
#include "core/platform/PagesAhead.h"

#include <algorithm>
#include <sys/mman.h>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

std::uintptr_t roundDown(std::uintptr_t at)
{
    return at & ~(kHugePage - 1);
}

std::uintptr_t roundUp(std::uintptr_t at)
{
    return roundDown(at + kHugePage - 1);
}

} // namespace

PagesAhead::PagesAhead(char* begin, char* end)
    : m_begin(reinterpret_cast<std::uintptr_t>(begin))
    , m_end(reinterpret_cast<std::uintptr_t>(end))
    , m_frontier(m_begin)
    , m_promised(m_begin)
    , m_target(m_begin)
    , m_thread([this] { faultInAhead(); })
{ }

PagesAhead::~PagesAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_moved.notify_one();
    m_thread.join();
}

void PagesAhead::Reached(const char* frontier, std::size_t more) noexcept
{
    const auto at = reinterpret_cast<std::uintptr_t>(frontier);
    m_frontier.store(at, std::memory_order_relaxed);
    // A writer gone on into other memory promises nothing more here.
    if (at < m_begin || at > m_end)
        return;
    // Only whole huge pages the writer will reach: a page faulted in is
    // touched whole, also where the writer's last bytes end in it.
    const std::uintptr_t target = roundDown(std::min({at + std::min(more, kAhead), m_end}));
    // The thread is woken once a huge page, not at every call.
    if (target <= m_promised)
        return;
    m_promised = target;
    {
        const std::lock_guard lock(m_mutex);
        m_target = target;
    }
    m_moved.notify_one();
}

void PagesAhead::faultInAhead()
{
    std::uintptr_t done = m_begin;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_moved.wait(lock, [&] { return m_stopping || m_target > done; });
        if (m_stopping)
            return;
        const std::uintptr_t target = m_target;
        lock.unlock();
        for (;;) {
            // What the writer has touched already needs no help.
            done = std::max(done, roundUp(m_frontier.load(std::memory_order_relaxed)));
            if (done >= target)
                break;
            // Faults the pages in as a write would, without changing a byte;
            // a kernel without it refuses, and the writer goes on alone.
            if (::madvise(reinterpret_cast<void*>(done), kHugePage, MADV_POPULATE_WRITE) != 0)
                return;
            done += kHugePage;
        }
        lock.lock();
    }
}
