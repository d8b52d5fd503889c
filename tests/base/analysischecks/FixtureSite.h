#pragma once
// A small coffee shop on the test server with everything the checks ask:
// pages, robots.txt and a packed sitemap, the outside services (archive,
// traffic rank, link metrics, page speed) and an engine's result pages with
// next pages and competitor pages. Shared by the checks' loopback tests and
// the analysis view's whole run.
#include "analysis/ztChecksCompetitors.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "fixtures/HttpTestServer.h"
#include "support/Gzip.h"
#include "web/ztRankEngines_v7.h"

#include <QStringList>

#include <functional>

namespace vx::test {

inline QByteArray urlset(const QStringList &ALocs)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">";
    for (const QString &loc : ALocs)
        xml += "<url><loc>" + loc.toUtf8() + "</loc></url>";
    return xml + "</urlset>";
}

// The outside services the checks ask, all pointed at one server, no pause
// between result pages; the settings come back at the end.
class ServiceSettings
{
public:
    explicit ServiceSettings(const QString &AServer)
        : m_archive(g_WebArchiveURL), m_rank(g_TrafficRankURL), m_metrics(g_LinkMetricsAPIURL),
          m_speed(g_PageSpeedAPIURL), m_key(g_PageSpeedKey), m_min(g_MinDelayQuery), m_max(g_MaxDelayQuery),
          m_timeout(g_Timeout), m_random(QueryPauseRandom())
    {
        g_WebArchiveURL = g_TrafficRankURL = g_LinkMetricsAPIURL = g_PageSpeedAPIURL = AServer;
        g_PageSpeedKey = QStringLiteral("s3cret-Key");
        g_MinDelayQuery = g_MaxDelayQuery = 0;
        g_Timeout = 10;
        QueryPauseRandom() = [](int) { return 0; };
    }
    ~ServiceSettings()
    {
        g_WebArchiveURL = m_archive;
        g_TrafficRankURL = m_rank;
        g_LinkMetricsAPIURL = m_metrics;
        g_PageSpeedAPIURL = m_speed;
        g_PageSpeedKey = m_key;
        g_MinDelayQuery = m_min;
        g_MaxDelayQuery = m_max;
        g_Timeout = m_timeout;
        QueryPauseRandom() = m_random;
    }
    ServiceSettings(const ServiceSettings &) = delete;
    ServiceSettings &operator=(const ServiceSettings &) = delete;

private:
    QString m_archive, m_rank, m_metrics, m_speed, m_key;
    int m_min, m_max, m_timeout;
    std::function<int(int)> m_random;
};

// The engine template of the data module named AName (added when the
// database has none) asking the server's result pages.
inline TEngineInfo *PointEngineAt(const QString &AName, const HttpTestServer &ASrv)
{
    TEnginesCollection *engines = DM->RankEngines->Engines();
    const int i = engines->Find(AName);
    TEngineInfo *e = i >= 0 ? engines->Items(i) : engines->Add();
    e->Text = AName;
    e->URL = ASrv.url(QStringLiteral("/search?q=$SEARCHTERM"));
    e->URLNext = ASrv.url(QStringLiteral("/search?q=$SEARCHTERM&start=$PERPAGE"));
    e->TitleBegin = QStringLiteral("<li class=\"r\">");
    e->MatchesStart = QStringLiteral("<ol>");
    e->MatchesEnd = QStringLiteral("</ol>");
    e->NumberStart = QStringLiteral("<p id=\"count\">");
    e->TitleEnd.clear();
    e->ResultsPerPage = 10;
    e->StartNextMatches = 1;
    e->Params()->Clear();
    return e;
}

// Fifty results at "/search", ten a page, the site at the position *AHitAt
// (0: nowhere); the other results are competitor pages at "/c<n>.html" of
// "localhost", a host other than the site's.
inline void RouteResultPages(HttpTestServer &ASrv, const int *AHitAt)
{
    ASrv.route(QStringLiteral("/search"), [&ASrv, AHitAt](const HttpRequest &r) {
        const int start = r.query.queryItemValue(QStringLiteral("start")).toInt();
        QByteArray page = "<html><p id=\"count\">50 results</p><ol>";
        for (int i = start + 1; start < 50 && i <= start + 10; ++i) {
            const QString url = i == *AHitAt ? ASrv.url(QStringLiteral("/")) + QStringLiteral("shop.html")
                                             : QStringLiteral("http://localhost:%1/c%2.html").arg(ASrv.port()).arg(i);
            page += "<li class=\"r\"><a href=\"" + url.toUtf8() + "\">r</a></li>";
        }
        return HttpReply::html(page + "</ol></html>");
    });
    ASrv.routePrefix(QStringLiteral("/c"), [](const HttpRequest &r) {
        return HttpReply::html("<html><head><title>Competitor " + r.path.toUtf8() + "</title></head><body>"
                               "<h1>coffee beans</h1></body></html>");
    });
}

// The shop's pages and files and the outside services' answers.
inline void RouteShop(HttpTestServer &ASrv)
{
    const QByteArray base = ASrv.url(QStringLiteral("/")).toUtf8();
    ASrv.route(QStringLiteral("/"),
               HttpReply::html("<html><head><title>Coffee beans roasted fresh every day in our shop</title>"
                               "<meta name=\"description\" content=\"Coffee beans from small farms, roasted fresh "
                               "every day and sent to you within two days. Espresso, filter and decaf coffee "
                               "beans.\"><meta name=\"keywords\" content=\"coffee beans, espresso, roastery, "
                               "fresh\"><link rel=\"alternate\" hreflang=\"de\" href=\"" + base + "de.html\">"
                               "</head><body><h1>Fresh coffee beans</h1><h2>Espresso</h2><p>Our coffee beans are "
                               "roasted every day. <b>coffee beans</b> for espresso and filter.</p>"
                               "<img src=\"cup.png\" alt=\"coffee beans in a cup\" width=\"10\" height=\"10\">"
                               "<a href=\"about.html\">about our coffee beans</a> <a href=\"missing.html\">old"
                               "</a><!-- coffee beans shop --></body></html>"));
    ASrv.route(QStringLiteral("/about.html"),
               HttpReply::html("<html><head><title>About</title></head><body><p>About us.</p></body></html>"));
    ASrv.route(QStringLiteral("/de.html"),
               HttpReply::html("<html><head><title>Kaffee</title></head><body><p>Kaffee.</p></body></html>"));
    ASrv.route(QStringLiteral("/cup.png"), HttpReply::text(QByteArray(2048, 'x')).header("Content-Type", "image/png"));
    ASrv.route(QStringLiteral("/robots.txt"),
               HttpReply::text("User-agent: *\nDisallow: /cart\nSitemap: " + base + "sitemap.xml.gz\n"));
    ASrv.route(QStringLiteral("/sitemap.xml.gz"),
               HttpReply::text(gzipped(urlset({ASrv.url(QStringLiteral("/")), ASrv.url(QStringLiteral("/about.html"))}))));
    ASrv.route(QStringLiteral("/web/*/127.0.0.1"),
               HttpReply::html("<div id=\"wbMeta\"><a href=\"/web/20120304050607/x\">first</a></div>"));
    ASrv.route(QStringLiteral("/siteinfo/127.0.0.1"),
               HttpReply::html("<div class=\"metrics-data align-vmiddle\">250,000</div>"));
    ASrv.routePrefix(QStringLiteral("/linkscape/url-metrics/"),
                     [](const HttpRequest &) { return HttpReply::json(R"({"fmrp":3.5,"pda":27})"); });
    ASrv.route(QStringLiteral("/pagespeedonline/v2/runPagespeed"),
               HttpReply::json(R"({"formattedResults":{"ruleResults":{"MinifyHTML":{"localizedRuleName":"Minify HTML",
                   "ruleImpact":4,"summary":{"format":"Small."}}}}})"));
}

// The project of the shop for a whole analysis: its keywords, the primary
// engine "Google" and the engines of items 1538 to 1541 on the server, and
// the engine records with Google's still "not found".
inline void SetUpShopProject(TZTProject &AProject, const HttpTestServer &ASrv)
{
    TEngineInfo *google = PointEngineAt(QStringLiteral("Google"), ASrv);
    for (const char *name : {"Yahoo", "Bing", "Ask.com"})
        PointEngineAt(QString::fromLatin1(name), ASrv);
    AProject.URL = ASrv.url(QStringLiteral("/"));
    AProject.PrimaryEngines = QStringLiteral("Google");
    AProject.SetPrimaryKeyword(QStringLiteral("coffee beans"));
    AProject.Keywords()->Add(QStringLiteral("coffee beans"));
    AProject.Keywords()->Add(QStringLiteral("espresso"));
    AProject.SetMaxScanLevel(2);
    AProject.InitTop10();
    DM->LoadEnginesToSubmission(&AProject, AProject.EngineSubmissionItems());
    AProject.EngineSubmissionItems()->FindItem(google->DBID)->IndexStatus = isNotFound;
}

} // namespace vx::test
