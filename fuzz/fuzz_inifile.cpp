// Property fuzzing of the settings file: what a write accepts reads back.

#include "core/platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdexcept>
#include <vector>

// Writes entries into a settings file that starts as arbitrary bytes and reads
// them back: every entry a write accepts reads back as written (the later of
// two writes of one section and key, letter case aside, wins), and a refused
// write leaves the file as it was.

namespace {

struct Entry
{
    QString section;
    QString key;
    QString value;
};

// A text from UTF-8 or from raw UTF-16 units, so that every character,
// half surrogate pairs included, can turn up.
QString nextText(FuzzedDataProvider& input)
{
    const bool utf16 = input.ConsumeBool();
    const std::string bytes = input.ConsumeRandomLengthString(64);
    if (!utf16)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8
                                            | static_cast<unsigned char>(bytes[i + 1])));
    return text;
}

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a.trimmed(), b.trimmed(), Qt::CaseInsensitive) == 0;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setFileBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    const auto length = static_cast<qint64>(bytes.size());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), length) != length)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    FuzzedDataProvider input(data, size);
    setFileBytes(path, input.ConsumeRandomLengthString(4096));

    TIniFile ini(path);
    std::vector<Entry> written;
    for (int writes = 0; writes < 8 && input.remaining_bytes() > 0; ++writes) {
        Entry entry {nextText(input), nextText(input), nextText(input)};
        const QByteArray before = fileBytes(path);
        try {
            ini.WriteString(entry.section, entry.key, entry.value);
        } catch (const std::runtime_error&) {
            if (fileBytes(path) != before)
                std::abort();
            continue;
        }
        std::erase_if(written, [&](const Entry& old) {
            return sameName(old.section, entry.section) && sameName(old.key, entry.key);
        });
        written.push_back(entry);
        for (const Entry& each : written) {
            if (!ini.ValueExists(each.section, each.key)
                || ini.ReadString(each.section, each.key, QStringLiteral("\n")) != each.value)
                std::abort();
        }
    }
    return 0;
}
