// Conversions between the system's narrow code page and the UTF-16 text of the UI.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// Model strings are narrow text in the system's "ANSI" code page, which on
// Linux is the charset of the locale. These convert between that narrow text
// and the UTF-16 text of the user interface. A character the code page lacks
// becomes "?", as does a byte sequence it cannot decode; a UTF-8 locale loses
// nothing.

namespace CodePage {

// The locale's charset, e.g. "UTF-8". The plain C locale counts as UTF-8, as it
// does for Qt itself.
const std::string& System();

// True for the names UTF-8 goes by.
bool IsUtf8(const std::string& codePage);

// Whether the system's code page is UTF-8: its text is then the UTF-8 bytes themselves.
bool SystemIsUtf8();

// Whether the system's code page reads printable ASCII as ASCII, so that such
// bytes can be compared and case-folded as they are.
bool SystemKeepsAscii();

// A byte of such text with an ASCII capital made small.
inline unsigned char LowerAscii(unsigned char c)
{
    return static_cast<unsigned>(c - 'A') < 26 ? static_cast<unsigned char>(c | 0x20) : c;
}

std::string FromUnicode(const QString& text, const std::string& codePage);
QString ToUnicode(std::string_view bytes, const std::string& codePage);

} // namespace CodePage

// The same conversions in the system code page.
std::string ToAnsi(const QString& text);
QString FromAnsi(std::string_view bytes);

// Text held as valid UTF-8 (a leading U+FEFF being a character of it, not a
// byte-order mark) in the system code page: ToAnsi of its decoding, which with
// a UTF-8 code page is the bytes themselves, handed back without a copy.
std::string Utf8TextToAnsi(std::string utf8);
