#pragma once
// The crawler of the site tools and the website analysis: the record of one
// crawled page. Items are stored with their crawl in component-stream files
// (for example "Analysis/technical.dat"), so the stored properties below and
// their order are a file format.
#include "core/ztTypes.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "web/ztRankAnalyzer.h" // TKeyList: sorted, no duplicates

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// A failed fetch inside a crawl worker; the message is the HTTP status text or
// the system or internet error text.
class ELinkCheckerException : public vx::Error
{
public:
    using vx::Error::Error;
};

// Messages of a crawl to its manager's window, in the program's numbering.
enum TLinkCheckMessage : int {
    WM_LINKCHECK_DONE = 1365,
    WM_LINKCHECK_FAILED = 1366,
    WM_LINKCHECK_ABORTED = 1367,
    WM_LINKCHECK_TERMINATED = 1368,
    WM_LINKCHECK_STARTED = 1369,
};

class TXMLUrlItem;

// One such message as an event to the manager's window (a QObject on the GUI
// thread); Item and Node are null for WM_LINKCHECK_TERMINATED.
class TLinkCheckEvent : public QEvent
{
public:
    TLinkCheckEvent(TLinkCheckMessage message, TXMLUrlItem *item, void *node)
        : QEvent(eventType()), Message(message), Item(item), Node(node) {}
    static QEvent::Type eventType();

    TLinkCheckMessage Message;
    TXMLUrlItem *Item;
    void *Node;
};

// Running crawl threads of the site-tools crawler, shared by all its managers.
extern std::atomic<int> LinkCheckThreadsCount;

// Creates the (not yet started) worker thread of an item; the worker module
// registers it. The thread deletes itself when it ends.
using TLinkCheckThreadFactory = std::function<QThread *(TXMLUrlItem *item)>;
void SetLinkCheckThreadFactory(TLinkCheckThreadFactory factory);

// Sitemap change-frequency names in member order; "" for cfNone.
QString ChangeFrequencyName(TChangeFrequency value);
// Case-insensitive; cfAlways when no name matches.
TChangeFrequency ChangeFrequencyOf(const QString &name);

// One page a crawl has found.
class TXMLUrlItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Loc MEMBER m_loc)
    Q_PROPERTY(double Lastmod MEMBER Lastmod)
    Q_PROPERTY(double LastmodCustom MEMBER LastmodCustom)
    Q_PROPERTY(int LastmodMode MEMBER LastmodMode)
    Q_PROPERTY(ztTypes::TChangeFrequency Changefreq MEMBER Changefreq)
    Q_PROPERTY(double Priority MEMBER Priority)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(QString Encoding MEMBER Encoding)
    Q_PROPERTY(QString Robots MEMBER Robots)
    Q_PROPERTY(QString Keywords MEMBER Keywords)
    Q_PROPERTY(QString Refresh MEMBER Refresh)
    Q_PROPERTY(qint64 DocSize MEMBER DocSize)
    Q_PROPERTY(qint64 FullSize MEMBER FullSize)
    Q_PROPERTY(ztTypes::TThreadStatus Status MEMBER Status)
    Q_PROPERTY(int Level MEMBER Level)
    Q_PROPERTY(int StatusCode MEMBER StatusCode)
    Q_PROPERTY(QString StatusDesc MEMBER StatusDesc)
    Q_PROPERTY(QString ContentType MEMBER ContentType)
    Q_PROPERTY(int ErrorCode MEMBER ErrorCode)
    Q_PROPERTY(QString ErrorDesc MEMBER ErrorDesc)
    Q_PROPERTY(TStrings *ChildLinks READ ChildLinks STORED false)
    Q_PROPERTY(TStrings *ReferencedFrom READ ReferencedFrom STORED false)
    Q_PROPERTY(TLinkTags ReportLinks MEMBER ReportLinks)
    Q_PROPERTY(bool IsLinkInternal MEMBER IsLinkInternal)
    Q_PROPERTY(QString CompressedFileName MEMBER CompressedFileName STORED false)
    Q_PROPERTY(double PageRank MEMBER PageRank)
    Q_PROPERTY(int FramesCount MEMBER FramesCount)
    Q_PROPERTY(int H1 MEMBER H1)
    Q_PROPERTY(int H2 MEMBER H2)
    Q_PROPERTY(int H3 MEMBER H3)
    Q_PROPERTY(int ScriptsCount MEMBER ScriptsCount)
    Q_PROPERTY(int EmbeddedScripts MEMBER EmbeddedScripts)
    Q_PROPERTY(int SessionIDCount MEMBER SessionIDCount)
    Q_PROPERTY(int ExternalScripts MEMBER ExternalScripts)
    Q_PROPERTY(int ExternalCSS MEMBER ExternalCSS)
    Q_PROPERTY(QString AncorText MEMBER AncorText)
    Q_PROPERTY(QString Target MEMBER Target)
    Q_PROPERTY(QString IPAddress MEMBER IPAddress)
    Q_PROPERTY(QString CountryCode MEMBER CountryCode)
    Q_PROPERTY(double AddedOn MEMBER AddedOn)
    Q_PROPERTY(int Source MEMBER Source)
    Q_PROPERTY(double seoMOZChecked MEMBER seoMOZChecked)
    Q_PROPERTY(double mozRank MEMBER mozRank)
    Q_PROPERTY(double SubDomainMozRank MEMBER SubDomainMozRank)
    Q_PROPERTY(double PageAuthority MEMBER PageAuthority)
    Q_PROPERTY(double DomainAuthority MEMBER DomainAuthority)
    Q_PROPERTY(int AlexaRank MEMBER AlexaRank)
    Q_PROPERTY(int HTMLErrors MEMBER HTMLErrors)
    Q_PROPERTY(int HTMLWarnings MEMBER HTMLWarnings)
    Q_PROPERTY(int LinkErrors MEMBER LinkErrors)
    Q_PROPERTY(int NoFollowCount MEMBER NoFollowCount STORED false)
    Q_PROPERTY(int LinksCount MEMBER LinksCount)
    Q_PROPERTY(TLinkItems *InLinks READ InLinks)
    Q_PROPERTY(TLinkItems *OutLinks READ OutLinks)
    Q_PROPERTY(TStrings *HREFLangs READ HREFLangs STORED false)
    Q_PROPERTY(bool InSiteMap MEMBER InSiteMap)
    Q_CLASSINFO("Defaults",
                "LastmodMode=0 DocSize=0 FullSize=0 Level=0 StatusCode=0 ErrorCode=0 "
                "ReportLinks=[ltA,ltAREA,ltFRAME,ltIFRAME] IsLinkInternal=True "
                "FramesCount=0 H1=0 H2=0 H3=0 ScriptsCount=0 EmbeddedScripts=0 "
                "SessionIDCount=0 ExternalScripts=0 ExternalCSS=0 Source=0 AlexaRank=0 "
                "HTMLErrors=0 HTMLWarnings=0 LinkErrors=0 NoFollowCount=0 LinksCount=0 InSiteMap=True")
    Q_CLASSINFO("Dates", "Lastmod LastmodCustom AddedOn seoMOZChecked")
    // Constructor values other than zero: written even when cleared.
    Q_CLASSINFO("Always", "Priority PageRank AddedOn")
public:
    explicit TXMLUrlItem(QObject *parent = nullptr);
    // Frees ExtraData first (a failure there is ignored), then the lists.
    ~TXMLUrlItem() override;

    // The page's URL. It changes only through SetLoc (or Assign), which tells
    // the list the item belongs to, so that look-ups by URL follow at once.
    const QString &Loc = m_loc;
    void SetLoc(const QString &AURL);
    void Assign(const TPersistent *source) override;
    TDateTime Lastmod = 0;
    TDateTime LastmodCustom = 0;
    int LastmodMode = 0;
    TChangeFrequency Changefreq = cfAlways;
    double Priority = 0.5;
    QString Title;
    QString Description;
    QString Encoding;
    QString Robots;
    QString Keywords;
    QString Refresh;
    qint64 DocSize = 0;
    qint64 FullSize = 0;
    TThreadStatus Status = tsPending;
    int Level = 0;
    int StatusCode = 0;
    QString StatusDesc;
    QString ContentType;
    int ErrorCode = 0;
    QString ErrorDesc;
    TLinkTags ReportLinks{ltA, ltAREA, ltFRAME, ltIFRAME};
    bool IsLinkInternal = true;
    QString CompressedFileName;
    double PageRank = 1;
    int FramesCount = 0;
    int H1 = 0;
    int H2 = 0;
    int H3 = 0;
    int ScriptsCount = 0;
    int EmbeddedScripts = 0;
    int SessionIDCount = 0;
    int ExternalScripts = 0;
    int ExternalCSS = 0;
    QString AncorText; // each anchor text followed by the character 1
    QString Target;    // each linked URL followed by the character 1
    QString IPAddress;
    QString CountryCode;
    TDateTime AddedOn = 0;
    int Source = 0;
    TDateTime seoMOZChecked = 0;
    double mozRank = 0;
    double SubDomainMozRank = 0;
    double PageAuthority = 0;
    double DomainAuthority = 0;
    int AlexaRank = 0;
    int HTMLErrors = 0;
    int HTMLWarnings = 0;
    int LinkErrors = 0;
    int NoFollowCount = 0;
    int LinksCount = 0;
    // The site map generator's check mark: the page goes into the next site
    // map. Stored only when cleared, so files without it read as checked.
    bool InSiteMap = true;

    // The table the link lists keep their texts in; a crawl's pages share one.
    void SetLinkTable(const std::shared_ptr<TLinkTable> &table);

    // The lists the crawl leaves empty are made when first asked for: a crawl
    // holds thousands of items.
    TKeyList *ChildLinks() const { return made(m_childLinks); }
    TKeyList *ReferencedFrom() const { return made(m_referencedFrom); }
    TLinkItems *InLinks() const { return m_inLinks; }
    TLinkItems *OutLinks() const { return m_outLinks; }
    TStrings *HREFLangs() const { return made(m_hrefLangs); }
    // Replaces the alternate-language lines.
    void SetHREFLangs(const QStringList &lines);

    // Owned; setting a new one frees the old one (for example a TValidationInfo).
    QObject *ExtraData() const { return m_extraData; }
    void SetExtraData(QObject *data);

    double SimilaratyIndex = 0;
    bool WasRedirected = false;
    int ErrorsCount = 0;          // lines of the HTML checker's findings
    bool NeedAlexaRank = false;
    bool NeedPageRank = false;
    QString CachedFile;           // cached copy, or the page itself for a local file
    int CompressedFileSize = 0;

    // The owning manager's window, the item's tree node, the URL it was queued
    // under and the running worker (cleared when the worker is gone).
    QPointer<QObject> ManagerWindow;
    void *TreeNode = nullptr;
    QString OriginalURL;
    QPointer<QThread> Thread;

    // The manager's crawl settings, copied by the manager for the worker.
    bool CheckExternalLinks = false;
    bool ShowExternalLinks = false;
    QString SkipLinksText;   // ';'-separated
    QString FoldersToSkip;   // ';'-separated
    bool CompressHTML = false;
    QStringList ValidHTMLExtensions;
    QString DefaultPage;
    QString SessionIDNames;  // ';'-separated
    bool ScanSubdomains = false;
    bool BacklinkMode = false;
    QString BacklinkTarget;
    bool ValidateHTML = false;
    bool SkipNofollow = false;

    // Status := tsActive, posts WM_LINKCHECK_STARTED, counts the thread and
    // starts the item's worker. Raises vx::Error, changing nothing, when no
    // worker is registered.
    void Start();
    // Status := tsAborted and asks the running worker to stop.
    void Stop();
    // Status := tsAborted and sends WM_LINKCHECK_ABORTED to the manager's window.
    void Abort();
    // Empties the link lists and the extension list.
    void Clear();

    // 1 - 0.1 * (Level + 1)^2, at least 0.1.
    double AutoPriority() const;
    // LinksCount, or the references in OutLinks while it is 0.
    int GetLinksCount() const;
    // The cached page as text: UTF-8 when its first 1024 bytes declare it (or
    // carry the byte-order mark), else in the system code page; the markup as
    // it stands. Empty when the file is missing.
    QString DecodedContent() const;

private:
    template <class T>
    T *made(T *&list) const
    {
        if (!list)
            list = new T(const_cast<TXMLUrlItem *>(this));
        return list;
    }
    void urlChanged();
    QString m_loc;
    mutable TKeyList *m_childLinks = nullptr;
    mutable TKeyList *m_referencedFrom = nullptr;
    TLinkItems *m_inLinks = new TLinkItems(this);
    TLinkItems *m_outLinks = new TLinkItems(this);
    mutable TStrings *m_hrefLangs = nullptr;
    QObject *m_extraData = nullptr;
};

// A cached page as TXMLUrlItem::DecodedContent gives it; false (and an
// empty text) when the file cannot be read. Safe on any thread.
bool ReadCachedPage(const QString &FileName, QString &Text);

using TXMLUrlItemsArray = QList<TXMLUrlItem *>;

// The pages of a crawl. Their links keep their texts in one table of the
// collection, renewed when the collection is cleared.
class TXMLUrlItems : public TCollection
{
    Q_OBJECT
public:
    explicit TXMLUrlItems(QObject *parent = nullptr) : TCollection(itemClass<TXMLUrlItem>(), parent) {}
    TXMLUrlItem *Add() { return static_cast<TXMLUrlItem *>(TCollection::Add()); }
    TXMLUrlItem *Items(int i) const { return static_cast<TXMLUrlItem *>(TCollection::Items(i)); }
    // Replaces item i's values with those of value.
    void SetItems(int i, const TXMLUrlItem *value) { Items(i)->Assign(value); }
    void Clear() override;
    TLinkTable *LinkTable() const { return m_table.get(); }

signals:
    // An item's Loc changed.
    void ItemURLChanged(TXMLUrlItem *AItem);

protected:
    void ItemAdded(TCollectionItem *item) override;

private:
    std::shared_ptr<TLinkTable> m_table = std::make_shared<TLinkTable>();
};
