#include "exchange/HtmlImport.h"
#include "platform/Utf8Lines.h"

#include <QByteArray>

#include <cstdint>
#include <stdexcept>

// Reads arbitrary bytes as a bookmark HTML file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    try {
        text = DecodeUtf8Text(bytes);
    } catch (const std::runtime_error&) {
        return 0;
    }
    URLFOLDER_T root;
    ReadBookmarkLines(SplitLines(text), &root);
    FreeFolderContents(&root);
    return 0;
}
