/*
 * Rates how the project's primary keyword is used in one page's texts and writes the outcome to an
 * analysis item. CheckKeywordUsage collects the keyword and its words into a TKeywordContext,
 * rates the home page, then rates each competitor page with the same item ID for the comparison.
 * RateKeywordUsage picks the formula: five items have their own, the rest go to rateKeywordMatch,
 * which chooses the page text and applies the limits for advice. The formulas return a TRating and
 * change neither page nor item, so they can be called for a page on its own.
 */
#include "analysis/ztChecksKeywords.h"

#include "analysis/ztAnalysisChecks.h"
#include "analysis/ztAnalysisRun.h"
#include "core/ztClasses.h"
#include "core/ztUtilsText.h"
#include "platform/Rounding.h"
#include "web/ThisAndThat.h"
#include "web/ztRankThread.h"

#include <QFileInfo>

#include <cmath>

namespace {

// A list examined as its text: each line followed by a line break.
QString linesText(const TStrings *ALines)
{
    return ALines->Text();
}

// Each line cut at its first "] - ": the part before (AAnchor false: "[" and
// the link target) or from there on (AAnchor true); each followed by a line feed.
QString linkParts(const TStrings *ALinks, bool AAnchor)
{
    QString text;
    for (int i = 0; i < ALinks->Count(); ++i) {
        const QString line = ALinks->Strings(i);
        const qsizetype at = line.indexOf(QLatin1String("] - "));
        // A line without the separator goes whole into both results. "[page.htm] - Blue shoes"
        // gives "[page.htm" for the target and "] - Blue shoes" for the anchor, so the two parts
        // together lose no character.
        if (at < 0)
            text += line;
        else
            text += AAnchor ? line.mid(at) : line.left(at);
        text += QLatin1Char('\n');
    }
    return text;
}

// The host (1815) or the path (1816) of the page's address, decoded; nullopt
// when the address cannot be split.
std::optional<QString> addressPart(const QString &AURL, bool AHost)
{
    vx::UrlParts parts;
    if (!vx::crackUrl(AURL, parts, true))
        return std::nullopt;
    if (AHost)
        return parts.host;
    // For a file address just the document name is measured, so words in the local folder names
    // cannot count as a match.
    if (parts.isFile())
        return QFileInfo(parts.urlPath).fileName();
    return parts.urlPath;
}

// An empty part must be refused here: QString::contains finds an empty string in every text, so a
// blank word would count as a hit.
bool containsCI(const QString &AText, const QString &APart)
{
    return !APart.isEmpty() && AText.contains(APart, Qt::CaseInsensitive);
}

// KeywordMatchPercent returns the percentage and hands the number of hits back through count,
// which goes into the data text. No recommendation is set here, since the limits differ from item
// to item.
TRating keywordMatch(const QString &AKeyword, const QString &AText)
{
    int count = 0;
    TRating r;
    r.Value = KeywordMatchPercent(AKeyword, AText, count);
    r.Data = CheckText(QStringLiteral("IDS_294"), {AKeyword, QString::number(count)});
    return r;
}

// The keyword-match family: one text of the page and the rule of its item.
TRating rateKeywordMatch(int AID, const TTop10Item &APage, const QString &AKeyword, bool AHomePage)
{
    // Recommendations are given to the home page alone; a competitor's rating carries just value
    // and data. The corrections for missing H1, HN and bold texts also come after the home-page
    // test, so a competitor keeps the plain match result there.
    TRating r;
    switch (AID) {
    case 1831:
    case 1832: {
        r = keywordMatch(AKeyword, AID == 1831 ? APage.Description : APage.Keywords);
        if (!AHomePage)
            break;
        // Three outcomes: exactly 100 gets the confirming text with a second sentence added,
        // another value above 0 gets case 2, and 0 gets case 1.
        if (r.Value == 100) {
            r.Recommend(QString::fromLatin1(AID == 1831 ? "IDS_38" : "IDS_146"), 0);
            r.Recommendation += QLatin1Char(' ') + CheckText(QStringLiteral("IDS_179"));
        } else if (r.Value > 0) {
            r.Recommend(QString::fromLatin1(AID == 1831 ? "IDS_103" : "IDS_160"), 2);
        } else {
            r.Recommend(QString::fromLatin1(AID == 1831 ? "IDS_70" : "IDS_149"), 1);
        }
        break;
    }
    case 1814:
        r = keywordMatch(AKeyword, linesText(APage.H1s));
        if (!AHomePage)
            break;
        // The missing heading is tested before the limit of 75. In the other order its value of 0
        // would bring the advice for a weak match instead of the one for having no H1.
        if (APage.H1s->Count() == 0) {
            r.Value = 0;
            r.Recommend(QStringLiteral("IDS_105"), 2);
        } else if (r.Value < 75) {
            r.Recommend(QStringLiteral("IDS_200"), 1);
        }
        break;
    case 1817:
        r = keywordMatch(AKeyword, linesText(APage.HNs));
        if (!AHomePage)
            break;
        // Besides the value and the advice, the data text is replaced too, so the item does not
        // report a keyword count for headings the page does not have.
        if (APage.HNs->Count() == 0) {
            r.Value = 0;
            r.Data = CheckText(QStringLiteral("IDS_58A"));
            r.Recommend(QStringLiteral("IDS_12"), 2);
        } else if (r.Value < 75) {
            r.Recommend(QStringLiteral("IDS_58"), 1);
        }
        break;
    case 1824: {
        int count = 0;
        // Calls KeywordMatchPercent directly instead of keywordMatch because the data text also
        // names the number of image texts.
        r.Value = KeywordMatchPercent(AKeyword, linesText(APage.Alts), count);
        r.Data = CheckText(QStringLiteral("IDS_10"),
                           {QString::number(count), AKeyword, QString::number(APage.Alts->Count())});
        if (AHomePage && r.Value < 75)
            r.Recommend(QStringLiteral("IDS_9"), 1);
        break;
    }
    case 1826: {
        const QString bold = linesText(APage.Bolds);
        r = keywordMatch(AKeyword, bold);
        if (!AHomePage)
            break;
        if (APage.Bolds->Count() == 0) {
            // A home page without bold text is rated 100. Starting from a fresh TRating drops the
            // keyword count that keywordMatch has already written to the data.
            r = TRating();
            r.Value = 100;
            r.Recommend(QStringLiteral("IDS_183"), 0);
            break;
        }
        if (r.Value < 75)
            r.Recommend(QStringLiteral("IDS_183"), 1);
        // Too much bold text weakens the emphasis.
        if (!APage.Body.isEmpty() && double(bold.size()) / double(APage.Body.size()) > 0.3) {
            // Reached when bold text exceeds 30 % of the body's length: 400 characters in a body
            // of 1000 give 0.4. The halving is in whole numbers, so 75 becomes 37, and the text
            // about too much bold replaces advice set just above. The line breaks added by
            // linesText count towards the bold length.
            r.Value /= 2;
            r.RecKey = QStringLiteral("IDS_305");
            r.Recommendation = CheckText(r.RecKey);
        }
        break;
    }
    case 1827:
    case 1829: {
        int count = 0;
        r.Value = KeywordMatchPercent(AKeyword, linkParts(APage.Links, AID == 1827), count);
        r.Data = CheckText(QStringLiteral("IDS_168"),
                           {QString::number(count), AKeyword, QString::number(APage.Links->Count())});
        if (AHomePage && r.Value < 75)
            r.Recommend(QString::fromLatin1(AID == 1827 ? "IDS_166" : "IDS_170"), 1);
        break;
    }
    case 1815:
    case 1816: {
        const std::optional<QString> part = addressPart(APage.URL, AID == 1815);
        // An address that cannot be split sets Keep for the home page instead of a value. A
        // competitor is matched against an empty text, so that its comparison still gets a rating
        // with keyword and count.
        if (!part) {
            if (AHomePage)
                r.Keep = true;
            else
                r = keywordMatch(AKeyword, QString());
            break;
        }
        r = keywordMatch(AKeyword, *part);
        if (AHomePage && r.Value < 75)
            r.Recommend(QString::fromLatin1(AID == 1815 ? "IDS_213" : "IDS_212"), 1);
        break;
    }
    case 1833:
        r = keywordMatch(AKeyword, ExtractFirstSentence(APage.Body));
        if (AHomePage && r.Value < 75)
            r.Recommend(QStringLiteral("IDS_199"), 1);
        break;
    case 1840:
        if (APage.Comments->Count() == 0) {
            // Without comments the home page loses nothing, a competitor gains nothing.
            r.Value = AHomePage ? 100 : 0;
            r.Data = QString();
            break;
        }
        r = keywordMatch(AKeyword, linesText(APage.Comments));
        // The limit is 50 here, not 75 as for headings and links.
        if (AHomePage && r.Value < 50)
            r.Recommend(QStringLiteral("IDS_184"), 1);
        break;
    default:
        // An ID without a branch yields no value, just Keep.
        r.Keep = true;
        break;
    }
    return r;
}

} // namespace

// Each ID listed here has a branch in RateKeywordUsage or rateKeywordMatch. An ID added to the
// list alone would end in the default branch and get no value.
const QList<int> &KeywordCheckIDs()
{
    static const QList<int> ids = {1813, 1814, 1815, 1816, 1817, 1824, 1826, 1827, 1829,
                                   1831, 1832, 1833, 1840, 1856, 1857, 1858, 1863};
    return ids;
}

TRating RateBodyKeywordDensity(const QString &ABody, const QString &AKeyword)
{
    const int words = CountWords(ABody);
    const int kw = CountKeywordWords(ABody, AKeyword);
    const double density = words > 0 ? double(kw) * 100.0 / double(words) : 0.0;
    // At least two words are needed because log2(1) is 0 and would be the divisor. For 3 keyword
    // words among 256 the result is log2(4) / log2(256) = 2 / 8 = 0.25. It appears in the data
    // text and has no influence on the value.
    const float wdf = words >= 2 ? float(std::log2(float(kw + 1)) / std::log2(float(words))) : 0.0f;
    TRating r;
    // density x 15, truncated, in whole numbers so that 6 2/3 % gives exactly 100
    r.Value = words > 0 ? int(qint64(kw) * 1500 / words) : 0;
    r.Data = CheckText(QStringLiteral("IDS_0"), {AKeyword, vx::formatFloat(QStringLiteral("#0.00"), density)})
             + QLatin1Char(' ')
             + vx::formatMessage(QStringLiteral("WDF (Within-Document-Frequency): %s."), {FixedText(wdf)})
             + QLatin1Char(' ')
             + CheckText(QStringLiteral("IDS_28"), {QString::number(kw), QString::number(words)});
    // 4 keyword words in 100 give 60 and case 3; 5 in 100 give 75 and the confirming text. Because
    // the division truncates, 0 also covers a very rare keyword: 1 in 1600 words is 1500 / 1600,
    // thus 0.
    if (r.Value == 0)
        r.Recommend(QStringLiteral("IDS_298"), 1);
    else if (r.Value < 50)
        r.Recommend(QStringLiteral("IDS_7"), 2);
    else if (r.Value < 75)
        r.Recommend(QStringLiteral("IDS_8"), 3);
    else
        r.Recommend(QStringLiteral("IDS_9U"), 0);
    return r;
}

TRating RateTitleKeywordFrequency(const QString &ATitle, const TKeywordContext &AKeyword)
{
    TRating r;
    r.Value = 100;
    r.Data = QString();
    if (containsCI(ATitle, AKeyword.PrimaryKeyword)) {
        r.Data = CheckText(QStringLiteral("IDS_284"), {AKeyword.PrimaryKeyword});
    } else {
        r.Value = 0;
        // Without the whole phrase each word found earns an equal share in whole numbers: 2 of 3
        // words give 33 + 33 = 66, and all three give 99. With an empty word list the loop body
        // does not run, so there is no division by zero.
        const int n = int(AKeyword.AllKeywords.size());
        for (const QString &word : AKeyword.AllKeywords)
            if (containsCI(ATitle, word))
                r.Value += 100 / n;
        r.Data = CheckText(QStringLiteral("IDS_285"), {AKeyword.PrimaryKeyword});
    }
    if (r.Value < 75)
        r.Recommend(QStringLiteral("IDS_286"), 1);
    return r;
}

TRating RateTitleKeywordDensity(const QString &ATitle, const TKeywordContext &AKeyword, bool AHomePage)
{
    TRating r;
    r.Value = 100;
    r.Data = QString();
    const qsizetype length = ATitle.size();
    // An empty title is handled apart because its length is the divisor below. The explaining text
    // is set for the home page only.
    if (length == 0) {
        r.Value = 0;
        if (AHomePage)
            r.Data = CheckText(QStringLiteral("IDS_280"), {AKeyword.PrimaryKeyword});
    } else {
        // Adds up the lengths of the words found, each counted once however often the title
        // repeats it. Words of 5 and 3 characters in a title of 40 give 8 x 400 / 40 = 80, shown
        // as a density of 20 %; a quarter of the title gives 100.
        qint64 a = 0;
        for (const QString &word : AKeyword.AllKeywords)
            if (containsCI(ATitle, word))
                a += word.size();
        r.Value = int(vx::roundHalfEven(double(a) * 400.0 / double(length)));
        r.Data = CheckText(QStringLiteral("IDS_281"),
                           {AKeyword.PrimaryKeyword, FixedText(double(a) * 100.0 / double(length))});
    }
    if (r.Value < 75)
        r.Recommend(QStringLiteral("IDS_282"), 1);
    return r;
}

TRating RateTitleKeywordProminence(const QString &ATitle, const QString &AKeyword)
{
    TRating r;
    r.Value = 100;
    r.Data = QString();
    const QString keyword = NormalizeKeywordText(AKeyword);
    // An empty keyword is set to -1 by hand, since indexOf would find it at 0 and rate it as the
    // title's first word.
    const qsizetype p = keyword.isEmpty() ? -1 : NormalizeKeywordText(ATitle).indexOf(keyword);
    if (ATitle.isEmpty() || p < 0) {
        r.Value = 0;
        r.Data = CheckText(QStringLiteral("IDS_280"), {AKeyword});
    } else {
        // The word the keyword begins in: blanks and hyphens before it, 1-based.
        int a = 1;
        const QString head = ATitle.left(p + 1);
        for (const QChar c : head)
            if (c == QLatin1Char(' ') || c == QLatin1Char('-'))
                ++a;
        r.Data = CheckText(QStringLiteral("IDS_318"), {AKeyword, QString::number(a)});
        // Each word before the keyword costs 10 points. "shoes" in "Buy cheap shoes" has two
        // blanks before it, so a is 3 and the value 80; from the fifth word on, at 60, advice is
        // due, as it already is for the fourth at 70.
        r.Value = 110 - 10 * a;
    }
    if (r.Value < 75)
        r.Recommend(QStringLiteral("IDS_319"), 1);
    return r;
}

TRating RateMetaKeywordRepetition(const QString &AKeywords, const QString &AKeyword)
{
    TRating r;
    r.Value = 100;
    r.Data = QString();
    if (AKeywords.isEmpty()) {
        r.Value = 0;
        r.Data = CheckText(QStringLiteral("IDS_336"));
    } else {
        const int a = AKeyword.isEmpty() ? 0 : CountKeyword(AKeywords, AKeyword);
        r.Data = CheckText(QStringLiteral("IDS_337"), {AKeyword, QString::number(a)});
        // One mention is best: once gives 100, twice 75, three times 50, which brings the
        // recommendation. No mention gives 0.
        r.Value = a > 0 ? 125 - 25 * a : 0;
    }
    if (r.Value < 75)
        r.Recommend(QStringLiteral("IDS_338"), 1);
    return r;
}

TRating RateKeywordUsage(int AID, const TTop10Item &APage, const TKeywordContext &AKeyword, bool AHomePage)
{
    // Items 1856 and 1857 receive the whole context because they also look at the single words;
    // the others need just the phrase.
    switch (AID) {
    case 1813:
        return RateBodyKeywordDensity(APage.Body, AKeyword.PrimaryKeyword);
    case 1856:
        return RateTitleKeywordFrequency(APage.Title, AKeyword);
    case 1857:
        return RateTitleKeywordDensity(APage.Title, AKeyword, AHomePage);
    case 1858:
        return RateTitleKeywordProminence(APage.Title, AKeyword.PrimaryKeyword);
    case 1863:
        return RateMetaKeywordRepetition(APage.Keywords, AKeyword.PrimaryKeyword);
    default:
        return rateKeywordMatch(AID, APage, AKeyword.PrimaryKeyword, AHomePage);
    }
}

void CheckKeywordUsage(TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem)
{
    // The exception leaves before the item is touched, so its earlier rating and comparisons stay
    // as they were. Trimming serves this test alone; the formulas get the keyword as the project
    // holds it.
    const TZTProject *project = ARun.Project();
    // Without a keyword there is nothing to look for: no 0 % for it.
    if (project->PrimaryKeyword().trimmed().isEmpty())
        throw TCheckFailed(CheckText(QStringLiteral("IDS_46")));
    const TTop10Item &home = HomePage(ARun, true);
    TKeywordContext keyword;
    keyword.PrimaryKeyword = project->PrimaryKeyword();
    for (int i = 0; i < project->AllKeywords()->Count(); ++i)
        keyword.AllKeywords << project->AllKeywords()->Strings(i);

    ApplyRating(AItem, RateKeywordUsage(AItem->ID, home, keyword, true));
    // Old comparisons go before the new ones are added, otherwise a repeated run would append to
    // those of the previous one.
    ClearComparison(AItem);
    for (const TTop10Item *page : CompetitorPages(ARun))
        AddComparison(AItem, RateKeywordUsage(AItem->ID, *page, keyword, false));
}
