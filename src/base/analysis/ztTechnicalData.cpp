/*
 * Fills a crawl manager with a project's limits and switches, runs its crawl to the end, keeps the
 * result in a file and picks out the pages that the checks ignore. The start empties the list
 * before scanning; the finish polls until scanning ends, and only then computes the statistics and
 * saves. Loading puts a stored result back into a manager. The manager holds all the state, so the
 * functions keep none of their own.
 */
#include "analysis/ztTechnicalData.h"

#include "core/ztClasses.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztSiteMapManager.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

QString TechnicalDataFileName(const QString &ADataFolder)
{
    QString folder = ADataFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("technical.dat");
}

void SetupTechnicalCrawl(TLinkCheckManager *AManager, const TZTProject *AProject,
                         const TSiteAnalysisItem *AAnalysis, int AMaxThreads)
{
    AManager->SetBaseURL(AProject->URL);
    AManager->MaxScanLevel = std::min(AProject->MaxScanLevel(), kTechnicalMaxScanLevel);
    AManager->MaxThreadsCount = AMaxThreads;
    AManager->ReportLinks = TLinkTags{ltA,  ltAPPLET, ltAREA, ltBODY, ltFRAME, ltIFRAME, ltINPUT,
                                      ltLINK, ltTABLE, ltTD,  ltTH,   ltIMG,  ltScript};
    // The smaller value wins: a project asking for 5000 pages gets 1000, one asking for 200 keeps
    // 200.
    AManager->MaxPagesCount = std::min(AProject->MaxScanPages(), kTechnicalMaxPages);
    AManager->FolderToSkip = AProject->FolderToSkip;
    AManager->TextToSkip = AProject->TextToSkip;
    AManager->DefaultPageName.clear();
    AManager->CheckExternalLinks = false;
    AManager->ShowExternalLinks = false;
    AManager->LoadTimeChecker = true;
    AManager->ScanSubDomains = AProject->ScanSubdomains;
    AManager->SessionID = AProject->CleanSessionID;
    const TsviValueItem *validation = AAnalysis->FindItem(257);
    AManager->HTMLValidator = validation && validation->Checked;
}

void RunTechnicalCrawl(TLinkCheckManager *AManager, const std::function<void()> &AWaitStep,
                       const QString &AFileName)
{
    StartTechnicalCrawl(AManager);
    FinishTechnicalCrawl(AManager, AWaitStep, AFileName);
}

void StartTechnicalCrawl(TLinkCheckManager *AManager)
{
    AManager->ClearList();
    AManager->Start();
}

void FinishTechnicalCrawl(TLinkCheckManager *AManager, const std::function<void()> &AWaitStep,
                          const QString &AFileName)
{
    // An exception from AWaitStep skips the statistics and the save, so a file from an earlier
    // crawl stays as it was.
    while (AManager->Scanning)
        AWaitStep();
    AManager->PrepareStatistics();
    AManager->SaveToFile(AFileName);
}

void LoadTechnicalData(TLinkCheckManager *AManager, const QString &AFileName)
{
    if (!QFileInfo::exists(AFileName))
        return;
    bool failed = false;
    try {
        AManager->LoadFromFile(AFileName);
        failed = AManager->LoadDamaged;
    } catch (const std::exception &) {
        failed = true;
    }
    // A reported damage and an exception end alike: the file goes, so the next load does not meet
    // it again, and the list drops whatever was read before the failure.
    if (failed) {
        QFile::remove(AFileName);
        AManager->ClearList();
    }
}

bool IsXMLItemToSkip(const TLinkCheckManager *AManager, const TXMLUrlItem *AItem, const QString &AProjectURL)
{
    // A page exactly at the scan level is kept. The type is searched, not compared, because it may
    // carry a suffix such as "; charset=utf-8".
    return AItem->Level > AManager->MaxScanLevel
           || !AItem->ContentType.contains(QLatin1String("text/html"), Qt::CaseInsensitive)
           || !IsHTTPSuccess(AItem->StatusCode) || !SameHost(AItem->Loc, AProjectURL);
}

TCrawlProgress CrawlProgress(int AProcessed, int AFound, int AMaxPages)
{
    int max = AMaxPages > 0 ? std::min(AFound, AMaxPages) : AFound;
    // With 20 pages processed, 50 found and a limit of 20, the maximum becomes 21, which keeps the
    // bar short of full.
    max = std::max(max, AProcessed + 1);
    return {AProcessed, max};
}
