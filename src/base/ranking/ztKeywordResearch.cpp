/*
 * Turns search result pages, competitor pages and suggestion replies into keyword figures and
 * keyword lists. The free functions need no browser: they pull counts, candidate words, meta tag
 * entries and suggestions out of a text, or build request addresses. TKeywordAnalyzer supplies the
 * texts, pages through the browser and suggestions through Download, and reports status and
 * progress on the way. A cancel travels as an exception out of check(), so results are stored in
 * an order that leaves an item usable wherever it strikes. AnalyzeKeyword leaves the reason of a
 * failure in LastFailure, which its callers read as soon as it returns false.
 */
#include "ranking/ztKeywordResearch.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztTypes.h"
#include "core/ztUtilsText.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "ranking/ztRankingTexts.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"
#include "web/ztRankEngines_v7.h"
#include "web/ztRankThread.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <cmath>

namespace {

// At most this many suggestion requests per job.
constexpr int kMaxSuggestRequests = 6;

// Adds the quotes without escaping any inside AText. Used for the status lines and for the link
// query, where the quotes are part of the search term.
QString quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

// Walks up from the parent to the root, so ANode itself is not tested. A text deep inside nested
// elements is still caught when any ancestor has one of the tags.
bool insideAny(const TTagNode *ANode, const QStringList &ATags)
{
    for (const TTagNode *p = ANode->Parent(); p; p = p->Parent())
        if (p->NodeType() == ntElement && ATags.contains(p->Caption(), Qt::CaseInsensitive))
            return true;
    return false;
}

// The texts of the page in document order, script and style left out, and
// with ABodyOnly the head (title) too.
QStringList textsOf(const QString &AHTML, bool ABodyOnly = false)
{
    static const QStringList skipped{QStringLiteral("script"), QStringLiteral("style")};
    // The title is listed beside the head so that a title element standing outside the head is
    // left out as well.
    static const QStringList skippedInBody{QStringLiteral("script"), QStringLiteral("style"),
                                           QStringLiteral("head"), QStringLiteral("title")};
    THTMLParser parser;
    parser.Parse(AHTML);
    QStringList texts;
    for (const THierarchyNode *n = parser.Tree(); n; n = THierarchyNode::NextInTree(n, parser.Tree())) {
        if (n->NodeType() != ntText)
            continue;
        // The cast relies on THTMLParser building its text nodes as TTagNode; the node type was
        // tested just above.
        const auto *node = static_cast<const TTagNode *>(n);
        if (insideAny(node, ABodyOnly ? skippedInBody : skipped))
            continue;
        const QString text = node->Text().trimmed();
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

// The blank between the texts keeps the last word of one element from running into the first word
// of the next, which would spoil the word counts.
QString bodyTextOf(const QString &AHTML)
{
    return textsOf(AHTML, true).join(QLatin1Char(' '));
}

} // namespace

// The figure falls as the results grow: 2 results give log2 = 1 and so 1,000,000, while 1024 give
// log2 = 10 and (1/10)^4 x 1,000,000 = 100. Below 2 the logarithm is zero or undefined, hence the
// early 0.
double KeywordKEI(qint64 ANOP)
{
    if (ANOP < 2)
        return 0;
    const double l = std::log2(double(ANOP));
    return std::pow(1.0 / l, 4) * 1000000.0;
}

// Looks for the no-results notice first, then reads the digits between the engine's two markers.
// Since 0 stands for "no results" as well as for "no count found", callers cannot tell the two
// apart and treat 0 as nothing to store or as a reason to try the next page.
qint64 GetResultsCount(const QString &ASource, const TEngineInfo *AEngine, const QString &ASearchText)
{
    if (!AEngine || AEngine->NumberStart.isEmpty() || AEngine->NumberEnd.isEmpty())
        return 0;
    static const QString noResults = QStringLiteral("<div class=\"med\" aria-level=\"2\" role=\"heading\">");
    const qsizetype notice = ASource.indexOf(noResults);
    if (notice >= 0) {
        const qsizetype from = notice + noResults.size();
        const qsizetype end = ASource.indexOf(QLatin1String("</div>"), from);
        // A length of -1 takes the rest of the page when the closing tag is missing.
        const QString text = ASource.mid(from, end < 0 ? -1 : end - from);
        // A notice that does not name the searched text does not settle the count, so the markers
        // are still tried. The comparison respects letter case.
        if (!ASearchText.isEmpty() && text.contains(ASearchText))
            return 0;
    }
    const qsizetype start = ASource.indexOf(AEngine->NumberStart);
    if (start < 0)
        return 0;
    const qsizetype from = start + AEngine->NumberStart.size();
    const qsizetype end = ASource.indexOf(AEngine->NumberEnd, from);
    if (end < 0)
        return 0;
    QString digits;
    // Dropping everything but the digits 0 to 9 removes words and thousands separators alike:
    // "About 1,234,000" becomes 1234000. With no digits, or more than 64 bits can hold, the
    // conversion fails and the count is 0.
    for (const QChar c : ASource.mid(from, end - from).trimmed())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    bool ok = false;
    const qint64 count = digits.toLongLong(&ok);
    return ok ? count : 0;
}

// Punctuation becomes a line break, so no phrase reaches across it. "red running shoes, hats"
// gives "red running shoes", "red", "running", "shoes" and "hats". Entities are decoded first, so
// that punctuation written as an entity separates too.
QStringList SplitIntoWords(const QString &AText)
{
    QString text = DecodeHTMLEntities(AText, false);
    static const QString separators = QStringLiteral("!\"(),.:;?[]|");
    for (QChar &c : text)
        if (separators.contains(c))
            c = QLatin1Char('\n');
    QStringList result;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Counts blanks, not words: three or more mean the line is too long to be kept as a
        // phrase. "cheap red running shoes" has three and yields only its four words.
        if (line.count(QLatin1Char(' ')) > 2) {
            result << words;
            continue;
        }
        result << line;
        // A line of one word was added just above; splitting it again would count that word twice.
        if (line.contains(QLatin1Char(' ')))
            result << words;
    }
    return result;
}

// The tests run from cheap to costly, the stop word search last. "2024" is dropped as an integer,
// while "mp3" stays. Without a list and without a data module no word counts as a stop word.
bool IsKeywordCandidate(const QString &AWord, const TStrings *AStopWords)
{
    if (AWord.isEmpty() || AWord.size() < 3)
        return false;
    bool isNumber = false;
    AWord.toLongLong(&isNumber);
    if (isNumber)
        return false;
    if (!AStopWords && DM)
        AStopWords = DM->StopWords;
    return !AStopWords || AStopWords->IndexOf(AWord) < 0;
}

// Fills the engine's URL template: the search term first, then one placeholder for each
// "name=value" line of the engine's parameters. The term is encoded before it goes in, so its
// quotes and any "&" cannot break up the query.
QString BuildLinkPopularityURL(const TEngineInfo *AEngine, const QString &AURL)
{
    const QString term = QString::fromLatin1(URLEncode(quoted(AURL.trimmed()), false));
    QString url = AEngine->URL;
    url.replace(AEngine->ParamMark + QStringLiteral("SEARCHTERM"), term, Qt::CaseInsensitive);
    for (const QString &line : *AEngine->Params()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and lines with an empty name; an empty name would leave the bare
        // mark as the text to replace. Only the first "=" splits, so a value may contain more of
        // them.
        if (eq <= 0)
            continue;
        url.replace(AEngine->ParamMark + line.left(eq), line.mid(eq + 1), Qt::CaseInsensitive);
    }
    return CanonicalizeURL(url, vx::urlNoEncode);
}

// Counts the page title too, as the texts are taken with the head included. "Shoes" followed by
// "shoes" ends as one entry "Shoes" with 2. Phrases and their single words are counted side by
// side, so "red shoes" also adds one to "red" and one to "shoes".
QMap<QString, int> ExtractKeywordsFromHTML(const QString &AHTML, const TStrings *AStopWords)
{
    // Letter case is ignored; the first spelling met is kept.
    QMap<QString, int> counts;
    QHash<QString, QString> spelling;
    for (const QString &text : textsOf(AHTML)) {
        for (const QString &entry : SplitIntoWords(text)) {
            const QString word = entry.trimmed();
            if (!IsKeywordCandidate(word, AStopWords))
                continue;
            const QString key = word.toLower();
            auto it = spelling.find(key);
            if (it == spelling.end())
                it = spelling.insert(key, word);
            ++counts[it.value()];
        }
    }
    return counts;
}

// The order is that of the map's keys, which is case-sensitive: "Zebra" comes before "apple". The
// stop words are those of the data module, since no list is passed on.
bool ExtractKeywordsFromText(const QString &AText, QStringList &AKeywords)
{
    const QStringList words = ExtractKeywordsFromHTML(AText).keys();
    if (words.isEmpty())
        return false;
    AKeywords = words;
    return true;
}

// Commas and line breaks both separate entries. The length test looks at the trimmed entry but the
// raw one is returned, so "ab, shoes" gives " shoes" with its leading blank.
QStringList MetaKeywordsOf(const QString &ASource)
{
    THTMLParser parser;
    parser.HTML = ASource;
    QString content = parser.GetMeta(QStringLiteral("keywords"));
    content.replace(QLatin1Char(','), QLatin1Char('\n'));
    content = content.trimmed();
    QStringList result;
    if (content.isEmpty())
        return result;
    for (const QString &entry : content.split(QLatin1Char('\n')))
        if (entry.trimmed().size() >= 3)
            result << entry;
    return result;
}

// An empty result is the signal for a base address that cannot be used; GenGoogleKeywords then
// handles it like a failed download.
QString SuggestionRequestURL(const QString &ABase, const QString &ATerm)
{
    const QUrl base(ABase.trimmed());
    if (!base.isValid() || base.host().isEmpty()
        || (base.scheme() != QLatin1String("http") && base.scheme() != QLatin1String("https")))
        return QString();
    QString root = ABase.trimmed();
    // The path added below begins with a slash, so slashes at the end of the base are cut to avoid
    // a doubled one.
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QStringLiteral("/complete/search?output=firefox&client=firefox&hl=en&q=")
        + QString::fromLatin1(URLEncode(ATerm, true));
}

// Flattens the reply to one comma-separated line instead of reading its nesting. ["red",["red
// shoes","red hat"],[],{"k":1}] loses its braces part and all brackets, then gives "red", "red
// shoes", "red hat" and two empty fields. The echoed query and the empty fields stay in the list;
// GenGoogleKeywords filters them out.
QStringList ParseSuggestions(const QByteArray &AReply)
{
    QString text = QString::fromUtf8(AReply);
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    if (open >= 0) {
        const qsizetype close = text.indexOf(QLatin1Char('}'), open);
        // Without a closing brace everything from the opening one to the end goes.
        text.remove(open, close < 0 ? text.size() - open : close - open + 1);
    }
    text.remove(QLatin1Char(']'));
    text.remove(QLatin1Char('['));
    text = text.trimmed();
    // Comma-separated, double quotes quoting (a doubled one stands for itself).
    QStringList result;
    QString field;
    bool inQuotes = false;
    // Tells an empty text, which yields no field, from one that ends in a comma, whose last empty
    // field is still added.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
        } else if (c == QLatin1Char(',')) {
            result << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
        any = true;
    }
    if (any)
        result << field.trimmed();
    return result;
}

// With one entry a, b and c in each list the order is "a b", "a b c", "a c", "b c". Entries never
// stand alone, so two of the lists must have entries for anything to be added; with the first list
// empty only the last pair of loops yields something.
void GenerateCombinations(const QStringList &AList1, const QStringList &AList2, const QStringList &AList3,
                          int AMax, QStringList &AResults)
{
    QSet<QString> known;
    for (const QString &r : AResults)
        known.insert(r.toLower());
    // Asked before each add, so AMax is never passed. A duplicate or empty combination adds
    // nothing and thus takes no place.
    auto full = [&] { return AResults.size() >= AMax; };
    auto add = [&](const QStringList &AParts) {
        QStringList parts;
        for (const QString &p : AParts)
            parts << p.trimmed();
        const QString combination = parts.join(QLatin1Char(' ')).trimmed();
        if (combination.isEmpty() || known.contains(combination.toLower()))
            return;
        known.insert(combination.toLower());
        AResults << combination;
    };
    for (const QString &a : AList1) {
        for (const QString &b : AList2) {
            if (full())
                return;
            add({a, b});
            for (const QString &c : AList3) {
                if (full())
                    return;
                add({a, b, c});
            }
        }
        for (const QString &c : AList3) {
            if (full())
                return;
            add({a, c});
        }
    }
    for (const QString &b : AList2)
        for (const QString &c : AList3) {
            if (full())
                return;
            add({b, c});
        }
}

// ---------------------------------------------------------------------------

TKeywordAnalyzer::TKeywordAnalyzer(TRankingBrowser *ABrowser) : m_browser(ABrowser) {}

// The hooks are optional. Calling an empty std::function would throw, so this method, status() and
// progress() test theirs first.
void TKeywordAnalyzer::check()
{
    if (CheckAborted)
        CheckAborted();
}

void TKeywordAnalyzer::status(const QString &AText)
{
    if (Status)
        Status(AText);
}

void TKeywordAnalyzer::progress(int APosition, int AMax)
{
    if (Progress)
        Progress(APosition, AMax);
}

// Handing check() to the browser lets a cancel end the wait for a slow page as well.
void TKeywordAnalyzer::load(const QString &AURL)
{
    m_browser->NavigateAndWait(AURL, [this] { check(); });
}

// Goes from result page to result page until there is no further page, a page adds no URL or
// AMaxMatches is reached. AURLs is written only on success: a load failure on a later page also
// discards what the earlier pages gave.
bool TKeywordAnalyzer::AnalyzeKeyword(const QString &AKeyword, const TEngineInfo *AEngine, int AMaxMatches,
                                      QStringList &AURLs,
                                      const std::function<void(const QString &ASource)> &AOnPage)
{
    QStringList urls;
    int matches = 0;
    double page = AEngine->StartNextMatches;
    QString url = BuildQueryURL(AEngine, AKeyword);
    LastFailure.clear();
    for (bool first = true;; first = false) {
        try {
            // A cancel raised inside load() must not be a vx::Error, or the catch below would
            // report it as a page that failed to load.
            load(url);
        } catch (const vx::Error &e) {
            LastFailure = vx::formatMessage(KeywordText(QStringLiteral("IDS__NotLoaded")), {AEngine->Text, e.message()});
            return false;
        }
        const QString source = m_browser->GetDocumentSource();
        // A block or captcha page in place of the first result page tells
        // nothing about the keyword.
        if (first && !IsResultPage(source, AEngine)) {
            LastFailure = vx::formatMessage(KeywordText(QStringLiteral("IDS__NoResultPage")), {AEngine->Text});
            return false;
        }
        // Runs before the URLs are extracted, so the caller sees the source of the last page too.
        if (AOnPage)
            AOnPage(source);
        // Remembering the size ends the loop when an engine keeps offering a next page without new
        // URLs.
        const qsizetype before = urls.size();
        const bool more = ExtractResultURLs(source, AEngine, urls, matches, AMaxMatches);
        check();
        if (!more || urls.size() == before || matches >= AMaxMatches)
            break;
        url = BuildNextQueryURL(AEngine, AKeyword, page);
    }
    AURLs = urls;
    return true;
}

// Nothing is written to the item until all its pages are in, so a failure or a cancel midway
// leaves the old figures together and consistent.
bool TKeywordAnalyzer::AnalyzeKeywordItem(TKeywordItem *AItem, const TEngineInfo *AEngine, int AMaxMatches)
{
    const QString keyword = AItem->Text;
    qint64 count = 0;
    QStringList tops;
    const bool loaded = AnalyzeKeyword(keyword, AEngine, AMaxMatches, tops, [&](const QString &ASource) {
        // Takes the first count that is not 0. Later pages are searched only while none was found,
        // so they cannot replace the first page's figure.
        if (count == 0)
            count = GetResultsCount(ASource, AEngine, keyword);
    });
    if (!loaded)
        return false;
    TStrings list;
    list.SetList(tops);
    AItem->SetTopURLs(&list);
    AItem->NOP = count;
    AItem->KEI = KeywordKEI(count);
    AItem->DWS = 0;
    AItem->LU = vx::Now();
    AItem->SSU = AEngine->Text;
    return true;
}

// A failed keyword does not stop the job. Only the first reason is kept for the closing warning,
// which is left out when a cancel ends the loop early.
void TKeywordAnalyzer::StartAnalyzeKeywords(const QList<TKeywordItem *> &AItems, const TEngineInfo *AEngine,
                                            int AMaxMatches)
{
    const int count = int(AItems.size());
    int failed = 0;
    QString why;
    for (int i = 0; i < count; ++i) {
        check();
        // The maximum is one above the number of items, so the bar is not full while the last one
        // is still loading.
        progress(i + 1, count + 1);
        status(KeywordText(QStringLiteral("IDS_13")) + quoted(AItems[i]->Text));
        if (!AnalyzeKeywordItem(AItems[i], AEngine, AMaxMatches)) {
            ++failed;
            if (why.isEmpty())
                why = LastFailure;
        }
        check();
    }
    // Rows left at "N/A" and "Never" say nothing of the reason.
    if (failed > 0 && Warning)
        Warning(vx::formatMessage(KeywordText(QStringLiteral("IDS__NotAnalyzed")),
                                  {QString::number(failed), QString::number(count), why}));
}

// With a single keyword there is nothing to go on with, so a failure is thrown here rather than
// collected into a warning as in StartAnalyzeKeywords.
QStringList TKeywordAnalyzer::StartDetectTopURLs(const QString &AKeyword, const TEngineInfo *AEngine,
                                                 int AMaxMatches)
{
    progress(1, AMaxMatches + 1);
    status(KeywordText(QStringLiteral("IDS_13")) + quoted(AKeyword));
    check();
    QStringList urls;
    if (!AnalyzeKeyword(AKeyword, AEngine, AMaxMatches, urls, nullptr))
        throw vx::Error(LastFailure.isEmpty() ? KeywordText(QStringLiteral("IDS_LoadFailed")) : LastFailure);
    return urls;
}

// Adds up the words of all pages that load. "Shoes" twice on one page and "shoes" three times on
// the next give one entry "Shoes" with 5.
QMap<QString, int> TKeywordAnalyzer::StartAnalyzeURLs(const QStringList &AURLs)
{
    QMap<QString, int> counts;
    const int count = int(AURLs.size());
    for (int i = 0; i < count; ++i) {
        check();
        progress(i + 1, count);
        status(KeywordText(QStringLiteral("IDS_12")) + quoted(AURLs[i]));
        try {
            load(AURLs[i]);
        } catch (const vx::Error &) {
            continue; // a page that cannot be read adds no words
        }
        const QMap<QString, int> words = ExtractKeywordsFromHTML(m_browser->GetDocumentSource(), StopWords);
        for (auto it = words.begin(); it != words.end(); ++it) {
            // Letter case is ignored across the pages too.
            auto known = std::find_if(counts.keyBegin(), counts.keyEnd(), [&](const QString &k) {
                // The map's own lookup respects letter case, hence the search through all keys.
                return k.compare(it.key(), Qt::CaseInsensitive) == 0;
            });
            // An unknown word is inserted with 0 before the addition, in the spelling of the page
            // that brought it.
            counts[known == counts.keyEnd() ? it.key() : *known] += it.value();
        }
        check();
    }
    return counts;
}

QStringList TKeywordAnalyzer::StartImportKeywords(const QStringList &AURLs)
{
    QStringList result;
    const int count = int(AURLs.size());
    for (int i = 0; i < count; ++i) {
        check();
        progress(i + 1, count + 1);
        status(KeywordText(QStringLiteral("IDS_16")) + quoted(AURLs[i]));
        load(AURLs[i]); // a failed load is the job's failure
        result = MetaKeywordsOf(m_browser->GetDocumentSource());
        check();
    }
    return result;
}

// Loads two pages: the top URL itself, then the engine's result page for links to it. The word
// counts are stored before the second load, so if that fails they are new while LinkPop keeps its
// old value. Without an engine only the words are counted.
void TKeywordAnalyzer::AnalyzeTopURL(TTopURLItem *AItem, const TEngineInfo *AEngine, const QString &AKeyword)
{
    try {
        load(AItem->URL);
        const QString source = m_browser->GetDocumentSource();
        THTMLParser parser;
        parser.HTML = source;
        AItem->NTitle = CountKeywordWords(parser.GetTitle(), AKeyword);
        AItem->NDesc = 0;
        // The body text leaves the title out, so its words are not counted in both figures.
        AItem->NBody = CountKeywordWords(bodyTextOf(source), AKeyword);
        if (!AEngine)
            return;
        check();
        load(BuildLinkPopularityURL(AEngine, AItem->URL));
        const qint64 links = GetResultsCount(m_browser->GetDocumentSource(), AEngine, AItem->URL);
        // A count of 0 may just mean that the page showed no readable number, so it does not
        // overwrite an earlier value.
        if (links > 0)
            AItem->LinkPop = links;
    } catch (const vx::Error &) {
        // Keeps what was stored.
    }
}

void TKeywordAnalyzer::StartAnalyzeTopURLs(const QList<TTopURLItem *> &AItems, const TEngineInfo *AEngine,
                                           const QString &AKeyword)
{
    const int count = int(AItems.size());
    for (int i = 0; i < count; ++i) {
        check();
        progress(i + 1, count + 1);
        status(KeywordText(QStringLiteral("IDS_12")) + quoted(AItems[i]->URL));
        // Load failures end inside AnalyzeTopURL, so the loop goes on with the next item.
        AnalyzeTopURL(AItems[i], AEngine, AKeyword);
        check();
    }
}

// Searches breadth first: the base word is asked for, and each new suggestion joins the queue to
// be asked for in turn. It ends after kMaxSuggestRequests requests, with an empty queue or with
// enough results. If AMaxNumber is 20 and each reply brings 10 new ones, two requests do.
QStringList TKeywordAnalyzer::GenGoogleKeywords(const QString &ABaseWord, int AMaxNumber)
{
    status(KeywordText(QStringLiteral("IDS_20")) + quoted(ABaseWord));
    QStringList queue{ABaseWord};
    QMap<QString, QString> results; // lower case -> as found: sorted, each once
    for (int i = 0; i < kMaxSuggestRequests && i < queue.size() && results.size() < AMaxNumber; ++i) {
        // A copy, as the queue grows below and a reference into it could dangle.
        const QString entry = queue.at(i);
        const QString url = SuggestionRequestURL(SuggestURL, entry);
        QByteArray reply;
        if (url.isEmpty() || !Download || !Download(url, reply)) {
            if (Warning)
                Warning(KeywordText(QStringLiteral("IDS_4")));
            // Drops whatever a failed download left behind. The loop then goes on with the next
            // queued word, if there is one.
            reply.clear();
        }
        for (const QString &s : ParseSuggestions(reply)) {
            if (s.isEmpty() || s.compare(entry, Qt::CaseInsensitive) == 0
                || s.compare(ABaseWord, Qt::CaseInsensitive) == 0)
                continue;
            // The lower-case key keeps a suggestion from being listed, and requested, twice.
            if (!results.contains(s.toLower())) {
                results.insert(s.toLower(), s);
                queue << s;
            }
        }
        progress(qMin(int(results.size()), AMaxNumber), AMaxNumber);
        check();
    }
    QStringList list = results.values();
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // A reply is taken whole, so the list can be longer than asked for. The cut comes after
    // sorting: of 20 results with a limit of 15, the last five in the alphabet go.
    while (list.size() > AMaxNumber)
        list.removeLast();
    return list;
}
