#pragma once
// Dates as HTTP and mail headers write them: "Sun, 06 Nov 1994 08:49:37 GMT".
#include "platform/DateTime.h"

#include <QString>
#include <QStringList>

// Text before the first Delimiter (all of it without one); with ADelete the
// token and its delimiter are cut from S (all of S without a delimiter).
QString SplitOffToken(QString &S, const QString &Delimiter, bool ADelete);
int IndexOfText(const QString &S, const QStringList &List, bool CaseSensitive);
int DayNameToNumber(const QString &S);     // "SUN" 1 .. "SAT" 7, 0 otherwise
int MonthNameToNumber(const QString &S);   // "JAN" 1 .. "DEC" 12, 0 otherwise
// Consumes S; 0 for an empty or invalid date. The zone is not applied.
TDateTime ParseInternetDate(QString &S);
TDateTime InternetDateToDateTime(const QString &S);
