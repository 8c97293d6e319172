// The code page conversions, through iconv.
#include "core/platform/CodePage.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <langinfo.h>
#include <stdexcept>

namespace {

const char* unicodeName()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

// iconv descriptor that closes itself.
class Converter
{
public:
    Converter(const char* to, const char* from)
        : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("Cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns false at a sequence it cannot convert
    // (EILSEQ) or that is cut off at the end (EINVAL), leaving `in` on it.
    bool convert(char*& in, size_t& inLeft, char*& out, size_t& outLeft)
    {
        return iconv(m_cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) || errno == E2BIG;
    }

private:
    iconv_t m_cd;
};

} // namespace

namespace CodePage {

bool IsUtf8(const std::string& codePage)
{
    return codePage == "UTF-8" || codePage == "utf-8" || codePage == "UTF8" || codePage == "utf8";
}

bool SystemIsUtf8()
{
    static const bool systemIsUtf8 = IsUtf8(System());
    return systemIsUtf8;
}

bool SystemKeepsAscii()
{
    std::string printable;
    for (char c = ' '; c < '\x7f'; ++c)
        printable += c;
    return FromAnsi(printable) == QLatin1String(printable.data(), static_cast<qsizetype>(printable.size()));
}

const std::string& System()
{
    // Read from the environment rather than the process locale, which is
    // still "C" until QCoreApplication sets it.
    static const std::string codePage = [] {
        std::string name;
        if (locale_t user = newlocale(LC_CTYPE_MASK, "", nullptr)) {
            name = nl_langinfo_l(CODESET, user);
            freelocale(user);
        }
        if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII")
            name = "UTF-8";
        return name;
    }();
    return codePage;
}

std::string FromUnicode(const QString& text, const std::string& codePage)
{
    if (IsUtf8(codePage))
        return text.toStdString();

    Converter converter(codePage.c_str(), unicodeName());
    std::string result(static_cast<size_t>(text.size()) * 4 + 4, '\0');
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = static_cast<size_t>(text.size()) * sizeof(QChar);
    char* out = result.data();
    size_t outLeft = result.size();
    while (inLeft > 0) {
        if (converter.convert(in, inLeft, out, outLeft))
            continue;
        // A character the code page lacks: one "?" for the whole character,
        // which is two UTF-16 units for a surrogate pair.
        const auto* unit = reinterpret_cast<const QChar*>(in);
        size_t skip = sizeof(QChar);
        if (unit[0].isHighSurrogate() && inLeft >= 2 * sizeof(QChar) && unit[1].isLowSurrogate())
            skip *= 2;
        in += skip;
        inLeft -= skip;
        *out++ = '?';
        --outLeft;
    }
    result.resize(result.size() - outLeft);
    return result;
}

QString ToUnicode(std::string_view bytes, const std::string& codePage)
{
    // Qt marks undecodable UTF-8 with U+FFFD; only then is the slower
    // conversion below needed to turn them into "?".
    if (IsUtf8(codePage)) {
        QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        if (!text.contains(QChar::ReplacementCharacter))
            return text;
    }

    Converter converter(unicodeName(), codePage.c_str());
    QString result(static_cast<qsizetype>(bytes.size()) * 2 + 2, QChar());
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* out = reinterpret_cast<char*>(result.data());
    size_t outLeft = static_cast<size_t>(result.size()) * sizeof(QChar);
    while (inLeft > 0) {
        if (converter.convert(in, inLeft, out, outLeft))
            continue;
        ++in;
        --inLeft;
        *reinterpret_cast<QChar*>(out) = QLatin1Char('?');
        out += sizeof(QChar);
        outLeft -= sizeof(QChar);
    }
    result.truncate(result.size() - static_cast<qsizetype>(outLeft / sizeof(QChar)));
    return result;
}

} // namespace CodePage

std::string ToAnsi(const QString& text)
{
    return CodePage::FromUnicode(text, CodePage::System());
}

QString FromAnsi(std::string_view bytes)
{
    return CodePage::ToUnicode(bytes, CodePage::System());
}

std::string Utf8TextToAnsi(std::string utf8)
{
    if (CodePage::SystemIsUtf8())
        return utf8;
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return ToAnsi(decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size()))));
}
