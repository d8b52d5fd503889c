// robots.txt read line by line and the ratings of robots.txt and sitemaps.
#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztChecksRobots.h"
#include "web/ztRobotsFile.h"

#include <gtest/gtest.h>

namespace {

// Pins down how robots.txt is decoded, split into elements and counted, and how error and sitemap
// counts turn into ratings. The parser tests hand text lines to Parse and read back the elements
// and the error count. The rating tests pass plain counts instead, so they need no parsed file,
// and compare the value, the recommendation and the exact text.
QStringList lines(const char *AText)
{
    // split keeps empty parts by default, so the blank line that ends a group reaches the parser
    // as an empty string.
    return QString::fromUtf8(AText).split(QLatin1Char('\n'));
}

} // namespace

TEST(RobotsFile, LinesItReadsAndLinesItDoesNot)
{
    struct Case
    {
        const char *name;
        const char *text;
        // Errors and elements are counted apart: a sitemap line with a bad or empty address adds
        // one to both, while a line that is no rule adds only an error. A User-agent line and the
        // Disallow below it make one element together.
        int errors, sitemaps, elements;
    };
    const Case cases[] = {
        {"two unknown lines, no sitemap", "User-agent: *\nDisallow: /tmp\nthis is no rule\nneither is this", 2, 0, 1},
        {"a valid sitemap", "User-agent: *\nDisallow:\n\nSitemap: https://site.test/sitemap.xml", 0, 1, 2},
        {"a sitemap that is no web address", "Sitemap: ftp://site.test/sitemap.xml", 1, 1, 1},
        {"a sitemap without an address", "Sitemap:", 1, 1, 1},
        {"groups split by an empty line", "User-agent: a\nDisallow: /x\n\nUser-agent: b\nDisallow: /y", 0, 0, 2},
        {"comments and other fields", "# robots\nAllow: /public\nCrawl-delay: 10\nHost: site.test", 0, 0, 4},
        {"a field name with a blank", "Dis allow: /x", 1, 0, 0},
        {"blank lines only", "\n  \n", 0, 0, 0},
    };
    for (const Case &c : cases) {
        TZTRobotsFile file;
        file.Parse(lines(c.text));
        int sitemaps = 0;
        // The comparison yields a bool, which adds 1 for a sitemap element and 0 for others.
        for (int i = 0; i < file.Count(); ++i)
            sitemaps += file.Items(i)->ElementType == reSitemap;
        EXPECT_EQ(file.ErrorCount(), c.errors) << c.name;
        EXPECT_EQ(sitemaps, c.sitemaps) << c.name;
        EXPECT_EQ(file.Count(), c.elements) << c.name;
    }
}

TEST(RobotsFile, SitemapLineValueAndComment)
{
    TZTRobotsFile file;
    // One line covers several rules: the field name matches in any letter case, outer blanks go,
    // the colon inside the address stays in the value, and the text after # becomes the comment.
    file.Parse({QStringLiteral("  SITEMAP:  http://site.test/map.xml   # the main one ")});
    // ASSERT ends the test here on a wrong count, before Items(0) is read.
    ASSERT_EQ(file.Count(), 1);
    EXPECT_EQ(file.Items(0)->Value, QStringLiteral("http://site.test/map.xml"));
    EXPECT_EQ(file.Items(0)->Comment, QStringLiteral("the main one"));
    EXPECT_EQ(file.ErrorCount(), 0);
    // Parsing again starts over.
    file.Parse({QStringLiteral("junk")});
    EXPECT_EQ(file.Count(), 0);
    EXPECT_EQ(file.ErrorCount(), 1);
}

TEST(RobotsFile, TextIsUtf8OrWindows1252)
{
    EXPECT_EQ(DecodeRobotsText(QByteArray("Disallow: /caf\xC3\xA9")), QStringLiteral("Disallow: /caf\u00e9"));
    // A lone 0xE9 at the end is not valid UTF-8, so the same word has to come out through the
    // Windows code page.
    EXPECT_EQ(DecodeRobotsText(QByteArray("Disallow: /caf\xE9")), QStringLiteral("Disallow: /caf\u00e9"));
    // The byte order mark must go, or it would stick to the first field name.
    EXPECT_EQ(DecodeRobotsText(QByteArray("\xEF\xBB\xBFUser-agent: *")), QStringLiteral("User-agent: *"));
    // The Windows code page, not Latin-1: 0x80 is the euro sign.
    EXPECT_EQ(DecodeRobotsText(QByteArray("# \x80")), QStringLiteral("# \u20ac"));
}

TEST(RobotsRatings, RobotsFile)
{
    struct Case
    {
        int errors, sitemaps, value;
        const char *recKey;
        int recCase;
    };
    // Each error takes 25 points, so one error with two sitemaps gives 75. Having no sitemap then
    // limits the value to 50: no errors gives 50, and four errors stay at 0.
    const Case cases[] = {
        {2, 0, 50, "IDS_254", 2}, // 100 - 50 at first, then not lowered further
        {0, 1, 100, "", 0},
        {1, 2, 75, "IDS_254", 2},
        {0, 0, 50, "IDS_254", 2},
        {4, 0, 0, "IDS_254", 2}, // a missing sitemap never raises a value
    };
    for (const Case &c : cases) {
        const TRating r = RateRobots(c.errors, c.sitemaps);
        EXPECT_EQ(r.Value, c.value) << c.errors << "/" << c.sitemaps;
        EXPECT_EQ(r.RecKey, QLatin1String(c.recKey)) << c.errors << "/" << c.sitemaps;
        EXPECT_EQ(r.RecCase, c.recCase) << c.errors << "/" << c.sitemaps;
    }
    // The texts are compared to the character, including the blank before the line break.
    EXPECT_EQ(*RateRobots(0, 1).Data, QStringLiteral("No errors have been found. \r\n1 Sitemap(s) found"));
    EXPECT_EQ(*RateRobots(2, 0).Data, QStringLiteral("2 problems have been found. \r\n0 Sitemap(s) found"));
    const TRating missing = RateRobotsMissing();
    EXPECT_EQ(missing.Value, 0);
    EXPECT_EQ(*missing.Data, QStringLiteral("\"robots.txt\" not found."));
    // Case 1 tells a missing file from a file with problems, which gets case 2 above.
    EXPECT_EQ(missing.RecCase, 1);
}

TEST(RobotsRatings, Sitemaps)
{
    EXPECT_EQ(RateSitemapFiles(0, 0).Value, 0);
    EXPECT_EQ(RateSitemapFiles(1, 0).Value, 100);
    EXPECT_TRUE(RateSitemapFiles(1, 0).RecKey.isEmpty());
    // Two sitemaps with one of them broken: half the points go and the recommendation appears.
    const TRating broken = RateSitemapFiles(2, 1);
    EXPECT_EQ(broken.Value, 50);
    EXPECT_EQ(*broken.Data, QStringLiteral("2 Sitemap(s) found\n1 broken URLs have found."));
    EXPECT_EQ(broken.RecKey, QStringLiteral("IDS_258"));

    // Three failing addresses take 15 points, 5 for each.
    const TRating three = RateSitemapContent(0, 3, 40, 40); // 40 addresses, 3 failing
    EXPECT_EQ(three.Value, 85);
    EXPECT_EQ(*three.Data, QStringLiteral("3 errors detected"));
    EXPECT_EQ(three.RecCase, 2);
    // One error in the first count alone takes 50 points, even with no addresses at all.
    EXPECT_EQ(RateSitemapContent(1, 0, 0, 0).Value, 50);
    EXPECT_EQ(*RateSitemapContent(0, 0, 12, 12).Data, QStringLiteral("No errors in sitemap(s) found."));
    // Addresses left unchecked are named in the text.
    EXPECT_EQ(*RateSitemapContent(0, 0, kMaxSitemapLocChecks, 300).Data,
              QStringLiteral("No errors in sitemap(s) found.\nOnly 200 of 300 addresses were checked: one analysis "
                             "checks at most 200."));
}

TEST(RobotsRatings, Address)
{
    // Path and query are dropped; scheme and host stay.
    EXPECT_EQ(RobotsURL(QStringLiteral("https://site.test/shop/index.html?x=1")),
              QStringLiteral("https://site.test/robots.txt"));
}
