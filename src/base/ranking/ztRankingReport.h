#pragma once
// The ranking reports: the HTML report of a run, kept in the project's
// "Reports" folder as "ranking_<n>.html" (n: the run's date and time in whole
// minutes since 1899-12-30), the list of those files, and the CSV export of
// a run. Every text that comes from outside (keywords, engine names, URLs) is
// HTML-escaped where it enters a report.
#include "core/ztClasses.h"
#include "core/ztReportHistory.h"
#include "platform/DateTime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The captions of the Rank Status table, in column order.
QStringList RankStatusCaptions();

// AFolder + "ranking_<n>.html" for the run dated AQueryDate.
QString RankingReportFileName(const QString &AReportsFolder, TDateTime AQueryDate);

// What a ranking report is made of.
struct TRankingReportInput
{
    const TZTProject *Project = nullptr;
    const TEngineQueryItems *Queries = nullptr; // the run shown
    QString HistoryFile;                        // the project's ranking history
    TDateTime Now = 0;                          // "Report Created"
};

// The body of the report (the "<#RANKINGCONTENT>" answer): a summary and, for
// every completed query with a position, the URL ranking summary of each of
// the project's URLs. Any failure becomes the body text.
QString BuildRankingTable(const TRankingReportInput &AInput);

// Writes the report of the run dated AQueryDate into AReportsFolder (with
// the style sheets and pictures it refers to) and returns its file name. An
// existing report is left as it is when AInput holds no queries. vx::Error
// when it cannot be written.
QString GenerateRankingReport2(const TRankingReportInput &AInput, const QString &AReportsFolder,
                               TDateTime AQueryDate);

// The CSV lines of the completed queries of a run dated AQueryDate: the
// titles, then per query one line per hit (position and URL) or, without a
// hit, one line with position 0. Failed and aborted queries are left out.
QStringList RankingCSVLines(const TEngineQueryItems *AQueries, TDateTime AQueryDate);
// Writes them, UTF-8 with a byte-order mark and CR LF line ends; vx::Error
// when the file cannot be written (an existing file then stays).
void ExportRankingCSV(const TEngineQueryItems *AQueries, TDateTime AQueryDate, const QString &AFileName);
