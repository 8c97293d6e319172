// Texts of imported records in the system code page, made where the others are.
#include "core/exchange/ImportedRecords.h"

#include "core/platform/CodePage.h"

#include <string>

BookText ImportedRecords::Utf8Text(std::string_view utf8)
{
    // With a UTF-8 code page the bytes are the text: no string is made on the way.
    if (CodePage::SystemIsUtf8())
        return Text(utf8);
    return Text(Utf8TextToAnsi(std::string(utf8)));
}
