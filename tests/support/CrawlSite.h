#pragma once
// Pieces of the crawler tests that run against the loopback server.
#include "fixtures/HttpTestServer.h"
#include "platform/Wait.h"

#include <QByteArray>
#include <QList>

namespace vx::test {

// A page with a "T" title, head extra in its head and one "link" anchor per href.
inline QByteArray LinkPage(const QList<QByteArray> &hrefs, const QByteArray &head = {})
{
    QByteArray body = "<html><head><title>T</title>" + head + "</head><body>";
    for (const QByteArray &l : hrefs)
        body += "<a href=\"" + l + "\">link</a>\n";
    return body + "</body></html>";
}

// A wide site under "/w/": page 0 links to pages 1 .. APages - 1, page
// ABrokenFrom also to the missing "/w/missing.html". Every page links first to
// AOutside addresses of its own on hosts under ".invalid" (a crawl that does
// not check outside links never asks for them).
inline void RouteWideSite(HttpTestServer &ASrv, int APages, int AOutside, int ABrokenFrom)
{
    ASrv.routePrefix("/w/", [=](const HttpRequest &r) {
        const QString name = r.path.mid(3);
        const int n = name.section(QLatin1Char('.'), 0, 0).toInt();
        if (!name.endsWith(QLatin1String(".html")) || name == QLatin1String("missing.html") || n < 0 || n >= APages)
            return HttpReply::html("not here", 404);
        QList<QByteArray> links;
        for (int k = 0; k < AOutside; ++k)
            links << "http://p" + QByteArray::number(n) + "-" + QByteArray::number(k) + ".example.invalid/";
        if (n == 0)
            for (int k = 1; k < APages; ++k)
                links << QByteArray::number(k) + ".html";
        if (n == ABrokenFrom)
            links << "missing.html";
        return HttpReply::html(LinkPage(links));
    });
}

// Waits until a crawl manager has ended its crawl and no worker of it runs.
template <class Manager>
bool WaitCrawlEnd(Manager &m, int timeoutMs = 20000)
{
    return vx::waitUntil([&] { return !m.Scanning && m.Window()->Channel()->Running() == 0; }, timeoutMs);
}

} // namespace vx::test
