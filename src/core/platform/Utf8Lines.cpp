// Decoding UTF-8 text and splitting it into lines, whole or piece by piece.
#include "core/platform/Utf8Lines.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void throwFileError(const QString& path, const QString& reason)
{
    throw std::runtime_error(
        QStringLiteral("Cannot read the file \"%1\": %2").arg(path, reason).toStdString());
}

void openRegularFile(QFile& file, QIODevice::OpenMode mode)
{
    // Checked before opening: opening a pipe waits for a writer.
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile())
        throwFileError(file.fileName(), QStringLiteral("not a regular file"));
    if (!file.open(mode))
        throwFileError(file.fileName(), file.errorString());
}

constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void throwNotUtf8()
{
    throw std::runtime_error("The text is not valid UTF-8.");
}

bool isLineBreak(char byte)
{
    return byte == '\n' || byte == '\r';
}

bool holdsLineBreak(QByteArrayView bytes)
{
    return bytes.contains('\n') || bytes.contains('\r');
}

// Splits text that arrives in pieces into the lines SplitLines gives: the
// lines that end in a piece are handed over at once, the rest of the piece
// waits for the next one. A line break and UTF-8 are never mixed up, since
// every byte of a multi-byte character is 0x80 or above: a piece cut after a
// line break holds whole characters only.
class LineSplitter
{
public:
    // `checked`: the text comes from a decoder that gives valid UTF-8 only,
    // so it is not checked again.
    explicit LineSplitter(const Utf8LineSink& take, bool checked = false)
        : m_take(take)
        , m_checked(checked)
    { }

    // Hands over the lines that end in `bytes` (with `last`, the rest too)
    // and returns how many bytes they used.
    qsizetype takeLines(QByteArrayView bytes, bool last)
    {
        qsizetype start = 0;
        if (m_atStart) {
            if (!last && bytes.size() < kByteOrderMark.size())
                return 0;
            m_atStart = false;
            if (bytes.startsWith(kByteOrderMark))
                start = kByteOrderMark.size();
        }
        if (m_afterCR && start < bytes.size()) {
            m_afterCR = false;
            if (bytes[start] == '\n')
                ++start;
        }
        const qsizetype end = last ? bytes.size() : endOfLastBreak(bytes);
        if (!m_checked && !bytes.sliced(start, std::max(start, end) - start).isValidUtf8())
            throwNotUtf8();
        for (qsizetype i = start; i < end; ++i) {
            if (!isLineBreak(bytes[i]))
                continue;
            m_take(bytes.sliced(start, i - start));
            if (bytes[i] == '\r' && i + 1 < end && bytes[i + 1] == '\n')
                ++i;
            else if (bytes[i] == '\r' && i + 1 == end)
                m_afterCR = true; // a line feed opening the next piece belongs to it
            start = i + 1;
        }
        if (last && start < end)
            m_take(bytes.sliced(start));
        return std::max(start, end);
    }

private:
    static qsizetype endOfLastBreak(QByteArrayView bytes)
    {
        qsizetype end = bytes.size();
        while (end > 0 && !isLineBreak(bytes[end - 1]))
            --end;
        return end;
    }

    const Utf8LineSink& m_take;
    const bool m_checked;
    bool m_atStart = true;
    bool m_afterCR = false;
};

} // namespace

QString DecodeUtf8Text(const QByteArray& bytes)
{
    // The decoder drops a leading byte-order mark by itself.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw std::runtime_error("The text is not valid UTF-8.");
    return text;
}

QList<QStringView> SplitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.sliced(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.sliced(start);
    return lines;
}

void SplitUtf8Lines(QByteArrayView bytes, const Utf8LineSink& take)
{
    LineSplitter(take).takeLines(bytes, true);
}

void ReadUtf8FileLines(const QString& path, const Utf8LineSink& take, const Utf8PieceDecoder& decode)
{
    QFile file(path);
    openRegularFile(file, QIODevice::ReadOnly | QIODevice::Unbuffered);
    LineSplitter splitter(take, bool(decode));
    QByteArray buffer; // the text, as read or as decoded
    QByteArray piece; // a piece as read, when it is decoded
    qsizetype kept = 0; // the start of a line whose end has not been read yet
    for (;;) {
        const qint64 at = file.pos();
        QByteArray& into = decode ? piece : buffer;
        const qsizetype offset = decode ? 0 : kept;
        into.resize(offset + kUtf8PieceBytes);
        const qint64 count = file.read(into.data() + offset, kUtf8PieceBytes);
        if (count < 0)
            throwFileError(path, QStringLiteral("%1 (reading from byte %2)").arg(file.errorString()).arg(at));
        into.resize(offset + count);
        const bool last = count == 0;
        if (decode) {
            buffer.resize(kept);
            decode(piece, last, buffer);
        }
        // A long line is gathered until its end has been read.
        if (!last && !holdsLineBreak(QByteArrayView(buffer).sliced(kept))) {
            kept = buffer.size();
            continue;
        }
        qsizetype used = 0;
        try {
            used = splitter.takeLines(buffer, last);
        } catch (const std::runtime_error& error) {
            throwFileError(path, QString::fromUtf8(error.what()));
        }
        if (last)
            return;
        kept = buffer.size() - used;
        std::memmove(buffer.data(), buffer.constData() + used, static_cast<std::size_t>(kept));
    }
}
