/*
 * Checks how a page's SEO factors, 38 of them and each known by its ID, are marked and kept in a
 * tree of items. The factor tests take goodPage(), change a few fields and run AnalyzeSeoItem,
 * which puts a mark from 0 to 100, a data text and a recommendation into the item. The tree tests
 * call InitializeSeoChecks first, as it builds or repairs the tree that the page analysis fills.
 * RateSeoFactors makes the same marks without a tree, and ApplySeoFactorRatings copies them onto
 * one. Items keep their state between runs, so several tests start from stale values.
 */
#include "pagetools/ztSeoFactors.h"

#include "core/ztClasses.h"
#include "core/ztProjectTypes.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

namespace {

// Expected wherever a case leaves its recommendation null. It does not imply full marks: a title
// of 100 characters has 68 and still gets this text.
const QString NoChanges = QStringLiteral("No changes required.");
// Expected from factors that search for the keyword when it is empty or blank; the mark is then 0.
// The title factors 0x740 and 0x741 answer an empty keyword with their own advice instead. The
// texts are char arrays because the case table holds plain pointers.
constexpr char NoKeywords[] = "No keywords defined. Analysis is not available.";
// For frames with a noframes tag, which still earn 50. Without the tag the mark is 0, and the
// longer text below also asks for a description.
constexpr char AvoidFrames[] =
    "Avoid frames: search engines may index the frames' pages on their own or not at all, and visitors arriving "
    "there miss the rest of the page.";
constexpr char AvoidFramesOrDescribe[] =
    "Avoid frames: search engines may index the frames' pages on their own or not at all, and visitors arriving "
    "there miss the rest of the page. If this is currently not possible, provide a page description for browsers "
    "without frames support.";

// The advice texts several rules or cases share.
constexpr char TitleKeywordAdvice[] =
    "Make sure that the primary keyword appears in the title tag of your site. The title tag is very important "
    "for search engines.";
// The share is counted in characters, without the keyword's inner blank: "cheap flights" has 12
// letters and "Cheap Flights Online" 20 characters, so 12 / 20 = 60 %. An empty title has no
// length to divide by and gives 0.
constexpr char TitleDensityAdvice[] =
    "Make sure that about 5% to 65% of the title tag consists of the primary keyword. Consider to add or remove "
    "the primary keyword accordingly.";
constexpr char TitleProminenceAdvice[] =
    "Make sure that the primary keyword can be found in a prominent position at the beginning of the title tag.";
// Mark and advice have different bounds. From 45 to 68 characters the mark is 100, then it falls
// by one per character: 100 characters give 100 - 32 = 68, still without advice, and 101 give 67
// with it.
constexpr char TitleLengthAdvice[] =
    "Make sure that the page title contains 45 to 68 characters. In this way, you prevent search engines from "
    "considering the title length as spam and also optimize the representation in the search results.";
constexpr char TitleCharactersAdvice[] =
    "Avoid using special characters such as \"&\", \">\", \"<\" in the title tag.";
// The host does not count: "cheap-flights.example.com/about.html" scores 0. For a web address the
// folders count as well as the file name, for a file address the file name alone, so a local
// folder's name earns nothing.
constexpr char DocumentNameAdvice[] =
    "Using the keywords in the full document path might also be important. For example, a web page may have a "
    "name like \"keyword.html\" or be located inside a subdirectory /keyword/.";
// The blank at the end belongs to the text, as recommendations are compared exactly. The curly
// quotes need a compiler that stores narrow literals as UTF-8. Both ends of the range, 120 and
// 200, have 100 points; 119 has 98 and 300 has 90, each with this advice.
constexpr char DescriptionLengthAdvice[] =
    "Make sure that the meta tag \u201CDescription\u201D is between 120 and 200 characters long to avoid that it "
    "is seen as spam by search engines. ";
// The advice comes later than the loss of points: 2 words have 80 and 11 words 99, both without
// it. One-letter words are not counted, so "a, b" has 0 words and gets the advice.
constexpr char MetaWordCountAdvice[] =
    "Check that you are using between 3 and 10 words in the meta tag \"keywords\", which are relevant in regard "
    "to the website content.";
// One use of the keyword has 100 points, two have 75 and three have 50. Two pass without advice,
// while no use at all gets 0 and this same text.
constexpr char MetaRepetitionAdvice[] =
    "Make sure that you do not repeat the same keyword in the meta tag \"keywords\".";
// Four factors share this: keywords in the h1, the use of h1 to h3, h1 against title, and the
// length of the h1.
constexpr char NoH1Advice[] = "Insert at least one main heading (<h1> tag) into the document.";
// This also comes with full marks: a page without bold text has 100 points and is still advised to
// use some.
constexpr char BoldAdvice[] = "Consider emphasizing the specified keywords with bold font in the page text.";
// For a text without the keyword; a low density has a shorter advice. Two keyword words among 30
// give 6.67 % and 100 points, among 60 they give 3.33 % and 50. The WDF of 0.32 fits log2(2 + 1) /
// log2(30) = 1.585 / 4.907.
constexpr char BodyKeywordAdvice[] =
    "It is highly recommended to increase usage of the keywords in the document text.";
// A sentence needs an end mark: "Cheap flights" without one has no first sentence and finds the
// keyword 0 times, just like a text that names it after "Welcome!".
constexpr char FirstSentenceAdvice[] =
    "Try to increase using of the specified keywords in the first sentence of the web page.";
constexpr char ScriptsAdvice[] =
    "Try to move the script code into external script files in order to make the HTML code of the page more "
    "readable.";
// Each address with a session ID costs ten points, down to 0: three leave 70, eleven would be
// below zero and give 0.
constexpr char SessionIDAdvice[] = "Avoid using URLs with session IDs in the HTML code of your web page.";
// "NOINDEX", "none" and "nofollow" each bring the mark to 0, in capitals or not. There is no
// middle mark for a page that may be indexed but not followed.
constexpr char RobotsAdvice[] =
    "It is highly recommended to set the value \"INDEX,FOLLOW\" of the meta tag \"robots\".";
// Counted like the session IDs: ten points for each link, with 0 as the floor.
constexpr char NoFollowAdvice[] =
    "Check whether all the internal links on the page really requires the NOFOLLOW attribute";
// Title and h1 are compared without regard to case and outer blanks, so "cheap flights ONLINE "
// repeats the title. One such h1 gives 75 and two give 50; a different h1 between them changes
// nothing.
constexpr char H1TitleAdvice[] =
    "Modify content of the title and/or h1 tag in order to make them at least slightly different.";

// Words are joined by single blanks with none at the ends, so the text has exactly ACount words. A
// count of 0 gives an empty string.
QString repeatWords(int ACount, const QString &AWord = QStringLiteral("word"))
{
    QStringList words;
    for (int i = 0; i < ACount; ++i)
        words << AWord;
    return words.join(QLatin1Char(' '));
}

// One unbroken word of exactly ACount characters, for the rules that measure length.
QString chars(int ACount)
{
    return QString(ACount, QLatin1Char('x'));
}

// Built in the form the page data uses for links, "[target] - text". The target and text factors
// read different halves of it, so the separator has to stay as it is. The number keeps the
// addresses distinct.
QStringList links(int ACount)
{
    QStringList list;
    for (int i = 0; i < ACount; ++i)
        list << QStringLiteral("[/page%1.html] - Page %1").arg(i);
    return list;
}

// A fetched page that is well optimised for "cheap flights".
TSeoPageData goodPage()
{
    TSeoPageData page;
    // A name here stands for a fetched page. Factors that read the page's content fail when it is
    // empty, even though the fields below are filled.
    page.CachedFile = QStringLiteral("/cache/0000abcd.html");
    // Both keyword words stand in the document name, which is why that factor reports 2 finds and
    // not 1.
    page.Loc = QStringLiteral("http://example.com/cheap-flights.html");
    page.PrimaryKeyword = QStringLiteral("cheap flights");
    // With 20 characters this title is too short for full marks, so even the good page has 40
    // points for title length.
    page.Title = QStringLiteral("Cheap Flights Online");
    page.Description = QStringLiteral("Cheap flights ") + chars(142); // 156 characters
    page.Keywords = QStringLiteral("cheap flights, airline tickets, travel");
    page.H1s = {QStringLiteral("Cheap flights to Rome")};
    // The heading level is part of the text. The texts and the H1 to H6 counters are separate
    // fields, so a case that changes one has to change the other where a factor reads both.
    page.HNs = {QStringLiteral("[H2] - Cheap flights this week")};
    page.H1 = 1;
    page.H2 = 1;
    // The full stop ends the first sentence with the keyword inside it. The sentence's 4 words and
    // the 400 added ones put the text above the 300 that give full marks for content length.
    page.Body = QStringLiteral("Cheap flights for everyone. ") + repeatWords(400);
    page.Links = {QStringLiteral("[/cheap-flights/rome.html] - Cheap flights to Rome")};
    return page;
}

struct FactorCase
{
    const char *Name;
    int ID;
    // Changes the page before the analysis; an empty function leaves the good page as it is.
    std::function<void(TSeoPageData &)> Setup;
    // The expected mark. It also decides the expected status, since marks above 74 count as
    // optimized.
    int Value;
    const char *Data;           // nullptr: not checked; "": empty; else a part of it
    const char *Recommendation; // nullptr: no changes required
};

} // namespace

// Runs each case on its own page and item, so their order does not matter and a new case can go
// anywhere. The final count makes sure that no factor is left without a case.
TEST(SeoFactors, EveryRuleAtItsBoundaries)
{
    // To read a row: data is looked for as a part of the text, but the recommendation has to match
    // as a whole. "title of 100 characters" expects 68 points, "100 characters" somewhere in the
    // data and, with null as its last field, NoChanges as the recommendation. A rule's bounds are
    // shown by neighbours, such as 119 and 120 characters or 99 and 100 links.
    const std::vector<FactorCase> cases = {
        // Title of HTML document
        {"title present", 0x701, {}, 100, "The tag \"Title\" exists.", nullptr},
        {"title of blanks", 0x701, [](TSeoPageData &p) { p.Title = QStringLiteral("   "); }, 0,
         "The tag \"Title\" is empty or does not exist.", "Insert a correct title into your page."},
        // Keyword frequency in title
        {"whole keyword in title", 0x740, {}, 100, "Title contains the primary keyword \"cheap flights\".", nullptr},
        {"one of two keyword words in title", 0x740,
         [](TSeoPageData &p) { p.PrimaryKeyword = QStringLiteral("cheap hotels"); }, 50,
         "Title does not contain the whole primary keyword \"cheap hotels\".",
         TitleKeywordAdvice},
        {"empty keyword is not in the title", 0x740, [](TSeoPageData &p) { p.PrimaryKeyword.clear(); }, 0,
         "does not contain the whole", TitleKeywordAdvice},
        // Keyword density in title
        {"keyword fills 60 % of the title", 0x741, {}, 100, "Keyword \"cheap flights\" density in the Title is 60.00 %",
         nullptr},
        {"keyword fills 12.5 % of the title", 0x741,
         [](TSeoPageData &p) {
             // Five letters of 40 characters are 12.5 %, which earns 50 points and the advice.
             p.PrimaryKeyword = QStringLiteral("cheap");
             p.Title = QStringLiteral("Cheap tickets and more for you, now") + chars(5); // 40 characters
         },
         50, "density in the Title is 12.50 %",
         TitleDensityAdvice},
        {"no keywords give no density", 0x741, [](TSeoPageData &p) { p.PrimaryKeyword.clear(); }, 0,
         "density in the Title is 0.00 %", TitleDensityAdvice},
        {"empty title has no density", 0x741, [](TSeoPageData &p) { p.Title.clear(); }, 0,
         "Title does not contain the primary keyword \"cheap flights\"",
         TitleDensityAdvice},
        // Keyword prominence in title
        {"keyword first in title", 0x742, {}, 100, "Keyword \"cheap flights\" position in the Title is 1.", nullptr},
        {"keyword second word", 0x742, [](TSeoPageData &p) { p.PrimaryKeyword = QStringLiteral("flights online"); },
         90, "position in the Title is 2.", nullptr},
        {"hyphens count as word breaks", 0x742,
         [](TSeoPageData &p) {
             // Split at the hyphen, the title has the words Book, Your, Cheap and Flights, so the
             // keyword is at position 4. Each place behind the first costs ten points: 100 at 1,
             // 90 at 2 and 70 at 4. Taken as one word, "Cheap-Flights" would hide the keyword.
             p.PrimaryKeyword = QStringLiteral("flights");
             p.Title = QStringLiteral("Book Your Cheap-Flights");
         },
         70, "position in the Title is 4.",
         TitleProminenceAdvice},
        {"keyword missing from title", 0x742, [](TSeoPageData &p) { p.PrimaryKeyword = QStringLiteral("hotels"); },
         0, "Title does not contain the primary keyword \"hotels\"",
         TitleProminenceAdvice},
        // Title length
        {"title of 20 characters", 0x743, {}, 40, "Title is 20 characters long.",
         TitleLengthAdvice},
        {"title of 45 characters", 0x743, [](TSeoPageData &p) { p.Title = chars(45); }, 100, "45 characters", nullptr},
        {"title of 68 characters", 0x743, [](TSeoPageData &p) { p.Title = chars(68); }, 100, "68 characters", nullptr},
        {"title of 100 characters keeps its advice back", 0x743, [](TSeoPageData &p) { p.Title = chars(100); }, 68,
         "100 characters", nullptr},
        {"title of 101 characters", 0x743, [](TSeoPageData &p) { p.Title = chars(101); }, 67, "101 characters",
         TitleLengthAdvice},
        {"empty title has no length", 0x743, [](TSeoPageData &p) { p.Title.clear(); }, 0, "Title is empty.",
         TitleLengthAdvice},
        // Special characters in title
        {"no special characters", 0x744, {}, 100, "0 special characters in the Title found.", nullptr},
        {"one ampersand", 0x744, [](TSeoPageData &p) { p.Title = QStringLiteral("Cheap & Cheerful"); }, 80,
         "1 special characters",
         TitleCharactersAdvice},
        {"section sign and brackets", 0x744, [](TSeoPageData &p) { p.Title = QStringLiteral("<\u00A7> #1"); }, 20,
         "4 special characters", TitleCharactersAdvice},
        {"empty title has no characters", 0x744, [](TSeoPageData &p) { p.Title.clear(); }, 0, "Title is empty.",
         TitleCharactersAdvice},
        // Usage of keywords in document name
        {"keyword in the document name", 0x718, {}, 100,
         "The keyword \"cheap flights or its components were 2 times found.", nullptr},
        {"keyword in a folder of the path", 0x718,
         [](TSeoPageData &p) { p.Loc = QStringLiteral("http://example.com/cheap/flights/"); }, 100, nullptr, nullptr},
        {"keyword nowhere in the path", 0x718,
         [](TSeoPageData &p) { p.Loc = QStringLiteral("http://cheap-flights.example.com/about.html"); }, 0,
         "were 0 times found.",
         DocumentNameAdvice},
        {"file address counts its file name only", 0x718,
         [](TSeoPageData &p) { p.Loc = QStringLiteral("file:///home/site/cheap-flights/index.html"); }, 0, nullptr,
         DocumentNameAdvice},
        {"no keywords for the document name", 0x718, [](TSeoPageData &p) { p.PrimaryKeyword = QStringLiteral(" "); },
         0, "were 0 times found.", NoKeywords},
        {"address that cannot be split", 0x718, [](TSeoPageData &p) { p.Loc = QStringLiteral("cheap flights"); }, 100,
         "", nullptr},
        // Usage of keywords in link URLs
        {"keyword at the end of a link path", 0x725,
         [](TSeoPageData &p) { p.Links = {QStringLiteral("[/travel/cheap-flights] - Offers")}; }, 100,
         "were 2 times found.", nullptr},
        {"keyword only in the link text", 0x725,
         [](TSeoPageData &p) { p.Links = {QStringLiteral("[/offers.html] - cheap flights")}; }, 0, nullptr,
         "It is recommended to use more links with document names containing the specified keywords."},
        {"no links", 0x725, [](TSeoPageData &p) { p.Links.clear(); }, 100, "", nullptr},
        {"links without keywords", 0x725, [](TSeoPageData &p) { p.PrimaryKeyword.clear(); }, 0, nullptr,
         NoKeywords},
        // Meta tag "Description"
        {"description present", 0x702, {}, 100, "Meta Tag Description exists.", nullptr},
        {"description of blanks", 0x702, [](TSeoPageData &p) { p.Description = QStringLiteral(" \t"); }, 0,
         "THe Description meta tag is empty or does not exist.",
         "You should not create websites without a description. Add a description to your website by entering "
         "this information through the 'description' meta tag."},
        // Usage of keywords in the meta tag description
        {"description holds the keyword", 0x727, {}, 100, "were 2 times found.",
         "Meta tag \"description\" contains the keywords. No changes required."},
        {"description holds half the keyword", 0x727,
         [](TSeoPageData &p) { p.Description = QStringLiteral("Flights to Rome"); }, 50, "were 1 times found.",
         "Meta tag \"description\" does not contain all the keywords. Make sure all the keywords are included in "
         "the meta tag \"description\"."},
        {"description without the keyword", 0x727, [](TSeoPageData &p) { p.Description = QStringLiteral("Rome"); },
         0, nullptr,
         "Meta tag \"description\" does not contain the keywords. Include the keywords into the meta tag "
         "\"description\"."},
        {"description without keywords to match", 0x727, [](TSeoPageData &p) { p.PrimaryKeyword.clear(); }, 0,
         "were 0 times found.", NoKeywords},
        // Meta "description" length
        {"description of 156 characters", 0x745, {}, 100, "Meta tag \"description\" is 156 characters long.",
         nullptr},
        {"description of 100 characters", 0x745, [](TSeoPageData &p) { p.Description = chars(100); }, 95,
         "100 characters long.",
         DescriptionLengthAdvice},
        {"description of 119 characters", 0x745, [](TSeoPageData &p) { p.Description = chars(119); }, 98, nullptr,
         DescriptionLengthAdvice},
        {"description of 120 characters", 0x745, [](TSeoPageData &p) { p.Description = chars(120); }, 100, nullptr,
         nullptr},
        {"description of 200 characters", 0x745, [](TSeoPageData &p) { p.Description = chars(200); }, 100, nullptr,
         nullptr},
        {"description of 300 characters", 0x745, [](TSeoPageData &p) { p.Description = chars(300); }, 90, nullptr,
         DescriptionLengthAdvice},
        {"description of 0 characters", 0x745, [](TSeoPageData &p) { p.Description.clear(); }, 0,
         "Meta tag \"description\" is empty.",
         DescriptionLengthAdvice},
        // Meta tag "keywords" word count
        {"meta keywords of 5 words", 0x746, {}, 100, "Meta tag \"keywords\" contains 5 words.", nullptr},
        {"meta keywords of 2 words", 0x746, [](TSeoPageData &p) { p.Keywords = QStringLiteral("cheap, flights"); }, 80,
         "contains 2 words.", nullptr},
        {"meta keywords of 11 words", 0x746, [](TSeoPageData &p) { p.Keywords = repeatWords(11); }, 99,
         "contains 11 words.", nullptr},
        {"meta keywords of 10 words", 0x746, [](TSeoPageData &p) { p.Keywords = repeatWords(10); }, 100, nullptr,
         nullptr},
        {"one-letter meta keywords are no words", 0x746, [](TSeoPageData &p) { p.Keywords = QStringLiteral("a, b"); },
         0, "contains 0 words.",
         MetaWordCountAdvice},
        {"empty meta keywords", 0x746, [](TSeoPageData &p) { p.Keywords.clear(); }, 0,
         "Meta tag \"keywords\" is empty.",
         MetaWordCountAdvice},
        // Usage of keywords in meta keywords
        {"meta keywords hold the keyword", 0x728, {}, 100, nullptr,
         "Meta tag \"keywords\" contains the defined keywords. No changes required."},
        {"meta keywords hold half the keyword", 0x728, [](TSeoPageData &p) { p.Keywords = QStringLiteral("flights"); },
         50, nullptr,
         "Meta tag \"keywords\" does not contain all of the specified keywords. Make sure all the specified keywords "
         "are included into the meta tag \"keywords\"."},
        {"meta keywords without the keyword", 0x728, [](TSeoPageData &p) { p.Keywords = QStringLiteral("rome"); }, 0,
         nullptr,
         "Meta tag \"keywords\" does not contain the specified keywords. Include the specified keywords into the "
         "meta tag \"keywords\"."},
        // Repetition of keywords in meta tag "keywords"
        {"keyword once in meta keywords", 0x747, {}, 100,
         "The primary keyword is used 1 time(s) in the meta tag \"keywords\".", nullptr},
        {"keyword twice in meta keywords", 0x747,
         [](TSeoPageData &p) { p.Keywords = QStringLiteral("cheap flights, Cheap Flights"); }, 75, "used 2 time(s)",
         nullptr},
        {"keyword three times in meta keywords", 0x747,
         [](TSeoPageData &p) { p.Keywords = QStringLiteral("cheap flights, cheap flights rome, cheap flights paris"); },
         50, "used 3 time(s)", MetaRepetitionAdvice},
        {"keyword not in meta keywords", 0x747, [](TSeoPageData &p) { p.Keywords = QStringLiteral("rome"); }, 0,
         "used 0 time(s)", MetaRepetitionAdvice},
        {"meta keywords without a keyword to count", 0x747, [](TSeoPageData &p) { p.PrimaryKeyword.clear(); }, 0, "",
         NoKeywords},
        {"no meta keywords to repeat in", 0x747, [](TSeoPageData &p) { p.Keywords.clear(); }, 0,
         "Meta tag \"keywords\" is empty.",
         MetaRepetitionAdvice},
        // Usage of keywords in the main heading
        {"keyword in h1", 0x716, {}, 100, "were 2 times found.", nullptr},
        {"h1 without the keyword", 0x716, [](TSeoPageData &p) { p.H1s = {QStringLiteral("Rome")}; }, 0, nullptr,
         "Try to increase using of the keywords in the <h1> tags of the page."},
        {"no h1", 0x716, [](TSeoPageData &p) { p.H1s.clear(); }, 0, nullptr,
         NoH1Advice},
        {"h1 without keywords to match", 0x716, [](TSeoPageData &p) { p.PrimaryKeyword.clear(); }, 0, nullptr,
         NoKeywords},
        // Usage of keywords in the other headings
        {"keyword in h2", 0x719, {}, 100, nullptr, nullptr},
        {"h2 with half the keyword", 0x719, [](TSeoPageData &p) { p.HNs = {QStringLiteral("[H2] - Cheap hotels")}; },
         50, "were 1 times found.",
         "It is recommended to increase usage of the keywords in the other headings (<h2>-<h6> tags) of the page."},
        {"no other headings", 0x719, [](TSeoPageData &p) { p.HNs.clear(); }, 0, nullptr,
         "It is recommended to use headings (<h2> - <h6> tags) on the page and to include the keywords within them."},
        // Usage of keywords in images "alt" attributes
        {"no images to describe", 0x720, {}, 100, "", nullptr},
        {"alt text with the keyword", 0x720,
         [](TSeoPageData &p) { p.Alts = {QStringLiteral("[plane.png] - cheap flights")}; }, 100, nullptr, nullptr},
        {"alt text without the keyword", 0x720,
         [](TSeoPageData &p) { p.Alts = {QStringLiteral("[plane.png] - plane")}; },
         0, "were 0 times found.",
         "It is recommended to increase usage of the keywords in the \"alt\" texts of <img> tags of the page."},
        // Usage of keywords in bold text
        {"no bold text", 0x722, {}, 100, "",
         BoldAdvice},
        {"keyword in bold", 0x722, [](TSeoPageData &p) { p.Bolds = {QStringLiteral("cheap flights")}; }, 100, nullptr,
         nullptr},
        {"half the keyword in bold", 0x722, [](TSeoPageData &p) { p.Bolds = {QStringLiteral("flights")}; }, 50, nullptr,
         BoldAdvice},
        {"most of the text in bold", 0x722,
         [](TSeoPageData &p) {
             // The bold text has 13 of the body's 14 characters. The keyword is fully in bold, but
             // the excess holds the mark at 50 and brings its own advice.
             p.Bolds = {QStringLiteral("cheap flights")};
             p.Body = QStringLiteral("Cheap flights!");
         },
         50, nullptr,
         "Too much text was emphasized using bold font. You should consider using bold font only for single words "
         "or small text areas."},
        {"bold text without keywords", 0x722,
         [](TSeoPageData &p) {
             p.Bolds = {QStringLiteral("cheap flights")};
             // There is bold text to search but nothing to look for, so the mark is 0. Without any
             // bold text the factor has 100.
             p.PrimaryKeyword.clear();
         },
         0, nullptr, NoKeywords},
        // Usage of keywords in link texts
        {"keyword in a link text", 0x723, {}, 100, nullptr, nullptr},
        {"keyword only in a link target", 0x723,
         [](TSeoPageData &p) { p.Links = {QStringLiteral("[/cheap-flights.html] - Home")}; }, 0, nullptr,
         "It is recommended to increase usage of the primary keyword in the inner part of <a> tags."},
        {"no links to read", 0x723, [](TSeoPageData &p) { p.Links.clear(); }, 100, "", nullptr},
        // Using h1-h3 tags for headings
        {"h1 and h2", 0x706, {}, 100, "Found tags: h1 - 1x; h2 - 1x; h3 - 0x;", nullptr},
        {"no headings", 0x706, [](TSeoPageData &p) { p.H1 = p.H2 = 0; }, 0, nullptr,
         "Insert headings (<h1> - <h3> tags) into the document."},
        {"headings without h1", 0x706, [](TSeoPageData &p) { p.H1 = 0; }, 50, nullptr,
         NoH1Advice},
        {"h1 and h3 without h2", 0x706,
         [](TSeoPageData &p) {
             // The gap in the order is what costs points here: h1 alone has 100, while h1 with h3
             // and no h2 has 50.
             p.H2 = 0;
             p.H3 = 2;
         },
         50, "h1 - 1x; h2 - 0x; h3 - 2x;",
         "Incorrect tags order. You are using <h1> and <h3> headings but no <h2>."},
        {"h1 alone", 0x706, [](TSeoPageData &p) { p.H2 = 0; }, 100, nullptr, nullptr},
        // Usage of keywords in text
        {"keyword density of 6.67 %", 0x715,
         [](TSeoPageData &p) { p.Body = QStringLiteral("Cheap flights. ") + repeatWords(28); }, 100,
         "Keyword \"cheap flights\" density is 6.67 %. WDF (Within-Document-Frequency): 0.32. 2 keywords of total 30 "
         "words.",
         nullptr},
        {"keyword density of 3.33 %", 0x715,
         [](TSeoPageData &p) { p.Body = QStringLiteral("Cheap flights. ") + repeatWords(58); }, 50, "density is 3.33 %",
         "It is recommended to increase usage of the keywords in the document text."},
        {"keyword not in the text", 0x715, [](TSeoPageData &p) { p.Body = repeatWords(30); }, 0, "density is 0.00 %",
         BodyKeywordAdvice},
        {"empty text", 0x715, [](TSeoPageData &p) { p.Body.clear(); }, 0, "0 keywords of total 0 words.",
         BodyKeywordAdvice},
        {"text without keywords to count", 0x715, [](TSeoPageData &p) { p.PrimaryKeyword.clear(); }, 0, "",
         NoKeywords},
        // Usage of keywords in the first sentence
        {"keyword in the first sentence", 0x729, {}, 100, nullptr, nullptr},
        {"keyword after the first sentence", 0x729,
         [](TSeoPageData &p) { p.Body = QStringLiteral("Welcome! Cheap flights."); }, 0, nullptr,
         FirstSentenceAdvice},
        {"text without a sentence end", 0x729, [](TSeoPageData &p) { p.Body = QStringLiteral("Cheap flights"); }, 0,
         "were 0 times found.",
         FirstSentenceAdvice},
        // Usage of keywords in the web page comments
        {"no comments", 0x730, {}, 100, nullptr, nullptr},
        {"comment with half the keyword", 0x730, [](TSeoPageData &p) { p.Comments = {QStringLiteral("cheap")}; }, 50,
         nullptr, "Some search engines may consider texts inside HTML comments."},
        // Text to Graphics Ratio
        {"page without images", 0x709, {}, 100, "No images found or their sizes not specified", nullptr},
        {"text just enough for the images", 0x709,
         [](TSeoPageData &p) {
             // 100 characters for 10000 square pixels is the least that counts as enough, and it
             // earns 50. One character fewer, in the next case, gives 49 and turns both texts.
             p.ImagesArea = 10000;
             p.Body = chars(100);
         },
         50, "Enough text comparing with graphics Total images area: 10000 px^2; Length of text: 100 characters.",
         nullptr},
        {"text short of the images", 0x709,
         [](TSeoPageData &p) {
             p.ImagesArea = 10000;
             p.Body = chars(99);
         },
         49, "Not enough text in comparision with graphics area Total images area",
         "It is recommended to add more text with the primary keyword to the body of document."},
        {"far more text than images", 0x709,
         [](TSeoPageData &p) {
             // An extreme ratio must stop at 100 instead of running past the scale.
             p.ImagesArea = 1;
             p.Body = chars(1000000);
         },
         100, "Enough text", nullptr},
        // Duplicated title
        {"one title", 0x736, {}, 100, "Cheap Flights Online", nullptr},
        {"two titles", 0x736,
         [](TSeoPageData &p) { p.DuplicatedTitle = QStringLiteral("Cheap Flights Online\nMore <b>flights</b>"); }, 0,
         "Cheap Flights Online\nMore <b>flights</b>",
         "It is highly recommended to use only one <title> tag in the HTML code. Multiple occurences may harm "
         "search engine robots."},
        // Duplicated meta tags
        {"no duplicated metas", 0x737, {}, 100, "No duplicated meta tags detected.", nullptr},
        {"duplicated metas", 0x737,
         [](TSeoPageData &p) {
             // The entries are listed one per line in their order. The expected part reaches over
             // the line break, so it proves the joining as well as the texts.
             p.DuplicatedMeta = {QStringLiteral("name=\"robots\" content=\"index\""),
                                 QStringLiteral("name=\"robots\" content=\"noindex\"")};
         },
         0, "content=\"index\"\nname=",
         "Duplicated meta tags have been detected. Delete redundant entries in order to not harm search engine "
         "robots."},
        // Scripts Location
        {"no embedded scripts", 0x710, {}, 100, "No embedded scripts found", nullptr},
        {"three embedded scripts", 0x710,
         [](TSeoPageData &p) {
             // Embedded scripts cost five points each: 3 leave 85, and 25 would be below zero and
             // give 0. The total is shown next to them in the data.
             p.EmbeddedScripts = 3;
             p.ScriptsCount = 5;
         },
         85, "3 embedded scripts of total 5 scripts found.",
         ScriptsAdvice},
        {"scripts everywhere", 0x710, [](TSeoPageData &p) { p.EmbeddedScripts = p.ScriptsCount = 25; }, 0, nullptr,
         ScriptsAdvice},
        // CSS Location
        {"no embedded styles", 0x711, {}, 100, "No embedded style sheets found", nullptr},
        {"two embedded styles", 0x711, [](TSeoPageData &p) { p.EmbeddedCSSs = 2; }, 90, "2 entries found",
         "Try to move styles into external CSS files in order to make the HTML code of the page more readable."},
        // Session IDs
        {"no session ids", 0x704, {}, 100, "No session IDs found.", nullptr},
        {"three session ids", 0x704, [](TSeoPageData &p) { p.SessionIDCount = 3; }, 70,
         "3 URLs with possible session ID.", SessionIDAdvice},
        {"eleven session ids", 0x704, [](TSeoPageData &p) { p.SessionIDCount = 11; }, 0, nullptr,
         SessionIDAdvice},
        // Frames Handling
        {"no frames", 0x707, {}, 100, "Page contains no frames", nullptr},
        {"frames with noframes", 0x707,
         [](TSeoPageData &p) {
             // The tag's presence alone lifts the mark from 0 to 50. The expected data has the tag
             // name in entities, not as markup.
             p.FramesCount = 2;
             p.NoFrames = true;
         },
         50, "Page contains frames, &lt;noframes&gt; tag present.", AvoidFrames},
        {"frames without noframes", 0x707, [](TSeoPageData &p) { p.FramesCount = 2; }, 0,
         "Page contains frames, &lt;noframes&gt; tag not found.",
         AvoidFramesOrDescribe},
        // Meta tag "robots"
        {"NOINDEX page", 0x708, [](TSeoPageData &p) { p.Robots = QStringLiteral("NOINDEX, FOLLOW"); }, 0,
         "NOINDEX, FOLLOW",
         RobotsAdvice},
        {"robots none in lower case", 0x708, [](TSeoPageData &p) { p.Robots = QStringLiteral("none"); }, 0, "none",
         RobotsAdvice},
        {"nofollow page", 0x708, [](TSeoPageData &p) { p.Robots = QStringLiteral("index, nofollow"); }, 0, nullptr,
         RobotsAdvice},
        {"indexable page", 0x708, [](TSeoPageData &p) { p.Robots = QStringLiteral("index,follow"); }, 100,
         "index,follow", nullptr},
        // Extended characters in URL
        {"plain address", 0x733, {}, 100, "0 extended characters found.", nullptr},
        {"address with a query", 0x733, [](TSeoPageData &p) { p.Loc = QStringLiteral("http://example.com/p?a=1&b=2"); },
         60, "4 extended characters found.",
         "Try to avoid using special symbols like \"&\", \"$\", \"%\", \"?\" or \"=\" in the web page URL to minimize "
         "possible problems."},
        {"address with a dollar", 0x733, [](TSeoPageData &p) { p.Loc = QStringLiteral("http://example.com/a$b"); }, 90,
         nullptr, nullptr},
        // Number of Links
        {"one link", 0x748, {}, 100, "1 links", nullptr},
        {"99 links", 0x748, [](TSeoPageData &p) { p.Links = links(99); }, 100, "99 links", nullptr},
        {"100 links", 0x748, [](TSeoPageData &p) { p.Links = links(100); }, 75, "100 links", nullptr},
        {"120 links", 0x748, [](TSeoPageData &p) { p.Links = links(120); }, 55, "120 links",
         "Your page contains over 100 links: Google might choose not to follow or to index all those links. Try to "
         "decrease the number of links on page."},
        // Internal Links with NOFOLLOW
        {"no nofollow links", 0x749, {}, 100, "0 internal NOFOLLOW links", nullptr},
        {"three nofollow links", 0x749, [](TSeoPageData &p) { p.NoFollowCount = 3; }, 70, "3 internal NOFOLLOW links",
         NoFollowAdvice},
        {"eleven nofollow links", 0x749, [](TSeoPageData &p) { p.NoFollowCount = 11; }, 0, nullptr,
         NoFollowAdvice},
        // h1 Tag vs. Title Tag
        {"h1 differs from the title", 0x750, {}, 100, "Title and h1 tag are different.", nullptr},
        {"h1 repeats the title", 0x750, [](TSeoPageData &p) { p.H1s = {QStringLiteral("cheap flights ONLINE ")}; }, 75,
         "Title and h1 tag are the same.",
         H1TitleAdvice},
        {"two h1 repeat the title", 0x750,
         [](TSeoPageData &p) { p.H1s = {p.Title, QStringLiteral("Rome"), p.Title}; }, 50, "are the same.",
         H1TitleAdvice},
        {"no h1 to compare", 0x750, [](TSeoPageData &p) { p.H1s.clear(); }, 0, "No h1 tags found.",
         NoH1Advice},
        {"no title to compare", 0x750, [](TSeoPageData &p) { p.Title.clear(); }, 0,
         "The tag \"Title\" is empty or does not exist.", "Insert a correct title into your page."},
        // Length of h1 tag
        {"h1 of 4 words", 0x751, {}, 100, "4 words in h1 tag", nullptr},
        {"h1 of 10 words", 0x751, [](TSeoPageData &p) { p.H1s = {repeatWords(10)}; }, 100, "10 words in h1 tag",
         nullptr},
        {"h1 of 11 words", 0x751, [](TSeoPageData &p) { p.H1s = {repeatWords(11)}; }, 95, nullptr, nullptr},
        {"h1 of 16 words", 0x751, [](TSeoPageData &p) { p.H1s = {repeatWords(16), QStringLiteral("Short")}; }, 70,
         "16 words", "Decrease length of the h1 tag."},
        {"no h1 to measure", 0x751, [](TSeoPageData &p) { p.H1s.clear(); }, 0, "No h1 tags found.",
         NoH1Advice},
        // IMG tags without ALT text
        {"page without images has no missing alt", 0x752, {}, 100, "No IMG tags found.", nullptr},
        {"one of four images with alt", 0x752,
         [](TSeoPageData &p) {
             // The alt text is what follows the " - ", without blanks. The first image has one;
             // the others have nothing, blanks alone, or no separator at all. One described image
             // in four still gives 100.
             p.Alts = {QStringLiteral("[a.png] - plane"), QStringLiteral("[b.png] - "),
                       QStringLiteral("[c.png] -    "), QStringLiteral("[d.png]")};
         },
         100, "1 of 4 images have ALT text.", nullptr},
        {"one of five images with alt", 0x752,
         [](TSeoPageData &p) {
             // One more image without text, 1 of 5, brings the mark down to 80, which is still
             // without advice. With none described it is 0.
             p.Alts = {QStringLiteral("[a.png] - plane"), QStringLiteral("[b.png] - "), QStringLiteral("[c.png] - "),
                       QStringLiteral("[d.png] - "), QStringLiteral("[e.png] - ")};
         },
         80, "1 of 5 images have ALT text.", nullptr},
        {"no image with alt", 0x752,
         [](TSeoPageData &p) { p.Alts = {QStringLiteral("[a.png] - "), QStringLiteral("[b.png] - ")}; }, 0,
         "0 of 2 images", "Add more ALT texts to the images."},
        // Content length
        {"150 words", 0x753, [](TSeoPageData &p) { p.Body = repeatWords(150); }, 50, "150 words in visible content",
         "Add more visible text to the page."},
        {"2 words", 0x753, [](TSeoPageData &p) { p.Body = QStringLiteral("Cheap flights"); }, 0, "2 words",
         "Add more visible text to the page."},
        {"300 words", 0x753, [](TSeoPageData &p) { p.Body = repeatWords(300); }, 100, "300 words", nullptr},
        {"301 words", 0x753, [](TSeoPageData &p) { p.Body = repeatWords(301); }, 100, "301 words", nullptr},
    };

    // Collects the IDs that the table reaches; a set, because most factors have several cases.
    std::set<int> covered;
    for (const FactorCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new page for each case keeps the changes of one setup out of the next.
        TSeoPageData page = goodPage();
        // Calling an empty std::function throws, so the cases without a setup have to be passed
        // over.
        if (c.Setup)
            c.Setup(page);
        TsviValueItem item;
        item.ID = c.ID;
        // An old mark and old data show up in the checks below if the analysis leaves them
        // standing. This matters most for the cases that expect empty data.
        item.SetValue(33);
        item.Data = QStringLiteral("old data");
        QString error;
        // An empty cancel function means that the analysis is not stopped. If the call fails, the
        // other fields say nothing about the rule, so the test ends here.
        ASSERT_TRUE(AnalyzeSeoItem(&item, page, {}, &error)) << error.toStdString();
        covered.insert(c.ID);
        EXPECT_EQ(item.Value(), c.Value);
        // Empty data needs a branch of its own: each string contains the empty string, so the
        // check below would pass whatever the item holds.
        if (c.Data && !*c.Data) {
            EXPECT_EQ(item.Data, QString());
        } else if (c.Data) {
            EXPECT_TRUE(item.Data.contains(QString::fromUtf8(c.Data))) << item.Data.toStdString();
        }
        const QString rec = c.Recommendation ? QString::fromUtf8(c.Recommendation) : NoChanges;
        EXPECT_EQ(item.Recommendation, rec);
        // Every text comes from the table: no key shows through.
        for (const QString &shown : {item.Data, item.Recommendation})
            EXPECT_FALSE(shown.contains(QLatin1String("IDS_")) || shown.contains(QLatin1String("ST_")))
                << shown.toStdString();
        EXPECT_TRUE(item.Ready);
        EXPECT_FALSE(item.Failed);
        EXPECT_EQ(item.Status, visCompleted);
        // 75 is the lowest mark that counts as optimized, as for a keyword used twice in the meta
        // keywords; 70 is not enough.
        EXPECT_EQ(item.OptimizationStatus, c.Value > 74 ? osOptimized : osNotoptimized);
    }
    // A factor added to the program needs a case above and a new number here.
    EXPECT_EQ(covered.size(), 38u);
}

namespace {

// The factors in the order the tree must have, each with its group. The IDs do not ascend, so the
// order cannot be derived from them. Groups run from 1 to 5 without going back; the title factors
// are group 1, which SeoCategoryCaption names "Title Tag".
const std::vector<std::pair<int, int>> &treeOrder()
{
    static const std::vector<std::pair<int, int>> order = {
        {0x701, 1}, {0x740, 1}, {0x741, 1}, {0x742, 1}, {0x743, 1}, {0x744, 1}, {0x718, 2}, {0x725, 2},
        {0x702, 3}, {0x727, 3}, {0x745, 3}, {0x746, 3}, {0x728, 3}, {0x747, 3}, {0x716, 4}, {0x719, 4},
        {0x720, 4}, {0x722, 4}, {0x723, 4}, {0x706, 4}, {0x715, 4}, {0x729, 4}, {0x730, 4}, {0x709, 4},
        {0x736, 5}, {0x737, 5}, {0x710, 5}, {0x711, 5}, {0x704, 5}, {0x707, 5}, {0x708, 5}, {0x733, 5},
        {0x748, 5}, {0x749, 5}, {0x750, 5}, {0x751, 5}, {0x752, 5}, {0x753, 5}};
    return order;
}

// Compares a tree with treeOrder(): one top-level item, the factors directly below it, and nothing
// below those. A failed ASSERT leaves this helper alone, and the calling test goes on.
void expectFixedTree(const TsviValueItems &tree)
{
    ASSERT_EQ(tree.Count(), 1);
    const TsviValueItem *root = SeoRootItem(&tree);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root, tree.Items(0));
    const TsviValueItems *factors = root->SubItems();
    // The count is settled before the loop, as treeOrder() is read at the same index as the tree.
    ASSERT_EQ(factors->Count(), int(treeOrder().size()));
    for (int i = 0; i < factors->Count(); ++i) {
        EXPECT_EQ(factors->Items(i)->ID, treeOrder()[std::size_t(i)].first) << i;
        EXPECT_EQ(factors->Items(i)->GroupIndex, treeOrder()[std::size_t(i)].second) << i;
        EXPECT_EQ(factors->Items(i)->SubItems()->Count(), 0) << i;
    }
}

} // namespace

// The same call builds a tree from nothing and repairs a stored one. Repair goes by ID: known
// factors are moved to their places with what they hold, missing ones are added, and unknown items
// go.
TEST(SeoFactors, TreeHoldsTheFactorsInOrderAndKeepsThemByID)
{
    TsviValueItems fresh;
    InitializeSeoChecks(&fresh);
    expectFixedTree(fresh);

    // A stored tree out of order: a factor at the top, one in the wrong
    // place, one the program no longer knows and a stray top-level item.
    TsviValueItems stored;
    // A top-level item that is neither the root nor a factor. It has to go, since the tree may
    // have one top-level item only.
    TsviValueItem *stray = stored.Add();
    stray->ID = 0x123;
    TsviValueItem *top = stored.Add();
    // A real factor outside the root, with a mark and data that must survive the move into it.
    top->ID = 0x753;
    top->SetValue(42);
    top->Data = QStringLiteral("42 words in visible content");
    TsviValueItem *root = stored.Add();
    // The ID of the root; the factors have to be found both below it and beside it.
    root->ID = 0x700;
    TsviValueItem *late = root->SubItems()->Add();
    late->ID = 0x701;
    late->SetValue(77);
    // Excluding a factor is the user's state, not a result, so a rebuild must not reset it.
    late->OptimizationStatus = osExcluded;
    TsviValueItem *gone = root->SubItems()->Add();
    // No factor has this ID, so the item must not be kept among the 38.
    gone->ID = 0x7FF;

    InitializeSeoChecks(&stored);
    expectFixedTree(stored);
    const TsviValueItems *factors = SeoRootItem(&stored)->SubItems();
    // The pointers are compared, not just the contents: the stored item itself is moved into
    // place, so pointers to known factors stay good. After the rebuild, stray and gone are no
    // longer part of the tree and are not looked at again.
    EXPECT_EQ(factors->Items(0), late);
    // The stored mark is read here, because an excluded factor may show full marks through Value()
    // instead.
    EXPECT_EQ(late->OwnValue(), 77);
    EXPECT_EQ(late->OptimizationStatus, osExcluded);
    // 0x753 is the last of the 38 factors, index 37, and has moved there from the top level.
    EXPECT_EQ(factors->Items(37), top);
    EXPECT_EQ(top->OwnValue(), 42);
    EXPECT_EQ(top->Data, QStringLiteral("42 words in visible content"));

    // Building it again changes nothing.
    InitializeSeoChecks(&stored);
    expectFixedTree(stored);
    // The item is still the same object, so a rebuild does not replace factors that are already in
    // place.
    EXPECT_EQ(SeoRootItem(&stored)->SubItems()->Items(0), late);
}

TEST(SeoFactors, ItemsGetTheirTextsFixActionAndImportance)
{
    TsviValueItems tree;
    InitializeSeoChecks(&tree);
    TsviValueItem *root = SeoRootItem(&tree);
    // Building the tree sets IDs and order; the texts, fix action and importance come from this
    // second call, made for the root and then for each factor.
    InitializeSeoItem(root);
    EXPECT_EQ(root->Title, QStringLiteral("SEO analysis"));
    EXPECT_EQ(root->Description, QStringLiteral("Analyses how the website is optimized by the primary keyword of the "
                                                "project for the primary search engine."));
    // A set, so that its size shows whether two factors share a title.
    QSet<QString> titles;
    for (int i = 0; i < root->SubItems()->Count(); ++i) {
        TsviValueItem *factor = root->SubItems()->Items(i);
        InitializeSeoItem(factor);
        SCOPED_TRACE(factor->ID);
        // A text missing from the table would show as its key, which starts with IDS_.
        EXPECT_FALSE(factor->Title.isEmpty() || factor->Title.startsWith(QLatin1String("IDS_")));
        EXPECT_FALSE(factor->Description.isEmpty() || factor->Description.startsWith(QLatin1String("IDS_")));
        titles.insert(factor->Title);
    }
    EXPECT_EQ(titles.size(), 38);

    struct Expected
    {
        int ID;
        const char *Title;
        int FixAction;
        int Importance;
    };
    // Fields a factor does not define keep what a new item has (no fix action, importance 1).
    const Expected expected[] = {
        {0x701, "Title of HTML document", faHeadTags, 2},
        {0x743, "Title length", faHeadTags, 1},
        {0x718, "Usage of keywords in document name", faNone, 1},
        {0x725, "Usage of keywords in link URLs.", faLinks, 0},
        {0x745, "Meta \"description\" length", faHeadTags, 1},
        {0x710, "Scripts Location", faScripts, 0},
        {0x711, "CSS Location", faStylesheets, 0},
        {0x736, "Duplicated title", faValidator, 1},
        {0x733, "Extended characters in URL", faNone, 0},
        {0x753, "Content length", faPreview, 0},
    };
    for (const Expected &e : expected) {
        // The search starts at the whole tree and finds factors below the root. The result is used
        // without a check, so the table may hold only IDs that are in the tree.
        const TsviValueItem *factor = tree.FindByID(e.ID);
        SCOPED_TRACE(e.ID);
        EXPECT_EQ(factor->Title, QString::fromUtf8(e.Title));
        EXPECT_EQ(factor->FixAction, e.FixAction);
        EXPECT_EQ(factor->Importance, e.Importance);
    }
}

// A failed analysis must leave nothing of an earlier one behind: mark the item failed, empty its
// texts and take back the optimized status. Otherwise an old good result would pass for a current
// one.
TEST(SeoFactors, FactorThatCannotBeComputedIsMarkedFailed)
{
    // Only the cached file's name is taken away. The title is still filled in, yet the title
    // factor has to fail, because it judges the page itself.
    TSeoPageData unfetched = goodPage();
    unfetched.CachedFile.clear();
    struct Case
    {
        const char *Name;
        int ID;
        const TSeoPageData *Page;
        bool Cancel;
        const char *Error;
    };
    const TSeoPageData fetched = goodPage();
    // The last case uses the root's ID, which is no factor; the message gives it in decimal, 0x700
    // = 1792.
    const Case cases[] = {
        {"needs the page", 0x701, &unfetched, false, "The page was not fetched, so this factor cannot be analysed."},
        {"content needs the page", 0x753, &unfetched, false, "The page was not fetched"},
        {"stopped", 0x740, &fetched, true, "The analysis was stopped."},
        {"no such factor", 0x700, &fetched, false, "Unknown factor 1792."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TsviValueItem item;
        item.ID = c.ID;
        // What an earlier analysis left.
        item.SetValue(100);
        item.Data = QStringLiteral("The tag \"Title\" exists.");
        item.Ready = true;
        item.Status = visCompleted;
        item.OptimizationStatus = osOptimized;
        QString error;
        // Captures the case by reference, which is enough because the analysis runs within this
        // turn of the loop.
        const TSeoCancel cancel = [&] { return c.Cancel; };
        EXPECT_FALSE(AnalyzeSeoItem(&item, *c.Page, cancel, &error));
        // The start is compared, so a case may give a shortened message.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.Error))) << error.toStdString();
        EXPECT_TRUE(item.Failed);
        EXPECT_FALSE(item.Ready);
        EXPECT_EQ(item.Status, visFailed);
        // What the status becomes is left open here; it must just not stay optimized.
        EXPECT_NE(item.OptimizationStatus, osOptimized);
        EXPECT_EQ(item.Data, QString());
        EXPECT_EQ(item.Recommendation, QString());
    }

    // The factors that read only the crawl's data still work without the page,
    // and a later success clears the failure.
    TsviValueItem item;
    // Keywords in the title are judged from the crawl's data, so this works without the page,
    // unlike 0x701 above. The title holds the whole keyword, hence the 100.
    item.ID = 0x740;
    item.Failed = true;
    EXPECT_TRUE(AnalyzeSeoItem(&item, unfetched));
    EXPECT_FALSE(item.Failed);
    EXPECT_TRUE(item.Ready);
    EXPECT_EQ(item.Value(), 100);
}

TEST(SeoFactors, ExcludedFactorShowsFullMarksWithoutAnalysis)
{
    TSeoPageData page = goodPage();
    page.CachedFile.clear(); // it would fail if it were analysed
    page.Title.clear();
    // Both would score 0 on this page if they were analysed, since the title is empty.
    for (int id : {0x701, 0x743}) {
        TsviValueItem item;
        item.ID = id;
        item.OptimizationStatus = osExcluded;
        item.Data = QStringLiteral("kept");
        QString error;
        // The cancel function asks for a stop at once and the page is not there, yet the call
        // succeeds: exclusion is looked at before either of them.
        EXPECT_TRUE(AnalyzeSeoItem(&item, page, [] { return true; }, &error));
        EXPECT_EQ(item.Value(), 100);
        EXPECT_EQ(item.Data, QStringLiteral("kept"));
        EXPECT_EQ(item.Status, visCompleted);
        EXPECT_TRUE(item.Ready);
        // The factor counts as completed and ready but stays excluded. Setting it to optimized
        // would bring it back into the analysis next time.
        EXPECT_EQ(item.OptimizationStatus, osExcluded);
        EXPECT_EQ(error, QString());
    }
}

TEST(SeoFactors, PageRatingIsTheRoundedMeanOfTheFactors)
{
    TsviValueItems tree;
    InitializeSeoChecks(&tree);
    TSeoPageData page = goodPage();
    // The second entry holds a line break, which becomes a comma and a blank as between entries:
    // "cheap flights, rome, paris".
    page.OptimKeywords = {QStringLiteral("cheap flights"), QStringLiteral("rome\nparis")};
    // A stale rating that the analysis has to replace.
    page.Rating = 3;
    // The page is written to as well as the tree: it receives the rating and the list of keywords
    // used.
    AnalyseSeoPage(&tree, page);
    EXPECT_EQ(page.OptimKeywordsUsed, QStringLiteral("cheap flights, rome, paris"));

    const TsviValueItems *factors = SeoRootItem(&tree)->SubItems();
    int sum = 0;
    for (int i = 0; i < factors->Count(); ++i) {
        EXPECT_TRUE(factors->Items(i)->Ready) << factors->Items(i)->ID;
        sum += factors->Items(i)->Value();
    }
    // The rating is a whole number and the mean seldom is, so they may differ by up to a half.
    EXPECT_NEAR(page.Rating, sum / 38.0, 0.5);
    // SeoPageRating works on top-level items, and this tree has one, the root. It agrees with the
    // factors because the root stands for their mean.
    EXPECT_EQ(page.Rating, SeoPageRating(&tree));

    // Halves go to the even neighbour, over the top-level items.
    struct Case
    {
        std::vector<int> Values;
        int Rating;
    };
    // 50.5 goes down to 50 and 51.5 up to 52, both even; 200 / 3 = 66.67 is no half and becomes
    // 67. A tree without items is rated 0, so there is no division by zero.
    const Case cases[] = {{{}, 0}, {{50, 51}, 50}, {{51, 52}, 52}, {{0, 100, 100}, 67}};
    for (const Case &c : cases) {
        TsviValueItems top;
        for (int v : c.Values)
            top.Add()->SetValue(v);
        EXPECT_EQ(SeoPageRating(&top), c.Rating);
    }

    // A stop half way fails the rest and still rates the page.
    TSeoPageData stopped = goodPage();
    int calls = 0;
    QString error;
    // The stop is asked for once per factor. Calls 1 to 10 let the factors at index 0 to 9
    // through, and from call 11 on the rest fail. Asking more often would move the border that the
    // checks below expect.
    AnalyseSeoPage(&tree, stopped, [&] { return ++calls > 10; }, &error);
    EXPECT_EQ(error, QStringLiteral("The analysis was stopped."));
    // The factor list was fetched before this run, so the checks also rely on the analysis keeping
    // the tree's items in place.
    EXPECT_TRUE(factors->Items(9)->Ready);
    EXPECT_TRUE(factors->Items(10)->Failed);
    EXPECT_TRUE(factors->Items(37)->Failed);
    EXPECT_EQ(stopped.Rating, SeoPageRating(&tree));
}

TEST(SeoFactors, KeywordWordsAndCategoryCaptions)
{
    TSeoPageData page;
    // Blanks and hyphens both separate words, and empty parts between them are dropped. Order and
    // capitals stay as typed.
    page.PrimaryKeyword = QStringLiteral("  cheap-flights to  Rome ");
    EXPECT_EQ(SeoAllOptimKeywords(page),
              (QStringList{QStringLiteral("cheap"), QStringLiteral("flights"), QStringLiteral("to"),
                           QStringLiteral("Rome")}));
    page.PrimaryKeyword.clear();
    EXPECT_TRUE(SeoAllOptimKeywords(page).isEmpty());

    EXPECT_EQ(SeoCategoryCaption(1), QStringLiteral("Title Tag"));
    EXPECT_EQ(SeoCategoryCaption(5), QStringLiteral("Technical SEO aspects"));
    // Groups start at 1, so 0 has no caption and gives an empty text.
    EXPECT_EQ(SeoCategoryCaption(0), QString());
}

// Ratings made apart from any tree (as a crawl worker makes them) and then
// copied onto a tree equal the analysis of that tree, and are refused when
// they cannot stand for it.
TEST(SeoFactors, RatingsApartFromTheTreeEqualTheAnalysis)
{
    // The texts are handed to each rating as an argument, so a rating does not look them up
    // itself. The pointer is kept for the whole test, as the calls below all use what it points
    // to.
    const auto texts = SeoFactorTexts();
    TSeoPageData noPage = goodPage();
    noPage.CachedFile.clear();
    const struct
    {
        const char *name;
        TSeoPageData page;
        QSet<int> excluded;
    } cases[] = {
        {"good page", goodPage(), {}},
        {"no page kept", noPage, {}},
        {"excluded factors", goodPage(), {0x701, 0x715}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TsviValueItems analysed, copied;
        // Both trees need the same start, including the exclusions. The data "kept" must be left
        // alone by the copying just as it is by the analysis.
        for (TsviValueItems *tree : {&analysed, &copied}) {
            InitializeSeoChecks(tree);
            for (int id : c.excluded) {
                tree->FindByID(id)->OptimizationStatus = osExcluded;
                tree->FindByID(id)->Data = QStringLiteral("kept");
            }
        }
        // The analysis writes to its page, so it gets a copy and the rating below still sees the
        // case's own.
        TSeoPageData page = c.page;
        AnalyseSeoPage(&analysed, page);
        std::vector<TSeoFactorRating> ratings;
        // This succeeds for the page without a file too: a factor that cannot be computed is a
        // rating in itself, marked as failed, and is copied like the others.
        ASSERT_TRUE(RateSeoFactors(c.page, c.excluded, *texts, {}, ratings));
        ASSERT_TRUE(ApplySeoFactorRatings(&copied, ratings));
        EXPECT_EQ(SeoPageRating(&copied), page.Rating);
        const TsviValueItems *a = SeoRootItem(&analysed)->SubItems(), *b = SeoRootItem(&copied)->SubItems();
        ASSERT_EQ(a->Count(), b->Count());
        for (int i = 0; i < a->Count(); ++i) {
            const TsviValueItem *x = a->Items(i), *y = b->Items(i);
            // Names the factor by its ID, as the tuples alone would not say which one differs.
            SCOPED_TRACE(x->ID);
            // Each field that an analysis sets is compared, with the stored mark, so that Value()
            // cannot cover a difference in excluded factors.
            EXPECT_EQ(std::tuple(x->ID, x->OwnValue(), x->Data, x->Recommendation, x->Ready, x->Failed, x->Status,
                                 x->OptimizationStatus),
                      std::tuple(y->ID, y->OwnValue(), y->Data, y->Recommendation, y->Ready, y->Failed, y->Status,
                                 y->OptimizationStatus));
        }
    }

    std::vector<TSeoFactorRating> ratings;
    QSet<QString> missed;
    // Texts the copy lacks are named; a cancelled rating is no rating.
    EXPECT_FALSE(RateSeoFactors(goodPage(), {}, TSeoFactorTexts{}, {}, ratings, &missed));
    EXPECT_TRUE(missed.contains(QStringLiteral("IDS_179")));
    EXPECT_FALSE(RateSeoFactors(goodPage(), {}, *texts, [] { return true; }, ratings));

    // Trees whose factors are not exactly the rated ones stay as they are.
    ASSERT_TRUE(RateSeoFactors(goodPage(), {}, *texts, {}, ratings));
    TsviValueItems extra, empty;
    InitializeSeoChecks(&extra);
    // One item too many, 39 against 38 ratings.
    SeoRootItem(&extra)->SubItems()->Add()->ID = 0x7FF;
    EXPECT_FALSE(ApplySeoFactorRatings(&extra, ratings));
    // The first factor does have a rating in the list, yet it stays untouched: the whole tree is
    // checked before anything is written, so a refused tree is not left half filled.
    EXPECT_FALSE(SeoRootItem(&extra)->SubItems()->Items(0)->Ready);
    // A tree that was not initialized has no root to copy onto and is refused as well.
    EXPECT_FALSE(ApplySeoFactorRatings(&empty, ratings));
}
