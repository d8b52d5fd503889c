#pragma once
// The checks of search-engine presence (1025: is the site in each engine's
// index) and of the site's rank (516 site age from the web archive, 517 and
// 518 link metrics, 519 traffic rank). Every outside host is a setting.
#include "analysis/ztChecksCommon.h"

#include "platform/DateTime.h"

#include <QString>

class TAnalysisNode;
class TAnalysisRun;
class TEngineInfo;
class TsviValueItem;

// ---- formulas -------------------------------------------------------------------

// The query that finds the site's own pages in an engine: the host in
// double quotes, " site:" and the host again.
QString SitePresenceKeyword(const QString &AProjectURL);

// The first capture date of the web archive's calendar page: the 8 digits
// (yyyymmdd) after the first "<a href="/web/" that follows the marker
// <div id="wbMeta">. Found false without either marker; Valid false when
// the digits give no date.
struct TArchiveDate
{
    bool Found = false;
    bool Valid = false;
    TDateTime Date = 0;
};
TArchiveDate ParseArchiveCapture(const QString &ASource);
// A point per ten whole days online, 0 for a date not in the past.
int SiteAgeValue(TDateTime ASiteAge, TDateTime ANow);

// mozRank r (accepted above -1 up to 10): r x 17; authority (above -1 up to
// 100): r x 1.7; to the nearest integer. Keep when r is out of range.
TRating RateMozRank(double ARank);
TRating RateDomainAuthority(double AAuthority);
// 100 for rank 1, 0 for none, else 100 / sqrt(log10 rank).
int TrafficRankValue(qint64 ARank);
TRating RateTrafficRank(qint64 ARank);

// The recommendation items 517 to 519 get whenever their value is below 100.
void RecommendWhenBelow100(TsviValueItem *AItem, const QString &AKey);

// The template of an engine record of the project, by the record's ID.
TEngineInfo *FindEngineTemplate(int ARecordID);

// ---- the checks (entries of the dispatch table) --------------------------------

void CheckEnginePresence(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem); // 1025
void CheckSiteAge(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);        // 516
void CheckMozRank(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);        // 517
void CheckDomainAuthority(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem); // 518
void CheckTrafficRank(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);    // 519
