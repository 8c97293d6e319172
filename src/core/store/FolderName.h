// The rules a folder name must meet, and the messages they share.
#pragma once

#include <QString>

// The rules a folder name must meet, shared by the in-place rename of the tree
// and the folder property dialog. Each caller shows its own message for a
// failing rule; the texts both use are here.

enum class FolderNameError
{
    None,
    Empty, // nothing left after trimming
    TooLong, // more than MaxFolderNameLength characters after trimming
    ForbiddenCharacter, // one of \ / : * ? " < > | anywhere in the name
    NameExists // another folder under the same parent has exactly this name
};

constexpr qsizetype MaxFolderNameLength = 32;

// The first rule that `name` breaks, tested in the order of the enum. The name
// is checked as typed: trimming serves the emptiness and length rules only.
// `siblingHasName` tells whether another folder beside this one is already
// called exactly `name`.
FolderNameError CheckFolderName(const QString& name, bool siblingHasName);

QString ForbiddenCharactersMessage();
QString NameExistsMessage();
