#pragma once
// The scan settings of the site tools' crawls: a tool's normal start copies
// the project's scan values into the process-wide crawl values (the custom
// scan dialog edits them instead), and every crawl reads them from there.
#include <QString>

class TLinkCheckManager;
class TZTProject;

// ScanURL, ScanExternalLinks, ScanSessionIDs and the stored checker
// settings (g_CheckerMaxLevel ... g_CheckerScanSubdomains) from the project.
void TakeScanSettings(const TZTProject *AProject);

// The crawl settings every site tool starts from: BaseURL (ABaseURL),
// MaxThreadsCount, MaxScanLevel, MaxPagesCount, FolderToSkip, TextToSkip,
// DefaultPageName, CheckExternalLinks and ShowExternalLinks
// (ScanExternalLinks), ScanSubDomains and SessionID from the crawl values,
// ReportLinks DefaultLinkTags, every mode flag off. The tool then changes
// what it does differently.
void ApplyScanSettings(TLinkCheckManager *AManager, const QString &ABaseURL);
