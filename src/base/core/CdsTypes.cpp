/*
 * Holds the rules that the packet code shares about field types, packets and dates. A field type
 * maps to one value kind, which tells which alternative of CdsValue its non-null values use. Dates
 * are kept as a double, whole days from 1899-12-30 plus a fraction of a day, and the encode and
 * decode functions convert between that number and calendar parts.
 */
#include "core/CdsTypes.h"

#include <QDate>

#include <cmath>

namespace vx {

// Several field types share a kind: each integer width becomes Int, and dates, currency and BCD
// become Float. A new field type must be added here as well as in cdsTypeName.
CdsValueKind cdsValueKind(CdsFieldType t)
{
    switch (t) {
    case CdsFieldType::String:
    case CdsFieldType::FixedChar:
    case CdsFieldType::Guid:
    case CdsFieldType::WideString:
    case CdsFieldType::Memo:
    case CdsFieldType::WideMemo:
    case CdsFieldType::FmtMemo:
        return CdsValueKind::Text;
    case CdsFieldType::ShortInt:
    case CdsFieldType::Byte:
    case CdsFieldType::SmallInt:
    case CdsFieldType::Word:
    case CdsFieldType::Integer:
    case CdsFieldType::AutoInc:
    case CdsFieldType::LongWord:
    case CdsFieldType::LargeInt:
        return CdsValueKind::Int;
    case CdsFieldType::Boolean:
        return CdsValueKind::Bool;
    case CdsFieldType::Float:
    case CdsFieldType::Single:
    case CdsFieldType::Currency:
    case CdsFieldType::Bcd:
    case CdsFieldType::Date:
    case CdsFieldType::Time:
    case CdsFieldType::DateTime:
    case CdsFieldType::TimeStamp:
        return CdsValueKind::Float;
    case CdsFieldType::Blob:
    case CdsFieldType::Graphic:
    case CdsFieldType::Bytes:
        return CdsValueKind::Bytes;
    case CdsFieldType::DataSet:
        return CdsValueKind::Nested;
    }
    // Reached only by a number outside the enumeration, since each enumerator has a case above.
    return CdsValueKind::Null;
}

bool cdsIsText(CdsFieldType t) { return cdsValueKind(t) == CdsValueKind::Text; }

bool cdsIsDateKind(CdsFieldType t)
{
    return t == CdsFieldType::Date || t == CdsFieldType::Time || t == CdsFieldType::DateTime
        || t == CdsFieldType::TimeStamp;
}

QString cdsTypeName(CdsFieldType t)
{
    switch (t) {
    case CdsFieldType::String: return QStringLiteral("string");
    case CdsFieldType::FixedChar: return QStringLiteral("fixed char");
    case CdsFieldType::Guid: return QStringLiteral("GUID");
    case CdsFieldType::WideString: return QStringLiteral("wide string");
    case CdsFieldType::ShortInt:
    case CdsFieldType::Byte:
    case CdsFieldType::SmallInt:
    case CdsFieldType::Word:
    case CdsFieldType::Integer:
    case CdsFieldType::LongWord:
    case CdsFieldType::LargeInt: return QStringLiteral("integer");
    case CdsFieldType::AutoInc: return QStringLiteral("autoincrement");
    case CdsFieldType::Boolean: return QStringLiteral("boolean");
    case CdsFieldType::Float:
    case CdsFieldType::Single:
    case CdsFieldType::Bcd: return QStringLiteral("float");
    case CdsFieldType::Currency: return QStringLiteral("currency");
    case CdsFieldType::Date: return QStringLiteral("date");
    case CdsFieldType::Time: return QStringLiteral("time");
    case CdsFieldType::DateTime:
    case CdsFieldType::TimeStamp: return QStringLiteral("date-time");
    case CdsFieldType::Memo:
    case CdsFieldType::WideMemo:
    case CdsFieldType::FmtMemo: return QStringLiteral("memo");
    case CdsFieldType::Blob:
    case CdsFieldType::Graphic:
    case CdsFieldType::Bytes: return QStringLiteral("binary");
    case CdsFieldType::DataSet: return QStringLiteral("nested table");
    }
    return QStringLiteral("unknown");
}

int CdsPacket::fieldIndex(const QString &name) const
{
    // The first match wins. Names are compared without case, so two fields whose names differ only
    // in case could not both be found.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::shared_ptr<CdsPacket> cdsClonePacket(const CdsPacket &p)
{
    // Each row is copied into a new CdsRow with its id and values, so editing a row of the clone
    // leaves the source row alone.
    auto c = std::make_shared<CdsPacket>();
    c->fields = p.fields;
    c->params = p.params;
    c->autoIncValue = p.autoIncValue;
    c->rows.reserve(p.rows.size());
    for (const auto &r : p.rows)
        c->rows.push_back(std::make_unique<CdsRow>(*r)); // nested values stay shared: immutable
    return c;
}

namespace {
constexpr qint64 kMsPerDay = 86400000;
// Julian day of day zero. Subtracting it turns a calendar date into the stored day count, and
// adding it turns the count back.
const qint64 kEpochJulian = QDate(1899, 12, 30).toJulianDay();
}

double cdsEncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int msec)
{
    // Expects a valid date, which the packet reader checks beforehand.
    const qint64 days = QDate(year, month, day).toJulianDay() - kEpochJulian;
    const double frac =
        double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(kMsPerDay);
    // Before day zero the fraction is subtracted, so it grows away from zero: 1899-12-29 06:00 has
    // days -1 and frac 0.25 and becomes -1.25, not -0.75.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

bool cdsDecodeDateTime(double value, int &year, int &month, int &day, int &hour, int &minute,
                       int &second, int &msec)
{
    if (!std::isfinite(value) || std::fabs(value) > 2958466.0) // beyond 9999-12-31
        return false;
    double whole = std::trunc(value);
    // The absolute value undoes the sign rule of cdsEncodeDateTime: both 2.25 and -1.25 give
    // 21600000 ms, which is 06:00. Rounding to whole milliseconds absorbs the inexact binary
    // fraction.
    qint64 ms = std::llround(std::fabs(value - whole) * double(kMsPerDay));
    if (ms >= kMsPerDay) { // rounding reached the next midnight
        ms -= kMsPerDay;
        whole += value >= 0 ? 1 : -1;
    }
    const QDate d = QDate::fromJulianDay(kEpochJulian + qint64(whole));
    if (!d.isValid())
        return false;
    // The outputs are assigned only from here on, so a caller's variables keep their values when
    // the function returns false.
    year = d.year();
    month = d.month();
    day = d.day();
    hour = int(ms / 3600000);
    minute = int(ms / 60000 % 60);
    second = int(ms / 1000 % 60);
    msec = int(ms % 1000);
    return true;
}

} // namespace vx
