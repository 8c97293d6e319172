#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// Text files in UTF-8, split into lines the way a string list
// loads them: a leading byte-order mark is skipped, lines end at CR LF, LF or
// CR, and a line break at the very end makes no extra empty line.

// Throws std::runtime_error when the bytes are not valid UTF-8.
QString DecodeUtf8Text(const QByteArray& bytes);

// Throws std::runtime_error naming the file when it cannot be read (a device
// or a pipe included: those could stream forever) or is not valid UTF-8.
QString LoadUtf8Text(const QString& path);

// The lines of `text`, as views into it.
QList<QStringView> SplitLines(QStringView text);
