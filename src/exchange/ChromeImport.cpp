#include "exchange/ChromeImport.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <vector>

namespace {

using rapidjson::SizeType;
using rapidjson::Value;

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

// The text of a JSON value: a string's value, or the JSON text of a number
// (as written), true, false or null. An array or an object has no text here:
// no member read as a text holds one in a bookmarks file.
std::optional<QString> JSONValueText(const Value& value)
{
    if (value.IsString())
        return QString::fromUtf8(value.GetString(), value.GetStringLength());
    if (value.IsBool())
        return value.GetBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.IsNull())
        return QStringLiteral("null");
    return std::nullopt;
}

// The first member of that name; a missing one refuses the file.
const Value& member(const Value& object, const char* name, const char* holder)
{
    const auto found = object.FindMember(name);
    if (found == object.MemberEnd())
        refuse(QStringLiteral("%1 has no \"%2\".").arg(QLatin1String(holder), QLatin1String(name)));
    return found->value;
}

const Value& objectMember(const Value& object, const char* name, const char* holder)
{
    const Value& value = member(object, name, holder);
    if (!value.IsObject())
        refuse(
            QStringLiteral("\"%1\" of %2 is not an object.").arg(QLatin1String(name), QLatin1String(holder)));
    return value;
}

const Value& arrayMember(const Value& object, const char* name, const char* holder)
{
    const Value& value = member(object, name, holder);
    if (!value.IsArray())
        refuse(
            QStringLiteral("\"%1\" of %2 is not an array.").arg(QLatin1String(name), QLatin1String(holder)));
    return value;
}

QString textMember(const Value& object, const char* name, const char* holder)
{
    const std::optional<QString> text = JSONValueText(member(object, name, holder));
    if (!text)
        refuse(QStringLiteral("\"%1\" of %2 is not a text.").arg(QLatin1String(name), QLatin1String(holder)));
    return *text;
}

URLFOLDER_T* appendFolder(URLFOLDER_T* parent, const QString& name)
{
    auto* folder = new URLFOLDER_T;
    parent->lstFolders.push_back(folder);
    folder->strName = ToAnsi(name);
    return folder;
}

void appendItem(URLFOLDER_T* folder, const QString& title, const QString& address)
{
    auto* item = new URLITEM_T;
    folder->lstItems.push_back(item);
    item->strTitle = ToAnsi(title);
    item->strAddress = ToAnsi(address);
}

struct PendingChildren
{
    const Value* children;
    URLFOLDER_T* folder;
    SizeType next = 0;
};

// Reads one "children" array into pFolder, depth first in array order: a
// sub-folder is filled whole before the next element. The walk keeps its own
// stack, whose height is the folder depth.
void AddChromeChildren(const Value& pChildren, URLFOLDER_T* pFolder)
{
    static constexpr const char* kElement = "a bookmark element";
    std::vector<PendingChildren> pending {{&pChildren, pFolder}};
    while (!pending.empty()) {
        PendingChildren& current = pending.back();
        if (current.next == current.children->Size()) {
            pending.pop_back();
            continue;
        }
        const Value& element = (*current.children)[current.next++];
        if (!element.IsObject())
            refuse(QStringLiteral("An element of \"children\" is not an object."));
        // A type that has no text is no known type either: the element is skipped.
        const std::optional<QString> type = JSONValueText(member(element, "type", kElement));
        if (type == QLatin1String("url")) {
            appendItem(current.folder, textMember(element, "name", kElement),
                       textMember(element, "url", kElement));
        } else if (type == QLatin1String("folder")) {
            const QString name = textMember(element, "name", kElement);
            const Value& children = arrayMember(element, "children", kElement);
            if (pending.size() > static_cast<size_t>(kMaxChromeFolderDepth))
                refuse(
                    QStringLiteral("Folders are nested deeper than %1 levels.").arg(kMaxChromeFolderDepth));
            pending.push_back({&children, appendFolder(current.folder, name)});
        }
    }
}

// Frees what was read so far when reading stops part way.
struct StagedFolder
{
    URLFOLDER_T folder;
    ~StagedFolder() { FreeFolderContents(&folder); }
};

void readRoots(const Value& top, URLFOLDER_T* pFolder)
{
    if (!top.IsObject())
        refuse(QStringLiteral("The file does not hold a JSON object."));
    const Value& roots = objectMember(top, "roots", "the file");
    for (const char* key : {"bookmark_bar", "other", "synced"}) {
        const Value& root = objectMember(roots, key, "\"roots\"");
        const QString holder = QStringLiteral("\"%1\"").arg(QLatin1String(key));
        const QByteArray holderText = holder.toUtf8();
        const QString name = textMember(root, "name", holderText.constData());
        const Value& children = arrayMember(root, "children", holderText.constData());
        AddChromeChildren(children, appendFolder(pFolder, name));
    }
}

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

    // The iterative parser keeps deep nesting off the call stack; numbers stay
    // as written.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag
        | rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::Document document;
    document.ParseInsitu<kFlags>(bytes.data());
    if (document.HasParseError()) {
        if (document.GetParseError() == rapidjson::kParseErrorStringInvalidEncoding)
            refuse(QStringLiteral("The file is not valid UTF-8."));
        refuse(QStringLiteral("The file is not valid JSON: %1")
                   .arg(QString::fromUtf8(rapidjson::GetParseError_En(document.GetParseError()))));
    }

    StagedFolder staged;
    readRoots(document, &staged.folder);
    for (URLFOLDER_T* folder : staged.folder.lstFolders)
        pFolder->lstFolders.push_back(folder);
    staged.folder.lstFolders.clear();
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
