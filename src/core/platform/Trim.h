// Trimming the texts of edit boxes of blanks and control characters.
#pragma once

#include <QString>
#include <QStringView>

// `text` without its leading and trailing characters of code 32 or less
// (blanks and control characters): how the texts of edit boxes are checked
// and stored.
QString TrimLowChars(const QString& text);
QStringView TrimLowChars(QStringView text);
