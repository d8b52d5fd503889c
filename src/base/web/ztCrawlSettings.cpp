#include "web/ztCrawlSettings.h"

#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "web/ztSiteMapManager.h"

void TakeScanSettings(const TZTProject *AProject)
{
    if (!AProject)
        return;
    ScanURL = AProject->URL;
    ScanExternalLinks = AProject->ExternalLinks;
    g_CheckerMaxLevel = AProject->MaxScanLevel();
    g_CheckerMaxPagesCount = AProject->MaxScanPages();
    g_CheckerSkipLinksText = AProject->TextToSkip;
    g_CheckerFolderToSkip = AProject->FolderToSkip;
    g_CheckerDefaultPage = AProject->DefaultPage;
    g_CheckerScanSubdomains = AProject->ScanSubdomains;
    ScanSessionIDs = AProject->CleanSessionID;
}

void ApplyScanSettings(TLinkCheckManager *AManager, const QString &ABaseURL)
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
    AManager->CheckExternalLinks = ScanExternalLinks;
    AManager->ShowExternalLinks = ScanExternalLinks;
    AManager->SessionID = ScanSessionIDs;
    AManager->ReportLinks = DefaultLinkTags;
    AManager->HTMLPagesOnly = false;
    AManager->HTMLValidator = false;
    AManager->LoadTimeChecker = false;
    AManager->AutoCompress = false;
    AManager->BackLinksChecker = false;
}
