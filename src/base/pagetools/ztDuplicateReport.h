#pragma once
// The duplicate content finder's report and grid texts: the pairs that are at
// least half alike, the report body, and the cell texts of the similarity
// grid. Every URL is HTML-escaped where it enters the report.
#include "pagetools/ztDuplicateCompare.h"
#include "platform/DateTime.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// A pair at least this similar counts as duplicated (report rows, status).
inline constexpr double DuplicateThreshold = 50.0;

// "#0.00 %" of a percentage; the not-compared text for NaN.
QString FormatSimilarity(double AValue, const QString &ANotCompared);

// The pairs i < j (i outer, j inner) at least AThreshold similar.
QList<QPair<int, int>> DuplicatePairs(const TSimilarityMatrix &AMatrix, double AThreshold = DuplicateThreshold);

struct TDuplicateReportInput
{
    QString BaseURL;
    QStringList URLs;                  // the compared pages, in matrix order
    int CrawledCount = 0;              // every page the crawl found
    const TSimilarityMatrix *Matrix = nullptr;
    TDateTime Now = 0;
    // The view's text of a key: "IDS_22" (title), "IDS_Summary",
    // "IDS_ReportCreated", "IDS_ProjectURL", "IDS_28" (total URLs), "IDS_31"
    // (the pairs' heading), "IDS_URL1", "IDS_URL2", "IDS_40" (similarity).
    std::function<QString(const QString &AKey)> Text;
};

// The prefix of the report files ("duplicates_N.html").
inline const QString DuplicatesReportPrefix = QStringLiteral("duplicates_");
// The body of the "duplicates_N.html" report (the "<#REPORTCONTENT>" answer).
QString BuildBacklinksTable(const TDuplicateReportInput &AInput);
