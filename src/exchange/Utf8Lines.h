#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files in UTF-8, read into lines the way the design's string list loads
// them: a leading byte-order mark is skipped, lines end at CR LF, LF or CR, and
// a line break at the very end makes no extra empty line.

// Throws std::runtime_error when the bytes are not valid UTF-8.
QStringList SplitUtf8Lines(const QByteArray& bytes);

// Throws std::runtime_error naming the file when it cannot be read (a device
// or a pipe included: those could stream forever) or is not valid UTF-8.
QStringList LoadUtf8Lines(const QString& path);
