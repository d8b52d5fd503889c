#pragma once
// The page analyzer's crawler: walks a site breadth-first from a start URL,
// fetches each page on a worker thread of its own, turns HTML pages into the
// per-page SEO data the page factors read, and records the links between the
// pages. A manager with its pages is stored as a component stream, so the
// stored properties below and their order are a file format.
//
// Everything but the fetch runs on the GUI thread; a worker hands its results
// to the item through the manager's hidden window, and never after the item
// (or the manager) is gone.
#include "core/ztClasses.h"
#include "core/ztTypes.h"
#include "generalutils/muClasses.h"
#include "pagetools/ztSeoFactors.h"
#include "pagetools/ztSeoPageData.h"
#include "web/ztSiteMapThread.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class TSiteCheckManager;
class TSiteCheckThread;

// Running workers of this crawler, shared by all its managers.
extern std::atomic<int> SiteCheckThreadsCount;

// One page of a site check.
class TSiteCheckUrlItem : public TCollectionItem, public TSeoPageData
{
    Q_OBJECT
    Q_PROPERTY(QString Loc MEMBER Loc)
    Q_PROPERTY(double Lastmod MEMBER Lastmod)
    Q_PROPERTY(ztTypes::TChangeFrequency Changefreq MEMBER Changefreq)
    Q_PROPERTY(float Priority READ GetPriority WRITE SetPriority)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString DuplicatedTitle MEMBER DuplicatedTitle)
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(QString Encoding MEMBER Encoding)
    Q_PROPERTY(QString Robots MEMBER Robots)
    Q_PROPERTY(QString Keywords MEMBER Keywords)
    Q_PROPERTY(QString Refresh MEMBER Refresh)
    Q_PROPERTY(qint64 DocSize MEMBER DocSize)
    Q_PROPERTY(qint64 FullSize MEMBER FullSize)
    Q_PROPERTY(ztTypes::TThreadStatus Status MEMBER Status)
    Q_PROPERTY(int Level MEMBER Level)
    Q_PROPERTY(uint StatusCode READ GetStatusCode WRITE SetStatusCode)
    Q_PROPERTY(QString StatusDesc MEMBER StatusDesc)
    Q_PROPERTY(QString ContentType MEMBER ContentType)
    Q_PROPERTY(uint ErrorCode READ GetErrorCode WRITE SetErrorCode)
    Q_PROPERTY(QString ErrorDesc MEMBER ErrorDesc)
    Q_PROPERTY(TStrings *ChildLinks READ ChildLinks STORED false)
    Q_PROPERTY(TStrings *ReferencedFrom READ ReferencedFrom STORED false)
    Q_PROPERTY(TLinkTags ReportLinks MEMBER ReportLinks)
    Q_PROPERTY(bool IsLinkInternal MEMBER IsLinkInternal)
    Q_PROPERTY(QString CompressedFileName MEMBER CompressedFileName)
    Q_PROPERTY(TStrings *H1s READ StoredH1s)
    Q_PROPERTY(TStrings *HNs READ StoredHNs)
    Q_PROPERTY(TStrings *Alts READ StoredAlts)
    Q_PROPERTY(TStrings *Links READ StoredLinks)
    Q_PROPERTY(TStrings *Bolds READ StoredBolds)
    Q_PROPERTY(TStrings *Comments READ StoredComments)
    Q_PROPERTY(TStrings *DuplicatedMeta READ StoredDuplicatedMeta)
    Q_PROPERTY(double PageRank MEMBER PageRank)
    Q_PROPERTY(int FramesCount MEMBER FramesCount)
    Q_PROPERTY(int H1 MEMBER H1)
    Q_PROPERTY(int H2 MEMBER H2)
    Q_PROPERTY(int H3 MEMBER H3)
    Q_PROPERTY(int ScriptsCount MEMBER ScriptsCount)
    Q_PROPERTY(int EmbeddedScripts MEMBER EmbeddedScripts)
    Q_PROPERTY(int EmbeddedCSSs MEMBER EmbeddedCSSs)
    Q_PROPERTY(int ExternalScripts MEMBER ExternalScripts)
    Q_PROPERTY(int ExternalCSS MEMBER ExternalCSS)
    Q_PROPERTY(int SessionIDCount MEMBER SessionIDCount)
    Q_PROPERTY(QString AncorText MEMBER AncorText)
    Q_PROPERTY(QString Body MEMBER Body)
    Q_PROPERTY(qint64 ImagesArea MEMBER ImagesArea)
    Q_PROPERTY(TsviValueItems *OptimizationItems READ OptimizationItems)
    Q_PROPERTY(ztClasses::TsviValueItemStatus OptimizationStatus MEMBER OptimizationStatus)
    Q_PROPERTY(int Rating MEMBER Rating)
    Q_PROPERTY(TStrings *OptimKeywords READ StoredOptimKeywords)
    Q_PROPERTY(QString OptimKeywordsUsed MEMBER OptimKeywordsUsed)
    Q_PROPERTY(QString PrimaryKeyword MEMBER PrimaryKeyword)
    Q_PROPERTY(int NoFollowCount MEMBER NoFollowCount)
    Q_PROPERTY(bool NoFrames MEMBER NoFrames)
    Q_PROPERTY(TLinkItems *InLinks READ InLinks)
    Q_PROPERTY(TLinkItems *OutLinks READ OutLinks)
    Q_CLASSINFO("Defaults",
                "DocSize=0 FullSize=0 Level=0 StatusCode=0 ErrorCode=0 "
                "ReportLinks=[ltA,ltAREA,ltFRAME,ltIFRAME] IsLinkInternal=True "
                "FramesCount=0 H1=0 H2=0 H3=0 ScriptsCount=0 EmbeddedScripts=0 EmbeddedCSSs=0 "
                "ExternalScripts=0 ExternalCSS=0 SessionIDCount=0 ImagesArea=0 Rating=0 "
                "NoFollowCount=0 NoFrames=False")
    Q_CLASSINFO("Dates", "Lastmod")
    // Constructor values other than zero: written even when cleared.
    Q_CLASSINFO("Always", "Priority PageRank")
public:
    explicit TSiteCheckUrlItem(QObject *parent = nullptr);
    // Frees ExtraData first (a failure there is ignored), then the lists.
    ~TSiteCheckUrlItem() override;

    TLinkTags ReportLinks{ltA, ltAREA, ltFRAME, ltIFRAME};
    bool IsLinkInternal = true;
    TsviValueItemStatus OptimizationStatus = visPending;

    float GetPriority() const { return float(Priority); }
    // Above 1 or not a number: 1.
    void SetPriority(float value);
    uint GetStatusCode() const { return uint(StatusCode); }
    void SetStatusCode(uint value) { StatusCode = int(value); }
    uint GetErrorCode() const { return uint(ErrorCode); }
    void SetErrorCode(uint value) { ErrorCode = int(value); }

    TStrings *ChildLinks() const { return m_childLinks; }
    TStrings *ReferencedFrom() const { return m_referencedFrom; }
    TsviValueItems *OptimizationItems() const { return m_optimizationItems; }
    TLinkItems *InLinks() const { return m_inLinks; }
    TLinkItems *OutLinks() const { return m_outLinks; }

    // The string lists of the page data as the stream writes them. They hold
    // the page data's lists only between StoreLists and the write, and the
    // read lists until TakeStoredLists.
    TStrings *StoredH1s() const { return m_stored[0]; }
    TStrings *StoredHNs() const { return m_stored[1]; }
    TStrings *StoredAlts() const { return m_stored[2]; }
    TStrings *StoredLinks() const { return m_stored[3]; }
    TStrings *StoredBolds() const { return m_stored[4]; }
    TStrings *StoredComments() const { return m_stored[5]; }
    TStrings *StoredDuplicatedMeta() const { return m_stored[6]; }
    TStrings *StoredOptimKeywords() const { return m_stored[7]; }
    void StoreLists() const;
    void TakeStoredLists();
    void ClearStoredLists() const;

    // Owned; setting a new one frees the old one.
    QObject *ExtraData() const { return m_extraData; }
    void SetExtraData(QObject *data);

    // The table the link lists keep their texts in; a crawl's pages share one.
    void SetLinkTable(const std::shared_ptr<TLinkTable> &table);

    // Builds the page's check tree, keeping the values of checks it has.
    void Initialize();
    // Rating := the rounded mean of the top-level checks' values (0 without any).
    void UpdateRating();
    // The words of PrimaryKeyword.
    QStringList AllOptimKeywords() const;
    QStringList GetAllOptimKeywords() const { return AllOptimKeywords(); }
    // A check by ID: the top level first, then each top-level item's sub-items.
    TsviValueItem *FindCheck(int AID) const;

    // Status := tsActive, posts WM_LINKCHECK_STARTED, counts the worker and
    // starts it.
    void Start();
    // Status := tsAborted and asks the running worker to stop.
    void Stop();
    // Status := tsAborted and posts WM_LINKCHECK_ABORTED.
    void Abort();
    // A worker of this item is still running.
    bool Busy() const;

    // Not stored.
    QString TargetURL;
    bool CheckExternalLinks = false;
    bool ShowExternalLinks = false;
    QString FolderToSkip;
    QString TextToSkip;
    QStringList ValidHTMLExtensions;
    QString DefaultPageName;
    QString SessionID;
    bool ScanSubDomains = false;
    QPointer<TLinkCheckWindow> ManagerWindow;
    void *TreeNode = nullptr;
    // Set when the worker rates the fetched page too (the manager's RatePages).
    std::shared_ptr<const TSeoFactorTexts> RatingTexts;
    // True only while the page's message is handled, when the hand-over put
    // the worker's rating of this very page data and these keywords into
    // OptimizationItems: a fresh analysis would give the same.
    bool SeoRated = false;

private:
    friend class TSiteCheckThread;
    TStrings *m_childLinks = nullptr;
    TStrings *m_referencedFrom = nullptr;
    TsviValueItems *m_optimizationItems = nullptr;
    TLinkItems *m_inLinks = nullptr;
    TLinkItems *m_outLinks = nullptr;
    TStrings *m_stored[8] = {};
    QObject *m_extraData = nullptr;
    // The running worker (cleared when it is gone).
    QPointer<QThread> m_thread;
};

// The pages of a site check; their links share one text table, renewed when
// the collection is cleared.
class TSiteCheckUrlItems : public TCollection
{
    Q_OBJECT
public:
    explicit TSiteCheckUrlItems(QObject *parent = nullptr);
    TSiteCheckUrlItem *Add() { return static_cast<TSiteCheckUrlItem *>(TCollection::Add()); }
    // Raises (as any collection) on an index out of range.
    TSiteCheckUrlItem *GetItem(int i) const;
    TSiteCheckUrlItem *Items(int i) const { return GetItem(i); }
    int Count() const override { return TCollection::Count(); }
    void Clear() override;

protected:
    void ItemAdded(TCollectionItem *item) override;

private:
    std::shared_ptr<TLinkTable> m_table;
};

// A sorted list without duplicates: line -> the item it came from.
using TSiteCheckList = QMap<QString, TSiteCheckUrlItem *>;

class TSiteCheckManager : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(QString BaseURL READ BaseURL WRITE SetBaseURL)
    Q_PROPERTY(int MaxThreadsCount MEMBER MaxThreadsCount)
    Q_PROPERTY(int MaxScanLevel MEMBER MaxScanLevel)
    Q_PROPERTY(bool CheckExternalLinks MEMBER CheckExternalLinks)
    Q_PROPERTY(bool ShowExternalLinks MEMBER ShowExternalLinks)
    Q_PROPERTY(bool ScanSubDomains MEMBER ScanSubDomains)
    Q_PROPERTY(TLinkTags ReportLinks MEMBER ReportLinks)
    Q_PROPERTY(float DefPriority MEMBER DefPriority)
    Q_PROPERTY(ztTypes::TChangeFrequency DefChangeFreq MEMBER DefChangeFreq)
    Q_PROPERTY(QString FolderToSkip MEMBER FolderToSkip)
    Q_PROPERTY(QString TextToSkip MEMBER TextToSkip)
    Q_PROPERTY(TStrings *ValidHTMLExtensions READ ValidHTMLExtensions)
    Q_PROPERTY(QString DefaultPageName MEMBER DefaultPageName)
    Q_PROPERTY(int MaxPagesCount MEMBER MaxPagesCount)
    Q_PROPERTY(QString SessionID MEMBER SessionID)
    Q_PROPERTY(TSiteCheckUrlItems *XMLUrlItems READ XMLUrlItems)
    Q_PROPERTY(double LastAnalyzed MEMBER LastAnalyzed)
    Q_CLASSINFO("Defaults",
                "MaxThreadsCount=10 MaxScanLevel=10 CheckExternalLinks=False ShowExternalLinks=False "
                "ScanSubDomains=False ReportLinks=[ltA,ltAREA,ltFRAME,ltIFRAME] DefChangeFreq=cfAlways "
                "MaxPagesCount=1000")
    Q_CLASSINFO("Dates", "LastAnalyzed")
    // Constructor values other than zero or empty: written even when cleared.
    Q_CLASSINFO("Always", "DefPriority ValidHTMLExtensions DefaultPageName")
public:
    explicit TSiteCheckManager(QObject *parent = nullptr);
    // Stops the crawl; running workers are let go (they never touch an item
    // again).
    ~TSiteCheckManager() override;

    QString BaseURL() const { return m_baseURL; }
    void SetBaseURL(const QString &value);
    int MaxThreadsCount = 10;
    int MaxScanLevel = 10;
    bool CheckExternalLinks = false;
    bool ShowExternalLinks = false;
    bool ScanSubDomains = false;
    TLinkTags ReportLinks{ltA, ltAREA, ltFRAME, ltIFRAME};
    float DefPriority = 0.5f;
    TChangeFrequency DefChangeFreq = cfAlways;
    QString FolderToSkip;
    QString TextToSkip;
    TStrings *ValidHTMLExtensions() const { return m_validExtensions; }
    QString DefaultPageName = QStringLiteral("index.htm");
    int MaxPagesCount = 1000;
    QString SessionID;
    TSiteCheckUrlItems *XMLUrlItems() const { return m_items; }
    TDateTime LastAnalyzed = 0;

    // Public state.
    int TotalLinks = 0;
    bool Scanning = false;
    bool Stopped = false;
    // Pages are fetched only when asked for (RescanItem), never by the
    // scheduler: the comparisons fetch their pages one after the other.
    bool OnRequestOnly = false;
    // The workers rate the pages they fetch (see TSiteCheckUrlItem::SeoRated).
    bool RatePages = false;
    TSiteCheckUrlItem *RootItem = nullptr;
    TSiteCheckList ValidLinks, BrokenLinks, ExternalLinks, MovedLinks, BrokenPages;

    // A fresh crawl from BaseURL.
    void Start();
    // The existing list again, keeping the items and their keywords.
    void Reanalyze();
    // Fetches one item again and waits (pumping events) until it is done.
    void RescanItem(TSiteCheckUrlItem *Item);
    void Stop();
    // The scheduler: starts pending items while workers are free.
    void CheckPendingTask();
    void ClearList();
    void DeleteURL(int Index);
    // The item whose Loc or OriginalURL equals the URL ignoring case.
    TSiteCheckUrlItem *FindItemByURL(const QString &URL);
    int IndexOfURL(const QString &URL);
    // The item for URL (an existing one is reused), set up from the settings.
    TSiteCheckUrlItem *NewNode(const QString &URL, void *Node = nullptr);
    // Copies the current scan settings into an item before it starts.
    void ReinitItem(TSiteCheckUrlItem *Item);
    // Whether URL lies inside the scanned site.
    bool IsInternalURL(const QString &URL) const;

    void PrepareStatistics();
    // Handled links in percent of the items.
    int Progress() const;
    void CalculatePageRanks(double ADamping);

    void LoadFromStream(QIODevice &stream) override;
    void SaveToStream(QIODevice &stream) const override;

    TLinkCheckWindow *Window() const { return m_window; }
    // A worker's message, on the GUI thread (the hidden window's part); item
    // is null for WM_LINKCHECK_TERMINATED.
    void handleEvent(int message, TSiteCheckUrlItem *item);

signals:
    void OnScanStarted();
    void OnScanCompleted();
    void OnURLProcessed(const QString &URL);
    // An item's state changed or its page data arrived.
    void OnUpdateTreeNode(TSiteCheckUrlItem *Item);
    // Appended to the list.
    void OnItemAdded(TSiteCheckUrlItem *Item);
    // About to be freed.
    void OnItemRemoving(TSiteCheckUrlItem *Item);
    // Every item freed.
    void OnListCleared();

private:
    friend class TSiteCheckThread;
    friend class TSiteCheckUrlItem;
    void pageDone(TSiteCheckUrlItem *P);
    void addInLink(TSiteCheckUrlItem *target, TSiteCheckUrlItem *from, int outIndex);
    void resetForReanalysis(TSiteCheckUrlItem *item);
    void computeBase();
    void indexURL(const QString &URL, TSiteCheckUrlItem *item);
    void rebuildIndex();
    void forgetItem(TSiteCheckUrlItem *item);
    // A worker's rating lacked these texts: later workers get them.
    void addRatingTexts(const QSet<QString> &keys);

    // The texts the workers rate with, read once for the crawl.
    std::shared_ptr<const TSeoFactorTexts> m_ratingTexts;

    QString m_baseURL;
    TCrawlSite m_site;
    int m_handled = 0;
    int m_rescanning = 0; // RescanItem calls waiting for their page
    // Lower-case Loc and OriginalURL -> the first item with it; rebuilt when
    // a crawl starts, kept up to date by the crawl.
    QHash<QString, TSiteCheckUrlItem *> m_index;
    bool m_reanalyzing = false;
    TStrings *m_validExtensions = nullptr;
    TSiteCheckUrlItems *m_items = nullptr;
    TLinkCheckWindow *m_window = nullptr;
};
