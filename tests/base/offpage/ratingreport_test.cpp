// The site rating reports: what the bodies say, that every outside text is
// escaped, the order of a comparison, the filled template and its pictures.
#include "offpage/ztRatingReport.h"
#include "platform/Errors.h"
#include "support/NearlyFullDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds rating projects in memory and checks the HTML made from them, then the pictures and the
// finished report file on disk. The text callback here ignores the key and returns the English
// default, so the tests can look for literal English phrases. Most tests start from rated(),
// change a few fields, build the body lines and search them as one joined string. The last two
// tests write into a folder instead, first with room to spare and then on a full disk, where the
// earlier files must survive.
const TRatingTextProc kEnglish = [](const char *, const char *e) { return QString::fromUtf8(e); };

// BuildSVITree has to run first, since it creates the items that the tests later look up with
// FindItem. The rating is held in units of 1/10000, so 455500 is reported as 45.55. Rank 3 of 900
// is the same for each project, which gives the text 3/900.
std::unique_ptr<TsviProject> rated(const QString &url, int rating)
{
    auto doc = std::make_unique<TsviProject>();
    BuildSVITree(doc.get(), kEnglish);
    doc->URL = url;
    doc->Rating = rating;
    doc->Rank = 3;
    doc->Total = 900;
    return doc;
}

TEST(RatingReportTest, RatingBodyShowsRankOrUnavailable)
{
    auto doc = rated(QStringLiteral("http://a.test/"), 455500);
    doc->FindItem(QStringLiteral("NoCSS"))->SetMaxValue(5);
    doc->FindItem(QStringLiteral("NoCSS"))->SetValue(5);
    // A failed item only marks its own row with "Query failed"; the rank of the site is still
    // shown, as the checks below expect.
    doc->FindItem(QStringLiteral("SiteAge"))->Failed = true;
    const QString body = BuildRatingReport(doc.get(), QStringLiteral("http://top.test/top100.htm"), kEnglish)
                             .join(QLatin1Char('\n'));
    EXPECT_TRUE(body.contains(QStringLiteral("<h1>Quick Rating Index for http://a.test/</h1>")));
    EXPECT_TRUE(body.contains(QStringLiteral("Overall Site Rating: 45.55/100")));
    EXPECT_TRUE(body.contains(QStringLiteral("Site Rank Position: 3/900")));
    EXPECT_TRUE(body.contains(QStringLiteral("<a href=\"http://top.test/top100.htm\">sites</a>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<font color=\"red\">Query failed</font>")));
    EXPECT_TRUE(body.contains(QStringLiteral("Last Updated: N/A")));
    EXPECT_EQ(body.count(QStringLiteral("Component Rating:")), 4);

    // Failure of the whole project replaces the rank by "Unavailable". The empty address of the
    // top list also has to leave the link out altogether, not produce an empty one.
    doc->Failed = true;
    const QString failed = BuildRatingReport(doc.get(), QString(), kEnglish).join(QLatin1Char('\n'));
    EXPECT_TRUE(failed.contains(QStringLiteral("Site Rank Position: <font color=\"red\">Unavailable</font>")));
    EXPECT_FALSE(failed.contains(QStringLiteral("<a href")));
}

TEST(RatingReportTest, HostileTextsAreEscaped)
{
    // One text covers several dangers: a script tag, a quote that could end an attribute, an
    // ampersand, and the opening of a template placeholder that must not be filled later.
    const QString evil = QStringLiteral("<script>alert(1)</script>\"&<#SVICONTENT>");
    auto doc = rated(QStringLiteral("http://a.test/\"><script>x</script>"), 0);
    doc->Values()->Items(0)->Title = evil;
    doc->Values()->Items(0)->Description = evil;
    doc->FindItem(QStringLiteral("GooglePageRank"))->Data = evil;
    doc->FindItem(QStringLiteral("GooglePageRank"))->Title = evil;
    auto other = rated(evil, 0);
    // Only the text for IDS_30 turns hostile, which shows that the texts from the callback are
    // escaped like the project's own data.
    const TRatingTextProc hostileTexts = [&](const char *key, const char *e) {
        return QString::fromLatin1(key) == QLatin1String("IDS_30") ? evil : QString::fromUtf8(e);
    };
    // Both reports go into one string, so the two checks for forbidden text cover the single
    // rating and the comparison together.
    const QString body = BuildRatingReport(doc.get(), evil, hostileTexts).join(QLatin1Char('\n'))
                         + BuildCompareReport({doc.get(), other.get()}, hostileTexts).join(QLatin1Char('\n'));
    EXPECT_FALSE(body.contains(QLatin1String("<script")));
    EXPECT_FALSE(body.contains(QLatin1String("<#")));
    EXPECT_TRUE(body.contains(QLatin1String("http://a.test/&quot;&gt;&lt;script&gt;")));
    // The exact form also rules out escaping twice, which would turn &lt; into &amp;lt;.
    EXPECT_TRUE(body.contains(QLatin1String("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&amp;&lt;#SVICONTENT&gt;")));
}

TEST(RatingReportTest, ComparisonOrderAndBody)
{
    auto a = rated(QStringLiteral("http://a.test/"), 400000);
    auto b = rated(QStringLiteral("http://b.test/"), 700000);
    auto c = rated(QStringLiteral("http://c.test/"), 550000);
    // The array holds plain pointers; the unique_ptrs above own the projects and must outlive it.
    // Sorting puts the highest rating first: 70, 55, 40 gives b, c, a.
    TsviProjectsArray docs{a.get(), b.get(), c.get()};
    SortSVIByPercent(docs);
    EXPECT_EQ(docs, (TsviProjectsArray{b.get(), c.get(), a.get()}));

    // Equal ones keep their order.
    auto d = rated(QStringLiteral("http://d.test/"), 550000);
    // c and d both have 550000, so after b moves to the front they must still stand as c, d.
    TsviProjectsArray ties{c.get(), d.get(), b.get()};
    SortSVIByPercent(ties);
    EXPECT_EQ(ties, (TsviProjectsArray{b.get(), c.get(), d.get()}));

    // Set after the sort, so the order b, c, a stays. One site then shows "Unavailable" and the
    // other two show their rank, which explains the counts 1 and 2 below.
    c->Failed = true;
    const QString body = BuildCompareReport(docs, kEnglish).join(QLatin1Char('\n'));
    EXPECT_TRUE(body.contains(QStringLiteral("<h1>Compare Websites</h1>")));
    EXPECT_LT(body.indexOf(QStringLiteral("http://b.test/")), body.indexOf(QStringLiteral("http://c.test/")));
    EXPECT_EQ(body.count(QStringLiteral("Unavailable")), 1);
    EXPECT_EQ(body.count(QStringLiteral("Site Rank Position: 3/900")), 2);
    EXPECT_TRUE(body.contains(QStringLiteral("<td><strong>70.00</strong></td>")));
    // The site rows, the head, the group rows and the overall row.
    EXPECT_EQ(body.count(QStringLiteral("<tr>")), 3 + 1 + 4 + 1);
}

TEST(RatingReportTest, TemplateAndPictures)
{
    vx::test::TestEnv env;
    const QString folder = env.path(QStringLiteral("SVI"));
    WriteSVIReportImages(folder, 73.5);
    // A QImage is null when its file is missing or can't be decoded, so one check covers both.
    for (const QString &name : SVIGroupImages() + QStringList{QStringLiteral("bg4.png")})
        EXPECT_FALSE(QImage(QDir(folder).filePath(name)).isNull()) << name.toStdString();
    const QImage index(QDir(folder).filePath(QStringLiteral("svi_index.jpg")));
    ASSERT_FALSE(index.isNull());
    EXPECT_EQ(index.size(), QSize(100, 91));
    // The number is drawn: the picture differs from the empty badge.
    EXPECT_NE(SVIIndexImage(10).convertToFormat(QImage::Format_RGB32),
              SVIIndexImage(99).convertToFormat(QImage::Format_RGB32));

    const QString file = QDir(folder).filePath(QStringLiteral("site_rating.html"));
    // The title is plain text and gets escaped, while body lines are HTML and go in unchanged.
    // Whatever builds the body must therefore escape outside texts beforehand, as the report
    // builders do.
    GenerateSVIReport(file, QStringLiteral("Quick <Rating>"), {QStringLiteral("<p>body line</p>")});
    const QString html = QString::fromUtf8(vx::test::readFile(file));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Quick &lt;Rating&gt;</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p>body line</p>")));
    for (const char *cls : {".sm", ".plz", ".title-cell", ".cleartable", ".tbl", ".floatleft", "bg4.png"})
        EXPECT_TRUE(html.contains(QLatin1String(cls))) << cls;
}

// Pictures and report that do not fit on the disk: an error with the cause,
// and the files of the last rating stay as they were.
TEST(RatingReportTest, AWriteThatFailsIsToldAndTheOldFilesStay)
{
    vx::test::TestEnv env;
    vx::test::NearlyFullDisk disk(env.path(QStringLiteral("SVI")));
    const QDir folder(disk.folder());
    WriteSVIReportImages(folder.path(), 73.5);
    const QString report = folder.filePath(QStringLiteral("site_rating.html"));
    GenerateSVIReport(report, QStringLiteral("Quick Rating"), {QStringLiteral("<p>last rating</p>")});
    // A copy of each file by name, taken while the first rating is complete on disk and before the
    // room is used up.
    QMap<QString, QByteArray> before;
    for (const QString &name : folder.entryList(QDir::Files))
        before[name] = vx::test::readFile(folder.filePath(name));
    disk.leaveRoom(0);
    // Both writes differ from the first ones, with 20 instead of 73.5 and a body of 20000
    // characters, so an overwritten file could not pass for the old one.
    const std::function<void()> writes[] = {
        [&] { WriteSVIReportImages(folder.path(), 20); },
        [&] { GenerateSVIReport(report, QStringLiteral("Quick Rating"), {QStringLiteral("<p>new</p>").repeated(2000)}); },
    };
    for (const auto &write : writes) {
        const QString told = vx::test::errorOf(write);
        EXPECT_TRUE(told.contains(disk.errorText())) << told.toStdString();
    }
    disk.release();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(vx::test::readFile(folder.filePath(it.key())), it.value()) << it.key().toStdString();
}

} // namespace
