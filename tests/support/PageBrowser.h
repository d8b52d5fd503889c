#pragma once
// A stand-in for the ranking check's browser that serves the pages of a
// table; any other address fails to load, as an unreachable page does.
#include "platform/Errors.h"
#include "ranking/ztRankingQuery.h"
#include "web/ztRankEngines_v7.h"

#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

namespace vx::test {

class PageBrowser : public TRankingBrowser
{
public:
    QMap<QString, QString> pages;
    QStringList loads;
    // Runs before each load, with the load's cancel check.
    std::function<void(const QString &url, const std::function<void()> &cancel)> onLoad;

    void NavigateAndWait(const QString &AUrl, const std::function<void()> &ACheckCancel) override
    {
        loads << AUrl;
        if (onLoad)
            onLoad(AUrl, ACheckCancel);
        if (!pages.contains(AUrl))
            throw vx::Error(QStringLiteral("The connection failed"));
        m_source = pages.value(AUrl);
    }
    QString GetDocumentSource() override { return m_source; }
    bool SetProxy(const QString &) override { return true; }
    void ClearProxy() override {}

private:
    QString m_source;
};

// An engine of "http://engine.test" whose result pages carry a count
// between <div id="count"> and </div> and the results in an <ol>.
inline std::unique_ptr<TEngineInfo> countingEngine(const QString &ABase = QStringLiteral("http://engine.test"))
{
    auto e = std::make_unique<TEngineInfo>();
    e->Text = QStringLiteral("Stub");
    e->URL = ABase + QStringLiteral("/search?q=$SEARCHTERM");
    e->URLNext = ABase + QStringLiteral("/search?q=$SEARCHTERM&p=$PERPAGE");
    e->TitleBegin = QStringLiteral("id=\"r*\"");
    e->MatchesStart = QStringLiteral("<ol>");
    e->MatchesEnd = QStringLiteral("</ol>");
    e->NumberStart = QStringLiteral("<div id=\"count\">");
    e->NumberEnd = QStringLiteral("</div>");
    e->ResultsPerPage = 10;
    e->Params()->SetList({QStringLiteral("1")});
    return e;
}

// A result page; its results are numbered from AFirst on.
inline QString resultPage(const QString &count, const QStringList &urls, int AFirst = 1)
{
    QString html = QStringLiteral("<html><body><div id=\"count\">%1</div><ol>").arg(count);
    for (int i = 0; i < urls.size(); ++i)
        html += QStringLiteral("<li id=\"r%1\"><a href=\"%2\">t</a></li>").arg(i + AFirst).arg(urls.at(i));
    return html + QStringLiteral("</ol></body></html>");
}

} // namespace vx::test
