// The order of captions in the folder tree and the URL list.
#include "gui/views/CaptionOrder.h"

#include <QCollator>

#include <numeric>

namespace {

const QCollator& captionCollator()
{
    // Case-sensitive and locale-aware, as QString::localeAwareCompare is; its
    // sort keys let long lists sort without a collation per comparison.
    static const QCollator collator;
    return collator;
}

} // namespace

int CompareCaptions(const QString& a, const QString& b)
{
    return captionCollator().compare(a, b);
}

std::vector<size_t> CaptionOrder(const std::vector<QString>& captions)
{
    std::vector<size_t> order(captions.size());
    std::iota(order.begin(), order.end(), size_t {0});
    if (captions.size() < 2)
        return order;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(captions.size());
    for (const QString& caption : captions)
        keys.push_back(captionCollator().sortKey(caption));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}
