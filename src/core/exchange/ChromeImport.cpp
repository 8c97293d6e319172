// The Chrome bookmarks reader: the JSON parsed as it is read, into folders and items.
#include "core/exchange/ChromeImport.h"

#include "core/platform/CodePage.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <memory>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void refuse(const QString& reason)
{
    throw ChromeImportError(reason.toStdString());
}

// A byte-order mark is skipped and every line break (CR LF, LF or CR) becomes
// one blank, in place: the text is then parsed as one line.
void joinLines(QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype out = 0;
    for (qsizetype in = 0; in < size; ++in) {
        char ch = data[in];
        if (ch == '\r' && in + 1 < size && data[in + 1] == '\n')
            ++in;
        if (ch == '\r' || ch == '\n')
            ch = ' ';
        data[out++] = ch;
    }
    bytes.truncate(out);
}

// The text of a JSON value that has one, from what the parser gave for it: a
// string's value, or the JSON text of a number (as written), true, false or
// null. An array or an object has no text here: no member read as a text
// holds one in a bookmarks file.
QString JSONValueText(std::string_view json)
{
    return QString::fromUtf8(json.data(), static_cast<qsizetype>(json.size()));
}

// A text as the book stores it. With a UTF-8 code page the parsed bytes are
// that text already, unless decoding would change them (a leading U+FEFF is
// dropped, a sequence that is no character replaced): those take the long way.
std::string bookText(std::string_view json)
{
    static const bool utf8 = CodePage::System() == "UTF-8";
    if (utf8 && !json.starts_with("\xEF\xBB\xBF")
        && QByteArrayView(json.data(), static_cast<qsizetype>(json.size())).isValidUtf8())
        return std::string(json);
    return ToAnsi(JSONValueText(json));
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
    std::string_view json;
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
    OwnedFolder folder {new URLFOLDER_T};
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
            m_frames.back().slot = SlotFor(m_frames.back(), {text, length});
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
            root.folder->strName = bookText(root.name.json);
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

    struct Frame
    {
        explicit Frame(Kind frameKind, int arrayDepth = 0, URLFOLDER_T* into = nullptr)
            : kind(frameKind)
            , depth(arrayDepth)
            , folder(into)
        { }

        Kind kind;
        Slot slot = Slot::Other;
        std::size_t root = 0; // RootObject, and the root named by a Root slot
        int depth = 0; // Children: 1 for a root's array; Element: its array's
        URLFOLDER_T* folder = nullptr; // Children: where its elements go
        TextMember type, name, url; // Element
        ArrayMember children = ArrayMember::Missing; // Element
        OwnedFolder contents; // Element: what its "children" held
        QString fault; // Children: its first; Element: the first inside "children"
    };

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
        member.json = json;
    }

    static ArrayMember ArrayState(Value value)
    {
        return value == Value::Array ? ArrayMember::Array : ArrayMember::NotArray;
    }

    // A value begins (a text is also its end): where it belongs decides what
    // is read of it.
    void Take(Value value, std::string_view json)
    {
        if (m_frames.empty()) {
            m_topIsObject = value == Value::Object;
            if (m_topIsObject)
                m_frames.emplace_back(Kind::TopObject);
            else
                Skip(value);
            return;
        }
        Frame& frame = m_frames.back();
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
                m_frames.emplace_back(Kind::Roots);
                return;
            }
            break;
        case Slot::Root: {
            Root& root = m_roots[frame.root];
            root.seen = true;
            root.isObject = value == Value::Object;
            if (root.isObject) {
                const std::size_t index = frame.root;
                m_frames.emplace_back(Kind::RootObject).root = index;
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
                    m_frames.emplace_back(Kind::Children, 1, root.folder.get());
                    return;
                }
            } else {
                frame.children = ArrayState(value);
                if (value == Value::Array && MayHoldFolders(frame)) {
                    frame.contents.reset(new URLFOLDER_T);
                    URLFOLDER_T* contents = frame.contents.get();
                    const int depth = frame.depth + 1;
                    m_frames.emplace_back(Kind::Children, depth, contents);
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
        return element.type.state == TextMember::State::Text
            && JSONValueText(element.type.json) == QLatin1String("folder");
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
        m_frames.emplace_back(Kind::Element, depth);
    }

    bool Close()
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        Frame& closed = m_frames.back();
        if (closed.kind == Kind::Element)
            AddElement(closed, m_frames[m_frames.size() - 2]);
        else if (closed.kind == Kind::Children)
            EndChildren(closed, m_frames[m_frames.size() - 2]);
        m_frames.pop_back();
        return true;
    }

    void EndChildren(Frame& array, Frame& owner)
    {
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
        const QString type
            = element.type.state == TextMember::State::Text ? JSONValueText(element.type.json) : QString();
        QString fault = ElementFault(element, type);
        if (!fault.isNull()) {
            array.fault = std::move(fault);
        } else if (type == QLatin1String("url")) {
            array.folder->lstItems.push_back(
                new URLITEM_T {bookText(element.name.json), bookText(element.url.json), {}});
        } else if (type == QLatin1String("folder")) {
            URLFOLDER_T* folder = element.contents ? element.contents.release() : new URLFOLDER_T;
            folder->strName = bookText(element.name.json);
            array.folder->lstFolders.push_back(folder);
        }
    }

    // Checked in the order a walk of the tree checks them.
    static QString ElementFault(const Frame& element, const QString& type)
    {
        if (element.type.state == TextMember::State::Missing)
            return missing(kElement, "type");
        if (type == QLatin1String("url")) {
            const QString fault = textFault(element.name, "name", kElement);
            return fault.isNull() ? textFault(element.url, "url", kElement) : fault;
        }
        if (type != QLatin1String("folder"))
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

    std::vector<Frame> m_frames;
    int m_skipDepth = 0;
    bool m_topIsObject = false;
    bool m_rootsSeen = false;
    bool m_rootsIsObject = false;
    std::array<Root, kRootKeys.size()> m_roots;
};

} // namespace

void ReadChromeBookmarksText(QByteArray bytes, URLFOLDER_T* pFolder)
{
    // No JSON text holds a NUL byte; the in-place parser would stop at it.
    if (bytes.contains('\0'))
        refuse(QStringLiteral("The file is not a JSON text."));
    joinLines(bytes);
    // RapidJSON 1.1 takes every byte a UTF-8 sequence announces before it
    // checks them, so a text cut inside a sequence would be read past its end:
    // the NUL bytes after the text keep that read inside the buffer.
    bytes.append(4, '\0');

    // Parsed in place, as events: the texts stay in the buffer and no JSON
    // tree is built. The iterative parser keeps deep nesting off the call
    // stack; numbers stay as written.
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag
        | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
    ChromeTreeHandler handler;
    rapidjson::InsituStringStream stream(bytes.data());
    const rapidjson::ParseResult parsed = rapidjson::Reader().Parse<kFlags>(stream, handler);
    if (parsed.IsError()) {
        if (parsed.Code() == rapidjson::kParseErrorStringInvalidEncoding)
            refuse(QStringLiteral("The file is not valid UTF-8."));
        refuse(QStringLiteral("The file is not valid JSON: %1")
                   .arg(QString::fromUtf8(rapidjson::GetParseError_En(parsed.Code()))));
    }
    handler.Finish(pFolder);
}

void ReadChromeBookmarks(const QString& path, URLFOLDER_T* pFolder)
{
    // Only a regular file is opened: opening a pipe could block, and a device
    // could stream forever.
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw ChromeImportError(QStringLiteral("Cannot read \"%1\": not a file").arg(path).toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw ChromeImportError(
            QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()).toStdString());
    try {
        ReadChromeBookmarksText(file.readAll(), pFolder);
    } catch (const ChromeImportError& error) {
        throw ChromeImportError(
            QStringLiteral("\"%1\" is not a Chrome bookmarks file that can be imported: %2")
                .arg(path, QString::fromStdString(error.what()))
                .toStdString());
    }
}
