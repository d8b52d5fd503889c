/*
 * Feeds short hand-written pages to ReadRobotPage and checks the title, meta texts, body text and
 * links it takes from them. The resulting TRobotPage then goes to the builders of the keyword
 * cloud, the link table and the content page, whose HTML lines are compared. The builders get
 * their captions through a function passed in, so the expected lines do not depend on a language
 * file. The table of robot names and user agents is tested on its own.
 */
#include "pagetools/ztWebRobotPage.h"

#include "generalutils/muClasses.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the language texts. An unknown key comes back unchanged, so a missing row would
// show up as its key in the output. The density text is a format: with 66.67 it becomes
// "Density=66.67 %".
QString englishText(const QString &key)
{
    static const QMap<QString, QString> texts = {
        {QStringLiteral("IDS_5"), QStringLiteral("Web page title")},
        {QStringLiteral("IDS_8"), QStringLiteral("Description meta tag")},
        {QStringLiteral("IDS_11"), QStringLiteral("Keywords meta tag")},
        {QStringLiteral("IDS_14"), QStringLiteral("Body text")},
        {QStringLiteral("IDS_20"), QStringLiteral("Density=%s %%")},
        {QStringLiteral("IDS_24"), QStringLiteral("Outbound Links")},
        {QStringLiteral("IDS_Text"), QStringLiteral("Text")},
        {QStringLiteral("IDS_31"), QStringLiteral("Attributes")},
    };
    return texts.value(key, key);
}

// Leaves title, description and keywords empty, so that only the body adds to the result.
TRobotPage bodyOnly(const QString &body)
{
    TRobotPage page;
    page.BodyText = body;
    return page;
}

} // namespace

TEST(RobotUserAgents, FourteenRowsInOrder)
{
    const QStringList &table = RobotUserAgents();
    ASSERT_EQ(table.size(), 14);
    // A row is a name, "=" and a user agent. The first row is "=" alone, so both of its parts are
    // empty.
    EXPECT_EQ(table[0], QStringLiteral("="));
    EXPECT_EQ(RobotName(0), QString());
    EXPECT_EQ(RobotUserAgent(0), QString());
    EXPECT_EQ(RobotName(1), QStringLiteral("Googlebot"));
    EXPECT_EQ(RobotUserAgent(1),
              QStringLiteral("Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)"));
    EXPECT_EQ(RobotUserAgent(3), QStringLiteral("Googlebot-Image/1.0"));
    EXPECT_EQ(RobotName(11), QStringLiteral("Bingbot-Windows Phone"));
    EXPECT_EQ(RobotName(13), QStringLiteral("Ask Jeeves"));
    EXPECT_EQ(RobotUserAgent(13), QStringLiteral("Mozilla/2.0 (compatible; Ask Jeeves)"));
    // One past the last row gives an empty name instead of failing.
    EXPECT_EQ(RobotName(14), QString());
    for (const QString &line : table)
        EXPECT_FALSE(RobotUserAgent(int(table.indexOf(line))).contains(QLatin1Char('\n')));
}

TEST(KeywordCloud, CatDogCat)
{
    // "Cat" and "cat" are one word seen twice among three, so 2/3 gives 66.67 % and 1/3 gives
    // 33.33 %. The spelling shown is that of the first sighting. The null pointer means no stop
    // words.
    const QStringList lines = BuildKeywordCloud(bodyOnly(QStringLiteral("Cat dog cat.")), nullptr, englishText);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("<span style=\"font-size:10px\" title=\"Density=66.67 %\"> Cat </span>"));
    EXPECT_EQ(lines[1], QStringLiteral("<span style=\"font-size:8px\" title=\"Density=33.33 %\"> dog </span>"));
}

TEST(KeywordCloud, ShortWordsAndStopWordsDropped)
{
    TStrings stop;
    stop.SetSorted(true);
    stop.Add(QStringLiteral("the"));
    stop.Add(QStringLiteral("with"));
    TCloudWords words;
    // "ox", "is", "at" and "a" are dropped as too short, "The", "THE" and "with" as stop words
    // whatever their case. Hyphen, brackets, slashes and punctuation split words, so "hen-house"
    // counts as two.
    CountCloudWords(words, QStringLiteral("The ox is at the barn, with a hen-house (old)/new; THE end?\\yes"), 1,
                    &stop);
    EXPECT_EQ(words.keys(), (QStringList{"barn", "end", "hen", "house", "new", "old", "yes"}));
}

TEST(KeywordCloud, WeightsAddFromTheSecondSighting)
{
    TRobotPage page;
    page.BodyText = QStringLiteral("robots");
    page.Keywords = QStringLiteral("robots, crawler");
    page.Description = QStringLiteral("crawler");
    page.Title = QStringLiteral("Robots");
    const TCloudWords words = CloudWordsOf(page, nullptr);
    // The first sighting counts 1 wherever it is; later ones add the weight of their place.
    // "robots" is met in the body (1), then in the keywords (+2) and the title (+5), making 8.
    EXPECT_EQ(words.value(QStringLiteral("robots")).Count, 1 + 2 + 5);
    EXPECT_EQ(words.value(QStringLiteral("robots")).Word, QStringLiteral("robots"));
    // "crawler" is first met in the keywords (1), then in the description (+3). Reading the
    // description first would give 1 + 2, so the order of the parts matters.
    EXPECT_EQ(words.value(QStringLiteral("crawler")).Count, 1 + 3);
}

TEST(RobotPage, MetaTitleBodyAndLinksFromTheBytes)
{
    // A later description replaces an earlier one, HTTP-EQUIV is read like a name, and texts are
    // trimmed. An anchor without href is no link, and a relative address is resolved against the
    // page's own, port included.
    const TRobotPage page = ReadRobotPage(
        QStringLiteral("<html><head><title> Shop </title>"
                       "<meta name=\"Description\" content=\"first\">"
                       "<META HTTP-EQUIV=\"keywords\" content=\" a, b \">"
                       "<meta name=\"description\" content=\"second\"></head>"
                       "<body>Hello <a href=\"/x.html\" rel=\"nofollow\">X <b>page</b></a>"
                       "<a name=\"anchor\">no link</a><a href=\"http://other.test/\">Other</a></body></html>"),
        QStringLiteral("http://127.0.0.1:8080/dir/index.html"));
    EXPECT_EQ(page.Title, QStringLiteral("Shop"));
    EXPECT_EQ(page.Description, QStringLiteral("second"));
    EXPECT_EQ(page.Keywords, QStringLiteral("a, b"));
    EXPECT_TRUE(page.BodyText.contains(QStringLiteral("Hello")));
    ASSERT_EQ(page.Links.size(), 2);
    EXPECT_EQ(page.Links[0].URL, QStringLiteral("http://127.0.0.1:8080/x.html"));
    EXPECT_EQ(page.Links[0].Text, QStringLiteral("X page"));
    EXPECT_EQ(page.Links[0].Rel, QStringLiteral("nofollow"));
    EXPECT_EQ(page.Links[1].URL, QStringLiteral("http://other.test/"));

    const QStringList links = BuildLinksTable(page, englishText);
    EXPECT_TRUE(links.contains(QStringLiteral("<td style=\"color:#ff0000\">nofollow</td>")));
    EXPECT_TRUE(links.contains(QStringLiteral("<th>Attributes</th>")));
    // Only the second link has no rel value, hence exactly one empty cell.
    EXPECT_EQ(links.count(QStringLiteral("<td></td>")), 1);
}

TEST(RobotPage, TextsAsTheBrowserShowsThem)
{
    const TRobotPage page = ReadRobotPage(
        QStringLiteral("<html><head><title>Index &#8212; &quot;Docs&quot;</title></head>"
                       "<body><pre>&gt;&gt;&gt; print(&quot;%04d&quot; % 7)</pre></body></html>"),
        QStringLiteral("http://127.0.0.1/"));
    EXPECT_EQ(page.Title, QStringLiteral("Index \u2014 \"Docs\""));
    EXPECT_EQ(page.BodyText, QStringLiteral(">>> print(\"%04d\" % 7)"));
    // Neither the references' names nor signs alone are keywords.
    EXPECT_EQ(CloudWordsOf(page, nullptr).keys(), (QStringList{"%04d", "docs", "index", "print"}));
}

TEST(RobotPage, PageTextsAreEscaped)
{
    // Decoding turns the references in the title and body back into real tags, and the quotes in
    // href and the rel value are raw already. The builders therefore have to escape texts again
    // when they write HTML.
    TRobotPage page = ReadRobotPage(
        QStringLiteral("<html><head><title>&lt;script&gt;alert(1)&lt;/script&gt;</title></head><body>"
                       "<a href='\"onmouseover=\"x' rel='<b>'>&lt;img src=x&gt;</a></body></html>"),
        QStringLiteral("http://127.0.0.1/"));
    page.Description = QStringLiteral("\"><script>");
    const QString all = (BuildContentPage(page, englishText) + BuildLinksTable(page, englishText)
                         + BuildKeywordCloud(page, nullptr, englishText))
                            .join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QStringLiteral("<script"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("<img"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("<b>"))) << all.toStdString();
    // An unescaped quote would end the href value and let the rest become an attribute of its own.
    EXPECT_FALSE(all.contains(QStringLiteral("\"onmouseover"))) << all.toStdString();
}

TEST(RobotPage, EmptyDescriptionGivesAnEmptyBlock)
{
    const QStringList lines = BuildContentPage(bodyOnly(QStringLiteral("text")), englishText);
    // A missing text does not shorten the page: the description keeps its heading and a table with
    // one empty cell, so the lines after it stay at the same positions.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[2], QStringLiteral("<h5>Description meta tag</h5>"));
    EXPECT_EQ(lines[3], QStringLiteral("<table width=\"100%\"><tbody><tr><td></td></tr></tbody></table>"));
}
