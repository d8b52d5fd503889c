// The home-page structure and meta-tag checks: each formula on a page with
// the one field it reads, around the limits where the rating turns.
#include "analysis/ztChecksStructure.h"
#include "web/ztRankThread.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs page checks through RatePageStructure by their numeric id and compares each rating with a
// table row. A row fills a new page through a function and holds the expected value,
// recommendation and text; runCases does the rating and the comparing. The helpers lines and
// addAll build word lists and list entries of a given size, so that a row can sit close to a
// limit. Rows share no page, so their order does not matter.
struct Case
{
    const char *name;
    int id;
    // Sets just the fields the check needs; the others keep the defaults of a new TTop10Item, and
    // an empty function therefore tests the page without data.
    std::function<void(TTop10Item &)> page;
    int value;
    const char *recKey; // "": the recommendation stays
    int recCase;
    const char *data;   // nullptr: not compared
    // Stands last with a default, so rows can leave it out. Only the competitor row of the keyword
    // check passes false.
    bool home = true;
};

// Numbers the entries from 0, which keeps them distinct: three of "word%1" give word0, word1 and
// word2.
QStringList lines(int ACount, const QString &APattern)
{
    QStringList l;
    for (int i = 0; i < ACount; ++i)
        l << APattern.arg(i);
    return l;
}

void addAll(TStrings *AList, const QStringList &ALines)
{
    for (const QString &line : ALines)
        AList->Add(line);
}

// The address matters only to checks that rate the URL itself, so the default is a plain one and
// the test of check 1843 passes its own.
void runCases(const QList<Case> &ACases, const QString &AProjectURL = QStringLiteral("https://example.com/"))
{
    for (const Case &c : ACases) {
        // A new page for each row, so no field carries over from the row before.
        TTop10Item page;
        c.page(page);
        const TRating r = RatePageStructure(c.id, page, AProjectURL, c.home);
        EXPECT_EQ(r.Value, c.value) << c.name;
        EXPECT_EQ(r.RecKey, QLatin1String(c.recKey)) << c.name;
        EXPECT_EQ(r.RecCase, c.recCase) << c.name;
        if (c.data) {
            EXPECT_EQ(r.Data.value_or(QStringLiteral("<kept>")), QString::fromUtf8(c.data)) << c.name;
        }
    }
}

} // namespace

TEST(StructureChecks, Refresh)
{
    // The value rises with the delay: 5, 60, then 100 at 60 seconds, where the recommendation
    // IDS_73 still remains. A refresh that is no number rates like none at all, with IDS_179 and
    // case 0.
    runCases({
        {"5 s", 1795, [](TTop10Item &p) { p.Refresh = QStringLiteral("5"); }, 5, "IDS_61", 1,
         "The website has a REFRESH value of 5"},
        {"30 s", 1795, [](TTop10Item &p) { p.Refresh = QStringLiteral("30"); }, 60, "IDS_73", 2, nullptr},
        {"60 s", 1795, [](TTop10Item &p) { p.Refresh = QStringLiteral("60"); }, 100, "IDS_73", 2, nullptr},
        {"not a number", 1795, [](TTop10Item &p) { p.Refresh = QStringLiteral("x"); }, 100, "IDS_179", 0,
         "The website has no REFRESH value."},
        {"none", 1795, [](TTop10Item &) {}, 100, "IDS_179", 0, nullptr},
    });
}

TEST(StructureChecks, TitleAndDescriptionLengths)
{
    // Short titles earn 2 points a character: 30 give 60 and 44 give 88. Being too long costs less
    // than being too short: a description of 300 still gets 90 without a recommendation, while one
    // of 50 drops to 73 and gets IDS_333.
    runCases({
        {"title of 44", 1859, [](TTop10Item &p) { p.Title = QString(44, QLatin1Char('t')); }, 88, "", 0,
         "Title is 44 characters long."},
        {"title of 30", 1859, [](TTop10Item &p) { p.Title = QString(30, QLatin1Char('t')); }, 60, "IDS_383", 1,
         nullptr},
        {"title of 80", 1859, [](TTop10Item &p) { p.Title = QString(80, QLatin1Char('t')); }, 88, "", 0, nullptr},
        {"no title", 1859, [](TTop10Item &) {}, 0, "IDS_383", 1, "Title is empty."},
        {"description of 156", 1861, [](TTop10Item &p) { p.Description = QString(156, QLatin1Char('d')); }, 100,
         "", 0, "Meta tag \"description\" is 156 characters long."},
        {"description of 119", 1861, [](TTop10Item &p) { p.Description = QString(119, QLatin1Char('d')); }, 98, "",
         0, nullptr},
        {"description of 100", 1861, [](TTop10Item &p) { p.Description = QString(100, QLatin1Char('d')); }, 95, "",
         0, nullptr},
        {"description of 50", 1861, [](TTop10Item &p) { p.Description = QString(50, QLatin1Char('d')); }, 73,
         "IDS_333", 1, nullptr},
        {"description of 300", 1861, [](TTop10Item &p) { p.Description = QString(300, QLatin1Char('d')); }, 90, "",
         0, nullptr},
        {"description of 10", 1861, [](TTop10Item &p) { p.Description = QString(10, QLatin1Char('d')); }, 22,
         "IDS_333", 1, nullptr},
    });
}

TEST(StructureChecks, SpecialCharactersInTitle)
{
    // Each special character takes 20 points, so & and # leave 60; blanks and digits do not count.
    // An empty title has none of them but rates 0, not 100.
    runCases({
        {"& and #", 1860, [](TTop10Item &p) { p.Title = QStringLiteral("Fish & Chips #1"); }, 60, "IDS_389", 1,
         "2 special characters in the Title found."},
        {"one", 1860, [](TTop10Item &p) { p.Title = QStringLiteral("100% pure"); }, 80, "IDS_389", 1, nullptr},
        {"none", 1860, [](TTop10Item &p) { p.Title = QStringLiteral("Plain"); }, 100, "", 0, nullptr},
        {"empty", 1860, [](TTop10Item &) {}, 0, "IDS_389", 1, "Title is empty."},
    });
}

TEST(StructureChecks, MetaKeywordsAndLinks)
{
    // Shared by two rows that differ only in the home flag: the same twelve keywords give 80 on
    // the own page and 98 on a competitor's.
    const auto twelve = [](TTop10Item &p) { p.Keywords = lines(12, QStringLiteral("word%1")).join(QStringLiteral(", ")); };
    // Keywords are counted between commas; one gives 40 and two give 80. For links the limit lies
    // between 99, which still gets 100, and 120, which falls to 55.
    runCases({
        {"twelve keywords", 1862, twelve, 80, "", 0, "Meta tag \"keywords\" contains 12 words."},
        {"twelve keywords, competitor", 1862, twelve, 98, "", 0, nullptr, false},
        {"two keywords", 1862, [](TTop10Item &p) { p.Keywords = QStringLiteral("coffee, tea"); }, 80, "", 0, nullptr},
        {"one keyword", 1862, [](TTop10Item &p) { p.Keywords = QStringLiteral("coffee"); }, 40, "IDS_344", 1,
         nullptr},
        {"120 links", 1864, [](TTop10Item &p) { addAll(p.Links, lines(120, QStringLiteral("[/p%1] - page"))); },
         55, "IDS_300", 1, "120 links"},
        {"99 links", 1864, [](TTop10Item &p) { addAll(p.Links, lines(99, QStringLiteral("[/p%1] - page"))); }, 100,
         "", 0, nullptr},
    });
}

TEST(StructureChecks, Headings)
{
    // Three checks read different fields: 1872 compares the title with the H1s list, 1873 counts
    // the words in that list, and 1798 uses the numbers h1, h2 and h3. Filling the list does not
    // stand in for setting the numbers. In 1873 each word above ten takes 5 points: 11 words give
    // 95 and 16 give 70.
    runCases({
        {"h1 equal to the title", 1872,
         [](TTop10Item &p) {
             p.Title = QStringLiteral("Fresh Coffee");
             // The different letter case is intended: the comparison ignores it, so this still
             // counts as equal.
             p.H1s->Add(QStringLiteral("fresh coffee"));
         },
         75, "IDS_283", 3, "Title and h1 tag are the same."},
        {"two h1 equal to the title", 1872,
         [](TTop10Item &p) {
             // Each h1 equal to the title takes 25 points, so two of them leave 50.
             p.Title = QStringLiteral("Fresh Coffee");
             p.H1s->Add(QStringLiteral("Fresh Coffee"));
             p.H1s->Add(QStringLiteral("FRESH COFFEE"));
         },
         50, "IDS_283", 3, nullptr},
        {"h1 other than the title", 1872,
         [](TTop10Item &p) {
             p.Title = QStringLiteral("Fresh Coffee");
             p.H1s->Add(QStringLiteral("Our beans"));
         },
         100, "", 0, "Title and h1 tag are different."},
        {"no h1", 1872, [](TTop10Item &p) { p.Title = QStringLiteral("T"); }, 0, "IDS_105", 2, "No h1 tags found."},
        {"h1 of 11 words", 1873,
         [](TTop10Item &p) { p.H1s->Add(lines(11, QStringLiteral("word%1")).join(QLatin1Char(' '))); }, 95, "", 0,
         "11 words in h1 tag"},
        {"h1 of 16 words", 1873,
         [](TTop10Item &p) { p.H1s->Add(lines(16, QStringLiteral("word%1")).join(QLatin1Char(' '))); }, 70,
         "IDS_274", 2, nullptr},
        {"no headings", 1798, [](TTop10Item &) {}, 0, "IDS_104", 1, nullptr},
        {"h3 without h2", 1798,
         [](TTop10Item &p) {
             // With h1 present and h2 left at 0, the skipped level is the only thing wrong;
             // without h1 the row would mix in the missing first title.
             p.h1 = 1;
             p.h3 = 2;
         },
         50, "IDS_107", 3, "Wrong order of titles."},
        {"h2 without h1", 1798, [](TTop10Item &p) { p.h2 = 1; }, 50, "IDS_105", 2, "No Title 1 defined."},
        {"h1 to h3", 1798,
         [](TTop10Item &p) {
             p.h1 = 1;
             p.h2 = 2;
             p.h3 = 3;
         },
         100, "", 0, "Found headers: h1 - 1; h2 - 2; h3 - 3;"},
    });
}

TEST(StructureChecks, ImagesAndText)
{
    // An Alts entry is the image in brackets, then " - " and its text; with nothing after the dash
    // the image counts as having none. One text among four images is already enough for 100. For
    // the word count, 300 words are the full value, so 210 give 210 * 100 / 300 = 70.
    runCases({
        {"three images, none with a text", 1874,
         [](TTop10Item &p) { addAll(p.Alts, lines(3, QStringLiteral("[i%1.png] - "))); }, 0, "IDS_295", 1,
         "0 of 3 images have ALT text."},
        {"one of four with a text", 1874,
         [](TTop10Item &p) {
             addAll(p.Alts, lines(3, QStringLiteral("[i%1.png] -  ")));
             p.Alts->Add(QStringLiteral("[cup.png] - A cup"));
         },
         100, "", 0, nullptr},
        {"no images", 1874, [](TTop10Item &) {}, 100, "", 0, "No IMG tags found."},
        {"210 words", 1875, [](TTop10Item &p) { p.Body = lines(210, QStringLiteral("w%1")).join(QLatin1Char(' ')); },
         70, "IDS_308", 1, "210 words in visible content"},
        {"300 words", 1875, [](TTop10Item &p) { p.Body = lines(300, QStringLiteral("w%1")).join(QLatin1Char(' ')); },
         100, "", 0, nullptr},
        {"text for half the images", 1801,
         [](TTop10Item &p) {
             // The area is in square pixels and the text in characters. With no area there is
             // nothing to divide by, and the last row expects 100 for that.
             p.ImagesArea = 100 * 100;
             p.Body = QString(100, QLatin1Char('x')); // 100 * 5000 / 10000
         },
         50, "IDS_43b", 1,
         "Not enough text in comparision with graphics area Total images area: 10000 px^2; Length of text: 100 "
         "characters."},
        {"no image sizes", 1801, [](TTop10Item &) {}, 100, "", 0, "No images found or their sizes not specified"},
    });
}

TEST(StructureChecks, TextToGraphicsInSixtyFourBits)
{
    // A body of 500,000 characters times 5000 passes 2^31.
    runCases({
        {"large page", 1801,
         [](TTop10Item &p) {
             // 500,000 * 5000 is 2,500,000,000, above the 2,147,483,647 a 32-bit int can hold.
             // Divided by 30,000,000 it gives 83.3, cut to 83.
             p.ImagesArea = 30000000;
             p.Body = QString(500000, QLatin1Char('x'));
         },
         83, "", 0, nullptr},
    });
}

TEST(StructureChecks, PlainTextFramesAndOtherTags)
{
    // Checks that count a single thing take a fixed amount for each: three session IDs or three
    // nofollow links leave 70, while three style sheets leave 85 and two external scripts cost
    // nothing.
    runCases({
        {"frames without noframes", 1799, [](TTop10Item &p) { p.FramesCount = 2; }, 0, "IDS_38a", 2,
         "Page contains frames, <noframes> tag not found."},
        {"frames with noframes", 1799,
         [](TTop10Item &p) {
             p.FramesCount = 2;
             // The tag is looked for in the page source, not in a counter, so the row has to
             // supply markup. It lifts the value from 0 to 50, and the recommendation key stays
             // with another case.
             p.DocSource = QStringLiteral("<frameset><noframes>text</noframes></frameset>");
         },
         50, "IDS_38a", 1, "Page contains frames, <noframes> tag present."},
        {"robots noindex", 1800, [](TTop10Item &p) { p.Robots = QStringLiteral("noindex, follow"); }, 0, "IDS_186",
         1, "noindex, follow"},
        {"robots index", 1800, [](TTop10Item &p) { p.Robots = QStringLiteral("index, follow"); }, 100, "", 0,
         nullptr},
        {"duplicated title", 1846, [](TTop10Item &p) { p.DuplicatedTitle = QStringLiteral("A\nB"); }, 0, "IDS_201",
         1, "A\nB"},
        {"embedded scripts", 1808,
         [](TTop10Item &p) {
             // The three embedded scripts take 15 points; the total is set as well because the
             // text names both numbers.
             p.EmbeddedScripts = 3;
             p.ScriptsCount = 5;
         },
         85, "IDS_44", 1, "3 embedded scripts of total 5 scripts found."},
        {"three style sheets", 1876, [](TTop10Item &p) { p.ExternalCSS = 3; }, 85, "IDS_229", 1, nullptr},
        {"two scripts", 1877, [](TTop10Item &p) { p.ExternalScripts = 2; }, 100, "", 0,
         "2 external scripts found."},
        {"session IDs", 1796, [](TTop10Item &p) { p.SessionIDCount = 3; }, 70, "IDS_77", 1, nullptr},
        {"nofollow", 1865, [](TTop10Item &p) { p.NoFollowCount = 3; }, 70, "IDS_301", 1, nullptr},
    });
    // The page stays empty since this check rates the address alone. The characters ?, = and &
    // take 10 points each, leaving 70; the colon, slashes and dots are not counted.
    runCases({{"address with ? & =", 1843, [](TTop10Item &) {}, 70, "IDS_202", 1, "3 extended characters found."}},
             QStringLiteral("https://example.com/index.php?a=1&b"));
}
