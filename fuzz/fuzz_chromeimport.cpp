// Fuzzing of the Chrome bookmarks reader.
#include "core/exchange/ChromeImport.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

// Reads arbitrary bytes as a Chrome bookmarks file. A file read gives exactly
// the three root folders; a refused one leaves the folder as it was.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    URLFOLDER_T root;
    try {
        ReadChromeBookmarksText(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                                &root);
        if (root.lstFolders.size() != 3)
            std::abort();
    } catch (const ChromeImportError&) {
        if (!root.lstFolders.empty() || !root.lstItems.empty())
            std::abort();
    }
    FreeFolderContents(&root);
    return 0;
}
