// Internet shortcut files: the address read, and stored with every other line kept.
#include "core/exchange/Shortcut.h"

#include "core/exchange/ExportDir.h"
#include "core/platform/IniFile.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("InternetShortcut");
const QString kKey = QStringLiteral("URL");

// Cut to the longest value read, never between the two halves of a
// surrogate pair.
QString capped(QString url)
{
    if (url.size() <= kMaxShortcutURL)
        return url;
    url.truncate(kMaxShortcutURL);
    if (url.back().isHighSurrogate())
        url.chop(1);
    return url;
}

QString withoutLineBreaks(QString address)
{
    address.remove(QLatin1Char('\r'));
    address.remove(QLatin1Char('\n'));
    return address;
}

// Closes a file descriptor when it goes.
struct OpenFile
{
    int fd;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The bytes of the file, or none when it is not a regular file of sensible
// size or cannot be read. It is opened without waiting, so a pipe or device
// named like a shortcut neither blocks nor streams forever.
std::optional<QByteArray> readShortcutText(const QByteArray& path)
{
    const OpenFile file {::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat status
    { };
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_size > kMaxShortcutFileSize)
        return std::nullopt;
    QByteArray text(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype length = 0;
    while (length < text.size()) {
        const ssize_t got = ::read(file.fd, text.data() + length, size_t(text.size() - length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        length += got;
    }
    text.truncate(length);
    return text;
}

} // namespace

QString ReadShortcutURL(const QByteArray& path)
{
    static const QString blank = QStringLiteral("about:blank");
    const std::optional<QByteArray> text = readShortcutText(path);
    return text ? capped(IniReadString(*text, kSection, kKey, blank)) : blank;
}

void WriteShortcutURL(const ExportDir& dir, const QString& name, const QString& address)
{
    const QString value = withoutLineBreaks(address);
    // A new file is written whole, with the CR LF line ends of a shortcut file.
    if (dir.WriteNewFile(name, "[InternetShortcut]\r\nURL=" + value.toUtf8() + "\r\n"))
        return;
    // A file that holds the address already is left alone: a second export
    // into the same folder then rewrites only the shortcuts that changed. No
    // value holds a line break, so one stands for a missing key.
    const QByteArray text = dir.ReadFile(name);
    if (IniReadString(text, kSection, kKey, QStringLiteral("\n")) == value)
        return;
    ReplacementFile file(dir, name);
    file.Write(IniWriteString(text, kSection, kKey, value));
    file.Commit();
}
