// TIniFile: each write reaches the file at once; lines it does not touch stay as read.
#include "core/platform/IniFile.h"

#include "core/platform/DurableFile.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <stdexcept>
#include <vector>

namespace {

// The file is handled as bytes, line by line, so that every line the object
// does not write comes back exactly as it was read, whatever its encoding.
struct IniLine
{
    QByteArray content; // without its line end
    QByteArray end; // "\n", "\r\n", or empty for a last line without one
};

struct IniText
{
    QByteArray bom;
    std::vector<IniLine> lines;
};

const QByteArray Utf8Bom("\xEF\xBB\xBF");

IniText parseText(const QByteArray& raw)
{
    IniText text;
    QByteArray body = raw;
    if (body.startsWith(Utf8Bom)) {
        text.bom = Utf8Bom;
        body.remove(0, Utf8Bom.size());
    }
    qsizetype start = 0;
    while (start < body.size()) {
        const qsizetype lf = body.indexOf('\n', start);
        const qsizetype stop = lf < 0 ? body.size() : lf;
        IniLine line;
        line.content = body.mid(start, stop - start);
        if (lf >= 0)
            line.end = "\n";
        if (lf >= 0 && line.content.endsWith('\r')) {
            line.content.chop(1);
            line.end = "\r\n";
        }
        text.lines.push_back(std::move(line));
        start = stop + 1;
    }
    return text;
}

// A missing or unreadable file reads as an empty one.
IniText readForLookup(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseText(file.readAll());
}

[[noreturn]] void failToRead(const QString& path, const QFile& file)
{
    throw std::runtime_error(
        QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()).toStdString());
}

// A file that exists but cannot be opened or read to its end must not be
// replaced by the few lines a write would produce.
IniText readForUpdate(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        failToRead(path, file);
    const QByteArray raw = file.readAll();
    if (file.error() != QFileDevice::NoError)
        failToRead(path, file);
    return parseText(raw);
}

QByteArray joined(const IniText& text)
{
    QByteArray raw = text.bom;
    for (const IniLine& line : text.lines)
        raw += line.content + line.end;
    return raw;
}

void saveText(const QString& path, const QByteArray& raw)
{
    // The whole file is written anew each time: either every line lands or
    // the old file stays as it was.
    try {
        DurableFile file(path, DurableFile::Fallback::WriteInPlace);
        file.write(raw.constData(), static_cast<std::size_t>(raw.size()));
        file.commit();
    } catch (const DurableFileError& error) {
        throw std::runtime_error(QStringLiteral("Cannot write \"%1\": %2")
                                     .arg(path, QString::fromUtf8(error.what()))
                                     .toStdString());
    }
}

// Qt's fromUtf8 drops a leading U+FEFF, which here is the first character of
// a name or value: only the file's own byte-order mark is skipped (parseText).
QString decoded(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool isComment(const QByteArray& trimmed)
{
    return trimmed.startsWith(';');
}

bool isSectionHeader(const QByteArray& trimmed)
{
    return trimmed.startsWith('[');
}

QString sectionName(const QByteArray& trimmed)
{
    const qsizetype close = trimmed.indexOf(']');
    const QByteArray name = trimmed.mid(1, close < 0 ? -1 : close - 1);
    return decoded(name).trimmed();
}

// The key of a "key=value" line, trimmed; a null string when the line holds none.
QString keyName(const QByteArray& content)
{
    const qsizetype equals = content.indexOf('=');
    if (equals < 0)
        return {};
    return decoded(content.left(equals)).trimmed();
}

QString valueOf(const QByteArray& content)
{
    return decoded(content.mid(content.indexOf('=') + 1));
}

// Where a key stands in the text: the first line holding it in a section of
// that name, and the line after which a new key of the section is inserted
// (the last key line of the section's first occurrence, or its header).
struct KeyPlace
{
    qsizetype keyLine = -1;
    qsizetype sectionEnd = -1;
};

KeyPlace locate(const IniText& text, const QString& section, const QString& key)
{
    KeyPlace place;
    bool inSection = false;
    bool inFirstOccurrence = false;
    for (qsizetype i = 0; i < static_cast<qsizetype>(text.lines.size()); ++i) {
        const QByteArray trimmed = text.lines[static_cast<size_t>(i)].content.trimmed();
        if (trimmed.isEmpty() || isComment(trimmed))
            continue;
        if (isSectionHeader(trimmed)) {
            inSection = sameName(sectionName(trimmed), section);
            inFirstOccurrence = inSection && place.sectionEnd < 0;
            if (inFirstOccurrence)
                place.sectionEnd = i;
            continue;
        }
        if (!inSection)
            continue;
        const QString name = keyName(trimmed);
        if (name.isNull())
            continue;
        if (inFirstOccurrence)
            place.sectionEnd = i;
        if (sameName(name, key)) {
            place.keyLine = i;
            return place;
        }
    }
    return place;
}

const IniLine* findKeyLine(const IniText& text, const QString& section, const QString& key)
{
    const KeyPlace place = locate(text, section.trimmed(), key.trimmed());
    return place.keyLine < 0 ? nullptr : &text.lines[static_cast<size_t>(place.keyLine)];
}

QString lookUp(const IniText& text, const QString& section, const QString& key, const QString& defaultValue)
{
    const IniLine* line = findKeyLine(text, section, key);
    return line ? valueOf(line->content) : defaultValue;
}

QByteArray lineEndOf(const IniText& text)
{
    for (const IniLine& line : text.lines) {
        if (!line.end.isEmpty())
            return line.end;
    }
    return "\n";
}

void insertLine(IniText& text, qsizetype index, const QByteArray& content)
{
    const QByteArray end = lineEndOf(text);
    if (index > 0 && text.lines[static_cast<size_t>(index - 1)].end.isEmpty())
        text.lines[static_cast<size_t>(index - 1)].end = end;
    text.lines.insert(text.lines.begin() + index, IniLine {content, end});
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Names and values that would read back as other lines, or as other text (half
// a surrogate pair has no UTF-8 form), are refused.
void checkEntry(const QString& section, const QString& key, const QString& value)
{
    const QString trimmedKey = key.trimmed();
    const QString trimmedSection = section.trimmed();
    if (trimmedSection.isEmpty() || trimmedSection.contains(QLatin1Char(']')) || hasLineBreak(section)
        || !section.isValidUtf16())
        throw std::runtime_error(
            QStringLiteral("Invalid ini section name \"%1\"").arg(section).toStdString());
    if (trimmedKey.isEmpty() || trimmedKey.contains(QLatin1Char('='))
        || trimmedKey.startsWith(QLatin1Char(';')) || trimmedKey.startsWith(QLatin1Char('['))
        || hasLineBreak(key) || !key.isValidUtf16())
        throw std::runtime_error(QStringLiteral("Invalid ini key name \"%1\"").arg(key).toStdString());
    if (hasLineBreak(value))
        throw std::runtime_error(
            QStringLiteral("The value of ini key \"%1\" cannot hold a line break").arg(key).toStdString());
    if (!value.isValidUtf16())
        throw std::runtime_error(
            QStringLiteral("The value of ini key \"%1\" is not valid text").arg(key).toStdString());
}

// The value replaced in its line, or the key (and the section if need be) added.
void setValue(IniText& text, const QString& section, const QString& key, const QString& value)
{
    const KeyPlace place = locate(text, section.trimmed(), key.trimmed());
    const QByteArray content = key.trimmed().toUtf8() + '=' + value.toUtf8();
    if (place.keyLine >= 0) {
        text.lines[static_cast<size_t>(place.keyLine)].content = content;
    } else if (place.sectionEnd >= 0) {
        insertLine(text, place.sectionEnd + 1, content);
    } else {
        const auto count = static_cast<qsizetype>(text.lines.size());
        insertLine(text, count, '[' + section.trimmed().toUtf8() + ']');
        insertLine(text, count + 1, content);
    }
}

// The locale's short date form, with a four-digit year so that dates read back
// in the right century.
QString dateFormat()
{
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return QLocale().dateFormat(QLocale::ShortFormat).replace(twoDigitYear, QStringLiteral("yyyy"));
}

} // namespace

TIniFile::TIniFile(const QString& path)
    : m_path(path)
{ }

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return lookUp(m_batch ? parseText(*m_batch) : readForLookup(m_path), section, key, defaultValue);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    const int value = ReadString(section, key, QString()).trimmed().toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QDate TIniFile::ReadDate(const QString& section, const QString& key, const QDate& defaultValue) const
{
    const QDate date = QLocale().toDate(ReadString(section, key, QString()).trimmed(), dateFormat());
    return date.isValid() ? date : defaultValue;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return findKeyLine(m_batch ? parseText(*m_batch) : readForLookup(m_path), section, key) != nullptr;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    checkEntry(section, key, value);
    if (m_batch) {
        *m_batch = IniWriteString(*m_batch, section, key, value);
        return;
    }
    IniText text = readForUpdate(m_path);
    setValue(text, section, key, value);
    saveText(m_path, joined(text));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteDate(const QString& section, const QString& key, const QDate& value)
{
    WriteString(section, key, QLocale().toString(value, dateFormat()));
}

void TIniFile::BeginBatch()
{
    m_batch = joined(readForUpdate(m_path));
}

void TIniFile::CommitBatch()
{
    const QByteArray text = std::move(m_batch).value();
    m_batch.reset();
    saveText(m_path, text);
}

QString IniReadString(const QByteArray& text, const QString& section, const QString& key,
                      const QString& defaultValue)
{
    return lookUp(parseText(text), section, key, defaultValue);
}

QByteArray IniWriteString(const QByteArray& text, const QString& section, const QString& key,
                          const QString& value)
{
    checkEntry(section, key, value);
    IniText parsed = parseText(text);
    setValue(parsed, section, key, value);
    return joined(parsed);
}
