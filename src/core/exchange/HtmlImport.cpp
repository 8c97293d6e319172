// The bookmark HTML reader: a scanner of tags over the file's lines.
#include "core/exchange/HtmlImport.h"

#include "core/exchange/HtmlCharset.h"
#include "core/exchange/ImportedRecords.h"
#include "core/platform/CodePage.h"
#include "core/platform/Utf8Lines.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kPlaceScheme = "place:";

bool isBlank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f';
}

bool isAsciiLetter(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// The line without its characters of code 32 or less at both ends; no byte of
// a multi-byte UTF-8 character is among them.
QByteArrayView trimLowBytes(QByteArrayView line)
{
    auto isLow = [](char byte) {
        return static_cast<unsigned char>(byte) <= 32;
    };
    while (!line.isEmpty() && isLow(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && isLow(line.back()))
        line.chop(1);
    return line;
}

// A tag name runs from its first letter to a blank, "/" or ">".
qsizetype endOfTagName(QByteArrayView line, qsizetype start)
{
    while (start < line.size() && !isBlank(line[start]) && line[start] != '/' && line[start] != '>')
        ++start;
    return start;
}

bool isNamed(QByteArrayView name, QByteArrayView wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// "<NAME attributes>" or "</NAME>".
struct Tag
{
    QByteArrayView name;
    bool closing = false;
    std::optional<QByteArrayView> href; // the value of the first HREF attribute
    qsizetype end = 0; // after the tag's ">", or the line's length when it has none
};

// The value of the attribute whose "=" is just before `at`, quoted or not;
// `at` is left after it.
QByteArrayView readAttributeValue(QByteArrayView line, qsizetype& at)
{
    while (at < line.size() && isBlank(line[at]))
        ++at;
    if (at < line.size() && (line[at] == '"' || line[at] == '\'')) {
        const qsizetype close = line.indexOf(line[at], at + 1);
        const qsizetype end = close < 0 ? line.size() : close;
        const QByteArrayView value = line.sliced(at + 1, end - at - 1);
        at = close < 0 ? line.size() : close + 1;
        return value;
    }
    const qsizetype start = at;
    while (at < line.size() && !isBlank(line[at]) && line[at] != '>')
        ++at;
    return line.sliced(start, at - start);
}

// The tag whose "<" stands at `at`, its attributes read as browsers read them:
// a ">" in a quoted value does not end the tag. Nothing when no letter follows
// "<" or "</": such a "<" is text.
std::optional<Tag> readTag(QByteArrayView line, qsizetype at)
{
    Tag tag;
    qsizetype i = at + 1;
    if (i < line.size() && line[i] == '/') {
        tag.closing = true;
        ++i;
    }
    if (i >= line.size() || !isAsciiLetter(line[i]))
        return std::nullopt;
    const qsizetype nameEnd = endOfTagName(line, i);
    tag.name = line.sliced(i, nameEnd - i);
    i = nameEnd;
    while (i < line.size()) {
        if (isBlank(line[i]) || line[i] == '/') {
            ++i;
            continue;
        }
        if (line[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        // An attribute name takes its first character whatever it is, "="
        // included, and runs to a blank, "/", ">" or "=".
        const qsizetype nameStart = i++;
        while (i < line.size() && !isBlank(line[i]) && line[i] != '/' && line[i] != '>' && line[i] != '=')
            ++i;
        const QByteArrayView attribute = line.sliced(nameStart, i - nameStart);
        qsizetype afterName = i;
        while (afterName < line.size() && isBlank(line[afterName]))
            ++afterName;
        if (afterName == line.size() || line[afterName] != '=')
            continue;
        i = afterName + 1;
        const QByteArrayView value = readAttributeValue(line, i);
        if (!tag.href && isNamed(attribute, "HREF"))
            tag.href = value;
    }
    tag.end = line.size();
    return tag;
}

// Where the text that starts at `from` ends, at the closing tag `name` or at
// the line's end, and where the scan goes on after that tag.
std::pair<qsizetype, qsizetype> textBeforeClosingTag(QByteArrayView line, qsizetype from, QByteArrayView name)
{
    for (qsizetype at = line.indexOf("</", from); at >= 0; at = line.indexOf("</", at + 2)) {
        if (isNamed(line.sliced(at + 2, endOfTagName(line, at + 2) - at - 2), name))
            return {at, readTag(line, at)->end};
    }
    return {line.size(), line.size()};
}

int digitValue(char character, int base)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    const char lower = static_cast<char>(character | 0x20);
    if (base == 16 && lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

bool isCharacter(char32_t value)
{
    return value != 0 && value <= QChar::LastValidCodePoint && !QChar::isSurrogate(value)
        && !QChar::isNonCharacter(value);
}

struct Reference
{
    char32_t character;
    qsizetype length;
};

// The character reference at the front of `text`: one of the named ones that
// browsers write ("&amp;", "&lt;", "&gt;", "&quot;") or a number ("&#39;",
// "&#x27;"). Nothing for an unknown or malformed one, or one whose number is
// no character (0, a surrogate, a noncharacter, beyond U+10FFFF).
std::optional<Reference> readReference(QByteArrayView text)
{
    static constexpr std::array<std::pair<QByteArrayView, char>, 4> named {
        {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}}};
    for (const auto& [name, character] : named) {
        if (text.startsWith(name))
            return Reference {static_cast<char32_t>(character), name.size()};
    }
    if (!text.startsWith("&#"))
        return std::nullopt;
    qsizetype i = 2;
    int base = 10;
    if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    }
    const qsizetype firstDigit = i;
    char32_t value = 0;
    for (int digit = 0; i < text.size() && (digit = digitValue(text[i], base)) >= 0; ++i) {
        value = value * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
        if (value > QChar::LastValidCodePoint)
            return std::nullopt;
    }
    if (i == firstDigit || i == text.size() || text[i] != ';' || !isCharacter(value))
        return std::nullopt;
    return Reference {value, i + 1};
}

void appendUtf8(std::string& text, char32_t character)
{
    auto byte = [](char32_t bits) {
        return static_cast<char>(bits);
    };
    if (character < 0x80) {
        text += byte(character);
    } else if (character < 0x800) {
        text += byte(0xC0 | (character >> 6));
        text += byte(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        text += byte(0xE0 | (character >> 12));
        text += byte(0x80 | ((character >> 6) & 0x3F));
        text += byte(0x80 | (character & 0x3F));
    } else {
        text += byte(0xF0 | (character >> 18));
        text += byte(0x80 | ((character >> 12) & 0x3F));
        text += byte(0x80 | ((character >> 6) & 0x3F));
        text += byte(0x80 | (character & 0x3F));
    }
}

// The UTF-8 text (checked as such when its line was read) with its character
// references decoded; the others stay as written. A leading U+FEFF is a
// character of the text. References are ASCII, so the bytes are searched
// for them as they are.
std::string decodeText(QByteArrayView utf8)
{
    std::string decoded;
    decoded.reserve(static_cast<std::size_t>(utf8.size()));
    qsizetype copied = 0;
    for (qsizetype ampersand = utf8.indexOf('&'); ampersand >= 0;) {
        const std::optional<Reference> reference = readReference(utf8.sliced(ampersand));
        if (reference) {
            decoded.append(utf8.data() + copied, static_cast<std::size_t>(ampersand - copied));
            appendUtf8(decoded, reference->character);
            copied = ampersand + reference->length;
        }
        ampersand = utf8.indexOf('&', reference ? copied : ampersand + 1);
    }
    decoded.append(utf8.data() + copied, static_cast<std::size_t>(utf8.size() - copied));
    return decoded;
}

// Where the comment or tag whose "<" stands at `at` ends; -1 when that "<"
// is text.
qsizetype endOfMarkup(QByteArrayView html, qsizetype at)
{
    if (html.sliced(at).startsWith("<!--")) {
        const qsizetype close = html.indexOf("-->", at + 2);
        return close < 0 ? html.size() : close + 3;
    }
    const std::optional<Tag> tag = readTag(html, at);
    return tag ? tag->end : -1;
}

// The text a browser shows for `html`: without its tags and comments, with
// its character references decoded.
std::string shownText(QByteArrayView html)
{
    QByteArray text;
    qsizetype copied = 0;
    for (qsizetype at = html.indexOf('<'); at >= 0;) {
        const qsizetype end = endOfMarkup(html, at);
        if (end < 0) {
            at = html.indexOf('<', at + 1);
            continue;
        }
        text.append(html.sliced(copied, at - copied));
        copied = end;
        at = html.indexOf('<', end);
    }
    text.append(html.sliced(copied));
    return decodeText(text);
}

// A name or title as the book stores it, made with `records`.
BookText shownBookText(ImportedRecords& records, QByteArrayView html)
{
    if (!html.contains('&') && !html.contains('<'))
        return records.Utf8Text({html.data(), static_cast<std::size_t>(html.size())});
    return records.Utf8Text(shownText(html));
}

// Reads the lines of one file into folders of its own, handed over whole at
// the end, so that a file found faulty halfway adds nothing.
class BookmarkScanner
{
public:
    explicit BookmarkScanner(BookBlocks* blocks)
        : m_records(blocks)
    {
        m_lists.push_back({&m_read, 0, 0});
    }
    ~BookmarkScanner() { FreeFolderContents(&m_read); }
    BookmarkScanner(const BookmarkScanner&) = delete;
    BookmarkScanner& operator=(const BookmarkScanner&) = delete;

    void scanLine(QByteArrayView line)
    {
        line = trimLowBytes(line);
        qsizetype at = 0;
        if (m_inComment) {
            const qsizetype close = line.indexOf("-->");
            if (close < 0)
                return;
            m_inComment = false;
            at = close + 3;
        }
        while ((at = line.indexOf('<', at)) >= 0)
            at = scanFrom(line, at);
    }

    void moveInto(URLFOLDER_T* root)
    {
        root->lstFolders.insert(root->lstFolders.end(), m_read.lstFolders.begin(), m_read.lstFolders.end());
        root->lstItems.insert(root->lstItems.end(), m_read.lstItems.begin(), m_read.lstItems.end());
        m_read.lstFolders.clear();
        m_read.lstItems.clear();
    }

private:
    // A <DL> list open, and the folder it fills. A <DL> that follows no
    // folder name reopens the list it stands in; `reopened` counts those, so
    // that their </DL> closes nothing.
    struct OpenList
    {
        URLFOLDER_T* folder;
        int depth;
        qsizetype reopened;
    };

    // Scans what starts with the "<" at `at`; returns where to go on.
    qsizetype scanFrom(QByteArrayView line, qsizetype at)
    {
        if (line.sliced(at).startsWith("<!--")) {
            const qsizetype close = line.indexOf("-->", at + 2);
            m_inComment = close < 0;
            return m_inComment ? line.size() : close + 3;
        }
        const std::optional<Tag> tag = readTag(line, at);
        if (!tag)
            return at + 1;
        noteDescription(*tag);
        if (isNamed(tag->name, "DL"))
            tag->closing ? closeList() : openList();
        else if (!tag->closing && isNamed(tag->name, "H3"))
            return addFolder(line, tag->end);
        else if (!tag->closing && tag->href && !m_inDescription && isNamed(tag->name, "A"))
            return addItem(line, *tag);
        return tag->end;
    }

    // A <DD> holds the description of the entry before it, up to the next
    // entry or list: a link in it is part of that text, not a bookmark.
    void noteDescription(const Tag& tag)
    {
        if (tag.name.size() != 2) // every tag below has a name of two letters
            return;
        if (isNamed(tag.name, "DD"))
            m_inDescription = !tag.closing;
        else if (isNamed(tag.name, "DT") || isNamed(tag.name, "DL") || isNamed(tag.name, "H3")
                 || isNamed(tag.name, "LI") || isNamed(tag.name, "UL") || isNamed(tag.name, "OL"))
            m_inDescription = false;
    }

    void openList()
    {
        if (m_named)
            m_lists.push_back({m_named, m_lists.back().depth + 1, 0});
        else
            ++m_lists.back().reopened;
        m_named = nullptr;
    }

    // A </DL> more than were opened closes nothing.
    void closeList()
    {
        OpenList& list = m_lists.back();
        if (list.reopened > 0)
            --list.reopened;
        else if (m_lists.size() > 1)
            m_lists.pop_back();
        m_named = nullptr;
    }

    qsizetype addFolder(QByteArrayView line, qsizetype nameStart)
    {
        const auto [nameEnd, next] = textBeforeClosingTag(line, nameStart, "H3");
        const OpenList& list = m_lists.back();
        m_named = nullptr;
        if (list.depth < kMaxHtmlFolderDepth) {
            m_named = m_records.Folder();
            m_named->strName = shownBookText(m_records, line.sliced(nameStart, nameEnd - nameStart));
            list.folder->lstFolders.push_back(m_named);
        }
        return next;
    }

    qsizetype addItem(QByteArrayView line, const Tag& tag)
    {
        const auto [titleEnd, next] = textBeforeClosingTag(line, tag.end, "A");
        const std::string address = decodeText(*tag.href);
        if (!address.starts_with(kPlaceScheme)) {
            URLITEM_T* item = m_records.Item();
            m_lists.back().folder->lstItems.push_back(item);
            item->strTitle = shownBookText(m_records, line.sliced(tag.end, titleEnd - tag.end));
            item->strAddress = m_records.Utf8Text(address);
        }
        return next;
    }

    ImportedRecords m_records;
    URLFOLDER_T m_read;
    std::vector<OpenList> m_lists; // the outermost first: what was read
    URLFOLDER_T* m_named = nullptr; // the last folder read whose list is not open yet
    bool m_inComment = false;
    bool m_inDescription = false;
};

// The file's first bytes, where its charset is declared. Nothing when it
// cannot be read: the read itself then refuses it with the reason.
QByteArray fileHead(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kCharsetPrescanBytes);
}

bool isUtf8File(const QString& path)
{
    Utf8Decoder check("UTF-8");
    ReadUtf8FileLines(
        path, [](QByteArrayView) {},
        [&check](QByteArrayView bytes, bool last, QByteArray& utf8) { check.Decode(bytes, last, utf8); });
    return check.Replaced() == 0;
}

} // namespace

qint64 ReadBookmarkHTML(const QString& path, URLFOLDER_T* root, BookBlocks* blocks)
{
    Utf8Decoder decoder(ChosenHtmlCharset(fileHead(path), [&path] { return isUtf8File(path); }));
    ImportedRecords(blocks).Expect(QFileInfo(path).size());
    BookmarkScanner scanner(blocks);
    ReadUtf8FileLines(
        path, [&scanner](QByteArrayView line) { scanner.scanLine(line); },
        [&decoder](QByteArrayView bytes, bool last, QByteArray& utf8) { decoder.Decode(bytes, last, utf8); });
    scanner.moveInto(root);
    return decoder.Replaced();
}

qint64 ReadBookmarkHTMLText(QByteArrayView bytes, URLFOLDER_T* root, BookBlocks* blocks)
{
    const DecodedHtml decoded = DecodeHtmlBytes(bytes);
    ImportedRecords(blocks).Expect(bytes.size());
    BookmarkScanner scanner(blocks);
    SplitUtf8Lines(decoded.utf8, [&scanner](QByteArrayView line) { scanner.scanLine(line); });
    scanner.moveInto(root);
    return decoded.replaced;
}
