#pragma once
// The checks of the site's robots.txt and of the XML sitemaps it declares:
// the file itself (260), the declared sitemaps answering (261) and their
// content with the addresses they list (262).
#include "analysis/ztChecksCommon.h"

#include <QString>

class TAnalysisNode;
class TAnalysisRun;
class TsviValueItem;

// Sitemap addresses checked in one analysis at most; the rest are left
// unchecked and the data text says so.
constexpr int kMaxSitemapLocChecks = 200;
// Sitemaps read in one analysis at most (those named in robots.txt and in
// sitemap indexes).
constexpr int kMaxSitemapFiles = 50;

// The project's robots.txt: scheme and host of its address and "robots.txt".
QString RobotsURL(const QString &AProjectURL);

// ---- formulas -------------------------------------------------------------------

// No robots.txt on the site.
TRating RateRobotsMissing();
// A robots.txt with AErrors lines not understood and ASitemaps "Sitemap:" lines.
TRating RateRobots(int AErrors, int ASitemaps);
// ATotal declared sitemaps of which ABroken do not answer.
TRating RateSitemapFiles(int ATotal, int ABroken);
// AFailed sitemaps that could not be read, ABroken addresses in them that
// fail; AChecked of ATotal addresses were checked.
TRating RateSitemapContent(int AFailed, int ABroken, int AChecked, int ATotal);

// The summary's text of a robots or sitemap item: "OK" at 100, else its data.
QString SummaryText(const TsviValueItem *AItem);

// ---- the checks (entries of the dispatch table) --------------------------------

void CheckRobotsFile(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);     // 260
void CheckSitemapFiles(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);   // 261
void CheckSitemapContent(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem); // 262
