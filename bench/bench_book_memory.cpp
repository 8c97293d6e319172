// A sketch for deciding how the book should hold its texts: the present
// reader (records and texts in the book's blocks, store/BookBlocks.h; before
// it, one allocation per record and per string) against leaner sketches,
// each reading the same data file of 10k, 100k or 1M items in a fresh
// process, with Boost's text archive as the peer:
// - blocks: records and texts copied into large blocks (an arena), read
//   through a mapping of the file that goes when the book is read;
// - file image: the file read whole into one private buffer, its CR LF joined
//   in place, and records pointing into it;
// - mapping: the file mapped read-only and records pointing into the mapping,
//   only texts holding a line break copied.
// Reported: time, peak and memory still held after the read (resident growth),
// each against the present reader. The sketch reader checks nothing that the
// real one checks: it measures the cost of the representation alone.

#include "ChildProcess.h"
#include "CrLfBuffers.h"
#include "ScratchDir.h"
#include "common/BookGenerator.h"
#include "common/BoostBookSerialization.h"
#include "core/store/DataFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <boost/archive/text_iarchive.hpp>
#include <map>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>

namespace {

// Memory handed out from blocks of 4 MiB, freed only all together.
class Arena
{
public:
    void* allocate(size_t size, size_t alignment)
    {
        m_used = (m_used + alignment - 1) & ~(alignment - 1);
        if (m_blocks.empty() || m_used + size > kBlockSize) {
            m_blocks.emplace_back(new char[std::max(size, kBlockSize)]);
            m_used = 0;
        }
        void* at = m_blocks.back().get() + m_used;
        m_used += size;
        return at;
    }

    template <class T>
    T* make()
    {
        return new (allocate(sizeof(T), alignof(T))) T();
    }

    std::string_view copy(std::string_view text)
    {
        char* at = static_cast<char*>(allocate(text.size(), 1));
        std::memcpy(at, text.data(), text.size());
        return {at, text.size()};
    }

private:
    static constexpr size_t kBlockSize = size_t(4) << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0;
};

struct LeanItem
{
    std::string_view strTitle;
    std::string_view strAddress;
    std::string_view strRemark;
};

struct LeanFolder
{
    std::string_view strName;
    std::vector<LeanFolder*> lstFolders;
    std::vector<LeanItem*> lstItems;
};

// How a parsed text becomes a record's text.
enum class Texts
{
    CopiedToArena, // from a mapping that goes away, CR LF joined
    InPlace, // the buffer stays and has no CR LF left
    InMapping // the mapping stays and still has its CR LF pairs
};

// The book's archive over text in memory, records in the arena.
class LeanParser
{
public:
    LeanParser(std::string_view text, Texts texts, Arena& arena)
        : m_text(text)
        , m_texts(texts)
        , m_arena(arena)
    { }

    std::vector<LeanFolder*> Parse()
    {
        Text(); // signature
        Number(); // library version
        BeginObject(0, false);
        Text(); // password digest
        std::vector<LeanFolder*> roots;
        ReadFolders(roots);
        return roots;
    }

private:
    std::uint64_t Number()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\r' || m_text[m_at] == '\n'))
            ++m_at;
        std::uint64_t value = 0;
        bool negative = m_at < m_text.size() && m_text[m_at] == '-';
        m_at += negative ? 1 : 0;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
            value = value * 10 + static_cast<unsigned>(m_text[m_at++] - '0');
        return negative ? static_cast<std::uint64_t>(-1) : value;
    }

    std::string_view Text()
    {
        const std::uint64_t size = Number();
        ++m_at; // the separator
        const std::string_view raw = m_text.substr(m_at, size);
        if (m_texts != Texts::InPlace && raw.find('\r') != std::string_view::npos)
            return JoinedText(size);
        m_at += size;
        return m_texts == Texts::CopiedToArena ? m_arena.copy(raw) : raw;
    }

    // A text of the mapping holding CR LF pairs: copied with them joined.
    std::string_view JoinedText(std::uint64_t size)
    {
        std::string joined;
        while (joined.size() < size) {
            const bool pair = m_text[m_at] == '\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n';
            joined += pair ? '\n' : m_text[m_at];
            m_at += pair ? 2 : 1;
        }
        return m_arena.copy(joined);
    }

    // The class information stands at the first object of a class only;
    // objects of a tracked class carry an id.
    void BeginObject(int kind, bool isListEntry)
    {
        if (isListEntry)
            Number(); // class id
        if (!m_seen[kind]) {
            m_seen[kind] = true;
            m_tracked[kind] = Number() == 1;
            Number(); // class version
        }
        if (m_tracked[kind])
            Number();
    }

    void ReadFolders(std::vector<LeanFolder*>& list)
    {
        BeginObject(1, false);
        const std::uint64_t count = Number();
        Number(); // item version
        list.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            LeanFolder* folder = m_arena.make<LeanFolder>();
            list.push_back(folder);
            BeginObject(2, true);
            folder->strName = Text();
            ReadFolders(folder->lstFolders);
            ReadItems(folder->lstItems);
        }
    }

    void ReadItems(std::vector<LeanItem*>& list)
    {
        BeginObject(3, false);
        const std::uint64_t count = Number();
        Number(); // item version
        list.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            LeanItem* item = m_arena.make<LeanItem>();
            list.push_back(item);
            BeginObject(4, true);
            item->strTitle = Text();
            item->strAddress = Text();
            item->strRemark = Text();
        }
    }

    std::string_view m_text;
    size_t m_at = 0;
    Texts m_texts;
    Arena& m_arena;
    bool m_seen[5] = {};
    bool m_tracked[5] = {};
};

std::string fileBytes(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat info
    { };
    ::fstat(fd, &info);
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

// The file mapped read-only, and its size.
std::pair<const char*, size_t> mapFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat info
    { };
    ::fstat(fd, &info);
    const auto size = static_cast<size_t>(info.st_size);
    const void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    return {static_cast<const char*>(mapped), size};
}

// Turns every CR LF pair into LF, in place.
void joinLineBreaks(std::string& bytes)
{
    size_t out = 0;
    for (size_t in = 0; in < bytes.size(); ++in) {
        if (bytes[in] == '\r' && in + 1 < bytes.size() && bytes[in + 1] == '\n')
            continue;
        bytes[out++] = bytes[in];
    }
    bytes.resize(out);
}

std::uint64_t countItems(const std::vector<LeanFolder*>& folders)
{
    std::uint64_t count = 0;
    for (const LeanFolder* folder : folders)
        count += folder->lstItems.size() + countItems(folder->lstFolders);
    return count;
}

enum Design
{
    Present,
    Blocks,
    FileImage,
    Mapping,
    BoostArchive
};

// The sketch's books must hold every item.
void checkItems(const std::vector<LeanFolder*>& roots, int items)
{
    if (countItems(roots) != static_cast<std::uint64_t>(items))
        ::_exit(1);
}

// Reads the file as `design` holds a book, keeping the book; answers the
// resident growth that stays.
std::uint64_t readAs(Design design, const std::string& path, int items)
{
    const long before = StatusKiB("self", "VmRSS:");
    switch (design) {
    case Present:
        ReadDataFile(QString::fromStdString(path)).release();
        break;
    case Blocks: {
        const auto [mapped, size] = mapFile(path);
        checkItems(LeanParser({mapped, size}, Texts::CopiedToArena, *new Arena).Parse(), items);
        ::munmap(const_cast<char*>(mapped), size);
        break;
    }
    case FileImage: {
        auto* bytes = new std::string(fileBytes(path));
        joinLineBreaks(*bytes);
        checkItems(LeanParser(*bytes, Texts::InPlace, *new Arena).Parse(), items);
        break;
    }
    case Mapping: {
        const auto [mapped, size] = mapFile(path);
        checkItems(LeanParser({mapped, size}, Texts::InMapping, *new Arena).Parse(), items);
        break;
    }
    case BoostArchive: {
        CrLfReadBuffer buffer(path);
        std::istream stream(&buffer);
        boost::archive::text_iarchive archive(stream);
        archive >> *new BoostBook;
        break;
    }
    }
    return static_cast<std::uint64_t>(std::max(0L, StatusKiB("self", "VmRSS:") - before));
}

void BM_ReadBook(benchmark::State& state)
{
    const auto design = static_cast<Design>(state.range(0));
    const int items = static_cast<int>(state.range(1));
    const std::string path = ScratchBookFile(items);
    const auto noSetUp = [] {
        return 0;
    };
    Measure total;
    Measure present;
    double heldKiB = 0;
    for (auto _ : state) {
        Measure run;
        Measure presentRun;
        if (!InChild(
                noSetUp, [&](int) { return readAs(design, path, items); }, run)
            || !InChild(
                noSetUp, [&](int) { return readAs(Present, path, items); }, presentRun)) {
            state.SkipWithError("a measuring child failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        total.seconds += run.seconds;
        total.peakMiB += run.peakMiB;
        heldKiB += static_cast<double>(run.check);
        present.seconds += presentRun.seconds;
        present.peakMiB += presentRun.peakMiB;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["peak_MiB"] = total.peakMiB / runs;
    state.counters["held_MiB"] = heldKiB / 1024 / runs;
    state.counters["x_present_speed"] = present.seconds / total.seconds;
    state.counters["x_present_peak"] = total.peakMiB / present.peakMiB;
}
BENCHMARK(BM_ReadBook)
    ->ArgsProduct({{Present, Blocks, FileImage, Mapping, BoostArchive}, {10000, 100000, 1000000}})
    ->ArgNames({"design", "items"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
