// Fuzzing of the bookmark HTML reader against the UTF-8 decoder.
#include "core/exchange/HtmlImport.h"
#include "core/platform/Utf8Lines.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

// Reads arbitrary bytes as a bookmark HTML file. The reader must refuse
// exactly the bytes that the whole-text UTF-8 decoder refuses.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    bool decoded = true;
    try {
        DecodeUtf8Text(bytes);
    } catch (const std::runtime_error&) {
        decoded = false;
    }
    URLFOLDER_T root;
    bool read = true;
    try {
        ReadBookmarkHTMLText(bytes, &root);
    } catch (const std::runtime_error&) {
        read = false;
    }
    if (read != decoded || (!read && (!root.lstFolders.empty() || !root.lstItems.empty())))
        std::abort();
    FreeFolderContents(&root);
    return 0;
}
