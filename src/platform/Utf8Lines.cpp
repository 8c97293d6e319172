/*
 * Reads a file whole, decodes it as strict UTF-8 and splits it into line views; each failure
 * becomes std::runtime_error carrying the path and the reason.
 */
#include "platform/Utf8Lines.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <stdexcept>

namespace {

[[noreturn]] void throwFileError(const QString& path, const QString& reason)
{
    throw std::runtime_error(
        QStringLiteral("Cannot read the file \"%1\": %2").arg(path, reason).toStdString());
}

QByteArray readBytes(const QString& path)
{
    // Checked before opening: opening a pipe waits for a writer.
    const QFileInfo info(path);
    // A missing path passes here and fails at open with the system's message.
    if (info.exists() && !info.isFile())
        throwFileError(path, QStringLiteral("not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwFileError(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwFileError(path, file.errorString());
    return bytes;
}

} // namespace

QString DecodeUtf8Text(const QByteArray& bytes)
{
    // The decoder drops a leading byte-order mark by itself.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // With the Stateless flag nothing is held back for a later chunk, so a sequence cut off at the
    // end counts as invalid too.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw std::runtime_error("The text is not valid UTF-8.");
    return text;
}

QString LoadUtf8Text(const QString& path)
{
    const QByteArray bytes = readBytes(path);
    try {
        return DecodeUtf8Text(bytes);
    } catch (const std::runtime_error& error) {
        throwFileError(path, QString::fromUtf8(error.what()));
    }
}

QList<QStringView> SplitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.sliced(start, i - start);
        // CR LF counts as one break because i skips the LF: "a\r\nb" gives "a","b" while "a\r\rb"
        // gives "a","","b".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A text ending in a break leaves start at its size, so no empty last line is added; an empty
    // text gives no lines.
    if (start < text.size())
        lines << text.sliced(start);
    return lines;
}
