#pragma once
// The page analyzer's reports: the page report of one analysed page with its
// table of contents, the site report ("seo_<n>.html", kept as history and
// read by the general report), the comparison of two pages and the top-10
// comparison. The builders are pure (inputs in, HTML text out); every text
// that came from a page, a server or the project is HTML-escaped, links are
// made only for http and https addresses, and keywords are highlighted only
// in text, never inside markup. The Generate functions write the files with
// the program's report templates and the files those refer to; a file of
// the same name is replaced only once the new one is complete.
#include "core/ztReportHistory.h"
#include "pagetools/ztSeoPageData.h"
#include "platform/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

class TsviValueItem;
class TsviValueItems;
class TZTProject;

// The root item of a page's factors.
inline constexpr int SeoRootID = 0x700;

// One analysed page: its data and its check tree (root SeoRootID). The
// builders set the factors' texts (InitializeSeoItem), hence the tree is not
// const.
struct TSeoAnalysedPage
{
    const TSeoPageData *Page = nullptr;
    TsviValueItems *Checks = nullptr;
};

// ---- Page report -----------------------------------------------------------

// File names in the analysis folder.
inline const QString SeoPageReportFile = QStringLiteral("analysis.html");
inline const QString SeoPageTOCFile = QStringLiteral("analysis_toc.html");

// The result text of one factor for the report: its Data escaped (character
// references of the analyzer's own texts kept), the keyword words in
// <strong> (only in text), line breaks as "<br />".
QString SeoHighlightedResult(const TsviValueItem *AItem, const QStringList &AKeywords);
// The block of one factor: description (with the status picture when it is
// analysed), importance, and when analysed its result, value and
// recommendation.
QString GetItemAnalysis(const TsviValueItem *AItem, const QStringList &AKeywords);
// The page report's body; empty when APage.Page is null (no page shown).
QString BuildAnalysisTable(const TSeoAnalysedPage &APage);
// Its table of contents; AReportFile: the page report the first line links to.
QString BuildAnalysisTOC(const TSeoAnalysedPage &APage, const QString &AReportFile);
// Write AAnalysisFolder + "analysis.html" / "analysis_toc.html" (template
// "SEO_REPORT", after the report files) and return the file's name.
// vx::Error when a file cannot be written.
QString GeneratePageReport(const QString &AAnalysisFolder, const TSeoAnalysedPage &APage);
QString GeneratePageTOC(const QString &AAnalysisFolder, const TSeoAnalysedPage &APage);

// ---- Site report -----------------------------------------------------------

inline const QString SeoReportPrefix = QStringLiteral("seo_");

struct TSeoSiteReportInput
{
    const TZTProject *Project = nullptr;
    // The crawl's pages in list order. Empty (nothing crawled yet): the
    // project's root page as the only, pending row.
    QList<const TSeoPageData *> Pages;
    TDateTime Now = 0;
};
// The site report's body ("<#ANALYZECONTENT>" of "ANALYSIS_REPORT"); its
// table of pages is the "report_content" division the general report takes.
QString BuildSiteAnalysisTable(const TSeoSiteReportInput &AInput);
// Writes the project's "Reports/seo_<n>.html" (n: the minute of AInput.Now;
// a report of the same minute is replaced) and returns its name. vx::Error
// when it cannot be written.
QString GenerateAnalysisReport(const TSeoSiteReportInput &AInput);
// The stored site reports of the project, oldest first.
QList<TReportHistoryEntry> SeoReportHistory(const TZTProject *AProject);

// ---- Comparison of two pages -----------------------------------------------

inline const QString SeoCompareReportFile = QStringLiteral("compare_docs.html");

// The side-by-side table of two analysed pages; with AHideDescription the
// factor column shows the titles only.
QString BuildCompareTable(const TSeoAnalysedPage &AFirst, const TSeoAnalysedPage &ASecond, bool AHideDescription);
// Writes AReportFolder + "compare_docs.html" ("DEFAULT_REPORT") and returns
// its name. vx::Error when it cannot be written.
QString GenerateCompareReport(const QString &AReportFolder, const TSeoAnalysedPage &AFirst,
                              const TSeoAnalysedPage &ASecond, bool AHideDescription);

// ---- Top-10 comparison -----------------------------------------------------

inline const QString SeoTop10ReportFile = QStringLiteral("top10compare.html");

// The grid as shown: column captions (the element column, then one page
// address per column) and the rows' cell texts.
struct TSeoTop10Grid
{
    QStringList Captions;
    QList<QStringList> Rows;
};
// The top-10 table: summary with the time and the user's URLs, then the grid.
QString BuildTop10CompareTable(const TSeoTop10Grid &AGrid, const QStringList &AUserURLs, TDateTime ANow);
// Writes the project's "Reports/top10compare.html" ("RANKING_REPORT") with
// the project's user URLs and returns its name. vx::Error when it cannot be
// written.
QString GeneratePageTop10Compare(const TZTProject *AProject, const TSeoTop10Grid &AGrid, TDateTime ANow);
