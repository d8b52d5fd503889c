// The summary page of a project: every value escaped, only web addresses
// linked, the section links and the page frame.
#include "core/ztClasses.h"
#include "core/ztProjectSummary.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Hands each text back as it came, so the assertions can look for the source wording, such as the
// "Update" of the section links.
QString english(const QString &, const QString &text)
{
    return text;
}

// Passes no screenshot, so tests of texts and links need no picture file; the thumbnail test calls
// BuildProjectSummary itself to give one.
QString summaryOf(const TZTProject &p, const QString &file = QString())
{
    return vx::BuildProjectSummary(p, file, QString(), &english);
}

} // namespace

TEST(ProjectSummary, ValuesAreEscaped)
{
    TZTProject p;
    p.Title = QStringLiteral("<script>alert(1)</script> & \"co\"");
    p.URL = QStringLiteral("http://site.example/?a=1&b=2");
    p.Summary()->Sitemap = QStringLiteral("<b>found</b>");
    // This list entry is plain text to the page: its markup is escaped, and the only real tag
    // after it is the line break the builder adds.
    p.Summary()->TopRanks()->Add(QStringLiteral("<img src=x onerror=alert(1)>"));
    const QString html = summaryOf(p, QStringLiteral("/home/u/<odd>.sit"));
    EXPECT_FALSE(html.contains(QLatin1String("<script>")));
    EXPECT_TRUE(html.contains(QLatin1String("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;co&quot;")));
    EXPECT_TRUE(html.contains(QLatin1String("&lt;b&gt;found&lt;/b&gt;")));
    EXPECT_TRUE(html.contains(QLatin1String("&lt;img src=x onerror=alert(1)&gt;<br />")));
    EXPECT_TRUE(html.contains(QLatin1String("/home/u/&lt;odd&gt;.sit")));
    // Inside the attribute the "&" of the address is written as "&amp;", which a browser turns
    // back before it follows the link.
    EXPECT_TRUE(html.contains(QLatin1String("<a href=\"http://site.example/?a=1&amp;b=2\" target=\"_blank\">")));

    // An address that no browser would take as it stands is shown, not linked.
    p.URL = QStringLiteral("http://site.example/\"><script>x</script>");
    const QString odd = summaryOf(p);
    EXPECT_FALSE(odd.contains(QLatin1String("<script>")));
    // The target attribute marks an outgoing link. The section links carry only a bare number in
    // href, so they don't disturb this check.
    EXPECT_FALSE(odd.contains(QLatin1String("target=\"_blank\"")));
}

TEST(ProjectSummary, OnlyWebAddressesBecomeLinks)
{
    struct Case { const char *url; bool linked; };
    const Case cases[] = {
        {"https://example.com/", true},
        {"HTTP://example.com/page", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<script>x</script>", false},
        {"http://", false},
        {"\" onmouseover=\"alert(1)", false},
    };
    for (const Case &c : cases) {
        TZTProject p;
        p.URL = QString::fromLatin1(c.url);
        // The same address goes into two places of the page, so both ways of making a link are
        // held to one rule.
        p.Summary()->Top10()->Add(QString::fromLatin1(c.url));
        const QString html = summaryOf(p);
        const int links = html.count(QLatin1String("target=\"_blank\""));
        EXPECT_EQ(links, c.linked ? 2 : 0) << c.url; // the URL row and the top-10 entry
        EXPECT_FALSE(html.contains(QLatin1String("href=\"javascript"), Qt::CaseInsensitive)) << c.url;
        // The word itself may appear as shown text; what must not appear is the word followed by a
        // raw quote, as escaping makes that quote "&quot;".
        EXPECT_FALSE(html.contains(QLatin1String("onmouseover=\""))) << c.url;
    }
}

TEST(ProjectSummary, SectionsAndFigures)
{
    TZTProject p;
    p.URL = QStringLiteral("http://site.example/");
    p.Summary()->Backlinks = 1234;
    // Shown with two decimals. The pattern accepts "42.50" and "42,50", since the decimal sign may
    // follow the locale.
    p.Summary()->DomainAuthority = 42.5;
    p.Summary()->Top10()->Add(QStringLiteral("https://www.rival.example/deep/page.html"));
    const QString html = summaryOf(p);
    for (int section = 1; section <= 6; ++section)
        EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"%1\">Update</a>").arg(section))) << section;
    EXPECT_TRUE(html.contains(QLatin1String(">1234</td>")));
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral(">42[.,]50</td>"))));
    // Entries are numbered from 1. Only the start of the shown address is checked, so this says
    // nothing about the path behind the host.
    EXPECT_TRUE(html.contains(QLatin1String("#1&nbsp;https://www.rival.example")));

    struct Case { const char *address; int section; };
    const Case cases[] = {
        {"file:///tmp/x/3", 3}, {"file:///tmp/x/6", 6}, {"1", 1}, {"file:///tmp/x/7", 0},
        {"file:///tmp/x/0", 0}, {"file:///tmp/x/12", 0}, {"file:///tmp/x/03", 0}, {"http://site/2/x", 0},
        {"file:///tmp/x/summary.html", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::SummarySectionOf(QString::fromLatin1(c.address)), c.section) << c.address;
}

TEST(ProjectSummary, PageFrame)
{
    vx::test::TestEnv env;
    const QString out = env.path(QStringLiteral("summary.html"));
    // The body is ready HTML and goes in letter for letter. Its escaped "<#TITLE>" looks like a
    // placeholder and must not be filled in with the title.
    vx::WriteProjectSummaryPage(out, QStringLiteral("Vantrix 11"), QStringLiteral("template_blue.css"),
                                QStringLiteral("<p>body &lt;#TITLE&gt;</p>"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(page.contains(QLatin1String("<title>Vantrix 11</title>")));
    EXPECT_TRUE(page.contains(QLatin1String("href=\"template_blue.css\"")));
    EXPECT_TRUE(page.contains(QLatin1String("<div id=\"id_content\">\n<p>body &lt;#TITLE&gt;</p>")));
    EXPECT_TRUE(page.contains(QLatin1String("charset=utf-8")));
}

TEST(ProjectSummary, TheScreenshotIsAThumbnailThatOpensFullSize)
{
    vx::test::TestEnv env;
    // The bytes are no real picture, so the expected tag can't depend on decoding them. The blank
    // in the name must become "%20", and only the file name is linked, without its folder.
    const QString shot = env.writeFile(QStringLiteral("tmp/www example.jpg"), "JPG");
    TZTProject p;
    p.URL = QStringLiteral("https://www.example.com/");
    const QString html = vx::BuildProjectSummary(p, QString(), shot, &english);
    EXPECT_TRUE(html.contains(QLatin1String("<a href=\"www%20example.jpg\" target=\"_blank\">"
                                            "<img src=\"www%20example.jpg\" width=\"160\" alt=\"\" /></a>")))
        << html.toStdString();
}
