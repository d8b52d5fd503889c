#pragma once
// The checks of the technical group that read the analysis crawl: HTML
// validation, broken links, load time, HREFLANG reciprocity and the use of
// HTTPS. Each rates the site and lists its findings per page as sub-items.
#include "analysis/ztChecksCommon.h"

#include <QList>
#include <QString>
#include <QStringList>

class TAnalysisNode;
class TAnalysisRun;
class TsviValueItem;

// A sub-item that reports a finding is worth at most this: the highest value
// still rated not optimised, so a check whose pages hold findings never
// comes out optimised by their mean.
constexpr int kFindingMaxValue = 74;

// ---- formulas ---------------------------------------------------------------

// One validated page (257): AErrors and AWarnings of the HTML checker.
TRating RatePageValidation(int AErrors, int AWarnings, bool AFileIsEmpty);
// The site (257) from the totals.
TRating RateSiteValidation(int AErrors, int AWarnings);
// One page that links to ACount broken addresses (258).
TRating RatePageBrokenLinks(int ACount);
// The site with ACount broken links (258).
TRating RateSiteBrokenLinks(int ACount);
// One page of ASize bytes with its embedded files (259).
TRating RatePageLoadTime(qint64 ASize);
// A page served over plain http (264), and the site with ACount of them.
TRating RatePlainHttpPage();
TRating RateSitePlainHttp(int ACount);

// HREFLANG reciprocity (263): the crawled pages as the check sees them.
struct THrefLangPage
{
    QString URL;
    QStringList Lines; // "<url>=<language>", one per alternate-language link
    bool Analysed = false; // a page of the site the checks look at
    bool Listed = false;   // within the scan level, HTML and a success
};
// For each page (in order), the addresses of the pages with which it forms
// a faulty pair: a page that names another that does not name it back, or
// is not named back by one it names; a page with two or more lines that
// does not name itself pairs with itself.
QList<QStringList> HrefLangFindings(const QList<THrefLangPage> &APages);
// The lines of AURL's alternate-language list name it (before the first
// "=", without regard to case).
bool HrefLangNames(const QStringList &ALines, const QString &AURL);

// ---- the checks (entries of the dispatch table) --------------------------------

void CheckHTMLValidation(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem); // 257
void CheckBrokenLinks(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);    // 258
void CheckLoadTime(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);       // 259
void CheckHrefLang(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);       // 263
void CheckHttpsUse(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);       // 264
