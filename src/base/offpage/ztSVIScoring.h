#pragma once
// The site value analyzer's measurements as plain functions: what each step
// reads from the page or reply it fetched, and the score it gives. Scores are
// rounded half to even and never fall below 0; the document caps them at 100.
#include "platform/DateTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// ---- scores ---------------------------------------------------------------------------

// PageRank x 10; -1 (the step fails) for a PageRank outside 0..10.
int SVIScorePageRank(int APageRank);
// 25 when the directory has any entry.
int SVIScoreDirectory(qint64 AHits);
// Whole days online / 100, 0..40.
int SVIScoreSiteAge(TDateTime ARegistered, TDateTime ANow);
// 30 x log(count) from 2 links on.
int SVIScoreLinks(qint64 ACount);
// 100 for rank 1, 100 / sqrt(log(rank)) from rank 2 on, 0 without a rank.
int SVIScoreTrafficRank(qint64 ARank);
// 20 x log(n) from 2 linking sites on.
int SVIScoreReputation(qint64 ALinkingSites);
// The authority rounded, not below 0.
int SVIScoreDomainAuthority(double AAuthority);
// 2 x log(count), 0..10.
int SVIScoreBookmarks(qint64 ACount);
// 100 - 3 per finding, not below 0.
int SVIScoreHTMLCheck(int AFindings);
// 5 - embedded, not below 0 (scripts and style sheets alike).
int SVIScoreEmbedded(int AEmbedded);
// 5 with at least one sitemap that answered.
int SVIScoreSitemaps(int AAnswered);

// ---- what a page shows ------------------------------------------------------------------

// The facts of the home page that the technical steps score.
struct TSVIPageFacts
{
    bool IsHTML = false;       // the text holds markup at all
    int Frames = 0;            // FRAME tags
    bool NoFramesText = false; // "<noframes>" as written, in lower case
    int Scripts = 0;
    int EmbeddedScripts = 0;   // SCRIPT tags without a non-empty SRC
    int Styles = 0;            // STYLE tags
    qint64 BodyTextLength = 0;
    qint64 ImageArea = 0;      // sum of WIDTH x HEIGHT of the IMG tags
};
TSVIPageFacts AnalyzeSVIPage(const QString &AHTML);

struct TSVIResult
{
    int Value = 0;
    QString Data;
};
// The texts of the results come from the view's key table.
using TSVIText = std::function<QString(const char *AKey, const char *AEnglish)>;

TSVIResult SVIScoreFrames(const TSVIPageFacts &AFacts, const TSVIText &ATexts);
TSVIResult SVIScoreScripts(const TSVIPageFacts &AFacts, const TSVIText &ATexts);
TSVIResult SVIScoreStyles(const TSVIPageFacts &AFacts, const TSVIText &ATexts);
TSVIResult SVIScoreTextToImages(const TSVIPageFacts &AFacts, const TSVIText &ATexts);

// ---- reading the outside pages -----------------------------------------------------------

// The integer after the first "aria-valuenow=" and its quote, up to the next
// quote (ALowerSource in lower case). False when not found or no number.
bool ParseSVIPageRank(const QString &ALowerSource, int &APageRank);
// Hits of the site's address (escaped, scheme dropped, "/" as "%2f") in a
// directory search page; 0 for the page's no-result message.
qint64 CountSVIDirectoryHits(const QString &AHTML, const QString &ASiteURL);
// The date between "<strong>" and "</strong>" after "date registered",
// written year-month-day. False when missing or no valid date.
bool ParseSVIRegistered(const QString &ALowerSource, TDateTime &ADate);
// Digits of the text that starts 25 characters after the first
// "<span class="title">Saved" and ends before the next "time"; 0 when not found.
qint64 ParseSVIBookmarkCount(const QString &AHTML);
// Digits between "<p id="domain_count">" and the next "</p>"; 0 when not found.
qint64 ParseSVIDomainCount(const QString &AHTML);
// The addresses named by the "Sitemap:" lines of a robots.txt.
QStringList SVISitemapAddresses(const QString &ARobots);
// The number of lines of the checker's findings.
int CountSVIFindingLines(const QByteArray &AFindings);
// The same for a findings file; 255 when it cannot be read.
int CountSVIFindings(const QString &AFileName);

// Text made safe for a script: a JSON string literal with its quotes.
QString SVIScriptLiteral(const QString &AText);
