#pragma once
// Ranking analysis and competitor pages: where the site ranks for the
// primary keyword in the primary engine (1537) and for the first keywords
// in four named engines (1538 to 1541), and the competitor pages that the
// home-page checks compare the site with (the preparation of groups 1536
// and 1792).
#include "analysis/ztChecksCommon.h"

#include <QString>
#include <QStringList>

#include <functional>

class TAnalysisNode;
class TAnalysisRun;
class TEngineInfo;
class TsviValueItem;

// The random numbers of the pause between two result pages: a whole number
// from 0 to ABound - 1. Tests replace it.
std::function<int(int ABound)> &QueryPauseRandom();
// The pause after a result page in milliseconds: g_MinDelayQuery plus a
// random number from 0 to g_MaxDelayQuery - g_MinDelayQuery + 999.
int QueryPauseMs();

// The engine of items 1538 to 1541 ("Google", "Yahoo", "Bing", "Ask.com").
QString RankingEngineName(int AID);

// Where the site ranks in a result list: the 0-based index of the first
// result on the project's host, -1 when none is; and how many are.
struct TRankingHit
{
    int Index = -1;
    QString URL;
    int Hits = 0;
};
TRankingHit FindRankingHit(const QStringList &AResults, const QString &AProjectURL);
// The rating of a query: 100 - index, 0 beyond the hundredth result or
// without a hit. AMissingKey: the data text without a hit.
TRating RateRankingHit(const TRankingHit &AHit, const QString &AMissingKey, const QStringList &AMissingArgs = {});

// The result URLs of AKeyword in AEngine, page after page up to ALimit,
// with the pause between pages. TCheckFailed when a page is no result page
// (a block or captcha page) before the site was found.
QStringList QueryResults(TAnalysisRun &ARun, const TEngineInfo *AEngine, const QString &AKeyword, int ALimit,
                         const QString &AProgressTitle = QString());

// The competitor pages: the preparation of groups 1536 and 1792.
void PrepareTop10Pages(TAnalysisRun &ARun, TsviValueItem *AGroup);

// ---- the checks (entries of the dispatch table) --------------------------------

void CheckPrimaryRanking(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem); // 1537
void CheckEngineRanking(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);  // 1538 to 1541
