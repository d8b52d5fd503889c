/*
 * Converts between QDateTime and day counts, and supplies the current time. Now() asks the
 * replaceable clock, or the system clock when none is set, and Today() builds on it; one mutex
 * guards the clock across threads.
 */
#include "platform/DateTime.h"

#include <QMutex>
#include <cmath>

namespace vx {

namespace {
constexpr qint64 kMsPerDay = 86400000;

QMutex g_clockMutex;
std::function<QDateTime()> g_clock;

const QDate &epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}
} // namespace

void setClock(std::function<QDateTime()> clock)
{
    QMutexLocker lock(&g_clockMutex);
    g_clock = std::move(clock);
}

void setFixedNow(const QDateTime &when)
{
    setClock([when] { return when; });
}

void resetClock() { setClock({}); }

TDateTime Now()
{
    // The clock function runs with the mutex held, so it must not call Now() or setClock() itself.
    QMutexLocker lock(&g_clockMutex);
    return toTDateTime(g_clock ? g_clock() : QDateTime::currentDateTime());
}

TDateTime Today() { return std::floor(Now()); }

TDateTime toTDateTime(const QDateTime &when)
{
    const QDateTime local = when.toLocalTime();
    const qint64 days = epoch().daysTo(local.date());
    const qint64 ms = local.time().msecsSinceStartOfDay();
    // Before the epoch the fraction still counts forward from midnight, but
    // is stored with the sign of the day number.
    const double fraction = double(ms) / double(kMsPerDay);
    return days < 0 ? double(days) - fraction : double(days) + fraction;
}

QDateTime toQDateTime(TDateTime value)
{
    // Rejects NaN and infinities, and keeps the product below within the range of qint64.
    if (!std::isfinite(value) || std::fabs(value) > 1e7)
        return QDateTime();
    // Negative values keep their time of day positive (-1.25 is 1899-12-29 06:00).
    const qint64 totalMs = std::llround(value * double(kMsPerDay));
    // Division and remainder both cut toward zero: -1.25 is -108000000 ms, which gives day -1 and
    // -21600000 ms, turned into 06:00.
    qint64 days = totalMs / kMsPerDay;
    qint64 ms = totalMs % kMsPerDay;
    if (ms < 0)
        ms = -ms;
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

qint64 reportMinuteNumber(TDateTime value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e7)
        return 0;
    const qint64 totalMs = std::llround(value * double(kMsPerDay));
    return totalMs / 60000;
}

} // namespace vx
