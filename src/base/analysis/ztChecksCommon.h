#pragma once
// What the checks of the website analysis share: the rating a formula gives
// (value, data text, recommendation), the texts of the view's table, sub-items
// with IDs of their own, and the preconditions on the home page.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class TAnalysisNode;
class TAnalysisRun;
class TsviValueItem;
class TTop10Item;

// What a check's formula gives for one page or site. Data texts are plain
// text; the views escape them where they show them.
struct TRating
{
    int Value = 0;                // clamped to 0..100 by the item
    std::optional<QString> Data;  // nullopt: the item keeps its data text
    QString RecKey;               // the recommendation's key; empty: it stays as it is
    QString Recommendation;       // its text
    int RecCase = 0;
    bool Keep = false;            // nothing measured: the item keeps value and texts

    // The recommendation of AKey with its markers' values.
    TRating &Recommend(const QString &AKey, int ARecCase, const QStringList &AArgs = {});
};

// A text of the analysis view's table with its "%s", "%d" and "%f" markers
// replaced by the values, in order ("%%" gives "%").
QString CheckText(const QString &AKey, const QStringList &AValues = {});
// A number as "%f" shows it: two decimals with the user's decimal separator.
QString FixedText(double AValue);

// Value, data text and recommendation of the rating onto the item.
void ApplyRating(TsviValueItem *AItem, const TRating &ARating);

// An ID of its own for a sub-item of AParent, taken from AKey (a page's
// address, a rule's key, a keyword), so that the same page keeps its ID from
// run to run and excluding it never excludes the check itself. Unique among
// AParent's sub-items.
int SubItemID(const TsviValueItem *AParent, const QString &AKey);

// A new sub-item of AItem with the ID of AKey and a node below ANode.
TsviValueItem *NewSubItem(TAnalysisRun &ARun, TAnalysisNode *ANode, TsviValueItem *AItem, const QString &AKey);
// A finished sub-item: ready, completed, the importance of its parent's ID
// in the defaults, and its optimisation status: excluded when the project
// excludes it, else by its value (below 75 not optimised).
void FinishSubItem(TAnalysisRun &ARun, TsviValueItem *ASub, const TsviValueItem *AParent);

// The project's home page for the home-page checks. Raises TCheckFailed when
// it was not read (AParsed: not parsed; otherwise: no source).
TTop10Item &HomePage(TAnalysisRun &ARun, bool AParsed);
// The competitor pages (the project's top-ten items after the home page).
QList<TTop10Item *> CompetitorPages(TAnalysisRun &ARun);
// The item's comparison values: cleared, then one per competitor page.
void ClearComparison(TsviValueItem *AItem);
void AddComparison(TsviValueItem *AItem, const TRating &ARating);

// One GET through the program's HTTP client, waiting in the run's wait step
// (a stop request ends it).
struct TFetchResult
{
    int StatusCode = 0;  // 0: the server did not answer
    QByteArray Body;     // of a 2xx answer
    QString ErrorText;   // why it failed
    bool Success = false; // a 2xx answer, read whole
    bool Answered() const { return StatusCode > 0; }
    bool Ok() const { return Success; }
};
// AMaxBytes 0: the program-wide download limit.
TFetchResult FetchURL(TAnalysisRun &ARun, const QString &AURL, qint64 AMaxBytes = 0);
// CheckURL (the request without the body, redirects followed) in the run's
// wait step; false for an address that fails.
bool CheckAddress(TAnalysisRun &ARun, const QString &AURL);

// Loads AURL in the run's browser (the page-fetcher) and gives the page's
// HTML, trimmed. vx::Error on a time-out or when there is no browser.
QString LoadBrowserPage(TAnalysisRun &ARun, const QString &AURL);
// Why a page an engine sent is no result page: a captcha page or a page
// without the engine's result markers (AEngineName names the engine).
QString NotAResultPageText(const QString &ASource, const QString &AEngineName);
