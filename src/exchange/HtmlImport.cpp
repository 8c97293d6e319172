#include "exchange/HtmlImport.h"

#include "platform/CodePage.h"
#include "platform/Trim.h"
#include "platform/Utf8Lines.h"

#include <algorithm>
#include <array>

namespace {

// Slot k holds the folder that lines of level k go into; slot 1 is the root,
// slot 0 stays empty. A folder line at level k fills slot k + 1. Slots are only
// ever overwritten, so the nesting depth is bounded by the table.
constexpr int kLevelSlots = 19;
using LevelTable = std::array<URLFOLDER_T*, kLevelSlots>;

constexpr QStringView kSeparatorTag = u"<HR>";
constexpr QStringView kFolderTag = u"<DT><H3";
constexpr QStringView kItemTag = u"<DT><A HREF=";
constexpr QStringView kPlaceScheme = u"place:";

// `count` characters from 1-based `start` on; empty for a count below 1.
QStringView copyText(QStringView text, qsizetype start, qsizetype count)
{
    if (count < 1 || start > text.size())
        return {};
    return text.sliced(start - 1, std::min(count, text.size() - start + 1));
}

// The part after the last ">", or the whole text when it holds none.
QStringView afterLastBracket(QStringView text)
{
    return text.sliced(text.lastIndexOf(u'>') + 1);
}

// Four characters of indentation in front of the first "<" make one level.
int lineLevel(QStringView raw)
{
    const qsizetype position = raw.indexOf(u'<');
    return position < 0 ? 0 : static_cast<int>(std::min<qsizetype>(position / 4, kLevelSlots));
}

// The text between the first two double quotes; empty without two of them.
QStringView quotedAddress(QStringView line)
{
    const qsizetype open = line.indexOf(u'"');
    if (open < 0)
        return {};
    const qsizetype close = line.indexOf(u'"', open + 1);
    return close < 0 ? QStringView() : line.sliced(open + 1, close - open - 1);
}

void readFolderLine(QStringView line, int level, LevelTable& table)
{
    if (level < 1 || level + 1 >= kLevelSlots || !table[level])
        return;
    // Without "<DT><H3", the character after it and the closing "</H3>".
    const QStringView name = afterLastBracket(copyText(line, 9, line.size() - 13));
    auto* folder = new URLFOLDER_T;
    folder->strName = ToAnsi(name.toString());
    table[level]->lstFolders.push_back(folder);
    table[level + 1] = folder;
}

void readItemLine(QStringView line, int level, const LevelTable& table)
{
    if (level < 1 || level >= kLevelSlots || !table[level])
        return;
    // Without "<DT><A " and the closing "</A>".
    const QStringView anchor = copyText(line, 8, line.size() - 11);
    if (copyText(anchor, 7, 6) == kPlaceScheme)
        return;
    table[level]->lstItems.push_back(new URLITEM_T {
        ToAnsi(afterLastBracket(anchor).toString()), ToAnsi(quotedAddress(line).toString()), {}});
}

} // namespace

void ReadBookmarkHTML(const QString& path, URLFOLDER_T* root)
{
    const QString text = LoadUtf8Text(path);
    ReadBookmarkLines(SplitLines(text), root);
}

void ReadBookmarkLines(const QList<QStringView>& lines, URLFOLDER_T* root)
{
    LevelTable table {};
    table[1] = root;
    // Every line is looked at, the last one too: a file that ends without its
    // closing list tag keeps its last item.
    for (const QStringView raw : lines) {
        QStringView line = TrimLowChars(raw);
        // The separator tag and the four characters after it go, so that a
        // folder or item written behind a separator on its line still counts.
        if (line.startsWith(kSeparatorTag))
            line = line.sliced(std::min<qsizetype>(8, line.size()));
        if (line.startsWith(kFolderTag))
            readFolderLine(line, lineLevel(raw), table);
        else if (line.startsWith(kItemTag))
            readItemLine(line, lineLevel(raw), table);
    }
}
