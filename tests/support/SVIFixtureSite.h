/*
 * Answers, from one loopback server, the requests a site value rating makes, and offers browsers
 * that fetch those pages over plain HTTP. The constructor starts the server, saves the global
 * address settings, points them at the server and installs the routes; the destructor puts the
 * settings back. The service, page rank and domain age replies are read from fields at each
 * request, under a mutex, so a test can change them between requests through set. The settings are
 * global to the process, so two fixtures that overlap must end in reverse order of creation.
 */
#pragma once
// Every source of a site value rating on one loopback server: the
// site-value service, the outside look-up pages, and the rated sites' home
// pages, robots.txt and sitemaps. The global address settings point at it
// while it lives. Browsers that fetch pages with the plain HTTP client stand
// in for the analyzer window's browsers.
#include "core/ztGlobals.h"
#include "fixtures/HttpTestServer.h"
#include "offpage/ztSVIAnalyzerRun.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "web/ThisAndThatHttp.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QUrlQuery>

namespace vx::test {

// The handlers capture this, so the object must stay at its address; the QMutex member already
// rules out copying.
class SVIFixtureSite
{
public:
    // The service's "checkurl" answer and "geturldata" document; an empty
    // document answers 500.
    QByteArray checkReply = "2000-01-01 00:00:00\n0\n0/0";
    // Empty at first, so "geturldata" fails with 500 until a test sets a document.
    QByteArray dataReply;
    // The post's answer: this date, the rating posted, this rank and total.
    QByteArray postDate = "2024-06-01 12:00:00";
    QByteArray postRank = "5/77";
    QByteArray pageRankPage = "<input id=\"prc_host\"><button id=\"prc_submit\" type=\"button\">Check</button>"
                              "<div role=\"progressbar\" aria-valuenow=\"6\"></div>";
    QByteArray domainAgePage = "<input name=\"domain\"><input name=\"submit\" type=\"button\">"
                               "<table><tr><td>Date Registered</td><td><strong>2001-02-03</strong></td></tr></table>";

    SVIFixtureSite()
    {
        // Must come before the first srv.url call, since the addresses built below carry the port
        // the server listens on.
        srv.start();
        const QString base = srv.url(QStringLiteral("/"));
        // The order of this list is a contract with the destructor, which restores by index: a
        // setting added here needs its own line there at the same position.
        m_saved = {g_SiteValueURL,  g_SiteValueCheckText, g_SVIPageRankURL,  g_SVIDirectoryURL,
                   g_SVIDomainAgeURL, g_TrafficRankURL,   g_SVIBookmarksURL, g_SVILinkArenaURL,
                   g_LinkMetricsAPIURL};
        g_SiteValueURL = base;
        g_SiteValueCheckText = QStringLiteral("shared text");
        // These settings share the server's root address, so the routes tell the look-ups apart by
        // path alone.
        g_SVIPageRankURL = g_SVIDirectoryURL = g_SVIDomainAgeURL = g_TrafficRankURL = g_SVIBookmarksURL =
            g_SVILinkArenaURL = g_LinkMetricsAPIURL = base;
        srv.routePrefix(QStringLiteral("/linkscape/url-metrics/"),
                        [](const HttpRequest &) { return HttpReply::json("{\"uid\": 1000, \"pda\": 45.5}"); });
        srv.route(QStringLiteral("/svi/sitevalue.php"), [this](const HttpRequest &r) {
            // Held until the reply is built, so a set from the test cannot change a field halfway
            // through.
            QMutexLocker lock(&m_mutex);
            if (r.query.hasQueryItem(QStringLiteral("checkurl")))
                return HttpReply::text(checkReply);
            if (r.query.hasQueryItem(QStringLiteral("geturldata")))
                return dataReply.isEmpty() ? HttpReply::text("no data", 500) : HttpReply::text(dataReply);
            // A request with neither key in its query counts as the post. Its form body is parsed
            // like a query string and Value is echoed: Value=42 gives the lines "2024-06-01
            // 12:00:00", "42" and "5/77" with the default fields.
            const QByteArray value = QUrlQuery(QString::fromLatin1(r.body)).queryItemValue(QStringLiteral("Value")).toLatin1();
            return HttpReply::text(postDate + "\n" + value + "\n" + postRank);
        });
        srv.route(QStringLiteral("/pagerank.php"), [this](const HttpRequest &) {
            QMutexLocker lock(&m_mutex);
            return HttpReply::html(pageRankPage);
        });
        srv.route(QStringLiteral("/domain-age"), [this](const HttpRequest &) {
            QMutexLocker lock(&m_mutex);
            return HttpReply::html(domainAgePage);
        });
        srv.route(QStringLiteral("/search"), [this](const HttpRequest &r) {
            // One entry for the host asked for, written as the directory writes addresses.
            const QString host = r.query.queryItemValue(QStringLiteral("p"));
            return HttpReply::html("<a href=\"/r?u=http:%2f%2f" + host.toUtf8() + ':'
                                   + QByteArray::number(srv.port()) + "%2f\">entry</a>");
        });
        srv.routePrefix(QStringLiteral("/siteinfo/"), [](const HttpRequest &) {
            return HttpReply::html("<strong class=\"metrics-data align-vmiddle\">100</strong>"
                                   "<span class=\"font-4 box1-r\">1,000</span>");
        });
        srv.route(QStringLiteral("/url/view"), HttpReply::html("<span class=\"title\">Saved by 100 people time"));
        // The search form posts the host and lands on the host's page.
        srv.route(QStringLiteral("/domain/search"), [](const HttpRequest &r) {
            // The posted Name becomes the last part of the redirect: Name=localhost leads to
            // /domain/localhost. Status 303 makes the client fetch that page with GET, without the
            // form body.
            const QString host = QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(QStringLiteral("Name"));
            return HttpReply::redirect(303, "/domain/" + host.toUtf8());
        });
        // The first form is a decoy with another method, action and field; code that simply takes
        // the first form on the page ends up at /other.
        srv.route(QStringLiteral("/domain/0/"),
                  HttpReply::html("<form method=\"get\" action=\"/other\"><input name=\"q\"></form>"
                                  "<form method=\"POST\" action=\"/domain/search\"><input name=\"Name\">"
                                  "<input type=\"submit\"></form>"));
        srv.routePrefix(QStringLiteral("/domain/"),
                        [](const HttpRequest &) { return HttpReply::html("<p id=\"domain_count\">10</p>"); });
        // The second host's page has no pictures; the first one's are large.
        srv.route(QStringLiteral("/"), [](const HttpRequest &r) {
            // One server plays two sites, told apart by the name the client used. The Host header
            // may also carry the port, so only its start is compared.
            if (r.header("Host").startsWith("localhost"))
                return HttpReply::html(homePage("Home of the other site"));
            return HttpReply::html(QByteArray(homePage("Home of the site"))
                                       .replace("</body>", "<img width=\"1000\" height=\"1000\"></body>"));
        });
        // Names one sitemap that exists and one that answers 404, so both outcomes occur in a
        // single run.
        srv.route(QStringLiteral("/robots.txt"),
                  HttpReply::text(QStringLiteral("User-agent: *\nSitemap: %1\nSitemap: %2\n")
                                      .arg(srv.url(QStringLiteral("/sitemap.xml")),
                                           srv.url(QStringLiteral("/missing.xml")))
                                      .toUtf8()));
        srv.route(QStringLiteral("/sitemap.xml"), HttpReply::text("<urlset/>"));
        srv.route(QStringLiteral("/missing.xml"), HttpReply::text("gone", 404));
    }

    ~SVIFixtureSite()
    {
        g_SiteValueURL = m_saved[0];
        g_SiteValueCheckText = m_saved[1];
        g_SVIPageRankURL = m_saved[2];
        g_SVIDirectoryURL = m_saved[3];
        g_SVIDomainAgeURL = m_saved[4];
        g_TrafficRankURL = m_saved[5];
        g_SVIBookmarksURL = m_saved[6];
        g_SVILinkArenaURL = m_saved[7];
        g_LinkMetricsAPIURL = m_saved[8];
    }

    static QByteArray homePage(const char *text)
    {
        return QByteArray("<!DOCTYPE html><html><head><title>Site</title><script src=\"/a.js\"></script>"
                          "<style>p{color:red}</style></head><body><p>")
               + text + QByteArray(" with enough words to read.</p></body></html>");
    }

    // Use this rather than a plain assignment once requests may be running: the handlers read the
    // fields under the same mutex. The field passed must be one of this object's own, as the lock
    // guards no other.
    void set(QByteArray &field, const QByteArray &value)
    {
        QMutexLocker lock(&m_mutex);
        field = value;
    }

    // The service requests of one kind ("checkurl", "geturldata", "posturldata").
    QList<HttpRequest> serviceRequests(const QString &AKey) const
    {
        QList<HttpRequest> out;
        for (const HttpRequest &r : srv.requests())
            if (r.path == QLatin1String("/svi/sitevalue.php") && r.query.hasQueryItem(AKey))
                out << r;
        return out;
    }

    HttpTestServer srv;

private:
    QMutex m_mutex;
    QStringList m_saved;
};

// Pages fetched with the plain HTTP client; scripts are recorded, not run.
class CurlSVIBrowsers : public TSVIBrowsers
{
public:
    QStringList scripts;
    QStringList loads;
    // Optional hook, run each time the HTTP client asks whether to cancel, which lets a test act
    // in the middle of a load.
    std::function<void()> waitStep;

    QString LoadPage(const QString &AURL) override
    {
        loads << AURL;
        vx::HttpOptions o = vx::httpDefaults();
        o.cancel = [this] {
            if (waitStep)
                waitStep();
            // The hook's outcome is not consulted: the answer is false, so the load goes on.
            return false;
        };
        THttpDownload got;
        // A failed download becomes an exception carrying the status text, so a caller never takes
        // it for an empty page.
        if (!DownloadURL(AURL, got, o))
            throw vx::Error(got.StatusText);
        return QString::fromUtf8(got.Data);
    }
    // Records the steps' scripts in order, leaving out empty ones, then returns the page as
    // served. Whatever a script would have changed in the page is absent from the result.
    QString ScriptPage(const QString &AURL, const QList<TSVIScriptStep> &ASteps) override
    {
        for (const TSVIScriptStep &s : ASteps)
            if (!s.Script.isEmpty())
                scripts << s.Script;
        return LoadPage(AURL);
    }
    QString SubmitSearchForm(const QString &AURL, const QString &AValue) override
    {
        return AURL + AValue;
    }
};

} // namespace vx::test
