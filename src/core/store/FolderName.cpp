// The folder name checks and their messages.
#include "core/store/FolderName.h"

#include "core/platform/Trim.h"

namespace {

const QString ForbiddenCharacters = QStringLiteral("\\/:*?\"<>|");

// Looks for any of the nine characters anywhere in the name, including blanks or ends that
// trimming would drop for the other rules.
bool hasForbiddenCharacter(const QString& name)
{
    for (QChar c : name) {
        if (ForbiddenCharacters.contains(c))
            return true;
    }
    return false;
}

} // namespace

FolderNameError CheckFolderName(const QString& name, bool siblingHasName)
{
    const QString trimmed = TrimLowChars(name);
    if (trimmed.isEmpty())
        return FolderNameError::Empty;
    if (trimmed.size() > MaxFolderNameLength)
        return FolderNameError::TooLong;
    // The length test runs first, so a name of 33 characters after trimming that also holds "/"
    // reports TooLong, not ForbiddenCharacter.
    if (hasForbiddenCharacter(name))
        return FolderNameError::ForbiddenCharacter;
    // Tested last, so NameExists is reported only for a name that passes every other rule.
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
