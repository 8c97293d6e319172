// The web address matcher behind a new URL item's address from the clipboard.
#include "core/store/AddressMatch.h"

#include <boost/regex/icu.hpp>
#include <stdexcept>

bool IsWebAddress(const QString& text)
{
    // Inside both character classes "&amp;" stands for the five characters
    // &, a, m, p and ; -- the pattern is used as it has always been. It runs
    // over the text's code points with Unicode character classes, so "\w"
    // takes a letter such as "é" as one word character, as a single-byte code
    // page would, and not as two bytes that are no word characters.
    static const boost::u32regex pattern = boost::make_u32regex(
        R"((http|ftp|https):\/\/[\w\-_]+(\.[\w\-_]+)+([\w\-\.,@?^=%&amp;:/~\+#]*[\w\-\@?^=%&amp;/~\+#])?)",
        boost::regex::perl | boost::regex::icase);
    // Half a surrogate pair is no character of any address.
    if (!text.isValidUtf16())
        return false;
    const auto* begin = reinterpret_cast<const char16_t*>(text.utf16());
    try {
        return boost::u32regex_match(begin, begin + text.size(), pattern);
    } catch (const std::runtime_error&) {
        // Boost.Regex gives up on texts whose backtracking would need too much
        // room ("Ran out of stack space"); such a text is no address.
        return false;
    }
}

QString WebAddressFromClipboard(const QString& clipboardText)
{
    const QString cut = clipboardText.left(kClipboardAddressChars);
    return IsWebAddress(cut) ? cut : QString();
}
