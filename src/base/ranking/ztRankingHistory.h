#pragma once
// How the ranking history reads as the positions of URLs: the URL ranking
// summary behind the Rank Status table, the position chart and the reports.
#include "core/ztRankingData.h"

#include <QList>

class TURLRankingItems;

using TRankingRecords = QList<TRankingData::Record>;

// The records of one website: DOMAIN is the host of AWebsite without a
// leading "www." (ExtractHostName), letter case ignored.
TRankingRecords RecordsOfWebsite(const TRankingRecords &ARecords, const QString &AWebsite);
// The records of one URL, letter case ignored.
TRankingRecords RecordsOfURL(const TRankingRecords &ARecords, const QString &AURL);

// Clears AItems and adds one item per URL, in the order the URLs are first
// met in ARecords (storage order); records without URL are skipped. For each
// record of a URL: Previous becomes the position before it (the record's own
// for the first), Position the record's, Change Previous - Position (positive:
// moved up), Best and Worst the smallest and largest position.
void BuildURLRankingSummary(const TRankingRecords &ARecords, TURLRankingItems *AItems);
