// The book's texts and blocks: what a text holds, who owns its bytes, and records made in blocks.
#include "core/store/BookBlocks.h"
#include "core/store/BookModel.h"

#include <QTest>

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// A page mapped as high as user space reaches: the top of 48 bits where the
// system hands such addresses out (aarch64), else the top of 47 (x86-64).
// Null when neither is free.
char* highestPage(std::size_t size)
{
    for (const int bits : {48, 47}) {
        for (std::uintptr_t below = size; below <= (std::uintptr_t(64) << 20); below *= 2) {
            const std::uintptr_t wanted = (std::uintptr_t(1) << bits) - below;
            void* page = ::mmap(reinterpret_cast<void*>(wanted), size, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            if (page == MAP_FAILED)
                continue;
            if (page == reinterpret_cast<void*>(wanted))
                return static_cast<char*>(page);
            ::munmap(page, size); // an older kernel took the address as a hint only
        }
    }
    return nullptr;
}

} // namespace

class TestBookText : public QObject
{
    Q_OBJECT

private slots:
    void holdsTheBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("a");
        QTest::newRow("longest with a one-byte header") << QByteArray(126, 'x');
        QTest::newRow("shortest with a long header") << QByteArray(127, 'y');
        QTest::newRow("long") << QByteArray(100000, 'z');
        QTest::newRow("NUL, CR LF and high bytes") << QByteArray("a\0b\r\n\xff\xfe", 7);
    }

    // Made from a std::string, in blocks, copied from either and assigned:
    // the same bytes every time, and a copy keeps them after the blocks go.
    void holdsTheBytes()
    {
        QFETCH(QByteArray, bytes);
        const std::string text = bytes.toStdString();

        const BookText owned(text);
        QCOMPARE(owned.size(), text.size());
        QVERIFY(owned == text);
        QCOMPARE(owned.empty(), text.empty());

        BookText copy;
        {
            BookBlocks blocks;
            const BookText inBlocks = blocks.Text(text);
            QVERIFY(inBlocks == text);
            QCOMPARE(std::string(inBlocks), text);
            QVERIFY(text.empty() || BookBlocks::Holds(inBlocks.data()));
            copy = inBlocks;
        }
        QVERIFY(copy == text);
        QVERIFY(!BookBlocks::Holds(copy.data()));

        BookText assigned = "before";
        assigned = text;
        QVERIFY(assigned == owned);
        BookText moved = std::move(assigned);
        QVERIFY(moved == text);
    }

    // A text keeps its address in six bytes where addresses fit in 48 bits,
    // so a URL item of three texts takes 18.
    void isSixBytesWide()
    {
#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
        QCOMPARE(sizeof(BookText), std::size_t(6));
        QCOMPARE(sizeof(URLITEM_T), std::size_t(18));
#else
        QSKIP("addresses here may need all 64 bits");
#endif
    }

    // Texts whose bytes lie at the highest addresses a program gets: every
    // bit of the address is kept, with a short and a long header.
    void keepsTheHighestAddresses_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("one-byte header") << 5;
        QTest::newRow("long header") << 300;
    }

    void keepsTheHighestAddresses()
    {
        QFETCH(int, size);
        const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        char* const page = highestPage(pageSize);
        if (page == nullptr)
            QSKIP("no page free at the top of user space");
        const std::string bytes(static_cast<std::size_t>(size), 'h');
        char* const at = page + pageSize - BookText::StoredSize(bytes.size());
        {
            const BookText high = BookText::StoreAt(at, bytes);
            QVERIFY(high == bytes);
            QVERIFY(high.data() > at && high.end() == page + pageSize);
            BookText moved = BookText(high);
            moved = BookText::StoreAt(at, bytes);
            QVERIFY(moved.end() == page + pageSize);
            const BookText copy = moved;
            QVERIFY(copy == bytes && copy.data() != moved.data());
        }
        ::munmap(page, pageSize);
    }

    void comparesAndConvertsLikeAString()
    {
        const BookText text = std::string("beta");
        QVERIFY(text == "beta");
        QVERIFY(std::string("beta") == text);
        QVERIFY(text != std::string("bet"));
        QVERIFY(text < std::string("gamma"));
        QVERIFY(std::string("alpha") < text);
        const std::string converted = text;
        QCOMPARE(converted, std::string("beta"));
        QCOMPARE(QString::fromStdString(text), QStringLiteral("beta"));
        QCOMPARE(std::string_view(text).substr(1), std::string_view("eta"));
        QCOMPARE(std::string(text.begin(), text.end()), std::string("beta"));
        QCOMPARE(text.length(), std::size_t(4));
        QCOMPARE("<" + text + ">", std::string("<beta>"));
        QCOMPARE(std::string("<") + text + std::string(">"), std::string("<beta>"));
    }

    // A record made in blocks is deleted like one made with new: its own
    // texts are freed, the memory stays with the blocks (the sanitizer
    // build catches a wrong free and a leak).
    void deletesRecordsOfEitherKind()
    {
        BookBlocks blocks;
        auto* placed = blocks.Make<URLFOLDER_T>();
        placed->strName = blocks.Text("placed");
        placed->lstItems.push_back(blocks.Make<URLITEM_T>());
        placed->lstItems.front()->strTitle = blocks.Text("in blocks");
        placed->lstItems.front()->strRemark = std::string("assigned later, so owned");
        placed->lstItems.push_back(new URLITEM_T {"made with new", "http://new.example/", ""});
        placed->lstFolders.push_back(new URLFOLDER_T {"sub", {}, {}});
        placed->lstFolders.front()->lstItems.push_back(blocks.Make<URLITEM_T>());
        QVERIFY(BookBlocks::Holds(placed));
        QVERIFY(!BookBlocks::Holds(placed->lstItems.back()));

        FreeFolderContents(placed);
        QVERIFY(placed->lstItems.empty());
        delete placed;
    }

    // Records and texts made in turn, as a read makes them, each lie next to
    // the one of their kind made before: a record needs no padding after a
    // text of any length, and every record stays aligned.
    void packsRecordsAndTextsApart()
    {
        BookBlocks blocks;
        constexpr int kCount = 1000;
        std::vector<URLITEM_T*> items;
        std::vector<BookText> texts;
        for (int i = 0; i < kCount; ++i) {
            items.push_back(blocks.Make<URLITEM_T>());
            texts.push_back(blocks.Text(std::string(static_cast<std::size_t>(i % 7 + 1), 'x')));
        }
        int adjacentItems = 0;
        int adjacentTexts = 0;
        for (int i = 1; i < kCount; ++i) {
            QCOMPARE(reinterpret_cast<std::uintptr_t>(items[i]) % alignof(URLITEM_T), std::uintptr_t(0));
            adjacentItems += items[i] == items[i - 1] + 1 ? 1 : 0;
            adjacentTexts += texts[i].data() == texts[i - 1].end() + 1 ? 1 : 0;
        }
        // A few neighbours fall into the next run or block.
        QVERIFY2(adjacentItems > kCount * 9 / 10, QByteArray::number(adjacentItems));
        QVERIFY2(adjacentTexts > kCount * 9 / 10, QByteArray::number(adjacentTexts));
    }

    // Lists made while their book's blocks are named lie in the blocks; a
    // list that grows later moves to the heap, and both kinds are freed
    // without harm (the sanitizer build catches a wrong free and a leak).
    void placesListCellsInBlocks()
    {
        BookBlocks blocks;
        auto* folder = blocks.Make<URLFOLDER_T>();
        {
            const BookBlocks::ListCellsScope scope(blocks);
            folder->lstItems.reserve(2);
            folder->lstItems.push_back(blocks.Make<URLITEM_T>());
        }
        QVERIFY(BookBlocks::Holds(folder->lstItems.data()));
        URLITEM_LIST copy = folder->lstItems;
        QVERIFY(!BookBlocks::Holds(copy.data()));
        folder->lstItems.push_back(new URLITEM_T {"a", "b", "c"});
        folder->lstItems.push_back(new URLITEM_T {"d", "e", "f"});
        QVERIFY(!BookBlocks::Holds(folder->lstItems.data()));
        QCOMPARE(folder->lstItems.front(), copy.front());
        FreeFolderContents(folder);
        QCOMPARE(folder->lstItems.capacity(), std::size_t(0));
        delete folder;
    }

    // Blocks taken over by others stay until their last owner releases them.
    void blocksMoveWithTheirOwner()
    {
        BookBlocks first;
        const char* const kept = first.Text("kept").data();
        BookBlocks second;
        second.Adopt(first);
        first.Release();
        QCOMPARE(std::string_view(kept, 4), std::string_view("kept"));
        BookBlocks third(std::move(second));
        QCOMPARE(std::string_view(kept, 4), std::string_view("kept"));
        QVERIFY(BookBlocks::Holds(kept));
        third.Release();
        QVERIFY(!BookBlocks::Holds(kept));
    }
};

QTEST_GUILESS_MAIN(TestBookText)
#include "tst_booktext.moc"
