// Today's date from the system clock, or the one a test pinned.
#include "core/platform/Clock.h"

namespace {

QDate& pinnedDate()
{
    static QDate date;
    return date;
}

} // namespace

namespace Clock {

QDate Today()
{
    return pinnedDate().isValid() ? pinnedDate() : QDate::currentDate();
}

void SetToday(const QDate& date)
{
    pinnedDate() = date;
}

} // namespace Clock
