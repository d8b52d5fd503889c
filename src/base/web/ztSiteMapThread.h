#pragma once
// The crawl worker: one thread per page. It fetches the page (HTTP, HTTPS or a
// local file), follows 301/303 redirects by hand, keeps a cached copy in the
// data folder's "Cache/", reads metadata and links, optionally link metrics and
// HTML validation, and hands everything to the page's item on the GUI thread.
//
// The worker never touches its item or the manager outside that hand-over; the
// hand-over is a blocking queued call that gives up when the manager's window
// closes or the application quits, so a GUI thread that waits for its workers
// cannot deadlock with one of them.
#include "core/ztTypes.h"
#include "web/HTMLParser.h"
#include "web/ztSiteMapTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What a crawl manager's window and the workers reporting to it share. Closing
// it releases every worker waiting for a hand-over and keeps later ones from
// waiting at all.
class TLinkCheckChannel
{
public:
    void Close();
    bool IsClosed() const { return m_closed.load(); }
    // Waits until no worker of this channel runs any more; false on time-out.
    bool WaitIdle(int timeoutMs);
    int Running() const;
    // A worker of this channel starts (in its constructor) and ends.
    void enter();
    void leave();

private:
    std::atomic<bool> m_closed{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_running = 0;
};

// The manager's hidden window: receives TLinkCheckEvent on the GUI thread and
// passes it to Handler.
class TLinkCheckWindow : public QObject
{
    Q_OBJECT
public:
    explicit TLinkCheckWindow(QObject *parent = nullptr);
    ~TLinkCheckWindow() override;
    std::shared_ptr<TLinkCheckChannel> Channel() const { return m_channel; }
    std::function<void(const TLinkCheckEvent &)> Handler;

protected:
    bool event(QEvent *e) override;

private:
    std::shared_ptr<TLinkCheckChannel> m_channel = std::make_shared<TLinkCheckChannel>();
};

// One distinct link of a page, collected off the GUI thread.
struct TFoundLink
{
    QString URL;
    bool Embedded = false;
    QList<TLinkRefRec> Refs;
};

// One fetch of a page by a crawl worker. The fields are filled as far as the
// fetch got, also when it fails.
struct TPageFetch
{
    QString url;              // final URL after followed 301/303 redirects
    int statusCode = 0;
    QString statusDesc;
    int errorCode = 0;
    QString errorDesc;        // set by the worker when the fetch failed
    QString contentType;
    TDateTime lastModified = 0;
    qint64 docSize = 0;       // Content-Length, else the body's size
    QString cachedFile;       // the body in the cache, or the local file itself
    QByteArray body;          // the page's bytes when it was read
};

// Copies a fetch's findings into a page item of a crawl, on the GUI thread:
// a URL the fetch ended on other than the item's becomes its Loc, the old one
// its OriginalURL.
template <class Item>
void ApplyPageFetch(Item *it, const TPageFetch &f)
{
    if (f.url != it->Loc) {
        it->OriginalURL = it->Loc;
        if constexpr (requires { it->SetLoc(f.url); })
            it->SetLoc(f.url);
        else
            it->Loc = f.url;
        it->WasRedirected = true;
    }
    it->StatusCode = f.statusCode;
    it->StatusDesc = f.statusDesc;
    it->ErrorCode = f.errorCode;
    it->ErrorDesc = f.errorDesc;
    it->ContentType = f.contentType;
    it->Lastmod = f.lastModified;
}

struct TPageFetchControl
{
    // Only an HTML page passing the status check with wantBody set is read.
    bool wantBody = true;
    // Checked between steps: throws ELinkCheckerException (errorCode 995) to abort.
    std::function<void(TPageFetch &)> checkAbort;
    // Polled during transfers: true stops the transfer (then checkAbort runs).
    std::function<bool()> stopRequested;
    // Local files: which extensions are read as pages.
    QStringList validExtensions;
    // Seconds the whole fetch may take, redirects included; 0: no limit.
    int timeLimitSec = 0;
};

// The time limit of a crawl worker's fetch: the HTTP time-out setting. Read
// on the GUI thread, as the worker is made.
int CrawlFetchTimeLimit();

// HTTP or HTTPS: 301 and 303 are followed by hand (at most five, only to http
// and https), other redirects by the library keeping the first status. Raises
// ELinkCheckerException on network errors and rejected status codes.
class THTTPThread : public QThread
{
    Q_OBJECT
public:
    // Copies what the fetch needs from the item (on the GUI thread); the thread
    // deletes itself when it ends.
    THTTPThread(TXMLUrlItem *AOwner, bool ANeedLinks = true);
    ~THTTPThread() override;

    // Sets the abort flag; the next abort check ends the fetch.
    void Abort() { m_abort = true; }

protected:
    void run() override;

private:
    struct Result;
    void Execute();
    void DoTerminate();
    void checkAbort();
    void fetchHttp();
    void fetchFile();
    TPageFetchControl fetchControl();
    // Writes the compressed page beside cacheName.
    void compress(const QString &cacheName);
    void parsePage(const QByteArray &bytes);
    void readLinkMetrics();
    void validate();
    // Runs fn on the GUI thread and waits for it; false when the window closed
    // or the application quits first (fn then never runs).
    bool callOnGuiThread(const std::function<void()> &fn);
    void syncToItem();

    // Copies of the item's settings.
    QPointer<TXMLUrlItem> m_item;
    QPointer<QObject> m_window;
    void *m_node = nullptr;
    std::shared_ptr<TLinkCheckChannel> m_channel;
    QString m_url;
    QString m_targetURL;
    TLinkTags m_reportLinks;
    bool m_needLinks = true;
    bool m_checkExternal = false;
    bool m_showExternal = false;
    bool m_internal = true;
    QStringList m_skipTexts, m_skipFolders;
    bool m_compress = false;
    QStringList m_validExtensions;
    QString m_defaultPage;
    QStringList m_sessionIDs;
    bool m_scanSubDomains = false;
    bool m_backLinks = false;
    bool m_validateHTML = false;
    bool m_needPageRank = false;
    bool m_needAlexaRank = false;
    bool m_skipNoFollow = false;
    TDateTime m_metricsChecked = 0;
    int m_timeLimitSec = 0;

    std::unique_ptr<Result> r;
    std::atomic<bool> m_abort{false};
};

// Registers THTTPThread as the crawl worker of TXMLUrlItem::Start (once).
void EnsureLinkCheckWorker();

// The page cache of this process: a folder of its own in the data folder's
// "Cache/", removed when the process ends. The first call (and the first after
// DataFolder changed) removes the folders of processes that are gone.
QString CacheFolder();
// A new cache file name for a page of URL: the eight hexadecimal digits of
// StringCRC32 of the URL and a number no other name of this process has.
QString CacheFileName(const QString &URL);

// Removes every session-ID parameter (Names, one per entry) from URL, in
// whichever parameter of the query it stands.
QString StripSessionIDs(const QString &URL, const QStringList &Names);

// The entries of a ';'-separated setting, trimmed, empty ones dropped.
QStringList SplitCrawlSetting(const QString &text);

// A text taken from a page (a title, a meta tag's content, a link's text) as
// a browser shows it: UTF-8 undone on a UTF-8 page and character references
// resolved. A "%" is text like any other.
QString DecodePageValue(const QString &s, bool utf8);
// An address taken from a page: escapes and character references resolved,
// UTF-8 undone on a UTF-8 page, and a "+" stays a "+" (in a URL it is no
// blank).
QString DecodePageURL(const QString &s, bool utf8);
// The message of a fetch stopped by its crawl (error code 995).
QString CrawlAbortedText();

// The application has started to quit: no worker waits for the GUI thread.
bool CrawlQuitting();
// Runs fn on the GUI thread and waits for it; false when channel closed or
// the application quits first (fn then never runs). For worker threads.
bool CallOnGuiThread(const TLinkCheckChannel &channel, const std::function<void()> &fn);
// Sets up the process for crawl workers (once): heap tuning and the quit flag.
void PrepareCrawlWorkers();

void FetchHttpPage(const QString &URL, TPageFetch &r, const TPageFetchControl &c);
// A local file URL; a missing file raises with statusCode 2.
void FetchLocalPage(const QString &URL, TPageFetch &r, const TPageFetchControl &c);

// How a crawl turns the link values of a page into the URLs it collects.
struct TCrawlLinkRules
{
    bool showExternal = false;   // links to other hosts are collected as well
    bool scanSubDomains = false;
    QStringList skipTexts, skipFolders, sessionIDs;
    QString defaultPage;         // "dir/index.htm" -> "dir/"
    // When set, a URL must have no extension or one beginning (ignoring case)
    // with one of validExtensions.
    bool checkExtensions = false;
    QStringList validExtensions;
};
// The page a link's collection is measured against.
struct TCrawlLinkPage
{
    QString baseURL;     // BASE HREF when given, else the page URL
    bool isFile = false; // the page itself is a local file
    QString domain;      // ExtractDomainName of the page's host
};
// The URL the crawl collects for a link value (decoded) of an element of
// kind, or empty when it collects none. *sameSite (when given) tells whether
// the link stays on the page's site.
QString CrawlLinkURL(const TCrawlLinkRules &rules, const TCrawlLinkPage &page, const QString &value,
                     TLinkTag kind, bool *sameSite = nullptr);
// The TLinkTag of an element by its lower-case name, or -1.
int LinkTagKindOf(const QString &lowerName);

// A streaming page scan that keeps the elements it is told to (their tag
// text) and the inner text of those it captures: no tag tree, so a worker's
// memory is the page text and the few tags it keeps. The views point into the
// scanned text and live as long as it.
struct TCaptureScan : THTMLScanSink
{
    struct Tag
    {
        QString caption;
        QStringView text;           // between "<" and ">"
        qsizetype from = 0, to = 0; // its gathered text in pcData2
        QString param(QStringView name) const;
    };

    std::vector<Tag> tags;
    std::vector<std::pair<int, int>> open; // element id -> tags index, of the open captures
    QString pcData2;                       // the text met while any capture was open

    // Keeps an element; returns its index in tags.
    int keep(const QString &caption, QStringView text);
    // Gathers the text of element id (kept as tags[kept]) until it ends.
    void capture(int id, int kept);
    void EndElement(int id) override;
    void Text(QStringView text) override;
    // A captured element's InnerText.
    QString innerText(const Tag &t) const;
};

// The part of the web a crawl from a base URL covers: the base's domain and
// everything below the base's folder.
struct TCrawlSite
{
    bool valid = false;
    QString host;     // of the base URL, lower case
    QString basePath; // the base's folder: "/docs/index.html" -> "/docs/"
    bool baseIsFile = false;
    static TCrawlSite Of(const QString &baseURL);
    // The same domain (sub-domains stripped by scanSubDomains as it is now)
    // and a path (without query) below basePath; for local files the
    // folders are compared ignoring case.
    bool Contains(const QString &URL, bool scanSubDomains) const;
};

// Whether the path of URL (before any "?") has no extension or one of the
// valid ones, ignoring case.
bool HasCrawlExtension(const QString &URL, const QStringList &validExtensions);

// The link-metrics spacing of all crawl threads of the process.
inline constexpr int kLinkMetricsSpacingMs = 10000;
inline constexpr int kLinkMetricsMaxWaitMs = 50000;
