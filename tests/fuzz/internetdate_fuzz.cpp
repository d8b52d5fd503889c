// Dates from HTTP headers ("Last-Modified"): any text gives 0 or a date of the
// years 1 to 9999, and the date read writes in the header form and reads back
// to the same value.
#include "FuzzSupport.h"

#include "web/intetimes.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(vx::fuzz::bytes(data, size));
    QString rest = text;
    const TDateTime d = ParseInternetDate(rest);
    FUZZ_CHECK(d == InternetDateToDateTime(text), text);
    if (d == 0)
        return 0;
    const QDate epoch(1899, 12, 30);
    FUZZ_CHECK(std::isfinite(d) && d >= epoch.daysTo(QDate(1, 1, 1)) - 1
                   && d < epoch.daysTo(QDate(9999, 12, 31)) + 1,
               text);
    if (d < 0)
        return 0;
    const double whole = std::floor(d);
    const QDate day = epoch.addDays(qint64(whole));
    const QTime time = QTime(0, 0).addSecs(int(std::lround((d - whole) * 86400)));
    const QString header = QLocale::c().toString(day, QStringLiteral("ddd, dd MMM yyyy ")) +
                           time.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" GMT");
    const TDateTime back = InternetDateToDateTime(header);
    FUZZ_CHECK(std::abs(back - d) < 0.5 / 86400, text + "\n" + header);
    return 0;
}
