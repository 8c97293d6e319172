// The two export writers and the names they give files and folders.
#include "core/exchange/Export.h"

#include "core/exchange/ExportDir.h"
#include "core/exchange/Shortcut.h"
#include "core/platform/CodePage.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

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

void checkLevel(const EXPORTFOLDER_T& folder, size_t openLevels)
{
    if (folder.nLevel < 0 || static_cast<size_t>(folder.nLevel) > openLevels)
        throw std::invalid_argument("The export folders are not in tree order.");
}

// A line break inside a text would split its line of the bookmark file: a
// name or title keeps a blank in its place, an address loses it, as a browser
// drops it.
enum class LineBreak
{
    Blank,
    Dropped
};

// The text in UTF-8 with & < > " written as character references, as browsers
// write and read them in a bookmark file.
void appendEscaped(std::string& out, const QString& text, LineBreak lineBreak)
{
    const QByteArray utf8 = text.toUtf8();
    const char* plain = utf8.constData();
    const char* const end = plain + utf8.size();
    for (const char* at = plain; at != end; ++at) {
        const char* reference = nullptr;
        switch (*at) {
        case '&':
            reference = "&amp;";
            break;
        case '<':
            reference = "&lt;";
            break;
        case '>':
            reference = "&gt;";
            break;
        case '"':
            reference = "&quot;";
            break;
        case '\r':
        case '\n':
            reference = lineBreak == LineBreak::Blank ? " " : "";
            break;
        default:
            continue;
        }
        out.append(plain, at);
        out.append(reference);
        plain = at + 1;
    }
    out.append(plain, end);
}

// The lines of the bookmark file, gathered in a buffer that goes to the sink
// whenever it is full.
class HtmlLines
{
public:
    // The text starts with the byte-order mark.
    explicit HtmlLines(const HtmlSink& sink)
        : m_sink(sink)
    {
        m_buffer.reserve(kPieceBytes + 4096);
        m_buffer.append("\xEF\xBB\xBF");
    }

    void add(int level, const char* line)
    {
        indent(level);
        m_buffer.append(line);
        endLine();
    }

    void openFolder(const EXPORTFOLDER_T& folder)
    {
        indent(folder.nLevel + 1);
        m_buffer.append("<DT><H3>");
        appendEscaped(m_buffer, folder.strName, LineBreak::Blank);
        m_buffer.append("</H3>");
        endLine();
        add(folder.nLevel + 1, "<DL><p>");
    }

    // The items come after the sub-folders' blocks, then the block ends.
    void closeFolder(const EXPORTFOLDER_T& folder)
    {
        for (const URLITEM_T* item : folder.pFolder->lstItems) {
            indent(folder.nLevel + 2);
            m_buffer.append("<DT><A HREF=\"");
            appendEscaped(m_buffer, FromAnsi(item->strAddress), LineBreak::Dropped);
            m_buffer.append("\">");
            appendEscaped(m_buffer, CleanTitle(FromAnsi(item->strTitle)), LineBreak::Blank);
            m_buffer.append("</A>");
            endLine();
        }
        add(folder.nLevel + 1, "</DL><p>");
    }

    void flush()
    {
        if (!m_buffer.empty())
            m_sink(QByteArrayView(m_buffer.data(), static_cast<qsizetype>(m_buffer.size())));
        m_buffer.clear();
    }

private:
    static constexpr size_t kPieceBytes = 256 * 1024;

    // Four blanks a level, the lines of the file's own frame standing at 0.
    void indent(int level)
    {
        m_buffer.append(4 * static_cast<size_t>(std::min(level, kMaxHtmlIndent / 4)), ' ');
    }

    void endLine()
    {
        m_buffer.append("\r\n");
        if (m_buffer.size() >= kPieceBytes)
            flush();
    }

    const HtmlSink& m_sink;
    std::string m_buffer;
};

// The shortcut folders from the destination down to the folder being written.
// Only the deepest few are held open, so that a deep book does not run out of
// descriptors; one closed here is opened again when the walk comes back to it.
class ShortcutFolders
{
public:
    explicit ShortcutFolders(const QString& destination)
        : m_destination(ExportDir::Open(destination))
    { }

    size_t depth() const { return m_levels.size(); }

    // Makes the folder `name` at `level` (0 for a top-level folder) below the
    // folders of the levels above it, and goes into it.
    const ExportDir& enter(int level, const QString& name)
    {
        m_levels.resize(static_cast<size_t>(level));
        reopen();
        m_levels.push_back({name, above(m_levels.size()).SubDir(name)});
        if (m_levels.size() > kOpenLevels)
            closeIfOuter(m_levels.size() - 1 - kOpenLevels);
        return *m_levels.back().dir;
    }

private:
    static constexpr size_t kOpenLevels = 32;

    struct Level
    {
        QString name;
        std::optional<ExportDir> dir; // empty once closed
    };

    const ExportDir& above(size_t level) const
    {
        return level == 0 ? m_destination : *m_levels[level - 1].dir;
    }

    // Opens again, one from the other, the closed folders between the deepest
    // open one and the current level, keeping open only those it will hold.
    void reopen()
    {
        size_t open = m_levels.size();
        while (open > 0 && !m_levels[open - 1].dir)
            --open;
        for (; open < m_levels.size(); ++open) {
            m_levels[open].dir.emplace(above(open).SubDir(m_levels[open].name));
            if (open > 0)
                closeIfOuter(open - 1);
        }
    }

    void closeIfOuter(size_t level)
    {
        if (level + kOpenLevels < m_levels.size())
            m_levels[level].dir.reset();
    }

    ExportDir m_destination;
    std::vector<Level> m_levels;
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
    ShortcutFolders directories(strDir);
    for (const EXPORTFOLDER_T& folder : folders) {
        checkLevel(folder, directories.depth());
        const ExportDir& directory = directories.enter(folder.nLevel, ShortcutFolderName(folder.strName));
        for (const URLITEM_T* item : folder.pFolder->lstItems)
            WriteShortcutURL(directory, ShortcutFileName(FromAnsi(item->strTitle)),
                             FromAnsi(item->strAddress));
    }
}

void BookmarkHTMLText(const EXPORTFOLDER_LIST& folders, const HtmlSink& write)
{
    HtmlLines lines(write);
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
    lines.flush();
}

void WriteBookmarkHTML(const QString& strDir, const EXPORTFOLDER_LIST& folders)
{
    const ExportDir dir = ExportDir::Open(strDir);
    ReplacementFile file(dir, QLatin1String(kBookmarkHTMLName));
    BookmarkHTMLText(folders, [&file](QByteArrayView piece) { file.Write(piece); });
    file.Commit();
}
