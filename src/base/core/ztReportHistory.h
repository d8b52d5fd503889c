#pragma once
// The report history every view keeps: report files "<prefix><n>.html" in
// the project's "Reports/" folder, n the whole minutes since 1899-12-30 of
// the report's time (integers throughout, so a report never lands on the
// minute before), listed, shown by their time and deleted.
#include "platform/DateTime.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TZTProject;

// The project's report folder (project folder + "Reports/"); vx::Error when
// the project folder cannot be made.
QString ReportFolder(const TZTProject *project);

// One stored report of a kind: its number and file.
struct TStoredReport
{
    qint64 N = 0;
    QString FileName;
};
// The reports prefix + n + ".html" of folder (prefix and suffix in any
// case), n a positive whole number (names with anything else between prefix
// and ".html" are left out), oldest first.
QList<TStoredReport> ListStoredReports(const QString &folder, const QString &prefix);
// The stored reports of a kind in the project's report folder; none without
// a project or when the folder cannot be read.
QList<TStoredReport> ProjectReports(const TZTProject *project, const QString &prefix);
// The time a report number stands for in the program's date-time format.
QString ReportNumberCaption(qint64 n);
// The local date and time of a report number, exact to the minute.
QDateTime ReportNumberToDateTime(qint64 ANumber);
// folder + prefix + n + ".html" for the time AWhen; a second report of the
// same minute gets the same name and replaces the first.
QString ReportHistoryFileName(const QString &AFolder, const QString &APrefix, TDateTime AWhen);

// One row of a history pane.
struct TReportHistoryEntry
{
    qint64 Number = 0;  // minutes since 1899-12-30
    QString FileName;   // full path
    QString Caption;    // ReportNumberCaption of the number
};
// ListStoredReports with the captions.
QList<TReportHistoryEntry> LoadReportHistory(const QString &AReportsFolder, const QString &APrefix);
// Deletes the files; the names of those that could not be deleted.
QStringList DeleteReportFiles(const QStringList &AFileNames);
