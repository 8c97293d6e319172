// The charset a bookmark HTML file is read in, and the decoding into UTF-8 (iconv).
#include "core/exchange/HtmlCharset.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>
#include <utility>

namespace {

constexpr QByteArrayView kReplacement = "\xEF\xBF\xBD"; // U+FFFD

bool isUtf8Name(const std::string& charset)
{
    return charset == "UTF-8";
}

iconv_t openIconv(const std::string& charset)
{
    return iconv_open("UTF-8", charset.c_str());
}

bool iconvKnows(const std::string& charset)
{
    const iconv_t cd = openIconv(charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

// Labels that browsers read in another charset than the one named, and the
// iconv name of the charset they read them in.
constexpr std::array<std::pair<QByteArrayView, const char*>, 24> kBrowserCharsets {{
    {"iso-8859-1", kUndeclaredCharset},
    {"iso8859-1", kUndeclaredCharset},
    {"iso_8859-1", kUndeclaredCharset},
    {"latin1", kUndeclaredCharset},
    {"l1", kUndeclaredCharset},
    {"us-ascii", kUndeclaredCharset},
    {"ascii", kUndeclaredCharset},
    {"cp819", kUndeclaredCharset},
    {"gb2312", "GB18030"},
    {"gbk", "GB18030"},
    {"x-gbk", "GB18030"},
    {"csgb2312", "GB18030"},
    {"shift_jis", "CP932"},
    {"shift-jis", "CP932"},
    {"sjis", "CP932"},
    {"x-sjis", "CP932"},
    {"ms932", "CP932"},
    {"ms_kanji", "CP932"},
    {"windows-31j", "CP932"},
    {"big5", "BIG5-HKSCS"},
    {"x-x-big5", "BIG5-HKSCS"},
    {"utf-16", "UTF-8"},
    {"utf-16le", "UTF-8"},
    {"utf-16be", "UTF-8"},
}};

// A label as written in a META tag: letters, digits and "-_.:" only, so that
// nothing else (an iconv suffix such as "//IGNORE") reaches iconv.
bool isPlainLabel(QByteArrayView label)
{
    return !label.isEmpty() && std::all_of(label.begin(), label.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'
            || c == ':';
    });
}

// Whether `name` is one of the charsets of bytes that a bookmark file may
// declare. Wide charsets (UCS-4, UTF-32, UTF-7, WCHAR_T, ...) are refused:
// iconv would read the file's ASCII as other characters, and some of them
// give bytes that are no UTF-8.
bool isByteCharset(const std::string& name)
{
    static const QRegularExpression byteCharsets(QRegularExpression::anchoredPattern(QStringLiteral(
        "ISO[-_]?8859-([1-9]|1[0-6])|WINDOWS-125[0-8]|CP125[0-8]|KOI8-[RU]|EUC-(JP|KR)|ISO-2022-JP"
        "|GB18030|BIG5(-HKSCS)?|MACINTOSH|IBM866|CP866|WINDOWS-874|TIS-620|UTF-8")));
    return byteCharsets.match(QString::fromStdString(name)).hasMatch();
}

// The iconv name of a lower-case label; empty for a label iconv cannot read.
std::string charsetOfLabel(QByteArrayView label)
{
    if (!isPlainLabel(label))
        return {};
    for (const auto& [known, charset] : kBrowserCharsets) {
        if (label == known)
            return charset;
    }
    std::string name = label.toByteArray().toUpper().toStdString();
    if (name == "UTF8")
        name = "UTF-8";
    return isByteCharset(name) && iconvKnows(name) ? name : std::string();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The value of the first "charset=" in a META tag's lower-case text.
QByteArrayView charsetLabelIn(QByteArrayView tag)
{
    for (qsizetype at = tag.indexOf("charset"); at >= 0; at = tag.indexOf("charset", at + 1)) {
        qsizetype i = at + 7;
        while (i < tag.size() && isBlank(tag[i]))
            ++i;
        if (i == tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && isBlank(tag[i]))
            ++i;
        char quote = 0;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\''))
            quote = tag[i++];
        const qsizetype start = i;
        while (i < tag.size() && tag[i] != quote && tag[i] != ';' && !isBlank(tag[i]) && tag[i] != '>'
               && !(quote == 0 && (tag[i] == '"' || tag[i] == '\'')))
            ++i;
        if (i > start)
            return tag.sliced(start, i - start);
    }
    return {};
}

// The lead byte of a UTF-8 character: how many bytes follow it, and the
// range the first of them must lie in (which rules out overlong forms,
// surrogates and code points beyond U+10FFFF). None for a byte that starts
// no character.
struct Utf8Lead
{
    int more = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

Utf8Lead utf8Lead(unsigned char byte)
{
    if (byte >= 0xC2 && byte <= 0xDF)
        return {1, 0x80, 0xBF};
    if (byte == 0xE0)
        return {2, 0xA0, 0xBF};
    if (byte == 0xED)
        return {2, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {2, 0x80, 0xBF};
    if (byte == 0xF0)
        return {3, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {3, 0x80, 0xBF};
    if (byte == 0xF4)
        return {3, 0x80, 0x8F};
    return {};
}

// Where the last character of `text` starts when it may be cut off: at a
// lead byte followed by fewer than four continuation bytes; else the end.
qsizetype startOfLastCharacter(QByteArrayView text)
{
    qsizetype at = text.size();
    for (int steps = 0; steps < 3 && at > 0 && (static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80;
         ++steps)
        --at;
    if (at > 0 && static_cast<unsigned char>(text[at - 1]) >= 0xC0)
        return at - 1;
    return text.size();
}

} // namespace

class Utf8Decoder::Iconv
{
public:
    explicit Iconv(const std::string& charset)
        : m_cd(openIconv(charset))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("Cannot read text in the charset " + charset);
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    iconv_t cd() const { return m_cd; }

private:
    iconv_t m_cd;
};

std::string DeclaredHtmlCharset(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return "UTF-8";
    if (head.startsWith("\xFF\xFE"))
        return "UTF-16LE";
    if (head.startsWith("\xFE\xFF"))
        return "UTF-16BE";
    const QByteArray lower = head.first(std::min(head.size(), kCharsetPrescanBytes)).toByteArray().toLower();
    const QByteArrayView text(lower);
    for (qsizetype at = text.indexOf("<meta"); at >= 0; at = text.indexOf("<meta", at + 5)) {
        const qsizetype close = text.indexOf('>', at);
        const QByteArrayView tag = text.sliced(at, (close < 0 ? text.size() : close) - at);
        // A label no charset goes by does not count: the search goes on.
        std::string charset = charsetOfLabel(charsetLabelIn(tag));
        if (!charset.empty())
            return charset;
    }
    return {};
}

std::string ChosenHtmlCharset(QByteArrayView head, const std::function<bool()>& isValidUtf8)
{
    std::string charset = DeclaredHtmlCharset(head);
    if (charset.empty())
        charset = isValidUtf8() ? "UTF-8" : kUndeclaredCharset;
    return charset;
}

Utf8Decoder::Utf8Decoder(const std::string& charset)
{
    if (!isUtf8Name(charset))
        m_iconv = std::make_unique<Iconv>(charset);
    if (charset.starts_with("UTF-16"))
        m_unitBytes = 2;
}

Utf8Decoder::~Utf8Decoder() = default;

void Utf8Decoder::Decode(QByteArrayView bytes, bool last, QByteArray& utf8)
{
    if (m_iconv)
        decodeOther(bytes, last, utf8);
    else
        decodeUtf8(bytes, last, utf8);
}

void Utf8Decoder::replace(QByteArray& utf8)
{
    utf8.append(kReplacement);
    ++m_replaced;
}

// As browsers decode UTF-8: each longest start of a character that cannot
// go on becomes one U+FFFD, and the byte that broke it is read afresh.
void Utf8Decoder::decodeUtf8(QByteArrayView bytes, bool last, QByteArray& utf8)
{
    QByteArray joined;
    QByteArrayView text = bytes;
    if (!m_pending.isEmpty()) {
        joined = std::exchange(m_pending, {});
        joined.append(bytes);
        text = joined;
    }
    qsizetype i = 0;
    // Most text is valid: taken whole, all but a character cut at its end.
    const qsizetype whole = startOfLastCharacter(text);
    if (text.first(whole).isValidUtf8()) {
        utf8.append(text.first(whole));
        i = whole;
    }
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            utf8.append(text[i++]);
            continue;
        }
        const Utf8Lead lead = utf8Lead(byte);
        qsizetype end = i + 1;
        bool complete = lead.more > 0;
        for (int k = 0; complete && k < lead.more; ++k, ++end) {
            if (end == text.size()) {
                if (!last) {
                    m_pending = text.sliced(i).toByteArray();
                    return;
                }
                complete = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[end]);
            if (next < (k == 0 ? lead.low : 0x80) || next > (k == 0 ? lead.high : 0xBF)) {
                complete = false;
                break;
            }
        }
        if (complete)
            utf8.append(text.sliced(i, end - i));
        else
            replace(utf8);
        i = end;
    }
}

// Through iconv: a code unit (a byte; two in UTF-16) that starts no
// character of the charset becomes one U+FFFD, and what follows it is read
// afresh.
void Utf8Decoder::decodeOther(QByteArrayView bytes, bool last, QByteArray& utf8)
{
    QByteArray input = std::exchange(m_pending, {});
    input.append(bytes);
    char* in = input.data();
    size_t inLeft = static_cast<size_t>(input.size());
    while (inLeft > 0) {
        const qsizetype start = utf8.size();
        utf8.resize(start + static_cast<qsizetype>(inLeft) * 4 + 16);
        char* out = utf8.data() + start;
        size_t outLeft = static_cast<size_t>(utf8.size() - start);
        const size_t result = iconv(m_iconv->cd(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        utf8.chop(static_cast<qsizetype>(outLeft));
        if (result != static_cast<size_t>(-1) || error == E2BIG)
            continue;
        if (error == EINVAL && !last) {
            m_pending = QByteArray(in, static_cast<qsizetype>(inLeft));
            return;
        }
        replace(utf8);
        const size_t skipped = std::min(inLeft, m_unitBytes);
        in += skipped;
        inLeft -= skipped;
    }
}

DecodedHtml DecodeHtmlBytes(QByteArrayView bytes)
{
    Utf8Decoder decoder(ChosenHtmlCharset(bytes, [bytes] { return bytes.isValidUtf8(); }));
    DecodedHtml decoded;
    decoder.Decode(bytes, true, decoded.utf8);
    decoded.replaced = decoder.Replaced();
    return decoded;
}
