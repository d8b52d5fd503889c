/*
 * Rates one web page on a table of factors: each rule gives points, a data text and an advice
 * text. Two routes use the same rules. AnalyseSeoPage walks a tree and writes each rating into its
 * item at once, while RateSeoFactors rates into a plain vector from a snapshot of the texts, and
 * ApplySeoFactorRatings carries that vector into the tree later. Both pass through rateFactor,
 * which deals with exclusion, stopping, missing pages and exceptions and limits the value to 0 to
 * 100. The snapshot comes from SeoFactorTexts and has to exist before RateSeoFactors runs; keys it
 * lacked are handed back so that a fuller one can be made.
 */
#include "pagetools/ztSeoFactors.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztLocalization.h"
#include "core/ztProjectTypes.h"
#include "core/ztReportShared.h"
#include "core/ztUtilsText.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "platform/Rounding.h"
#include "web/ThisAndThat.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

namespace {

// The ID of the tree's root item. It has no row in factorDefs, so InitializeSeoItem handles it
// apart.
constexpr int RootID = 0x700;
constexpr int Unset = -1; // a field the factor's definition leaves as it is

// The fixed part of a factor. Its rule is the case with the same ID in computeFactor, so a new row
// needs a new case too; without one the factor would keep the starting value of 100.
struct TSeoFactorDef
{
    int ID;
    int GroupIndex;
    // Keys, not texts: InitializeSeoItem looks them up when it fills an item, so the table does
    // not depend on the language.
    const char *TitleKey;
    const char *DescriptionKey;
    int FixAction;
    int Importance;
    bool NeedsPage; // reads what only the fetched page itself tells
};

// The factors in tree order.
const std::vector<TSeoFactorDef> &factorDefs()
{
    // Built once on first use, which C++ makes thread-safe for a local static, and constant
    // afterwards, so a worker can read it without a lock. The row order is also the order of the
    // ratings RateSeoFactors returns.
    static const std::vector<TSeoFactorDef> defs = {
        {0x701, 1, "IDS_128", "IDS_129", faHeadTags, 2, true},
        {0x740, 1, "IDS_441", "IDS_442", faHeadTags, 2, false},
        {0x741, 1, "IDS_443", "IDS_444", faHeadTags, 2, false},
        {0x742, 1, "IDS_445", "IDS_446", faHeadTags, 2, false},
        {0x743, 1, "IDS_447", "IDS_448", faHeadTags, Unset, false},
        {0x744, 1, "IDS_449", "IDS_450", faHeadTags, Unset, false},
        {0x718, 2, "IDS_233", "IDS_234", Unset, Unset, false},
        {0x725, 2, "IDS_193", "IDS_194", faLinks, 0, false},
        {0x702, 3, "IDS_130", "IDS_131", faHeadTags, 2, false},
        {0x727, 3, "IDS_195", "IDS_196", faHeadTags, Unset, false},
        {0x745, 3, "IDS_451", "IDS_452a", faHeadTags, Unset, false},
        {0x746, 3, "IDS_453a", "IDS_454", faHeadTags, 0, false},
        {0x728, 3, "IDS_197", "IDS_198", faHeadTags, Unset, false},
        {0x747, 3, "IDS_455", "IDS_456", faHeadTags, 0, false},
        {0x716, 4, "IDS_175", "IDS_176", faHeadings, 2, true},
        {0x719, 4, "IDS_177", "IDS_178", faHeadings, 2, true},
        {0x720, 4, "IDS_189", "IDS_190", faImages, 0, false},
        {0x722, 4, "IDS_223", "IDS_224", faPreview, Unset, true},
        {0x723, 4, "IDS_191", "IDS_192", faLinks, 2, false},
        {0x706, 4, "IDS_205", "IDS_206", faHeadings, 1, true},
        {0x715, 4, "IDS_181", "IDS_182", faPreview, Unset, false},
        {0x729, 4, "IDS_235", "IDS_236", faPreview, Unset, false},
        {0x730, 4, "IDS_237", "IDS_238", faPreview, 0, false},
        {0x709, 4, "IDS_101", "IDS_102", faPreview, Unset, false},
        {0x736, 5, "IDS_250", "IDS_251", faValidator, Unset, false},
        {0x737, 5, "IDS_252", "IDS_253", faValidator, Unset, false},
        {0x710, 5, "IDS_92", "IDS_93", faScripts, 0, true},
        {0x711, 5, "IDS_95", "IDS_96", faStylesheets, 0, true},
        {0x704, 5, "IDS_134", "IDS_135", faPreview, 2, true},
        {0x707, 5, "IDS_89", "IDS_90", faPreview, Unset, true},
        {0x708, 5, "IDS_187", "IDS_188", faHeadTags, Unset, true},
        {0x733, 5, "IDS_248", "IDS_249", Unset, 0, false},
        {0x748, 5, "IDS_164", "IDS_165", faLinks, Unset, false},
        {0x749, 5, "IDS_242", "IDS_243", faLinks, 0, false},
        {0x750, 5, "IDS_244", "IDS_245", faHeadings, Unset, true},
        {0x751, 5, "IDS_254", "IDS_255", faHeadings, Unset, true},
        {0x752, 5, "IDS_257", "IDS_258", faImages, 0, false},
        {0x753, 5, "IDS_259", "IDS_260", faPreview, 0, true},
    };
    return defs;
}

// A linear search. Null for the root and for unknown IDs, which the callers have to handle.
const TSeoFactorDef *findDef(int AID)
{
    for (const TSeoFactorDef &def : factorDefs())
        if (def.ID == AID)
            return &def;
    return nullptr;
}

// A worker rating a page reads its texts from this copy instead of the
// language tables; a text it lacks makes that rating unusable.
struct TWorkerTexts
{
    // Borrowed from the caller of RateSeoFactors and set just while that runs. Null means that
    // texts come from the language tables.
    const QHash<QString, QString> *Texts = nullptr;
    QSet<QString> Missed;
};
// One per thread, so a worker that switches to its copy does not change where text() reads on
// other threads.
thread_local TWorkerTexts t_workerTexts;

// Every text of the factors is in the analyzer's table; the key shows when one is missing.
QString text(const char *AKey, const QStringList &AValues = {})
{
    const QString key = QString::fromLatin1(AKey);
    QString format;
    // With a snapshot the language tables are not touched. A key it lacks is noted in Missed and
    // stands in for its text, so the rule can run on to its end and one pass gathers the missing
    // keys it meets.
    if (const QHash<QString, QString> *texts = t_workerTexts.Texts) {
        const auto it = texts->constFind(key);
        if (it == texts->constEnd())
            t_workerTexts.Missed.insert(key);
        format = it == texts->constEnd() ? key : *it;
    } else {
        format = SeoAnalyzerText(key, QString());
    }
    // Without values the text skips the formatter, so a percent sign in it stays as it is.
    return AValues.isEmpty() ? format : vx::formatMessage(format, AValues);
}

QString lines(const QStringList &ALines)
{
    return ALines.join(QLatin1Char('\n'));
}

// The test for an empty part is needed because QString::contains is true for an empty string; a
// page without a keyword would otherwise match every title.
bool containsCI(const QString &AText, const QString &APart)
{
    return !APart.isEmpty() && AText.contains(APart, Qt::CaseInsensitive);
}

// What one rule makes of the page.
struct TFactorResult
{
    // Starts at full marks, which a rule keeps when it returns early with nothing to judge, as
    // imageAlts does for an empty list. Rules may go below 0 or above 100; rateFactor limits the
    // value.
    qint64 Value = 100;
    QString Data;
    // Filled by rateFactor with the standard text IDS_179 before the rule runs, so a rule writes
    // here just when it has other advice.
    QString Recommendation;
};

// The page and its keyword as the rules read them.
struct TFactorInput
{
    // A reference, not a copy: the page has to outlive the input and its body must stay unchanged
    // while BodyWords is in use.
    const TSeoPageData &Page;
    QString Keyword;       // the primary keyword
    QStringList Words;     // its words
    // The body's word count, counted once for the factors that read it.
    mutable std::optional<qint64> BodyWords;
};

// Counts on the first call and keeps the result in the input, even though that is const. The cache
// has no lock, so one input belongs to one thread.
qint64 bodyWords(const TFactorInput &AIn)
{
    if (!AIn.BodyWords)
        AIn.BodyWords = CountWords(AIn.Page.Body);
    return *AIn.BodyWords;
}

// The keyword match of a text: the share of the keyword's words it holds.
// Without keywords there is nothing to match: 0 and the advice to define
// them. The data text tells the hits either way; false when there were no
// keywords to match.
bool match(TFactorResult &R, const TFactorInput &AIn, const QString &AText)
{
    // Stays 0 without keywords, so the data text below can be built the same way in both cases.
    int count = 0;
    const bool matched = !AIn.Words.isEmpty();
    if (matched) {
        R.Value = KeywordMatchPercent(AIn.Keyword, AText, count);
    } else {
        R.Value = 0;
        R.Recommendation = text("IDS_18");
    }
    R.Data = text("IDS_76", {AIn.Keyword, QString::number(count)});
    return matched;
}

// A match whose advice below 75 is AAdvice.
void matchOrAdvise(TFactorResult &R, const TFactorInput &AIn, const QString &AText, const char *AAdvice)
{
    // match has to run first because it sets R.Value. When it returns false, its advice to define
    // keywords stands and AAdvice is not used.
    if (match(R, AIn, AText) && R.Value < 75)
        R.Recommendation = text(AAdvice);
}

// The three grades of a meta tag's keyword match.
void matchMeta(TFactorResult &R, const TFactorInput &AIn, const QString &AText, const char *AAll,
               const char *ASome, const char *ANone)
{
    // Without keywords the advice set by match has to survive, so none of the three grades
    // applies.
    if (!match(R, AIn, AText))
        return;
    if (R.Value == 100)
        R.Recommendation = text(AAll) + QLatin1Char(' ') + text("IDS_179");
    else if (R.Value > 0)
        R.Recommendation = text(ASome);
    else
        R.Recommendation = text(ANone);
}

// A link entry is "[target] - text": the whole target with its "[" (AText
// false), or the part from "] - " on; the entry whole when it has no "] - ".
// Each entry is read once, so the hit count is that of the page's links.
QStringView linkPart(const QString &AEntry, bool AText)
{
    // For "[a.html] - Home" the separator is at index 7: the target part is "[a.html" and the text
    // part "] - Home". The view points into AEntry and is valid only as long as that string lives.
    const qsizetype at = QStringView(AEntry).indexOf(u"] - ");
    if (at < 0)
        return AEntry;
    return AText ? QStringView(AEntry).mid(at) : QStringView(AEntry).left(at);
}

QString linkParts(const QStringList &ALinks, bool AText)
{
    // Adds up the full entries plus one line break each. That is an upper limit for the parts, so
    // the appends below need no further allocation.
    qsizetype size = 0;
    for (const QString &entry : ALinks)
        size += entry.size() + 1;
    QString result;
    result.reserve(size);
    for (const QString &entry : ALinks) {
        result += linkPart(entry, AText);
        // The line break keeps the last word of one link from running into the first word of the
        // next.
        result += QLatin1Char('\n');
    }
    return result;
}

// AChars is a set of single characters, not a substring to look for.
qint64 countOf(const QString &AText, const QString &AChars)
{
    return std::count_if(AText.begin(), AText.end(), [&](QChar c) { return AChars.contains(c); });
}

// The whole keyword in the title gives 100. Otherwise each word found adds its share in whole
// numbers: two of three words give 33 + 33 = 66 and the advice, all three apart from each other
// give 99. An empty keyword ends at 0, and the division is then not reached.
void titleKeywordFrequency(TFactorResult &R, const TFactorInput &AIn)
{
    const QString &title = AIn.Page.Title;
    if (containsCI(title, AIn.Keyword)) {
        R.Data = text("IDS_284", {AIn.Keyword});
    } else {
        R.Value = 0;
        for (const QString &word : AIn.Words)
            if (containsCI(title, word))
                R.Value += 100 / AIn.Words.size();
        R.Data = text("IDS_285", {AIn.Keyword});
    }
    if (R.Value < 75)
        R.Recommendation = text("IDS_286");
}

// Measures how much of the title's length the keyword's words take up. A word found counts with
// its length once, however often the title repeats it.
void titleKeywordDensity(TFactorResult &R, const TFactorInput &AIn)
{
    const QString &title = AIn.Page.Title;
    if (title.isEmpty()) {
        R.Value = 0;
        R.Data = text("IDS_280", {AIn.Keyword});
    } else {
        qint64 m = 0;
        for (const QString &word : AIn.Words)
            if (containsCI(title, word))
                m += word.size();
        // The factor 400 gives full marks at a quarter of the title: 10 of 40 characters make 100
        // points and are shown as 25.00, 7 of 40 make 70 and bring the advice. The empty title was
        // handled above, so the division is sound.
        R.Value = vx::roundHalfEven(double(m) * 400.0 / double(title.size()));
        R.Data = text("IDS_281", {AIn.Keyword,
                                  vx::formatFloat(QStringLiteral("0.00"), double(m) * 100.0 / double(title.size()))});
    }
    if (R.Value < 75)
        R.Recommendation = text("IDS_282");
}

void titleKeywordProminence(TFactorResult &R, const TFactorInput &AIn)
{
    const QString &title = AIn.Page.Title;
    const QString keyword = NormalizeKeywordText(AIn.Keyword);
    // An empty keyword would be found at index 0 and pass as the first word, so it is treated as
    // not found.
    const qsizetype p = keyword.isEmpty() || title.isEmpty() ? -1 : NormalizeKeywordText(title).indexOf(keyword);
    if (p < 0) {
        R.Value = 0;
        R.Data = text("IDS_280", {AIn.Keyword});
    } else {
        // The word the keyword starts in, counted by the blanks and hyphens before it.
        qint64 w = 1 + countOf(title.left(p + 1), QStringLiteral(" -"));
        R.Data = text("IDS_318", {AIn.Keyword, QString::number(w)});
        // The first word gives 100 and each later one 10 less. A keyword at index 8 of "buy red
        // shoes" has two blanks before it, so w is 3 and the value 80; from the fourth word on
        // (70) the advice appears.
        R.Value = 110 - 10 * w;
    }
    if (R.Value < 75)
        R.Recommendation = text("IDS_319");
}

void titleLength(TFactorResult &R, const TFactorInput &AIn)
{
    const qint64 length = AIn.Page.Title.size();
    if (length == 0) {
        R.Value = 0;
        R.Data = text("IDS_381");
    } else {
        R.Data = text("IDS_382", {QString::number(length)});
        // Full marks from 45 to 68 characters. Below that each character counts 2, so 44 give 88;
        // above it each extra one costs a point, so 69 give 99. The limit of 68 below then brings
        // the advice under 34 and over 100 characters.
        R.Value = length < 45 ? 2 * length : length > 68 ? 168 - length : 100;
    }
    if (R.Value < 68)
        R.Recommendation = text("IDS_383");
}

void titleSpecialCharacters(TFactorResult &R, const TFactorInput &AIn)
{
    const QString &title = AIn.Page.Title;
    if (title.isEmpty()) {
        R.Value = 0;
        R.Data = text("IDS_381");
    } else {
        const qint64 n = countOf(title, QStringLiteral("#%&<>^\u00A7"));
        R.Data = text("IDS_388", {QString::number(n)});
        R.Value = 100 - 20 * n;
    }
    // A single special character costs 20 points, so the limit of 85 brings the advice from the
    // first one on.
    if (R.Value < 85)
        R.Recommendation = text("IDS_389");
}

void documentName(TFactorResult &R, const TFactorInput &AIn)
{
    vx::UrlParts parts;
    // An address that cannot be taken apart keeps the starting 100 and an empty data text.
    if (!vx::crackUrl(AIn.Page.Loc, parts, true))
        return;
    // When isFile() holds, just the last part of the path is matched, so a keyword in a folder
    // name does not count; otherwise the whole path is.
    const QString name = parts.isFile() ? QFileInfo(parts.urlPath).fileName() : parts.urlPath;
    matchOrAdvise(R, AIn, name, "IDS_212");
}

void descriptionLength(TFactorResult &R, const TFactorInput &AIn)
{
    const qint64 length = AIn.Page.Description.size();
    if (length == 0) {
        R.Value = 0;
        R.Data = text("IDS_330");
    } else {
        R.Data = text("IDS_331", {QString::number(length)});
        // From 120 to 200 characters the starting 100 and the standard advice stay. Outside, the
        // curve below applies: 60 characters give 3744000 / 46656 = 80, and 201 still give 98
        // although they get the advice.
        if (length >= 120 && length <= 200)
            return;
        // 1 - (L - 156)^2 / (L + 156)^2 in whole numbers: the numerator is 624 L.
        R.Value = 624 * length * 100 / ((length + 156) * (length + 156));
    }
    // The advice names the range, so any length outside it gets it.
    R.Recommendation = text("IDS_333");
}

void metaKeywordCount(TFactorResult &R, const TFactorInput &AIn)
{
    if (AIn.Page.Keywords.isEmpty()) {
        R.Value = 0;
        R.Data = text("IDS_336");
    } else {
        const qint64 n = CountWords(AIn.Page.Keywords);
        R.Data = text("IDS_343", {QString::number(n)});
        // Three to ten words get full marks. Two give 80 and no advice, one gives 40. Above ten
        // each word costs a point, so 11 give 99 and the advice starts at 36 words (74).
        R.Value = n < 3 ? 40 * n : n > 10 ? 110 - n : 100;
    }
    if (R.Value < 75)
        R.Recommendation = text("IDS_344");
}

void metaKeywordRepetition(TFactorResult &R, const TFactorInput &AIn)
{
    if (AIn.Page.Keywords.isEmpty()) {
        R.Value = 0;
        R.Data = text("IDS_336");
    } else if (AIn.Words.isEmpty()) {
        R.Value = 0;
        R.Recommendation = text("IDS_18");
        // Returns here so that the advice to define keywords is not replaced by IDS_338 below,
        // which a value of 0 would bring.
        return;
    } else {
        const qint64 n = CountKeyword(AIn.Page.Keywords, AIn.Keyword);
        R.Data = text("IDS_337", {QString::number(n)});
        // Naming the keyword once is best (100). Twice gives 75, still without advice, three times
        // 50; not at all gives 0.
        R.Value = n >= 1 ? 125 - 25 * n : 0;
    }
    if (R.Value < 75)
        R.Recommendation = text("IDS_338");
}

void headingKeywords(TFactorResult &R, const TFactorInput &AIn, const QStringList &AHeadings,
                     const char *ANone, const char *AAdvice)
{
    // Checked before the match, so a page without such headings is told about the headings even
    // when it has no keywords either.
    if (AHeadings.isEmpty()) {
        R.Value = 0;
        R.Recommendation = text(ANone);
        R.Data = text("IDS_76", {AIn.Keyword, QString::number(0)});
        return;
    }
    matchOrAdvise(R, AIn, lines(AHeadings), AAdvice);
}

void boldKeywords(TFactorResult &R, const TFactorInput &AIn)
{
    const TSeoPageData &page = AIn.Page;
    // A page without bold text keeps its 100 points but still gets the advice to use the keyword
    // there.
    if (page.Bolds.isEmpty()) {
        R.Recommendation = text("IDS_183");
        return;
    }
    const QString bold = lines(page.Bolds);
    if (!match(R, AIn, bold))
        return;
    if (R.Value < 75)
        R.Recommendation = text("IDS_183");
    // Emphasis loses its point when much of the text is bold.
    if (!page.Body.isEmpty() && double(bold.size()) / double(page.Body.size()) > 0.3) {
        // Comes after the keyword check so that this advice replaces the other one. With 400 bold
        // characters in a body of 1000, a full match drops from 100 to 50.
        R.Value /= 2;
        R.Recommendation = text("IDS_305a");
    }
}

void headingTags(TFactorResult &R, const TFactorInput &AIn)
{
    const TSeoPageData &page = AIn.Page;
    R.Data = text("IDS_40", {QString::number(page.H1), QString::number(page.H2), QString::number(page.H3)});
    // The order decides which advice appears: a page with nothing but H3 headings is told about
    // the missing H1, not about the skipped H2. An H1 alone keeps full marks.
    if (page.H1 == 0 && page.H2 == 0 && page.H3 == 0) {
        R.Value = 0;
        R.Recommendation = text("IDS_104");
    } else if (page.H1 == 0) {
        R.Value = 50;
        R.Recommendation = text("IDS_105");
    } else if (page.H2 == 0 && page.H3 > 0) {
        R.Value = 50;
        R.Recommendation = text("IDS_107");
    }
}

void bodyKeywords(TFactorResult &R, const TFactorInput &AIn)
{
    // Without this check the keyword counts would run on nothing and the advice would be about
    // density instead of the missing keywords.
    if (AIn.Words.isEmpty()) {
        R.Value = 0;
        R.Recommendation = text("IDS_18");
        return;
    }
    const QString &body = AIn.Page.Body;
    const qint64 words = bodyWords(AIn);
    const qint64 hits = CountKeywordWords(body, AIn.Keyword);
    const double density = words > 0 ? double(hits) * 100.0 / double(words) : 0.0;
    // Needs at least two words, because the logarithm of 1 is 0 and would be the divisor. For 7
    // hits in 256 words it is log2(8) / log2(256) = 3 / 8 = 0.375. It is only shown and does not
    // affect the value.
    const double wdf = words >= 2 ? std::log2(double(hits + 1)) / std::log2(double(words)) : 0.0;
    // 15 times the density, in whole numbers so that 6 2/3 % gives exactly 100
    R.Value = words > 0 ? hits * 1500 / words : 0;
    // 75 points stand for a density of 5 %: 20 hits in 400 words give 30000 / 400 = 75 and no
    // advice. A higher density brings no deduction, since the value is just cut at 100.
    if (R.Value < 50)
        R.Recommendation = text("IDS_7");
    else if (R.Value < 75)
        R.Recommendation = text("IDS_8");
    R.Data = text("IDS_0", {AIn.Keyword, vx::formatFloat(QStringLiteral("#0.00"), density)})
             + QLatin1Char(' ')
             + vx::formatMessage(QStringLiteral("WDF (Within-Document-Frequency): %f."),
                                 {vx::formatFloat(QStringLiteral("0.00"), wdf)})
             + QLatin1Char(' ') + text("IDS_28", {QString::number(hits), QString::number(words)});
}

void commentKeywords(TFactorResult &R, const TFactorInput &AIn)
{
    // Comments are optional: a page without them keeps 100 points and shows 0 hits.
    if (AIn.Page.Comments.isEmpty()) {
        R.Data = text("IDS_76", {AIn.Keyword, QString::number(0)});
        return;
    }
    matchOrAdvise(R, AIn, lines(AIn.Page.Comments), "IDS_184");
}

void textToGraphics(TFactorResult &R, const TFactorInput &AIn)
{
    const qint64 area = AIn.Page.ImagesArea;
    // Without a known image area there is nothing to compare and no divisor, so the starting 100
    // stays.
    if (area <= 0) {
        R.Data = text("IDS_61a");
        return;
    }
    const qint64 length = AIn.Page.Body.size();
    // One character for every 50 px^2 of images gives 100. A text of 2000 characters beside 200000
    // px^2 gives 50, which is just enough to avoid the advice.
    R.Value = length * 5000 / area;
    const QString sizes = vx::formatMessage(
        QStringLiteral("Total images area: %d px^2; Length of text: %d characters."), {QString::number(area), QString::number(length)});
    if (R.Value >= 50) {
        R.Data = text("IDS_63a") + QLatin1Char(' ') + sizes;
    } else {
        R.Data = text("IDS_62a") + QLatin1Char(' ') + sizes;
        R.Recommendation = text("IDS_43");
    }
}

void frames(TFactorResult &R, const TFactorInput &AIn)
{
    const TSeoPageData &page = AIn.Page;
    if (page.FramesCount == 0) {
        // No frames keep the full 100; with frames, half the marks are left when NoFrames is set
        // and none when it is not.
        R.Data = text("IDS_38a");
    } else if (page.NoFrames) {
        R.Value = 50;
        R.Data = text("IDS_40a");
        R.Recommendation = text("IDS_AvoidFrames");
    } else {
        R.Value = 0;
        R.Data = text("IDS_41a");
        R.Recommendation = text("IDS_AvoidFrames") + QLatin1Char(' ') + text("IDS_41");
    }
}

void robots(TFactorResult &R, const TFactorInput &AIn)
{
    const QString &robots = AIn.Page.Robots;
    // Set before the search, so the tag's content is shown whether or not it blocks anything.
    R.Data = robots;
    // Each word is looked for anywhere in the content and without regard to case, so "index,
    // nofollow" is enough for 0. An empty content passes.
    for (const char *word : {"NOINDEX", "NONE", "NOFOLLOW"}) {
        if (containsCI(robots, QString::fromLatin1(word))) {
            R.Value = 0;
            R.Recommendation = text("IDS_186");
            return;
        }
    }
}

void h1VersusTitle(TFactorResult &R, const TFactorInput &AIn)
{
    const TSeoPageData &page = AIn.Page;
    const QString title = page.Title.trimmed();
    if (title.isEmpty()) {
        R.Value = 0;
        R.Data = text("IDS_2a");
        R.Recommendation = text("IDS_85");
        return;
    }
    if (page.H1s.isEmpty()) {
        R.Value = 0;
        R.Data = text("IDS_49");
        R.Recommendation = text("IDS_105");
        return;
    }
    R.Data = text("IDS_78");
    for (const QString &h1 : page.H1s) {
        if (h1.trimmed().compare(title, Qt::CaseInsensitive) == 0) {
            // One H1 equal to the title leaves 75, which rateFactor still counts as optimised,
            // though the advice is given; a second one leaves 50. Blanks at the ends and case do
            // not make a difference.
            R.Value -= 25;
            R.Data = text("IDS_79");
            R.Recommendation = text("IDS_80");
        }
    }
}

void h1Length(TFactorResult &R, const TFactorInput &AIn)
{
    if (AIn.Page.H1s.isEmpty()) {
        R.Value = 0;
        R.Data = text("IDS_49");
        R.Recommendation = text("IDS_105");
        return;
    }
    // Only the first H1 is measured, whatever the number of others.
    const qint64 words = CountWords(AIn.Page.H1s.first());
    R.Data = text("IDS_55", {QString::number(words)});
    // Nine words or fewer keep 100. Ten give 100 as well, so the line starts without a jump; 15
    // give 75 and 16 give 70 with the advice.
    if (words >= 10)
        R.Value = 150 - 5 * words;
    if (R.Value < 75)
        R.Recommendation = text("IDS_74");
}

void imageAlts(TFactorResult &R, const TFactorInput &AIn)
{
    const QStringList &alts = AIn.Page.Alts;
    if (alts.isEmpty()) {
        R.Data = text("IDS_81");
        return;
    }
    qint64 withAlt = 0;
    for (const QString &entry : alts) {
        // An entry has the form "[image] - text", and the text starts 4 characters after the
        // bracket. One without the separator, or with just blanks behind it, counts as having no
        // text.
        const qsizetype at = entry.indexOf(QLatin1String("] - "));
        if (at >= 0 && !entry.mid(at + 4).trimmed().isEmpty())
            ++withAlt;
    }
    R.Data = text("IDS_82", {QString::number(withAlt), QString::number(alts.size())});
    // A quarter of the images with a text gives full marks: 5 of 20 make 100, 2 of 20 make 40. The
    // list is not empty here, so the division is sound.
    R.Value = withAlt * 400 / alts.size();
    if (R.Value < 75)
        R.Recommendation = text("IDS_87");
}

// A count that costs APenalty points each, with its data text and the advice
// it gets below 75.
void penalty(TFactorResult &R, qint64 ACount, qint64 APenalty, const QString &AData, const char *AAdvice)
{
    // The advice waits until the value falls below 75: at 10 points each, two give 80 without
    // advice and three give 70 with it. eachCosts, by contrast, advises from the first one on.
    R.Value = 100 - APenalty * ACount;
    R.Data = AData;
    if (R.Value < 75)
        R.Recommendation = text(AAdvice);
}

// Each of ACount costs APenalty points and brings the advice AAdvice; none
// gives full marks and the data text ANone.
void eachCosts(TFactorResult &R, qint64 ACount, qint64 APenalty, const QString &AData, const char *AAdvice,
               const char *ANone)
{
    if (ACount <= 0) {
        R.Data = text(ANone);
        return;
    }
    // The value may stay high while the advice is given: one embedded script leaves 95 and still
    // brings its advice.
    R.Value = 100 - APenalty * ACount;
    R.Data = AData;
    R.Recommendation = text(AAdvice);
}

// The rule of the factor AID; false for an ID that is no factor.
bool computeFactor(int AID, const TFactorInput &AIn, TFactorResult &R)
{
    const TSeoPageData &page = AIn.Page;
    switch (AID) {
    case 0x701:
        // Trimmed, so a title of nothing but blanks counts as missing.
        if (page.Title.trimmed().isEmpty()) {
            R.Value = 0;
            R.Data = text("IDS_2a");
            R.Recommendation = text("IDS_85");
        } else {
            R.Data = text("IDS_3b");
        }
        return true;
    case 0x740:
        titleKeywordFrequency(R, AIn);
        return true;
    case 0x741:
        titleKeywordDensity(R, AIn);
        return true;
    case 0x742:
        titleKeywordProminence(R, AIn);
        return true;
    case 0x743:
        titleLength(R, AIn);
        return true;
    case 0x744:
        titleSpecialCharacters(R, AIn);
        return true;
    case 0x718:
        documentName(R, AIn);
        return true;
    case 0x725:
        // A page without links keeps 100, an empty data text and the standard advice.
        if (!page.Links.isEmpty())
            matchOrAdvise(R, AIn, linkParts(page.Links, false), "IDS_170");
        return true;
    case 0x702:
        if (page.Description.trimmed().isEmpty()) {
            R.Value = 0;
            R.Data = text("IDS_2");
            R.Recommendation = text("ST_16");
        } else {
            R.Data = text("IDS_3");
        }
        return true;
    case 0x727:
        matchMeta(R, AIn, page.Description, "IDS_38", "IDS_103", "IDS_70");
        return true;
    case 0x745:
        descriptionLength(R, AIn);
        return true;
    case 0x746:
        metaKeywordCount(R, AIn);
        return true;
    case 0x728:
        matchMeta(R, AIn, page.Keywords, "IDS_146", "IDS_160", "IDS_149");
        return true;
    case 0x747:
        metaKeywordRepetition(R, AIn);
        return true;
    case 0x716:
        headingKeywords(R, AIn, page.H1s, "IDS_105", "IDS_200");
        return true;
    case 0x719:
        headingKeywords(R, AIn, page.HNs, "IDS_12", "IDS_58");
        return true;
    case 0x720:
        if (!page.Alts.isEmpty())
            matchOrAdvise(R, AIn, lines(page.Alts), "IDS_9");
        return true;
    case 0x722:
        boldKeywords(R, AIn);
        return true;
    case 0x723:
        if (!page.Links.isEmpty())
            matchOrAdvise(R, AIn, linkParts(page.Links, true), "IDS_166");
        return true;
    case 0x706:
        headingTags(R, AIn);
        return true;
    case 0x715:
        bodyKeywords(R, AIn);
        return true;
    case 0x729:
        matchOrAdvise(R, AIn, ExtractFirstSentence(page.Body), "IDS_199");
        return true;
    case 0x730:
        commentKeywords(R, AIn);
        return true;
    case 0x709:
        textToGraphics(R, AIn);
        return true;
    case 0x736:
        if (page.DuplicatedTitle.isEmpty()) {
            R.Data = page.Title;
        } else {
            R.Value = 0;
            R.Data = page.DuplicatedTitle;
            R.Recommendation = text("IDS_201");
        }
        return true;
    case 0x737:
        if (page.DuplicatedMeta.isEmpty()) {
            R.Data = text("IDS_185");
        } else {
            R.Value = 0;
            R.Data = lines(page.DuplicatedMeta);
            R.Recommendation = text("IDS_180");
        }
        return true;
    case 0x710:
        // The data text is built before the call, even with a count of 0 when it is not used. A
        // worker therefore needs its key in the snapshot in either case.
        eachCosts(R, page.EmbeddedScripts, 5, text("IDS_44a", {QString::number(page.EmbeddedScripts), QString::number(page.ScriptsCount)}),
                  "IDS_44", "IDS_43a");
        return true;
    case 0x711:
        eachCosts(R, page.EmbeddedCSSs, 5, text("IDS_28a", {QString::number(page.EmbeddedCSSs)}), "IDS_29", "IDS_35a");
        return true;
    case 0x704:
        eachCosts(R, page.SessionIDCount, 10, text("IDS_22", {QString::number(page.SessionIDCount)}), "IDS_77", "IDS_21");
        return true;
    case 0x707:
        frames(R, AIn);
        return true;
    case 0x708:
        robots(R, AIn);
        return true;
    case 0x733: {
        // Counts single characters of the address: "page?id=1&x=2" has four of them (?, =, &, =),
        // which leaves 60 points and brings the advice.
        const qint64 n = countOf(page.Loc, QStringLiteral("$%&=?"));
        penalty(R, n, 10, text("IDS_228", {QString::number(n)}), "IDS_202");
        return true;
    }
    case 0x748: {
        const qint64 n = page.Links.size();
        // The value drops in one step at 100 links: 99 give 100 and 100 give 75. From 101 links
        // (74) the advice appears.
        R.Value = n >= 100 ? 175 - n : 100;
        R.Data = text("IDS_42", {QString::number(n)});
        if (R.Value < 75)
            R.Recommendation = text("IDS_46");
        return true;
    }
    case 0x749:
        penalty(R, page.NoFollowCount, 10, text("IDS_91", {QString::number(page.NoFollowCount)}), "IDS_97");
        return true;
    case 0x750:
        h1VersusTitle(R, AIn);
        return true;
    case 0x751:
        h1Length(R, AIn);
        return true;
    case 0x752:
        imageAlts(R, AIn);
        return true;
    case 0x753: {
        const qint64 words = bodyWords(AIn);
        // Three words make a point up to 300 words. 225 words give 75 and no advice, 224 give 74
        // with it.
        R.Value = words > 300 ? 100 : words / 3;
        R.Data = text("IDS_37", {QString::number(words)});
        if (R.Value < 75)
            R.Recommendation = text("IDS_39");
        return true;
    }
    default:
        return false;
    }
}

// The factor could not be analysed: it shows no result and no advice, and
// counts neither as optimised nor as not optimised.
bool giveUp(TSeoFactorRating &R, const QString &AReason, QString *ALastError)
{
    // Without a value applyRating leaves the item's old one in place, while the emptied data and
    // advice texts are written over it.
    R.HasValue = false;
    R.Data.clear();
    R.Recommendation.clear();
    R.Failed = true;
    R.Ready = false;
    R.Status = visFailed;
    R.OptimizationStatus = osUnknown;
    if (ALastError)
        *ALastError = AReason;
    // Returned as false in every case, so that rateFactor can leave with "return giveUp(...)".
    return false;
}

// The rating of one factor (by ID) for the page; false when it gave up.
bool rateFactor(TSeoFactorRating &R, bool AExcluded, const TFactorInput &AIn, const TSeoCancel &ACancel,
                QString *ALastError)
{
    R.Recommendation = text("IDS_179");
    // Comes before the stop check, so an excluded factor is completed even during a stop. It
    // counts 100 without being computed, and KeepsData leaves the item's data text from an earlier
    // run.
    if (AExcluded) {
        R.HasValue = true;
        R.Value = 100;
        R.KeepsData = true;
        R.Status = visCompleted;
        R.Ready = true;
        R.Failed = false;
        R.OptimizationStatus = osExcluded;
        return true;
    }
    if (ACancel && ACancel())
        return giveUp(R, text("IDS_Stopped"), ALastError);
    const TSeoFactorDef *def = findDef(R.ID);
    if (!def)
        return giveUp(R, text("IDS_UnknownFactor", {QString::number(R.ID)}), ALastError);
    // Rules that read the page itself would rate an unfetched page as if it were empty, so they
    // give up instead.
    if (def->NeedsPage && !AIn.Page.HasPage())
        return giveUp(R, text("IDS_NoPage"), ALastError);

    // The rule writes into its own result, so one that throws halfway leaves nothing of it in the
    // rating.
    TFactorResult result;
    result.Recommendation = R.Recommendation;
    try {
        computeFactor(def->ID, AIn, result);
    } catch (const vx::Error &e) {
        return giveUp(R, e.message(), ALastError);
    } catch (const std::exception &e) {
        return giveUp(R, QString::fromLocal8Bit(e.what()), ALastError);
    }
    R.HasValue = true;
    // Limited while still 64 bits wide, so the narrowing to int cannot overflow. Six special
    // characters in a title, for example, come in as -20 and become 0.
    R.Value = int(std::clamp<qint64>(result.Value, 0, 100));
    R.Data = result.Data;
    R.Recommendation = result.Recommendation;
    R.Status = visCompleted;
    R.Ready = true;
    R.Failed = false;
    // 75 and above is optimised, which matches the limit below which many of the rules give their
    // advice.
    R.OptimizationStatus = R.Value > 74 ? osOptimized : osNotoptimized;
    return true;
}

void applyRating(TsviValueItem *AItem, const TSeoFactorRating &R)
{
    if (R.HasValue)
        AItem->SetValue(R.Value);
    if (!R.KeepsData)
        AItem->Data = R.Data;
    AItem->Recommendation = R.Recommendation;
    AItem->Ready = R.Ready;
    AItem->Failed = R.Failed;
    AItem->Status = R.Status;
    AItem->OptimizationStatus = R.OptimizationStatus;
}

TFactorInput factorInput(const TSeoPageData &APage)
{
    // The input refers to APage, so the page passed in has to live longer than the result. The
    // word count starts empty and is filled on demand.
    return {APage, APage.PrimaryKeyword, SeoAllOptimKeywords(APage), std::nullopt};
}

bool analyzeItem(TsviValueItem *AItem, const TFactorInput &AIn, const TSeoCancel &ACancel, QString *ALastError)
{
    TSeoFactorRating rating;
    rating.ID = AItem->ID;
    // The exclusion is read from the item before applyRating writes to it. An excluded item gets
    // osExcluded back, so it stays excluded on the next run.
    const bool done = rateFactor(rating, AItem->OptimizationStatus == osExcluded, AIn, ACancel, ALastError);
    applyRating(AItem, rating);
    return done;
}

// The factors of a tree in rating order.
template <typename F>
void forEachFactor(const TsviValueItems *ATree, F AVisit)
{
    if (!ATree)
        return;
    // Visits exactly the second level: the children of the top items, not the top items themselves
    // or anything deeper.
    for (int i = 0; i < ATree->Count(); ++i) {
        const TsviValueItems *factors = ATree->Items(i)->SubItems();
        for (int j = 0; j < factors->Count(); ++j)
            AVisit(factors->Items(j));
    }
}

} // namespace

QString SeoAnalyzerText(const QString &AKey, const QString &AEnglish)
{
    // The same form name as in SeoFactorTexts, which copies the keys of this table; the two have
    // to agree.
    return FormKeyText(QStringLiteral("TfrmAnalyzer2"), AKey, AEnglish);
}

void InitializeSeoChecks(TsviValueItems *ATree)
{
    if (!ATree)
        return;
    // Lays out just the IDs and group numbers below one root. Titles, actions and importance come
    // from InitializeSeoItem.
    TCheckTreeGroup root{RootID, {}};
    for (const TSeoFactorDef &def : factorDefs())
        root.Checks.push_back({def.ID, def.GroupIndex});
    ApplyCheckTreeLayout(ATree, {root});
}

void InitializeSeoItem(TsviValueItem *AItem)
{
    if (!AItem)
        return;
    if (AItem->ID == RootID) {
        AItem->Title = text("IDS_126");
        AItem->Description = text("IDS_127");
    } else if (const TSeoFactorDef *def = findDef(AItem->ID)) {
        AItem->Title = text(def->TitleKey);
        AItem->Description = text(def->DescriptionKey);
        // Unset keeps the action the item already has; the importance below works the same way.
        if (def->FixAction != Unset)
            AItem->FixAction = def->FixAction;
        if (def->Importance != Unset)
            AItem->Importance = def->Importance;
    } else {
        // An ID that is neither the root nor a factor leaves the item as it was, without the
        // default parameters too.
        return;
    }
    if (DefaultAnalysisItem)
        DefaultAnalysisItem->SetParamsTo(AItem);
}

bool AnalyzeSeoItem(TsviValueItem *AItem, const TSeoPageData &APage, const TSeoCancel &ACancel,
                    QString *ALastError)
{
    if (!AItem)
        return false;
    // Builds an input of its own, so the body's words are counted anew on each call. The page's
    // overall rating is not updated here.
    return analyzeItem(AItem, factorInput(APage), ACancel, ALastError);
}

void AnalyseSeoPage(TsviValueItems *ATree, TSeoPageData &APage, const TSeoCancel &ACancel, QString *ALastError)
{
    APage.OptimKeywordsUsed = SeoOptimKeywordsUsed(APage.OptimKeywords);
    const TFactorInput input = factorInput(APage);
    // All items share one input, so the body is counted at most once. The return value is not
    // used: a factor that gives up does not end the walk, and after a stop the remaining ones are
    // marked as failed. ALastError then holds the last reason.
    forEachFactor(ATree, [&](TsviValueItem *AItem) { analyzeItem(AItem, input, ACancel, ALastError); });
    // Has to follow the walk, because it reads the values from the tree.
    APage.Rating = SeoPageRating(ATree);
}

QString SeoOptimKeywordsUsed(const QStringList &AKeywords)
{
    QString used = AKeywords.join(QStringLiteral(", "));
    // The pair goes first: replaced one by one, "a\r\nb" would become "a, , b" instead of "a, b".
    used.replace(QLatin1String("\r\n"), QLatin1String(", "));
    used.replace(QLatin1Char('\n'), QLatin1String(", "));
    used.replace(QLatin1Char('\r'), QLatin1String(", "));
    return used;
}

namespace {

// Serves as an identity to compare, not to be used as an object, hence the untyped pointer.
const void *textsModule()
{
    return DM;
}

int textsLanguage()
{
    return DM && DM->siLangDispatcher1 ? DM->siLangDispatcher1->ActiveLanguage() : 0;
}

} // namespace

std::shared_ptr<const TSeoFactorTexts> SeoFactorTexts(const TSeoFactorTexts *AOld, const QSet<QString> &AMoreKeys)
{
    auto texts = std::make_shared<TSeoFactorTexts>();
    texts->Module = textsModule();
    texts->Language = textsLanguage();
    QStringList keys = FormKeyTable(QStringLiteral("TfrmAnalyzer2")).Keys();
    if (AOld)
        keys += AOld->Texts.keys();
    // Joins the table's keys, those of the older snapshot and the ones a rating missed. Each is
    // stored even when it has no text, because text() tests just for presence; a rating repeated
    // with the new snapshot then no longer misses them. Duplicate keys simply overwrite each
    // other.
    keys += AMoreKeys.values();
    texts->Texts.reserve(keys.size());
    for (const QString &key : keys)
        texts->Texts.insert(key, SeoAnalyzerText(key, QString()));
    return texts;
}

bool SeoFactorTextsCurrent(const TSeoFactorTexts &ATexts)
{
    // Texts are outdated once the module object or the active language differs from those noted
    // when the snapshot was taken.
    return ATexts.Module == textsModule() && ATexts.Language == textsLanguage();
}

bool RateSeoFactors(const TSeoPageData &APage, const QSet<int> &AExcluded, const TSeoFactorTexts &ATexts,
                    const TSeoCancel &ACancel, std::vector<TSeoFactorRating> &ARatings, QSet<QString> *AMissedKeys)
{
    // From here on text() reads the snapshot on this thread. The former state is kept and put back
    // below, so ATexts is not referred to after the return.
    TWorkerTexts saved = std::exchange(t_workerTexts, {&ATexts.Texts, {}});
    bool stopped = false;
    ARatings.clear();
    ARatings.reserve(factorDefs().size());
    const TFactorInput input = factorInput(APage);
    for (const TSeoFactorDef &def : factorDefs()) {
        TSeoFactorRating &rating = ARatings.emplace_back();
        rating.ID = def.ID;
        // Gets no stop function, so a stop does not turn up as a failed factor; the loop tests it
        // after each one instead. Reasons for giving up are dropped here, though the rating itself
        // is marked as failed.
        rateFactor(rating, AExcluded.contains(def.ID), input, {}, nullptr);
        if (ACancel && ACancel()) {
            stopped = true;
            break;
        }
    }
    const QSet<QString> missed = std::exchange(t_workerTexts, std::move(saved)).Missed;
    if (AMissedKeys)
        *AMissedKeys = missed;
    // False means that the ratings must not be used: the list is incomplete, or texts in it are
    // bare keys. A stop noticed after the last factor counts as well.
    return !stopped && missed.isEmpty();
}

bool ApplySeoFactorRatings(TsviValueItems *ATree, const std::vector<TSeoFactorRating> &ARatings)
{
    // The items are collected first and written only after both checks have passed, so a false
    // result leaves the tree untouched.
    std::vector<TsviValueItem *> targets;
    targets.reserve(ARatings.size());
    for (const TSeoFactorRating &rating : ARatings) {
        TsviValueItem *item = nullptr;
        forEachFactor(ATree, [&](TsviValueItem *AItem) {
            // The first item with the ID wins; a second one makes the counts below differ, and
            // nothing is applied.
            if (!item && AItem->ID == rating.ID)
                item = AItem;
        });
        if (!item)
            return false;
        targets.push_back(item);
    }
    // A factor the ratings lack (one of an older tree) would be rated too.
    std::size_t factors = 0;
    forEachFactor(ATree, [&](TsviValueItem *) { ++factors; });
    if (factors != targets.size())
        return false;
    // Targets were added in the order of the ratings, so the same index belongs to both.
    for (std::size_t i = 0; i < targets.size(); ++i)
        applyRating(targets[i], ARatings[i]);
    return true;
}

QSet<int> SeoExcludedFactors(const TsviValueItems *ATree)
{
    // Collects the IDs in a plain set, so that RateSeoFactors can respect the exclusions without
    // access to the tree.
    QSet<int> excluded;
    forEachFactor(ATree, [&](TsviValueItem *AItem) {
        if (AItem->OptimizationStatus == osExcluded)
            excluded.insert(AItem->ID);
    });
    return excluded;
}

int SeoPageRating(const TsviValueItems *ATree)
{
    if (!ATree || ATree->Count() == 0)
        return 0;
    // The mean of the top items' own values, not of the single factors. Exact halves go to the
    // even number, so 72.5 becomes 72; a missing or empty tree gives 0.
    double sum = 0;
    for (int i = 0; i < ATree->Count(); ++i)
        sum += ATree->Items(i)->Value();
    return int(vx::roundHalfEven(sum / ATree->Count()));
}

TsviValueItem *SeoRootItem(const TsviValueItems *ATree)
{
    return ATree ? ATree->FindByID(RootID) : nullptr;
}

QString SeoCategoryCaption(int AGroupIndex)
{
    return GroupIndexToCategory(AGroupIndex);
}

QStringList SeoAllOptimKeywords(const TSeoPageData &APage)
{
    TStrings words;
    // Splits the primary keyword and leaves OptimKeywords out. An empty list is what the rules
    // take as "no keywords defined".
    TextToWords(APage.PrimaryKeyword, &words);
    return words.List();
}
