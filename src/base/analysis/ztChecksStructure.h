#pragma once
// The home-page structure and meta-tag checks: title and meta tags,
// headings, frames, refresh, session addresses, scripts and style sheets,
// links, images and the amount of text. Five of them also rate every
// competitor page for comparison.
#include "analysis/ztChecksCommon.h"

#include <QList>
#include <QString>

class TAnalysisNode;
class TAnalysisRun;
class TsviValueItem;
class TTop10Item;

// The item IDs these checks rate.
const QList<int> &StructureCheckIDs();

// What a check needs of the home page before it can rate it.
enum class TPageNeed {
    None,   // nothing (it rates what there is)
    Source, // the page's HTML was read
    Parsed  // the page was read and parsed
};
TPageNeed StructureCheckNeed(int AID);
// The items rated on the competitor pages too.
bool StructureCheckCompares(int AID);

// The rating of one page for the item AID. AProjectURL: the project's
// address (1843 rates it). AHomePage false: a competitor page, which gets
// value and data only (and its own rule for many meta keywords).
TRating RatePageStructure(int AID, const TTop10Item &APage, const QString &AProjectURL, bool AHomePage);

// The check of the items above (the dispatch table's entry).
void CheckPageStructure(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);
