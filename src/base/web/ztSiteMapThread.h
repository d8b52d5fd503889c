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

private:
    friend class THTTPThread;
    void enter();
    void leave();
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

// Removes every session-ID parameter (Names, one per entry) from URL.
QString StripSessionIDs(const QString &URL, const QStringList &Names);

// The link-metrics spacing of all crawl threads of the process.
inline constexpr int kLinkMetricsSpacingMs = 10000;
inline constexpr int kLinkMetricsMaxWaitMs = 50000;
