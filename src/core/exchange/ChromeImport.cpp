// The Chrome bookmarks reader: the JSON parsed as it is read, into folders and items.
#include "core/exchange/ChromeImport.h"

#include "core/exchange/ImportedRecords.h"
#include "core/platform/CodePage.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void refuse(const QString& reason)
{
    throw ChromeImportError(reason.toStdString());
}

// The file could not be read to its end; the caller knows why.
struct ChromeReadError
{ };

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads the file's bytes into `into`, at most `most`; 0 at the end, below 0
// when reading failed.
using ByteSource = std::function<qint64(char* into, qint64 most)>;

// The file's text a piece at a time, so the file is never held whole: a
// leading byte-order mark skipped and every line break (CR LF, LF or CR) one
// blank, which makes the text one line. Where the breaks of the last two
// pieces stood is kept, so that a place in the joined text near where the
// parser stopped can be named by the file's line.
class JoinedLines
{
public:
    explicit JoinedLines(const ByteSource& source)
        : m_source(source)
        , m_buffer(kChromePieceBytes + 1, '\0')
    { }

    // The first piece, with the byte-order mark skipped: as Next.
    bool First(char*& begin, char*& end)
    {
        const qint64 count = fill();
        begin = m_buffer.data();
        end = begin + count;
        if (std::string_view(begin, static_cast<std::size_t>(count)).starts_with(kByteOrderMark))
            begin += kByteOrderMark.size();
        joinLines(begin, end);
        return begin != end || Next(begin, end);
    }

    // The next piece that leaves text after joining its lines, in [begin,
    // end) and followed by a NUL byte; false, with no text, at the end or a
    // failure.
    bool Next(char*& begin, char*& end)
    {
        for (qint64 count = 0; (count = fill()) > 0;) {
            begin = m_buffer.data();
            end = begin + count;
            joinLines(begin, end);
            if (begin != end)
                return true;
        }
        begin = end = m_buffer.data();
        *end = '\0';
        return false;
    }

    // Reads what the parser left: true when the text holds a NUL byte, which
    // no JSON text does and the parser takes for its end.
    bool HoldsNul()
    {
        char* begin = nullptr;
        char* end = nullptr;
        while (!m_sawNul && Next(begin, end)) { }
        return m_sawNul;
    }
    bool ReadFailed() const { return m_failed; }

    // The line (from 1) of the file that holds the joined text's byte at
    // `offset`; a break's blank belongs to the line it ends. The parser
    // names a fault where it stopped reading or a few bytes before (the start
    // of an escape or of a character), so in the last piece or just before
    // it, in the piece before, which is full.
    std::size_t LineAt(std::size_t offset) const
    {
        const auto before = [offset](const std::vector<std::size_t>& breaks) {
            return static_cast<std::size_t>(std::lower_bound(breaks.begin(), breaks.end(), offset)
                                            - breaks.begin());
        };
        return 1 + m_breaksDropped + before(m_previousBreaks) + before(m_breaks);
    }

    // The line of the first NUL byte, once HoldsNul has found it.
    std::size_t NulLine() const { return m_nulLine; }

private:
    // Reads a piece into the buffer: full, but at the end or a failure.
    qint64 fill()
    {
        qint64 count = 0;
        while (count < kChromePieceBytes && readMore(count)) { }
        return count;
    }

    // Appends to the buffer after `count` bytes; false at the end or a failure.
    bool readMore(qint64& count)
    {
        const qint64 read = m_ended ? 0 : m_source(m_buffer.data() + count, kChromePieceBytes - count);
        m_failed = m_failed || read < 0;
        m_ended = read <= 0;
        count += std::max<qint64>(read, 0);
        return read > 0;
    }

    // Turns the line breaks of the piece [begin, end) into blanks in place; a
    // line feed after a carriage return, in this piece or the one before,
    // goes.
    void joinLines(char*& begin, char*& end)
    {
        m_breaksDropped += m_previousBreaks.size();
        std::swap(m_previousBreaks, m_breaks);
        m_breaks.clear();
        if (std::exchange(m_afterCR, false) && begin != end && *begin == '\n')
            ++begin;
        // Most pieces hold no carriage return (line feeds end the lines, or
        // the text is one line): their line feeds become blanks where they
        // stand, and nothing moves.
        if (std::memchr(begin, '\r', static_cast<std::size_t>(end - begin))) {
            end = joinLinesMovingText(begin, end);
        } else {
            for (char* at = begin;
                 (at = static_cast<char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))));) {
                m_breaks.push_back(m_joined + static_cast<std::size_t>(at - begin));
                *at++ = ' ';
            }
        }
        const char* nul
            = static_cast<const char*>(std::memchr(begin, '\0', static_cast<std::size_t>(end - begin)));
        if (nul && !m_sawNul) {
            m_sawNul = true;
            m_nulLine = LineAt(m_joined + static_cast<std::size_t>(nul - begin));
        }
        m_joined += static_cast<std::size_t>(end - begin);
        *end = '\0';
    }

    // The same for a piece that holds a carriage return; returns its new end.
    char* joinLinesMovingText(char* begin, const char* end)
    {
        char* out = begin;
        for (const char* in = begin; in != end; ++in) {
            const bool afterCR = std::exchange(m_afterCR, *in == '\r');
            if (*in == '\n' && afterCR)
                continue;
            if (*in == '\r' || *in == '\n') {
                m_breaks.push_back(m_joined + static_cast<std::size_t>(out - begin));
                *out++ = ' ';
            } else {
                *out++ = *in;
            }
        }
        return out;
    }

    const ByteSource& m_source;
    std::string m_buffer;
    std::size_t m_joined = 0; // the joined text of the pieces before
    // The offsets in the joined text of the breaks of the last piece and of
    // the one before it, and the number of breaks before those.
    std::vector<std::size_t> m_breaks;
    std::vector<std::size_t> m_previousBreaks;
    std::size_t m_breaksDropped = 0;
    std::size_t m_nulLine = 0;
    bool m_afterCR = false;
    bool m_sawNul = false;
    bool m_ended = false;
    bool m_failed = false;
};

// The joined text as the parser reads it. Past the end the parser meets NUL,
// as it expects of a stream.
class JoinedLinesStream
{
public:
    using Ch = char;

    explicit JoinedLinesStream(JoinedLines& lines)
        : m_lines(&lines)
    {
        m_lines->First(m_begin, m_end);
        m_at = m_begin;
    }

    // The piece stands in [m_begin, m_end), followed by a NUL byte, so that a
    // look at the next character costs no test for the end.
    Ch Peek() const { return *m_at; }
    Ch Take()
    {
        const Ch ch = *m_at;
        if (m_at != m_end && ++m_at == m_end)
            next();
        return ch;
    }
    std::size_t Tell() const { return m_before + static_cast<std::size_t>(m_at - m_begin); }
    // The parser writes only into streams it parses in place.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch /*ch*/) { }
    void Flush() { }
    std::size_t PutEnd(Ch* /*begin*/) { return 0; }

private:
    // Kept out of Take, which the parser inlines into its loops over each
    // character, so that those loops stay small: a piece ends once in 64 KiB.
    [[gnu::noinline]] void next()
    {
        m_before += static_cast<std::size_t>(m_end - m_begin);
        m_lines->Next(m_begin, m_end);
        m_at = m_begin;
    }

    JoinedLines* m_lines;
    char* m_begin = nullptr;
    char* m_at = nullptr;
    char* m_end = nullptr;
    std::size_t m_before = 0; // the text of the pieces before
};

// The text of a JSON value that has one, from what the parser gave for it: a
// string's value, or the JSON text of a number (as written), true, false or
// null. An array or an object has no text here: no member read as a text
// holds one in a bookmarks file.
QString JSONValueText(std::string_view json)
{
    return QString::fromUtf8(json.data(), static_cast<qsizetype>(json.size()));
}

// Whether JSONValueText(json) is `type` (ASCII), without decoding: the
// parser has checked that the bytes are UTF-8, and the decoding drops a
// leading byte-order mark.
bool isType(std::string_view json, std::string_view type)
{
    if (json.starts_with(kByteOrderMark))
        json.remove_prefix(kByteOrderMark.size());
    return json == type;
}

// A text as the book stores it, from the UTF-8 bytes the parser checked.
BookText bookText(ImportedRecords& records, std::string_view json)
{
    if (json.starts_with(kByteOrderMark))
        return records.Text(ToAnsi(JSONValueText(json)));
    return records.Utf8Text(json);
}

struct FolderDeleter
{
    void operator()(URLFOLDER_T* folder) const
    {
        FreeFolderContents(folder);
        delete folder;
    }
};
// Holds what is read until the whole file has proved good.
using OwnedFolder = std::unique_ptr<URLFOLDER_T, FolderDeleter>;

// A member read as a text: missing, a text (kept in the parsed buffer), or a
// value without one.
struct TextMember
{
    enum class State : std::uint8_t
    {
        Missing,
        Text,
        NotText,
    };
    State state = State::Missing;
    std::string json;
};

enum class ArrayMember : std::uint8_t
{
    Missing,
    Array,
    NotArray,
};

QString missing(const QString& holder, const char* name)
{
    return QStringLiteral("%1 has no \"%2\".").arg(holder, QLatin1String(name));
}

QString notObject(const char* name, const QString& holder)
{
    return QStringLiteral("\"%1\" of %2 is not an object.").arg(QLatin1String(name), holder);
}

// A fault is a text that says what is wrong; a null text when nothing is.
QString textFault(const TextMember& member, const char* name, const QString& holder)
{
    if (member.state == TextMember::State::Missing)
        return missing(holder, name);
    if (member.state == TextMember::State::NotText)
        return QStringLiteral("\"%1\" of %2 is not a text.").arg(QLatin1String(name), holder);
    return {};
}

QString arrayFault(ArrayMember member, const char* name, const QString& holder)
{
    if (member == ArrayMember::Missing)
        return missing(holder, name);
    if (member == ArrayMember::NotArray)
        return QStringLiteral("\"%1\" of %2 is not an array.").arg(QLatin1String(name), holder);
    return {};
}

const QString kElement = QStringLiteral("a bookmark element");
constexpr std::array<const char*, 3> kRootKeys {"bookmark_bar", "other", "synced"};

// One of the three roots as the file gives it (the first member of its name).
struct Root
{
    bool seen = false;
    bool isObject = false;
    TextMember name;
    ArrayMember children = ArrayMember::Missing;
    OwnedFolder folder;
    QString fault; // the first one inside "children"
};

// Builds the book's folders from the parser's events as they come, never
// holding the whole JSON tree. A member is taken from its first occurrence
// and the later ones are skipped, as a look-up by name finds the first.
//
// Faults are not raised when met: a file that is not JSON must be refused as
// such, and of several faults the one reported is the one a walk of the whole
// tree meets first (the roots in their fixed order; in each "children" array
// the elements in order, each element's own members before what its
// "children" hold). So each array keeps its first fault, and an element's
// fault is settled when it closes: Chrome writes "children" before "type", so
// what an element holds is read before it is known to be a folder.
class ChromeTreeHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ChromeTreeHandler>
{
public:
    explicit ChromeTreeHandler(BookBlocks* blocks)
        : m_records(blocks)
    {
        for (Root& root : m_roots)
            root.folder.reset(m_records.Folder());
    }

    ChromeTreeHandler(const ChromeTreeHandler&) = delete;
    ChromeTreeHandler& operator=(const ChromeTreeHandler&) = delete;

    // After a parse that stopped early, what arrays still open held is in no
    // folder yet.
    ~ChromeTreeHandler()
    {
        for (std::size_t index = 0; index < m_depth; ++index) {
            for (URLITEM_T* item : m_frames[index].items)
                delete item;
            for (URLFOLDER_T* folder : m_frames[index].folders)
                FolderDeleter()(folder);
        }
    }

    // Numbers arrive as written, through RawNumber, which the base class
    // hands on to String; no other number event comes.
    bool Null() { return Scalar("null"); }
    bool Bool(bool value) { return Scalar(value ? "true" : "false"); }
    bool String(const char* text, rapidjson::SizeType length, bool /*copy*/)
    {
        return Scalar({text, length});
    }
    bool Default() { return true; }

    bool StartObject() { return Open(Value::Object); }
    bool StartArray() { return Open(Value::Array); }
    bool EndObject(rapidjson::SizeType /*members*/) { return Close(); }
    bool EndArray(rapidjson::SizeType /*elements*/) { return Close(); }

    bool Key(const char* text, rapidjson::SizeType length, bool /*copy*/)
    {
        if (m_skipDepth == 0)
            Top().slot = SlotFor(Top(), {text, length});
        return true;
    }

    // After a successful parse: the first fault, or the three root folders
    // handed to `pFolder`.
    void Finish(URLFOLDER_T* pFolder)
    {
        if (!m_topIsObject)
            refuse(QStringLiteral("The file does not hold a JSON object."));
        if (!m_rootsSeen)
            refuse(missing(QStringLiteral("the file"), "roots"));
        if (!m_rootsIsObject)
            refuse(notObject("roots", QStringLiteral("the file")));
        for (std::size_t index = 0; index < kRootKeys.size(); ++index) {
            const Root& root = m_roots[index];
            const QString holder = QStringLiteral("\"%1\"").arg(QLatin1String(kRootKeys[index]));
            if (!root.seen)
                refuse(missing(QStringLiteral("\"roots\""), kRootKeys[index]));
            if (!root.isObject)
                refuse(notObject(kRootKeys[index], QStringLiteral("\"roots\"")));
            for (const QString& fault : {textFault(root.name, "name", holder),
                                         arrayFault(root.children, "children", holder), root.fault}) {
                if (!fault.isNull())
                    refuse(fault);
            }
        }
        for (Root& root : m_roots) {
            root.folder->strName = bookText(m_records, root.name.json);
            pFolder->lstFolders.push_back(root.folder.release());
        }
    }

private:
    enum class Value : std::uint8_t
    {
        Text,
        Object,
        Array,
    };

    enum class Kind : std::uint8_t
    {
        TopObject,
        Roots,
        RootObject,
        Children,
        Element,
    };

    // The member whose value comes next.
    enum class Slot : std::uint8_t
    {
        Other,
        Roots,
        Root,
        Type,
        Name,
        Url,
        Children,
    };

    // Frames are used again as the parse goes up and down the tree, so that
    // their texts keep the room they have taken.
    struct Frame
    {
        void Reset(Kind frameKind, int arrayDepth, URLFOLDER_T* into)
        {
            kind = frameKind;
            slot = Slot::Other;
            root = 0;
            depth = arrayDepth;
            folder = into;
            for (TextMember* member : {&type, &name, &url}) {
                member->state = TextMember::State::Missing;
                member->json.clear();
            }
            children = ArrayMember::Missing;
            fault = QString();
        }

        Kind kind = Kind::TopObject;
        Slot slot = Slot::Other;
        std::size_t root = 0; // RootObject, and the root named by a Root slot
        int depth = 0; // Children: 1 for a root's array; Element: its array's
        URLFOLDER_T* folder = nullptr; // Children: where its elements go
        TextMember type, name, url; // Element
        ArrayMember children = ArrayMember::Missing; // Element
        OwnedFolder contents; // Element: what its "children" held
        QString fault; // Children: its first; Element: the first inside "children"
        // Children: the items and sub-folders read so far, placed in `folder`
        // when the array closes, so that each list is made once at its size.
        URLITEM_LIST items;
        URLFOLDER_LIST folders;
    };

    Frame& Top() { return m_frames[m_depth - 1]; }

    Frame& Push(Kind kind, int depth = 0, URLFOLDER_T* folder = nullptr)
    {
        if (m_depth == m_frames.size())
            m_frames.emplace_back();
        Frame& frame = m_frames[m_depth++];
        frame.Reset(kind, depth, folder);
        return frame;
    }

    // What a closed element held and did not hand on is freed with it.
    void Pop() { m_frames[--m_depth].contents.reset(); }

    Slot SlotFor(Frame& frame, std::string_view key)
    {
        switch (frame.kind) {
        case Kind::TopObject:
            return key == "roots" && !m_rootsSeen ? Slot::Roots : Slot::Other;
        case Kind::Roots:
            for (std::size_t index = 0; index < kRootKeys.size(); ++index) {
                if (key == kRootKeys[index] && !m_roots[index].seen) {
                    frame.root = index;
                    return Slot::Root;
                }
            }
            return Slot::Other;
        case Kind::RootObject: {
            const Root& root = m_roots[frame.root];
            if (key == "name" && root.name.state == TextMember::State::Missing)
                return Slot::Name;
            return key == "children" && root.children == ArrayMember::Missing ? Slot::Children : Slot::Other;
        }
        case Kind::Element:
            if (key == "type" && frame.type.state == TextMember::State::Missing)
                return Slot::Type;
            if (key == "name" && frame.name.state == TextMember::State::Missing)
                return Slot::Name;
            if (key == "url" && frame.url.state == TextMember::State::Missing)
                return Slot::Url;
            return key == "children" && frame.children == ArrayMember::Missing ? Slot::Children : Slot::Other;
        case Kind::Children:
            break;
        }
        return Slot::Other;
    }

    bool Scalar(std::string_view json)
    {
        if (m_skipDepth == 0)
            Take(Value::Text, json);
        return true;
    }

    bool Open(Value value)
    {
        if (m_skipDepth > 0)
            ++m_skipDepth;
        else
            Take(value, {});
        return true;
    }

    // A value whose contents nobody reads: everything up to its end passes.
    void Skip(Value value)
    {
        if (value != Value::Text)
            m_skipDepth = 1;
    }

    static void SetText(TextMember& member, Value value, std::string_view json)
    {
        member.state = value == Value::Text ? TextMember::State::Text : TextMember::State::NotText;
        member.json.assign(json);
    }

    static ArrayMember ArrayState(Value value)
    {
        return value == Value::Array ? ArrayMember::Array : ArrayMember::NotArray;
    }

    // A value begins (a text is also its end): where it belongs decides what
    // is read of it.
    void Take(Value value, std::string_view json)
    {
        if (m_depth == 0) {
            m_topIsObject = value == Value::Object;
            if (m_topIsObject)
                Push(Kind::TopObject);
            else
                Skip(value);
            return;
        }
        Frame& frame = Top();
        if (frame.kind == Kind::Children) {
            TakeElement(frame, value);
            return;
        }
        const Slot slot = frame.slot;
        frame.slot = Slot::Other;
        switch (slot) {
        case Slot::Roots:
            m_rootsSeen = true;
            m_rootsIsObject = value == Value::Object;
            if (m_rootsIsObject) {
                Push(Kind::Roots);
                return;
            }
            break;
        case Slot::Root: {
            Root& root = m_roots[frame.root];
            root.seen = true;
            root.isObject = value == Value::Object;
            if (root.isObject) {
                const std::size_t index = frame.root;
                Push(Kind::RootObject).root = index;
                return;
            }
            break;
        }
        case Slot::Type:
            SetText(frame.type, value, json);
            break;
        case Slot::Name:
            SetText(frame.kind == Kind::RootObject ? m_roots[frame.root].name : frame.name, value, json);
            break;
        case Slot::Url:
            SetText(frame.url, value, json);
            break;
        case Slot::Children:
            if (frame.kind == Kind::RootObject) {
                Root& root = m_roots[frame.root];
                root.children = ArrayState(value);
                if (value == Value::Array) {
                    Push(Kind::Children, 1, root.folder.get());
                    return;
                }
            } else {
                frame.children = ArrayState(value);
                if (value == Value::Array && MayHoldFolders(frame)) {
                    frame.contents.reset(m_records.Folder());
                    URLFOLDER_T* contents = frame.contents.get();
                    const int depth = frame.depth + 1;
                    Push(Kind::Children, depth, contents);
                    return;
                }
            }
            break;
        case Slot::Other:
            break;
        }
        Skip(value);
    }

    // What an element's "children" hold counts only when the element may yet
    // prove to be a folder within the depth allowed.
    static bool MayHoldFolders(const Frame& element)
    {
        if (element.depth > kMaxChromeFolderDepth)
            return false;
        if (element.type.state == TextMember::State::Missing)
            return true;
        return element.type.state == TextMember::State::Text && isType(element.type.json, "folder");
    }

    // An element of a "children" array begins. After the array's first fault
    // nothing more of it is read.
    void TakeElement(Frame& array, Value value)
    {
        if (!array.fault.isNull()) {
            Skip(value);
            return;
        }
        if (value != Value::Object) {
            array.fault = QStringLiteral("An element of \"children\" is not an object.");
            Skip(value);
            return;
        }
        const int depth = array.depth;
        Push(Kind::Element, depth);
    }

    bool Close()
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        Frame& closed = Top();
        if (closed.kind == Kind::Element)
            AddElement(closed, m_frames[m_depth - 2]);
        else if (closed.kind == Kind::Children)
            EndChildren(closed, m_frames[m_depth - 2]);
        Pop();
        return true;
    }

    void EndChildren(Frame& array, Frame& owner)
    {
        URLFOLDER_T* folder = array.folder;
        folder->lstItems.insert(folder->lstItems.end(), array.items.begin(), array.items.end());
        array.items.clear();
        folder->lstFolders.insert(folder->lstFolders.end(), array.folders.begin(), array.folders.end());
        array.folders.clear();
        if (owner.kind == Kind::RootObject)
            m_roots[owner.root].fault = std::move(array.fault);
        else
            owner.fault = std::move(array.fault);
    }

    // A closed element becomes an item or a sub-folder of its array's folder,
    // or is skipped; a fault becomes the array's.
    void AddElement(Frame& element, Frame& array)
    {
        // A type that has no text is no known type either: the element is skipped.
        if (element.type.state == TextMember::State::NotText)
            return;
        QString fault = ElementFault(element);
        if (!fault.isNull()) {
            array.fault = std::move(fault);
        } else if (isType(element.type.json, "url")) {
            URLITEM_T* item = m_records.Item();
            array.items.push_back(item);
            item->strTitle = bookText(m_records, element.name.json);
            item->strAddress = bookText(m_records, element.url.json);
        } else if (isType(element.type.json, "folder")) {
            URLFOLDER_T* folder = element.contents ? element.contents.release() : m_records.Folder();
            folder->strName = bookText(m_records, element.name.json);
            array.folders.push_back(folder);
        }
    }

    // Checked in the order a walk of the tree checks them.
    static QString ElementFault(const Frame& element)
    {
        if (element.type.state == TextMember::State::Missing)
            return missing(kElement, "type");
        if (isType(element.type.json, "url")) {
            const QString fault = textFault(element.name, "name", kElement);
            return fault.isNull() ? textFault(element.url, "url", kElement) : fault;
        }
        if (!isType(element.type.json, "folder"))
            return {};
        for (const QString& fault : {textFault(element.name, "name", kElement),
                                     arrayFault(element.children, "children", kElement)}) {
            if (!fault.isNull())
                return fault;
        }
        if (element.depth > kMaxChromeFolderDepth)
            return QStringLiteral("Folders are nested deeper than %1 levels.").arg(kMaxChromeFolderDepth);
        return element.fault;
    }

    ImportedRecords m_records;
    std::vector<Frame> m_frames;
    std::size_t m_depth = 0; // the frames in use
    int m_skipDepth = 0;
    bool m_topIsObject = false;
    bool m_rootsSeen = false;
    bool m_rootsIsObject = false;
    std::array<Root, kRootKeys.size()> m_roots;
};

// Parses the text `source` gives into `pFolder`.
void readChromeText(const ByteSource& source, URLFOLDER_T* pFolder, BookBlocks* blocks)
{
    // Parsed as events: no JSON tree is built, and the texts read are moved
    // into the book. The iterative parser keeps deep nesting off the call
    // stack; numbers stay as written.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag
        | rapidjson::kParseNumbersAsStringsFlag;
    ChromeTreeHandler handler(blocks);
    JoinedLines lines(source);
    JoinedLinesStream stream(lines);
    const rapidjson::ParseResult parsed = rapidjson::Reader().Parse<kFlags>(stream, handler);
    // Placed before reading on, which forgets where the earlier lines ended.
    const std::size_t line = parsed.IsError() ? lines.LineAt(parsed.Offset()) : 0;
    if (lines.HoldsNul())
        refuse(QStringLiteral("The file is not a JSON text: it holds a NUL byte (line %1).")
                   .arg(lines.NulLine()));
    if (lines.ReadFailed())
        throw ChromeReadError();
    if (parsed.IsError()) {
        if (parsed.Code() == rapidjson::kParseErrorStringInvalidEncoding)
            refuse(QStringLiteral("The file is not valid UTF-8 (line %1).").arg(line));
        // The library's reasons are sentences; the line goes before the full stop.
        QString reason = QString::fromUtf8(rapidjson::GetParseError_En(parsed.Code()));
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        refuse(
            QStringLiteral("The file is not valid JSON: %1 (line %2).").arg(reason, QString::number(line)));
    }
    handler.Finish(pFolder);
}

} // namespace

void ReadChromeBookmarksText(QByteArray bytes, URLFOLDER_T* pFolder, BookBlocks* blocks)
{
    qint64 at = 0;
    const ByteSource source = [&bytes, &at](char* into, qint64 most) {
        const qint64 count = std::min(most, bytes.size() - at);
        std::memcpy(into, bytes.constData() + at, static_cast<std::size_t>(count));
        at += count;
        return count;
    };
    ImportedRecords(blocks).Expect(bytes.size());
    readChromeText(source, pFolder, blocks);
}

void ReadChromeBookmarks(const QString& path, URLFOLDER_T* pFolder, BookBlocks* blocks)
{
    // Only a regular file is opened: opening a pipe could block, and a device
    // could stream forever.
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw ChromeImportError(QStringLiteral("Cannot read \"%1\": not a file").arg(path).toStdString());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw ChromeImportError(
            QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()).toStdString());
    const ByteSource source = [&file](char* into, qint64 most) {
        return file.read(into, most);
    };
    ImportedRecords(blocks).Expect(file.size());
    try {
        readChromeText(source, pFolder, blocks);
    } catch (const ChromeReadError&) {
        throw ChromeImportError(
            QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()).toStdString());
    } catch (const ChromeImportError& error) {
        throw ChromeImportError(
            QStringLiteral("\"%1\" is not a Chrome bookmarks file that can be imported: %2")
                .arg(path, QString::fromStdString(error.what()))
                .toStdString());
    }
}
