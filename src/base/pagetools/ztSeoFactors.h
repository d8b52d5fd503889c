#pragma once
// The page analyzer's factors: the fixed tree of checks one page is rated by,
// and the rules that compute each of them from the page data alone.
#include "core/ztClasses.h"
#include "pagetools/ztSeoPageData.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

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

// What rating one factor set on its item, kept apart from any tree so that a
// crawl worker can rate a page and the GUI thread only copies the values.
struct TSeoFactorRating
{
    int ID = 0;
    bool HasValue = false; // a factor that gave up keeps the value it had
    int Value = 0;
    QString Data;
    bool KeepsData = false; // an excluded factor keeps the data it had
    QString Recommendation;
    bool Ready = false;
    bool Failed = false;
    TsviValueItemStatus Status = visPending;
    TOptimizationStatus OptimizationStatus = osUnknown;
};

// The analyzer's texts read on the GUI thread: the language tables are
// GUI-thread objects, a worker reads this copy.
struct TSeoFactorTexts
{
    QHash<QString, QString> Texts;
    // The data module and language they were read for.
    const void *Module = nullptr;
    int Language = 0;
};
// The texts of the analyzer's key table, AOld's and AMoreKeys, read now; GUI
// thread only.
std::shared_ptr<const TSeoFactorTexts> SeoFactorTexts(const TSeoFactorTexts *AOld = nullptr,
                                                      const QSet<QString> &AMoreKeys = {});
// The texts were read for the current data module and language.
bool SeoFactorTextsCurrent(const TSeoFactorTexts &ATexts);

// Every factor of the fixed tree rated for APage as AnalyseSeoPage rates it,
// the IDs in AExcluded counting as excluded. Safe on any thread: it touches no
// tree and reads its texts from ATexts only. False when the ratings cannot
// stand for a fresh analysis (a text missing from ATexts, its key then in
// *AMissedKeys, or cancelled).
bool RateSeoFactors(const TSeoPageData &APage, const QSet<int> &AExcluded, const TSeoFactorTexts &ATexts,
                    const TSeoCancel &ACancel, std::vector<TSeoFactorRating> &ARatings,
                    QSet<QString> *AMissedKeys = nullptr);
// Copies ratings onto the factors of ATree by ID; false (tree untouched) when
// the tree's factors are not exactly those rated.
bool ApplySeoFactorRatings(TsviValueItems *ATree, const std::vector<TSeoFactorRating> &ARatings);
// The factors of ATree its rating treats as excluded.
QSet<int> SeoExcludedFactors(const TsviValueItems *ATree);
// OptimKeywordsUsed for the keyword lines: one line, joined by ", ".
QString SeoOptimKeywordsUsed(const QStringList &AKeywords);
