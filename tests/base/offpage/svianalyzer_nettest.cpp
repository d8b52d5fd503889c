// A site value rating run against loopback stand-ins of every source: when it
// takes a stored or received rating, what it measures, what it posts, and how
// failures and Cancel end it.
#include "core/ztUtilsExt.h"
#include "offpage/ztSVIAnalyzerRun.h"
#include "offpage/ztSVIDocument.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/TempFiles.h"
#include "support/NearlyFullDisk.h"
#include "support/SVIFixtureSite.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using vx::test::CurlSVIBrowsers;
using vx::test::SVIFixtureSite;

class SVIAnalyzerRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Noon is the reference for the ages used below: a reply dated 10:00 the same day is two
        // hours old.
        vx::setFixedNow(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
        BuildSVITree(&doc, [](const char *, const char *e) { return QString::fromUtf8(e); });
        // Cancel is modelled as an exception out of a wait. The browsers get the same function, so
        // the flag also takes effect while a page is loading.
        run.WaitStep = [this] {
            if (cancelled)
                throw vx::SilentAbort();
        };
        browsers.waitStep = run.WaitStep;
        run.LinksCount = [this](const QString &, qint64 &count) {
            count = 1000;
            return metricsAnswer;
        };
        // 45.5 has a fraction on purpose: the item holds whole numbers, and the first test expects
        // 46.
        run.DomainAuthority = [this](const QString &, double &authority) {
            authority = 45.5;
            return metricsAnswer;
        };
        base = site.srv.url(QStringLiteral("/"));
    }
    void TearDown() override
    {
        // The fixed time is not held by the fixture, so it would stay in force for later tests in
        // the same process.
        vx::resetClock();
    }

    // Compares the full address, so loads of service pages, or of the same server under the name
    // localhost, are not counted.
    int homeLoads() const { return int(browsers.loads.count(base)); }

    vx::test::TestEnv env;
    SVIFixtureSite site;
    // Must stay declared before run, which is given its address: members are built in this order
    // and destroyed in reverse.
    CurlSVIBrowsers browsers;
    TsviProject doc;
    TSVIAnalyzerRun run{&browsers};
    QString base;
    bool cancelled = false;
    bool metricsAnswer = true;
};

TEST_F(SVIAnalyzerRunTest, MeasuresEveryItemAndPostsTheRating)
{
    EXPECT_EQ(run.AnalyzeSite(&doc, base), TSVIOutcome::Rated) << run.LastError.toStdString();
    EXPECT_TRUE(run.Measured);
    EXPECT_TRUE(run.Posted);
    // SiteAge, ValidHTML and ImagesToText are checked only for not having failed; the table below
    // gives no value for them.
    for (const char *name : {"GooglePageRank", "YahooRank", "SiteAge", "mozLinks", "AlexaTrafficRank", "AlexaReputation",
                             "DomainAuthority", "delicious.com", "LinkArena", "ValidHTML", "NoFrames", "NoScripts",
                             "NoCSS", "SiteMapExists", "ImagesToText"})
        EXPECT_FALSE(doc.FindItem(QString::fromLatin1(name))->Failed) << name;
    const struct
    {
        const char *name;
        int value, max;
    } expected[] = {
        {"GooglePageRank", 60, 100}, {"YahooRank", 25, 25},       {"mozLinks", 90, 100},   {"AlexaTrafficRank", 71, 100},
        {"AlexaReputation", 60, 100}, {"DomainAuthority", 46, 100}, {"delicious.com", 4, 10}, {"LinkArena", 2, 10},
        {"NoFrames", 10, 10},        {"NoScripts", 5, 5},          {"NoCSS", 4, 5},         {"SiteMapExists", 5, 5},
    };
    for (const auto &e : expected) {
        EXPECT_EQ(doc.FindItem(QString::fromLatin1(e.name))->Value(), e.value) << e.name;
        EXPECT_EQ(doc.FindItem(QString::fromLatin1(e.name))->MaxValue(), e.max) << e.name;
    }
    EXPECT_EQ(doc.FindItem(QStringLiteral("SiteMapExists"))->Data, QStringLiteral("1 sitemap(s) found"));
    // Exact equality works only because the clock stands still during the run.
    EXPECT_EQ(doc.LastUpdated, vx::Now());
    // The post reply's rank and total; the posted rating is the computed one.
    EXPECT_EQ(doc.Rank, 5);
    EXPECT_EQ(doc.Total, 77);
    const QList<vx::test::HttpRequest> posts = site.serviceRequests(QStringLiteral("posturldata"));
    // ASSERT, since posts[0] below must not be read from an empty list.
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].method, QByteArray("POST"));
    // GetRating computes the number again from the items, so this ties the posted value to the
    // document as the run left it.
    EXPECT_TRUE(posts[0].body.startsWith("&Value=" + QByteArray::number(doc.GetRating()) + "&crc2="));
    // %3C%3Fxml is the escaped form of "<?xml". Unescaped, an ampersand inside the XML would split
    // the form body into further fields.
    EXPECT_TRUE(posts[0].body.contains("&RawData=%3C%3Fxml"));
    EXPECT_TRUE(posts[0].body.endsWith("&Version=9.0"));
    // Only the host is sent, without scheme, port or path.
    EXPECT_EQ(posts[0].query.queryItemValue(QStringLiteral("posturldata")), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(posts[0].query.queryItemValue(QStringLiteral("crc")).isEmpty());
    // The site's address reaches the page scripts only as a string literal.
    ASSERT_FALSE(browsers.scripts.isEmpty());
    EXPECT_TRUE(browsers.scripts[0].contains(QStringLiteral("= \"%1\";").arg(base)));
}

TEST_F(SVIAnalyzerRunTest, FreshnessDecidesWhetherAnythingIsAsked)
{
    g_SiteValueCheckText.clear(); // the service is skipped without its shared text
    // TDateTime counts in days, so 23.0 / 24.0 is 23 hours. With the 25 hours below, this places
    // the age limit between the two.
    doc.LastUpdated = vx::Now() - 23.0 / 24.0;
    EXPECT_EQ(run.AnalyzeSite(&doc, base), TSVIOutcome::Rated);
    EXPECT_FALSE(run.Measured);
    // No request of any kind, so the document's own date is looked at before the service is asked.
    EXPECT_EQ(site.srv.requestCount(), 0);

    doc.LastUpdated = vx::Now() - 25.0 / 24.0;
    EXPECT_EQ(run.AnalyzeSite(&doc, base), TSVIOutcome::Rated);
    EXPECT_TRUE(run.Measured);
    EXPECT_FALSE(run.Posted);
    EXPECT_EQ(homeLoads(), 1);
    EXPECT_TRUE(site.serviceRequests(QStringLiteral("checkurl")).isEmpty());
}

TEST_F(SVIAnalyzerRunTest, FreshServiceDataIsTakenAsItStands)
{
    // The reply's lines are date, rating and rank/total. The date is two hours before the fixed
    // noon, hence fresh.
    site.set(site.checkReply, "2024-06-01 10:00:00\n812000\n3/50");
    site.set(site.dataReply, "<SVIDocument><SVIHeader><LastUpdated>2024-06-01 10:00:00</LastUpdated>"
                             "<Rating>812000</Rating><Rank>3</Rank><Total>50</Total></SVIHeader><SVIData>"
                             "<SiteRank><SubItems><GooglePageRank value=\"80\" maxvalue=\"100\" data=\"PageRank: 8\" "
                             "failed=\"0\"/></SubItems></SiteRank></SVIData></SVIDocument>");
    EXPECT_EQ(run.AnalyzeSite(&doc, base), TSVIOutcome::Rated);
    EXPECT_FALSE(run.Measured);
    EXPECT_FALSE(run.Posted);
    EXPECT_EQ(homeLoads(), 0);
    EXPECT_EQ(doc.Rating, 812000);
    EXPECT_EQ(doc.Rank, 3);
    EXPECT_EQ(doc.FindItem(QStringLiteral("GooglePageRank"))->Data, QStringLiteral("PageRank: 8"));
    // The received header has no URL element, yet the document must end up with the address that
    // was asked for.
    EXPECT_EQ(doc.URL, base);
}

TEST_F(SVIAnalyzerRunTest, FreshCheckWithoutItsDataIsMeasuredHere)
{
    // The check alone promises fresh data; the details behind it then fail to arrive, and the run
    // falls back to measuring.
    site.set(site.checkReply, "2024-06-01 10:00:00\n812000\n3/50");
    site.set(site.dataReply, QByteArray()); // 500
    EXPECT_EQ(run.AnalyzeSite(&doc, base), TSVIOutcome::Rated);
    EXPECT_TRUE(run.Measured);
    EXPECT_EQ(homeLoads(), 1);
    // The rating has to come from the measured items, not from the 812000 the check reply
    // announced.
    EXPECT_EQ(doc.Rating, doc.GetRating());
}

TEST_F(SVIAnalyzerRunTest, WhatIsPostedAfterFailures)
{
    // Only the site age fails: posted, rated.
    site.set(site.domainAgePage, "no date here");
    EXPECT_EQ(run.AnalyzeSite(&doc, base), TSVIOutcome::Rated);
    EXPECT_TRUE(doc.FindItem(QStringLiteral("SiteAge"))->Failed);
    EXPECT_TRUE(doc.FindItem(QStringLiteral("SiteAge"))->Data.isEmpty());
    EXPECT_TRUE(run.Posted);
    // LastError is filled although the outcome is Rated, so success must be judged by the outcome
    // and not by an empty LastError. The text opens with the title of the failed step.
    EXPECT_TRUE(run.LastError.startsWith(QStringLiteral("Determining site age\r\n")));

    // Any other failure: nothing posted. An item that failed before and is
    // measured now is no longer marked.
    site.set(site.domainAgePage, "<p>date registered <strong>2001-02-03</strong>");
    site.set(site.pageRankPage, "<p>service changed</p>");
    // A document dated by the run before would be taken as fresh and returned unmeasured; 0 makes
    // it stale again.
    doc.LastUpdated = 0;
    // The first run did post. Its request must leave the log, or the check for no posts at the end
    // would find it.
    site.srv.clearLog();
    EXPECT_EQ(run.AnalyzeSite(&doc, base), TSVIOutcome::RatedWithFailures);
    EXPECT_FALSE(doc.FindItem(QStringLiteral("SiteAge"))->Failed);
    EXPECT_TRUE(doc.FindItem(QStringLiteral("GooglePageRank"))->Failed);
    EXPECT_FALSE(run.Posted);
    EXPECT_TRUE(site.serviceRequests(QStringLiteral("posturldata")).isEmpty());
}

TEST_F(SVIAnalyzerRunTest, LinkMetricsWithoutAnAnswerFailTheirSteps)
{
    // The callbacks still fill in 1000 and 45.5 but return false, so the steps must go by the
    // return value and not by the number.
    metricsAnswer = false;
    EXPECT_EQ(run.AnalyzeSite(&doc, base), TSVIOutcome::RatedWithFailures);
    EXPECT_TRUE(doc.FindItem(QStringLiteral("mozLinks"))->Failed);
    EXPECT_TRUE(doc.FindItem(QStringLiteral("DomainAuthority"))->Failed);
    EXPECT_FALSE(run.Posted);
}

TEST_F(SVIAnalyzerRunTest, CheckerThatCannotReadThePageFailsTheStep)
{
    // The saved copy of the home page is gone when the checker comes to it.
    run.Progress = [](int pos, int, const QString &) {
        // Position 11 is the moment between writing the copy and reading it. The next test acts at
        // 10, before the copy is written.
        if (pos != 11)
            return;
        QDir temp(vx::privateTempFolder());
        for (const QString &name : temp.entryList({QStringLiteral("orv*.tmp")}, QDir::Files))
            temp.remove(name);
    };
    EXPECT_EQ(run.AnalyzeSite(&doc, base), TSVIOutcome::RatedWithFailures);
    TsviValueItemX *html = doc.FindItem(QStringLiteral("ValidHTML"));
    EXPECT_TRUE(html->Failed);
    // A checker with nothing to read finds no errors either, which must not turn into a full
    // score.
    EXPECT_NE(html->Value(), 100);
}

TEST_F(SVIAnalyzerRunTest, APageCopyThatDoesNotFitFailsTheCheckWithTheCause)
{
    QString temp = vx::privateTempFolder();
    // Drops the trailing separator of the folder path.
    temp.chop(1);
    vx::test::NearlyFullDisk disk(temp);
    run.Progress = [&disk](int pos, int, const QString &) {
        // The room is taken away only now, so the steps before this one can still write to the
        // folder.
        if (pos == 10)
            disk.leaveRoom(0);
    };
    EXPECT_EQ(run.AnalyzeSite(&doc, base), TSVIOutcome::RatedWithFailures);
    EXPECT_TRUE(run.LastError.contains(disk.errorText())) << run.LastError.toStdString();
    EXPECT_TRUE(doc.FindItem(QStringLiteral("ValidHTML"))->Failed) << "never scored on a half copy";
}

TEST_F(SVIAnalyzerRunTest, EachSiteIsMeasuredOnItsOwnPage)
{
    // One run after the other, as a comparison rates them.
    EXPECT_EQ(run.AnalyzeSite(&doc, base), TSVIOutcome::Rated);
    EXPECT_EQ(doc.FindItem(QStringLiteral("ImagesToText"))->Value(), 0);
    TsviProject other;
    BuildSVITree(&other, [](const char *, const char *e) { return QString::fromUtf8(e); });
    EXPECT_EQ(run.AnalyzeSite(&other, QStringLiteral("http://localhost:%1/").arg(site.srv.port())), TSVIOutcome::Rated);
    EXPECT_EQ(other.FindItem(QStringLiteral("ImagesToText"))->Value(), 10);
    EXPECT_EQ(other.FindItem(QStringLiteral("ImagesToText"))->Data,
              QStringLiteral("No images found or their sizes not specified"));
    // The log holds the posts of both runs, so the last one belongs to the second site.
    EXPECT_EQ(site.serviceRequests(QStringLiteral("posturldata")).last().query.queryItemValue(
                  QStringLiteral("posturldata")),
              QStringLiteral("localhost"));
}

TEST_F(SVIAnalyzerRunTest, CancelEndsTheRunAndPostsNothing)
{
    run.LinksCount = [this](const QString &, qint64 &) {
        cancelled = true; // Cancel pressed during step 4
        // Throws, as the flag has just been set; the return below is there only for the lambda's
        // result type.
        run.WaitStep();
        return false;
    };
    int lastStep = 0;
    run.Progress = [&](int pos, int, const QString &) { lastStep = pos; };
    EXPECT_EQ(run.AnalyzeSite(&doc, base), TSVIOutcome::Aborted);
    // No later step was even announced, which also explains why the home page was not loaded.
    EXPECT_EQ(lastStep, 4);
    EXPECT_EQ(run.LastError, SVIAbortedText());
    EXPECT_TRUE(site.serviceRequests(QStringLiteral("posturldata")).isEmpty());
    EXPECT_EQ(homeLoads(), 0);
}

} // namespace
