// The charset of a bookmark HTML file, and its text turned into UTF-8.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>
#include <string>

// A bookmark HTML file is read in the charset a browser would read it in: a
// byte-order mark decides, else a charset named by a META tag near the start
// (either form: <META CHARSET="..."> or a CONTENT of "text/html; charset=..."),
// else the text is UTF-8 when it is valid UTF-8 and windows-1252 when not.
// Bytes that are no text in the charset become U+FFFD, and are counted.

// How much of the file's start is searched for a META tag.
inline constexpr qsizetype kCharsetPrescanBytes = 1024;

// The charset for text with no declaration that is not valid UTF-8.
inline constexpr const char* kUndeclaredCharset = "WINDOWS-1252";

// The iconv name of the charset the text starting with `head` declares:
// "UTF-8" or "UTF-16LE"/"UTF-16BE" after a byte-order mark, else that of the
// first META tag in its first kCharsetPrescanBytes that names a charset iconv
// can read (labels browsers read in another charset mapped as they map them:
// ISO-8859-1 and ASCII as windows-1252, GB2312 and GBK as GB18030, Shift_JIS
// as its Windows form, a UTF-16 label as UTF-8). Empty when it declares none.
std::string DeclaredHtmlCharset(QByteArrayView head);

// The charset to read a file in: the one `head` declares, else UTF-8 when
// `isValidUtf8` says the whole text is, else windows-1252. `isValidUtf8` is
// asked only when there is no declaration.
std::string ChosenHtmlCharset(QByteArrayView head, const std::function<bool()>& isValidUtf8);

// Text of one charset turned into UTF-8 as it arrives, piece by piece; a
// character cut by the end of a piece is completed by the next.
class Utf8Decoder
{
public:
    // `charset` is an iconv name; throws std::runtime_error when iconv has
    // no such charset.
    explicit Utf8Decoder(const std::string& charset);
    ~Utf8Decoder();
    Utf8Decoder(const Utf8Decoder&) = delete;
    Utf8Decoder& operator=(const Utf8Decoder&) = delete;

    // Appends the UTF-8 of `bytes` to `utf8`. With `last`, `bytes` end the
    // text, and a character they leave unfinished is replaced too.
    void Decode(QByteArrayView bytes, bool last, QByteArray& utf8);

    // How many byte sequences have been replaced by U+FFFD so far.
    qint64 Replaced() const { return m_replaced; }

private:
    void decodeUtf8(QByteArrayView bytes, bool last, QByteArray& utf8);
    void decodeOther(QByteArrayView bytes, bool last, QByteArray& utf8);
    void replace(QByteArray& utf8);

    class Iconv;
    std::unique_ptr<Iconv> m_iconv; // none for UTF-8
    std::size_t m_unitBytes = 1; // the charset's code unit
    QByteArray m_pending; // the start of a character cut by the end of a piece
    qint64 m_replaced = 0;
};

// Whole bytes of a bookmark HTML file in UTF-8, by the rule above, and how
// many byte sequences were replaced.
struct DecodedHtml
{
    QByteArray utf8;
    qint64 replaced = 0;
};
DecodedHtml DecodeHtmlBytes(QByteArrayView bytes);
