// One import as a whole process, the way buku runs one: reads a bookmark
// HTML file, Chrome's bookmarks JSON or a Firefox places database into a new
// root folder with our readers, writes the book as a data file when given
// one (buku stores what it reads in its database), then prints its peak
// memory. Usage: bench_import_program html|chrome|places FILE [DATAFILE]

#include "ChildProcess.h"
#include "core/exchange/ChromeImport.h"
#include "core/exchange/FirefoxImport.h"
#include "core/exchange/HtmlImport.h"
#include "core/store/DataFile.h"

#include <string_view>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string_view kind = argv[1];
    const QString source = QString::fromLocal8Bit(argv[2]);
    // Both left for the end of the process.
    auto* book = new URLBOOK_T;
    auto* root = new URLFOLDER_T;
    if (kind == "html") {
        root->strName = "From Quarvel_Bookmarks.html";
        ReadBookmarkHTML(source, root);
    } else if (kind == "chrome") {
        root->strName = "From Google Chrome";
        ReadChromeBookmarks(source, root);
    } else if (kind == "places") {
        root->strName = "From Mozilla Firefox";
        FFBOOKMARK_LIST rows;
        ReadPlacesDatabase(source, root, rows);
    } else {
        return 2;
    }
    if (argc > 3) {
        book->lstFolders.push_back(root);
        WriteDataFile(QString::fromLocal8Bit(argv[3]), *book);
    }
    PrintPeak();
    return root->lstFolders.empty() && root->lstItems.empty() ? 1 : 0;
}
