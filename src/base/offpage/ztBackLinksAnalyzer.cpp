/*
 * Keeps a project's backlinks as items of a link-check manager and prepares and records their
 * verification. InitProject loads the saved list and sets up the crawl. New addresses come from
 * the SEOmoz query or from lines of text, and both go through AddBacklink, which refuses
 * duplicates. PreparePending readies items before a crawl; ItemVerified, called for a finished
 * page, files the fetched ranks by host in two caches. SaveProject writes the list back only while
 * the manager still has the project's address.
 */
#include "offpage/ztBackLinksAnalyzer.h"

#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztOptionsHelpers.h"
#include "core/ztProjectLock.h"
#include "core/ztUtilsText.h"
#include "offpage/ztIPToCountry.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "web/SEOmozAPI.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztSiteMapManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {
// Whole days of a TDateTime with the time of day dropped: 45000.75 gives 45000. The rank caches
// are asked and filled with these day numbers.
int dayNumber(TDateTime when)
{
    return int(std::floor(when));
}

QString canonical(const QString &url)
{
    return CanonicalizeURL(url, vx::UrlFlags(vx::urlNoEncode));
}

// Two addresses of one site root compare equal with or without the final "/".
bool sameAddress(const QString &a, const QString &b)
{
    return ExcludeTrailingSlash(canonical(a)).compare(ExcludeTrailingSlash(canonical(b)), Qt::CaseInsensitive) == 0;
}
} // namespace

TBackLinksAnalyzer::TBackLinksAnalyzer(const QString &ADataFolder, QObject *parent)
    : QObject(parent), m_manager(new TLinkCheckManager(this))
{
    const QString folder = ADataFolder.isEmpty() ? DataFolder : ADataFolder;
    // Both caches are opened before the constructor returns, since DecideRankNeeds and
    // ItemVerified use them without opening them.
    m_pageRanks = std::make_unique<TBackLinksRankCache>(QDir(folder).filePath(QStringLiteral("pageranks.cds")), 90);
    m_alexaRanks = std::make_unique<TBackLinksRankCache>(QDir(folder).filePath(QStringLiteral("alexaranks.cds")), 30);
    m_pageRanks->Open();
    m_alexaRanks->Open();
    m_manager->BackLinksChecker = true;
}

TBackLinksAnalyzer::~TBackLinksAnalyzer() = default;

// InitProject calls this after loading the list, so the settings made here have the last word. The
// base URL is stored in canonical form, and SaveProject later compares it with the project's
// address.
void TBackLinksAnalyzer::ConfigureCrawl(const QString &AProjectURL)
{
    m_manager->SetBaseURL(canonical(AProjectURL));
    m_manager->MaxThreadsCount = g_MaxThreads;
    m_manager->CheckExternalLinks = true;
    m_manager->ShowExternalLinks = true;
    m_manager->MaxScanLevel = 0;
    m_manager->BackLinksChecker = true;
}

void TBackLinksAnalyzer::InitProject(TZTProject *AProject)
{
    // The old items go first, even when no project follows.
    m_manager->ClearList();
    if (!AProject)
        return;
    m_listFile = GetProjectFolder(AProject) + QStringLiteral("backlinks.dat");
    if (QFile::exists(m_listFile)) {
        try {
            m_manager->LoadFromFile(m_listFile);
        } catch (const std::exception &) {
            // What was read stays; the list is not lost on the next save.
        }
    }
    m_manager->DefaultPageName = AProject->DefaultPage;
    ConfigureCrawl(AProject->URL);
}

void TBackLinksAnalyzer::CloseProject()
{
    // The crawl is stopped before its items are cleared. Without a file name, SaveProject returns
    // early until InitProject sets one again.
    m_manager->Stop();
    m_manager->ClearList();
    m_listFile.clear();
}

void TBackLinksAnalyzer::SaveProject(const TZTProject *AProject)
{
    // A mismatch of addresses returns silently instead of throwing. It keeps the list of one site
    // from overwriting the file of a project that has another URL.
    if (!AProject || m_listFile.isEmpty() || !sameAddress(m_manager->BaseURL(), AProject->URL))
        return;
    if (!QDir().mkpath(QFileInfo(m_listFile).absolutePath()))
        throw vx::Error(tr("The folder of \"%1\" cannot be made.").arg(m_listFile));
    m_manager->SaveToFile(m_listFile);
}

int TBackLinksAnalyzer::RetrieveBacklinks(const QString &AURL, QString &AError)
{
    TSEOmozLinks query;
    query.SetTargetURL(AURL);
    query.Scope = lsPageToDomain;
    query.LinkFilters = g_BacklinksOmitInternal ? TLinkFilters{lfExternal} : TLinkFilters{};
    query.TargetCols = TURLMetrics{umURL};
    query.SourceCols = TURLMetrics{umTitle, umURL, umMozRank, umSubMozRank, umPageAuthority, umDomainAuthority};
    query.Limit = std::min(MaxBacklinks, 1000);
    if (!query.Execute()) {
        AError = tr("The backlinks webservice returned an error: \"%1 (Code %2)\".This might be caused by a "
                    "temporary problem. Please try again later.")
                     .arg(query.LastResponseText)
                     .arg(query.LastResponseCode);
        return 0;
    }
    const int count = query.XMLUrlItems()->Count();
    if (count == 0) {
        AError = tr("No new back links were found.");
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const TURLMetricItem *r = query.XMLUrlItems()->Items(i);
        // The service leaves the scheme out unless it is https.
        const bool hasScheme = r->Loc.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                               || r->Loc.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
        // Null means that the address is invalid or already listed. A listed item keeps its old
        // title and metrics, because the result is skipped as a whole.
        TXMLUrlItem *item = AddBacklink(hasScheme ? r->Loc : QStringLiteral("http://") + r->Loc, bsScanned);
        if (!item)
            continue;
        item->Title = r->Title;
        item->mozRank = r->mozRank;
        item->SubDomainMozRank = r->SubDomainMozRank;
        item->PageAuthority = r->PageAuthority;
        item->DomainAuthority = r->DomainAuthority;
        item->seoMOZChecked = vx::Now();
    }
    // Counts what the service sent, not what was added: 50 results with 45 already listed still
    // give 50, and AError stays untouched.
    return count;
}

TXMLUrlItem *TBackLinksAnalyzer::AddBacklink(const QString &AURL, int ASource)
{
    // The canonical form is made before the look-up, so that two spellings of one address meet in
    // the same entry.
    const QString url = canonical(AURL.trimmed());
    if (url.isEmpty() || !IsValidURL(url) || m_manager->IndexOfURL(url) >= 0)
        return nullptr;
    TXMLUrlItem *item = m_manager->NewNode(url);
    if (item) {
        item->Source = ASource;
        item->Level = 65535;
    }
    return item;
}

int TBackLinksAnalyzer::AddLines(const QStringList &ALines, int ASource)
{
    int added = 0;
    for (QString line : ALines) {
        line.remove(QLatin1Char('"'));
        // Decoded here and canonicalised once more in AddBacklink, which decides whether the line
        // counts. An address repeated within the lines is added and counted once.
        const QString url = CanonicalizeURL(line.trimmed(), vx::urlNoEncode | vx::urlDecode);
        if (AddBacklink(url, ASource))
            ++added;
    }
    return added;
}

// Flags are raised here but not lowered; ItemVerified lowers them. The caches are keyed by host
// name, so pages of one host share a row.
void TBackLinksAnalyzer::DecideRankNeeds(TXMLUrlItem *AItem)
{
    const QString host = ExtractHostName(AItem->Loc);
    const int today = dayNumber(vx::Today());
    if (m_pageRanks->NeedsFetch(host, today))
        AItem->NeedPageRank = true;
    if (m_alexaRanks->NeedsFetch(host, today))
        AItem->NeedAlexaRank = true;
}

void TBackLinksAnalyzer::PrepareItem(TXMLUrlItem *AItem)
{
    // The reset comes first, so that the flags and the status set below are not lost to it.
    m_manager->ReinitItem(AItem);
    DecideRankNeeds(AItem);
    AItem->IsLinkInternal = true;
    AItem->Status = tsPending;
}

int TBackLinksAnalyzer::PreparePending()
{
    int count = 0;
    TXMLUrlItems *items = m_manager->XMLUrlItems();
    for (int i = 0; i < items->Count(); ++i) {
        TXMLUrlItem *item = items->Items(i);
        // Aborted items are taken along, so an interrupted run can be resumed. Items in other
        // states keep their results.
        if (item->Status == tsPending || item->Status == tsAborted) {
            PrepareItem(item);
            ++count;
        }
    }
    return count;
}

bool TBackLinksAnalyzer::IsNoFollow(const TXMLUrlItem *AItem)
{
    // A substring test, so a list such as "noindex, nofollow" matches as well.
    return AItem->Robots.contains(QLatin1String("NOFOLLOW"), Qt::CaseInsensitive);
}

QString TBackLinksAnalyzer::ItemVerified(TXMLUrlItem *AItem)
{
    // Acts on completed items alone. A nofollow item leaves with tsSkipNOINDEX, so calling this
    // again for it changes nothing until it is crawled anew.
    if (!AItem || AItem->Status != tsCompleted)
        return {};
    const QString host = ExtractHostName(AItem->Loc);
    QString failure;
    try {
        // When the host cannot be resolved, the assignment does not happen: an earlier address
        // stays and serves the country look-up below.
        AItem->IPAddress = ResolveHostIP(host);
    } catch (const std::exception &) {
    }
    const int today = dayNumber(vx::Today());
    try {
        // The page rank is cut to a whole number, 4.7 being stored as 4. If this store throws, the
        // Alexa rank is not stored either, and both flags are still cleared below.
        if (AItem->NeedPageRank)
            m_pageRanks->Store(host, qint64(std::trunc(AItem->PageRank)), today);
        if (AItem->NeedAlexaRank)
            m_alexaRanks->Store(host, AItem->AlexaRank, today);
    } catch (const vx::Error &e) {
        failure = e.message();
    }
    AItem->NeedPageRank = false;
    AItem->NeedAlexaRank = false;
    if (IsNoFollow(AItem))
        AItem->Status = tsSkipNOINDEX;
    if (!AItem->IPAddress.isEmpty()) {
        try {
            // A local receives the code, so the item keeps its former country when the look-up
            // throws.
            QString code;
            IPToCountry(AItem->IPAddress, code);
            AItem->CountryCode = code;
        } catch (const vx::Error &) {
            // Without the table the country stays unknown.
        }
    }
    return failure;
}

int TBackLinksAnalyzer::DeleteInvalid()
{
    int removed = 0;
    TXMLUrlItems *items = m_manager->XMLUrlItems();
    // Runs backwards because a removal moves the later items down: after deleting index 2, the
    // former item 3 sits there and has been checked already.
    for (int i = items->Count() - 1; i >= 0; --i) {
        const TXMLUrlItem *item = items->Items(i);
        // An empty target counts against an item only once it was verified. Pending and aborted
        // items stay, as nothing is known about them yet.
        const bool gone = item->Status == tsFailed
                          || ((item->Status == tsCompleted || item->Status == tsSkipNOINDEX) && item->Target.isEmpty());
        if (gone && item->Status != tsActive) {
            m_manager->DeleteURL(i);
            ++removed;
        }
    }
    return removed;
}
