#include "analysis/ztChecksCommon.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztAnalysisChecks.h"
#include "analysis/ztAnalysisRun.h"
#include "analysis/ztPageFetcher.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztUtilsText.h"
#include "web/ThisAndThatHttp.h"

#include <QSet>

namespace {

// Sub-item IDs: bit 30, the parent's ID in bits 18 to 29 and 18 bits taken
// from the key. Engine sub-items (bits 28, 29 and 30 all set) never look so,
// as no parent with page sub-items has both bits 10 and 11 of its ID set.
constexpr int kSubItemBit = 0x40000000;
constexpr int kKeyBits = 18;
constexpr quint32 kKeyMask = (1u << kKeyBits) - 1;

// FNV-1a over the key's UTF-16 units: the same on every run and platform.
quint32 keyHash(const QString &AKey)
{
    quint32 h = 2166136261u;
    for (const QChar c : AKey) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

} // namespace

QString CheckText(const QString &AKey, const QStringList &AValues)
{
    // "%f" takes its value as formatted text, like "%s".
    QString format = AnalysisText(AKey);
    for (qsizetype i = 0; i + 1 < format.size(); ++i) {
        if (format.at(i) != QLatin1Char('%'))
            continue;
        if (format.at(i + 1) == QLatin1Char('f'))
            format[i + 1] = QLatin1Char('s');
        ++i; // "%%" and every other marker: the next character is taken
    }
    return vx::formatMessage(format, AValues);
}

QString FixedText(double AValue)
{
    return vx::formatFloat(QStringLiteral("0.00"), AValue);
}

TRating &TRating::Recommend(const QString &AKey, int ARecCase, const QStringList &AArgs)
{
    RecKey = AKey;
    Recommendation = CheckText(AKey, AArgs);
    RecCase = ARecCase;
    return *this;
}

void ApplyRating(TsviValueItem *AItem, const TRating &ARating)
{
    if (ARating.Keep)
        return;
    AItem->SetValue(ARating.Value);
    if (ARating.Data)
        AItem->Data = *ARating.Data;
    if (!ARating.RecKey.isEmpty()) {
        AItem->Recommendation = ARating.Recommendation;
        AItem->RecCase = ARating.RecCase;
    }
}

int SubItemID(const TsviValueItem *AParent, const QString &AKey)
{
    QSet<int> taken;
    const TsviValueItems *subs = AParent->SubItems();
    for (int i = 0; i < subs->Count(); ++i)
        taken.insert(subs->Items(i)->ID);
    const int base = kSubItemBit | ((AParent->ID & 0xFFF) << kKeyBits);
    quint32 key = keyHash(AKey.toLower()) & kKeyMask;
    // Two keys of one check that meet on the same bits: the later one takes
    // the next free number.
    for (quint32 tries = 0; tries <= kKeyMask; ++tries) {
        const int id = base | int(key);
        if (!taken.contains(id))
            return id;
        key = (key + 1) & kKeyMask;
    }
    return base;
}

TsviValueItem *NewSubItem(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem, const QString &AKey)
{
    const int id = SubItemID(AItem, AKey);
    TsviValueItem *sub = ARun.AddSubItem(ANode, AItem);
    sub->ID = id;
    return sub;
}

void FinishSubItem(TAnalysisRun &ARun, TsviValueItem *ASub, const TsviValueItem *AParent)
{
    ASub->Ready = true;
    ASub->Status = visCompleted;
    if (DefaultAnalysisItem)
        if (const TsviValueItem *defaults = DefaultAnalysisItem->FindItem(AParent->ID))
            ASub->Importance = defaults->Importance;
    const TZTProject *project = ARun.Project();
    if (project && project->IsItemExcluded(ASub))
        ASub->OptimizationStatus = osExcluded;
    else
        ASub->OptimizationStatus = ASub->Value() < 75 ? osNotoptimized : osOptimized;
    ARun.RepaintItem(ASub);
}

TTop10Item &HomePage(TAnalysisRun &ARun, bool AParsed)
{
    TZTProject *project = ARun.Project();
    TTop10Item *home = project && project->Top10Items()->Count() > 0 ? project->Top10Items()->Items(0) : nullptr;
    if (!home || (AParsed ? !home->Loaded() : home->DocSource.isEmpty()))
        throw TCheckFailed(CheckText(QStringLiteral("IDS_HomeNotRead")));
    return *home;
}

QList<TTop10Item *> CompetitorPages(TAnalysisRun &ARun)
{
    QList<TTop10Item *> pages;
    if (const TZTProject *project = ARun.Project())
        for (int i = 1; i < project->Top10Items()->Count(); ++i)
            pages << project->Top10Items()->Items(i);
    return pages;
}

void ClearComparison(TsviValueItem *AItem)
{
    AItem->Top10Items()->Clear();
}

void AddComparison(TsviValueItem *AItem, const TRating &ARating)
{
    TsviValueItem *value = AItem->Top10Items()->Add();
    if (ARating.Keep)
        return;
    value->SetValue(ARating.Value);
    if (ARating.Data)
        value->Data = *ARating.Data;
}

namespace {

// The program's HTTP settings; a stop request of the run ends the request.
vx::HttpOptions runOptions(TAnalysisRun &ARun)
{
    vx::HttpOptions options = vx::httpDefaults();
    options.cancel = [&ARun] {
        ARun.WaitStep();
        return false;
    };
    return options;
}

} // namespace

TFetchResult FetchURL(TAnalysisRun &ARun, const QString &AURL, qint64 AMaxBytes)
{
    vx::HttpOptions options = runOptions(ARun);
    options.maxBodyBytes = AMaxBytes;
    TFetchResult result;
    THttpDownload reply;
    const bool ok = DownloadURL(AURL, reply, options);
    result.Body = std::move(reply.Data);
    result.StatusCode = reply.StatusCode;
    const QString &text = reply.StatusText;
    result.Success = ok && result.StatusCode >= 200 && result.StatusCode <= 299;
    if (!result.Success) {
        result.Body.clear();
        // An answer of the server names its status; a transport failure
        // comes with its own text and code.
        result.ErrorText = result.Answered() ? QStringLiteral("%1 (HTTP %2)").arg(text).arg(result.StatusCode)
                                             : text;
    }
    return result;
}

bool CheckAddress(TAnalysisRun &ARun, const QString &AURL)
{
    QString url = AURL;
    int code = 0;
    QString text;
    return CheckURL(url, code, text, runOptions(ARun));
}

QString LoadBrowserPage(TAnalysisRun &ARun, const QString &AURL)
{
    if (!ARun.Fetcher)
        throw vx::Error(CheckText(QStringLiteral("IDS_NoBrowser")));
    const TWaitStep wait = [&ARun] { ARun.WaitStep(10); };
    ARun.Fetcher->LoadPage(AURL, g_Timeout, wait);
    return ARun.Fetcher->GetBrowserSource(wait).trimmed();
}

QString NotAResultPageText(const QString &ASource, const QString &AEngineName)
{
    const bool captcha = ASource.contains(QLatin1String("captcha"), Qt::CaseInsensitive);
    return CheckText(QString::fromLatin1(captcha ? "IDS_ResultPageCaptcha" : "IDS_ResultPageNotRecognised"),
                     {AEngineName});
}
