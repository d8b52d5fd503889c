// The home-page keyword checks: each formula on small pages, with the cases
// the users meet (keyword density around the 6 2/3 % line, a title whose
// keyword is the second word, too much bold text, pages without comments).
#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztChecksKeywords.h"
#include "core/ztUtilsText.h"
#include "web/ztRankThread.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds the context the formulas take: the whole phrase and its single words. "cheap flights"
// gives two words; an empty keyword gives an empty list, because empty parts are skipped.
TKeywordContext keyword(const QString &AKeyword)
{
    TKeywordContext k;
    k.PrimaryKeyword = AKeyword;
    k.AllKeywords = AKeyword.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return k;
}

// Repeats a word with single blanks between. A count of 0 gives an empty string.
QString words(int ACount, const QString &AWord)
{
    QStringList list;
    for (int i = 0; i < ACount; ++i)
        list << AWord;
    return list.join(QLatin1Char(' '));
}

// Puts a rating into the message of a failed test. A rating without a data text means that the
// item keeps its old one, which is shown as <kept>.
std::string text(const TRating &r)
{
    return (r.Data.value_or(QStringLiteral("<kept>")) + QStringLiteral(" | ") + r.RecKey).toStdString();
}

} // namespace

TEST(KeywordChecks, BodyDensityAroundTheLineOf100)
{
    struct Case
    {
        // The value is the raw result of the formula and may exceed 100.
        int hits, value;
        const char *density;
        const char *recKey;
        int recCase;
    };
    // The value is 15 times the density in per cent: 20 of 300 words are 6.67 %, which gives 100,
    // and 9 words are 3.00 %, which gives 45. So each hit is worth 5 points here. The
    // recommendation changes between 9 and 10 hits although the values are close.
    const Case cases[] = {
        {21, 105, "7.00", "IDS_9U", 0}, // the item clamps it to 100
        {20, 100, "6.67", "IDS_9U", 0},
        {10, 50, "3.33", "IDS_8", 3},
        {9, 45, "3.00", "IDS_7", 2},
        {0, 0, "0.00", "IDS_298", 1},
    };
    for (const Case &c : cases) {
        // With 0 hits the first part is empty and the body begins with a blank, which must not
        // count as a word.
        const QString body = words(c.hits, QStringLiteral("coffee")) + QLatin1Char(' ')
                             + words(300 - c.hits, QStringLiteral("tea"));
        // All densities in the table are worked out for 300 words, so another count would make the
        // rest meaningless.
        ASSERT_EQ(CountWords(body), 300);
        const TRating r = RateBodyKeywordDensity(body, QStringLiteral("coffee"));
        EXPECT_EQ(r.Value, c.value) << c.hits;
        EXPECT_EQ(r.RecKey, QLatin1String(c.recKey)) << c.hits;
        EXPECT_EQ(r.RecCase, c.recCase) << c.hits;
        // Only the beginning and the end of the text are compared here; the frequency figure has a
        // test of its own below.
        EXPECT_TRUE(r.Data->startsWith(QStringLiteral("Keyword \"coffee\" density is %1 %.").arg(QLatin1String(c.density))))
            << text(r);
        EXPECT_TRUE(r.Data->endsWith(QStringLiteral("%1 keywords of total 300 words.").arg(c.hits))) << text(r);
    }
}

// The frequency is log2(hits + 1) / log2(words). For a single word the divisor is log2(1) = 0, so
// that case must give 0.00 without dividing.
TEST(KeywordChecks, WithinDocumentFrequency)
{
    // One word gives no frequency at all.
    EXPECT_TRUE(RateBodyKeywordDensity(QStringLiteral("coffee"), QStringLiteral("coffee"))
                    .Data->contains(QStringLiteral("WDF (Within-Document-Frequency): 0.00.")));
    // log2(2 + 1) / log2(4) = 0.79
    EXPECT_TRUE(RateBodyKeywordDensity(QStringLiteral("coffee tea coffee milk"), QStringLiteral("coffee"))
                    .Data->contains(QStringLiteral("WDF (Within-Document-Frequency): 0.79.")));
}

TEST(KeywordChecks, TitleWithTheKeywordAsSecondWord)
{
    const QString title = QStringLiteral("Best Cheap Flights");
    const TKeywordContext k = keyword(QStringLiteral("cheap flights"));

    const TRating prominence = RateTitleKeywordProminence(title, k.PrimaryKeyword);
    // The second place costs 10 points; the third place in the table of the next test costs 20.
    EXPECT_EQ(prominence.Value, 90);
    EXPECT_EQ(*prominence.Data, QStringLiteral("Keyword \"cheap flights\" position in the Title is 2."));
    // No key means that there is nothing to recommend anew.
    EXPECT_TRUE(prominence.RecKey.isEmpty());

    // 5 + 7 of 18 characters: 267, which the item clamps to 100.
    const TRating density = RateTitleKeywordDensity(title, k, true);
    // The share of characters is multiplied by 4: 12 / 18 = 66.67 %, and 66.67 * 4 = 266.7,
    // rounded to 267. The formula does not clamp this itself.
    EXPECT_EQ(density.Value, 267);
    EXPECT_EQ(*density.Data, QStringLiteral("Keyword \"cheap flights\" density in the Title is 66.67 %"));

    const TRating frequency = RateTitleKeywordFrequency(title, k);
    // The whole phrase is found regardless of case, which gives the full 100.
    EXPECT_EQ(frequency.Value, 100);
    EXPECT_EQ(*frequency.Data, QStringLiteral("Title contains the primary keyword \"cheap flights\"."));
}

TEST(KeywordChecks, TitleRulesWithoutTheWholeKeyword)
{
    struct Case
    {
        const char *title;
        int frequency, prominence;
    };
    // Frequency gives credit for single words, prominence only for the whole phrase: "Cheap
    // Hotels" has 50 for one and 0 for the other. In the last row two separators come before the
    // phrase, so it stands third: 100 - 20 = 80.
    const Case cases[] = {
        {"Cheap Hotels", 50, 0},          // one word of two: 100 div 2
        {"", 0, 0},                       // no title
        // Found at the 9th character of the normalised title; the blank and the
        // hyphen among the first 9 characters of the title as written count.
        {"Flights - Cheap Flights", 100, 80},
    };
    const TKeywordContext k = keyword(QStringLiteral("cheap flights"));
    for (const Case &c : cases) {
        const QString title = QString::fromUtf8(c.title);
        const TRating f = RateTitleKeywordFrequency(title, k);
        EXPECT_EQ(f.Value, c.frequency) << c.title;
        // A recommendation goes with every value below 75: the titles rated 50 and 0 have one, the
        // title rated 100 has none.
        EXPECT_EQ(f.RecKey.isEmpty(), c.frequency >= 75) << c.title;
        EXPECT_EQ(RateTitleKeywordProminence(title, k.PrimaryKeyword).Value, c.prominence) << c.title;
    }
    // A competitor without a title: 0 and no text.
    const TRating competitor = RateTitleKeywordDensity(QString(), k, false);
    EXPECT_EQ(competitor.Value, 0);
    // The text is present but empty, which clears the item's text. A rating without any text would
    // leave the old one standing.
    EXPECT_TRUE(competitor.Data->isEmpty());
    // An empty primary keyword is never "contained".
    EXPECT_EQ(RateTitleKeywordFrequency(QStringLiteral("Anything"), keyword(QString())).Value, 0);
}

TEST(KeywordChecks, RepetitionInMetaKeywords)
{
    struct Case
    {
        const char *keywords;
        int value;
    };
    // The first occurrence gives 100 and each further one takes 25 away: two give 75, three give
    // 50. Without the keyword the value is 0, the same as for an empty tag.
    const Case cases[] = {
        {"keyword, other", 100}, {"keyword, keyword, other", 75}, {"keyword, keyword, keyword", 50},
        {"other, words", 0},     {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RateMetaKeywordRepetition(QString::fromUtf8(c.keywords), QStringLiteral("keyword")).Value, c.value)
            << c.keywords;
    // An empty tag shares its value with a missing keyword, so only the text tells the two apart.
    EXPECT_EQ(*RateMetaKeywordRepetition(QString(), QStringLiteral("keyword")).Data,
              QStringLiteral("Meta tag \"keywords\" is empty."));
}

TEST(KeywordChecks, KeywordMatchFamilyOnHomeAndCompetitorPages)
{
    struct Case
    {
        const char *name;
        int id;
        // Fills in the parts of the page the row is about; the rest stays as a new page has it.
        std::function<void(TTop10Item &)> page;
        // True rates the user's own home page, false a competitor's page.
        bool home;
        int value;
        const char *recKey; // "" : the recommendation stays
        int recCase;
    };
    // "Fresh beans" holds one of the two words and rates 50. Missing bold text or comments count
    // as 100 on the home page but 0 on a competitor's, while a missing h1 rates 0 on the home
    // page. The domain coffee-beans matches in full, so a hyphen separates words. For the local
    // file the folder beans does not count: only coffee is found in the file name, hence 50.
    const Case cases[] = {
        {"description with the keyword", 1831, [](TTop10Item &p) { p.Description = QStringLiteral("Fresh coffee beans"); },
         true, 100, "IDS_38", 0},
        {"description with half the keyword", 1831,
         [](TTop10Item &p) { p.Description = QStringLiteral("Fresh beans"); }, true, 50, "IDS_103", 2},
        {"description without it", 1831, [](TTop10Item &p) { p.Description = QStringLiteral("Tea"); }, true, 0,
         "IDS_70", 1},
        {"competitor description", 1831, [](TTop10Item &p) { p.Description = QStringLiteral("Tea"); }, false, 0, "", 0},
        {"no h1", 1814, [](TTop10Item &) {}, true, 0, "IDS_105", 2},
        {"h1 with the keyword", 1814, [](TTop10Item &p) { p.H1s->Add(QStringLiteral("Coffee beans")); }, true, 100,
         "", 0},
        {"no other headings", 1817, [](TTop10Item &) {}, true, 0, "IDS_12", 2},
        {"no bold text", 1826, [](TTop10Item &) {}, true, 100, "IDS_183", 0},
        {"competitor without bold text", 1826, [](TTop10Item &) {}, false, 0, "", 0},
        {"no comments", 1840, [](TTop10Item &) {}, true, 100, "", 0},
        {"competitor without comments", 1840, [](TTop10Item &) {}, false, 0, "", 0},
        {"comment without the keyword", 1840, [](TTop10Item &p) { p.Comments->Add(QStringLiteral("menu")); }, true, 0,
         "IDS_184", 1},
        {"anchors", 1827,
         [](TTop10Item &p) {
             // Links are stored as "[target] - text". Check 1827 reads the text after the bracket
             // and 1829 the target inside it, so the same link rates 100 for one and 0 for the
             // other. One matching link out of two is enough for 100.
             p.Links->Add(QStringLiteral("[/tea.html] - coffee beans"));
             p.Links->Add(QStringLiteral("[/x.html] - more"));
         },
         true, 100, "", 0},
        {"link targets", 1829, [](TTop10Item &p) { p.Links->Add(QStringLiteral("[/tea.html] - coffee beans")); },
         true, 0, "IDS_170", 1},
        {"domain", 1815, [](TTop10Item &p) { p.URL = QStringLiteral("https://coffee-beans.example/"); }, true, 100, "",
         0},
        {"document name", 1816, [](TTop10Item &p) { p.URL = QStringLiteral("https://example.com/tea.html"); }, true,
         0, "IDS_212", 1},
        {"local document name: the file name only", 1816,
         [](TTop10Item &p) { p.URL = QStringLiteral("file:///srv/beans/coffee.html"); }, true, 50, "IDS_212", 1},
        {"first sentence", 1833,
         [](TTop10Item &p) { p.Body = QStringLiteral("We sell tea. Coffee beans too."); }, true, 0, "IDS_199", 1},
    };
    const TKeywordContext k = keyword(QStringLiteral("coffee beans"));
    for (const Case &c : cases) {
        // A new page for every row, so that nothing filled in by an earlier row is rated again.
        TTop10Item page;
        c.page(page);
        const TRating r = RateKeywordUsage(c.id, page, k, c.home);
        EXPECT_EQ(r.Value, c.value) << c.name << ": " << text(r);
        EXPECT_EQ(r.RecKey, QLatin1String(c.recKey)) << c.name;
        EXPECT_EQ(r.RecCase, c.recCase) << c.name;
    }
}

TEST(KeywordChecks, KeywordMatchDataTexts)
{
    TTop10Item page;
    page.Alts->Add(QStringLiteral("[a.png] - coffee"));
    // An empty description still counts as an attribute, which is why the text below says 1 of 2.
    page.Alts->Add(QStringLiteral("[b.png] - "));
    // The keyword stands in the target only: check 1829 counts one hit, check 1827 none.
    page.Links->Add(QStringLiteral("[/coffee] - beans"));
    const TKeywordContext k = keyword(QStringLiteral("coffee"));
    EXPECT_EQ(*RateKeywordUsage(1824, page, k, true).Data,
              QStringLiteral("1 keyword \"coffee\" occurences found in 2 img \"alt\" attributes (description of images)."));
    EXPECT_EQ(*RateKeywordUsage(1829, page, k, true).Data,
              QStringLiteral("1 keyword \"coffee\" occurences found in 1 links"));
    EXPECT_EQ(*RateKeywordUsage(1827, page, k, true).Data,
              QStringLiteral("0 keyword \"coffee\" occurences found in 1 links"));
    EXPECT_EQ(*RateKeywordUsage(1814, page, k, true).Data,
              QStringLiteral("The keyword \"coffee\" or its components were 0 times found."));
    // No bold text: the item keeps the data text it had.
    EXPECT_FALSE(RateKeywordUsage(1826, page, k, true).Data.has_value());
    // An address that cannot be split leaves the item as it was.
    page.URL = QStringLiteral("not an address");
    EXPECT_TRUE(RateKeywordUsage(1815, page, k, true).Keep);
}

TEST(KeywordChecks, TooMuchBoldTextHalvesTheValue)
{
    TTop10Item page;
    // 38 characters and a line break: 40 of 100 characters of body text.
    page.Bolds->Add(QStringLiteral("Coffee roasted fresh every single day!"));
    page.Body = QString(100, QLatin1Char('x'));
    // The share of bold text depends on this length, so a different line break would shift the
    // case under test.
    ASSERT_EQ(page.Bolds->Text().size(), 40);
    const TRating r = RateKeywordUsage(1826, page, keyword(QStringLiteral("coffee")), true);
    // The keyword is found in the bold text, which is worth 100, and the share of 40 % halves that
    // to 50. The test does not show where the limit for the share lies.
    EXPECT_EQ(r.Value, 50);
    EXPECT_EQ(r.RecKey, QStringLiteral("IDS_305"));
    // A competitor page is not judged by its bold share.
    EXPECT_EQ(RateKeywordUsage(1826, page, keyword(QStringLiteral("coffee")), false).Value, 100);
}

// Blanks at the front are dropped and the closing mark is kept. The sentence may end in a full
// stop or a question mark.
TEST(KeywordChecks, FirstSentence)
{
    EXPECT_EQ(ExtractFirstSentence(QStringLiteral("  Hello world. More!")), QStringLiteral("Hello world."));
    EXPECT_EQ(ExtractFirstSentence(QStringLiteral("Really? Yes.")), QStringLiteral("Really?"));
    // Without a closing mark the result is empty, not the whole text.
    EXPECT_EQ(ExtractFirstSentence(QStringLiteral("no end at all")), QString());
}
