/*
 * Turns textual Internet dates into day numbers counted from 1899-12-30, with the time of day as a
 * fraction. ParseInternetDate eats its string from the left, field by field, through
 * SplitOffToken, so the order of those calls is the expected order of the fields. Unusable dates
 * give 0.
 */
#include "web/intetimes.h"

#include "web/htmlmisc.h"

#include <QDate>

namespace {

const QStringList &dayNames()
{
    static const QStringList names{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    return names;
}

const QStringList &monthNames()
{
    static const QStringList names{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    return names;
}

int toIntDef(const QString &s, int def)
{
    bool ok = false;
    const int v = vx::trimBlanks(s).toInt(&ok);
    return ok ? v : def;
}

void trimLeft(QString &s)
{
    // Without this, doubled blanks would make the next SplitOffToken return an empty field.
    qsizetype k = 0;
    while (k < s.size() && s.at(k) == u' ')
        ++k;
    s.remove(0, k);
}

} // namespace

QString SplitOffToken(QString &S, const QString &Delimiter, bool ADelete)
{
    // A missing or empty delimiter makes the whole string the token, which is how the last field
    // is read.
    const qsizetype at = Delimiter.isEmpty() ? -1 : S.indexOf(Delimiter);
    if (at < 0) {
        const QString token = S;
        if (ADelete)
            S.clear();
        return token;
    }
    const QString token = S.left(at);
    if (ADelete)
        S.remove(0, at + Delimiter.size());
    return token;
}

int IndexOfText(const QString &S, const QStringList &List, bool CaseSensitive)
{
    for (int i = 0; i < List.size(); ++i)
        if (S.compare(List.at(i), CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DayNameToNumber(const QString &S)
{
    // Adding 1 turns the -1 for an unknown name into 0 and makes SUN 1.
    return IndexOfText(S.toUpper(), dayNames(), true) + 1;
}

int MonthNameToNumber(const QString &S)
{
    return IndexOfText(S.toUpper(), monthNames(), true) + 1;
}

// "Sun, 06 Nov 1994 08:49:37 GMT" gives day 34644 plus 31777 / 86400, about 34644.368, and leaves
// "GMT" in S.
TDateTime ParseInternetDate(QString &S)
{
    S = vx::trimmedBlanks(S);
    if (S.isEmpty())
        return 0;
    // The day name is optional; when present, it is dropped together with any comma attached to
    // it.
    if (DayNameToNumber(S.left(3)) > 0)
        SplitOffToken(S, QStringLiteral(" "), true);
    trimLeft(S);
    const int day = toIntDef(SplitOffToken(S, QStringLiteral(" "), true), 1);
    trimLeft(S);
    const int month = MonthNameToNumber(SplitOffToken(S, QStringLiteral(" "), true));
    trimLeft(S);
    int year = toIntDef(SplitOffToken(S, QStringLiteral(" "), true), 1900);
    // Two-digit years pivot at 80: 79 becomes 2079 and 94 becomes 1994.
    if (year < 80)
        year += 2000;
    else if (year < 100)
        year += 1900;
    trimLeft(S);

    const QDate date(year, month, day);
    if (month == 0 || !date.isValid() || year < 1 || year > 9999)
        return 0;
    const double days = double(QDate(1899, 12, 30).daysTo(date));
    double fraction = 0;
    // Without a colon in the rest, the result is midnight.
    if (S.contains(u':')) {
        QString time = SplitOffToken(S, QStringLiteral(" "), true);
        const int h = toIntDef(SplitOffToken(time, QStringLiteral(":"), true), 0);
        const int m = toIntDef(SplitOffToken(time, QStringLiteral(":"), true), 0);
        // Missing seconds read as an empty token and so count as 0.
        const int sec = toIntDef(SplitOffToken(time, QStringLiteral(":"), true), 0);
        if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59)
            return 0;
        fraction = (h * 3600 + m * 60 + sec) / 86400.0;
    }
    // Before the epoch the time of day keeps counting forward (-1.25 is
    // 1899-12-29 06:00), as in every other time stamp of the program.
    return days < 0 ? days - fraction : days + fraction;
}

TDateTime InternetDateToDateTime(const QString &S)
{
    // Parsing consumes its argument, so it works on a copy.
    QString copy = S;
    return ParseInternetDate(copy);
}
