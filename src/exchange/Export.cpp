#include "exchange/Export.h"

#include "exchange/Shortcut.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

namespace {

// The longest file name the file system takes, in bytes of its UTF-8 form.
constexpr qsizetype kMaxNameBytes = 255;

int utf8Length(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// `name` cut at a character boundary so that its UTF-8 form and `suffix`
// together fit in one file name.
QString fittingName(const QString& name, qsizetype suffixBytes)
{
    qsizetype bytes = suffixBytes;
    qsizetype end = 0;
    while (end < name.size()) {
        const bool pair
            = name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate();
        const char32_t codePoint
            = pair ? QChar::surrogateToUcs4(name[end], name[end + 1]) : name[end].unicode();
        bytes += utf8Length(codePoint);
        if (bytes > kMaxNameBytes)
            break;
        end += pair ? 2 : 1;
    }
    return name.left(end);
}

// A NUL would end the path the system sees, so it is replaced like the nine
// characters that file names cannot hold.
QString nameOfFile(const QString& text)
{
    QString name = CleanTitle(text);
    name.replace(QChar(0), QLatin1Char('_'));
    return name;
}

// A line break inside a text would split its line of the bookmark file: a
// name or title keeps a blank in its place, an address loses it, as a browser
// drops it.
QByteArray lineText(const QString& text)
{
    QString single = text;
    single.replace(QLatin1Char('\r'), QLatin1Char(' '));
    single.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return single.toUtf8();
}

QByteArray addressText(const QString& address)
{
    QString single = address;
    single.remove(QLatin1Char('\r'));
    single.remove(QLatin1Char('\n'));
    return single.toUtf8();
}

void checkLevel(const EXPORTFOLDER_T& folder, size_t openLevels)
{
    if (folder.nLevel < 0 || static_cast<size_t>(folder.nLevel) > openLevels)
        throw std::invalid_argument("The export folders are not in tree order.");
}

class HtmlLines
{
public:
    explicit HtmlLines(QByteArray& text)
        : m_text(text)
    { }

    void add(int indent, const QByteArray& line)
    {
        m_text.append(indent, ' ');
        m_text.append(line);
        m_text.append("\r\n");
    }

    void openFolder(const EXPORTFOLDER_T& folder)
    {
        const int indent = 4 * (folder.nLevel + 1);
        add(indent, "<DT><H3>" + lineText(folder.strName) + "</H3>");
        add(indent, "<DL><p>");
    }

    // The items come after the sub-folders' blocks, then the block ends.
    void closeFolder(const EXPORTFOLDER_T& folder)
    {
        const int indent = 4 * (folder.nLevel + 1);
        for (const URLITEM_T* item : folder.pFolder->lstItems)
            add(indent + 4,
                "<DT><A HREF=\"" + addressText(FromAnsi(item->strAddress)) + "\">"
                    + lineText(CleanTitle(FromAnsi(item->strTitle))) + "</A>");
        add(indent, "</DL><p>");
    }

private:
    QByteArray& m_text;
};

} // namespace

EXPORTFOLDER_LIST ExportFoldersOf(const URLFOLDER_LIST& roots)
{
    EXPORTFOLDER_LIST folders;
    struct Pending
    {
        const URLFOLDER_T* folder;
        int level;
    };
    std::vector<Pending> pending;
    for (auto root = roots.rbegin(); root != roots.rend(); ++root)
        pending.push_back({*root, 0});
    while (!pending.empty()) {
        const Pending current = pending.back();
        pending.pop_back();
        folders.push_back({FromAnsi(current.folder->strName), current.folder, current.level});
        const URLFOLDER_LIST& subs = current.folder->lstFolders;
        for (auto sub = subs.rbegin(); sub != subs.rend(); ++sub)
            pending.push_back({*sub, current.level + 1});
    }
    return folders;
}

QString CleanTitle(const QString& title)
{
    QString cleaned = title;
    for (QChar& ch : cleaned) {
        switch (ch.unicode()) {
        case u'\\':
        case u'/':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            ch = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    return cleaned;
}

QString ShortcutFolderName(const QString& name)
{
    QString cleaned = fittingName(nameOfFile(name), 0);
    // "", "." and ".." would name the parent folder itself or the one above.
    if (cleaned.count(QLatin1Char('.')) == cleaned.size())
        cleaned.fill(QLatin1Char('_'), std::max<qsizetype>(cleaned.size(), 1));
    return cleaned;
}

QString ShortcutFileName(const QString& title)
{
    static const QString suffix = QStringLiteral(".url");
    return fittingName(nameOfFile(title), suffix.size()) + suffix;
}

void WriteShortcutFiles(const QString& strDir, const EXPORTFOLDER_LIST& folders)
{
    // The directory of the folder last met at each level, down to the current one.
    std::vector<QString> directories;
    for (const EXPORTFOLDER_T& folder : folders) {
        checkLevel(folder, directories.size());
        directories.resize(static_cast<size_t>(folder.nLevel));
        const QString& parent = directories.empty() ? strDir : directories.back();
        const QString directory = parent + QLatin1Char('/') + ShortcutFolderName(folder.strName);
        // An existing folder is fine; one that cannot be made shows as the
        // failure of its first file.
        QDir().mkdir(directory);
        directories.push_back(directory);

        for (const URLITEM_T* item : folder.pFolder->lstItems)
            WriteShortcutURL(directory + QLatin1Char('/') + ShortcutFileName(FromAnsi(item->strTitle)),
                             FromAnsi(item->strAddress));
    }
}

QByteArray BookmarkHTMLText(const EXPORTFOLDER_LIST& folders)
{
    QByteArray text("\xEF\xBB\xBF");
    HtmlLines lines(text);
    lines.add(0, "<!DOCTYPE NETSCAPE-Bookmark-file-1>");
    lines.add(0, "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">");
    lines.add(0, "<TITLE>Bookmarks</TITLE>");
    lines.add(0, "<H1>Bookmarks</H1>");
    lines.add(0, "<DL><p>");

    // The folders whose blocks are open, from the top level down.
    std::vector<const EXPORTFOLDER_T*> open;
    for (const EXPORTFOLDER_T& folder : folders) {
        checkLevel(folder, open.size());
        while (open.size() > static_cast<size_t>(folder.nLevel)) {
            lines.closeFolder(*open.back());
            open.pop_back();
        }
        lines.openFolder(folder);
        open.push_back(&folder);
    }
    while (!open.empty()) {
        lines.closeFolder(*open.back());
        open.pop_back();
    }
    lines.add(0, "</DL><p>");
    return text;
}

void WriteBookmarkHTML(const QString& strDir, const EXPORTFOLDER_LIST& folders)
{
    const QByteArray text = BookmarkHTMLText(folders);
    const QString path = strDir + QLatin1Char('/') + QLatin1String(kBookmarkHTMLName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw ExportError(
            QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()).toStdString());
}
