// UTF-8 text files split into lines, whole or streamed in pieces.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

// Text files in UTF-8, split into lines the way a string list
// loads them: a leading byte-order mark is skipped, lines end at CR LF, LF or
// CR, and a line break at the very end makes no extra empty line.

// Throws std::runtime_error when the bytes are not valid UTF-8.
QString DecodeUtf8Text(const QByteArray& bytes);

// The lines of `text`, as views into it.
QList<QStringView> SplitLines(QStringView text);

// The same lines as views of their UTF-8 bytes, handed to a sink one by one,
// so that no UTF-16 copy of the text and no list of its lines is made.
using Utf8LineSink = std::function<void(QByteArrayView line)>;

// Throws std::runtime_error, before any line is handed over, when the bytes
// are not valid UTF-8.
void SplitUtf8Lines(QByteArrayView bytes, const Utf8LineSink& take);

// Turns a piece of a file's bytes into UTF-8, appended to `utf8`; `last` when
// the piece ends the file. It keeps a character cut by the piece's end until
// the next piece, and gives valid UTF-8 only.
using Utf8PieceDecoder = std::function<void(QByteArrayView bytes, bool last, QByteArray& utf8)>;

// Reads the file in pieces of kUtf8PieceBytes (a line longer than that is
// gathered whole), so the file is never held whole. Throws std::runtime_error
// naming the file when it cannot be read (a device or a pipe included: those
// could stream forever; a failed read names the byte it started at) or is
// not valid UTF-8; the lines of the pieces before the one holding a fault
// have been handed over by then. Given `decode`, the file's bytes are read
// through it.
void ReadUtf8FileLines(const QString& path, const Utf8LineSink& take, const Utf8PieceDecoder& decode = {});
inline constexpr qsizetype kUtf8PieceBytes = 256 * 1024;
