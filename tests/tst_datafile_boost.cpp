#include "common/BookCompare.h"
#include "common/BookGenerator.h"
#include "common/BoostBookSerialization.h"
#include "core/store/DataFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <boost/archive/basic_archive.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <memory>
#include <sstream>
#include <string>

// Boost's own text archives as an independent peer of our reader and writer:
// Boost must read what we write, and write the same text apart from its
// library version and a final line break.

namespace {

// The archive text of a data file: every CR LF pair turned into LF.
std::string archiveText(const QByteArray& fileBytes)
{
    return QByteArray(fileBytes).replace("\r\n", "\n").toStdString();
}

BookPtr boostRead(const std::string& text)
{
    BoostBook book;
    std::istringstream stream(text);
    boost::archive::text_iarchive archive(stream);
    archive >> book;
    return BookPtr(FromBoostBook(book));
}

std::string boostWrite(const URLBOOK_T& book)
{
    const std::unique_ptr<const BoostBook> copy(ToBoostBook(book));
    std::ostringstream stream;
    {
        boost::archive::text_oarchive archive(stream);
        archive << *copy;
    }
    return stream.str();
}

} // namespace

class TestDataFileBoost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void agreesWithBoost_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("empty book with a digest") << 0 << 1u;
        QTest::newRow("3000 items with a digest") << 3000 << 3u;
        QTest::newRow("5000 items without a digest") << 5000 << 4u;
    }

    void agreesWithBoost()
    {
        QFETCH(int, items);
        QFETCH(unsigned, seed);
        const BookPtr source(GenerateBook(items, seed));
        agreeWithBoost(*source);
    }

    // Values far longer than any buffer of the writer, with line breaks that
    // fall anywhere, as the only bytes or in runs.
    void agreesWithBoostOnLongValues_data()
    {
        QTest::addColumn<std::string>("value");
        QTest::newRow("one long line") << std::string(1 << 20, 'x');
        QTest::newRow("line breaks only") << std::string(700 << 10, '\n');
        std::string lines;
        for (int line = 0; lines.size() < (1 << 20); ++line)
            lines += std::string(static_cast<std::size_t>(line % 4099), static_cast<char>('a' + line % 26))
                + (line % 3 ? "\n" : "\r\n");
        QTest::newRow("lines of every length") << lines;
        std::string runs;
        for (int run = 1; runs.size() < (1 << 20); ++run)
            runs += std::string(static_cast<std::size_t>(run), '\n')
                + std::string(static_cast<std::size_t>(run), 'b');
        QTest::newRow("runs of line breaks") << runs;
    }

    void agreesWithBoostOnLongValues()
    {
        QFETCH(std::string, value);
        BookPtr source(new URLBOOK_T);
        auto* folder = new URLFOLDER_T {value, {}, {}};
        folder->lstItems.push_back(new URLITEM_T {value, "x", value});
        source->lstFolders.push_back(folder);
        agreeWithBoost(*source);
    }

private:
    void agreeWithBoost(const URLBOOK_T& source)
    {
        const QString path = m_dir.filePath("Record.QVL");
        WriteDataFile(path, source);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ours = file.readAll();

        // Boost reads our file, line ends undone, into the same book. Its
        // stream state after the archive is gone says nothing: check content.
        BookPtr readByBoost;
        QVERIFY_THROWS_NO_EXCEPTION(readByBoost = boostRead(archiveText(ours)));
        QCOMPARE(FirstDifference(source, *readByBoost), std::string());

        // Boost writes the same text, but for its library version and a final LF.
        std::string theirs = boostWrite(source);
        // The version is the installed Boost's own.
        const std::string boostHeader = "22 serialization::archive "
            + std::to_string(static_cast<unsigned>(boost::archive::BOOST_ARCHIVE_VERSION())) + " ";
        QVERIFY(theirs.starts_with(boostHeader));
        QVERIFY(theirs.ends_with('\n'));
        theirs = "22 serialization::archive 5 " + theirs.substr(boostHeader.size());
        theirs.pop_back();
        QCOMPARE(archiveText(ours), theirs);

        // And we read Boost's text stored with CR LF line ends.
        const QByteArray stored = QByteArray::fromStdString(theirs).replace("\n", "\r\n");
        BookPtr readByUs;
        QVERIFY_THROWS_NO_EXCEPTION(
            readByUs = ReadDataFileBytes({stored.constData(), static_cast<std::size_t>(stored.size())}));
        QCOMPARE(FirstDifference(source, *readByUs), std::string());
    }
};

QTEST_GUILESS_MAIN(TestDataFileBoost)
#include "tst_datafile_boost.moc"
