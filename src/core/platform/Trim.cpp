// TrimLowChars: how the texts of edit boxes are trimmed.
#include "core/platform/Trim.h"

QStringView TrimLowChars(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.sliced(first, last - first);
}

QString TrimLowChars(const QString& text)
{
    return TrimLowChars(QStringView(text)).toString();
}
