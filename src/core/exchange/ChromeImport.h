// The reader of Chrome's bookmarks file (JSON).
#pragma once

#include "core/store/BookModel.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Raised when a Chrome bookmarks file cannot be read or is not of the form the
// import reads; the text says why, ready to show.
class ChromeImportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Folders nested deeper than this below the three roots are refused: no
// bookmark tree is that deep, and the views walk folders by recursion.
inline constexpr int kMaxChromeFolderDepth = 1000;

// Reads Chrome's "Bookmarks" file at `path` into `pFolder`: one sub-folder per
// root ("bookmark_bar", "other", "synced", in that order) named by the root's
// "name", each filled from its "children" in file order ("url" elements become
// items titled by "name" with the address "url"; "folder" elements become
// sub-folders filled the same way; other types are skipped). Texts are stored
// in the system code page. The file is UTF-8 (a byte-order mark is skipped);
// each line break counts as one blank, and the first of two members of one
// name is taken. Throws ChromeImportError when the file cannot be read, is
// not valid UTF-8 or JSON, or lacks a member the import reads; `pFolder` is
// then left as it was. The JSON is parsed as it is read, without building its
// tree, so no more than a piece of the file and the folders made is held.
void ReadChromeBookmarks(const QString& path, URLFOLDER_T* pFolder);

// The same from the bytes of such a file.
void ReadChromeBookmarksText(QByteArray bytes, URLFOLDER_T* pFolder);

// The text is read and parsed in pieces of this many bytes.
inline constexpr qint64 kChromePieceBytes = 64 * 1024;
