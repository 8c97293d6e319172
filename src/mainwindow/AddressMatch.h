#pragma once

#include <QString>

#include <string>

// Recognising a web address on the clipboard, so that a new URL item can take
// it as its address.

// Whether the whole of `ansiText` (system code page) is an http, https or ftp
// address with at least one dot in its host; letters of any case.
bool IsWebAddress(const std::string& ansiText);

// How much of the clipboard text is looked at.
constexpr qsizetype kClipboardAddressChars = 1022;

// The clipboard text cut to its first kClipboardAddressChars characters when
// that cut text is a web address, else an empty text.
QString WebAddressFromClipboard(const QString& clipboardText);
