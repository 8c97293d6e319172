// Fuzzing of Internet shortcut files: the address read, then stored and read back.
#include "core/exchange/ExportDir.h"
#include "core/exchange/Shortcut.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// Reads arbitrary bytes as an Internet shortcut file, then stores an address
// in that file: the address read is never longer than the cap, and the one
// stored is the one read back, whatever else the file holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.url"));
    QFile::remove(path);
    {
        QFile file(path);
        const auto length = static_cast<qint64>(size);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char*>(data), length) != length)
            std::abort();
    }

    const QString url = ReadShortcutURL(QFile::encodeName(path));
    if (url.size() > kMaxShortcutURL || (!url.isEmpty() && url.back().isHighSurrogate()))
        std::abort();

    const QString stored = QStringLiteral("https://example.org/?q=48.8584,2.2945;z=17");
    WriteShortcutURL(ExportDir::Open(dir.path()), QStringLiteral("fuzz.url"), stored);
    if (ReadShortcutURL(QFile::encodeName(path)) != stored)
        std::abort();
    return 0;
}
