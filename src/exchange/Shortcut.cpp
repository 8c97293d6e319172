#include "exchange/Shortcut.h"

#include "exchange/ExportDir.h"
#include "platform/IniFile.h"

#include <QFileInfo>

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

} // namespace

QString ReadShortcutURL(const QString& path)
{
    static const QString blank = QStringLiteral("about:blank");
    // Only a regular file of sensible size is read: a pipe or device named
    // like a shortcut could block or stream forever.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxShortcutFileSize)
        return blank;
    return capped(TIniFile(path).ReadString(kSection, kKey, blank));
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
