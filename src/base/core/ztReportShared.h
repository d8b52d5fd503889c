#pragma once
// What the reports and views of several features share: the key tables of
// windows for code without the window, the captions of the home-page
// categories, the competitors' cached pages and a view's report history.
#include <QDateTime>
#include <QList>
#include <QString>

class TsiLang;
class TZTProject;

// A window's key table (":/lang/<tableName>.tsv") for code without the
// window, in the current language, with the common table behind it once the
// data module exists; and a key's text from it (else from the shipped
// common table, else the key itself, so a missing text shows).
TsiLang &WindowTexts(const QString &tableName);
QString WindowText(const QString &tableName, const QString &key);

// The category caption of a home-page check group 1 to 5 ("Title Tag",
// "Domain/URL", "Meta Tags", "Body Text", "Technical SEO aspects"); empty
// for other values.
QString GroupIndexToCategory(int AIndex);

// Loads the competitors' cached pages (top-10 items 1..count-1 not yet
// loaded) from the project folder's "Analysis/top_<i>.html"; a page that
// cannot be read is skipped.
void LoadTop10Items(TZTProject *project);

// One report of a view's report history.
struct TReportHistoryEntry
{
    qint64 Number = 0;  // minutes since 1899-12-30
    QString FileName;   // full path
    QString Caption;    // the number's date and time (DateTimeFormat)
};
// The files "<APrefix><n>.html" directly in AReportsFolder whose n is a whole
// number above 0, oldest first.
QList<TReportHistoryEntry> LoadReportHistory(const QString &AReportsFolder, const QString &APrefix);
// The local date and time of a report number, exact to the minute.
QDateTime ReportNumberToDateTime(qint64 ANumber);
