// Reading and writing the data file that holds the book.
#pragma once

#include "core/store/BookModel.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>

// Raised by ReadDataFile and WriteDataFile; what() is the reader's or the
// writer's error text ("invalid signature", "unsupported version",
// "unsupported class version", "stream error"). The writer adds the reason
// ("stream error: No space left on device").
class DataFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Owns a book read from a file until it is handed over: frees every folder
// when it goes out of scope with folders still in it.
struct BookDeleter
{
    void operator()(URLBOOK_T* book) const;
};
using BookPtr = std::unique_ptr<URLBOOK_T, BookDeleter>;

// The error of a reader or writer, for the user: which file, and what failed.
QString DataFileReadErrorText(const QString& path, const DataFileError& error);
QString DataFileWriteErrorText(const QString& path, const DataFileError& error);

// Reads the book held in the data file at `path`. Throws DataFileError when the
// file cannot be opened, is no regular file, or is not a complete, sound data
// file (white space after the book is allowed); no part of a damaged book is
// ever returned.
BookPtr ReadDataFile(const QString& path);

// Reads a book from the bytes of a data file held in memory, the way
// ReadDataFile reads a file. The bytes reach the reader in pieces of at most
// `pieceSize` bytes, so tests and fuzzing can make piece ends fall anywhere.
BookPtr ReadDataFileBytes(std::string_view bytes, std::size_t pieceSize = std::size_t(-1));

// Writes `book` to the data file at `path`. The old file stays whole until the
// new one is complete and on the disk; throws DataFileError when anything
// cannot be written. In a folder that refuses new files, a writable data file
// is written in place.
void WriteDataFile(const QString& path, const URLBOOK_T& book);
