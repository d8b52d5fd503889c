#include "web/SEOmozAPI.h"
#include "core/ztGlobals.h"
#include "platform/Errors.h"
#include "platform/Secrets.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QThread>
#include <QUrl>

#include <array>
#include <memory>

namespace {

constexpr std::array<quint64, 30> kColumnBits = {
    1ull,          4ull,          8ull,          16ull,         32ull,       64ull,
    128ull,        256ull,        512ull,        1024ull,       2048ull,     4096ull,
    8192ull,       16384ull,      32768ull,      65536ull,      131072ull,   262144ull,
    524288ull,     1048576ull,    2097152ull,    4194304ull,    8388608ull,  16777216ull,
    536870912ull,  4294967296ull, 8589934592ull, 17179869184ull, 34359738368ull,
    68719476736ull};

const char *const kScopeNames[] = {"page_to_page",   "page_to_subdomain",   "page_to_domain",
                                   "domain_to_page", "domain_to_subdomain", "domain_to_domain"};
const char *const kSortNames[] = {"page_authority", "domain_authority", "domains_linking_domain",
                                  "domains_linking_page"};
const char *const kFilterNames[] = {"internal", "external", "nofollow", "follow", "301"};

bool onGuiThread()
{
    return QCoreApplication::instance()
           && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void processMessages()
{
    if (onGuiThread())
        QCoreApplication::processEvents();
}

// The text of a reply value, numbers in the C locale.
QString valueText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        const qint64 i = v.toInteger(-1);
        if (double(i) == d || (i != -1 && v.toInteger(0) == i))
            return QString::number(i);
        return QString::number(d, 'g', 17);
    }
    return QString();
}

qint64 toInteger(const QJsonValue &v)
{
    if (v.isDouble()) {
        const qint64 i = v.toInteger(0);
        return double(i) == v.toDouble() ? i : 0;
    }
    bool ok = false;
    const qint64 i = valueText(v).trimmed().toLongLong(&ok);
    return ok ? i : 0;
}

double toFloat(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    bool ok = false;
    const double d = QLocale::c().toDouble(valueText(v).trimmed(), &ok);
    return ok ? d : 0;
}

bool isLoopbackHost(const QString &host)
{
    QHostAddress a;
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || (a.setAddress(host) && a.isLoopback());
}

// The credentials travel only over TLS: a plain http address of a remote
// service is asked over https instead; plain http stays only for this computer.
QString secureBase(const QString &address)
{
    QUrl u(address);
    if (u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        && !isLoopbackHost(u.host())) {
        u.setScheme(QStringLiteral("https"));
        if (u.port() == 80)
            u.setPort(-1);
    }
    return u.toString();
}

bool mayCarryCredentials(const QString &url)
{
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    return scheme == QLatin1String("https")
           || (scheme == QLatin1String("http") && isLoopbackHost(u.host()));
}

} // namespace

quint64 GetColumnMask(const TURLMetrics &cols)
{
    quint64 mask = 0;
    for (int i = 0; i < int(kColumnBits.size()); ++i)
        if (cols.Contains(TURLMetric(i)))
            mask += kColumnBits[size_t(i)];
    return mask;
}

TURLMetrics AllURLMetrics()
{
    TURLMetrics all;
    for (int i = 0; i <= int(umDomainAuthority); ++i)
        all.Include(TURLMetric(i));
    return all;
}

QString LinkScopeName(TLinkScope scope) { return QString::fromLatin1(kScopeNames[scope]); }
QString LinkSortName(TLinkSort sort) { return QString::fromLatin1(kSortNames[sort]); }
QString LinkFilterName(TLinkFilter filter) { return QString::fromLatin1(kFilterNames[filter]); }

// ------------------------------------------------------------------ TSEOmoz

TSEOmoz::TSEOmoz(QObject *parent) : TBaseComponentStorage(parent)
{
    AccessID = g_DefaultSeoMozID;
    SecretKey = g_DefaultSeoMozKey;
}

void TSEOmoz::SetTargetURL(const QString &url)
{
    const qsizetype p = url.indexOf(QLatin1String("://"));
    m_targetURL = p < 0 ? url : url.mid(p + 3);
}

namespace {

// A credential's stored form for its current plain value. A value read that
// could not be opened here (another user's key) is kept as read as long as
// the plain value was not set anew; it is never used as plain text.
QString storedForm(vx::StoredSecret &store, const QString &plain)
{
    store.setPlain(plain);
    store.prepare();
    return store.stored();
}

QString takeStored(vx::StoredSecret &store, const QString &stored)
{
    store.setStored(stored);
    return store.plain();
}

} // namespace

QString TSEOmoz::StoredAccessID() const { return storedForm(m_accessID, AccessID); }
void TSEOmoz::SetStoredAccessID(const QString &value) { AccessID = takeStored(m_accessID, value); }
QString TSEOmoz::StoredSecretKey() const { return storedForm(m_secretKey, SecretKey); }
void TSEOmoz::SetStoredSecretKey(const QString &value) { SecretKey = takeStored(m_secretKey, value); }

void TSEOmoz::ParseMetricsRecord(const QJsonObject &AObject)
{
    TURLMetricItem *item = m_items->Add();
    for (auto it = AObject.begin(); it != AObject.end(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        if (key == QLatin1String("ut"))
            item->Title = valueText(v);
        else if (key == QLatin1String("uu"))
            item->Loc = valueText(v);
        else if (key == QLatin1String("ueid"))
            item->ExternalLinks = toInteger(v);
        else if (key == QLatin1String("feid"))
            item->SubDomainExtLinks = toInteger(v);
        else if (key == QLatin1String("peid"))
            item->DomainExtLinks = toInteger(v);
        else if (key == QLatin1String("uid"))
            item->Links = toInteger(v);
        else if (key == QLatin1String("umrp"))
            item->mozRank = toFloat(v);
        else if (key == QLatin1String("pmrp"))
            item->DomainMozRank = toFloat(v);
        else if (key == QLatin1String("fmrp"))
            item->SubDomainMozRank = toFloat(v);
        else if (key == QLatin1String("utrp"))
            item->mozTrust = toFloat(v);
        else if (key == QLatin1String("ftrp"))
            item->SubDomainmozTrust = toFloat(v);
        else if (key == QLatin1String("ptrp"))
            item->DomainmozTrust = toFloat(v);
        else if (key == QLatin1String("upa"))
            item->PageAuthority = toFloat(v);
        else if (key == QLatin1String("pda"))
            item->DomainAuthority = toFloat(v);
    }
}

QString TSEOmoz::RequestBase(const QString &path) const
{
    QString base = secureBase(g_LinkMetricsAPIURL);
    while (base.endsWith('/'))
        base.chop(1);
    // The target is one path segment: its "/", "?", "&" and "#" must not
    // change the request.
    return base + path + QString::fromLatin1(QUrl::toPercentEncoding(m_targetURL));
}

bool TSEOmoz::Fetch(const QString &url)
{
    LastResponseCode = 0;
    Response.clear();
    if (g_LinkMetricsAPIURL.isEmpty()) {
        LastResponseText = QStringLiteral("No address of the link-metrics service is set");
        return false;
    }
    if (!mayCarryCredentials(url)) {
        LastResponseText =
            QStringLiteral("The link-metrics service must be reached over https");
        return false;
    }
    vx::HttpOptions options = vx::httpDefaults();
    options.cancel = Cancel;
    if (!DownloadURLAuth(url, Response, LastResponseCode, LastResponseText, AccessID, SecretKey, options))
        return false;
    // The API answers errors (403 for a refused key, 5xx) with a JSON body of
    // their own; reading that as metrics would report zeros as results.
    if (LastResponseCode < 200 || LastResponseCode > 299) {
        Response.clear();
        return false;
    }
    return true;
}

// -------------------------------------------------------- URL metrics query

TSEOmozURLMetrics::TSEOmozURLMetrics(QObject *parent) : TSEOmoz(parent), Cols(AllURLMetrics()) {}

void TSEOmozURLMetrics::BuildRequest()
{
    Request = RequestBase(QStringLiteral("/linkscape/url-metrics/"))
              + QStringLiteral("?AccessID=%1&Cols=%2")
                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(AccessID)))
                    .arg(GetColumnMask(Cols));
}

bool TSEOmozURLMetrics::Execute()
{
    Aborted = false;
    XMLUrlItems()->Clear();
    BuildRequest();
    if (!Fetch(Request))
        return false;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(Response, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        LastResponseText = QStringLiteral("The reply could not be read: %1").arg(err.errorString());
        return false;
    }
    ParseMetricsRecord(doc.object());
    return true;
}

// --------------------------------------------------------------- links query

void TSEOmozLinks::BuildRequest()
{
    Request = RequestBase(QStringLiteral("/linkscape/links/"))
              + QStringLiteral("?AccessID=%1&Scope=%2&Sort=%3&TargetCols=%4&SourceCols=%5")
                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(AccessID)),
                         LinkScopeName(Scope), LinkSortName(Sort))
                    .arg(GetColumnMask(TargetCols))
                    .arg(GetColumnMask(SourceCols));
    if (!LinkFilters.IsEmpty()) {
        QStringList names;
        for (int f = lfInternal; f <= lf301; ++f)
            if (LinkFilters.Contains(TLinkFilter(f)))
                names << LinkFilterName(TLinkFilter(f));
        Request += "&Filter=" + names.join('+');
    }
}

bool TSEOmozLinks::Execute()
{
    Aborted = false;
    XMLUrlItems()->Clear();
    BuildRequest();
    const int page = std::min(Limit, 1000);
    int offset = 0;
    qsizetype n = 0;
    do {
        processMessages();
        if (Aborted)
            return false;
        if (!Fetch(Request + QStringLiteral("&Limit=%1&Offset=%2").arg(page).arg(offset)))
            return false;
        const QJsonDocument doc = QJsonDocument::fromJson(Response);
        const QJsonArray records = doc.array();
        for (const QJsonValue &v : records)
            ParseMetricsRecord(v.toObject());
        n = records.size();
        processMessages();
        offset += page;
        if (OnSEOmozProgressEvent)
            OnSEOmozProgressEvent(this, offset, Limit, Aborted);
        if (Aborted)
            return false;
    } while (offset < Limit && n >= page);
    return true;
}

// ------------------------------------------------------------ query helpers

namespace {

// The first record of a metrics query of URL with cols, or nullptr; a cancel
// that raises vx::SilentAbort passes it on.
std::unique_ptr<TSEOmozURLMetrics> queryMetrics(const QString &URL, const TURLMetrics &cols,
                                                const std::function<bool()> &cancel = {})
{
    auto q = std::make_unique<TSEOmozURLMetrics>();
    q->SetTargetURL(URL);
    q->Cols = cols;
    q->Cancel = cancel;
    try {
        if (q->Execute() && q->XMLUrlItems()->Count() > 0)
            return q;
    } catch (const vx::SilentAbort &) {
        throw;
    } catch (const std::exception &) {
    }
    return nullptr;
}

} // namespace

double QuerySubDomainMozRank(const QString &URL)
{
    const auto q = queryMetrics(URL, {umMozRank, umSubMozRank});
    return q ? q->XMLUrlItems()->Items(0)->SubDomainMozRank : 0;
}

double QueryDomainAuthority(const QString &URL)
{
    double authority = 0;
    QueryDomainAuthority(URL, authority);
    return authority;
}

bool QueryURLMetricCounts(const QString &URL, double &PageAuthority, double &mozRank,
                          double &DomainAuthority, double &mozTrust)
{
    const auto q = queryMetrics(URL, {umMozRank, umMozTrust, umPageAuthority, umDomainAuthority});
    if (!q)
        return false;
    const TURLMetricItem *r = q->XMLUrlItems()->Items(0);
    PageAuthority = r->PageAuthority;
    mozRank = r->mozRank;
    DomainAuthority = r->DomainAuthority;
    mozTrust = r->mozTrust;
    return true;
}

qint64 QueryLinksCount(const QString &URL)
{
    qint64 count = 0;
    QueryLinksCount(URL, count);
    return count;
}

bool QueryLinksCount(const QString &URL, qint64 &Count, const std::function<bool()> &ACancel)
{
    const auto q = queryMetrics(URL, {umLinks}, ACancel);
    if (q)
        Count = q->XMLUrlItems()->Items(0)->Links;
    return bool(q);
}

bool QueryDomainAuthority(const QString &URL, double &Authority, const std::function<bool()> &ACancel)
{
    const auto q = queryMetrics(URL, {umDomainAuthority}, ACancel);
    if (q)
        Authority = q->XMLUrlItems()->Items(0)->DomainAuthority;
    return bool(q);
}
