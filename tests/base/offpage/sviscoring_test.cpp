// The site value measurements: the score of every step from what it read,
// and the readers of the outside pages and of the home page.
#include "offpage/ztSVIScoring.h"
#include "platform/DateTime.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Feeds fixed counts, dates and small pages to the scoring functions and compares the results with
// literal numbers. Home pages go through AnalyzeSVIPage first, and the facts it returns are what
// the frame, script, style and image scores take. The readers of outside pages get bare strings,
// so these tests need no network. kEnglishText picks the second of the two strings it is handed,
// which lets a test compare the English wording in a score's Data.
const TSVIText kEnglishText = [](const char *, const char *e) { return QString::fromUtf8(e); };

// The expected numbers show the curves: links gain 30 per power of ten with no cap (5e9 gives 30 *
// 9.699 = 291), reputation gains 20 (100 gives 40), and bookmarks gain 2 but stop at 10. Authority
// 45.5 becomes 46 and 44.5 becomes 44, so halves go to the even number.
TEST(SVIScoringTest, ScoreTable)
{
    struct Case
    {
        const char *what;
        int got;
        int expected;
    } cases[] = {
        {"traffic rank 0", SVIScoreTrafficRank(0), 0},
        {"traffic rank 1", SVIScoreTrafficRank(1), 100},
        {"traffic rank 2", SVIScoreTrafficRank(2), 100},
        {"traffic rank 10", SVIScoreTrafficRank(10), 100},
        {"traffic rank 100", SVIScoreTrafficRank(100), 71},
        {"traffic rank 1e6", SVIScoreTrafficRank(1000000), 41},
        {"traffic rank -3", SVIScoreTrafficRank(-3), 0},
        {"reputation 1", SVIScoreReputation(1), 0},
        {"reputation 100", SVIScoreReputation(100), 40},
        {"reputation 1e5", SVIScoreReputation(100000), 100},
        {"links 1", SVIScoreLinks(1), 0},
        {"links 10", SVIScoreLinks(10), 30},
        {"links 1000", SVIScoreLinks(1000), 90},
        {"links 5e9 (past 32 bits)", SVIScoreLinks(5000000000LL), 291},
        {"bookmarks 0", SVIScoreBookmarks(0), 0},
        {"bookmarks 1", SVIScoreBookmarks(1), 0},
        {"bookmarks 1000", SVIScoreBookmarks(1000), 6},
        {"bookmarks 1e9", SVIScoreBookmarks(1000000000), 10},
        {"page rank 7", SVIScorePageRank(7), 70},
        {"page rank 11", SVIScorePageRank(11), -1},
        {"page rank -1", SVIScorePageRank(-1), -1},
        {"directory 0", SVIScoreDirectory(0), 0},
        {"directory 3", SVIScoreDirectory(3), 25},
        {"authority 45.5", SVIScoreDomainAuthority(45.5), 46},
        {"authority 44.5", SVIScoreDomainAuthority(44.5), 44},
        {"authority -3 (floor)", SVIScoreDomainAuthority(-3), 0},
        {"html 0 findings", SVIScoreHTMLCheck(0), 100},
        {"html 10 findings", SVIScoreHTMLCheck(10), 70},
        {"html 255 findings", SVIScoreHTMLCheck(255), 0},
        {"embedded 7", SVIScoreEmbedded(7), 0},
        {"embedded 2", SVIScoreEmbedded(2), 3},
        {"sitemaps 0", SVIScoreSitemaps(0), 0},
        {"sitemaps 2", SVIScoreSitemaps(2), 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(SVIScoringTest, SiteAgeInHundredsOfDays)
{
    // A fixed moment keeps the result independent of the clock. TDateTime counts days, so 250 days
    // back scores 250 / 100 = 2; 20000 days would give 200 but is held at 40, and a start in the
    // future gives 0.
    const TDateTime now = vx::toTDateTime(QDateTime(QDate(2020, 1, 1), QTime(12, 0)));
    EXPECT_EQ(SVIScoreSiteAge(now - 99, now), 0);
    EXPECT_EQ(SVIScoreSiteAge(now - 250, now), 2);
    EXPECT_EQ(SVIScoreSiteAge(now - 20000, now), 40);
    EXPECT_EQ(SVIScoreSiteAge(now + 500, now), 0);
}

// Scripts and styles start at 5 and lose points per embedded block: one script gives 4, seven give
// 0. A script with an empty src still counts as embedded. A frameset scores 5 with a lower-case
// noframes but 0 with NOFRAMES, so the case of that tag matters.
TEST(SVIScoringTest, HomePageFacts)
{
    struct Case
    {
        const char *html;
        int frames, noframes, scripts, styles;
    } cases[] = {
        {"<html><body><script>a()</script><script>b()</script><script>c()</script><script>d()</script>"
         "<script>e()</script><script>f()</script><script>g()</script></body></html>",
         10, -1, 0, 5},
        {"<html><head><script src=\"a.js\"></script></head><body>x</body></html>", 10, -1, 5, 5},
        {"<html><head><script src=\"\"></script><style>p{}</style></head></html>", 10, -1, 4, 4},
        {"<html><frameset><frame src=a><NOFRAMES>old</NOFRAMES></frameset></html>", 0, 0, 5, 5},
        {"<html><frameset><frame src=a><noframes>old</noframes></frameset></html>", 5, 1, 5, 5},
    };
    for (const Case &c : cases) {
        const TSVIPageFacts f = AnalyzeSVIPage(QString::fromUtf8(c.html));
        EXPECT_TRUE(f.IsHTML) << c.html;
        EXPECT_EQ(SVIScoreFrames(f, kEnglishText).Value, c.frames) << c.html;
        EXPECT_EQ(SVIScoreScripts(f, kEnglishText).Value, c.scripts) << c.html;
        EXPECT_EQ(SVIScoreStyles(f, kEnglishText).Value, c.styles) << c.html;
    }
    // The total in brackets includes the script loaded through src, while the first number leaves
    // it out.
    EXPECT_EQ(SVIScoreScripts(AnalyzeSVIPage(QStringLiteral("<p><script>x</script><script src=a></script>")), kEnglishText)
                  .Data,
              QStringLiteral("1 script(s) (of 2) are embedded."));
    EXPECT_FALSE(AnalyzeSVIPage(QStringLiteral("plain words only")).IsHTML);
}

// The expected values fit 200 * characters / pixels, held at 10: 500 characters against 200x100
// pixels give 5, against 1000x100 give 1. An image whose width or height is absent or no number
// adds no area.
TEST(SVIScoringTest, TextToImages)
{
    const QString text(500, QLatin1Char('w'));
    struct Case
    {
        QString html;
        int expected;
    } cases[] = {
        {QStringLiteral("<body>%1</body>").arg(text), 10},
        {QStringLiteral("<body>%1<img src=a></body>").arg(text), 10},
        {QStringLiteral("<body>%1<img width=100 height=100></body>").arg(text), 10},
        {QStringLiteral("<body>%1<img width=1000 height=100><img width=x height=5></body>").arg(text), 1},
        {QStringLiteral("<body>%1<img width=200 height=100></body>").arg(text), 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SVIScoreTextToImages(AnalyzeSVIPage(c.html), kEnglishText).Value, c.expected) << c.html.toStdString();
    // Sizes past 32 bits when multiplied stay exact.
    TSVIPageFacts huge;
    // Here the ratio is 0.00005, far too small for a single point.
    huge.BodyTextLength = 50000000;
    huge.ImageArea = 1000000000000LL;
    EXPECT_EQ(SVIScoreTextToImages(huge, kEnglishText).Value, 0);
}

TEST(SVIScoringTest, OutsidePageReaders)
{
    int pr = -1;
    EXPECT_TRUE(ParseSVIPageRank(QStringLiteral("<div aria-valuenow=\"6\">"), pr));
    EXPECT_EQ(pr, 6);
    EXPECT_FALSE(ParseSVIPageRank(QStringLiteral("<div aria-valuenow=\"n/a\">"), pr));
    EXPECT_FALSE(ParseSVIPageRank(QStringLiteral("<div>"), pr));

    const QString site = QStringLiteral("http://example.test/");
    // The address is searched in its percent-encoded form without the scheme, and each occurrence
    // counts.
    EXPECT_EQ(CountSVIDirectoryHits(QStringLiteral("x%2f%2fexample.test%2f a %2f%2fexample.test%2f"), site), 2);
    // The zrpmsg class marks a page without results, so the encoded address further on must not be
    // counted.
    EXPECT_EQ(CountSVIDirectoryHits(QStringLiteral("<p class=\"msg zrpmsg\">none</p> %2f%2fexample.test%2f"), site), 0);

    TDateTime d = 0;
    EXPECT_TRUE(ParseSVIRegistered(QStringLiteral("<td>date registered</td><td><strong>2001-02-03</strong>"), d));
    EXPECT_EQ(vx::toQDateTime(d).date(), QDate(2001, 2, 3));
    // The label alone is not enough: an empty date and month 13 both make the reader return false.
    EXPECT_FALSE(ParseSVIRegistered(QStringLiteral("date registered <strong></strong>"), d));
    EXPECT_FALSE(ParseSVIRegistered(QStringLiteral("date registered <strong>2001-13-03</strong>"), d));

    EXPECT_EQ(ParseSVIBookmarkCount(QStringLiteral("<span class=\"title\">Saved by 1,234 people times")), 1234);
    EXPECT_EQ(ParseSVIBookmarkCount(QStringLiteral("nothing")), 0);
    EXPECT_EQ(ParseSVIDomainCount(QStringLiteral("<p id=\"domain_count\">42 bookmarks</p>")), 42);
    // Without the word after the number the count is 0, although the digits are there.
    EXPECT_EQ(ParseSVIDomainCount(QStringLiteral("<p id=\"domain_count\">42")), 0);

    // Directive names match in either case, blanks around the address are dropped, and a line
    // without a colon yields nothing. The order of the file is kept.
    EXPECT_EQ(SVISitemapAddresses(QStringLiteral("User-agent: *\r\nSitemap: http://a.test/s.xml\r\n"
                                                 "  sitemap:http://a.test/b.xml  \nDisallow: /\nsitemap\n")),
              QStringList({QStringLiteral("http://a.test/s.xml"), QStringLiteral("http://a.test/b.xml")}));
}

TEST(SVIScoringTest, ScriptLiteralsCannotBreakOut)
{
    EXPECT_EQ(SVIScriptLiteral(QStringLiteral("example.test")), QStringLiteral("\"example.test\""));
    const QString hostile = SVIScriptLiteral(QStringLiteral("a\";alert(1);//</script>\n"));
    EXPECT_TRUE(hostile.startsWith(QLatin1Char('"')));
    EXPECT_TRUE(hostile.endsWith(QLatin1Char('"')));
    // The outer quotes are cut off first; a quote left inside must then have a backslash before
    // it, or the string would end early.
    EXPECT_FALSE(hostile.mid(1, hostile.size() - 2).contains(QRegularExpression(QStringLiteral("(^|[^\\\\])\""))));
    // An HTML parser ends the script element at this text even inside a JavaScript string.
    EXPECT_FALSE(hostile.contains(QLatin1String("</script")));
    EXPECT_FALSE(hostile.contains(QLatin1Char('\n')));
}

TEST(SVIScoringTest, FindingsFileLines)
{
    vx::test::TestEnv env;
    EXPECT_EQ(CountSVIFindings(env.writeFile(QStringLiteral("e.txt"), "a\nb\nc\n")), 3);
    // The count 255 for an unreadable file is the one SVIScoreHTMLCheck turns into 0 points, so a
    // missing result never looks like a page without findings.
    EXPECT_EQ(CountSVIFindings(env.path(QStringLiteral("missing.txt"))), 255);
}

} // namespace
