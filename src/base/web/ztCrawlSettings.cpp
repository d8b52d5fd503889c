/*
 * Copies a project's scan values into process-wide variables and from there into a crawl manager;
 * TakeScanSettings has to run first if the project's values are to reach the crawl.
 */
#include "web/ztCrawlSettings.h"

#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "web/ztSiteMapManager.h"

void TakeScanSettings(const TZTProject *AProject)
{
    // Without a project the values of the previous scan stay in force.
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
    // Sets the shared crawl values; what follows concerns only this manager's reporting and modes.
    ApplyCrawlValues(AManager, ABaseURL);
    AManager->CheckExternalLinks = ScanExternalLinks;
    AManager->ShowExternalLinks = ScanExternalLinks;
    AManager->ReportLinks = DefaultLinkTags;
    AManager->HTMLPagesOnly = false;
    AManager->HTMLValidator = false;
    AManager->LoadTimeChecker = false;
    AManager->AutoCompress = false;
    AManager->BackLinksChecker = false;
}
