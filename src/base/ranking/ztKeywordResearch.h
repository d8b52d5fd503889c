#pragma once
// Keyword research: result counts and KEI of keywords, their top URLs, the
// words of competitor pages, the keywords meta tag of a page and search
// suggestions. Pages are loaded through the ranking check's browser (the
// embedded browser in the program, a stand-in in tests); suggestions are a
// plain HTTP download. Everything runs on the calling (GUI) thread; the
// cancel check is called between all steps and inside every page wait.
#include "ranking/ztRankingQuery.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class TEngineInfo;
class TKeywordItem;
class TStrings;
class TTopURLItem;

// (1 / log2(NOP))^4 x 1,000,000 for 2 results or more, else 0.
double KeywordKEI(qint64 ANOP);

// The engine's result count on the page ASource: 0 without both number
// markers, on the engine's no-results notice naming ASearchText, without the
// markers on the page, or when the digits between them are none or too many.
qint64 GetResultsCount(const QString &ASource, const TEngineInfo *AEngine, const QString &ASearchText);

// Candidate keywords of one element text: phrases of up to three words whole
// and word by word, longer lines word by word.
QStringList SplitIntoWords(const QString &AText);

// Not empty, no integer, 3 characters or more and not a stop word (letter
// case ignored). AStopWords null: the data module's list, when there is one.
bool IsKeywordCandidate(const QString &AWord, const TStrings *AStopWords = nullptr);

// The engine's query for pages that link to AURL (the URL in double quotes).
QString BuildLinkPopularityURL(const TEngineInfo *AEngine, const QString &AURL);

// The candidate keywords of an HTML text, each with how often it occurs.
QMap<QString, int> ExtractKeywordsFromHTML(const QString &AHTML, const TStrings *AStopWords = nullptr);

// The sorted distinct keywords of AText (HTML); false, AKeywords untouched,
// when it holds none.
bool ExtractKeywordsFromText(const QString &AText, QStringList &AKeywords);

// The entries of a page's keywords meta tag in their order, untrimmed;
// entries shorter than 3 characters once trimmed are left out.
QStringList MetaKeywordsOf(const QString &ASource);

// The suggestion request for ATerm under the service's base address ABase
// (scheme, host, optional base path); empty when ABase is not an http(s)
// address. The term is form-encoded as UTF-8.
QString SuggestionRequestURL(const QString &ABase, const QString &ATerm);
// The suggestions of one reply of the service, in its order.
QStringList ParseSuggestions(const QByteArray &AReply);

// The combinations of up to three keyword lists, joined by one blank, in
// their generation order; stops once AResults holds AMax entries (the ones
// already in it count). Duplicates (letter case ignored) are not added.
void GenerateCombinations(const QStringList &AList1, const QStringList &AList2, const QStringList &AList3,
                          int AMax, QStringList &AResults);

class TKeywordAnalyzer
{
public:
    // The browser is not owned and must outlive the analyzer.
    explicit TKeywordAnalyzer(TRankingBrowser *ABrowser);

    // Raises vx::SilentAbort once the user cancelled; lets events run.
    std::function<void()> CheckAborted;
    // The status line and the progress bar.
    std::function<void(const QString &AStatus)> Status;
    std::function<void(int APosition, int AMax)> Progress;
    // A warning the user acknowledges (the suggestion download failed).
    std::function<void(const QString &AText)> Warning;
    // The suggestion download: true with the reply's body on success.
    std::function<bool(const QString &AURL, QByteArray &AData)> Download;
    // The suggestion service's base address (a setting).
    QString SuggestURL;
    // Stop words; null: the data module's list.
    const TStrings *StopWords = nullptr;

    // Job 1: counts, KEI and top URLs of every item. An item whose page
    // could not be loaded keeps what it had, and at the end one warning
    // says how many failed and why. Items finished before a cancel keep
    // their new values; the cancel passes on as vx::SilentAbort.
    void StartAnalyzeKeywords(const QList<TKeywordItem *> &AItems, const TEngineInfo *AEngine, int AMaxMatches);
    // Job 2: at most AMaxNumber suggestions, from at most 6 requests.
    QStringList GenGoogleKeywords(const QString &ABaseWord, int AMaxNumber);
    // Job 3: the words of the pages, each with how often it occurs.
    QMap<QString, int> StartAnalyzeURLs(const QStringList &AURLs);
    // Job 4: the result URLs of the keyword in result order.
    QStringList StartDetectTopURLs(const QString &AKeyword, const TEngineInfo *AEngine, int AMaxMatches);
    // Job 5: the keywords meta tag of the page (empty without one).
    QStringList StartImportKeywords(const QStringList &AURLs);
    // Job 6: keyword counts and link popularity of the top URLs.
    void StartAnalyzeTopURLs(const QList<TTopURLItem *> &AItems, const TEngineInfo *AEngine,
                             const QString &AKeyword);

    // One keyword; false (the item unchanged, LastFailure saying why) when
    // a page failed to load.
    bool AnalyzeKeywordItem(TKeywordItem *AItem, const TEngineInfo *AEngine, int AMaxMatches);
    // One top URL; stops at the first failure, keeping what was stored.
    void AnalyzeTopURL(TTopURLItem *AItem, const TEngineInfo *AEngine, const QString &AKeyword);

private:
    // The result pages of AKeyword; every page loaded is handed to
    // AOnPage. False when a page could not be loaded.
    bool AnalyzeKeyword(const QString &AKeyword, const TEngineInfo *AEngine, int AMaxMatches, QStringList &AURLs,
                        const std::function<void(const QString &ASource)> &AOnPage);
    void load(const QString &AURL);
    void check();
    void status(const QString &AText);
    void progress(int APosition, int AMax);

    TRankingBrowser *m_browser;

public:
    // Why the last keyword could not be analysed, in words.
    QString LastFailure;
};
