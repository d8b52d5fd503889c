/*
 * Fetches one page of the crawl per worker thread, reads its title, counts and links, and hands
 * the result to the page's item. The constructor copies the item's settings, Execute fills a
 * Result that belongs to the worker alone, and syncToItem writes it back to the item on the GUI
 * thread before the window gets the page's message. A channel shared with the window counts the
 * workers and, once closed, ends their waits for the GUI thread. DoTerminate comes last: it frees
 * the thread slot, reports the end and only then leaves the channel. The same source holds the
 * fetch routines, the rules that turn a found address into a crawl link, and the page cache of
 * this process.
 */
#include "web/ztSiteMapThread.h"

#include "core/ztGlobals.h"
#include "core/ztUtilsExt.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/DownloadLimit.h"
#include "platform/HandOver.h"
#include "platform/LockFile.h"
#include "platform/TempFiles.h"
#include "web/HTMLParser.h"
#include "web/htmlmisc.h"
#include "web/SEOmozAPI.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/ThisAndThatRank.h"
#include "web/intetimes.h"
#include "web/ztHTMLCompress.h"
#include "web/ztHTMLValidator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QScopeGuard>
#include <QSet>

#include <curl/curl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>

namespace {

// Doubles as a marker: checkAbort stores it in the result's errorCode, and Execute recognises an
// abort by it.
constexpr int kAborted = 995;
// Serves as status and error code of a missing local file and is also given to strerror for the
// message text.
constexpr int kFileNotFound = 2;
// The largest piece read at once from the network or a local file. Stop requests are looked at
// between pieces, so a larger block makes a stop slower to take effect.
constexpr qint64 kReadBlock = 32768;

// Set when the application starts to quit: no worker waits for the GUI thread
// from then on.
std::atomic<bool> g_quitting{false};

QString abortedText()
{
    return QStringLiteral("%1 (Code %2)")
        .arg(QStringLiteral("The I/O operation has been aborted because of either a thread exit "
                            "or an application request."))
        .arg(kAborted);
}

bool isEmbeddingKind(TLinkTag kind) { return EmbeddedLinkTags.Contains(kind); }

// Whether a link of this element is part of the page itself. A LINK element
// is so only when the browser loads it with the page (a style sheet, an
// icon); next, prev, index and the like name other pages.
bool embedsIntoPage(TLinkTag kind, const QString &rel)
{
    if (!isEmbeddingKind(kind))
        return false;
    if (kind != ltLINK)
        return true;
    // rel is a list of words, so "shortcut icon" splits into "shortcut" and "icon" and counts as
    // embedded, while "next" does not. Comparing the whole attribute would miss the first case.
    const QStringList tokens = rel.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::any_of(tokens.begin(), tokens.end(), [](const QString &t) {
        return t.compare(QLatin1String("stylesheet"), Qt::CaseInsensitive) == 0
               || t.compare(QLatin1String("icon"), Qt::CaseInsensitive) == 0;
    });
}

// Time of the last link-metrics query of any crawl thread.
std::mutex g_metricsMutex;
// Read and written only under g_metricsMutex. A default time point is no proof that the last query
// was long ago, because the steady clock's zero is arbitrary; g_metricsQueried therefore tells the
// first query apart.
std::chrono::steady_clock::time_point g_lastMetrics{};
bool g_metricsQueried = false;

} // namespace

// ------------------------------------------------------------------ channel

void TLinkCheckChannel::Close()
{
    // Closing does not stop a worker by force. The flag is seen by checkAbort, by the fetch's stop
    // test and by CallOnGuiThread, so a worker gives up at its next check.
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_idle.notify_all();
}

// Returns true when no worker is left and false when the time ran out first. The predicate is
// tested under the lock, so a worker that leaves just before the wait begins is not missed.
bool TLinkCheckChannel::WaitIdle(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_running == 0; });
}

int TLinkCheckChannel::Running() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

// Called from the worker's constructor, not from its thread, so a worker that was created but has
// not begun to run is already counted by WaitIdle.
void TLinkCheckChannel::enter()
{
    std::lock_guard lock(m_mutex);
    ++m_running;
}

void TLinkCheckChannel::leave()
{
    std::lock_guard lock(m_mutex);
    --m_running;
    m_idle.notify_all();
}

TLinkCheckWindow::TLinkCheckWindow(QObject *parent) : QObject(parent) {}

// The workers hold the channel by shared pointer, so it outlives the window. Closing it here
// releases those that wait for a GUI thread which may itself be busy destroying the window.
TLinkCheckWindow::~TLinkCheckWindow()
{
    m_channel->Close();
}

bool TLinkCheckWindow::event(QEvent *e)
{
    // The event is consumed even when no Handler is set, so it does not reach QObject's own
    // handling. The Handler runs inside the sender's sendEvent call.
    if (e->type() == TLinkCheckEvent::eventType()) {
        if (Handler)
            Handler(*static_cast<TLinkCheckEvent *>(e));
        return true;
    }
    return QObject::event(e);
}

// ------------------------------------------------------------------ helpers

namespace {

// This process's page cache: a folder of its own in the data folder's
// "Cache/", named by the process ID and held by the lock file beside it for as
// long as the process runs. A folder whose lock nobody holds was left by a
// process that is gone.
struct ProcessCache
{
    QMutex mutex;
    QString root;   // the "Cache/" it lies in
    QString folder; // root + ID + "/"
    std::unique_ptr<vx::LockFile> lock;
    std::atomic<quint64> serial{0};

    ~ProcessCache() { release(); }

    // The folder goes while the lock is still held, so another process sweeping the same root
    // cannot take the name for abandoned halfway through. The caller holds the mutex, except at
    // process exit, where the destructor calls this.
    void release()
    {
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
        lock.reset(); // unlocks and removes the lock file
        folder.clear();
        root.clear();
    }

    // Removes what processes that are gone left in root: their folders and
    // lock files, and pages that earlier versions kept in root itself.
    static void sweep(const QString &root)
    {
        const QFileInfoList entries =
            QDir(root).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        QSet<QString> names;
        for (const QFileInfo &e : entries) {
            const QString name = e.fileName();
            // A folder and its lock file give the same name: "4711" and "4711.lock" (five
            // characters chopped) are one entry. A lock without a folder is found as well. A
            // symbolic link is removed as a link and its target is not entered.
            if (e.isDir() && !e.isSymLink())
                names.insert(name);
            else if (name.endsWith(QLatin1String(".lock")))
                names.insert(name.chopped(5));
            else
                QFile::remove(e.filePath());
        }
        for (const QString &name : names) {
            vx::LockFile probe(root + name + QStringLiteral(".lock"));
            // Getting the lock proves that no running process owns the name. The probe stays
            // locked until the folder is gone, so a new process with the same ID cannot claim it
            // in between.
            if (!probe.tryLock())
                continue; // its process runs
            QDir(root + name).removeRecursively();
        } // each probe removes its lock file as it goes
    }
};

// A function-local static is created once even when several workers ask at the same moment, and
// its destructor removes the folder when the process ends normally.
ProcessCache &processCache()
{
    static ProcessCache cache;
    return cache;
}

} // namespace

QString CacheFolder()
{
    ProcessCache &c = processCache();
    QMutexLocker lock(&c.mutex);
    const QString root = DataFolder + QStringLiteral("Cache/");
    // True on the first call and again whenever DataFolder has changed; the old folder and lock
    // are then given up. Paths handed out before such a change no longer exist afterwards.
    if (c.root != root) {
        c.release();
        QDir().mkpath(root);
        // The sweep comes before this process takes its own lock. A folder left by a dead process
        // that had the same process ID is thus emptied too, instead of being taken over with its
        // old pages.
        ProcessCache::sweep(root);
        const QString name = QString::number(QCoreApplication::applicationPid());
        c.lock = std::make_unique<vx::LockFile>(root + name + QStringLiteral(".lock"));
        c.lock->tryLock();
        c.root = root;
        c.folder = root + name + QLatin1Char('/');
    }
    // Done on each call, so the folder comes back if something removed it while the program ran.
    QDir().mkpath(c.folder);
    return c.folder;
}

QString CacheFileName(const QString &URL)
{
    // The serial number keeps names apart when two addresses share a checksum or one address is
    // fetched twice. A checksum of 0x1A2B with serial 7 gives "00001A2B-7". The counter is atomic,
    // so it needs no mutex here.
    const quint64 serial = ++processCache().serial;
    return CacheFolder()
           + QStringLiteral("%1-%2").arg(StringCRC32(URL), 8, 16, QLatin1Char('0')).toUpper().arg(serial);
}

QString StripSessionIDs(const QString &URL, const QStringList &Names)
{
    QString url = URL;
    for (QString name : Names) {
        // Users may type the name with its punctuation: "?sid=" becomes "sid". An entry with
        // nothing left is skipped, since its key would be a bare "=" that fits every parameter.
        name = name.trimmed();
        for (const QChar c : {QLatin1Char('='), QLatin1Char('&'), QLatin1Char('?'), QLatin1Char(';')})
            name.remove(c);
        if (name.isEmpty())
            continue;
        const QString key = name + QLatin1Char('=');
        // Every occurrence counts: "xsid=1&sid=2" holds the parameter in its second place.
        for (qsizetype at = url.indexOf(key, 1); at > 0; at = url.indexOf(key, at + 1)) {
            const QChar before = url[at - 1];
            // The key must start a parameter, so with "sid" the text "xsid=1" stays. The
            // comparison respects case: "SID=1" is not removed by "sid".
            if (before != u'&' && before != u';' && before != u'?')
                continue;
            qsizetype end = at;
            while (end < url.size() && url[end] != u'&' && url[end] != u';')
                ++end;
            if (before == u'?') {
                // "?sid=1&x" -> "?x": the parameter and the separator after it go.
                url.remove(at, (end < url.size() ? end + 1 : end) - at);
            } else {
                // "&sid=1&y" -> "&y": the separator before and the parameter go.
                url.remove(at - 1, end - (at - 1));
                --at;
            }
            // In "?a=1&sid=2&sid=3" the first pass leaves "?a=1&sid=3". The separator of the
            // second parameter now stands where the first one's stood, so the index steps back far
            // enough for the next search to find it.
            --at; // look again where the parameter stood
            if (at < 1)
                at = 0;
        }
    }
    return url;
}

QStringList SplitCrawlSetting(const QString &text)
{
    QStringList out;
    for (const QString &s : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

namespace {

// The folder part of a URL path ("/docs/index.html" -> "/docs/").
QString folderOf(const QString &path)
{
    // Both slash kinds count, so local paths with backslashes work as well. The last slash is
    // kept, which makes later prefix tests end at a folder border: "/docs/" does not match
    // "/docs2/a.html".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash >= 0 ? path.left(slash + 1) : QString();
}

} // namespace

// The result is the element's position in LinkTagAttribs, which parsePage casts to TLinkTag; the
// table must therefore keep the order of that enumeration. Names must come in lower case, and
// elements that carry no link give -1.
int LinkTagKindOf(const QString &lowerName)
{
    static const QHash<QString, int> kinds = [] {
        QHash<QString, int> h;
        for (int i = 0; i < int(LinkTagAttribs.size()); ++i)
            h.insert(LinkTagAttribs[std::size_t(i)].Tag.toLower(), i);
        return h;
    }();
    return kinds.value(lowerName, -1);
}

// Returns an index instead of a pointer, because later calls may grow the vector and move its
// entries.
int TCaptureScan::keep(const QString &caption, QStringView text)
{
    Tag t;
    t.caption = caption;
    t.text = text;
    tags.push_back(std::move(t));
    return int(tags.size()) - 1;
}

// Marks where the element's text begins in pcData2, which all captured elements share. An inner
// element's text is thus stored once and still lies within the range of the outer one. EndElement
// fills in the other end.
void TCaptureScan::capture(int id, int kept)
{
    tags[std::size_t(kept)].from = pcData2.size();
    open.emplace_back(id, kept);
}

void TCaptureScan::EndElement(int id)
{
    // Ends come innermost first, so the one ending is at the back.
    if (!open.empty() && open.back().first == id) {
        tags[std::size_t(open.back().second)].to = pcData2.size();
        open.pop_back();
    }
}

void TCaptureScan::Text(QStringView text)
{
    // Text outside a captured element is dropped, which keeps pcData2 down to the words inside
    // link elements.
    if (!open.empty())
        vx::appendPCData2(pcData2, text);
}

QString TCaptureScan::innerText(const Tag &t) const
{
    return vx::innerTextOf(QStringView(pcData2).mid(t.from, t.to - t.from));
}

QString TCaptureScan::Tag::param(QStringView name) const
{
    return vx::tagParamValue(text, name);
}

// A base address that cannot be split leaves valid false, and Contains then answers false for each
// URL. The query is cut off before the folder is taken: "/docs/index.html?x=a/b" gives "/docs/"
// and not a folder from inside the query.
TCrawlSite TCrawlSite::Of(const QString &baseURL)
{
    TCrawlSite site;
    vx::UrlParts p;
    if (vx::crackUrl(baseURL, p, true)) {
        site.valid = true;
        site.host = p.host.toLower();
        site.baseIsFile = p.isFile();
        site.basePath = folderOf(p.urlPath.left(p.urlPath.size() - p.extraInfo.size()));
    }
    return site;
}

bool TCrawlSite::Contains(const QString &URL, bool scanSubDomains) const
{
    vx::UrlParts p;
    if (!valid || !vx::crackUrl(URL, p, true))
        return false;
    if (ExtractDomainName(p.host.toLower(), scanSubDomains)
            .compare(ExtractDomainName(host, scanSubDomains), Qt::CaseInsensitive)
        != 0)
        return false;
    const QString path = p.urlPath.left(p.urlPath.size() - p.extraInfo.size());
    // For local files the folders are compared without regard to case; web paths are compared
    // exactly. With the base folder "/docs/", "/docs/a/b.html" belongs to the site and "/blog/"
    // does not. A base without a path has an empty folder, which every path starts with.
    if (p.isFile() || baseIsFile)
        return folderOf(path).startsWith(basePath, Qt::CaseInsensitive);
    return path.startsWith(basePath);
}

bool HasCrawlExtension(const QString &URL, const QStringList &validExtensions)
{
    vx::UrlParts parts;
    // An address that cannot be split is examined as it stands. For "/a/b.html?v=1.2" the query is
    // cut first, so the extension found is ".html" and not ".2".
    QString path = vx::crackUrl(URL, parts, false) ? parts.urlPath : URL;
    path.truncate(path.indexOf(QLatin1Char('?')) >= 0 ? path.indexOf(QLatin1Char('?')) : path.size());
    path.truncate(path.indexOf(QLatin1Char('#')) >= 0 ? path.indexOf(QLatin1Char('#')) : path.size());
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? name.mid(dot).trimmed() : QString();
    if (ext.isEmpty())
        return true;
    // A prefix is enough: the setting ".htm" also accepts ".html". Blank settings are passed over,
    // because every extension starts with an empty text and one stray blank line would let all
    // files through.
    return std::any_of(validExtensions.begin(), validExtensions.end(), [&](const QString &e) {
        return !e.trimmed().isEmpty() && ext.startsWith(e.trimmed(), Qt::CaseInsensitive);
    });
}

// Returns an empty string for an address the crawl leaves out, in which case sameSiteOut is not
// touched. The skip tests run on the resolved address before its fragment and session parameters
// are cut, so a skip text can match those parts too.
QString CrawlLinkURL(const TCrawlLinkRules &rules, const TCrawlLinkPage &page, const QString &value,
                     TLinkTag kind, bool *sameSiteOut)
{
    if (value.isEmpty() || value.startsWith(QLatin1Char('#')))
        return {};
    QString link = ResolveURL(page.baseURL, value);
    vx::UrlParts lp;
    if (link.isEmpty() || !vx::crackUrl(link, lp, true))
        return {};
    // Addresses on this computer are never taken from a web page, whatever
    // its base element says.
    if (lp.isFile() ? !page.isFile : (lp.scheme != u"http" && lp.scheme != u"https"))
        return {};
    // With showExternal set, each host passes as the same site, which also lets the default page
    // name be cut from foreign addresses further down.
    const bool sameSite =
        rules.showExternal
        || ExtractDomainName(lp.host.toLower(), rules.scanSubDomains).compare(page.domain, Qt::CaseInsensitive) == 0;
    // Images, style sheets and other embedding elements are kept from foreign hosts even when
    // external links are off, because the page needs them.
    if (!sameSite && !isEmbeddingKind(kind))
        return {};
    const auto inFolder = [&](QString d) {
        d.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (d.startsWith(QLatin1Char('/')))
            d.remove(0, 1);
        while (d.endsWith(QLatin1Char('/')))
            d.chop(1);
        // Without this test a setting of "/" would be searched as "//", which stands in every web
        // address, and the crawl would drop all links.
        if (d.isEmpty())
            return false;
        QString back = d;
        back.replace(QLatin1Char('/'), QLatin1Char('\\'));
        return link.contains(u'/' + d + u'/') || link.contains(u'\\' + back + u'\\');
    };
    if (std::any_of(rules.skipTexts.begin(), rules.skipTexts.end(),
                    [&](const QString &t) { return !t.isEmpty() && link.contains(t); })
        || std::any_of(rules.skipFolders.begin(), rules.skipFolders.end(), inFolder))
        return {};
    if (const qsizetype hash = link.indexOf(QLatin1Char('#')); hash >= 0)
        link.truncate(hash);
    link = StripSessionIDs(link, rules.sessionIDs);
    if (const qsizetype n = rules.defaultPage.size(); n > 0 && sameSite && link.size() > n
        && link.endsWith(rules.defaultPage) && link.at(link.size() - n - 1) == u'/')
        link.chop(n);
    if (rules.checkExtensions && !HasCrawlExtension(link, rules.validExtensions))
        return {};
    if (sameSiteOut)
        *sameSiteOut = sameSite;
    return link;
}

namespace {
// Plain ASCII without these characters reads as it stands.
bool needsDecoding(const QString &s, QLatin1String special)
{
    // Characters from 0x80 up count because parsePage reads the bytes in the system code page,
    // where a UTF-8 sequence shows as such characters and has yet to be put together.
    for (const QChar c : s)
        if (c.unicode() >= 0x80 || special.contains(c))
            return true;
    return false;
}
} // namespace

QString DecodePageValue(const QString &s, bool utf8)
{
    return needsDecoding(s, QLatin1String("&")) ? DecodeHTMLEntities(s, utf8) : s;
}

QString DecodePageURL(const QString &s, bool utf8)
{
    return needsDecoding(s, QLatin1String("&%")) ? URLDecodeText(s, utf8, true) : s;
}

QString CrawlAbortedText()
{
    return abortedText();
}

bool CrawlQuitting()
{
    return g_quitting;
}

// A closed channel or a quitting application ends the wait, so fn may never run. Nothing the
// worker needs for its own ending may depend on fn having been called.
bool CallOnGuiThread(const TLinkCheckChannel &channel, const std::function<void()> &fn)
{
    // The application object is the one receiver that outlives every window.
    return vx::callAndWait(QCoreApplication::instance(), fn,
                           [&channel] { return channel.IsClosed() || g_quitting; });
}

// ------------------------------------------------------------------ results

struct THTTPThread::Result : TPageFetch
{
    TThreadStatus status = tsCompleted;
    TLinkCheckMessage message = WM_LINKCHECK_DONE;
    QString title, description, encoding, robots;
    int frames = 0, h1 = 0, h2 = 0, h3 = 0, scripts = 0, embeddedScripts = 0, externalScripts = 0;
    int externalCSS = 0, sessionIDLinks = 0, linksCount = 0;
    QString ancorText, target;
    QString compressedFile;
    int compressedSize = 0;
    std::vector<TFoundLink> links;
    QHash<QString, int> linkIndex; // lower-case URL -> links index
    QStringList hrefLangs;
    bool utf8 = false;
    QString host;
    // Back-link extras and validation.
    bool metricsRead = false;
    double pageAuthority = 0, mozRank = 0, mozTrust = 0, domainAuthority = 0;
    bool pageRankRead = false;
    int pageRank = 0, alexaRank = 0;
    bool alexaRankRead = false;
    bool validationDone = false;
    bool fileEmpty = false;
    bool validatorRan = false;
    QString notChecked; // why the checker did not check the page
    int errorsCount = 0;
    std::vector<TValidationDetail *> details;

    // Frees only findings that were not handed over: syncToItem gives them to the item's
    // validation info and empties the list. After an abandoned hand-over they are still here.
    ~Result() { qDeleteAll(details); }
};

// ------------------------------------------------------------------ thread

THTTPThread::THTTPThread(TXMLUrlItem *AOwner, bool ANeedLinks) : r(std::make_unique<Result>())
{
    // Everything the worker needs is copied here, because the item may change or be freed on the
    // GUI thread while the worker runs. The item itself is looked at again only in the hand-over.
    m_item = AOwner;
    m_window = AOwner->ManagerWindow;
    m_node = AOwner->TreeNode;
    // An item without a crawl window gets a channel of its own, which nobody closes; such a worker
    // ends early only by its abort flag, an interruption or the application quitting.
    if (auto *w = qobject_cast<TLinkCheckWindow *>(AOwner->ManagerWindow.data()))
        m_channel = w->Channel();
    else
        m_channel = std::make_shared<TLinkCheckChannel>();
    m_url = AOwner->Loc;
    m_targetURL = AOwner->BacklinkTarget;
    m_reportLinks = AOwner->ReportLinks;
    m_needLinks = ANeedLinks;
    m_checkExternal = AOwner->CheckExternalLinks;
    m_showExternal = AOwner->ShowExternalLinks;
    m_internal = AOwner->IsLinkInternal;
    m_skipTexts = SplitCrawlSetting(AOwner->SkipLinksText);
    m_skipFolders = SplitCrawlSetting(AOwner->FoldersToSkip);
    m_compress = AOwner->CompressHTML;
    m_validExtensions = AOwner->ValidHTMLExtensions;
    m_defaultPage = AOwner->DefaultPage;
    m_sessionIDs = SplitCrawlSetting(AOwner->SessionIDNames);
    m_scanSubDomains = AOwner->ScanSubdomains;
    m_backLinks = AOwner->BacklinkMode;
    m_validateHTML = AOwner->ValidateHTML;
    m_needPageRank = AOwner->NeedPageRank;
    m_needAlexaRank = AOwner->NeedAlexaRank;
    m_skipNoFollow = AOwner->SkipNofollow;
    m_metricsChecked = AOwner->seoMOZChecked;
    m_timeLimitSec = CrawlFetchTimeLimit();
    m_channel->enter();
    // The thread object deletes itself through the event loop of the thread it was created in, so
    // callers must not delete it or keep a bare pointer to it after finished.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

THTTPThread::~THTTPThread()
{
    // Deleted on the GUI thread once finished was emitted; the thread itself
    // may still be on its last instructions.
    wait();
}

void THTTPThread::run()
{
    try {
        Execute();
    } catch (...) {
        // Execute handles its own failures; nothing may leave the thread.
    }
    DoTerminate();
}

void THTTPThread::checkAbort()
{
    // Closing the channel and quitting do not set m_abort. The error code stored here is what lets
    // Execute report these cases as aborted instead of failed.
    if (m_abort || isInterruptionRequested() || m_channel->IsClosed() || g_quitting) {
        r->errorCode = kAborted;
        throw ELinkCheckerException(abortedText());
    }
}

void THTTPThread::Execute()
{
    r->status = tsCompleted;
    r->message = WM_LINKCHECK_DONE;
    r->url = m_url;
    try {
        vx::UrlParts parts;
        vx::crackUrl(m_url, parts, true);
        // Taken from the address before any redirect. parsePage derives the page's own domain from
        // it, so a redirect to another host does not make that host the internal one.
        r->host = parts.host;
        checkAbort();
        r->statusDesc = QStringLiteral("OK");
        if (parts.scheme == u"http" || parts.scheme == u"https")
            fetchHttp();
        else if (parts.scheme == u"file")
            fetchFile();
        else
            throw ELinkCheckerException(QStringLiteral("Invalid Protocol"));

        if (m_backLinks) {
            checkAbort();
            readLinkMetrics();
        }
        validate();

        if (m_abort || isInterruptionRequested()) {
            r->status = tsAborted;
            r->message = WM_LINKCHECK_ABORTED;
        } else if (r->robots.contains(QLatin1String("NOINDEX"), Qt::CaseInsensitive)) {
            // The page was fetched and read, so its message stays the one for a finished page;
            // only the status differs. The test ignores case and looks anywhere in the text, so
            // "noindex, follow" is enough.
            r->status = tsSkipNOINDEX;
        }
    } catch (const std::exception &e) {
        const QString text = [&] {
            if (auto *v = dynamic_cast<const vx::Error *>(&e))
                return v->message();
            return QString::fromLocal8Bit(e.what());
        }();
        r->errorDesc = text;
        r->statusDesc = text;
        if (m_abort || isInterruptionRequested() || r->errorCode == kAborted) {
            r->status = tsAborted;
            r->message = WM_LINKCHECK_ABORTED;
        } else {
            r->status = tsFailed;
            r->message = WM_LINKCHECK_FAILED;
        }
    }
    // Reached after success, failure and abort alike. What was gathered before a failure, such as
    // the status code and the address after redirects, still gets to the item.
    syncToItem();
}

// ------------------------------------------------------------------ HTTP

namespace {

// One libcurl easy handle for the page and its redirects, driven through a
// multi handle in short steps so that a stop takes effect at once.
struct CurlFetch
{
    CURL *easy = curl_easy_init();
    CURLM *multi = curl_multi_init();
    curl_slist *headerList = curl_slist_append(nullptr, "Pragma: no-cache");
    int code = 0;
    QString statusText;
    QMap<QByteArray, QByteArray> headers;
    // Decides at the first body block whether the body is wanted.
    std::function<bool(int code, const QByteArray &contentType)> wantBody;
    bool bodyDecided = false;
    bool reading = false;
    QFile *out = nullptr;
    QByteArray *copy = nullptr; // the body as written, so it need not be read back
    bool writeFailed = false;
    // The most body bytes taken in; beyond them the fetch stops as too large.
    qint64 limit = 0;
    qint64 received = 0;
    bool tooLarge = false;
    const std::function<bool()> *stop = nullptr;
    bool abortedInCallback = false;

    CurlFetch() = default;
    CurlFetch(const CurlFetch &) = delete;
    CurlFetch &operator=(const CurlFetch &) = delete;
    // The handle goes before the header list, because libcurl uses the list without copying it.
    ~CurlFetch()
    {
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }

    static size_t onHeader(char *data, size_t size, size_t n, void *self)
    {
        auto *f = static_cast<CurlFetch *>(self);
        const QByteArray line = QByteArray(data, qsizetype(size * n)).trimmed();
        // Each status line begins a new header block: after a redirect or an interim answer the
        // earlier headers must not mix with the final ones. In "HTTP/1.1 404 Not Found" the spaces
        // are at 8 and 12, giving "404" and "Not Found"; without a reason text the code is read to
        // the end of the line.
        if (line.startsWith("HTTP/")) {
            f->headers.clear();
            f->bodyDecided = false;
            const qsizetype first = line.indexOf(' ');
            const qsizetype reason = line.indexOf(' ', first + 1);
            f->code = line.mid(first + 1, reason > 0 ? reason - first - 1 : -1).toInt();
            f->statusText = reason > 0 ? QString::fromLatin1(line.mid(reason + 1)) : QString();
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            f->headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        return size * n;
    }

    static size_t onBody(char *data, size_t size, size_t n, void *self)
    {
        auto *f = static_cast<CurlFetch *>(self);
        if (f->stop && *f->stop && (*f->stop)()) {
            f->abortedInCallback = true;
            // Returning fewer bytes than were offered makes libcurl end the transfer with a write
            // error. The flags tell perform afterwards whether this was a stop, an oversized page,
            // a failed write or just a body that was not wanted.
            return 0;
        }
        if (!f->bodyDecided) {
            f->bodyDecided = true;
            f->reading = f->wantBody && f->wantBody(f->code, f->headers.value("content-type"));
        }
        if (!f->reading)
            return 0; // the headers are all we need
        // Counted before writing, so the block that crosses the limit is not stored: with a limit
        // of 100, 90 bytes received and a block of 20, the total is 110 and the fetch ends.
        f->received += qint64(size * n);
        if (f->limit > 0 && f->received > f->limit) {
            f->tooLarge = true;
            return 0;
        }
        if (!f->out || f->out->write(data, qint64(size * n)) != qint64(size * n)) {
            f->writeFailed = true;
            return 0;
        }
        if (f->copy)
            f->copy->append(data, qsizetype(size * n));
        return size * n;
    }
};

} // namespace

int CrawlFetchTimeLimit()
{
    // At least one second, since FetchHttpPage takes zero or less as no time limit at all.
    return std::max(1, g_Timeout);
}

void FetchHttpPage(const QString &URL, TPageFetch &r, const TPageFetchControl &ctl)
{
    vx::curlGlobalInit();
    const vx::HttpOptions opts = vx::httpDefaults();
    CurlFetch f;
    if (!f.easy || !f.multi)
        throw ELinkCheckerException(FormatInternetError(vx::ieInternalError));
    f.stop = &ctl.stopRequested;
    // Every page the crawl reads is held whole (in memory and in the cache):
    // the program's download limit bounds it, and the whole fetch has its
    // time limit, however slowly the server sends.
    f.limit = vx::downloadSizeLimit();
    QDeadlineTimer deadline(QDeadlineTimer::Forever);
    if (ctl.timeLimitSec > 0)
        deadline.setRemainingTime(qint64(ctl.timeLimitSec) * 1000);
    const QByteArray userAgent = GetSystemUserAgent().toUtf8();
    CURL *c = f.easy;
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Covers the redirects that libcurl follows by itself; those followed by hand below get the
    // same check of their scheme.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // Keeps libcurl from using signals for its timeouts, which would not be safe with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, f.headerList);
    // The page as it is, please; a server that compresses it all the same
    // gets it unpacked (within the limit), never taken as the page's text,
    // and a packing the library does not know fails the page.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "identity");
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, long(kReadBlock));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(std::max(1, opts.connectTimeoutSec)));
    if (opts.receiveTimeoutSec > 0) {
        // Gives up when less than one byte a second arrives for the receive timeout. This catches
        // a stalled server, while the deadline bounds one that keeps sending slowly.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(opts.receiveTimeoutSec));
    }
    const QByteArray caFile = QFile::encodeName(opts.caFile);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &CurlFetch::onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &f);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CurlFetch::onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &f);

    // The body of an internal HTML page that passes the status check goes to
    // a file of this thread, renamed over the cache file when complete; a
    // fetch that fails leaves none.
    QFile part;
    bool partKept = false;
    // Runs on every way out, including the exceptions. After the rename the file object carries
    // the cache file's name, so partKept is what saves the finished page from being removed here.
    const auto dropPart = qScopeGuard([&] {
        if (!partKept && !part.fileName().isEmpty()) {
            part.close();
            part.remove();
        }
    });
    QString cache; // the page's name in the cache, the same for every try
    QByteArray bytes;
    bool redirectPhase = true;
    f.wantBody = [&](int code, const QByteArray &contentType) {
        if (redirectPhase && (code == 301 || code == 303))
            return false;
        if (code > 300 && code < 400)
            return false; // a redirect's own body
        if (!IsHTTPSuccess(code) || !ctl.wantBody || !contentType.toLower().contains("text/html"))
            return false;
        bool known = false;
        const qint64 announced = f.headers.value("content-length").trimmed().toLongLong(&known);
        if (known && f.limit > 0 && announced > f.limit) {
            f.tooLarge = true; // refused before a byte of it is read
            return false;
        }
        // The name is chosen on first need and then kept, so a fetch whose body is never read uses
        // no cache name.
        if (cache.isEmpty())
            cache = CacheFileName(r.url);
        part.setFileName(cache + QStringLiteral(".part"));
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.out = &part;
        bytes.clear();
        f.copy = &bytes;
        return true;
    };

    // A failed request: its internet error code and text on the page.
    const auto fail = [&](int err) {
        // err goes into errorCode, but the status prefers the server's answer: a page that broke
        // off after "200" shows 200, and one that never answered shows err itself.
        r.errorCode = err;
        const QString text = FormatInternetError(err);
        r.statusDesc = text;
        // The server's status when it came before the failure.
        r.statusCode = f.code > 0 ? f.code : err;
        throw ELinkCheckerException(text);
    };
    // What the answer's headers say of the page; true when its length is known.
    const auto takeHeaders = [&] {
        bool known = false;
        const qint64 length = f.headers.value("content-length").trimmed().toLongLong(&known);
        known = known && length >= 0;
        if (known)
            r.docSize = length;
        r.contentType = QString::fromLatin1(f.headers.value("content-type"));
        // A missing or unreadable Last-Modified dates the page by its fetch.
        const QByteArray modified = f.headers.value("last-modified");
        r.lastModified = modified.isEmpty() ? 0 : InternetDateToDateTime(QString::fromLatin1(modified));
        if (r.lastModified <= 0)
            r.lastModified = vx::Now();
        return known;
    };
    const auto perform = [&](const QString &url, bool follow) {
        ctl.checkAbort(r);
        f.code = 0;
        f.statusText.clear();
        f.headers.clear();
        f.bodyDecided = false;
        f.reading = false;
        f.writeFailed = false;
        f.received = 0;
        f.tooLarge = false;
        // part is open after a request only if that request's body was taken. The test for an
        // unread page after the last request relies on this, so a file left from an earlier try
        // must be closed here.
        if (part.isOpen())
            part.close();
        f.out = nullptr;
        f.copy = nullptr;
        // What is left of the fetch's time, and no more than a request may take.
        qint64 timeoutMs = opts.totalTimeoutSec > 0 ? qint64(opts.totalTimeoutSec) * 1000 : 0;
        // The deadline covers all requests of the page together. With 30 seconds for the page, 12
        // used by a redirect and 60 allowed per request, the next request gets 18. When neither
        // limit is set the value stays 0, which libcurl takes as unlimited.
        if (!deadline.isForever()) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0)
                fail(vx::ieTimeout);
            timeoutMs = timeoutMs > 0 ? std::min(timeoutMs, left) : left;
        }
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeoutMs));
        const QByteArray encoded = QUrl(url).toEncoded();
        curl_easy_setopt(c, CURLOPT_URL, encoded.constData());
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
        curl_multi_add_handle(f.multi, c);
        CURLcode rc = CURLE_OK;
        for (int running = 1;;) {
            if (curl_multi_perform(f.multi, &running) != CURLM_OK) {
                rc = CURLE_FAILED_INIT;
                break;
            }
            if (!running) {
                int left = 0;
                // With one handle in the multi handle, the single "done" message carries the
                // transfer's result. The queue is read to its end.
                while (CURLMsg *msg = curl_multi_info_read(f.multi, &left))
                    if (msg->msg == CURLMSG_DONE)
                        rc = msg->data.result;
                break;
            }
            if (ctl.stopRequested && ctl.stopRequested()) {
                rc = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            // Waits for network activity, but at most 10 milliseconds, so a stop request is
            // noticed almost at once even while the server is silent.
            curl_multi_poll(f.multi, nullptr, 0, 10, nullptr);
        }
        curl_multi_remove_handle(f.multi, c);
        if (rc == CURLE_ABORTED_BY_CALLBACK || f.abortedInCallback)
            ctl.checkAbort(r);
        // Comes before the write error is forgiven below, because the refusal of a too large page
        // also shows up as a write error. Status and headers are still recorded, so the item can
        // show the size that was refused.
        if (f.tooLarge) {
            r.statusCode = f.code;
            takeHeaders();
            r.statusDesc = vx::downloadTooLargeText(f.limit);
            throw ELinkCheckerException(r.statusDesc);
        }
        // Stopping after the headers of a body we do not want is no failure.
        if (rc == CURLE_WRITE_ERROR && !f.writeFailed && f.code > 0)
            rc = CURLE_OK;
        if (rc != CURLE_OK)
            fail(f.writeFailed ? vx::ieInternalError : vx::internetErrorOfCurl(rc, c));
        r.statusCode = f.code;
        r.statusDesc = f.statusText;
    };

    QString url = PrepareURL(URL);
    r.url = url;
    perform(url, false);
    // At most five redirects are followed here, each changing r.url so that links resolve against
    // the final address. A sixth, or a target that is not a web address, leaves the loop with the
    // redirect's status in place.
    for (int redirects = 0; (f.code == 301 || f.code == 303) && redirects < 5; ++redirects) {
        const QString location = QString::fromUtf8(f.headers.value("location"));
        const QString combined = location.isEmpty() ? QString() : ResolveURL(url, location);
        // Only web addresses are followed: a page must not send the crawl to
        // a file of this computer.
        vx::UrlParts target;
        if (combined.isEmpty() || !vx::crackUrl(combined, target, false)
            || (target.scheme != u"http" && target.scheme != u"https"))
            break;
        url = CanonicalizeURL(combined, vx::urlNoEncode);
        r.url = url;
        perform(url, false);
    }
    redirectPhase = false;
    // For a 302, for example, headers and body come from the page at the end of the redirects,
    // while status and text are put back to those of the 302. The success check that follows sees
    // that first status.
    if (f.code > 300 && f.code < 400 && f.code != 301 && f.code != 303) {
        // Other redirects are followed by the library; the item keeps the
        // first answer's status and its own URL.
        const int code = f.code;
        const QString text = f.statusText;
        perform(url, true);
        r.statusCode = code;
        r.statusDesc = text;
    }
    if (!IsHTTPSuccess(r.statusCode))
        throw ELinkCheckerException(r.statusDesc);

    const bool lengthKnown = takeHeaders();

    if (!part.isOpen())
        return; // not an internal HTML page: nothing more to read
    part.close();
    // QFile's rename refuses to replace an existing file, so the target has to go first. Closing
    // before that makes sure buffered data is written and a late write error is seen.
    QFile::remove(cache);
    if (part.error() != QFileDevice::NoError || !part.rename(cache)) // close() could not write it all
        throw ELinkCheckerException(QStringLiteral("Cannot write the cache file %1").arg(cache));
    partKept = true;
    r.cachedFile = cache;
    if (!lengthKnown)
        r.docSize = bytes.size();
    r.body = std::move(bytes);
    ctl.checkAbort(r);
}

// ------------------------------------------------------------------ local files

void FetchLocalPage(const QString &URL, TPageFetch &r, const TPageFetchControl &ctl)
{
    QString path = CanonicalizeURL(URL, vx::urlNoEncode | vx::urlDecode);
    if (path.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        path = path.mid(7);
    const QFileInfo info(path);
    if (!info.isFile()) {
        r.statusCode = kFileNotFound;
        r.errorCode = kFileNotFound;
        throw ELinkCheckerException(
            QStringLiteral("%1 (Code %2)").arg(QString::fromLocal8Bit(strerror(kFileNotFound))).arg(kFileNotFound));
    }
    r.lastModified = vx::toTDateTime(info.lastModified());
    r.docSize = info.size();
    r.statusCode = 200;
    // The page's own file stands in as the cached copy; nothing is duplicated. Code that cleans up
    // cached files must not treat this path as one of its own.
    r.cachedFile = path;
    QString ext = info.fileName();
    const qsizetype dot = ext.lastIndexOf(QLatin1Char('.'));
    ext = dot >= 0 ? ext.mid(dot) : QString();
    ext = ext.left(ext.indexOf(QLatin1Char('?'))).trimmed();
    const bool html = !ext.isEmpty() && std::any_of(ctl.validExtensions.begin(), ctl.validExtensions.end(),
                                                    [&](const QString &e) { return !e.isEmpty() && ext.startsWith(e); });
    // contentType stays empty here and when no "<html" is found, which is how fetchFile knows that
    // there is nothing to parse. Size, date and status are already set by then.
    if (!html)
        return;
    // A page is read whole: the download limit holds for a file as well
    // (also one that grows while it is read).
    const qint64 limit = vx::downloadSizeLimit();
    if (info.size() > limit)
        throw ELinkCheckerException(vx::downloadTooLargeText(limit));
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw ELinkCheckerException(in.errorString());
    QByteArray bytes;
    while (!in.atEnd()) {
        ctl.checkAbort(r);
        const QByteArray block = in.read(kReadBlock);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            throw ELinkCheckerException(in.errorString());
        bytes += block;
        if (bytes.size() > limit)
            throw ELinkCheckerException(vx::downloadTooLargeText(limit));
    }
    // The extension alone does not make a page: the tag must appear, in any case, within the first
    // 1024 bytes.
    if (!bytes.left(1024).toLower().contains("<html"))
        return;
    r.contentType = QStringLiteral("text/html");
    r.body = std::move(bytes);
}

void THTTPThread::fetchHttp()
{
    FetchHttpPage(m_url, *r, fetchControl());
    if (r->cachedFile.isEmpty())
        return; // not an internal HTML page: nothing more to read
    if (m_compress)
        compress(r->cachedFile);
    if (m_needLinks)
        parsePage(r->body);
}

void THTTPThread::fetchFile()
{
    FetchLocalPage(m_url, *r, fetchControl());
    if (r->contentType.isEmpty())
        return; // not an HTML page
    // A fresh cache name is used, so the ".cmp" file lands in the cache folder and not beside the
    // user's page.
    if (m_compress)
        compress(CacheFileName(m_url));
    if (m_needLinks)
        parsePage(r->body);
}

TPageFetchControl THTTPThread::fetchControl()
{
    TPageFetchControl c;
    c.wantBody = m_internal;
    c.checkAbort = [this](TPageFetch &) { checkAbort(); };
    c.stopRequested = [this] { return m_abort || isInterruptionRequested() || m_channel->IsClosed() || g_quitting; };
    c.validExtensions = m_validExtensions;
    c.timeLimitSec = m_timeLimitSec;
    return c;
}

void THTTPThread::compress(const QString &cacheName)
{
    // The body is not changed; links and validation work on the page as fetched. If the file
    // cannot be written in full, the result simply names no compressed file and the page still
    // counts as completed.
    const QByteArray shrunk = vx::toSystemCodePage(CompressHTML(vx::fromSystemCodePage(r->body)));
    QFile cmp(cacheName + QStringLiteral(".cmp"));
    if (cmp.open(QIODevice::WriteOnly | QIODevice::Truncate) && cmp.write(shrunk) == shrunk.size() && cmp.flush()) {
        r->compressedFile = cmp.fileName();
        r->compressedSize = int(shrunk.size());
    }
}

// ------------------------------------------------------------------ parsing

namespace {

// What the crawl reads of a page, gathered in one streaming pass: no tag tree,
// so a worker's memory is the page text and the few tags it keeps.
struct PageScan final : TCaptureScan
{
    std::vector<std::vector<int>> byKind = std::vector<std::vector<int>>(LinkTagAttribs.size());
    int titleId = -1;
    bool titleSeen = false; // only the first title counts
    QString title;
    int base = -1;
    int frames = 0, h1 = 0, h2 = 0, h3 = 0, scripts = 0, embeddedScripts = 0;
    int externalScripts = 0, externalCSS = 0;
    std::vector<int> metas, alternates;

    void StartElement(int id, const QString &lower, const QString &caption, QStringView text) override
    {
        int kept = -1;
        // One element can have several roles, such as a script that is counted and also listed as
        // a link. It is kept once, and all lists share that index.
        const auto keepOnce = [&] {
            if (kept < 0)
                kept = keep(caption, text);
            return kept;
        };
        if (lower == u"title") {
            // titleId is the title now open and titleSeen remembers that there was one. Later
            // titles, such as those inside drawings, add nothing to the page's title.
            if (!titleSeen) {
                titleId = id;
                titleSeen = true;
            }
        } else if (lower == u"frame") {
            ++frames;
        } else if (lower == u"h1") {
            ++h1;
        } else if (lower == u"h2") {
            ++h2;
        } else if (lower == u"h3") {
            ++h3;
        } else if (lower == u"script") {
            ++scripts;
            if (tags[std::size_t(keepOnce())].param(u"src").isEmpty())
                ++embeddedScripts;
            else
                ++externalScripts;
        } else if (lower == u"meta") {
            metas.push_back(keepOnce());
        } else if (lower == u"link") {
            const QString rel = tags[std::size_t(keepOnce())].param(u"rel").trimmed();
            if (rel.compare(QLatin1String("alternate"), Qt::CaseInsensitive) == 0)
                alternates.push_back(kept);
            else if (rel.compare(QLatin1String("stylesheet"), Qt::CaseInsensitive) == 0)
                ++externalCSS;
        } else if (lower == u"base") {
            if (base < 0)
                base = keepOnce();
        }
        if (const int kind = LinkTagKindOf(lower); kind >= 0) {
            byKind[std::size_t(kind)].push_back(keepOnce());
            capture(id, kept);
        }
    }

    void EndElement(int id) override
    {
        if (id == titleId)
            titleId = -1;
        TCaptureScan::EndElement(id);
    }

    void Text(QStringView text) override
    {
        if (titleId >= 0)
            title += text;
        TCaptureScan::Text(text);
    }
};

} // namespace

void THTTPThread::parsePage(const QByteArray &bytes)
{
    if (!m_internal)
        return;
    r->utf8 = r->contentType.contains(QLatin1String("charset=utf-8"), Qt::CaseInsensitive)
              || IsUTF8Header(bytes);
    const bool utf8 = r->utf8;
    // The bytes are read in the system code page whatever the page declares. Only the values that
    // are used get decoded, by the two helpers that are told whether the page is UTF-8.
    const QString text = vx::fromSystemCodePage(bytes);
    PageScan scan;
    {
        THTMLParser parser;
        parser.Scan(text, scan);
    }
    checkAbort();
    const auto decode = [utf8](const QString &s) { return DecodePageValue(s, utf8); };
    r->frames = scan.frames;
    r->h1 = scan.h1;
    r->h2 = scan.h2;
    r->h3 = scan.h3;
    r->scripts = scan.scripts;
    r->embeddedScripts = scan.embeddedScripts;
    r->externalScripts = scan.externalScripts;
    r->externalCSS = scan.externalCSS;
    for (const int m : scan.metas) {
        const PageScan::Tag &node = scan.tags[std::size_t(m)];
        const QString name = node.param(u"name");
        const QString content = decode(node.param(u"content"));
        if (name.compare(QLatin1String("description"), Qt::CaseInsensitive) == 0)
            r->description = content;
        else if (name.compare(QLatin1String("robots"), Qt::CaseInsensitive) == 0)
            r->robots = content;
        else if (node.param(u"http-equiv").compare(QLatin1String("content-type"), Qt::CaseInsensitive) == 0)
            r->encoding = content;
    }
    for (const int a : scan.alternates) {
        const PageScan::Tag &node = scan.tags[std::size_t(a)];
        r->hrefLangs << QStringLiteral("%1=%2").arg(CanonicalizeURL(DecodePageURL(node.param(u"href"), utf8), vx::urlNoEncode),
                                                    decode(node.param(u"hreflang")));
    }
    if (scan.titleSeen)
        r->title = decode(scan.title).trimmed();

    QString baseURL = r->url;
    if (scan.base >= 0) {
        const QString href = DecodePageURL(scan.tags[std::size_t(scan.base)].param(u"href"), utf8);
        if (!href.isEmpty())
            baseURL = CanonicalizeURL(href, vx::urlNoEncode);
    }
    // Whether the page is on this computer is the page's own address's
    // answer: a base element may point anywhere.
    vx::UrlParts own;
    TCrawlLinkPage page;
    page.baseURL = baseURL;
    page.isFile = vx::crackUrl(r->url, own, true) && own.isFile();
    page.domain = ExtractDomainName(r->host.toLower(), m_scanSubDomains);
    TCrawlLinkRules rules;
    rules.showExternal = m_showExternal;
    rules.scanSubDomains = m_scanSubDomains;
    rules.skipTexts = m_skipTexts;
    rules.skipFolders = m_skipFolders;
    rules.sessionIDs = m_sessionIDs;
    rules.defaultPage = m_defaultPage;
    // Settled before the links are read, because in back-link mode the loop below replaces
    // r->robots with a link's rel.
    const bool robotsNoFollow = r->robots.contains(QLatin1String("NOFOLLOW"), Qt::CaseInsensitive);

    // Links come out grouped by element kind in table order, and in page order within a kind; they
    // are not in page order overall.
    for (std::size_t k = 0; k < LinkTagAttribs.size(); ++k) {
        const auto kind = TLinkTag(k);
        if (!m_reportLinks.Contains(kind))
            continue;
        const TTagAttrib &ta = LinkTagAttribs[k];
        for (const int index : scan.byKind[k]) {
            const PageScan::Tag &node = scan.tags[std::size_t(index)];
            const QString raw = node.param(ta.Attrib);
            const QString value = DecodePageURL(raw, utf8);
            if (value.isEmpty())
                continue;
            checkAbort();
            const QString rel = node.param(u"rel").trimmed();
            if (m_skipNoFollow
                && (rel.compare(QLatin1String("nofollow"), Qt::CaseInsensitive) == 0 || robotsNoFollow))
                continue;
            // Counts addresses with a query before the link rules apply, so a link that is dropped
            // just below is still included.
            if ((ta.Attrib == u"HREF" ? raw : node.param(u"href")).contains(QLatin1Char('?')))
                ++r->sessionIDLinks;
            const QString link = CrawlLinkURL(rules, page, value, kind);
            if (link.isEmpty())
                continue;
            ++r->linksCount;

            const bool toTarget = !m_targetURL.isEmpty() && SameHost(link, m_targetURL);
            // A back link to the target is always collected as well.
            if (!m_backLinks || toTarget || kind == ltLINK) {
                const QString anchor = decode(scan.innerText(node));
                const QString key = link.toLower();
                auto it = r->linkIndex.constFind(key);
                if (it == r->linkIndex.constEnd()) {
                    it = r->linkIndex.insert(key, int(r->links.size()));
                    r->links.push_back(TFoundLink{link, false, {}});
                }
                TFoundLink &found = r->links[std::size_t(*it)];
                // Only ever set, never cleared: one embedding reference marks the link as
                // embedded, whatever other elements point to it.
                if (embedsIntoPage(kind, rel))
                    found.Embedded = true;
                found.Refs.push_back({node.caption, anchor, rel});
                if (m_backLinks && toTarget) {
                    // ancorText and target grow in step, each entry ended by character 1, so the
                    // n-th anchor belongs to the n-th address. The rel of the last such link that
                    // has one takes the place of the page's robots text.
                    r->ancorText += anchor + QChar(1);
                    r->target += link + QChar(1);
                    if (!rel.isEmpty())
                        r->robots = rel;
                }
            }
        }
    }
}

// ------------------------------------------------------------------ extras

void THTTPThread::readLinkMetrics()
{
    // Dates count in days, so figures up to ten days old are kept and no query is made.
    if (vx::Now() - m_metricsChecked > 10) {
        using clock = std::chrono::steady_clock;
        const auto began = clock::now();
        for (;;) {
            {
                // The time is noted under the lock before the query starts, so the next worker
                // measures its distance from here. The lock is not held while sleeping or asking.
                // A worker that has waited the maximum goes ahead regardless, so a long queue
                // cannot hold up the crawl without end.
                std::lock_guard lock(g_metricsMutex);
                const auto now = clock::now();
                if (!g_metricsQueried || now - g_lastMetrics >= std::chrono::milliseconds(kLinkMetricsSpacingMs)
                    || now - began >= std::chrono::milliseconds(kLinkMetricsMaxWaitMs)) {
                    g_metricsQueried = true;
                    g_lastMetrics = now;
                    break;
                }
            }
            checkAbort();
            QThread::msleep(10);
        }
        double pa = 0, mr = 0, da = 0, trust = 0;
        if (QueryURLMetricCounts(r->url, pa, mr, da, trust)) {
            r->metricsRead = true;
            r->pageAuthority = pa;
            r->mozRank = mr;
            r->mozTrust = trust;
            r->domainAuthority = da;
        }
    }
    if (m_needPageRank) {
        r->pageRankRead = true;
        r->pageRank = GetToolbarPageRank(r->url);
    }
    if (m_needAlexaRank) {
        // A rank that could not be read leaves the item's as it was.
        r->alexaRank = FetchAlexaRank(r->url);
        r->alexaRankRead = r->alexaRank > 0;
    }
}

void THTTPThread::validate()
{
    // Applies to any resource with a length of zero, and also when validation is switched off; the
    // item is then marked as an empty file.
    if (r->docSize == 0) {
        r->validationDone = true;
        r->fileEmpty = true;
        return;
    }
    if (!m_validateHTML || !r->contentType.contains(QLatin1String("text/html"), Qt::CaseInsensitive)
        || r->cachedFile.isEmpty())
        return;
    r->validationDone = true;
    // In-process on this worker, the findings straight into the result.
    TValidationInfo info;
    int count = 0;
    if (const quint32 rc = ValidateHTMLFile(r->cachedFile, r->utf8 ? QStringLiteral("utf8") : QStringLiteral("latin1"),
                                            info, count)) {
        // A checker that could not run gives a reason text and leaves validatorRan false, so the
        // item's error count is not overwritten with a zero that would look like a faultless page.
        r->notChecked = vx::htmlCheckerFailureText(rc);
    } else {
        r->validatorRan = true;
        r->errorsCount = count;
        // TakeAll passes the findings on to the result, which deletes them unless the hand-over
        // gives them to the item.
        for (TValidationDetail *d : info.Details()->TakeAll())
            r->details.push_back(d);
    }
}

// ------------------------------------------------------------------ hand-over

bool THTTPThread::callOnGuiThread(const std::function<void()> &fn)
{
    return CallOnGuiThread(*m_channel, fn);
}

void THTTPThread::syncToItem()
{
    Result *res = r.get();
    const QPointer<TXMLUrlItem> item = m_item;
    const QPointer<QObject> window = m_window;
    void *node = m_node;
    callOnGuiThread([res, item, window, node] {
        TXMLUrlItem *it = item.data();
        if (!it)
            return; // the crawl was cleared meanwhile
        it->Status = res->status;
        ApplyPageFetch(it, *res);
        // An empty title or description keeps what the item already had, for instance when a later
        // fetch fails. Most other fields are overwritten, so they always show the latest fetch.
        if (!res->title.isEmpty())
            it->Title = res->title;
        if (!res->description.isEmpty())
            it->Description = res->description;
        it->Encoding = res->encoding;
        it->Robots = res->robots;
        it->Refresh.clear();
        it->Keywords.clear();
        it->FramesCount = res->frames;
        it->H1 = res->h1;
        it->H2 = res->h2;
        it->H3 = res->h3;
        it->ScriptsCount = res->scripts;
        it->EmbeddedScripts = res->embeddedScripts;
        it->ExternalScripts = res->externalScripts;
        it->ExternalCSS = res->externalCSS;
        it->SessionIDCount = res->sessionIDLinks;
        it->AncorText = res->ancorText.trimmed();
        it->Target = res->target.trimmed();
        it->DocSize = res->docSize;
        it->CachedFile = res->cachedFile;
        it->CompressedFileName = res->compressedFile;
        it->CompressedFileSize = res->compressedSize;
        it->LinksCount = res->linksCount;
        TLinkItems *out = it->OutLinks();
        // A rescan replaces the links of the earlier fetch instead of adding to them. The
        // references are moved out of the result, so res->links is not usable after this loop.
        out->Clear();
        for (TFoundLink &l : res->links)
            out->AddLink(l.URL, l.Embedded, std::move(l.Refs));
        out->Squeeze(); // a page's links are all there
        it->SetHREFLangs(res->hrefLangs);
        if (res->validationDone) {
            auto *info = new TValidationInfo;
            info->Filename = res->url;
            info->FileIsEmpty = res->fileEmpty;
            info->NotChecked = res->notChecked;
            for (TValidationDetail *d : res->details)
                info->Details()->Add(d);
            // The findings now belong to info. Without this line ~Result would delete them a
            // second time.
            res->details.clear();
            it->SetExtraData(info);
            if (res->validatorRan)
                it->ErrorsCount = res->errorsCount;
        }
        if (res->metricsRead) {
            it->PageAuthority = res->pageAuthority;
            it->mozRank = res->mozRank;
            it->SubDomainMozRank = res->mozTrust;
            it->DomainAuthority = res->domainAuthority;
            it->seoMOZChecked = vx::Now();
        }
        if (res->pageRankRead)
            it->PageRank = res->pageRank;
        if (res->alexaRankRead)
            it->AlexaRank = res->alexaRank;
        // Then the blocking "send" of the page's message.
        if (QObject *w = window.data()) {
            // Sent last, so the handler finds the item complete, its links included. The event can
            // live on the stack because sendEvent returns only after it was handled.
            TLinkCheckEvent ev(res->message, it, node);
            QCoreApplication::sendEvent(w, &ev);
        }
    });
}

void THTTPThread::DoTerminate()
{
    // The slot is freed before the window hears of it, so a handler that looks for free slots
    // already sees this one. If the count drops to -1 it is set back to 0, but only if no other
    // thread has changed it since.
    int count = --LinkCheckThreadsCount;
    if (count < 0)
        LinkCheckThreadsCount.compare_exchange_strong(count, 0);
    const QPointer<QObject> window = m_window;
    callOnGuiThread([window] {
        if (QObject *w = window.data()) {
            TLinkCheckEvent ev(WM_LINKCHECK_TERMINATED, nullptr, nullptr);
            QCoreApplication::sendEvent(w, &ev);
        }
    });
    // The last step of the worker, after which WaitIdle may report idle. It must run even when the
    // GUI call was given up, or the count would never return to zero.
    m_channel->leave();
}

// ------------------------------------------------------------------ registration

void PrepareCrawlWorkers()
{
    // The allocator settings hold for the whole process and should be made before worker threads
    // have arenas of their own. Naming the mapping threshold also stops glibc from raising it by
    // itself as large blocks are freed. The application object has to exist at the first call,
    // since the quit signals are connected only then.
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef __GLIBC__
        // A crawl starts a thread per page and glibc would give each running
        // thread a heap arena of its own that keeps the high-water mark of
        // the largest page it parsed; a few shared arenas serve just as fast.
        mallopt(M_ARENA_MAX, 2);
        // Page texts are read and parsed in blocks of a few hundred KB; kept
        // out of the heap, they go back to the system when freed instead of
        // leaving holes that the crawl's growing lists never fill.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
        if (QCoreApplication *app = QCoreApplication::instance()) {
            // Both signals are used because aboutToQuit comes only when an event loop ends;
            // destroyed covers an application object that goes away without one.
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { g_quitting = true; });
            QObject::connect(app, &QObject::destroyed, [] { g_quitting = true; });
        }
    });
}

void EnsureLinkCheckWorker()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Done before the factory is set, so no worker made by it can start without the memory
        // settings and the quit flag.
        PrepareCrawlWorkers();
        SetLinkCheckThreadFactory([](TXMLUrlItem *item) -> QThread * { return new THTTPThread(item); });
    });
}
