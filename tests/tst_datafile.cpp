#include "common/BookCompare.h"
#include "common/BookGenerator.h"
#include "common/DiskFaults.h"
#include "core/store/DataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <new>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Every allocation through operator new is measured, so a test can show what
// reading a small file costs at most.
namespace {
std::atomic<std::size_t> g_allocatedBytes {0};
std::atomic<std::size_t> g_largestAllocation {0};

void resetAllocationCounters()
{
    g_allocatedBytes = 0;
    g_largestAllocation = 0;
}
} // namespace

void* operator new(std::size_t size)
{
    g_allocatedBytes += size;
    std::size_t largest = g_largestAllocation;
    while (size > largest && !g_largestAllocation.compare_exchange_weak(largest, size)) { }
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using BookMaker = std::function<URLBOOK_T*()>;

URLITEM_T* item(std::string title, std::string address, std::string remark = {})
{
    return new URLITEM_T {std::move(title), std::move(address), std::move(remark)};
}

URLFOLDER_T* folder(std::string name, URLFOLDER_LIST folders, URLITEM_LIST items = {})
{
    return new URLFOLDER_T {std::move(name), std::move(folders), std::move(items)};
}

URLBOOK_T* book(std::string digest, URLFOLDER_LIST roots = {})
{
    return new URLBOOK_T {{}, std::move(digest), std::move(roots)};
}

// One root folder "Links" holding one item "Home" at "index.htm".
URLBOOK_T* linksBook(std::string folderName = "Links", std::string remark = {})
{
    return book({}, {folder(std::move(folderName), {}, {item("Home", "index.htm", std::move(remark))})});
}

const QByteArray kLinksText = "22 serialization::archive 5 0 0 0  0 0 1 0 2 1 0\r\n"
                              "0 5 Links 0 0 0 0 1 0 4 1 0\r\n"
                              "1 4 Home 9 index.htm 0 ";

// The "Links" book up to its remark, which each case appends.
const QByteArray kLinksUpToRemark = "22 serialization::archive 5 0 0 0  0 0 1 0 2 1 0\r\n"
                                    "0 5 Links 0 0 0 0 1 0 4 1 0\r\n"
                                    "1 4 Home 9 index.htm ";

const QByteArray kDeeperText = "22 serialization::archive 5 0 0 0  0 0 2 0 2 1 0\r\n"
                               "0 1 A 1 0 2\r\n"
                               "1 1 B 0 0 0 0 1 0 4 1 0\r\n"
                               "2 1 X 5 x.htm 0  0 0 2\r\n"
                               "3 1 C 0 0 0 0";

const QByteArray kEmptyText = "22 serialization::archive 5 0 0 0  0 0 0 0";

URLBOOK_T* deeperBook()
{
    return book({}, {folder("A", {folder("B", {}, {item("X", "x.htm")})}), folder("C", {})});
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The error text of reading `bytes`, or "no error".
QByteArray readError(const QByteArray& bytes)
{
    try {
        ReadDataFileBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const DataFileError& error) {
        return error.what();
    }
    return "no error";
}

std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

Q_DECLARE_METATYPE(BookMaker)

class TestDataFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString& name = QStringLiteral("Record.QVL")) const { return m_dir.filePath(name); }

    // Books and the exact bytes that hold them.
    static void examples_data()
    {
        QTest::addColumn<BookMaker>("makeBook");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("book") << BookMaker([] { return linksBook(); }) << kLinksText;
        QTest::newRow("deeper book") << BookMaker(deeperBook) << kDeeperText;
        QTest::newRow("empty book") << BookMaker([] { return book({}); }) << kEmptyText;
        QTest::newRow("password digest")
            << BookMaker([] { return book("0123456789abcdef0123456789abcdef"); })
            << QByteArray("22 serialization::archive 5 0 0 32 0123456789abcdef0123456789abcdef 0 0 0 0");
        QTest::newRow("name with blanks") << BookMaker([] { return linksBook("My Links"); })
                                          << QByteArray("22 serialization::archive 5 0 0 0  0 0 1 0 2 1 0\r\n"
                                                        "0 8 My Links 0 0 0 0 1 0 4 1 0\r\n"
                                                        "1 4 Home 9 index.htm 0 ");
        QTest::newRow("remark with CR LF")
            << BookMaker([] { return linksBook("Links", "x\r\ny"); }) << kLinksUpToRemark + "4 x\r\r\ny";
        QTest::newRow("remark with a lone LF")
            << BookMaker([] { return linksBook("Links", "x\ny"); }) << kLinksUpToRemark + "3 x\r\ny";
        QTest::newRow("remark with a lone CR")
            << BookMaker([] { return linksBook("Links", "x\ry"); }) << kLinksUpToRemark + "3 x\ry";
        QTest::newRow("remark ending in CR")
            << BookMaker([] { return linksBook("Links", "x\r"); }) << kLinksUpToRemark + "2 x\r";
        QTest::newRow("remark of line breaks only")
            << BookMaker([] { return linksBook("Links", "\n\r\n\r"); })
            << kLinksUpToRemark + "4 \r\n\r\r\n\r";
        QTest::newRow("non-ASCII bytes") << BookMaker([] { return linksBook("Caf\xe9", "\xff\x80"); })
                                         << QByteArray("22 serialization::archive 5 0 0 0  0 0 1 0 2 1 0\r\n"
                                                       "0 4 Caf\xe9 0 0 0 0 1 0 4 1 0\r\n"
                                                       "1 4 Home 9 index.htm 2 \xff\x80");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Going past the file size limit must fail the write, not end the program.
        std::signal(SIGXFSZ, SIG_IGN);
    }

    void writesExactBytes_data() { examples_data(); }

    void writesExactBytes()
    {
        QFETCH(BookMaker, makeBook);
        QFETCH(QByteArray, bytes);
        const BookPtr source(makeBook());
        // A longer file at the path must be replaced, not overwritten in part.
        writeAll(path(), QByteArray(4096, 'z'));
        WriteDataFile(path(), *source);
        QCOMPARE(readAll(path()), bytes);
    }

    void readsExactBytes_data() { examples_data(); }

    void readsExactBytes()
    {
        QFETCH(BookMaker, makeBook);
        QFETCH(QByteArray, bytes);
        const BookPtr expected(makeBook());
        writeAll(path(), bytes);
        BookPtr read;
        QVERIFY_THROWS_NO_EXCEPTION(read = ReadDataFile(path()));
        QCOMPARE(FirstDifference(*expected, *read), std::string());

        // Wherever the pieces of the input end, even between CR and LF, the
        // book read is the same.
        for (std::size_t piece : {1, 2, 3, 5, 8}) {
            BookPtr pieced;
            QVERIFY_THROWS_NO_EXCEPTION(pieced = ReadDataFileBytes(view(bytes), piece));
            QCOMPARE(FirstDifference(*expected, *pieced), std::string());
        }
    }

    // Forms our writer never produces but other writers of the format may.
    void readsOtherForms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("library version 3: no item versions")
            << QByteArray("22 serialization::archive 3 0 0 0  0 0 1 2 1 0\r\n"
                          "0 5 Links 0 0 0 1 4 1 0\r\n"
                          "1 4 Home 9 index.htm 0 ");
        QTest::newRow("library version 4")
            << QByteArray("22 serialization::archive 4 0 0 0  0 0 1 0 2 1 0\r\n"
                          "0 5 Links 0 0 0 0 1 0 4 1 0\r\n"
                          "1 4 Home 9 index.htm 0 ");
        QTest::newRow("line breaks as LF") << QByteArray("22 serialization::archive 5 0 0 0  0 0 1 0 2 1 0\n"
                                                         "0 5 Links 0 0 0 0 1 0 4 1 0\n"
                                                         "1 4 Home 9 index.htm 0 ");
        QTest::newRow("runs of white space before numbers")
            << QByteArray("22 serialization::archive\t5 0\r\n\r\n0 0  0\v0 1 0 2 1 0\r\n"
                          "0 5 Links\f0 0  0 0 1 0 4 1 0\r\n"
                          "1 4 Home 9 index.htm 0 ");
        QTest::newRow("string separator of another byte")
            << QByteArray("22 serialization::archive 5 0 0 0  0 0 1 0 2 1 0\r\n"
                          "0 5xLinks 0 0 0 0 1 0 4 1 0\r\n"
                          "1 4\nHome 9 index.htm 0\r");
        QTest::newRow("book class tracked: the book takes object id 0")
            << QByteArray("22 serialization::archive 5 1 0\r\n"
                          "0 0  0 0 1 0 2 1 0\r\n"
                          "1 5 Links 0 0 0 0 1 0 4 1 0\r\n"
                          "2 4 Home 9 index.htm 0 ");
        QTest::newRow("folder class untracked: folders take no object id")
            << QByteArray("22 serialization::archive 5 0 0 0  0 0 1 0 2 0 0 5 Links 0 0 0 0 1 0 4 1 0\r\n"
                          "0 4 Home 9 index.htm 0 ");
    }

    void readsOtherForms()
    {
        QFETCH(QByteArray, bytes);
        const BookPtr expected(linksBook());
        BookPtr read;
        QVERIFY_THROWS_NO_EXCEPTION(read = ReadDataFileBytes(view(bytes)));
        QCOMPARE(FirstDifference(*expected, *read), std::string());
    }

    void refusesDamagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("error");
        const QByteArray invalidSignature = "invalid signature";
        const QByteArray streamError = "stream error";
        const QByteArray withFolders = "22 serialization::archive 5 0 0 0  0 0 1 0 ";
        const QByteArray withItems = withFolders + "2 1 0\r\n0 5 Links 0 0 0 0 1 0 ";

        QTest::newRow("empty file") << QByteArray() << invalidSignature;
        QTest::newRow("other text") << QByteArray("<!DOCTYPE NETSCAPE-Bookmark-file-1>") << invalidSignature;
        QTest::newRow("signature misspelt")
            << QByteArray("22 serialization::archivE 5 0 0 0  0 0 0 0") << invalidSignature;
        QTest::newRow("signature one byte short")
            << QByteArray("21 serialization::archiv 5 0 0 0  0 0 0 0") << invalidSignature;
        QTest::newRow("signature cut short") << QByteArray("22 serialization") << invalidSignature;
        QTest::newRow("signature of huge length")
            << QByteArray("9223372036854775807 serialization::archive") << invalidSignature;

        QTest::newRow("library version 6")
            << QByteArray("22 serialization::archive 6 0 0 0  0 0 0 0") << QByteArray("unsupported version");
        QTest::newRow("library version of Boost 1.74")
            << QByteArray("22 serialization::archive 18 0 0 0  0 0 0 0") << QByteArray("unsupported version");

        const QByteArray classVersion = "unsupported class version";
        QTest::newRow("book class version 1")
            << QByteArray("22 serialization::archive 5 0 1 0  0 0 0 0") << classVersion;
        QTest::newRow("folder list class version 1")
            << QByteArray("22 serialization::archive 5 0 0 0  0 1 0 0") << classVersion;
        QTest::newRow("folder class version 1") << withFolders + "2 1 1\r\n0 1 A 0 0 0 0 0 0" << classVersion;
        QTest::newRow("item class version 7")
            << withItems + "4 1 7\r\n1 4 Home 9 index.htm 0 " << classVersion;

        QTest::newRow("library version missing") << QByteArray("22 serialization::archive ") << streamError;
        QTest::newRow("letter where a number is due")
            << QByteArray("22 serialization::archive 5 0 0 0  0 0 x") << streamError;
        QTest::newRow("plus sign") << QByteArray("22 serialization::archive 5 0 0 0  0 0 +0 0")
                                   << streamError;
        QTest::newRow("negative count")
            << QByteArray("22 serialization::archive 5 0 0 0  0 0 -1 0") << streamError;
        QTest::newRow("count beyond 64 bits")
            << QByteArray("22 serialization::archive 5 0 0 0  0 0 99999999999999999999 0") << streamError;
        QTest::newRow("negative string length")
            << QByteArray("22 serialization::archive 5 0 0 -1  0 0 0 0") << streamError;
        QTest::newRow("string longer than the file")
            << QByteArray("22 serialization::archive 5 0 0 40 abc") << streamError;
        QTest::newRow("tracking flag 2")
            << QByteArray("22 serialization::archive 5 2 0  0 0 0 0") << streamError;

        QTest::newRow("null root folder") << withFolders + "-1" << streamError;
        QTest::newRow("null item") << withItems + "-1" << streamError;
        QTest::newRow("class id never seen and out of sequence")
            << withFolders + "3 1 0\r\n0 1 A 0 0 0 0 0 0" << streamError;
        QTest::newRow("item class where a folder is due")
            << withFolders + "4 1 0\r\n0 4 Home 9 index.htm 0 " << streamError;
        QTest::newRow("object id refers back to a folder read")
            << QByteArray(kDeeperText).replace("\r\n3 1 C", "\r\n0 1 C") << streamError;
        QTest::newRow("object id skips one")
            << QByteArray(kDeeperText).replace("\r\n3 1 C", "\r\n4 1 C") << streamError;
        QTest::newRow("item id refers back") << withItems + "4 1 0\r\n0 4 Home 9 index.htm 0 " << streamError;
        QTest::newRow("object id beyond 64 bits")
            << withFolders + "2 1 0\r\n99999999999999999999 1 A 0 0 0 0 0 0" << streamError;

        QTest::newRow("trailing number") << kDeeperText + " 0" << streamError;
        QTest::newRow("trailing letter after a line break") << kEmptyText + "\r\nx" << streamError;
        QTest::newRow("trailing NUL after blanks") << kLinksText + QByteArray("  \0", 3) << streamError;
    }

    // An editor may add a final line break or blanks after the book.
    void acceptsWhiteSpaceAfterTheBook_data()
    {
        QTest::addColumn<BookMaker>("makeBook");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << BookMaker([] { return book({}); }) << kEmptyText + "\r\n";
        QTest::newRow("LF") << BookMaker([] { return book({}); }) << kEmptyText + "\n";
        QTest::newRow("blanks after an empty remark")
            << BookMaker([] { return linksBook(); }) << kLinksText + "   ";
        QTest::newRow("blanks, tabs and line breaks")
            << BookMaker(deeperBook) << kDeeperText + " \t\r\n\r\n  \r\n";
        QTest::newRow("lone CR") << BookMaker(deeperBook) << kDeeperText + "\r";
    }

    void acceptsWhiteSpaceAfterTheBook()
    {
        QFETCH(BookMaker, makeBook);
        QFETCH(QByteArray, bytes);
        const BookPtr expected(makeBook());
        writeAll(path(), bytes);
        BookPtr read;
        QVERIFY_THROWS_NO_EXCEPTION(read = ReadDataFile(path()));
        QCOMPARE(FirstDifference(*expected, *read), std::string());
    }

    void refusesDamagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, error);
        writeAll(path(), bytes);
        try {
            ReadDataFile(path());
            QFAIL("a book was read");
        } catch (const DataFileError& caught) {
            QCOMPARE(QByteArray(caught.what()), error);
        }
    }

    void refusesEveryTruncation_data() { examples_data(); }

    void refusesEveryTruncation()
    {
        QFETCH(QByteArray, bytes);
        const qsizetype signatureEnd = QByteArray("22 serialization::archive").size();
        for (qsizetype size = 0; size < bytes.size(); ++size) {
            const QByteArray expected = size < signatureEnd ? "invalid signature" : "stream error";
            QCOMPARE(readError(bytes.left(size)), expected);
        }
    }

    // A file that cannot be opened, or is none, is refused saying why.
    void refusesMissingFoldersAndDevices_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("missing") << path("missing.QVL")
                                 << QByteArray("stream error: No such file or directory");
        QTest::newRow("folder") << path("folder") << QByteArray("stream error: Is a directory");
        QTest::newRow("device") << QStringLiteral("/dev/zero")
                                << QByteArray("stream error: Not a regular file");
        QTest::newRow("another user's") << path() << QByteArray("stream error: Permission denied");
    }

    void refusesMissingFoldersAndDevices()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, error);
        QVERIFY(QDir(m_dir.path()).mkpath("folder"));
        WriteDataFile(path(), *BookPtr(GenerateBook(10, 2)));
        std::optional<faults::FileOfAnotherUser> foreign;
        if (name == path()) {
            foreign.emplace(m_dir.path(), name);
            if (!foreign->IsActive())
                QSKIP("the file could not be given to another user");
        }
        QByteArray caught = "no error";
        try {
            ReadDataFile(name);
        } catch (const DataFileError& e) {
            caught = e.what();
        }
        QCOMPARE(caught, error);
    }

    // A disk that fails while the file is read fails the read: no book, and
    // none cut short where the error came.
    void refusesAFileThatCannotBeRead()
    {
        if (!faults::InjectedFault::Available())
            QSKIP(faults::InjectedFault::kUnavailable);
        const BookPtr source(GenerateBook(2000, 4));
        WriteDataFile(path(), *source);
        QByteArray error = "no error";
        try {
            const faults::InjectedFault fault(QFile::encodeName(path()), "read");
            ReadDataFile(path());
        } catch (const DataFileError& caught) {
            error = caught.what();
        }
        QCOMPARE(error, QByteArray("stream error: Input/output error"));
    }

    // A pipe is refused at once: opening it must not wait for a writer.
    void refusesAPipeWithoutWaitingForAWriter()
    {
        const QString pipe = path(QStringLiteral("pipe.QVL"));
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        auto reading = std::async(std::launch::async, [&pipe] {
            try {
                ReadDataFile(pipe);
            } catch (const DataFileError& error) {
                return QByteArray(error.what());
            }
            return QByteArray("no error");
        });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked open go on before failing.
            ::close(::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK));
            reading.wait();
            QFAIL("opening the pipe waited for a writer");
        }
        QCOMPARE(reading.get(), QByteArray("stream error: Not a regular file"));
    }

    // A count or length in a tiny file costs no more than the read buffer.
    void distrustsCountsAndLengths_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("root folder count 2^31")
            << QByteArray("22 serialization::archive 5 0 0 0  0 0 2147483648 0 2 1 0\r\n0 1 A 0 0 0 0 0 0");
        QTest::newRow("item count 2^62") << QByteArray("22 serialization::archive 5 0 0 0  0 0 1 0 2 1 0\r\n"
                                                       "0 1 A 0 0 0 0 4611686018427387904 0 4 1 0\r\n1 0 ");
        QTest::newRow("digest length 2^31")
            << QByteArray("22 serialization::archive 5 0 0 2147483648 abcdef");
        QTest::newRow("remark length 2^62") << kLinksUpToRemark + "4611686018427387904 x";
    }

    void distrustsCountsAndLengths()
    {
        QFETCH(QByteArray, bytes);
        writeAll(path(), bytes);
        resetAllocationCounters();
        QVERIFY_THROWS_EXCEPTION(DataFileError, ReadDataFile(path()));
        QVERIFY2(g_largestAllocation <= 512 * 1024, QByteArray::number(qulonglong(g_largestAllocation)));
        QVERIFY2(g_allocatedBytes <= 1024 * 1024, QByteArray::number(qulonglong(g_allocatedBytes)));
    }

    void roundTripsGeneratedBook_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("4000 items with a digest") << 4000 << 1u;
        QTest::newRow("6000 items without a digest") << 6000 << 2u;
        QTest::newRow("30000 items, a book past its first huge pages") << 30000 << 3u;
        // Large enough to be synced while it is written.
        QTest::newRow("100000 items") << 100000 << 4u;
        // Large enough to have its pages faulted in ahead while it is read.
        QTest::newRow("250000 items") << 250000 << 5u;
    }

    void roundTripsGeneratedBook()
    {
        QFETCH(int, items);
        QFETCH(unsigned, seed);
        const BookPtr source(GenerateBook(items, seed));
        WriteDataFile(path(), *source);
        BookPtr read;
        QVERIFY_THROWS_NO_EXCEPTION(read = ReadDataFile(path()));
        QCOMPARE(FirstDifference(*source, *read), std::string());
        // The lists read lie in the book's blocks, as its records do.
        QVERIFY(BookBlocks::Holds(read->lstFolders.data()));
        QVERIFY(BookBlocks::Holds(read->lstFolders.back()->lstItems.data()));
        WriteDataFile(path("again.QVL"), *read);
        QCOMPARE(readAll(path("again.QVL")), readAll(path()));
    }

    void roundTripsVeryDeepBook()
    {
        constexpr int kDepth = 100000;
        const BookPtr source(book({}, {folder("0", {})}));
        URLFOLDER_T* deepest = source->lstFolders.front();
        for (int level = 1; level < kDepth; ++level) {
            deepest->lstFolders.push_back(folder(std::to_string(level), {}));
            deepest = deepest->lstFolders.front();
        }
        deepest->lstItems.push_back(item("bottom", "deep.htm", "at the end"));

        WriteDataFile(path(), *source);
        BookPtr read;
        QVERIFY_THROWS_NO_EXCEPTION(read = ReadDataFile(path()));
        QCOMPARE(FirstDifference(*source, *read), std::string());
    }

    // A failed write raises the writer's error with the reason and leaves the
    // old file whole, with no temporary file beside it.
    // A book of `items` is written; the injected ways fail the first `times`
    // calls of their kind.
    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("times");
        const QByteArray eio("Input/output error");
        const int all = faults::InjectedFault::kEvery;
        QTest::newRow("folder does not exist")
            << "missing folder" << QByteArray("No such file or directory") << 5000 << all;
        QTest::newRow("path names a folder") << "folder" << QByteArray("Is a directory") << 5000 << all;
        QTest::newRow("file size limit reached while writing")
            << "size limit" << QByteArray("File too large") << 5000 << all;
        QTest::newRow("disk full") << "disk full" << QByteArray("No space left on device") << 5000 << all;
        QTest::newRow("write fails") << "write" << eio << 5000 << all;
        QTest::newRow("sync fails") << "fdatasync" << eio << 5000 << all;
        // A large file is synced while it is written: the one failed sync
        // fails the write though the final sync succeeds.
        QTest::newRow("sync while writing fails once") << "fdatasync" << eio << 100000 << 1;
        QTest::newRow("close fails") << "close" << eio << 5000 << all;
    }

    void failedWriteKeepsOldFile()
    {
        QFETCH(QString, way);
        QFETCH(QByteArray, reason);
        QFETCH(int, items);
        QFETCH(int, times);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        faults::SmallDisk disk(256);
        const bool diskFull = way == "disk full";
        const bool injected = way == "write" || way == "fdatasync" || way == "close";
        if (diskFull && !disk.IsMounted())
            QSKIP(qPrintable(disk.Reason()));
        if (injected && !faults::InjectedFault::Available())
            QSKIP(faults::InjectedFault::kUnavailable);
        const QString folder = diskFull ? disk.Path() : dir.path();
        QString target = folder + QStringLiteral("/Record.QVL");
        writeAll(target, kDeeperText);
        const BookPtr source(GenerateBook(items, 3));

        struct rlimit oldLimit
        { };
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        std::optional<faults::InjectedFault> fault;
        if (way == "missing folder") {
            target = folder + QStringLiteral("/missing/Record.QVL");
        } else if (way == "folder") {
            QVERIFY(QDir(folder).mkdir("sub"));
            target = folder + QStringLiteral("/sub");
        } else if (way == "size limit") {
            struct rlimit limit = oldLimit;
            limit.rlim_cur = 64 * 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        } else if (diskFull) {
            QVERIFY(disk.Fill());
        } else {
            fault.emplace(folder.toUtf8() + "/*", way.toUtf8(), times);
        }

        QByteArray error = "no error";
        try {
            WriteDataFile(target, *source);
        } catch (const DataFileError& caught) {
            error = caught.what();
        }
        fault.reset();
        setrlimit(RLIMIT_FSIZE, &oldLimit);

        QCOMPARE(error, "stream error: " + reason);
        QCOMPARE(readAll(folder + QStringLiteral("/Record.QVL")), kDeeperText);
        QStringList expectedEntries {"Record.QVL"};
        if (way == "folder")
            expectedEntries.append("sub");
        if (diskFull)
            expectedEntries.prepend("filler");
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 expectedEntries);
        if (way == "folder")
            QVERIFY(QDir(target).isEmpty());
    }

    // A folder that refuses new files while the data file itself may be
    // written: the book is written in place instead of not at all.
    void writesInPlaceInAFolderClosedToNewFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath("Record.QVL");
        writeAll(target, QByteArray(4096, 'z'));
        const BookPtr source(linksBook());
        {
            const faults::FolderClosedToNewFiles closed(dir.path(), target);
            if (!closed.IsActive())
                QSKIP("the folder could not be closed to new files");
            QVERIFY_THROWS_NO_EXCEPTION(WriteDataFile(target, *source));
        }
        QCOMPARE(readAll(target), kLinksText);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList {"Record.QVL"});
    }
};

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
