/*
 * Rates what outside services know about the site: whether search engines index it, how old its
 * first archived capture is, and its link and traffic ranks. Each check builds a query from the
 * project's host, fetches and parses the answer, passes the number to a formula that needs no
 * network, and applies the rating to its item. A service that gives no usable answer raises
 * TCheckFailed, while the index check records failures per engine so that one does not stop the
 * rest. Accepted numbers are also kept in the project summary, and the site age found there is
 * used again without a new request.
 */
#include "analysis/ztChecksEngines.h"

#include "analysis/ztAnalysisChecks.h"
#include "analysis/ztAnalysisRun.h"
#include "analysis/ztAnalysisTree.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "platform/Rounding.h"
#include "web/SEOmozAPI.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatRank.h"
#include "web/ztRankEngines_v7.h"
#include "web/ztRankThread.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUrl>

#include <cmath>

namespace {

// Removes all trailing slashes, so the paths appended by the callers, which begin with a slash,
// never produce a double one.
QString withoutSlash(QString AAddress)
{
    while (AAddress.endsWith(QLatin1Char('/')))
        AAddress.chop(1);
    return AAddress;
}

// The digits at APos..APos+ALength-1 as a number; 0 when they are none.
int numberAt(const QString &AText, qsizetype APos, qsizetype ALength)
{
    // Reading past the end of the text just yields fewer characters or none, hence 0. As a month
    // or day, 0 makes the date invalid, which is how the caller notices.
    bool ok = false;
    const int n = AText.mid(APos, ALength).toInt(&ok);
    return ok ? n : 0;
}

// Asks one engine whether the site is in its index: true when any of the
// first ten results lies on the project's host. vx::Error when the engine's
// answer was not a result page.
bool engineFindsSite(TAnalysisRun &ARun, const TEngineInfo *AEngine, const QString &AKeyword)
{
    // The page is tested before it is read: a block page contains no results and would otherwise
    // pass for "site not in the index".
    const QString source = LoadBrowserPage(ARun, BuildQueryURL(AEngine, AKeyword));
    if (!IsResultPage(source, AEngine))
        throw vx::Error(NotAResultPageText(source, AEngine->Text));
    QStringList results;
    ExtractTop10URLs(source, AEngine, results);
    for (const QString &result : results)
        if (SameHost(result, ARun.Project()->URL))
            return true;
    return false;
}

// The link-metrics value of the column AKey ("fmrp", "pda") for the site's
// root; TCheckFailed when the service gives none.
double queryLinkMetric(const QString &AProjectURL, const TURLMetrics &ACols, const QString &AKey)
{
    // Tested before any request is made, so a missing service address gets its own message instead
    // of a network error.
    if (g_LinkMetricsAPIURL.trimmed().isEmpty())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_LinkMetricsFailed"),
                                     {CheckText(QStringLiteral("IDS_NoServiceAddress"))}));
    TSEOmozURLMetrics query;
    query.SetTargetURL(ExtractRootURL(AProjectURL));
    query.Cols = ACols;
    if (!query.Execute())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_LinkMetricsFailed"), {query.LastResponseText}));
    // A reply that is no JSON object gives an empty object here, so broken JSON, a missing column
    // and a value that is not a number all end in the same failure below.
    const QJsonObject reply = QJsonDocument::fromJson(query.Response).object();
    if (!reply.value(AKey).isDouble())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_LinkMetricsFailed"),
                                     {CheckText(QStringLiteral("IDS_ReplyWithoutValue"))}));
    return reply.value(AKey).toDouble();
}

// Items 517 to 519 get their recommendation from the value they end with,
// also when their query failed.
class TRecommendAtEnd
{
public:
    TRecommendAtEnd(TsviValueItem *AItem, const char *AKey) : m_item(AItem), m_key(QLatin1String(AKey)) {}
    // Runs on normal return and also while a TCheckFailed passes through, so the object must be
    // declared before the first statement that can throw. The item has to outlive it.
    ~TRecommendAtEnd() { RecommendWhenBelow100(m_item, m_key); }
    // Not copyable, so the recommendation is written once per check.
    TRecommendAtEnd(const TRecommendAtEnd &) = delete;
    TRecommendAtEnd &operator=(const TRecommendAtEnd &) = delete;

private:
    TsviValueItem *m_item;
    QString m_key;
};

} // namespace

// ---- formulas -------------------------------------------------------------------

QString SitePresenceKeyword(const QString &AProjectURL)
{
    // For a host H the query reads "H" site:H, which asks for pages on that host that also contain
    // its name.
    const QString host = ExtractHostName(AProjectURL);
    return QLatin1Char('"') + host + QStringLiteral("\" site:") + host;
}

TArchiveDate ParseArchiveCapture(const QString &ASource)
{
    // Three outcomes: neither flag when no capture link is there, Found alone when the link
    // carries no proper date, and both flags with the date. The caller treats the first as no data
    // and the second as a failure.
    TArchiveDate result;
    const qsizetype meta = ASource.indexOf(QLatin1String("<div id=\"wbMeta\">"));
    if (meta < 0)
        return result;
    const QLatin1String link("<a href=\"/web/");
    // The search starts at the marker, so links of the same form earlier in the page are not taken
    // for a capture.
    const qsizetype at = ASource.indexOf(link, meta);
    if (at < 0)
        return result;
    result.Found = true;
    const qsizetype digits = at + link.size();
    // The link goes on with the capture time, year first: 20050314 is read as 2005, 03 and 14. The
    // time of day that may follow is ignored.
    const QDate date(numberAt(ASource, digits, 4), numberAt(ASource, digits + 4, 2), numberAt(ASource, digits + 6, 2));
    if (date.isValid()) {
        result.Valid = true;
        result.Date = vx::toTDateTime(QDateTime(date, QTime(0, 0)));
    }
    return result;
}

int SiteAgeValue(TDateTime ASiteAge, TDateTime ANow)
{
    // One point per ten full days, up to 100: 9 days give 0, 365 give 36, and 1000 or more give
    // 100. A date in the future gives 0.
    const qint64 days = qint64(std::trunc(ANow - ASiteAge));
    return days > 0 ? int(std::min<qint64>(days / 10, 100)) : 0;
}

TRating RateMozRank(double ARank)
{
    TRating r;
    // Written as a negated range so that a NaN, which fails both comparisons, is rejected too.
    // Keep also tells the caller not to store the number in the summary.
    if (!(ARank > -1 && ARank <= 10)) {
        r.Keep = true;
        return r;
    }
    // A rank of 4 gives 68; from about 5.9 the product reaches 100.
    r.Value = int(vx::roundHalfEven(ARank * 17));
    r.Data = CheckText(QStringLiteral("IDS_221"), {FixedText(ARank)});
    return r;
}

TRating RateDomainAuthority(double AAuthority)
{
    TRating r;
    if (!(AAuthority > -1 && AAuthority <= 100)) {
        r.Keep = true;
        return r;
    }
    // The same scale as the rank above, stretched to 100: an authority of 50 gives 85, and 59
    // gives 100.
    r.Value = int(vx::roundHalfEven(AAuthority * 1.7));
    r.Data = CheckText(QStringLiteral("IDS_220"), {FixedText(AAuthority)});
    return r;
}

int TrafficRankValue(qint64 ARank)
{
    // The logarithm of 1 is 0 and would make the formula divide by zero, so the best rank is
    // answered beforehand.
    if (ARank == 1)
        return 100;
    if (ARank <= 0)
        return 0;
    // The value falls slowly with the order of magnitude: rank 10 gives 100, 10000 gives 100 / 2 =
    // 50, and 1000000 gives 41. Ranks 2 to 9 would exceed 100 and are capped.
    return int(std::min<qint64>(vx::roundHalfEven(100.0 / std::sqrt(std::log10(double(ARank)))), 100));
}

TRating RateTrafficRank(qint64 ARank)
{
    TRating r;
    r.Value = TrafficRankValue(ARank);
    r.Data = QStringLiteral("Alexa Rank : %1").arg(ARank);
    return r;
}

void RecommendWhenBelow100(TsviValueItem *AItem, const QString &AKey)
{
    // At 100 the item is left as it is, including any recommendation it already has.
    if (AItem->Value() >= 100)
        return;
    AItem->Recommendation = CheckText(AKey);
    AItem->RecCase = 1;
}

TEngineInfo *FindEngineTemplate(int ARecordID)
{
    // Null stands both for engine tables that are not loaded and for an ID without a template. The
    // pointer returned still belongs to the engine collection.
    if (!DM || !DM->RankEngines)
        return nullptr;
    // The record's ID is the engine table's: the template loaded from that
    // table row carries it as its DBID.
    const TEnginesCollection *engines = DM->RankEngines->Engines();
    for (int i = 0; i < engines->Count(); ++i)
        if (engines->Items(i)->DBID == ARecordID)
            return engines->Items(i);
    return nullptr;
}

// ---- the checks -----------------------------------------------------------------

void CheckEnginePresence(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem)
{
    const QString keyword = SitePresenceKeyword(ARun.Project()->URL);
    // Guarded: the engine rows can be rebuilt while a step waits (the
    // project's engines changed meanwhile); a row that went is passed over.
    QList<QPointer<TsviValueItem>> subs;
    // With a tree node the rows come from its children, otherwise from the item itself, so the
    // check also works without a tree.
    if (ANode)
        for (const auto &child : ANode->Children)
            subs << child->Item;
    else
        for (int i = 0; i < AItem->SubItems()->Count(); ++i)
            subs << AItem->SubItems()->Items(i);

    // Failures are collected and shown only after the common refresh at the end, which would
    // otherwise overwrite them.
    QList<QPair<QPointer<TsviValueItem>, QString>> failures;
    for (const QPointer<TsviValueItem> &sub : subs) {
        ARun.WaitStep();
        if (!sub)
            continue;
        sub->Status = visActive;
        ARun.RepaintItem(sub);
        TEngineSubmissionItem *record = sub->EngineData;
        if (!record)
            continue;
        QString failure;
        if (TEngineInfo *engine = FindEngineTemplate(record->ID)) {
            // Only engines marked as not found are asked. One already found keeps its status
            // without a query, and a query without a hit leaves it at not found.
            if (record->IndexStatus == isNotFound) {
                ARun.Progress(QString(), engine->Text);
                try {
                    if (engineFindsSite(ARun, engine, keyword))
                        record->IndexStatus = isFound;
                } catch (const vx::Error &e) {
                    // This engine's status stays as it was; the others go on.
                    failure = e.message();
                }
            }
        } else if (record->IndexStatus != isFound && record->IndexStatus != isNotRecommended) {
            record->IndexStatus = isUnknown;
        }
        if (!sub)
            continue; // the query waited; the row and its engine went meanwhile
        record->RankReady = true;
        SetEngineIndexStatusItem(sub, record);
        if (!failure.isEmpty())
            failures.append({sub, failure});
        ARun.RepaintItem(sub);
    }
    // Has to come after the loop, once the records hold their new status, and before the failures
    // are written.
    UpdateSubmissionStatus(AItem);
    // The status refresh above rates every engine by its stored status; the
    // engines whose query failed say so.
    for (const auto &[sub, failure] : failures) {
        if (!sub)
            continue;
        sub->Status = visFailed;
        sub->Data = failure;
        ARun.RepaintItem(sub);
    }
}

void CheckSiteAge(TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem)
{
    TSummary *summary = ARun.Project()->Summary();
    // A SiteAge below 1 means that no date is known yet. It holds the date of the capture, not a
    // number of days, so a later run can compute the age anew without asking the archive.
    if (summary->SiteAge < 1) {
        if (g_WebArchiveURL.trimmed().isEmpty())
            throw TCheckFailed(CheckText(QStringLiteral("IDS_ArchiveNotRead"),
                                         {CheckText(QStringLiteral("IDS_NoServiceAddress"))}));
        const QString url = withoutSlash(g_WebArchiveURL) + QStringLiteral("/web/*/")
                            + ExtractHostName(ARun.Project()->URL);
        const TFetchResult fetched = FetchURL(ARun, url);
        if (!fetched.Ok())
            throw TCheckFailed(CheckText(QStringLiteral("IDS_ArchiveNotRead"), {fetched.ErrorText}));
        const QString source = vx::decodeUtf8OrSystem(fetched.Body).trimmed();
        if (source.isEmpty())
            throw TCheckFailed(CheckText(QStringLiteral("IDS_ArchiveNotRead"), {CheckText(QStringLiteral("IDS_EmptyPage"))}));
        const TArchiveDate capture = ParseArchiveCapture(source);
        if (!capture.Found)
            return; // the archive knows no capture: no data, the value stays
        if (!capture.Valid)
            throw TCheckFailed(CheckText(QStringLiteral("IDS_ArchiveNotRead"), {CheckText(QStringLiteral("IDS_NoDate"))}));
        // Stored only after the capture has passed both tests, so a failed read never replaces
        // what the summary holds.
        summary->SiteAge = capture.Date;
    }
    AItem->SetValue(SiteAgeValue(summary->SiteAge, vx::Now()));
    if (summary->SiteAge <= 1)
        throw TCheckFailed(CheckText(QStringLiteral("IDS_ArchiveNotRead"), {CheckText(QStringLiteral("IDS_NoDate"))}));
    AItem->Data = CheckText(QStringLiteral("IDS_48a"),
                            {QLocale().toString(vx::toQDateTime(summary->SiteAge).date(), QLocale::ShortFormat)});
}

void CheckMozRank(TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem)
{
    // Declared first so that its destructor also covers the query failing on the next line.
    const TRecommendAtEnd recommend(AItem, "IDS_226");
    const double rank = queryLinkMetric(ARun.Project()->URL, {umMozRank, umSubMozRank}, QStringLiteral("fmrp"));
    const TRating rating = RateMozRank(rank);
    ApplyRating(AItem, rating);
    // A number outside the accepted range leaves the summary's earlier one in place.
    if (!rating.Keep)
        ARun.Project()->Summary()->DomainMozRank = rank;
}

void CheckDomainAuthority(TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem)
{
    const TRecommendAtEnd recommend(AItem, "IDS_222");
    const double authority = queryLinkMetric(ARun.Project()->URL, {umDomainAuthority}, QStringLiteral("pda"));
    const TRating rating = RateDomainAuthority(authority);
    ApplyRating(AItem, rating);
    if (!rating.Keep)
        ARun.Project()->Summary()->DomainAuthority = authority;
}

void CheckTrafficRank(TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem)
{
    const TRecommendAtEnd recommend(AItem, "IDS_alexa");
    if (g_TrafficRankURL.trimmed().isEmpty())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_TrafficRankNotRead"),
                                     {CheckText(QStringLiteral("IDS_NoServiceAddress"))}));
    // The host is percent-encoded because it becomes part of the path.
    const QString url = withoutSlash(g_TrafficRankURL) + QStringLiteral("/siteinfo/")
                        + QString::fromUtf8(QUrl::toPercentEncoding(ExtractHostName(ARun.Project()->URL)));
    const TFetchResult fetched = FetchURL(ARun, url);
    if (!fetched.Ok())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_TrafficRankNotRead"), {fetched.ErrorText}));
    const QString source = vx::decodeUtf8OrSystem(fetched.Body);
    if (source.trimmed().isEmpty())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_TrafficRankNotRead"), {CheckText(QStringLiteral("IDS_EmptyPage"))}));
    const int rank = ParseAlexaRank(source);
    // A page without a rank tells nothing: the stored rank stays.
    if (rank <= 0)
        throw TCheckFailed(CheckText(QStringLiteral("IDS_TrafficRankNotRead"), {CheckText(QStringLiteral("IDS_NoRank"))}));
    // Reached only with a positive rank, so the formula's branch for zero and below is not used
    // from here.
    ARun.Project()->Summary()->AlexaRank = rank;
    ApplyRating(AItem, RateTrafficRank(rank));
}
