// Recognising a web address on the clipboard, for a new URL item's address.
#pragma once

#include <QString>

// Recognising a web address on the clipboard, so that a new URL item can take
// it as its address.

// Whether the whole of `text` is an http, https or ftp address with at least
// one dot in its host; letters of any case. Word characters are those of every
// script, matched as characters whatever the locale's code page. A text the
// matcher gives up on (its backtracking runs out of room) is no address.
bool IsWebAddress(const QString& text);

// How much of the clipboard text is looked at.
constexpr qsizetype kClipboardAddressChars = 1022;

// The clipboard text cut to its first kClipboardAddressChars characters when
// that cut text is a web address, else an empty text.
QString WebAddressFromClipboard(const QString& clipboardText);
