// The error of the export writers: which file, and why.
#pragma once

#include <QString>

#include <stdexcept>

// Raised by the export writers when a file or folder cannot be written; the
// text names the file and the reason, ready to show.
class ExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "Cannot write "<path>": <reason>". A path too long to read in a message box
// (a deep book can make one of thousands of characters) keeps its beginning
// and its end.
inline ExportError CannotWrite(const QString& path, const QString& reason)
{
    constexpr qsizetype kShownHead = 120;
    constexpr qsizetype kShownTail = 240;
    const QString shown = path.size() <= kShownHead + kShownTail
        ? path
        : path.left(kShownHead) + QChar(0x2026) + path.right(kShownTail);
    return ExportError(QStringLiteral("Cannot write \"%1\": %2").arg(shown, reason).toStdString());
}

// The same with the system's text for an errno value.
inline ExportError CannotWrite(const QString& path, int error)
{
    return CannotWrite(path, qt_error_string(error));
}
