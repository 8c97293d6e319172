/*
 * Checks a proposed folder name: blanks and control characters are trimmed from both ends, then
 * the name fails as empty, too long, holding a forbidden character or already used by a sibling,
 * the first failing check winning.
 */
#include "mainwindow/FolderName.h"

namespace {

const QString ForbiddenCharacters = QStringLiteral("\\/:*?\"<>|");

bool isBlankOrControl(QChar c)
{
    // Every code unit up to and including space counts, so tabs and newlines are trimmed as well.
    return c.unicode() <= u' ';
}

bool hasForbiddenCharacter(const QString& name)
{
    for (QChar c : name) {
        if (ForbiddenCharacters.contains(c))
            return true;
    }
    return false;
}

} // namespace

QString TrimName(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlankOrControl(text[first]))
        ++first;
    while (last > first && isBlankOrControl(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

FolderNameError CheckFolderName(const QString& name, bool siblingHasName)
{
    const QString trimmed = TrimName(name);
    if (trimmed.isEmpty())
        return FolderNameError::Empty;
    if (trimmed.size() > MaxFolderNameLength)
        return FolderNameError::TooLong;
    // The length check uses the trimmed name, this check the untrimmed one.
    if (hasForbiddenCharacter(name))
        return FolderNameError::ForbiddenCharacter;
    if (siblingHasName)
        return FolderNameError::NameExists;
    return FolderNameError::None;
}

QString ForbiddenCharactersMessage()
{
    return QStringLiteral("Name cannot contain any of following characters:\n\\ / : * ? \" < > |");
}

QString NameExistsMessage()
{
    return QStringLiteral("The name has existed!");
}
