#include "ranking/ztRankingHistory.h"

#include "core/ztClasses.h"
#include "web/ThisAndThat.h"

#include <QHash>

namespace {

QString fold(const QString &text)
{
    return text.toCaseFolded();
}

TRankingRecords recordsWhere(const TRankingRecords &ARecords, const QString &AValue,
                             QString TRankingData::Record::*AField)
{
    const QString wanted = fold(AValue);
    TRankingRecords out;
    for (const TRankingData::Record &r : ARecords)
        if (fold(r.*AField) == wanted)
            out.append(r);
    return out;
}

} // namespace

TRankingRecords RecordsOfWebsite(const TRankingRecords &ARecords, const QString &AWebsite)
{
    return recordsWhere(ARecords, TRankingData::FieldValue(ExtractHostName(AWebsite), TRankingData::DomainSize),
                        &TRankingData::Record::Domain);
}

TRankingRecords RecordsOfURL(const TRankingRecords &ARecords, const QString &AURL)
{
    return recordsWhere(ARecords, TRankingData::FieldValue(AURL, TRankingData::URLSize), &TRankingData::Record::URL);
}

void BuildURLRankingSummary(const TRankingRecords &ARecords, TURLRankingItems *AItems)
{
    AItems->Clear();
    QHash<QString, TURLRankingItem *> byURL;
    for (const TRankingData::Record &r : ARecords) {
        if (r.URL.isEmpty())
            continue;
        TURLRankingItem *&item = byURL[fold(r.URL)];
        const bool first = item == nullptr;
        if (first)
            item = AItems->Add();
        item->URL = r.URL;
        item->Previous = first ? r.Pos : item->Position;
        item->Position = r.Pos;
        item->Change = item->Previous - item->Position;
        if (first || r.Pos < item->Best)
            item->Best = r.Pos;
        if (first || r.Pos > item->Worst)
            item->Worst = r.Pos;
    }
}
