#pragma once
// The crawl that the technical checks of the analysis read: its settings from
// the project, the wait for its end, and which crawled pages the checks skip.
// Stored as "Analysis/technical.dat" below the project folder.
#include <QString>

#include <functional>

class TLinkCheckManager;
class TSiteAnalysisItem;
class TXMLUrlItem;
class TZTProject;

// The group of the checks that read the crawl; entering it runs the crawl.
constexpr int kTechnicalGroupID = 256;

// Largest crawl of the analysis: deeper levels and more pages are cut.
constexpr int kTechnicalMaxScanLevel = 5;
constexpr int kTechnicalMaxPages = 1000;

// "technical.dat" in the data folder.
QString TechnicalDataFileName(const QString &ADataFolder);

// Sets the manager up for the project's crawl (the base URL first, so its
// base domain follows the manager's previous subdomain setting). The HTML
// validator runs only when the analysis has item 257 and it is checked.
void SetupTechnicalCrawl(TLinkCheckManager *AManager, const TZTProject *AProject,
                         const TSiteAnalysisItem *AAnalysis, int AMaxThreads);

// Clears the list, starts the crawl and calls AWaitStep until the manager no
// longer scans (what AWaitStep raises passes through: a stop ends the wait),
// then prepares the link statistics and saves the manager to AFileName
// (vx::Error when that fails).
void RunTechnicalCrawl(TLinkCheckManager *AManager, const std::function<void()> &AWaitStep,
                       const QString &AFileName);
// The two halves of RunTechnicalCrawl: the start returns at once, the finish
// waits for the end, prepares the statistics and saves.
void StartTechnicalCrawl(TLinkCheckManager *AManager);
void FinishTechnicalCrawl(TLinkCheckManager *AManager, const std::function<void()> &AWaitStep,
                          const QString &AFileName);

// Restores a stored crawl; a file that cannot be read is deleted and the
// list cleared. Nothing happens when the file does not exist.
void LoadTechnicalData(TLinkCheckManager *AManager, const QString &AFileName);

// The checks leave out a crawled page deeper than the manager's scan level,
// one that is no HTML page, failed, or lies on another host than the project.
// The crawl's progress bar while it runs: the pages processed out of those
// found so far (at most AMaxPages, 0: no limit). It never reads full while
// the crawl goes on: a page processed means more may follow.
struct TCrawlProgress
{
    int Position = 0;
    int Max = 0;
};
TCrawlProgress CrawlProgress(int AProcessed, int AFound, int AMaxPages);

bool IsXMLItemToSkip(const TLinkCheckManager *AManager, const TXMLUrlItem *AItem, const QString &AProjectURL);
