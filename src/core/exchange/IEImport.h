// The reader of a favorites folder: a tree of Internet shortcut files.
#pragma once

#include "core/store/BookModel.h"

#include <QString>

// Reads a favorites folder (a tree of directories holding Internet shortcut
// files) into `pFolder`, depth first in the order the directory listing gives:
// each sub-directory whose name holds no full stop becomes a sub-folder of the
// same name appended to lstFolders, filled from that directory; each file whose
// name ends in ".url" (exactly, in lower case) becomes an item appended to
// lstItems, titled with the name less ".url", its address read from the file.
// Everything else is ignored. A directory that cannot be listed gives nothing;
// an entry whose kind cannot be found is taken as a directory that holds
// nothing. A directory reached a second time through links becomes a folder
// but is not walked again. Files are found by the bytes of their names, so a
// name that is no valid text is read too; in the book it is text in the system
// code page, an undecodable byte becoming a replacement character. The kind
// of an entry comes from the listing; links are followed.
void ImportFavoritesFolder(const QString& strDir, URLFOLDER_T* pFolder);
