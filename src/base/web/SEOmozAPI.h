#pragma once
// Client of the link-metrics web API: authority and rank metrics of an
// address, and the pages that link to it (fetched in pages). Replies are JSON;
// the account's access ID and secret key go as HTTP Basic credentials, and
// only over https (plain http to the loopback address is allowed for tests).
#include "generalutils/muClasses.h"
#include "platform/Secrets.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace SEOmozAPI {
Q_NAMESPACE

// The API's columns; each member has its own bit in the request's column mask.
enum TURLMetric {
    umTitle, umURL, umSubdomain, umRootDomain, umExtLinks, umSubdomainExtLinks,
    umRootDomainExtLinks, umJuicePassingLinks, umSubdomainLinking, umRootDomainLinking, umLinks,
    umSubSubLinking, umRootRootLinking, umMozRank, umSubMozRank, umRootMozRank, umMozTrust,
    umMozSubMozTrust, umRootMozTrust, umExtMozRank, umSubExtDomainJuice, umRootDomainExtJuice,
    umSubDomainJuice, umRootDomainJuice, umHTTPStatus, umLinksToSubdomain, umLinksToRootDomain,
    umRootDomLinkingSub, umPageAuthority, umDomainAuthority
};
Q_ENUM_NS(TURLMetric)

enum TLinkScope { lsPageToPage, lsPageToSubdomain, lsPageToDomain, lsDomainToPage,
                  lsDomainToSubdomain, lsDomainToDomain };
Q_ENUM_NS(TLinkScope)

enum TLinkSort { lsPageAuthority, lsDomainAuthority, lsDomainLinkingDomain, lsDomainLinkingPage };
Q_ENUM_NS(TLinkSort)

enum TLinkFilter { lfInternal, lfExternal, lfNoFollow, lfFollow, lf301 };
Q_ENUM_NS(TLinkFilter)

} // namespace SEOmozAPI

using namespace SEOmozAPI;

using TURLMetrics = TSet<TURLMetric>;
using TLinkFilters = TSet<TLinkFilter>;

// The request's column mask: the sum of the members' bit values.
quint64 GetColumnMask(const TURLMetrics &cols);
TURLMetrics AllURLMetrics();
QString LinkScopeName(TLinkScope scope);
QString LinkSortName(TLinkSort sort);
QString LinkFilterName(TLinkFilter filter);

// One record of a reply. Link counts can pass 2^31, so they are 64-bit.
class TURLMetricItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString Loc MEMBER Loc)
    Q_PROPERTY(qint64 ExternalLinks MEMBER ExternalLinks)
    Q_PROPERTY(qint64 SubDomainExtLinks MEMBER SubDomainExtLinks)
    Q_PROPERTY(qint64 DomainExtLinks MEMBER DomainExtLinks)
    Q_PROPERTY(qint64 Links MEMBER Links)
    Q_PROPERTY(double mozRank MEMBER mozRank)
    Q_PROPERTY(double DomainMozRank MEMBER DomainMozRank)
    Q_PROPERTY(double SubDomainMozRank MEMBER SubDomainMozRank)
    Q_PROPERTY(double mozTrust MEMBER mozTrust)
    Q_PROPERTY(double SubDomainmozTrust MEMBER SubDomainmozTrust)
    Q_PROPERTY(double DomainmozTrust MEMBER DomainmozTrust)
    Q_PROPERTY(double PageAuthority MEMBER PageAuthority)
    Q_PROPERTY(double DomainAuthority MEMBER DomainAuthority)
public:
    explicit TURLMetricItem(QObject *parent = nullptr) : TCollectionItem(parent) {}
    QString Title;
    QString Loc;
    qint64 ExternalLinks = 0;
    qint64 SubDomainExtLinks = 0;
    qint64 DomainExtLinks = 0;
    qint64 Links = 0;
    double mozRank = 0;
    double DomainMozRank = 0;
    double SubDomainMozRank = 0;
    double mozTrust = 0;
    double SubDomainmozTrust = 0;
    double DomainmozTrust = 0;
    double PageAuthority = 0;
    double DomainAuthority = 0;
};

class TURLMetricItems : public TCollection
{
    Q_OBJECT
public:
    explicit TURLMetricItems(QObject *parent = nullptr)
        : TCollection(itemClass<TURLMetricItem>(), parent) {}
    TURLMetricItem *Add() { return static_cast<TURLMetricItem *>(TCollection::Add()); }
    TURLMetricItem *Items(int i) const { return static_cast<TURLMetricItem *>(TCollection::Items(i)); }
};

class TSEOmoz;
using TSEOmozProgressEvent =
    std::function<void(TSEOmoz *Sender, int AProgress, int AMax, bool &AAborted)>;

// Common base of the queries. The credentials are kept in memory in clear and
// stored (file and XML) only in their protected form; a stored value that
// cannot be opened here is written back unchanged until new credentials are set.
class TSEOmoz : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(QString AccessID READ StoredAccessID WRITE SetStoredAccessID)
    Q_PROPERTY(QString SecretKey READ StoredSecretKey WRITE SetStoredSecretKey)
    Q_PROPERTY(TURLMetricItems *XMLUrlItems READ XMLUrlItems)
    Q_PROPERTY(QString TargetURL READ TargetURL WRITE SetTargetURL)
public:
    // AccessID and SecretKey start as the program's link-metrics account.
    explicit TSEOmoz(QObject *parent = nullptr);

    QString AccessID;
    QString SecretKey;
    TSEOmozProgressEvent OnSEOmozProgressEvent;
    // Polled while a request waits for its answer: true ends the request
    // (the query fails); vx::SilentAbort is passed on.
    std::function<bool()> Cancel;
    int Limit = 100;
    int Offset = 0;
    int LastResponseCode = 0;
    QString LastResponseText;

    TURLMetricItems *XMLUrlItems() const { return m_items; }
    QString TargetURL() const { return m_targetURL; }
    // Keeps what follows the first "://" (the whole text when there is none).
    void SetTargetURL(const QString &url);

    void AbortRequest() { Aborted = true; }
    virtual bool Execute() = 0;

    // The request address of the last BuildRequest, and the last reply.
    QString Request;
    QByteArray Response;

protected:
    virtual void BuildRequest() = 0;
    virtual void ParseMetricsRecord(const QJsonObject &AObject);
    // The API's address followed by path and the encoded TargetURL.
    QString RequestBase(const QString &path) const;
    // Downloads url with the credentials; false (with LastResponseText) when
    // the address is not allowed to carry them or the download fails.
    bool Fetch(const QString &url);

    bool Aborted = false;

private:
    QString StoredAccessID() const;
    void SetStoredAccessID(const QString &value);
    QString StoredSecretKey() const;
    void SetStoredSecretKey(const QString &value);

    TURLMetricItems *m_items = new TURLMetricItems(this);
    QString m_targetURL;
    // The stored forms of AccessID and SecretKey.
    mutable vx::StoredSecret m_accessID;
    mutable vx::StoredSecret m_secretKey;
};

class TSEOmozURLMetrics : public TSEOmoz
{
    Q_OBJECT
    Q_PROPERTY(TURLMetrics Cols MEMBER Cols)
public:
    explicit TSEOmozURLMetrics(QObject *parent = nullptr);
    TURLMetrics Cols;
    bool Execute() override;

protected:
    void BuildRequest() override;
};

class TSEOmozLinks : public TSEOmoz
{
    Q_OBJECT
    Q_PROPERTY(TLinkScope Scope MEMBER Scope)
    Q_PROPERTY(TLinkSort Sort MEMBER Sort)
    Q_PROPERTY(TLinkFilters LinkFilters MEMBER LinkFilters)
    Q_PROPERTY(TURLMetrics TargetCols MEMBER TargetCols)
    Q_PROPERTY(TURLMetrics SourceCols MEMBER SourceCols)
public:
    explicit TSEOmozLinks(QObject *parent = nullptr) : TSEOmoz(parent) {}
    TLinkScope Scope = lsPageToPage;
    TLinkSort Sort = lsPageAuthority;
    TLinkFilters LinkFilters{lfExternal};
    TURLMetrics TargetCols{umURL};
    TURLMetrics SourceCols{umTitle, umURL, umMozRank};
    bool Execute() override;

protected:
    void BuildRequest() override;
};

// Metric look-ups for the analysis, the crawler and the site data; every
// failure gives the failure result (0 or false).
double QuerySubDomainMozRank(const QString &URL);
double QueryDomainAuthority(const QString &URL);
bool QueryURLMetricCounts(const QString &URL, double &PageAuthority, double &mozRank,
                          double &DomainAuthority, double &mozTrust);
qint64 QueryLinksCount(const QString &URL);
// The same look-ups telling a failure from a zero: false on any failure
// (no address, refused, no record), the value untouched then. ACancel is
// polled while the request waits (see TSEOmoz::Cancel).
bool QueryLinksCount(const QString &URL, qint64 &Count, const std::function<bool()> &ACancel = {});
bool QueryDomainAuthority(const QString &URL, double &Authority, const std::function<bool()> &ACancel = {});
