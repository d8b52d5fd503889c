#pragma once
// The page analyzer's factors: the fixed tree of checks one page is rated by,
// and the rules that compute each of them from the page data alone.
#include "pagetools/ztSeoPageData.h"

#include <QString>
#include <QStringList>
#include <functional>

class TsviValueItem; class TsviValueItems;
using TSeoCancel = std::function<bool()>;          // true = stop now

// The analyzer's text for a key in the current language (its key table, English default).
QString SeoAnalyzerText(const QString &AKey, const QString &AEnglish);
// Builds the fixed check tree: root 0x700 and its 38 factors in order with
// their group indexes; keeps existing items (values, data) by ID, frees others.
void InitializeSeoChecks(TsviValueItems *ATree);
// Title, Description, FixAction, Importance of one factor (by its ID) in the current language.
void InitializeSeoItem(TsviValueItem *AItem);
// One factor for the page; false when it gave up (no page / cancelled / failed),
// with the reason in *ALastError.
bool AnalyzeSeoItem(TsviValueItem *AItem, const TSeoPageData &APage,
                    const TSeoCancel &ACancel = {}, QString *ALastError = nullptr);
// The page analysis: APage.OptimKeywordsUsed set, every factor analysed in
// tree order, then APage.Rating = SeoPageRating(ATree).
void AnalyseSeoPage(TsviValueItems *ATree, TSeoPageData &APage,
                    const TSeoCancel &ACancel = {}, QString *ALastError = nullptr);
int SeoPageRating(const TsviValueItems *ATree);
// Root 0x700 of a page's tree (nullptr when missing) and its factors in order.
TsviValueItem *SeoRootItem(const TsviValueItems *ATree);
// Category caption of a group index 1..5 ("Title Tag", "Domain/URL", "Meta Tags",
// "Body Text", "Technical SEO aspects").
QString SeoCategoryCaption(int AGroupIndex);
// The words of PrimaryKeyword (TextToWords).
QStringList SeoAllOptimKeywords(const TSeoPageData &APage);
