// Splitting and writing the settings lines that define browsers.
#include "core/store/BrowserLine.h"

#include "core/platform/IniFile.h"

namespace BrowserLine {

namespace {

const QString kSection = QStringLiteral("BROWSER");
const QString kCountKey = QStringLiteral("Count");

// Keys are the fixed word plus the decimal number, so lineKey(3) gives "Browser3".
QString lineKey(int number)
{
    return QStringLiteral("Browser") + QString::number(number);
}

constexpr QChar kDelimiter = QLatin1Char(',');
constexpr QChar kQuote = QLatin1Char('"');

// Reads the quoted field that starts at `pos` (on its opening quote); leaves
// `pos` just after the closing quote, or at the end when none closes it.
QString readQuoted(const QString& line, qsizetype& pos)
{
    QString field;
    // Steps over the opening quote before collecting.
    ++pos;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c != kQuote) {
            field += c;
            continue;
        }
        // A doubled quote stands for one quote and the field goes on: `"a""b"` reads as a"b.
        if (pos < line.size() && line[pos] == kQuote) {
            field += kQuote;
            ++pos;
            continue;
        }
        break;
    }
    return field;
}

QString readPlain(const QString& line, qsizetype& pos)
{
    // With no later comma the field runs to the end of the line.
    qsizetype end = line.indexOf(kDelimiter, pos);
    if (end < 0)
        end = line.size();
    const QString field = line.mid(pos, end - pos);
    pos = end;
    return field;
}

} // namespace

QStringList Split(const QString& line)
{
    QStringList fields;
    qsizetype pos = 0;
    while (pos < line.size()) {
        fields << (line[pos] == kQuote ? readQuoted(line, pos) : readPlain(line, pos));
        // Only a comma is stepped over. A final comma would otherwise end the loop with no field
        // after it, so "a," yields "a" and an empty field.
        if (pos < line.size() && line[pos] == kDelimiter) {
            ++pos;
            if (pos == line.size())
                fields << QString();
        }
    }
    return fields;
}

bool DefinesBrowser(const QStringList& fields)
{
    return fields.size() >= 2;
}

bool IsDefault(const QStringList& fields)
{
    // The marker must match exactly, case included, and anything past field 2 is ignored.
    return fields.size() >= 3 && fields[2] == kDefaultMarker;
}

QString Quote(const QString& text)
{
    QString quoted = text;
    // Doubling inner quotes lets readQuoted split it back: He said "hi" becomes "He said ""hi""".
    quoted.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + quoted + kQuote;
}

QString NameField(const QString& name)
{
    if (name.contains(kDelimiter) || name.startsWith(kQuote))
        return Quote(name);
    return name;
}

QString Compose(const QString& name, const QString& quotedPath, bool isDefault)
{
    // The path is joined as given, so the caller must already have passed it through Quote.
    QString line = NameField(name) + kDelimiter + quotedPath;
    if (isDefault) {
        line += kDelimiter;
        line += kDefaultMarker;
    }
    return line;
}

int ReadCount(const TIniFile& ini)
{
    // A missing key reads as 0, and the value is clamped, so -5 gives 0 and 5000 gives kMaxCount.
    return qBound(0, ini.ReadInteger(kSection, kCountKey, 0), kMaxCount);
}

QString ReadLine(const TIniFile& ini, int number)
{
    return ini.ReadString(kSection, lineKey(number), QString());
}

void WriteCount(TIniFile& ini, int count)
{
    ini.WriteInteger(kSection, kCountKey, count);
}

void WriteLine(TIniFile& ini, int number, const QString& line)
{
    ini.WriteString(kSection, lineKey(number), line);
}

} // namespace BrowserLine
