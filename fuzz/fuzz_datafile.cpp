// Fuzzing of the data file reader, whole and in pieces, and of the writer.
#include "common/BookCompare.h"
#include "core/store/DataFile.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A book that was read is written as a data file and read back: the same
// book must come back.
void checkWrittenBack(const URLBOOK_T& book)
{
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Record.QVL"));
    try {
        WriteDataFile(path, book);
        if (FirstDifference(book, *ReadDataFile(path)) != "")
            std::abort();
    } catch (const DataFileError&) {
        std::abort();
    }
}

} // namespace

// Reads arbitrary bytes as a data file twice: whole, and handed over in small
// pieces. Both reads must agree: the same book, or the same error. A book read
// survives being written and read again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto read = [&](std::size_t pieceSize, std::string& error) -> BookPtr {
        try {
            return ReadDataFileBytes(bytes, pieceSize);
        } catch (const DataFileError& caught) {
            error = caught.what();
            return nullptr;
        }
    };
    std::string wholeError;
    std::string piecedError;
    const BookPtr whole = read(std::size_t(-1), wholeError);
    const BookPtr pieced = read(1 + size % 7, piecedError);
    if (wholeError != piecedError || (whole && FirstDifference(*whole, *pieced) != ""))
        std::abort();
    if (whole)
        checkWrittenBack(*whole);
    return 0;
}
