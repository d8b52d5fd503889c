#pragma once
// The home-page keyword checks: how the project's primary keyword is used in
// the title, meta tags, headings, body, emphasised text, image texts, links,
// comments, domain and document name of a page. Each formula rates one page;
// the check rates the home page and then every competitor page.
#include "analysis/ztChecksCommon.h"

#include <QList>
#include <QString>
#include <QStringList>

class TAnalysisNode;
class TAnalysisRun;
class TsviValueItem;
class TTop10Item;

// The keyword a page is measured against.
struct TKeywordContext
{
    QString PrimaryKeyword;
    QStringList AllKeywords; // the words of the primary keyword
};

// The item IDs these checks rate.
const QList<int> &KeywordCheckIDs();

// The rating of one page for the item AID. AHomePage: the rules that hold
// only for the home page (empty texts, bold share) apply.
TRating RateKeywordUsage(int AID, const TTop10Item &APage, const TKeywordContext &AKeyword, bool AHomePage);

// The formulas the rating is made of, for the items that are more than a
// keyword match.
TRating RateBodyKeywordDensity(const QString &ABody, const QString &AKeyword); // 1813
TRating RateTitleKeywordFrequency(const QString &ATitle, const TKeywordContext &AKeyword); // 1856
TRating RateTitleKeywordDensity(const QString &ATitle, const TKeywordContext &AKeyword, bool AHomePage); // 1857
TRating RateTitleKeywordProminence(const QString &ATitle, const QString &AKeyword); // 1858
TRating RateMetaKeywordRepetition(const QString &AKeywords, const QString &AKeyword); // 1863

// The check of the items above (the dispatch table's entry).
void CheckKeywordUsage(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem);
