#pragma once
// The crawl manager: owns the pages of one crawl, starts a worker thread per
// pending page while fewer than its maximum run (one count for the whole
// process), queues the links of every finished page, computes link statistics
// and the relative PageRank, and is stored with its pages as a component
// stream. Everything here runs on the GUI thread; the workers' results arrive
// through their hand-over and the manager's hidden window.
#include "generalutils/muClasses.h"
#include "web/ztPageRank.h"
#include "web/ztSiteMapThread.h"
#include "web/ztSiteMapTypes.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

// A sorted list without duplicates whose lines (URLs or hosts) carry the item
// they came from; the first item given for a line is kept.
using TLinkList = QMap<QString, TXMLUrlItem *>;

class TLinkCheckManager : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(QString BaseURL READ BaseURL WRITE SetBaseURL)
    Q_PROPERTY(int MaxThreadsCount MEMBER MaxThreadsCount)
    Q_PROPERTY(int MaxScanLevel MEMBER MaxScanLevel)
    Q_PROPERTY(bool CheckExternalLinks MEMBER CheckExternalLinks)
    Q_PROPERTY(bool ShowExternalLinks MEMBER ShowExternalLinks)
    Q_PROPERTY(TLinkTags ReportLinks MEMBER ReportLinks)
    Q_PROPERTY(float DefPriority MEMBER DefPriority)
    Q_PROPERTY(ztTypes::TChangeFrequency DefChangeFreq MEMBER DefChangeFreq)
    Q_PROPERTY(double LastmodCustom MEMBER LastmodCustom)
    Q_PROPERTY(int LastmodMode MEMBER LastmodMode)
    Q_PROPERTY(QString FolderToSkip MEMBER FolderToSkip)
    Q_PROPERTY(QString TextToSkip MEMBER TextToSkip)
    Q_PROPERTY(bool AutoCompress MEMBER AutoCompress)
    Q_PROPERTY(TStrings *ValidHTMLExtensions READ ValidHTMLExtensions)
    Q_PROPERTY(QString DefaultPageName MEMBER DefaultPageName)
    Q_PROPERTY(int MaxPagesCount MEMBER MaxPagesCount)
    Q_PROPERTY(bool ScanSubDomains MEMBER ScanSubDomains)
    Q_PROPERTY(bool LoadTimeChecker MEMBER LoadTimeChecker)
    Q_PROPERTY(bool BackLinksChecker MEMBER BackLinksChecker)
    Q_PROPERTY(bool HTMLValidator MEMBER HTMLValidator)
    Q_PROPERTY(QString SessionID MEMBER SessionID)
    Q_PROPERTY(TXMLUrlItems *XMLUrlItems READ XMLUrlItems)
    Q_PROPERTY(bool SkipNoFollow MEMBER SkipNoFollow)
    Q_CLASSINFO("Defaults",
                "MaxThreadsCount=10 MaxScanLevel=10 CheckExternalLinks=False ShowExternalLinks=True "
                "ReportLinks=[ltA,ltAREA,ltFRAME,ltIFRAME] DefChangeFreq=cfNone LastmodMode=0 "
                "AutoCompress=False MaxPagesCount=1000 ScanSubDomains=False LoadTimeChecker=False "
                "BackLinksChecker=False HTMLValidator=False SkipNoFollow=False")
    Q_CLASSINFO("Dates", "LastmodCustom")
    // Constructor values other than zero or empty: written even when cleared.
    Q_CLASSINFO("Always", "DefPriority LastmodCustom ValidHTMLExtensions")
public:
    explicit TLinkCheckManager(QObject *parent = nullptr);
    // Stops the crawl; workers still running are let go (they never touch an
    // item or this manager again) and waited for a short while.
    ~TLinkCheckManager() override;

    QString BaseURL() const { return m_baseURL; }
    void SetBaseURL(const QString &value);
    int MaxThreadsCount = 10;
    int MaxScanLevel = 10;
    bool CheckExternalLinks = false;
    bool ShowExternalLinks = true;
    TLinkTags ReportLinks{ltA, ltAREA, ltFRAME, ltIFRAME};
    float DefPriority = 0.5f;
    TChangeFrequency DefChangeFreq = cfNone;
    TDateTime LastmodCustom = 0;
    int LastmodMode = 0;
    QString FolderToSkip;
    QString TextToSkip;
    bool AutoCompress = false;
    TStrings *ValidHTMLExtensions() const { return m_validExtensions; }
    QString DefaultPageName;
    // Pages of the site (addresses on it with an HTML extension or none, and
    // pages that turn out to be HTML); links outside the site and the site's
    // other files found on those pages are checked besides.
    int MaxPagesCount = 1000;
    bool ScanSubDomains = false;
    bool LoadTimeChecker = false;
    bool BackLinksChecker = false;
    bool HTMLValidator = false;
    QString SessionID;
    TXMLUrlItems *XMLUrlItems() const { return m_items; }
    bool SkipNoFollow = false;

    // Public state.
    int TotalLinks = 0;
    bool Scanning = false;
    bool Stopped = false;
    bool Paused() const { return m_paused; }
    void SetPaused(bool value);
    bool HTMLPagesOnly = false;
    TXMLUrlItem *RootItem = nullptr;
    TLinkList ValidLinks, BrokenLinks, ExternalLinks, MovedLinks, BrokenPages, ExternalDomains;
    int LinksCount = 0;
    int ExternalLinksCount = 0;
    // Whether MaxPagesCount or MaxScanLevel left pages of the site unchecked;
    // settled when a crawl completes (a stopped crawl leaves them false).
    bool PageLimitReached = false;
    bool LevelLimitReached = false;

    void Start();
    void Stop();
    // The scheduler: starts pending pages while slots are free.
    void CheckPendingTask();
    TXMLUrlItem *NewNode(const QString &URL, void *Node = nullptr);
    void ReinitItem(TXMLUrlItem *Item);
    // Fetches one item again and waits (pumping events) until it is done.
    void RescanItem(TXMLUrlItem *Item);
    // Both leave no list of the manager (the link statistics included)
    // holding a freed item.
    void ClearList();
    void DeleteURL(int Index);

    // First item whose Loc or OriginalURL equals the trimmed URL ignoring case.
    int IndexOfURL(const QString &URL);
    TXMLUrlItem *FindItemByURL(const QString &URL);
    bool IsValidHTMLExtension(const QString &URL) const;
    // Whether URL belongs to the crawled site (domain and base folder).
    bool IsInternalURL(const QString &URL) const;
    int AnalyzedURLs() const;
    int Progress() const;

    // Fills the statistics lists; read them only after this (a new crawl
    // empties them, and a crawl still running adds items they lack).
    void PrepareStatistics();
    // The same on later passes of the event loop, in slices; ADone runs once
    // the lists are complete, and never when AContext is gone, a crawl
    // started, the list changed or another count began meanwhile.
    void PrepareStatisticsLater(QObject *AContext, std::function<void()> ADone);
    // The link graph of the crawl: pages in list order, in-links from InLinks.
    TPageRankGraph BuildLinkGraph();
    void CalculatePageRanks(double ADamping);

    // The stream of the crawl; what the link lists kept to speed up the
    // stream is let go afterwards.
    void LoadFromStream(QIODevice &stream) override;
    void SaveToStream(QIODevice &stream) const override;

    // The manager's hidden window (tests and the views post nothing to it).
    TLinkCheckWindow *Window() const { return m_window; }

signals:
    void OnUpdateTreeNode(TXMLUrlItem *Item, void *Node);
    void OnScanStarted();
    void OnScanCompleted();
    void OnURLProcessed(const QString &URL);
    // The list changed: an item was appended (AShowRow: whether a mirror of
    // the crawl shows it as a row), an item is about to be freed, every item
    // was freed.
    void OnItemAdded(TXMLUrlItem *Item, bool AShowRow);
    void OnItemRemoving(TXMLUrlItem *Item);
    void OnListCleared();

private:
    void handleEvent(const TLinkCheckEvent &e);
    void itemURLChanged(TXMLUrlItem *item);
    // An address on the site that names an HTML page (or no file type).
    bool isSitePage(const QString &URL) const;
    // The two limit flags, from what the crawl left out.
    void settleLimits();
    void pageDone(TXMLUrlItem *P);
    // Records on target that from links to it with the references of out's
    // link; fresh: no page of from's case class has had its links queued.
    void addInLink(TXMLUrlItem *target, TXMLUrlItem *from, TLinkTable::Id fromURL, TLinkTable::Id fromClass,
                   bool fresh, const TLinkItems *out, int link);
    TXMLUrlItem *appendItem(const QString &URL);
    void forgetItem(TXMLUrlItem *item);
    // Frees the item at index after telling the mirrors.
    void removeItem(int index);
    void clearStatistics();
    struct StatsRun;
    std::shared_ptr<StatsRun> beginStatistics();
    // Counts from where run stopped; false when the time budget (0: none) ran out first.
    bool countStatistics(StatsRun &run, qint64 budgetNs);
    quint64 m_statsRunId = 0;
    quint64 m_listChanges = 0; // lists cleared or an item deleted
    TXMLUrlItem *createItem(const QString &URL, void *Node);
    void indexKeys(TXMLUrlItem *item);
    void rebuildIndex();
    void ensureIndex();
    // The first item (in list order) whose Loc or OriginalURL is in the case class.
    TXMLUrlItem *findByCaseClass(TLinkTable::Id caseClass) const;
    // The item a link of the crawl's table leads to.
    TXMLUrlItem *findByURLId(TLinkTable::Id url);
    bool isLive(TXMLUrlItem *item) const { return m_seq.contains(item); }

    QString m_baseURL;
    TCrawlSite m_site;
    bool m_paused = false;
    int m_completed = 0;
    TStrings *m_validExtensions = nullptr;
    TXMLUrlItems *m_items = nullptr;
    TLinkCheckWindow *m_window = nullptr;

    // URL index: the case classes of Loc and OriginalURL in the pages' link
    // table -> items; a look-up takes the one created first, which is the
    // first in list order.
    QMultiHash<TLinkTable::Id, TXMLUrlItem *> m_byClass;
    QHash<TXMLUrlItem *, qint64> m_seq; // live items and their creation order
    QHash<TXMLUrlItem *, QPair<TLinkTable::Id, TLinkTable::Id>> m_keys; // URLs indexed per item
    const TLinkTable *m_indexTable = nullptr;
    qint64 m_nextSeq = 0;
    // Case classes of the pages whose links were queued since the list was cleared.
    QSet<TLinkTable::Id> m_queuedClasses;
    // The items counted against MaxPagesCount; page links left out for want
    // of room; whether a page without room had links of its own.
    QSet<TXMLUrlItem *> m_pages;
    QSet<TLinkTable::Id> m_pageLinksLeftOut;
    bool m_pageLeftUnexpanded = false;
    int m_scanFrom = 0;           // no pending item stands before this index
    QSet<TXMLUrlItem *> m_active; // items this manager started
};
