// The book's texts: what a text holds, who owns its bytes, and blocks of texts going back when their last
// text goes.
#include "core/store/BookModel.h"

#include <QTest>

#include <cerrno>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Whether the page holding `address` is mapped.
bool mapped(const char* address)
{
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* page = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) & ~(pageSize - 1));
    unsigned char resident = 0;
    return ::mincore(page, 1, &resident) == 0 || errno != ENOMEM;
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
        QTest::newRow("longer than a block") << QByteArray(3 << 20, 'w');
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
            BookTextBlocks blocks;
            const BookText inBlocks = blocks.Text(text);
            QVERIFY(inBlocks == text);
            QCOMPARE(std::string(inBlocks), text);
            copy = inBlocks;
        }
        QVERIFY(copy == text);

        BookText assigned = "before";
        assigned = text;
        QVERIFY(assigned == owned);
        BookText moved = std::move(assigned);
        QVERIFY(moved == text);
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

    // A block stays as long as any text in it, wherever the texts went and
    // in whatever order they go, and goes back to the system with the last.
    void blockGoesWithItsLastText_data()
    {
        QTest::addColumn<bool>("lastFirst");
        QTest::newRow("the first made goes last") << false;
        QTest::newRow("the last made goes last") << true;
    }

    void blockGoesWithItsLastText()
    {
        QFETCH(bool, lastFirst);
        std::vector<BookText> texts;
        {
            BookTextBlocks blocks;
            for (int i = 0; i < 1000; ++i)
                texts.push_back(blocks.Text("text " + std::to_string(i)));
        }
        const char* const bytes = texts.front().data();
        QVERIFY(mapped(bytes));

        BookText survivor = std::move(lastFirst ? texts.back() : texts.front());
        texts.clear();
        QVERIFY(mapped(bytes));
        QCOMPARE(std::string(survivor), lastFirst ? std::string("text 999") : std::string("text 0"));
        // A copy owns its bytes: it does not keep the block.
        const BookText copy = survivor;
        survivor = BookText();
        QVERIFY(!mapped(bytes));
        QCOMPARE(std::string(copy), lastFirst ? std::string("text 999") : std::string("text 0"));
    }

    // The block being filled stays while its texts come and go; texts that
    // fill several blocks each read back whole, and the blocks go with them.
    void fillsBlocksAfterBlocks()
    {
        const std::string filler(1000, 'f');
        BookTextBlocks blocks;
        {
            const BookText gone = blocks.Text("gone at once");
        }
        std::vector<BookText> texts;
        for (int i = 0; i < 5000; ++i)
            texts.push_back(blocks.Text(std::to_string(i) + filler));
        for (int i = 0; i < 5000; ++i)
            QCOMPARE(std::string(texts[static_cast<std::size_t>(i)]), std::to_string(i) + filler);
        const char* const first = texts.front().data();
        texts.clear();
        QVERIFY(!mapped(first));
    }

    // Records hold their texts and free them: a read's texts and texts
    // assigned later alike (the sanitizer build catches a wrong free and a
    // leak).
    void recordsFreeTheirTexts()
    {
        BookTextBlocks blocks;
        auto* folder = new URLFOLDER_T;
        folder->strName = blocks.Text("read");
        folder->lstItems.push_back(
            new URLITEM_T {blocks.Text("read"), blocks.Text("http://read.example/"), {}});
        folder->lstItems.front()->strRemark = std::string("assigned later");
        folder->lstFolders.push_back(new URLFOLDER_T {"made with new", {}, {}});
        FreeFolderContents(folder);
        QVERIFY(folder->lstItems.empty());
        delete folder;
    }
};

QTEST_GUILESS_MAIN(TestBookText)
#include "tst_booktext.moc"
