// Fuzzing of the bookmark HTML reader and of its decoding into UTF-8.
#include "core/exchange/HtmlCharset.h"
#include "core/exchange/HtmlImport.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

// The text decoded in two pieces, cut where the first byte says.
DecodedHtml decodeInTwoPieces(QByteArrayView bytes)
{
    const std::string charset = ChosenHtmlCharset(bytes, [bytes] { return bytes.isValidUtf8(); });
    const qsizetype cut = bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes[0]) % (bytes.size() + 1);
    Utf8Decoder decoder(charset);
    DecodedHtml decoded;
    decoder.Decode(bytes.first(cut), false, decoded.utf8);
    decoder.Decode(bytes.sliced(cut), true, decoded.utf8);
    decoded.replaced = decoder.Replaced();
    return decoded;
}

} // namespace

// Reads arbitrary bytes as a bookmark HTML file: no bytes are refused, the
// text read is valid UTF-8, decoding it in pieces gives what decoding it
// whole gives, and valid UTF-8 without a declaration is read as it stands.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const DecodedHtml whole = DecodeHtmlBytes(bytes);
    const DecodedHtml pieces = decodeInTwoPieces(bytes);
    if (!whole.utf8.isValidUtf8() || whole.utf8 != pieces.utf8 || whole.replaced != pieces.replaced)
        std::abort();
    if (DeclaredHtmlCharset(bytes).empty() && bytes.isValidUtf8()
        && (whole.utf8 != bytes || whole.replaced != 0))
        std::abort();
    URLFOLDER_T root;
    if (ReadBookmarkHTMLText(bytes, &root) != whole.replaced)
        std::abort();
    FreeFolderContents(&root);
    return 0;
}
