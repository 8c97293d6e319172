// The order of captions in the folder tree and the URL list.
#include "gui/views/CaptionOrder.h"

#include <QCollator>

#include <numeric>

namespace {

const QCollator& captionCollator()
{
    // Case-sensitive and locale-aware, as QString::localeAwareCompare is.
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
    // Compared in place: a sort key per caption costs an allocation each,
    // which in fresh memory costs more than the comparisons it saves.
    std::stable_sort(order.begin(), order.end(), [&captions](size_t a, size_t b) {
        return CompareCaptions(captions[a], captions[b]) < 0;
    });
    return order;
}
