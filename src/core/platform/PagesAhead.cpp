// The thread of a PagesAhead: one huge page faulted in at a time, up to what the writer will reach.
#include "core/platform/PagesAhead.h"

#include <algorithm>
#include <chrono>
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
    , m_target(m_begin)
    , m_thread([this] { faultInAhead(); })
{ }

PagesAhead::~PagesAhead()
{
    m_stopping.store(true, std::memory_order_relaxed);
    m_thread.join();
}

void PagesAhead::Reached(const char* frontier, std::size_t more) noexcept
{
    const auto at = reinterpret_cast<std::uintptr_t>(frontier);
    // Only whole huge pages the writer will reach: a page faulted in is
    // touched whole, also where the writer's last bytes end in it.
    const std::uintptr_t target = roundDown(std::min({at + std::min(more, kAhead), m_end}));
    m_frontier.store(at, std::memory_order_relaxed);
    m_target.store(target, std::memory_order_relaxed);
}

void PagesAhead::faultInAhead()
{
    std::uintptr_t done = m_begin;
    while (!m_stopping.load(std::memory_order_relaxed)) {
        // What the writer has touched already needs no help.
        done = std::max(done, roundUp(m_frontier.load(std::memory_order_relaxed)));
        if (done >= m_target.load(std::memory_order_relaxed)) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            continue;
        }
        // Faults the pages in as a write would, without changing a byte; a
        // kernel without it refuses, and the writer goes on alone.
        if (::madvise(reinterpret_cast<void*>(done), kHugePage, MADV_POPULATE_WRITE) != 0)
            return;
        done += kHugePage;
    }
}
