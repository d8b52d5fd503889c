#pragma once
// Pieces of the crawler tests that run against the loopback server.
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

// Waits until a crawl manager has ended its crawl and no worker of it runs.
template <class Manager>
bool WaitCrawlEnd(Manager &m, int timeoutMs = 20000)
{
    return vx::waitUntil([&] { return !m.Scanning && m.Window()->Channel()->Running() == 0; }, timeoutMs);
}

} // namespace vx::test
