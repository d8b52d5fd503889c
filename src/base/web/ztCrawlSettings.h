#pragma once
// The scan settings of the site tools' crawls: a tool's normal start copies
// the project's scan values into the process-wide crawl values (the custom
// scan dialog edits them instead), and every crawl reads them from there.
#include "core/ztGlobals.h"

#include <QString>

class TLinkCheckManager;
class TZTProject;

// ScanURL, ScanExternalLinks, ScanSessionIDs and the stored checker
// settings (g_CheckerMaxLevel ... g_CheckerScanSubdomains) from the project.
void TakeScanSettings(const TZTProject *AProject);

// The crawl values every crawler of the program takes alike: BaseURL
// (ABaseURL), MaxThreadsCount, MaxScanLevel, MaxPagesCount, FolderToSkip,
// TextToSkip, DefaultPageName, ScanSubDomains and SessionID.
template <class TManager>
void ApplyCrawlValues(TManager *AManager, const QString &ABaseURL)
{
    // Subdomains first: the base domain is derived when BaseURL is set.
    AManager->ScanSubDomains = g_CheckerScanSubdomains;
    AManager->SetBaseURL(ABaseURL);
    AManager->MaxThreadsCount = g_MaxThreads;
    AManager->MaxScanLevel = g_CheckerMaxLevel;
    AManager->MaxPagesCount = g_CheckerMaxPagesCount;
    AManager->FolderToSkip = g_CheckerFolderToSkip;
    AManager->TextToSkip = g_CheckerSkipLinksText;
    AManager->DefaultPageName = g_CheckerDefaultPage;
    AManager->SessionID = ScanSessionIDs;
}

// The crawl settings every site tool starts from: BaseURL (ABaseURL),
// MaxThreadsCount, MaxScanLevel, MaxPagesCount, FolderToSkip, TextToSkip,
// DefaultPageName, CheckExternalLinks and ShowExternalLinks
// (ScanExternalLinks), ScanSubDomains and SessionID from the crawl values,
// ReportLinks DefaultLinkTags, every mode flag off. The tool then changes
// what it does differently.
void ApplyScanSettings(TLinkCheckManager *AManager, const QString &ABaseURL);
