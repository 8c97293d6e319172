// Pages faulted in ahead of a writer: only those it will reach, its bytes left as written.
#include "core/platform/PagesAhead.h"

#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kRegion = 32 * kHugePage;

// An anonymous region on huge pages where the system gives them, its start on
// a huge page's; unmapped at the end.
class Region
{
public:
    Region()
    {
        void* mapped = ::mmap(nullptr, kRegion + kHugePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            qFatal("cannot map the region");
        m_mapped = static_cast<char*>(mapped);
        const auto at = reinterpret_cast<std::uintptr_t>(m_mapped);
        m_begin = m_mapped + (kHugePage - at % kHugePage) % kHugePage;
        ::madvise(m_begin, kRegion, MADV_HUGEPAGE);
    }
    ~Region() { ::munmap(m_mapped, kRegion + kHugePage); }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    char* begin() const { return m_begin; }
    char* end() const { return m_begin + kRegion; }

    // Whether any page of [offset, offset + size) is in memory.
    bool anyResident(std::size_t offset, std::size_t size) const
    {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> resident(size / page);
        if (::mincore(m_begin + offset, size, resident.data()) != 0)
            qFatal("mincore failed");
        return std::any_of(resident.begin(), resident.end(), [](unsigned char flags) { return flags & 1; });
    }

private:
    char* m_mapped;
    char* m_begin;
};

bool systemFaultsInAhead()
{
    const Region probe;
    return ::madvise(probe.begin(), kHugePage, MADV_POPULATE_WRITE) == 0;
}

} // namespace

class TestPagesAhead : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!systemFaultsInAhead())
            QSKIP("this kernel cannot fault pages in ahead (MADV_POPULATE_WRITE)");
    }

    // Pages go in up to what the writer says it will reach, no further than
    // the distance ahead and never into a huge page it reaches only in part.
    void faultsInOnlyWhatTheWriterWillReach_data()
    {
        QTest::addColumn<std::size_t>("frontier"); // from the region's start
        QTest::addColumn<std::size_t>("more");
        QTest::addColumn<std::size_t>("faultedFrom");
        QTest::addColumn<std::size_t>("faultedUpTo");

        const std::size_t none = 0;
        QTest::newRow("the distance ahead") << none << 20 * kHugePage << none << PagesAhead::kAhead;
        QTest::newRow("less to come") << none << 3 * kHugePage << none << 3 * kHugePage;
        QTest::newRow("a huge page reached in part stays out")
            << none << 2 * kHugePage + kHugePage / 2 << none << 2 * kHugePage;
        QTest::newRow("further on") << 10 * kHugePage + 100 << 2 * kHugePage << 11 * kHugePage
                                    << 12 * kHugePage;
        QTest::newRow("the region's end") << 30 * kHugePage << 20 * kHugePage << 30 * kHugePage << kRegion;
    }

    void faultsInOnlyWhatTheWriterWillReach()
    {
        QFETCH(std::size_t, frontier);
        QFETCH(std::size_t, more);
        QFETCH(std::size_t, faultedFrom);
        QFETCH(std::size_t, faultedUpTo);

        const Region region;
        {
            PagesAhead ahead(region.begin(), region.end());
            ahead.Reached(region.begin() + frontier, more);
            QTRY_VERIFY_WITH_TIMEOUT(region.anyResident(faultedUpTo - kHugePage, kHugePage), 10000);
        }
        // Once the thread has ended, nothing lies outside what it was given.
        if (faultedFrom > 0)
            QVERIFY(!region.anyResident(0, faultedFrom));
        if (faultedUpTo < kRegion)
            QVERIFY(!region.anyResident(faultedUpTo, kRegion - faultedUpTo));
    }

    // A writer that has gone on in memory outside the region promises
    // nothing more in it: what it says there is passed over.
    void passesOverAWriterGoneElsewhere_data()
    {
        QTest::addColumn<qint64>("frontier"); // from the region's start

        QTest::newRow("below") << -2 * qint64(kHugePage);
        QTest::newRow("above") << qint64(kRegion + kHugePage);
    }

    void passesOverAWriterGoneElsewhere()
    {
        QFETCH(qint64, frontier);

        const Region region;
        {
            PagesAhead ahead(region.begin(), region.end());
            // An address only: nothing is written there.
            const std::uintptr_t at
                = reinterpret_cast<std::uintptr_t>(region.begin()) + std::uintptr_t(frontier);
            ahead.Reached(reinterpret_cast<const char*>(at), 20 * kHugePage);
            // Then a promise of the first huge page, to see what the thread did.
            ahead.Reached(region.begin(), kHugePage);
            QTRY_VERIFY_WITH_TIMEOUT(region.anyResident(0, kHugePage), 10000);
        }
        QVERIFY(!region.anyResident(kHugePage, kRegion - kHugePage));
    }

    // The writer fills the region while pages are faulted in ahead of it:
    // every byte stays as it wrote it.
    void leavesTheWritersBytes()
    {
        const Region region;
        {
            PagesAhead ahead(region.begin(), region.end());
            for (std::size_t at = 0; at < kRegion; at += 4096) {
                std::memset(region.begin() + at, static_cast<int>(at / 4096 % 251) + 1, 4096);
                ahead.Reached(region.begin() + at + 4096, kRegion - at - 4096);
            }
        }
        for (std::size_t at = 0; at < kRegion; at += 4096) {
            const char expected = static_cast<char>(at / 4096 % 251 + 1);
            const char* page = region.begin() + at;
            QVERIFY2(std::all_of(page, page + 4096, [&](char byte) { return byte == expected; }),
                     qPrintable(QStringLiteral("page at %1").arg(at)));
        }
    }
};

QTEST_GUILESS_MAIN(TestPagesAhead)
#include "tst_pagesahead.moc"
