// The site scanner's and PageRank calculator's list texts and report bodies.
#include "sitetools/ztWebsiteScannerTools.h"

#include "platform/DateTime.h"
#include "support/TestEnv.h"
#include "web/ThisAndThat.h"
#include "web/ztPageRank.h"
#include "web/ztSiteMapManager.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// The visible characters of an escaped text between its breaks.
QStringList pieces(const QString &broken)
{
    // Splitting is exact because an escaped text holds no "<" of its own, so each "<br/>" is an
    // inserted break. One break gives two pieces.
    return broken.split(QStringLiteral("<br/>"));
}

int visibleLength(const QString &escaped)
{
    // Each entity is swapped for one letter before counting, so "a&amp;b" counts as 3. The result
    // is in code units, which equals characters for the plain texts used here.
    QString s = escaped;
    for (const char *e : {"&amp;", "&lt;", "&gt;", "&quot;"})
        s.replace(QLatin1String(e), QStringLiteral("x"));
    return int(s.size());
}

} // namespace

TEST(BreakEscapedText, BreaksBeforeEveryFiftiethCharacterNeverInsideAnEntity)
{
    struct Case
    {
        const char *name;
        QString text; // before escaping
        int breaks;
    };
    const QString a50(50, QLatin1Char('a'));
    // The first piece holds 49 characters and a full later one 50, so 51 split into 49 and 2, and
    // 120 into 49, 50 and 21. A text of exactly 50 stays whole instead of leaving one character on
    // its own.
    const Case cases[] = {
        {"50 characters stay whole", a50, 0},
        {"51 characters break once", a50 + QStringLiteral("b"), 1},
        {"120 characters break twice", QString(120, QLatin1Char('u')), 2},
        // "&" is the 49th, 50th and 51st character in turn: the entity moves as one.
        {"entity before the break", QString(48, QLatin1Char('u')) + QStringLiteral("&") + QString(71, QLatin1Char('v')), 2},
        {"entity at the break", QString(49, QLatin1Char('u')) + QStringLiteral("&") + QString(70, QLatin1Char('v')), 2},
        {"entity after the break", QString(50, QLatin1Char('u')) + QStringLiteral("<") + QString(69, QLatin1Char('v')), 2},
        {"entities everywhere", QString(120, QLatin1Char('&')), 2},
    };
    for (const Case &c : cases) {
        // Escaping comes first and breaking second; the other way round the inserted "<br/>" would
        // itself be escaped and shown as text.
        const QString escaped = EscapeHTML(c.text);
        const QString broken = BreakEscapedText(escaped);
        const QStringList parts = pieces(broken);
        EXPECT_EQ(parts.size() - 1, c.breaks) << c.name;
        // Nothing lost, nothing cut: the parts join to the escaped text, and
        // the break stands before the 50th and the 100th character.
        EXPECT_EQ(parts.join(QString()), escaped) << c.name;
        // Measured in visible characters: 48 letters and "&amp;" are 53 code units but count as
        // 49.
        if (c.breaks > 0) {
            EXPECT_EQ(visibleLength(parts.at(0)), 49) << c.name;
        }
        if (c.breaks > 1) {
            EXPECT_EQ(visibleLength(parts.at(1)), 50) << c.name;
        }
        for (const QString &part : parts) {
            EXPECT_FALSE(part.endsWith(QLatin1Char('&'))) << c.name;
            // A break can cut just the last entity of a piece, so it is enough that a semicolon
            // follows the last "&". A piece without "&" has nothing to check.
            const qsizetype amp = part.lastIndexOf(QLatin1Char('&'));
            if (amp >= 0) {
                EXPECT_GT(part.indexOf(QLatin1Char(';'), amp), amp) << c.name << ": entity cut in " << part.toStdString();
            }
        }
    }
}

TEST(BreakEscapedText, KeepsSurrogatePairsTogether)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two code units
    // 49 letters put the first emoji exactly where the break falls. Counting or cutting one code
    // unit further would leave half of the pair at the end of the first piece.
    QString text(49, QLatin1Char('u'));
    for (int i = 0; i < 10; ++i)
        text += emoji;
    const QStringList parts = pieces(BreakEscapedText(text));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts.at(1).startsWith(emoji));
}

TEST(CrawlTreeReportBody, WritesEveryRowEscapedInTreeOrder)
{
    QStandardItemModel tree;
    tree.setHorizontalHeaderLabels({QStringLiteral("URL"), QStringLiteral("Title")});
    auto *page = new QStandardItem(QStringLiteral("http://site.test/") + QString(60, QLatin1Char('p')));
    // Child rows hang on the item in the first column, which is why the page is made before its
    // own row is added. The model takes over the items and deletes them with itself.
    page->appendRow({new QStandardItem(QStringLiteral("http://site.test/a?x=1&y=2")), new QStandardItem(QStringLiteral("<nofollow>"))});
    tree.appendRow({page, new QStandardItem(QStringLiteral("Fish & <Chips>"))});
    tree.appendRow({new QStandardItem(QStringLiteral("http://site.test/b")), new QStandardItem(QStringLiteral("B"))});

    // No manager is passed, so the body has to be built from the tree alone; the fixed date keeps
    // it the same from run to run.
    const QString body = CrawlTreeReportBody(QStringLiteral("Site Scanner Report"), QStringLiteral("Site Scan Results"),
                                             nullptr, &tree, true, 45000.0);
    EXPECT_TRUE(body.contains(QStringLiteral("<h1>Site Scanner Report</h1>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<td class=\"title-cell\">URL</td><td class=\"title-cell\">Title</td>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<td>Fish &amp; &lt;Chips&gt;</td>")));
    EXPECT_FALSE(body.contains(QStringLiteral("<Chips>")));
    // Child rows follow their page; rows alternate plain and "odd".
    const qsizetype page1 = body.indexOf(QStringLiteral("<tr><td>http://site.test/"));
    // The child sits between the two pages and takes the "odd" class, so the alternation counts
    // written rows and does not start again at each level.
    const qsizetype child = body.indexOf(QStringLiteral("<tr class=\"odd\"><td>http://site.test/a?x=1&amp;y=2</td><td>&lt;nofollow&gt;</td>"));
    const qsizetype page2 = body.indexOf(QStringLiteral("<tr><td>http://site.test/b</td>"));
    // indexOf() gives -1 when nothing is found. With the first position known to be valid, the two
    // comparisons that follow also prove that the other rows were found.
    ASSERT_GE(page1, 0);
    EXPECT_GT(child, page1);
    EXPECT_GT(page2, child);
    EXPECT_EQ(body.count(QStringLiteral("<br/>")), 1); // the 77-character page address
}

TEST(PageRankCalculation, SmallGraphsReachTheirAnalyticValues)
{
    struct Case
    {
        const char *name;
        int pages;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
        std::vector<double> expected;
    };
    // A star of four leaves whose centre nobody links to: 0.15 for the
    // centre, 0.15 + 0.85 * 0.15 / 4 for each leaf.
    const double leaf = 0.15 + 0.85 * 0.15 / 4;
    // Two pages that link each other settle where r = 0.15 + 0.85 * r, so r is 1. In the star a
    // leaf gets 0.15 + 0.031875 = 0.181875, and the centre stays at 0.15, so the rank of leaves
    // without links is not handed out to other pages.
    const Case cases[] = {
        {"two pages linking each other", 2, {{0, 1}, {1, 0}}, {1.0, 1.0}},
        {"star", 5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}, {0.15, leaf, leaf, leaf, leaf}},
    };
    for (const Case &c : cases) {
        std::vector<double> ranks;
        CalculatePageRanks(TPageRankGraph::FromEdges(c.pages, c.edges), ranks, 0.85);
        // Ends the test on a wrong count, as the loop reads the expected values by the index of
        // the results.
        ASSERT_EQ(ranks.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < ranks.size(); ++i)
            EXPECT_NEAR(ranks[i], c.expected[i], 0.001) << c.name << " page " << i;
    }
}

TEST(WebsiteScannerRows, LinkRowsShowTheirURLAndNofollow)
{
    TLinkCheckManager m;
    m.SetBaseURL(QStringLiteral("http://site.test/"));
    TXMLUrlItem *page = m.NewNode(m.BaseURL());
    // The status matters: link rows are given for a completed page, and the end of the test sets
    // it back to see them go.
    page->Status = tsCompleted;
    page->StatusCode = 200;
    page->Title = QStringLiteral("Home");
    page->OutLinks()->AddLink(QStringLiteral("http://site.test/a"), false, {{QStringLiteral("a"), QStringLiteral("A"), QString()}});
    page->OutLinks()->AddLink(QStringLiteral("http://site.test/b"), false,
                              {{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("rel=\"nofollow\"")}});
    const QList<TCrawlChild> children = WebsiteScannerChildren(page);
    ASSERT_EQ(children.size(), 2);
    // The row names the page and, by the child's Tag, one of its links. Swapping the Tag further
    // down is enough to turn it into the row of the other link.
    TCrawlRow link{page, page, children.at(1).Tag, 1, {}};
    EXPECT_EQ(WebsiteScannerCellText(link, 0), QStringLiteral("http://site.test/b"));
    EXPECT_EQ(WebsiteScannerCellText(link, 1), QStringLiteral("<nofollow>"));
    EXPECT_EQ(WebsiteScannerCellText(link, 2), QString());
    // The nofollow link is marked with the tone of a failure although nothing was fetched for it;
    // the plain link keeps the normal tone.
    EXPECT_EQ(WebsiteScannerRowTone(link), TRowTone::Failed);
    link.Tag = children.at(0).Tag;
    EXPECT_EQ(WebsiteScannerCellText(link, 1), QString());
    EXPECT_EQ(WebsiteScannerRowTone(link), TRowTone::Normal);
    // A page still waiting has no link rows yet.
    page->Status = tsPending;
    EXPECT_TRUE(WebsiteScannerChildren(page).isEmpty());
}

TEST(CrawlTreeReport, AnEmptyListKeepsTheReportOfTheSameMinute)
{
    vx::test::TestEnv env;
    TLinkCheckManager m;
    // The base address reaches the body through the manager, and its quote and tag must come out
    // escaped; the check for "<script>x" below depends on this value.
    m.SetBaseURL(QStringLiteral("http://site.test/\"><script>x</script>"));
    const QString folder = env.path(QStringLiteral("Reports/"));
    QDir().mkpath(folder);
    QStandardItemModel tree;
    tree.setHorizontalHeaderLabels({QStringLiteral("URL")});
    // Taken once and passed to each call, so that all reports fall in the same minute and get the
    // same file name even if the clock moves on.
    const TDateTime now = vx::Now();
    // Captures by reference and builds the text when called, so each report shows the tree as it
    // is at that moment.
    const auto body = [&] { return CrawlTreeReportBody(QStringLiteral("T"), QStringLiteral("R"), &m, &tree, true, now); };
    // A file that cannot be opened reads as an empty string, which fails the checks that look for
    // an address.
    const auto read = [](const QString &name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };

    tree.appendRow(new QStandardItem(QStringLiteral("http://site.test/first")));
    const QString file = GenerateCrawlTreeReport(QStringLiteral("sitescanner_"), folder, QStringLiteral("T"), &tree, now, body);
    EXPECT_TRUE(read(file).contains(QStringLiteral("http://site.test/first")));
    EXPECT_FALSE(read(file).contains(QStringLiteral("<script>x")));

    // Same minute, no rows: the file stays as it was.
    tree.clear();
    // The name of the existing report is still returned, so a caller can open it although nothing
    // new was written.
    EXPECT_EQ(GenerateCrawlTreeReport(QStringLiteral("sitescanner_"), folder, QStringLiteral("T"), &tree, now, body), file);
    EXPECT_TRUE(read(file).contains(QStringLiteral("http://site.test/first")));

    // Same minute with rows: the second report replaces the first.
    tree.appendRow(new QStandardItem(QStringLiteral("http://site.test/second")));
    GenerateCrawlTreeReport(QStringLiteral("sitescanner_"), folder, QStringLiteral("T"), &tree, now, body);
    EXPECT_TRUE(read(file).contains(QStringLiteral("http://site.test/second")));
    // The first address must be gone, which rules out that the second report was appended.
    EXPECT_FALSE(read(file).contains(QStringLiteral("http://site.test/first")));
}
