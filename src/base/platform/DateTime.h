#pragma once
// Time stamps as the stored files and reports count them: days since
// 1899-12-30 00:00 local time, the fraction being the time of day.
#include <QDateTime>
#include <functional>

using TDateTime = double;

namespace vx {

// The one clock of the program. Tests fix it with setClock / setFixedNow.
TDateTime Now();
TDateTime Today();
void setClock(std::function<QDateTime()> clock);
void setFixedNow(const QDateTime &when);
void resetClock();

TDateTime toTDateTime(const QDateTime &when);
QDateTime toQDateTime(TDateTime value);

// Whole minutes since 1899-12-30 (the report number n = days * 1440 with the
// fraction cut off). Computed on milliseconds in integers so that a stamp of
// exactly 10:00 never lands on 09:59 through a binary fraction.
qint64 reportMinuteNumber(TDateTime value);

} // namespace vx
