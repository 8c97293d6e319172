// Where the readers of other programs' bookmarks make the folders, items and texts they read.
#pragma once

#include "core/store/BookModel.h"

#include <string_view>

// Folders and items are ordinary records, made with new (store/BookModel.h):
// whoever receives them owns them as any other record. Their texts are made
// one after another in shared blocks (BookTextBlocks), as a read of a data
// file makes them: an import of a hundred thousand bookmarks makes twice as
// many texts.
class ImportedRecords
{
public:
    URLFOLDER_T* Folder() const { return new URLFOLDER_T; }
    URLITEM_T* Item() const { return new URLITEM_T; }

    // `text`, already in the system code page.
    BookText Text(std::string_view text) { return m_texts.Text(text); }
    // Text held as valid UTF-8 (a leading U+FEFF a character of it) in the
    // system code page, as Utf8TextToAnsi gives it.
    BookText Utf8Text(std::string_view utf8);

private:
    BookTextBlocks m_texts;
};
