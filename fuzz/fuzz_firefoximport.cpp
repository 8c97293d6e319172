// Fuzzing of the Firefox places reader.
#include "core/exchange/FirefoxImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// Reads arbitrary bytes as a places database file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Created once per process and shared by every run; each run overwrites the same file.
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    QFile file(path);
    // Truncate drops the previous run's longer tail, and a failed write aborts so that a setup
    // fault is not taken for the input's result.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    // Closed first so that the written bytes are flushed before the reader opens the file by its
    // path.
    file.close();

    URLFOLDER_T root;
    FFBOOKMARK_LIST rows;
    try {
        ReadPlacesDatabase(path, &root, rows);
    } catch (const PlacesError&) { }
    // Runs whether or not the read was refused.
    FreeFolderContents(&root);
    return 0;
}
