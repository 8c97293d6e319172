// The reader of bookmark HTML files (the Netscape bookmark file format).
#pragma once

#include "core/store/BookModel.h"

#include <QByteArrayView>
#include <QString>

// The reader of bookmark HTML files (the Netscape bookmark file format, as
// browsers and the HTML export write it). It scans tags, not a document tree:
// an <H3> tag names a folder, an <A> tag with an HREF is a URL item, and a
// folder holds what stands between the <DL> after its <H3> and the matching
// </DL>, as browsers read the format; indentation does not count. Tag and
// attribute names may be in any letter case, and any number of tags may share
// a line. A name or title is the text a browser shows from the end of its
// tag to its closing tag (or the line's end): its tags left out and its
// character references decoded, as the address's are. A link in a <DD>
// description is part of that text, not an item; links outside <DT> (lists
// of <LI>) are items. Items whose address begins with "place:" are skipped.
//
// Folders and items read are appended to `root`'s lists (and below), in file
// order; texts are stored in the system code page.

// Folders nest at most this deep below `root`. A folder deeper down is not
// made: its contents come into the deepest folder, so only its name is lost.
inline constexpr int kMaxHtmlFolderDepth = 256;

// The file is read in the charset a browser reads it in (exchange/HtmlCharset.h);
// returns how many byte sequences that were no text in that charset were read
// as U+FFFD. Throws std::runtime_error naming the file and the reason when it
// cannot be read; nothing is added to `root` then. Given `blocks`, the
// folders, items and texts are made there, and the book that receives them
// adopts the blocks (exchange/ImportedRecords.h).
qint64 ReadBookmarkHTML(const QString& path, URLFOLDER_T* root, BookBlocks* blocks = nullptr);

// The same from the bytes of such a file.
qint64 ReadBookmarkHTMLText(QByteArrayView bytes, URLFOLDER_T* root, BookBlocks* blocks = nullptr);
