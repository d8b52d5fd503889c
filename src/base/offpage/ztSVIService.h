#pragma once
// The exchange with the maker's site-value service: whether a fresh rating of
// a site exists, its stored document, and posting a new rating. Every request
// names the site's host and the check value of it. The service's address
// (g_SiteValueURL) and the text shared with it (g_SiteValueCheckText) are
// settings without built-in values; without both the service is not asked.
#include <QByteArray>
#include <QString>

#include <functional>

class TsviProject;

// The service's script path, appended to g_SiteValueURL.
inline constexpr const char *kSVIServicePath = "/svi/sitevalue.php";

// Both settings are there.
bool SVIServiceConfigured();
// The address of a request: AKey is "checkurl", "geturldata" or "posturldata".
QString SVIServiceURL(const QString &AKey, const QString &AHost);
// The body of a post of ADoc's rating (it begins with "&").
QByteArray SVIPostBody(const TsviProject *ADoc, const QString &AHost);
// Takes a "checkurl" or post reply into ADoc's header: at least three lines
// after trimming (last update, rating in millionths, "rank/total"). False
// for a shorter reply; ADoc is then unchanged.
bool ReadSVIServiceReply(const QString &AReply, TsviProject *ADoc);

class TSVIService
{
public:
    // Polled while a request waits; may throw vx::SilentAbort.
    std::function<bool()> Cancel;

    // Each is false on any failure (not configured, network, HTTP status,
    // short reply) and then changes nothing.
    bool CheckURLExists(TsviProject *ADoc, const QString &AHost);
    bool LoadDataFromServer(TsviProject *ADoc, const QString &AHost);
    bool PostDataToServer(TsviProject *ADoc, const QString &AHost);

private:
    bool request(const QString &AURL, const QByteArray *APostBody, QByteArray &AReply);
};
