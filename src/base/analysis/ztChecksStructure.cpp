/*
 * Rates single aspects of a page, such as its title, headings or links, with one small formula for
 * each item ID. CheckPageStructure fetches the home page as far as StructureCheckNeed asks,
 * RatePageStructure picks the formula, and ApplyRating stores the result. For the items
 * StructureCheckCompares names, the same formulas then run on the competitor pages and are added
 * as comparisons. The rate functions keep no state and only read the page. A new item has to be
 * entered consistently in the ID list, the need switch and the rating switch.
 */
#include "analysis/ztChecksStructure.h"

#include "analysis/ztAnalysisRun.h"
#include "core/ztClasses.h"
#include "core/ztUtilsText.h"
#include "web/ztRankThread.h"

namespace {

// Counts every occurrence, not distinct characters: "a&&b" counts 2 for "&".
int countOf(const QString &AText, const QString &AChars)
{
    int n = 0;
    for (const QChar c : AText)
        n += AChars.contains(c);
    return n;
}

// Gives value and text without advice; the caller adds a recommendation where its rule calls for
// one.
TRating rated(int AValue, const QString &ADataKey, const QStringList &AArgs = {})
{
    TRating r;
    r.Value = AValue;
    r.Data = CheckText(ADataKey, AArgs);
    return r;
}

// Title and meta tags.

TRating rateTitle(const TTop10Item &P)
{
    // A title of nothing but white space counts as missing.
    if (!P.Title.trimmed().isEmpty())
        return rated(100, QStringLiteral("IDS_3b"));
    TRating r = rated(0, QStringLiteral("IDS_2a"));
    r.Recommend(QStringLiteral("IDS_85"), 1);
    return r;
}

TRating rateDescription(const TTop10Item &P)
{
    if (!P.Description.trimmed().isEmpty())
        return rated(100, QStringLiteral("IDS_3"));
    TRating r = rated(0, QStringLiteral("IDS_2"));
    r.Recommend(QStringLiteral("ST_16"), 1);
    return r;
}

TRating rateRobots(const TTop10Item &P)
{
    TRating r;
    r.Data = P.Robots;
    // Looks for the words anywhere in the tag without regard to case, so "noindex, follow" blocks
    // although it allows following. An empty tag rates 100.
    const bool blocks = P.Robots.contains(QLatin1String("NOINDEX"), Qt::CaseInsensitive)
                        || P.Robots.contains(QLatin1String("NONE"), Qt::CaseInsensitive)
                        || P.Robots.contains(QLatin1String("NOFOLLOW"), Qt::CaseInsensitive);
    r.Value = blocks ? 0 : 100;
    if (blocks)
        r.Recommend(QStringLiteral("IDS_186"), 1);
    return r;
}

TRating rateRefresh(const TTop10Item &P)
{
    bool ok = false;
    // The whole text has to be a number. An empty or otherwise unreadable value becomes -1, which
    // stands for no refresh.
    int v = P.Refresh.trimmed().toInt(&ok);
    if (!ok)
        v = -1;
    if (v == -1) {
        TRating r = rated(100, QStringLiteral("IDS_13"));
        // Even the full rating carries a recommendation text here, with 0 as its second argument.
        r.Recommend(QStringLiteral("IDS_179"), 0);
        return r;
    }
    TRating r = rated(0, QStringLiteral("IDS_15"), {QString::number(v)});
    // Below ten seconds the value is the number of seconds itself, so 5 gives 5. From ten on it is
    // doubled: 10 gives 20, and 50 or more gives 100.
    if (v >= 0 && v <= 9) {
        r.Value = v;
        r.Recommend(QStringLiteral("IDS_61"), 1);
    } else {
        // Doubling in 64 bits keeps a huge number from overflowing before the clamp, which also
        // lifts values below -1 to 0.
        r.Value = int(std::clamp<qint64>(2 * qint64(v), 0, 100));
        r.Recommend(QStringLiteral("IDS_73"), 2);
    }
    return r;
}

TRating rateDuplicatedTitle(const TTop10Item &P)
{
    // The field serves as both flag and finding: when it is not empty, its text becomes the item's
    // data.
    if (P.DuplicatedTitle.isEmpty())
        return rated(100, QStringLiteral("IDS_225"));
    TRating r;
    r.Value = 0;
    r.Data = P.DuplicatedTitle;
    r.Recommend(QStringLiteral("IDS_201"), 1);
    return r;
}

TRating rateDuplicatedMeta(const TTop10Item &P)
{
    if (P.DuplicatedMeta->Count() == 0)
        return rated(100, QStringLiteral("IDS_185"));
    TRating r;
    r.Value = 0;
    r.Data = P.DuplicatedMeta->Text().trimmed();
    r.Recommend(QStringLiteral("IDS_180"), 1);
    return r;
}

// Short titles earn two points a character, so 30 gives 60 and 44 gives 88. Long ones lose one
// point for each character above 68, so 100 gives 68 and 168 or more gives 0. Advice on the home
// page thus starts at 33 characters and fewer, or at 101 and more.
TRating rateTitleLength(const TTop10Item &P, bool AHomePage)
{
    const qsizetype n = P.Title.size();
    TRating r = n == 0 ? rated(0, QStringLiteral("IDS_381")) : rated(100, QStringLiteral("IDS_382"), {QString::number(n)});
    if (n > 0 && n < 45)
        r.Value = int(2 * n);
    else if (n > 68)
        r.Value = int(std::max<qint64>(168 - n, 0));
    // A title of 45 to 68 characters is best; the advice starts below 68.
    if (AHomePage && r.Value < 68)
        r.Recommend(QStringLiteral("IDS_383"), 1);
    return r;
}

TRating rateTitleCharacters(const TTop10Item &P, bool AHomePage)
{
    TRating r;
    if (P.Title.isEmpty()) {
        r = rated(0, QStringLiteral("IDS_381"));
    } else {
        // One such character already gives 80, which is under the limit of 85, so a single one
        // brings the advice on the home page.
        const int a = countOf(P.Title, QStringLiteral("#%&<>^\u00A7"));
        r = rated(100 - 20 * a, QStringLiteral("IDS_388"), {QString::number(a)});
    }
    if (AHomePage && r.Value < 85)
        r.Recommend(QStringLiteral("IDS_389"), 1);
    return r;
}

TRating rateDescriptionLength(const TTop10Item &P, bool AHomePage)
{
    const qsizetype n = P.Description.size();
    // Handled apart because it needs its own text; the formula below would also give 0 for it.
    if (n == 0) {
        TRating r = rated(0, QStringLiteral("IDS_330"));
        if (AHomePage)
            r.Recommend(QStringLiteral("IDS_333"), 1);
        return r;
    }
    TRating r = rated(100, QStringLiteral("IDS_331"), {QString::number(n)});
    // From 120 to 200 characters the value is 100. Outside, it falls with the relative distance
    // from 156: for 60 characters q is -96 / 216, about -0.44, which gives 80. Both 52 and 468
    // characters give exactly 75, so the advice starts just beyond them.
    if (n < 120 || n > 200) {
        const double q = double(n - 156) / double(n + 156);
        r.Value = int(100.0 * (1.0 - q * q));
    }
    if (AHomePage && r.Value < 75)
        r.Recommend(QStringLiteral("IDS_333"), 1);
    return r;
}

// Three to ten words give 100, one gives 40 and two give 80. Above ten the home page loses ten
// points a word, so 13 words give 70 and bring the advice. A competitor page loses only one, so
// the same 13 words give 97 there.
TRating rateMetaKeywords(const TTop10Item &P, bool AHomePage)
{
    TRating r;
    if (P.Keywords.isEmpty()) {
        r = rated(0, QStringLiteral("IDS_336"));
    } else {
        const int w = CountWords(P.Keywords);
        r = rated(100, QStringLiteral("IDS_343"), {QString::number(w)});
        if (w < 3)
            r.Value = 40 * w;
        else if (w > 10)
            r.Value = AHomePage ? 200 - 10 * w : 110 - w;
    }
    if (AHomePage && r.Value < 75)
        r.Recommend(QStringLiteral("IDS_344"), 1);
    return r;
}

// The value drops from 100 at 99 links to 75 at 100, then by one for each further link. The advice
// therefore starts at 101 links, with 74.
TRating rateLinkCount(const TTop10Item &P, bool AHomePage)
{
    const int n = P.Links->Count();
    TRating r = rated(n >= 100 ? 175 - n : 100, QStringLiteral("IDS_299"), {QString::number(n)});
    if (AHomePage && r.Value < 75)
        r.Recommend(QStringLiteral("IDS_300"), 1);
    return r;
}

// Headings.

TRating rateHeadings(const TTop10Item &P)
{
    if (P.h1 == 0 && P.h2 == 0 && P.h3 == 0) {
        TRating r = rated(0, QStringLiteral("IDS_40B"));
        r.Recommend(QStringLiteral("IDS_104"), 1);
        return r;
    }
    TRating r = rated(100, QStringLiteral("IDS_40"), {QString::number(P.h1), QString::number(P.h2), QString::number(P.h3)});
    // A missing h1 is tested first, so a page that lacks both h1 and h2 gets the h1 advice. A page
    // with h1 alone keeps 100, because only an h3 without an h2 counts as a gap.
    if (P.h1 == 0) {
        r = rated(50, QStringLiteral("IDS_40C"));
        r.Recommend(QStringLiteral("IDS_105"), 2);
    } else if (P.h2 == 0 && P.h3 > 0) {
        r = rated(50, QStringLiteral("IDS_40D"));
        r.Recommend(QStringLiteral("IDS_107"), 3);
    }
    return r;
}

TRating rateH1VersusTitle(const TTop10Item &P)
{
    // Without a title there is nothing to compare, so this case comes before the search for
    // headings.
    if (P.Title.trimmed().isEmpty()) {
        TRating r = rated(0, QStringLiteral("IDS_2a"));
        r.Recommend(QStringLiteral("IDS_85"), 1);
        return r;
    }
    if (P.H1s->Count() == 0) {
        TRating r = rated(0, QStringLiteral("IDS_266"));
        r.Recommend(QStringLiteral("IDS_105"), 2);
        return r;
    }
    TRating r = rated(100, QStringLiteral("IDS_278"));
    for (int i = 0; i < P.H1s->Count(); ++i) {
        // Only a heading equal to the whole title counts, apart from case. Each one costs 25, so
        // two equal headings give 50.
        if (P.H1s->Strings(i).compare(P.Title, Qt::CaseInsensitive) != 0)
            continue;
        r.Value -= 25;
        r.Data = CheckText(QStringLiteral("IDS_279"));
        r.Recommend(QStringLiteral("IDS_283"), 3);
    }
    return r;
}

TRating rateH1Length(const TTop10Item &P)
{
    if (P.H1s->Count() == 0) {
        TRating r = rated(0, QStringLiteral("IDS_266"));
        r.Recommend(QStringLiteral("IDS_105"), 1);
        return r;
    }
    // Only the first h1 is measured. Up to ten words give 100, 15 give 75, and 16 give 70 with
    // advice.
    const int w = CountWords(P.H1s->Strings(0));
    TRating r = rated(w > 9 ? 150 - 5 * w : 100, QStringLiteral("IDS_272"), {QString::number(w)});
    if (r.Value < 75)
        r.Recommend(QStringLiteral("IDS_274"), 2);
    return r;
}

// Page structure.

TRating rateFrames(const TTop10Item &P)
{
    if (P.FramesCount == 0)
        return rated(100, QStringLiteral("IDS_38a"));
    // Frames with a noframes part are worth 50, without one 0.
    if (!P.DocSource.contains(QLatin1String("<noframes>"))) {
        TRating r = rated(0, QStringLiteral("IDS_41a"));
        r.Recommend(QStringLiteral("IDS_38a"), 2);
        // Added after Recommend, so the advice holds both texts.
        r.Recommendation += QLatin1Char(' ') + CheckText(QStringLiteral("IDS_41"));
        return r;
    }
    TRating r = rated(50, QStringLiteral("IDS_40a"));
    r.Recommend(QStringLiteral("IDS_38a"), 1);
    return r;
}

TRating rateTextToGraphics(const TTop10Item &P)
{
    // Besides rating a page without images 100, this keeps the division below from dividing by
    // zero.
    if (P.ImagesArea == 0)
        return rated(100, QStringLiteral("IDS_61a"));
    // One character of text per 50 square pixels of images gives 100.
    const qint64 length = P.Body.size();
    // The factor 5000 is 100 percent times 50 pixels: 1000 characters beside 100000 square pixels
    // give 50. The 64-bit length keeps the product from overflowing.
    const qint64 value = length * 5000 / P.ImagesArea;
    TRating r;
    r.Value = int(std::clamp<qint64>(value, 0, 100));
    r.Data = CheckText(QString::fromLatin1(value > 74 ? "IDS_63a" : "IDS_62a")) + QLatin1Char(' ')
             + CheckText(QStringLiteral("IDS_362"), {QString::number(P.ImagesArea), QString::number(length)});
    if (value <= 74)
        r.Recommend(QStringLiteral("IDS_43b"), 1);
    return r;
}

// Each embedded block costs 5, so four give 80, and a single one already brings advice. ATotal
// appears only in the text for scripts.
TRating rateEmbedded(int ACount, int ATotal, bool AScripts)
{
    if (ACount == 0)
        return rated(100, QString::fromLatin1(AScripts ? "IDS_43a" : "IDS_35a"));
    TRating r = AScripts ? rated(100 - 5 * ACount, QStringLiteral("IDS_44a"), {QString::number(ACount), QString::number(ATotal)})
                         : rated(100 - 5 * ACount, QStringLiteral("IDS_313"), {QString::number(ACount)});
    r.Recommend(QString::fromLatin1(AScripts ? "IDS_44" : "IDS_29"), 1);
    return r;
}

TRating rateExternalFiles(int ACount, bool AScripts)
{
    TRating r = rated(100, QString::fromLatin1(AScripts ? "IDS_216" : "IDS_227"), {QString::number(ACount)});
    // Two files are free, but from the third on all of them count: three give 85, not 95.
    if (ACount > 2) {
        r.Value = 100 - 5 * ACount;
        r.Recommend(QString::fromLatin1(AScripts ? "IDS_219" : "IDS_229"), 1);
    }
    return r;
}

TRating rateSessionIDs(const TTop10Item &P)
{
    const int n = P.SessionIDCount;
    // A count of zero or below takes the clean result, so the formula never raises the value above
    // 100.
    if (n <= 0)
        return rated(100, QStringLiteral("IDS_21"));
    TRating r = rated(100 - 10 * n, QStringLiteral("IDS_22"), {QString::number(n)});
    r.Recommend(QStringLiteral("IDS_77"), 1);
    return r;
}

TRating rateURLCharacters(const QString &AProjectURL)
{
    // Each of these characters costs 10. A query such as "?a=1&b=2" holds four and gives 60; the
    // advice starts at three.
    const int n = countOf(AProjectURL, QStringLiteral("$%&=?"));
    TRating r = rated(100 - 10 * n, QStringLiteral("IDS_228"), {QString::number(n)});
    if (r.Value < 75)
        r.Recommend(QStringLiteral("IDS_202"), 1);
    return r;
}

// Uses the scale of the address check: two links give 80 without advice, three give 70 with it.
TRating rateNoFollow(const TTop10Item &P)
{
    const int n = P.NoFollowCount;
    TRating r = rated(100 - 10 * n, QStringLiteral("IDS_297"), {QString::number(n)});
    if (r.Value < 75)
        r.Recommend(QStringLiteral("IDS_301"), 1);
    return r;
}

TRating rateAltTexts(const TTop10Item &P)
{
    const int t = P.Alts->Count();
    if (t == 0)
        return rated(100, QStringLiteral("IDS_287"));
    int a = 0;
    for (int i = 0; i < t; ++i) {
        const QString line = P.Alts->Strings(i);
        // A line counts when something other than white space follows the first "] - ". A line
        // without that mark counts as an image without text.
        const qsizetype at = line.indexOf(QLatin1String("] - "));
        a += at >= 0 && !line.mid(at + 4).trimmed().isEmpty();
    }
    // A quarter of the images with a text gives 100.
    TRating r = rated(int(qint64(a) * 400 / t), QStringLiteral("IDS_290"), {QString::number(a), QString::number(t)});
    if (r.Value < 75)
        r.Recommend(QStringLiteral("IDS_295"), 1);
    return r;
}

TRating rateContentLength(const TTop10Item &P)
{
    const int w = CountWords(P.Body);
    // One point for every three words, rounded down: 224 words give 74 and bring the advice, 225
    // give 75, and 300 reach 100.
    TRating r = rated(w <= 300 ? w / 3 : 100, QStringLiteral("IDS_307"), {QString::number(w)});
    if (r.Value < 75)
        r.Recommend(QStringLiteral("IDS_308"), 1);
    return r;
}

} // namespace

// Names the same IDs as the cases of RatePageStructure; keep the two in step. The list is static,
// so the returned reference stays valid.
const QList<int> &StructureCheckIDs()
{
    static const QList<int> ids = {1793, 1794, 1795, 1796, 1798, 1799, 1800, 1801, 1808,
                                   1809, 1843, 1846, 1847, 1859, 1860, 1861, 1862, 1864,
                                   1865, 1872, 1873, 1874, 1875, 1876, 1877};
    return ids;
}

// An ID not named here falls to None, which makes CheckPageStructure use the page as it stands. A
// formula that needs the page's source or parsed fields must therefore have its ID in one of the
// two groups.
TPageNeed StructureCheckNeed(int AID)
{
    switch (AID) {
    case 1793: case 1795: case 1796: case 1798: case 1799: case 1800:
    case 1801: case 1808: case 1809: case 1846: case 1847: case 1876: case 1877:
        return TPageNeed::Source;
    case 1794: case 1859: case 1860: case 1861: case 1862: case 1864:
        return TPageNeed::Parsed;
    default:
        return TPageNeed::None;
    }
}

// These are the items whose formulas take AHomePage; the others make no difference between home
// and competitor pages.
bool StructureCheckCompares(int AID)
{
    return AID == 1859 || AID == 1860 || AID == 1861 || AID == 1862 || AID == 1864;
}

TRating RatePageStructure(int AID, const TTop10Item &APage, const QString &AProjectURL, bool AHomePage)
{
    switch (AID) {
    case 1793: return rateTitle(APage);
    case 1794: return rateDescription(APage);
    case 1795: return rateRefresh(APage);
    case 1796: return rateSessionIDs(APage);
    case 1798: return rateHeadings(APage);
    case 1799: return rateFrames(APage);
    case 1800: return rateRobots(APage);
    case 1801: return rateTextToGraphics(APage);
    case 1808: return rateEmbedded(APage.EmbeddedScripts, APage.ScriptsCount, true);
    // The total is passed as 0 because the text for style sheets does not show one.
    case 1809: return rateEmbedded(APage.EmbeddedCSSs, 0, false);
    case 1843: return rateURLCharacters(AProjectURL);
    case 1846: return rateDuplicatedTitle(APage);
    case 1847: return rateDuplicatedMeta(APage);
    case 1859: return rateTitleLength(APage, AHomePage);
    case 1860: return rateTitleCharacters(APage, AHomePage);
    case 1861: return rateDescriptionLength(APage, AHomePage);
    case 1862: return rateMetaKeywords(APage, AHomePage);
    case 1864: return rateLinkCount(APage, AHomePage);
    case 1865: return rateNoFollow(APage);
    case 1872: return rateH1VersusTitle(APage);
    case 1873: return rateH1Length(APage);
    case 1874: return rateAltTexts(APage);
    case 1875: return rateContentLength(APage);
    case 1876: return rateExternalFiles(APage.ExternalCSS, false);
    case 1877: return rateExternalFiles(APage.ExternalScripts, true);
    default: {
        // An unknown ID gets no value or text of its own, only the Keep mark.
        TRating r;
        r.Keep = true;
        return r;
    }
    }
}

void CheckPageStructure(TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem)
{
    const TPageNeed need = StructureCheckNeed(AItem->ID);
    const TTop10Item *home = nullptr;
    if (need == TPageNeed::None) {
        TZTProject *project = ARun.Project();
        // Takes the project's first page as it is, without asking for it to be read. HomePage is
        // called only when the list is empty.
        home = project && project->Top10Items()->Count() > 0 ? project->Top10Items()->Items(0) : nullptr;
        if (!home) // nothing was read at all
            home = &HomePage(ARun, false);
    } else {
        home = &HomePage(ARun, need == TPageNeed::Parsed);
    }
    ApplyRating(AItem, RatePageStructure(AItem->ID, *home, ARun.Project()->URL, true));
    if (!StructureCheckCompares(AItem->ID))
        return;
    // Cleared first, so that running the check again does not add to the comparisons of the last
    // run.
    ClearComparison(AItem);
    for (const TTop10Item *page : CompetitorPages(ARun))
        AddComparison(AItem, RatePageStructure(AItem->ID, *page, ARun.Project()->URL, false));
}
