#include "pagetools/ztSeoFactors.h"

#include "core/ztClasses.h"
#include "core/ztUtilsText.h"
#include "generalutils/muClasses.h"

QString SeoAnalyzerText(const QString &, const QString &AEnglish) { return AEnglish; }
void InitializeSeoChecks(TsviValueItems *) {}
void InitializeSeoItem(TsviValueItem *) {}
bool AnalyzeSeoItem(TsviValueItem *, const TSeoPageData &, const TSeoCancel &, QString *) { return false; }
void AnalyseSeoPage(TsviValueItems *, TSeoPageData &, const TSeoCancel &, QString *) {}
int SeoPageRating(const TsviValueItems *) { return 0; }
TsviValueItem *SeoRootItem(const TsviValueItems *) { return nullptr; }
QString SeoCategoryCaption(int) { return {}; }
QStringList SeoAllOptimKeywords(const TSeoPageData &APage)
{
    TStrings words;
    TextToWords(APage.PrimaryKeyword, &words);
    return words.List();
}
