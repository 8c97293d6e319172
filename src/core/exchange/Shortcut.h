// Reading and writing Internet shortcut (.url) files.
#pragma once

#include <QString>

class ExportDir;

// Internet shortcut files (".url"): an ini text whose section "InternetShortcut"
// holds the address under the key "URL". The favorites import reads them and
// the export writes them, both through here.

// The longest address read from a shortcut file; a longer value is cut.
inline constexpr qsizetype kMaxShortcutURL = 2047;

// A shortcut file larger than this is not a shortcut file: it is not read.
inline constexpr qint64 kMaxShortcutFileSize = 1024 * 1024;

// The address held by the shortcut file at `path` (its name as the file
// system keeps it, in bytes), at most kMaxShortcutURL characters;
// "about:blank" when the file has no such key or cannot be read (missing, not
// a regular file, too large, no permission). The file is opened once.
QString ReadShortcutURL(const QByteArray& path);

// Stores `address` as the URL of the shortcut file `name` in `dir`. A new file
// gets the lines "[InternetShortcut]" and "URL=<address>" with CR LF ends; in
// an existing file only that value is replaced (or the key or section added)
// and every other line stays; a file that holds that address already is not
// rewritten. Line breaks in the address are dropped, as a browser drops them
// from an address, so the value stays on its line. Throws ExportError naming
// the file when it cannot be written, a symbolic link in its place included.
void WriteShortcutURL(const ExportDir& dir, const QString& name, const QString& address);
