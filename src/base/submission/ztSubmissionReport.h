#pragma once
// The submission report: "submission_<n>.html" in the project's "Reports"
// folder (n: the generation time in whole minutes since 1899-12-30, so a
// second report in the same minute replaces the first), and the table of
// engines submitted to as CSV, workbook and document. An engine appears once
// it was submitted to, also when every attempt failed.
#include "platform/DateTime.h"

#include <QString>
#include <QStringList>

#include <memory>

class QStandardItemModel;
class TZTProject;
class TEngineSubmissionItem;

// The report's history prefix.
inline const QString SubmissionReportPrefix = QStringLiteral("submission_");

// Whether AEngine belongs in the report and the exports.
bool SubmissionReported(const TEngineSubmissionItem &AEngine);
// The column titles: Success, Search service, Country, Date, Code.
QStringList SubmissionColumnTitles();
// The cells of AEngine's row under those titles.
QStringList SubmissionRowValues(const TEngineSubmissionItem &AEngine);

// The "<#SUBMISSIONCONTENT>" body; outside text escaped, no placeholder left in it.
QString SubmissionReportBody(const TZTProject &AProject);

// AReportsFolder + "submission_<n>.html" for ANow.
QString SubmissionReportFileName(const QString &AReportsFolder, TDateTime ANow);
// Writes the report (with the files it refers to) and returns its name;
// vx::Error when it cannot be written.
QString GenerateSubmissionReport(const TZTProject &AProject, const QString &AReportsFolder, TDateTime ANow);

// The CSV lines (titles first); written in the system code page, CR LF.
QStringList SubmissionCSVLines(const TZTProject &AProject);
void ExportSubmissionCSV(const TZTProject &AProject, const QString &AFileName);
// The table as a model for the workbook and document exports.
std::unique_ptr<QStandardItemModel> SubmissionTableModel(const TZTProject &AProject);
