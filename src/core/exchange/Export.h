// The export writers: Internet shortcut files in folders, or one bookmark HTML file.
#pragma once

#include "core/exchange/ExportError.h"
#include "core/store/BookModel.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

// Writing the whole book out: one Internet shortcut file per URL item in
// folders that mirror the folder tree, or one bookmark HTML file.

// One folder as the folder tree shows it: the node's text, the folder whose
// items are written, and the node's level (0 for a top-level node).
struct EXPORTFOLDER_T
{
    QString strName;
    const URLFOLDER_T* pFolder;
    int nLevel;
};

// The folders in the tree's order with every node expanded: a folder, then its
// whole subtree. Each level is at most one more than the level before it, and
// the first is 0.
using EXPORTFOLDER_LIST = std::vector<EXPORTFOLDER_T>;

// The folders of `roots` in the book's own list order, named by their stored
// names.
EXPORTFOLDER_LIST ExportFoldersOf(const URLFOLDER_LIST& roots);

// The title with each of \ / : * ? " < > | replaced by "_".
QString CleanTitle(const QString& title);

// The name of the shortcut folder of a folder: its name cleaned like a title;
// a name that is empty or only full stops has each of them replaced by "_" too,
// so that the folder lies one level inside its parent's folder.
QString ShortcutFolderName(const QString& name);

// The shortcut file of an item: its cleaned title followed by ".url".
QString ShortcutFileName(const QString& title);

// Writes one shortcut file per URL item under `strDir`: for each folder the
// directory strDir/A/B/C named after the path of folder names (made when
// missing; a directory that cannot be made is passed over, and writing its
// items then fails), and in it each item's file, whose "URL" is the address.
// Nothing is written outside `strDir`: a symbolic link met inside it, in a
// folder's place or a file's, stops the run. So does a folder or file whose
// path would be longer than the system allows (a deep book). Throws
// ExportError naming the first file or folder that cannot be written; what was
// written until then stays.
void WriteShortcutFiles(const QString& strDir, const EXPORTFOLDER_LIST& folders);

inline constexpr char kBookmarkHTMLName[] = "Quarvel_Bookmarks.html";

// Receives the bookmark HTML text piece by piece.
using HtmlSink = std::function<void(QByteArrayView)>;

// The deepest indentation of a line of the bookmark HTML text, in blanks.
inline constexpr int kMaxHtmlIndent = 256;

// The bookmark HTML text of the folders, handed to `write` in pieces of a few
// hundred KiB so that the whole text is never held: UTF-8 with a byte-order
// mark, CR LF after every line; each folder's block holds its sub-folders'
// blocks, then one line per item. Names, titles and addresses are written with
// & < > " as character references. Lines are indented four blanks a level as
// far as kMaxHtmlIndent (every line of a folder down to 62 levels below the
// top keeps its whole indentation) and no further, so that the text stays in
// proportion to the book however deep it nests; readers go by the <DL> lines,
// not by the blanks.
void BookmarkHTMLText(const EXPORTFOLDER_LIST& folders, const HtmlSink& write);

// Writes BookmarkHTMLText as strDir/Quarvel_Bookmarks.html, replacing a file of
// that name only once the new one is complete and on the disk. Throws
// ExportError naming the file when it cannot be written, or when a symbolic
// link or anything but a regular file stands in its place.
void WriteBookmarkHTML(const QString& strDir, const EXPORTFOLDER_LIST& folders);
