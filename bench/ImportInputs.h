// The input files of the import benchmarks, written from a book.
#pragma once

// The files the import benchmarks read, written from a book: a bookmark HTML
// file, Chrome's bookmarks JSON and a Firefox places database.

#include "core/store/BookModel.h"

#include <QString>

// Writes Quarvel_Bookmarks.html of the book into `folder`; returns its path.
QString WriteHtmlInput(const URLBOOK_T& book, const QString& folder);

// Writes the book as Chrome keeps it: its root folders in the bookmark bar.
void WriteChromeInput(const URLBOOK_T& book, const QString& path);

// Writes the places database of the book: folder rows below "1", bookmark
// rows with their places, ids given in book order.
void WritePlacesInput(const URLBOOK_T& book, const QString& path);
