// Writing and reading the data file over generated books of 10k, 100k and 1M
// URL items, beside Boost's text archive on the same book in the same run;
// and what durable writes cost (a book save, settings writes, the backup
// copy) beside plain writes of the same bytes.
//
// Every measurement runs in a child process forked from this lean parent, so
// each is a first run on a fresh heap, and its peak memory is its own: the
// growth of the child's peak resident set over its size just before the
// measured work. The two sides take turns at going first, so that neither
// always meets the machine as the other left it. A write saves a book read
// from its data file, as a user's save does. Reported per size: our time
// (the benchmark's time), Boost's time (its writes end synced to the disk,
// as ours do), the speed-up, both peaks and their ratio, for reads the time
// of a plain read of the file, and for writes the floor: as many bytes
// written to a new file from a small buffer, synced and renamed over the old
// one.

#include "ChildProcess.h"
#include "CrLfBuffers.h"
#include "ScratchDir.h"
#include "common/BoostBookSerialization.h"
#include "core/platform/DurableFile.h"
#include "core/platform/IniFile.h"
#include "core/store/Backup.h"
#include "core/store/DataFile.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <streambuf>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string filePath(const std::string& name)
{
    return ScratchDir().filePath(QString::fromStdString(name)).toStdString();
}

struct Totals
{
    Measure ours;
    Measure boost;
    double plainReadSeconds = 0;

    void add(const Measure& ourRun, const Measure& boostRun)
    {
        ours.seconds += ourRun.seconds;
        ours.peakMiB += ourRun.peakMiB;
        boost.seconds += boostRun.seconds;
        boost.peakMiB += boostRun.peakMiB;
    }

    void report(benchmark::State& state, bool withPlainRead) const
    {
        const double runs = static_cast<double>(state.iterations());
        state.counters["boost_ms"] = 1000 * boost.seconds / runs;
        state.counters["speedup"] = boost.seconds / ours.seconds;
        state.counters["peak_MiB"] = ours.peakMiB / runs;
        state.counters["boost_peak_MiB"] = boost.peakMiB / runs;
        state.counters["peak_ratio"] = ours.peakMiB / boost.peakMiB;
        if (withPlainRead)
            state.counters["plain_read_ms"] = 1000 * plainReadSeconds / runs;
    }
};

// Runs `first` and `second` in this order on even iterations, the other way
// round on odd ones; false when either failed.
template <class First, class Second>
bool inTurns(int iteration, First first, Second second)
{
    return iteration % 2 == 0 ? first() && second() : second() && first();
}

void BM_ReadDataFile(benchmark::State& state)
{
    const std::string path = ScratchBookFile(static_cast<int>(state.range(0)));
    const auto noSetUp = [] {
        return 0;
    };
    Totals totals;
    int iteration = 0;
    for (auto _ : state) {
        Measure ours;
        Measure boost;
        Measure plain;
        const bool done
            = inTurns(
                  iteration++,
                  [&] {
                      return InChild(
                          noSetUp, [&](int) { ReadDataFile(QString::fromStdString(path)).release(); }, ours);
                  },
                  [&] {
                      return InChild(
                          noSetUp,
                          [&](int) {
                              CrLfReadBuffer buffer(path);
                              std::istream stream(&buffer);
                              auto* book = new BoostBook;
                              boost::archive::text_iarchive archive(stream);
                              archive >> *book;
                          },
                          boost);
                  })
            && InChild(
                  noSetUp,
                  [&](int) {
                      std::vector<char> buffer(1 << 18);
                      const int fd = ::open(path.c_str(), O_RDONLY);
                      while (::read(fd, buffer.data(), buffer.size()) > 0) { }
                      ::close(fd);
                  },
                  plain);
        if (!done) {
            state.SkipWithError("a measuring child failed");
            return;
        }
        state.SetIterationTime(ours.seconds);
        totals.add(ours, boost);
        totals.plainReadSeconds += plain.seconds;
    }
    totals.report(state, true);
}

// Boost's side of a write ends as ours does, with the file's bytes on the
// disk: without it Boost's time would leave out the disk's share.
void flushToDisk(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0)
        ::_exit(1);
    ::close(fd);
}

// What no writer of a file this size gets below on this disk, as dd with
// conv=fdatasync measures it, then the old file replaced: one small buffer,
// which stays in the processor's cache, written to a new file beside the old
// one until it is `size` bytes long, synced, renamed over the old one.
void writeSyncedAndRenamed(std::size_t size, const std::string& path)
{
    const std::string temporary = path + ".floor";
    const std::vector<char> buffer(std::size_t(128) << 10, 'x');
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::size_t at = 0; fd >= 0 && at < size; at += buffer.size())
        if (::write(fd, buffer.data(), std::min(buffer.size(), size - at)) < 0)
            ::_exit(1);
    if (fd < 0 || ::fdatasync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
        ::_exit(1);
}

// Each side saves the book it read from the data file, as a user's save
// writes the book the program read at its start.
void BM_WriteDataFile(benchmark::State& state)
{
    const std::string book = ScratchBookFile(static_cast<int>(state.range(0)));
    const std::string path = filePath("written.QVL");
    const auto bookSize = static_cast<std::size_t>(std::filesystem::file_size(book));
    const auto readOurs = [&book] {
        return ReadDataFile(QString::fromStdString(book)).release();
    };
    const auto readBoost = [&book] {
        CrLfReadBuffer buffer(book);
        std::istream stream(&buffer);
        auto* read = new BoostBook;
        boost::archive::text_iarchive archive(stream);
        archive >> *read;
        return read;
    };
    Totals totals;
    double floorSeconds = 0;
    int iteration = 0;
    for (auto _ : state) {
        Measure ours;
        Measure boost;
        Measure floor;
        const bool done
            = inTurns(
                  iteration++,
                  [&] {
                      return InChild(
                          readOurs,
                          [&](URLBOOK_T* read) { WriteDataFile(QString::fromStdString(path), *read); }, ours);
                  },
                  [&] {
                      return InChild(
                          readBoost,
                          [&](BoostBook* read) {
                              {
                                  CrLfWriteBuffer buffer(path);
                                  std::ostream stream(&buffer);
                                  boost::archive::text_oarchive archive(stream);
                                  archive << *static_cast<const BoostBook*>(read);
                              }
                              flushToDisk(path);
                          },
                          boost);
                  })
            && InChild([bookSize] { return bookSize; },
                       [&](std::size_t size) { writeSyncedAndRenamed(size, path); }, floor);
        if (!done) {
            state.SkipWithError("a measuring child failed");
            return;
        }
        state.SetIterationTime(ours.seconds);
        totals.add(ours, boost);
        floorSeconds += floor.seconds;
    }
    totals.report(state, false);
    state.counters["floor_ms"] = 1000 * floorSeconds / static_cast<double>(state.iterations());
}

// The price of durability. Each pair is our write beside a plain write of
// the same bytes, in the same run, each in a fresh process that starts after
// a sync() has left no dirty pages from the run before. The ratios say how
// many times longer ours took: their range over the runs and the ratio of
// the sums.
struct PricePair
{
    double oursSeconds = 0;
    double peerSeconds = 0;
    double lowest = std::numeric_limits<double>::max();
    double highest = 0;

    template <class SetUp, class Ours, class Peer>
    bool measure(SetUp setUp, Ours ours, Peer peer)
    {
        Measure ourRun;
        Measure peerRun;
        ::sync();
        if (!InChild(setUp, ours, ourRun))
            return false;
        ::sync();
        if (!InChild(setUp, peer, peerRun))
            return false;
        oursSeconds += ourRun.seconds;
        peerSeconds += peerRun.seconds;
        lowest = std::min(lowest, ourRun.seconds / peerRun.seconds);
        highest = std::max(highest, ourRun.seconds / peerRun.seconds);
        lastOurs = ourRun.seconds;
        return true;
    }

    void report(benchmark::State& state) const
    {
        const double runs = static_cast<double>(state.iterations());
        state.counters["peer_ms"] = 1000 * peerSeconds / runs;
        state.counters["ratio"] = oursSeconds / peerSeconds;
        state.counters["ratio_min"] = lowest;
        state.counters["ratio_max"] = highest;
    }

    double lastOurs = 0;
};

// The bytes of a file, mapped: no fresh memory is touched to hold them.
std::string_view mappedFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status
    { };
    if (fd < 0 || ::fstat(fd, &status) != 0)
        ::_exit(1);
    const auto size = static_cast<std::size_t>(status.st_size);
    void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (bytes == MAP_FAILED)
        ::_exit(1);
    return {static_cast<const char*>(bytes), size};
}

constexpr std::size_t kSaveChunk = std::size_t(1) << 20;

// Saving the bytes of a book: through DurableFile, as WriteDataFile does,
// beside an unbuffered QSaveFile (whose commit syncs without looking at the
// result). The formatting, the same on both sides, is left out.
void BM_SaveBookBytes(benchmark::State& state)
{
    const std::string book = ScratchBookFile(static_cast<int>(state.range(0)));
    const QString target = QString::fromStdString(filePath("saved.QVL"));
    const auto setUp = [&book] {
        return mappedFile(book);
    };
    PricePair pair;
    for (auto _ : state) {
        const bool done = pair.measure(
            setUp,
            [&](std::string_view bytes) {
                DurableFile file(target, DurableFile::Fallback::WriteInPlace);
                for (std::size_t at = 0; at < bytes.size(); at += kSaveChunk)
                    file.write(bytes.data() + at, std::min(kSaveChunk, bytes.size() - at));
                file.commit();
            },
            [&](std::string_view bytes) {
                QSaveFile file(target);
                bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
                for (std::size_t at = 0; written && at < bytes.size(); at += kSaveChunk) {
                    const auto size = static_cast<qint64>(std::min(kSaveChunk, bytes.size() - at));
                    written = file.write(bytes.data() + at, size) == size;
                }
                if (!written || !file.commit())
                    ::_exit(1);
            });
        if (!done) {
            state.SkipWithError("a measuring child failed");
            return;
        }
        state.SetIterationTime(pair.lastOurs);
    }
    pair.report(state);
}

// A settings file as a few runs leave it.
QString settingsFile()
{
    static const QString path = [] {
        const QString ini = QString::fromStdString(filePath("Quarvel.ini"));
        TIniFile settings(ini);
        settings.WriteString("SETTINGS", "DATAFILE", "/home/user/.local/share/Halvory/Quarvel/Record.QVL");
        for (const char* key : {"HIDESTATUS", "ISHIDE", "ISTOP"})
            settings.WriteBool("SETTINGS", key, false);
        for (const char* key : {"NODE", "MAXIMIZED", "LEFT", "TOP", "WIDTH", "HEIGHT"})
            settings.WriteInteger("FORM", key, 480);
        settings.WriteInteger("FOLDER", "WIDTH", 258);
        for (const char* key : {"TITLE_WIDTH", "ADDRESS_WIDTH", "REMARK_WIDTH"})
            settings.WriteInteger("URLCOLUMN", key, 166);
        settings.WriteString("FONT", "FontName", "DejaVu Sans");
        settings.WriteInteger("FONT", "FontSize", 9);
        settings.WriteInteger("BROWSER", "Count", 3);
        for (const char* key : {"Browser1", "Browser2", "Browser3"})
            settings.WriteString("BROWSER", key, "Firefox,\"/usr/bin/firefox\",Default");
        settings.WriteDate("IMPRINT", "LASTDATE", QDate(2024, 3, 1));
        return ini;
    }();
    return path;
}

// Settings writes, one key or the twelve that end a run: each rewrites the
// whole file through DurableFile, as TIniFile does, beside a buffered
// QSaveFile. Reading and editing the lines, the same on both
// sides, are left out.
void BM_SettingsWrites(benchmark::State& state)
{
    const auto writes = static_cast<int>(state.range(0));
    const QString ini = settingsFile();
    const auto setUp = [&ini] {
        QFile file(ini);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    PricePair pair;
    for (auto _ : state) {
        const bool done = pair.measure(
            setUp,
            [&](const QByteArray& text) {
                for (int i = 0; i < writes; ++i) {
                    DurableFile file(ini, DurableFile::Fallback::WriteInPlace);
                    file.write(text.constData(), static_cast<std::size_t>(text.size()));
                    file.commit();
                }
            },
            [&](const QByteArray& text) {
                for (int i = 0; i < writes; ++i) {
                    QSaveFile file(ini);
                    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
                        ::_exit(1);
                }
            });
        if (!done) {
            state.SkipWithError("a measuring child failed");
            return;
        }
        state.SetIterationTime(pair.lastOurs);
    }
    pair.report(state);
}

// The backup copy at the end of a run, with its settings reads and the
// LASTDATE write: BackupDataFile beside the same steps around a plain
// std::filesystem::copy_file (no sync, the old backup truncated first).
void BM_BackupCopy(benchmark::State& state)
{
    const QString data = QString::fromStdString(ScratchBookFile(static_cast<int>(state.range(0))));
    const QString ini = QString::fromStdString(filePath("backup.ini"));
    const auto setUp = [&ini] {
        TIniFile(ini).WriteDate("IMPRINT", "LASTDATE", QDate::currentDate().addDays(-10));
        return 0;
    };
    PricePair pair;
    for (auto _ : state) {
        const bool done = pair.measure(
            setUp,
            [&](int) {
                TIniFile settings(ini);
                BackupDataFile(settings, data, true);
            },
            [&](int) {
                TIniFile settings(ini);
                const QDate today = QDate::currentDate();
                if (!settings.ValueExists("IMPRINT", "LASTDATE")
                    || today.addDays(-10) < settings.ReadDate("IMPRINT", "LASTDATE", today))
                    ::_exit(1);
                std::error_code ignored;
                std::filesystem::copy_file(QFile::encodeName(data).toStdString(),
                                           QFile::encodeName(BackupFileName(data)).toStdString(),
                                           std::filesystem::copy_options::overwrite_existing, ignored);
                settings.WriteDate("IMPRINT", "LASTDATE", today);
            });
        if (!done) {
            state.SkipWithError("a measuring child failed");
            return;
        }
        state.SetIterationTime(pair.lastOurs);
    }
    pair.report(state);
}

BENCHMARK(BM_ReadDataFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDataFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SaveBookBytes)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsWrites)->Arg(1)->Arg(12)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupCopy)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
