#pragma once

#include "store/BookModel.h"

#include <QList>
#include <QString>
#include <QStringView>

// The reader of bookmark HTML files (the Netscape bookmark file format, as the
// HTML export writes it). It is a line scanner, not an HTML parser: a line is
// recognised by a fixed prefix, folders nest by the indentation of their lines
// (four characters per level), and names and titles are the text after the
// last ">" of their line.
//
// Folders and items read are appended to `root`'s lists (and below), in file
// order; texts are stored in the system code page. A line whose level has no
// folder to go into is skipped, as is every line the scanner does not know.

// Throws std::runtime_error naming the file when it cannot be read or is not
// valid UTF-8; nothing is added to `root` then.
void ReadBookmarkHTML(const QString& path, URLFOLDER_T* root);

// The scan over lines already loaded.
void ReadBookmarkLines(const QList<QStringView>& lines, URLFOLDER_T* root);
