/*
 * Exchanges site ratings and stored documents with an HTTP service whose address and check text
 * come from global settings. Each of the three public calls builds its address with SVIServiceURL
 * and sends it through request, which refuses at once when a setting is absent. Only a reply that
 * got through reaches a parser: short text lines go to ReadSVIServiceReply, a stored document to
 * LoadXML. The caller's document is therefore written last, after the checks have passed.
 */
#include "offpage/ztSVIService.h"

#include "core/ztGlobals.h"
#include "core/ztUtilsText.h"
#include "offpage/ztSVIDocument.h"
#include "platform/Cp1252.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"

#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

namespace {

constexpr int kServiceTimeoutSec = 30;
const char *const kServiceAgent = "Mozilla/4.0 (compatible; ICS)";

QString serviceBase()
{
    // Trailing slashes go because the script path appended later starts with one. A setting of
    // blanks or slashes alone ends up empty and so counts as not configured.
    QString base = g_SiteValueURL.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

int toIntOrZero(const QString &text)
{
    // Empty, non-numeric and overflowing text all give 0; a negative number passes through.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

bool SVIServiceConfigured()
{
    return !serviceBase().isEmpty() && !g_SiteValueCheckText.isEmpty();
}

// All three values go in with one arg call, which fills the markers in a single pass. Chained
// calls would take the "%2" of an encoded "%2F" in the host for a marker.
QString SVIServiceURL(const QString &AKey, const QString &AHost)
{
    // The host goes into the query encoded, so no character of it can add a
    // parameter of its own; the check value covers it as it is.
    return serviceBase() + QString::fromLatin1(kSVIServicePath)
           + QStringLiteral("?%1=%2&crc=%3")
                 .arg(AKey, QString::fromLatin1(QUrl::toPercentEncoding(AHost)),
                      QString::number(SiteValueCheckSum(AHost)));
}

QByteArray SVIPostBody(const TsviProject *ADoc, const QString &AHost)
{
    // The second check value covers the rating's digits directly followed by the host: rating
    // 1500000 for host "abc" is summed over "1500000abc".
    const QString rating = QString::number(ADoc->Rating);
    const QString body = QStringLiteral("&Value=%1&crc2=%2&RawData=%3&Version=%4")
                             .arg(rating, QString::number(SiteValueCheckSum(rating + AHost)),
                                  PercentEncode(ADoc->GetXML()), QStringLiteral("9.0"));
    return vx::toSystemCodePage(body);
}

bool ReadSVIServiceReply(const QString &AReply, TsviProject *ADoc)
{
    // "\r\n" stands first in the pattern so that it counts as one break; otherwise an empty line
    // would appear between every two lines and shift the fields.
    const QStringList lines = AReply.trimmed().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.size() < 3)
        return false;
    ADoc->LastUpdated = ParseSVIDateTime(lines.at(0).trimmed());
    ADoc->Rating = toIntOrZero(lines.at(1));
    const QString rank = lines.at(2).trimmed();
    const qsizetype slash = rank.indexOf(QLatin1Char('/'));
    // Without a slash Rank and Total keep their earlier values and the reply still counts.
    // "12/3400" gives 12 and 3400.
    if (slash >= 0) {
        ADoc->Rank = toIntOrZero(rank.left(slash));
        ADoc->Total = toIntOrZero(rank.mid(slash + 1));
    }
    return true;
}

bool TSVIService::request(const QString &AURL, const QByteArray *APostBody, QByteArray &AReply)
{
    if (!SVIServiceConfigured())
        return false;
    vx::HttpOptions options = vx::httpDefaults();
    options.connectTimeoutSec = kServiceTimeoutSec;
    options.receiveTimeoutSec = kServiceTimeoutSec;
    options.totalTimeoutSec = kServiceTimeoutSec;
    options.cancel = Cancel;
    const QByteArray proxy = g_HTTPProxy.trimmed().toUtf8();
    const long proxyPort = g_HTTPProxyPort.trimmed().toLong();
    const QByteArray proxyUser = g_HTTPProxyUserName.toUtf8();
    const QByteArray proxyPassword = g_HTTPProxyPassword.toUtf8();
    // The lambda holds references to the locals above, and libcurl does not copy the POSTFIELDS
    // data. Both must outlive the transfer, so this handler must not be run after request returns.
    options.configure = [&](void *handle) {
        CURL *curl = static_cast<CURL *>(handle);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        // Setting the fields is what turns the request into a POST; a null body leaves it a GET.
        if (APostBody) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, APostBody->constData());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(APostBody->size()));
        }
        if (!proxy.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
            // An unreadable port became 0 above, and the proxy text's own port or libcurl's
            // default then applies.
            if (proxyPort > 0)
                curl_easy_setopt(curl, CURLOPT_PROXYPORT, proxyPort);
            if (!proxyUser.isEmpty()) {
                curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
                curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            }
        }
    };
    THttpDownload reply;
    if (!DownloadURLAgent(AURL, QString::fromLatin1(kServiceAgent), reply, options))
        return false;
    // Filled even for an error status, so callers must look at the result before using it.
    AReply = reply.Data;
    // Every HTTP error status is a failure here, 403 and 5xx included.
    return reply.StatusCode < 400;
}

bool TSVIService::CheckURLExists(TsviProject *ADoc, const QString &AHost)
{
    QByteArray reply;
    return request(SVIServiceURL(QStringLiteral("checkurl"), AHost), nullptr, reply)
           && ReadSVIServiceReply(vx::fromSystemCodePage(reply), ADoc);
}

bool TSVIService::LoadDataFromServer(TsviProject *ADoc, const QString &AHost)
{
    QByteArray reply;
    if (!request(SVIServiceURL(QStringLiteral("geturldata"), AHost), nullptr, reply))
        return false;
    const QString xml = QString::fromUtf8(reply).trimmed();
    // Only a document that reads as one counts as received.
    TsviProject probe;
    // -1 marks a date that LoadXML has not set. The text is refused only if the mark is still
    // there and no "<SVIData" occurs in it; the probe takes this trial so that ADoc keeps its
    // content.
    probe.LastUpdated = -1;
    probe.LoadXML(xml);
    if (probe.LastUpdated == -1 && !xml.contains(QLatin1String("<SVIData"), Qt::CaseInsensitive))
        return false;
    ADoc->LoadXML(xml);
    return true;
}

bool TSVIService::PostDataToServer(TsviProject *ADoc, const QString &AHost)
{
    // Built before the request, since the reply overwrites the rating in ADoc.
    const QByteArray body = SVIPostBody(ADoc, AHost);
    QByteArray reply;
    return request(SVIServiceURL(QStringLiteral("posturldata"), AHost), &body, reply)
           && ReadSVIServiceReply(vx::fromSystemCodePage(reply), ADoc);
}
