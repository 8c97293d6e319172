// Today's date, which tests can pin.
#pragma once

#include <QDate>

// Today's date, which tests can pin to a date of their choice.
namespace Clock {

QDate Today();
void SetToday(const QDate& date); // an invalid date goes back to the real clock

} // namespace Clock
