#include "mainwindow/AddressMatch.h"

#include "platform/CodePage.h"

#include <boost/regex.hpp>

bool IsWebAddress(const std::string& ansiText)
{
    // Inside both character classes "&amp;" stands for the five characters
    // &, a, m, p and ; -- the pattern is used as it has always been.
    static const boost::regex pattern(
        R"((http|ftp|https):\/\/[\w\-_]+(\.[\w\-_]+)+([\w\-\.,@?^=%&amp;:/~\+#]*[\w\-\@?^=%&amp;/~\+#])?)",
        boost::regex::perl | boost::regex::icase);
    return boost::regex_match(ansiText, pattern);
}

QString WebAddressFromClipboard(const QString& clipboardText)
{
    const QString cut = clipboardText.left(kClipboardAddressChars);
    return IsWebAddress(ToAnsi(cut)) ? cut : QString();
}
