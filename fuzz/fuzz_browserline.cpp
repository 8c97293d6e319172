// Property fuzzing of browser definition lines: split, quote, join, split again.

#include "core/store/BrowserLine.h"

#include <cstdint>
#include <cstdlib>

// Splits arbitrary text as a browser definition line. Its fields, each quoted
// and joined with commas, split back to the same fields; and the line the
// program writes from a name and a path splits back to that name and path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList fields = BrowserLine::Split(line);

    QStringList quoted;
    for (const QString& field : fields)
        quoted << BrowserLine::Quote(field);
    if (BrowserLine::Split(quoted.join(QLatin1Char(','))) != fields)
        std::abort();

    if (!BrowserLine::DefinesBrowser(fields))
        return 0;
    const bool isDefault = BrowserLine::IsDefault(fields);
    QStringList expected {fields[0], fields[1]};
    if (isDefault)
        expected << QString(BrowserLine::kDefaultMarker);
    if (BrowserLine::Split(BrowserLine::Compose(fields[0], BrowserLine::Quote(fields[1]), isDefault))
        != expected)
        std::abort();
    return 0;
}
