// End to end: the rating view rates a site served on 127.0.0.1 through the
// analyzer window, with every source of the rating stubbed on that server,
// and compares it with a second site; Cancel in the analyzer window ends a
// run within a second, also while a link-metrics query waits.
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "fixtures/HttpTestServer.h"
#include "offpage/ztRating.h"
#include "offpage/ztSVIAnalyzer.h"
#include "platform/DateTime.h"
#include "platform/Wait.h"
#include "web/SEOmozAPI.h"
#include "gui/offpage/RatingViewFixture.h"
#include "support/FakeMainForm.h"
#include "support/SVIFixtureSite.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>
#include "web/WebBrowser2.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The service stand-in dates its answers on the fixture's day.
class RatingEndToEnd : public vx::test::RatingViewFixture
{
protected:
    void SetUp() override
    {
        RatingViewFixture::SetUp();
        TfrmSVIAnalyzer::BrowsersFactory = [](TfrmSVIAnalyzer *w) -> std::unique_ptr<TSVIBrowsers> {
            auto b = std::make_unique<vx::test::CurlSVIBrowsers>();
            b->waitStep = [w] { w->WaitStep(); };
            return b;
        };
    }
    void TearDown() override
    {
        TfrmSVIAnalyzer::BrowsersFactory = nullptr;
        RatingViewFixture::TearDown();
    }
};

TEST_F(RatingEndToEnd, RatesALoopbackSiteAndComparesItWithAnother)
{
    vx::test::SVIFixtureSite site;
    const QString first = site.srv.url(QStringLiteral("/"));
    const QString second = QStringLiteral("http://localhost:%1/").arg(site.srv.port());

    createView(0);
    view->edtSiteURL->setEditText(first);
    view->acEstimate->trigger();
    // Rated just now: the only message is when it may be rated again.
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("Please note the site %1 can be re-analyzed the next time in 23 hours 28 minutes.")
                               .arg(first));
    messages.clear();
    EXPECT_TRUE(mainForm.window.isEnabled()); // enabled again after the run
    TsviProject *doc = view->SiteValueProject();
    EXPECT_FALSE(doc->Failed);
    EXPECT_EQ(doc->Rank, 5);
    EXPECT_EQ(doc->Total, 77);
    EXPECT_GT(doc->Rating, 0);
    EXPECT_EQ(site.serviceRequests(QStringLiteral("posturldata")).size(), 1);
    const QString report = view->wbRating->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("Quick Rating Index for ") + first));
    EXPECT_TRUE(report.contains(QStringLiteral("Site Rank Position: 5/77")));
    EXPECT_TRUE(report.contains(QStringLiteral("1 sitemap(s) found")));
    EXPECT_TRUE(report.contains(QStringLiteral("Domain Authority: 45.50")));
    EXPECT_TRUE(report.contains(QStringLiteral("Sites Linking In: 1000")));
    EXPECT_TRUE(QFile::exists(QDir(view->SVIFolder()).filePath(QStringLiteral("127.0.0.1.dat"))));
    vx::test::saveScreenshot(view, QStringLiteral("rating_loopback"));

    // The first site was rated a moment ago: its stored rating is taken.
    site.srv.clearLog();
    view->Attach(1);
    view->cbURL1->setEditText(first);
    view->cbURL2->setEditText(second);
    view->acCompare->trigger();
    ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(view->CompareArray().size(), 2);
    EXPECT_EQ(site.srv.requestCount(QStringLiteral("/pagerank.php")), 1); // only the second site measured
    const QString compare = view->wbCompare->toPlainText();
    EXPECT_TRUE(compare.contains(first));
    EXPECT_TRUE(compare.contains(second));
    EXPECT_TRUE(QFile::exists(QDir(view->SVIFolder()).filePath(QStringLiteral("localhost.dat"))));
    vx::test::saveScreenshot(view, QStringLiteral("rating_loopback_compare"));
}

TEST_F(RatingEndToEnd, CancelEndsTheRunWithinASecond)
{
    // A look-up page that would take ten seconds.
    class SlowBrowsers : public TSVIBrowsers
    {
    public:
        explicit SlowBrowsers(TfrmSVIAnalyzer *w) : m_w(w) {}
        QString LoadPage(const QString &) override { return wait(); }
        QString ScriptPage(const QString &, const QList<TSVIScriptStep> &) override { return wait(); }
        QString SubmitSearchForm(const QString &url, const QString &) override { return url; }

    private:
        QString wait()
        {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000)
                m_w->WaitStep();
            return QString();
        }
        TfrmSVIAnalyzer *m_w;
    };
    TfrmSVIAnalyzer::BrowsersFactory = [](TfrmSVIAnalyzer *w) -> std::unique_ptr<TSVIBrowsers> {
        return std::make_unique<SlowBrowsers>(w);
    };
    // No outside address at all: nothing leaves the machine.
    g_SiteValueCheckText.clear();
    g_LinkMetricsAPIURL.clear();
    g_TrafficRankURL.clear();
    TsviProject doc;
    BuildSVITree(&doc, [](const char *, const char *e) { return QString::fromUtf8(e); });
    doc.URL = QStringLiteral("http://127.0.0.1:9/");
    QElapsedTimer clicked;
    QTimer::singleShot(300, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<TfrmSVIAnalyzer *>(w)) {
                vx::test::saveScreenshot(a, QStringLiteral("rating_analyzer"));
                clicked.start();
                QTest::mouseClick(a->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
            }
    });
    QString error;
    EXPECT_FALSE(RateSite(&doc, error));
    ASSERT_TRUE(clicked.isValid());
    EXPECT_LT(clicked.elapsed(), 1000);
    EXPECT_EQ(error, SVIAbortedText());
    EXPECT_TRUE(mainForm.window.isEnabled());
}

// The two link-metrics steps (backlinks, Domain Authority) against a
// service that would answer after ten seconds: Cancel ends the run within a
// second there too.
TEST_F(RatingEndToEnd, CancelDuringALinkMetricsQueryEndsTheRunWithinASecond)
{
    // Pages that show nothing at once: their steps fail without a wait.
    class EmptyBrowsers : public TSVIBrowsers
    {
    public:
        QString LoadPage(const QString &) override { return QString(); }
        QString ScriptPage(const QString &, const QList<TSVIScriptStep> &) override { return QString(); }
        QString SubmitSearchForm(const QString &url, const QString &) override { return url; }
    };
    TfrmSVIAnalyzer::BrowsersFactory = [](TfrmSVIAnalyzer *) -> std::unique_ptr<TSVIBrowsers> {
        return std::make_unique<EmptyBrowsers>();
    };
    g_SiteValueCheckText.clear();
    g_TrafficRankURL.clear();
    vx::test::HttpTestServer metrics;
    ASSERT_TRUE(metrics.start()) << metrics.errorString().toStdString();
    g_LinkMetricsAPIURL = metrics.url(QStringLiteral("/"));
    const struct
    {
        const char *step;
        TURLMetrics cols;
    } cases[] = {{"backlinks", {umLinks}}, {"Domain Authority", {umDomainAuthority}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        const QString slowCols = QString::number(GetColumnMask(c.cols));
        std::atomic<bool> asked{false};
        metrics.routePrefix(QStringLiteral("/linkscape/url-metrics/"), [&](const vx::test::HttpRequest &r) {
            if (r.query.queryItemValue(QStringLiteral("Cols")) != slowCols)
                return vx::test::HttpReply::json("{}");
            asked = true;
            vx::test::HttpReply slow = vx::test::HttpReply::json("{\"uid\": 1000, \"pda\": 45.5}");
            slow.delayMs = 10000;
            return slow;
        });
        TsviProject doc;
        BuildSVITree(&doc, [](const char *, const char *e) { return QString::fromUtf8(e); });
        doc.URL = QStringLiteral("http://127.0.0.1:9/");
        QElapsedTimer clicked;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!asked || clicked.isValid())
                return;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *a = qobject_cast<TfrmSVIAnalyzer *>(w); a && a->isVisible()) {
                    clicked.start();
                    QTest::mouseClick(a->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
                }
        });
        poll.start();
        QString error;
        EXPECT_FALSE(RateSite(&doc, error));
        poll.stop();
        ASSERT_TRUE(clicked.isValid()) << "the query was not asked";
        EXPECT_LT(clicked.elapsed(), 1000);
        EXPECT_EQ(error, SVIAbortedText());
    }
}

} // namespace

namespace {

// The analyzer window's own browsers on the loopback pages: pages read as
// the browser shows them, scripted look-ups and the search form.
TEST_F(RatingEndToEnd, WindowBrowsersReadTheLoopbackPages)
{
    TfrmSVIAnalyzer::BrowsersFactory = nullptr;
    vx::test::SVIFixtureSite site;
    // A host of its own, so that no page of the services names it by chance.
    const QString base = QStringLiteral("http://localhost:%1/").arg(site.srv.port());
    TfrmSVIAnalyzer w;
    w.show();
    w.Document()->URL = base;
    const TSVIOutcome outcome = w.AnalyzeSite(base);
    EXPECT_EQ(outcome, TSVIOutcome::Rated) << w.LastError().toStdString();
    TsviProject *doc = w.Document();
    for (const char *name : {"GooglePageRank", "YahooRank", "SiteAge", "AlexaTrafficRank", "AlexaReputation",
                             "delicious.com", "LinkArena", "ValidHTML", "NoFrames", "NoScripts", "NoCSS",
                             "ImagesToText"})
        EXPECT_FALSE(doc->FindItem(QString::fromLatin1(name))->Failed) << name;
    EXPECT_EQ(doc->FindItem(QStringLiteral("GooglePageRank"))->Value(), 60);
    EXPECT_EQ(doc->FindItem(QStringLiteral("YahooRank"))->Value(), 25);
    EXPECT_EQ(doc->FindItem(QStringLiteral("LinkArena"))->Data, QStringLiteral("Bookmarks: 10"));
    EXPECT_EQ(doc->FindItem(QStringLiteral("NoScripts"))->Value(), 5);
    EXPECT_EQ(site.srv.requestCount(QStringLiteral("/domain/search")), 1);
}

} // namespace

namespace {

// The third page shows the top-list page of the address setting (the German
// one for German), without its scripts; the report exports stay off there.
TEST_F(RatingEndToEnd, TopListPageShowsTheListOfTheSetting)
{
    vx::test::HttpTestServer srv;
    ASSERT_TRUE(srv.start());
    srv.route(QStringLiteral("/en/top100/top_1000.php"),
              vx::test::HttpReply::html("<html><body><h1>Top rated sites</h1><ol><li>one.test</li></ol>"
                                        "<script>document.title='ran';</script></body></html>"));
    srv.route(QStringLiteral("/de/top100/top_1000.php"), vx::test::HttpReply::html("<h1>Bestenliste</h1>"));
    g_SVITopListURL = srv.url(QStringLiteral("/en"));
    g_SVITopListURLGerman = srv.url(QStringLiteral("/de"));
    createView(2);
    ASSERT_NE(view->wbTop, nullptr);
    EXPECT_TRUE(view->tbTop->isVisible());
    EXPECT_FALSE(view->acExportPDF->isEnabled());
    EXPECT_TRUE(vx::waitUntil([&] { return srv.requestCount(QStringLiteral("/en/top100/top_1000.php")) == 1; }, 20000));
    QTest::qWait(1500);
    EXPECT_NE(view->wbTop->title(), QStringLiteral("ran"));
    vx::test::saveScreenshot(view, QStringLiteral("rating_top"));

    g_Language = 2;
    view->Attach(2);
    EXPECT_TRUE(vx::waitUntil([&] { return srv.requestCount(QStringLiteral("/de/top100/top_1000.php")) == 1; }, 20000));
}

} // namespace
