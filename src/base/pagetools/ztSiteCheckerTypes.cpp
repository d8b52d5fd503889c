/*
 * Crawls a site and keeps what it learns of every page. The manager owns the page items and
 * schedules them: CheckPendingTask starts pending items, and an item's Start creates a worker
 * thread that fetches, parses and perhaps rates the page from a private copy of the item's
 * settings. The worker hands its result over in a call on the GUI thread, which fills the item and
 * lets pageDone turn its links into new pending items; its end message then runs the scheduler
 * again. Settings reach an item through ReinitItem, which must come before Start. The worker count
 * is shared by all managers, while the channel ties workers to one manager and lets it close down
 * before them.
 */
#include "pagetools/ztSiteCheckerTypes.h"

#include "pagetools/ztSeoFactors.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/Wait.h"
#include "web/HTMLParser.h"
#include "web/htmlmisc.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztPageRank.h"
#include "web/ztSiteMapThread.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QSet>
#include <QTimer>

#include <array>
#include <cmath>
#include <optional>
#include <type_traits>
#include <vector>

// Counts the workers of all managers together: TSiteCheckUrlItem::Start raises it on the calling
// thread, DoTerminate lowers it on the worker's, hence the atomic. CheckPendingTask holds it
// against MaxThreadsCount, so parallel crawls share the limit.
std::atomic<int> SiteCheckThreadsCount{0};

namespace {

// Set by checkAbort just before it throws. Execute reads it back to tell an abort from a failure
// when the channel was closed or the program is quitting, since the thread's own interruption flag
// is not set then.
constexpr int kAborted = 995;
// Taken from the size of the table, so that byKind has a slot for every entry and a slot's index
// is also the TLinkTag value used in collectLinks.
constexpr std::size_t kLinkKinds = std::tuple_size_v<std::remove_cv_t<decltype(LinkTagAttribs)>>;

// The manager creates its window with itself as parent, and this walks back up. Null for a null
// window or for a parent of another type.
TSiteCheckManager *managerOf(QObject *window)
{
    return window ? qobject_cast<TSiteCheckManager *>(window->parent()) : nullptr;
}

// Delivers a message to the manager of window later, on the GUI thread (a
// "post"); nothing when the window or the item is gone by then.
void postMessage(TLinkCheckWindow *window, int message, TSiteCheckUrlItem *item)
{
    // An item that was never given to a manager has no window; its messages are dropped.
    if (!window)
        return;
    // The call is queued even when the sender is on the GUI thread, so the handlers run only after
    // the sender has returned to the event loop. The scheduler is thus not re-entered from the
    // middle of its own loop by a start message.
    QMetaObject::invokeMethod(
        window,
        [w = QPointer<TLinkCheckWindow>(window), it = QPointer<TSiteCheckUrlItem>(item), message] {
            if (TSiteCheckManager *m = managerOf(w.data()); m && it)
                m->handleEvent(message, it.data());
        },
        Qt::QueuedConnection);
}

// A line of the page's heading, image and link lists: "[what] - text", built
// directly in a string of its size (a page has thousands of them).
QString listLine(const QString &what, const QString &text)
{
    QString line;
    // The 5 are the opening bracket and the four characters after the name: "H2" and "News" give
    // "[H2] - News", 2 + 4 + 5 = 11 characters.
    line.reserve(what.size() + text.size() + 5); // kept: no room to spare
    line += QLatin1Char('[');
    line += what;
    line += QLatin1String("] - ");
    line += text;
    return line;
}

// Compares without regard to case and keeps the first spelling and the order: "SEO", "seo", "Web"
// become "SEO", "Web".
QStringList withoutDuplicates(const QStringList &lines)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &line : lines)
        if (!seen.contains(line.toLower())) {
            seen.insert(line.toLower());
            out << line;
        }
    return out;
}

// A page without keywords of its own takes its meta keywords, and the first
// keyword is the primary one unless one was chosen.
void fillPageKeywords(QStringList &AOptimKeywords, QString &APrimaryKeyword, const QString &AMetaKeywords)
{
    // Blank parts are dropped, so "news,, sport " gives "news" and "sport". The worker applies
    // this to its copy of the page and the hand-over applies it to the item; both must follow the
    // same rule, or the ratings would belong to other keywords than the item shows.
    if (AOptimKeywords.isEmpty()) {
        QStringList words;
        for (const QString &k : AMetaKeywords.split(QLatin1Char(',')))
            if (!k.trimmed().isEmpty())
                words << k.trimmed();
        AOptimKeywords = withoutDuplicates(words);
    }
    // Without own keywords and without meta keywords the list is still empty here, and first()
    // must not be called on it.
    if (APrimaryKeyword.isEmpty() && !AOptimKeywords.isEmpty())
        APrimaryKeyword = AOptimKeywords.first();
}

} // namespace

namespace {

// What the page analyzer reads of a page, in one streaming pass.
struct SeoScan final : TCaptureScan
{
    // The numbers in these lists are positions in the kept tags. One element can stand in several
    // lists under the same number, an anchor for instance in anchors and in its link kind.
    std::array<std::vector<int>, kLinkKinds> byKind;
    std::vector<int> titles, metas, bolds, strongs, images, anchors;
    std::vector<std::pair<int, int>> heads; // kept tag, level 1..6
    // -1 means none seen yet; the first element of either kind is taken and later ones do not
    // replace it.
    int body = -1, base = -1;
    QStringList comments;
    int frames = 0, scripts = 0, embeddedScripts = 0, externalScripts = 0, embeddedCSS = 0, externalCSS = 0;
    bool noFrames = false;

    void StartElement(int id, const QString &lower, const QString &caption, QStringView text) override
    {
        int kept = -1;
        bool gather = false;
        // Keeps the element on first use and returns the same position afterwards. Without it an
        // anchor would be kept twice, and collectLinks could no longer recognise the anchors by
        // comparing the two position lists.
        const auto keepOnce = [&] {
            if (kept < 0)
                kept = keep(caption, text);
            return kept;
        };
        if (lower == u"title") {
            titles.push_back(keepOnce());
            gather = true;
        } else if (lower == u"meta") {
            metas.push_back(keepOnce());
        } else if (lower.size() == 2 && lower[0] == u'h' && lower[1] >= u'1' && lower[1] <= u'6') {
            // The level is the digit itself: "h3" is stored with level 3. The size test keeps out
            // names such as "hr" together with the range of the digit.
            heads.emplace_back(keepOnce(), lower[1].digitValue());
            gather = true;
        } else if (lower == u"b" || lower == u"strong") {
            (lower == u"b" ? bolds : strongs).push_back(keepOnce());
            gather = true;
        } else if (lower == u"body") {
            if (body < 0) {
                body = keepOnce();
                gather = true;
            }
        } else if (lower == u"img") {
            images.push_back(keepOnce());
        } else if (lower == u"frame") {
            ++frames;
        } else if (lower == u"noframes") {
            noFrames = true;
        } else if (lower == u"script") {
            ++scripts;
            // A blank src counts as no src, so such a script is an embedded one.
            if (vx::tagParamValue(text, u"src").trimmed().isEmpty())
                ++embeddedScripts;
            else
                ++externalScripts;
        } else if (lower == u"style") {
            // A style element that has a src raises neither of the two style sheet counts.
            if (vx::tagParamValue(text, u"src").trimmed().isEmpty())
                ++embeddedCSS;
        } else if (lower == u"link") {
            // The whole value must match: "StyleSheet" counts, "alternate stylesheet" does not.
            if (vx::tagParamValue(text, u"rel").trimmed().compare(QLatin1String("stylesheet"), Qt::CaseInsensitive)
                == 0)
                ++externalCSS;
        } else if (lower == u"base") {
            if (base < 0)
                base = keepOnce();
        }
        // Stands outside the chain above, as does the link kind test below, so that an element
        // already listed there, such as an image, can also be taken as a link.
        if (lower == u"a") {
            anchors.push_back(keepOnce());
            gather = true;
        }
        if (const int kind = LinkTagKindOf(lower); kind >= 0) {
            byKind[std::size_t(kind)].push_back(keepOnce());
            gather = true;
        }
        // Every branch that asks for the inner text has called keepOnce before, so kept is a valid
        // position here.
        if (gather)
            capture(id, kept);
    }

    void Comment(QStringView text) override
    {
        if (const QStringView t = text.trimmed(); !t.isEmpty())
            comments << t.toString();
    }
};

} // namespace

// ------------------------------------------------------------------ worker

// Fetches and parses one page on its own thread; the results reach the item
// only through a call on the GUI thread, and only while the item exists.
class TSiteCheckThread : public QThread
{
public:
    explicit TSiteCheckThread(TSiteCheckUrlItem *AOwner);
    // A QThread must not be destroyed while it runs, so the destructor waits for run to end.
    ~TSiteCheckThread() override { wait(); }

protected:
    void run() override;

private:
    // Extends TPageFetch so that the fetch functions write straight into it and ApplyPageFetch can
    // read it. The worker fills it; the GUI call of syncToItem reads it through a plain pointer
    // and moves the links out, so nothing may use them after that.
    struct Result : TPageFetch
    {
        // Success is assumed; Execute changes status and message when the page fails, is aborted
        // or asks not to be indexed.
        TThreadStatus status = tsCompleted;
        int message = WM_LINKCHECK_DONE;
        TSeoPageData page;
        std::vector<TFoundLink> links;
        // The rating of page, made with the item's keywords and exclusions
        // as they were when the worker was made.
        QStringList keywords;
        QString primaryKeyword;
        QSet<int> excluded;
        std::shared_ptr<const TSeoFactorTexts> texts; // set when the worker rates the page
        bool rated = false;
        std::vector<TSeoFactorRating> ratings;
        QSet<QString> missedKeys;
    };

    void Execute();
    void checkAbort();
    bool stopRequested() const;
    void parse(const QByteArray &bytes);
    // anchorTexts: the decoded texts of scan.anchors read so far.
    void collectLinks(const SeoScan &scan, const QString &baseURL, bool utf8,
                      const std::vector<std::optional<QString>> &anchorTexts);
    void rate();
    void syncToItem();
    void DoTerminate();

    // Guards, turned into plain pointers only inside calls on the GUI thread, where the item and
    // the window may have been deleted since the worker was made.
    QPointer<TSiteCheckUrlItem> m_item;
    QPointer<TLinkCheckWindow> m_window;
    // Shared ownership keeps the channel alive for the worker after the manager and its window are
    // gone; DoTerminate still has to leave it.
    std::shared_ptr<TLinkCheckChannel> m_channel;
    QString m_url;
    // The crawl's base address, from ReinitItem. Links to its host have their anchor texts
    // gathered in AncorText.
    QString m_targetURL;
    TLinkTags m_reportLinks;
    bool m_internal = true;
    TCrawlLinkRules m_rules;
    int m_timeLimitSec = 0;
    Result r;
};

// Runs on the thread that starts the item and copies everything the worker will need, so that the
// worker itself reads nothing from the item. Later changes of the settings do not reach a running
// worker.
TSiteCheckThread::TSiteCheckThread(TSiteCheckUrlItem *AOwner)
{
    m_item = AOwner;
    m_window = AOwner->ManagerWindow;
    // An item without a window gets a channel of its own, so that entering, leaving and the stop
    // test need no special case.
    m_channel = m_window ? m_window->Channel() : std::make_shared<TLinkCheckChannel>();
    m_url = AOwner->Loc;
    m_targetURL = AOwner->TargetURL;
    m_reportLinks = AOwner->ReportLinks;
    m_internal = AOwner->IsLinkInternal;
    m_rules.showExternal = AOwner->ShowExternalLinks;
    m_rules.scanSubDomains = AOwner->ScanSubDomains;
    m_rules.skipTexts = SplitCrawlSetting(AOwner->TextToSkip);
    m_rules.skipFolders = SplitCrawlSetting(AOwner->FolderToSkip);
    m_rules.sessionIDs = SplitCrawlSetting(AOwner->SessionID);
    m_rules.defaultPage = AOwner->DefaultPageName;
    m_rules.checkExtensions = true;
    m_rules.validExtensions = AOwner->ValidHTMLExtensions;
    m_timeLimitSec = CrawlFetchTimeLimit();
    // Without texts the worker's rate returns at once. The keywords and exclusions are remembered
    // as they are now, because syncToItem compares them with the item's before it accepts the
    // ratings.
    if (AOwner->RatingTexts) {
        r.texts = AOwner->RatingTexts;
        r.keywords = AOwner->OptimKeywords;
        r.primaryKeyword = AOwner->PrimaryKeyword;
        r.excluded = SeoExcludedFactors(AOwner->OptimizationItems());
    }
    // Entered here and not in run, so that the channel counts the worker before its thread is up.
    // DoTerminate makes the matching leave, therefore a worker that is made must also be started.
    m_channel->enter();
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TSiteCheckThread::run()
{
    try {
        Execute();
    } catch (...) {
        // Execute handles its own failures; nothing may leave the thread.
    }
    // Outside the try block because it must follow every outcome: without it the worker count
    // would stay too high and the scheduler would wait for a free place that never comes.
    DoTerminate();
}

bool TSiteCheckThread::stopRequested() const
{
    // Three sources of a stop: the item was stopped or deleted, the manager is closing down, or
    // the program is quitting.
    return isInterruptionRequested() || m_channel->IsClosed() || CrawlQuitting();
}

void TSiteCheckThread::checkAbort()
{
    if (stopRequested()) {
        // Must be set before the throw, as the handler in Execute tells an abort by this code.
        r.errorCode = kAborted;
        throw ELinkCheckerException(CrawlAbortedText());
    }
}

// Fetch, parse, rate, hand over. Failures arrive as exceptions and become a status and a message,
// so syncToItem at the end reports every outcome in the same way.
void TSiteCheckThread::Execute()
{
    r.url = m_url;
    try {
        vx::UrlParts parts;
        // The return value is not used: an address whose scheme is not http, https or file ends in
        // the last branch below.
        vx::crackUrl(m_url, parts, true);
        checkAbort();
        r.statusDesc = QStringLiteral("OK");
        TPageFetchControl ctl;
        // External pages are checked without asking for the body.
        ctl.wantBody = m_internal;
        // The same question in two forms: the first leaves the fetch by an exception, the second
        // only answers, for code that wants to end in its own way.
        ctl.checkAbort = [this](TPageFetch &) { checkAbort(); };
        ctl.stopRequested = [this] { return stopRequested(); };
        ctl.validExtensions = m_rules.validExtensions;
        ctl.timeLimitSec = m_timeLimitSec;
        if (parts.scheme == u"http" || parts.scheme == u"https") {
            FetchHttpPage(m_url, r, ctl);
            // For a web page a cached file is the sign that there is something to parse; for a
            // local file it is a content type together with an internal link.
            if (!r.cachedFile.isEmpty())
                parse(r.body);
        } else if (parts.scheme == u"file") {
            FetchLocalPage(m_url, r, ctl);
            if (!r.contentType.isEmpty() && m_internal)
                parse(r.body);
        } else {
            throw ELinkCheckerException(QStringLiteral("Invalid Protocol"));
        }
        // Parsing is done, so the raw bytes need not stay in memory while the worker waits for the
        // GUI thread.
        r.body.clear();
        // Catches an interruption that came after the last checkAbort. The data read so far is
        // still handed over, but with the abort message, so the manager adds no pages from its
        // links.
        if (isInterruptionRequested()) {
            r.status = tsAborted;
            r.message = WM_LINKCHECK_ABORTED;
        } else if (r.page.Robots.contains(QLatin1String("NOINDEX"), Qt::CaseInsensitive)) {
            // A substring test, so "noindex, follow" matches. The message stays WM_LINKCHECK_DONE:
            // pageDone still follows the links of such a page.
            r.status = tsSkipNOINDEX;
        }
        // Has to come after status and message are settled, because it decides by both whether to
        // rate at all.
        rate();
    } catch (const std::exception &e) {
        const QString text = [&] {
            // vx::Error carries its message as a QString; taking what() through the local 8-bit
            // encoding could lose characters.
            if (auto *v = dynamic_cast<const vx::Error *>(&e))
                return v->message();
            return QString::fromLocal8Bit(e.what());
        }();
        r.errorDesc = text;
        r.statusDesc = text;
        if (isInterruptionRequested() || r.errorCode == kAborted) {
            r.status = tsAborted;
            r.message = WM_LINKCHECK_ABORTED;
        } else {
            r.status = tsFailed;
            r.message = WM_LINKCHECK_FAILED;
        }
    }
    syncToItem();
}


void TSiteCheckThread::parse(const QByteArray &bytes)
{
    checkAbort();
    // Either sign is enough: the charset named in the content type or the one found in the bytes.
    const bool utf8 = r.contentType.contains(QLatin1String("charset=utf-8"), Qt::CaseInsensitive)
                      || IsUTF8Header(bytes);
    const auto decode = [utf8](const QString &s) { return DecodePageValue(s, utf8); };
    // The bytes are widened with the system code page whatever the charset is. The charset comes
    // in later, value by value, through decode and DecodePageURL, so new code that takes a value
    // from the scan has to pass it through one of them.
    const QString text = vx::fromSystemCodePage(bytes);
    SeoScan scan;
    {
        THTMLParser parser;
        parser.Scan(text, scan);
    }
    checkAbort();
    const auto tag = [&scan](int i) -> const TCaptureScan::Tag & { return scan.tags[std::size_t(i)]; };
    const auto inner = [&](int i) { return decode(scan.innerText(tag(i))); };

    TSeoPageData &p = r.page;
    QStringList titles;
    for (const int t : scan.titles)
        titles << inner(t).trimmed();
    // The first title is the page's. With titles "A" and "B" Title is "A" and DuplicatedTitle
    // holds both, one per line; with a single title DuplicatedTitle stays empty.
    if (!titles.isEmpty()) {
        p.Title = titles.first();
        if (titles.size() > 1)
            p.DuplicatedTitle = titles.join(QLatin1Char('\n')).trimmed();
    }

    QHash<QString, int> seenMeta; // lower-case NAME / HTTP-EQUIV -> the first such element
    for (const int m : scan.metas) {
        const TCaptureScan::Tag &node = tag(m);
        const QString name = node.param(u"name");
        const QString equiv = node.param(u"http-equiv");
        const auto is = [&](QLatin1String what) {
            return name.compare(what, Qt::CaseInsensitive) == 0 || equiv.compare(what, Qt::CaseInsensitive) == 0;
        };
        // A later element overwrites an earlier one, so of two descriptions the last is kept,
        // unlike the title. For refresh only the part before the first semicolon is stored: "5;
        // url=/new" gives "5".
        if (is(QLatin1String("description")))
            p.Description = decode(node.param(u"content"));
        else if (is(QLatin1String("keywords")))
            p.Keywords = decode(node.param(u"content"));
        else if (is(QLatin1String("robots")))
            p.Robots = decode(node.param(u"content"));
        else if (is(QLatin1String("refresh")))
            p.Refresh = decode(node.param(u"content")).section(QLatin1Char(';'), 0, 0);
        for (const QString &value : {equiv.trimmed(), name.trimmed()}) {
            if (value.isEmpty())
                continue;
            // Duplicates are stored in pairs, the first element and then the repeated one. Three
            // equal elements therefore give four entries: first, second, first, third.
            const auto seen = seenMeta.constFind(value.toLower());
            if (seen != seenMeta.constEnd())
                p.DuplicatedMeta << tag(*seen).text.toString() << node.text.toString();
            else
                seenMeta.insert(value.toLower(), m);
        }
    }

    // The counts include headings without text, the lists leave out texts shorter than two
    // characters. Levels 4 to 6 have no count but appear in HNs: an h4 "Contact" becomes "[H4] -
    // Contact".
    for (const auto &[h, level] : scan.heads) {
        const QString text = inner(h).trimmed();
        if (level == 1) {
            ++p.H1;
            if (text.size() > 1)
                p.H1s << text;
            continue;
        }
        if (level == 2)
            ++p.H2;
        else if (level == 3)
            ++p.H3;
        if (text.size() > 1)
            p.HNs << listLine(QLatin1Char('H') + QString::number(level), text);
    }
    // All b elements come first and all strong elements after them, so the list is not in document
    // order.
    for (const std::vector<int> *list : {&scan.bolds, &scan.strongs})
        for (const int b : *list)
            if (const QString text = inner(b).trimmed(); text.size() > 1)
                p.Bolds << text;
    if (scan.body >= 0)
        p.Body = inner(scan.body);

    // The key is the whole line, address and alternative text: the same image with another text is
    // listed again, an exact repeat is not.
    QSet<QString> alts;
    for (const int i : scan.images) {
        const TCaptureScan::Tag &node = tag(i);
        const QString src = DecodePageURL(node.param(u"src").trimmed(), utf8);
        if (!src.isEmpty()) {
            const QString line = listLine(src, decode(node.param(u"alt").trimmed()));
            if (!alts.contains(line)) {
                alts.insert(line);
                p.Alts << line;
            }
        }
        // Every image counts here, repeats included. 100 by 50 adds 5000; a size such as "50%" is
        // not a number, reads as 0 and adds nothing. Widening before the multiplication keeps
        // large sizes from overflowing an int.
        p.ImagesArea += qint64(node.param(u"width").trimmed().toInt()) * qint64(node.param(u"height").trimmed().toInt());
    }
    for (const QString &c : scan.comments)
        p.Comments << decode(c);
    p.FramesCount = scan.frames;
    p.NoFrames = scan.noFrames;
    checkAbort();
    p.ScriptsCount = scan.scripts;
    p.EmbeddedScripts = scan.embeddedScripts;
    p.ExternalScripts = scan.externalScripts;
    p.EmbeddedCSSs = scan.embeddedCSS;
    p.ExternalCSS = scan.externalCSS;
    // The anchors' texts are read once, here or for the page's links.
    std::vector<std::optional<QString>> anchorTexts(scan.anchors.size());
    // A text is stored only for an anchor with an address; the other places stay empty and
    // collectLinks reads the text itself if it needs it. The stored text is untrimmed, only the
    // list line is trimmed.
    for (std::size_t n = 0; n < scan.anchors.size(); ++n) {
        const int a = scan.anchors[n];
        const QString raw = tag(a).param(u"href");
        if (const QString href = DecodePageURL(raw.trimmed(), utf8); !href.isEmpty())
            p.Links << listLine(href, anchorTexts[n].emplace(inner(a)).trimmed());
        // Counts the anchors whose address has a query, whatever the query contains.
        if (raw.contains(QLatin1Char('?')))
            ++p.SessionIDCount;
    }

    // Relative links are resolved against the page's own address unless a base element supplies
    // another; a base without an address changes nothing.
    QString baseURL = r.url;
    if (scan.base >= 0) {
        const QString href = DecodePageURL(tag(scan.base).param(u"href"), utf8);
        if (!href.isEmpty())
            baseURL = CanonicalizeURL(href, vx::urlNoEncode);
    }
    collectLinks(scan, baseURL, utf8, anchorTexts);
    // The page data stays with the item for the whole crawl: no room to spare.
    for (QStringList *list : {&p.H1s, &p.HNs, &p.Alts, &p.Links, &p.Bolds, &p.Comments, &p.DuplicatedMeta})
        list->squeeze();
    p.AncorText.squeeze();
    p.Body.squeeze();
    checkAbort();
}

// Merges the links of all reported kinds by lower-case address: the first spelling becomes the
// entry's URL, and every occurrence adds a reference with its tag, anchor text and rel. "/News"
// followed by "/news" gives one entry with two references.
void TSiteCheckThread::collectLinks(const SeoScan &scan, const QString &baseURL, bool utf8,
                                    const std::vector<std::optional<QString>> &anchorTexts)
{
    vx::UrlParts own;
    TCrawlLinkPage page;
    page.baseURL = baseURL;
    // Cracking the address also fills own, which the domain line below reads, so the two lines
    // must stay in this order.
    page.isFile = vx::crackUrl(r.url, own, true) && own.isFile();
    page.domain = ExtractDomainName(own.host.toLower(), m_rules.scanSubDomains);
    QHash<QString, std::size_t> index; // lower-case URL -> links index
    // Stays empty when there is no target address; no link then counts as pointing to the target.
    std::optional<TSameHostTest> toTarget;
    if (!m_targetURL.isEmpty())
        toTarget.emplace(m_targetURL);
    // Where the first spelling of each link points; pages link the same
    // address many times (with other fragments), so it is read once.
    struct Host
    {
        bool inDomain = false;
        bool target = false;
    };
    // Runs parallel to r.links: both grow together below, so one index serves both.
    std::vector<Host> hosts;
    // An address that cannot be taken apart belongs neither to the domain nor to the target.
    const auto hostOf = [&](const QString &link) {
        Host h;
        vx::UrlParts lp;
        if (vx::crackUrl(link, lp, true)) {
            h.inDomain = ExtractDomainName(lp.host.toLower(), m_rules.scanSubDomains)
                             .compare(page.domain, Qt::CaseInsensitive)
                         == 0;
            h.target = toTarget && toTarget->Matches(lp);
        }
        return h;
    };
    for (std::size_t k = 0; k < LinkTagAttribs.size(); ++k) {
        const auto kind = TLinkTag(k);
        // A kind that is not reported is left out of the counts below as well, not just of the
        // link list.
        if (!m_reportLinks.Contains(kind))
            continue;
        const TTagAttrib &ta = LinkTagAttribs[k];
        // Compares the positions, not the tag names. When the lists are equal, n numbers the same
        // element in both, which is what allows the reuse of anchorTexts[n] below.
        const bool anchors = scan.byKind[k] == scan.anchors;
        for (std::size_t n = 0; n < scan.byKind[k].size(); ++n) {
            const TCaptureScan::Tag &node = scan.tags[std::size_t(scan.byKind[k][n])];
            const QString link = CrawlLinkURL(m_rules, page, DecodePageURL(node.param(ta.Attrib), utf8), kind);
            // An empty result means that the crawl rules dropped the link.
            if (link.isEmpty())
                continue;
            const QString anchor = anchors && anchorTexts[n] ? *anchorTexts[n]
                                                             : DecodePageValue(scan.innerText(node), utf8);
            const QString rel = node.param(u"rel").trimmed();
            const QString key = link.toLower();
            auto it = index.constFind(key);
            if (it == index.constEnd()) {
                it = index.insert(key, r.links.size());
                r.links.push_back(TFoundLink{link, false, {}});
                hosts.push_back(hostOf(link));
            }
            TFoundLink &found = r.links[*it];
            // Once set, the mark stays, even when other elements link to the same address in the
            // ordinary way.
            if (EmbeddedLinkTags.Contains(kind))
                found.Embedded = true;
            found.Refs.push_back({ta.Tag, anchor, rel});
            // The host's case may differ from the first spelling's.
            const Host host = link == found.URL ? hosts[*it] : hostOf(link);
            // Only links within the page's own domain count, one for each occurrence. The
            // substring test also accepts values such as "external nofollow".
            if (host.inDomain && rel.contains(QLatin1String("nofollow"), Qt::CaseInsensitive))
                ++r.page.NoFollowCount;
            // Each anchor text is followed by the separator character 1, an empty text too, so the
            // separators give the number of links to the target.
            if (host.target) {
                r.page.AncorText += anchor;
                r.page.AncorText += QChar(1);
            }
        }
    }
}

// The page as the item will hold it after the hand-over, rated here so that
// the GUI thread only copies the values.
void TSiteCheckThread::rate()
{
    // Nothing to do without texts or for a failed or aborted page. A page that asks not to be
    // indexed is still rated.
    if (!r.texts || r.message != WM_LINKCHECK_DONE || (r.status != tsCompleted && r.status != tsSkipNOINDEX))
        return;
    TSeoPageData &page = r.page;
    page.Loc = r.url;
    page.CachedFile = r.cachedFile;
    page.OptimKeywords = r.keywords;
    page.PrimaryKeyword = r.primaryKeyword;
    // The item gets its keywords by the same call in syncToItem, so the ratings fit what the item
    // will hold.
    fillPageKeywords(page.OptimKeywords, page.PrimaryKeyword, page.Keywords);
    try {
        r.rated = RateSeoFactors(page, r.excluded, *r.texts, [this] { return stopRequested(); }, r.ratings,
                                 &r.missedKeys);
    } catch (...) {
        // The page itself is fine: the view rates it.
        r.rated = false;
    }
}

void TSiteCheckThread::syncToItem()
{
    Result *res = &r;
    // The lambda takes copies of the guards and tests them when it runs, not when it is made.
    const QPointer<TSiteCheckUrlItem> item = m_item;
    const QPointer<TLinkCheckWindow> window = m_window;
    CallOnGuiThread(*m_channel, [res, item, window] {
        TSiteCheckUrlItem *it = item.data();
        if (!it)
            return; // the list was cleared meanwhile
        const TSeoPageData &p = res->page;
        it->Status = res->status;
        ApplyPageFetch(it, *res);
        it->Title = p.Title;
        it->Description = p.Description;
        it->Encoding = p.Encoding;
        it->Robots = p.Robots;
        it->Refresh = p.Refresh;
        it->Keywords = p.Keywords;
        // The worker's rating stands for the item's only while the item has
        // the keywords, exclusions and language it was made with.
        const bool rated = res->rated && SeoFactorTextsCurrent(*res->texts) && it->OptimKeywords == res->keywords
                           && it->PrimaryKeyword == res->primaryKeyword
                           && SeoExcludedFactors(it->OptimizationItems()) == res->excluded;
        // Must come after the comparison above. An item without keywords gets the page's meta
        // keywords here, and compared afterwards it would differ from the empty list the worker
        // had noted, so its rating would be thrown away.
        fillPageKeywords(it->OptimKeywords, it->PrimaryKeyword, p.Keywords);
        it->FramesCount = p.FramesCount;
        it->H1 = p.H1;
        it->H2 = p.H2;
        it->H3 = p.H3;
        it->ScriptsCount = p.ScriptsCount;
        it->EmbeddedScripts = p.EmbeddedScripts;
        it->EmbeddedCSSs = p.EmbeddedCSSs;
        it->ExternalScripts = p.ExternalScripts;
        it->ExternalCSS = p.ExternalCSS;
        it->SessionIDCount = p.SessionIDCount;
        it->AncorText = p.AncorText;
        it->DocSize = res->docSize;
        it->DuplicatedTitle = p.DuplicatedTitle;
        it->CachedFile = res->cachedFile;
        it->Body = p.Body;
        // Cleared first, so that a page fetched again does not add to its old links. The
        // references are moved out of the result, not copied.
        TLinkItems *out = it->OutLinks();
        out->Clear();
        for (TFoundLink &l : res->links)
            out->AddLink(l.URL, l.Embedded, std::move(l.Refs));
        out->Squeeze();
        it->DuplicatedMeta = p.DuplicatedMeta;
        it->Comments = p.Comments;
        it->Links = p.Links;
        it->Alts = p.Alts;
        it->HNs = p.HNs;
        it->H1s = p.H1s;
        it->Bolds = p.Bolds;
        it->NoFollowCount = p.NoFollowCount;
        it->ImagesArea = p.ImagesArea;
        it->NoFrames = p.NoFrames;
        // SeoRated is true only while the page's message is handled below and is taken back at the
        // end; during that time handlers can take the rating as it stands.
        it->SeoRated = rated && ApplySeoFactorRatings(it->OptimizationItems(), res->ratings);
        if (it->SeoRated) {
            it->OptimKeywordsUsed = SeoOptimKeywordsUsed(it->OptimKeywords);
            // Reads the check tree, so the worker's ratings must have been applied to it first.
            it->UpdateRating();
        }
        // Then the blocking "send" of the page's message.
        const QPointer<TSiteCheckUrlItem> guard = it;
        // The additional texts go in before the message, because pageDone creates items and these
        // take the manager's current texts.
        if (TSiteCheckManager *m = managerOf(window.data())) {
            if (!res->missedKeys.isEmpty())
                m->addRatingTexts(res->missedKeys);
            m->handleEvent(res->message, it);
        }
        // Handlers of the message may have deleted the item, so the guard is asked and not the
        // plain pointer.
        if (guard)
            guard->SeoRated = false;
    });
}

void TSiteCheckThread::DoTerminate()
{
    // Lowered before the message is sent: CheckPendingTask compares this count with the limit and
    // would otherwise not see the place that has just become free.
    int count = --SiteCheckThreadsCount;
    // Brings a negative count back to 0, but only if no other thread has changed it meanwhile;
    // that thread's value then stands.
    if (count < 0)
        SiteCheckThreadsCount.compare_exchange_strong(count, 0);
    const QPointer<TLinkCheckWindow> window = m_window;
    CallOnGuiThread(*m_channel, [window] {
        if (TSiteCheckManager *m = managerOf(window.data()))
            m->handleEvent(WM_LINKCHECK_TERMINATED, nullptr);
    });
    // Comes last, after the final call through the channel: once the last worker has left, the
    // manager's destructor stops waiting.
    m_channel->leave();
}

// ------------------------------------------------------------------ item

TSiteCheckUrlItem::TSiteCheckUrlItem(QObject *parent)
    : TCollectionItem(parent),
      m_childLinks(new TStrings(this)),
      m_referencedFrom(new TStrings(this)),
      m_optimizationItems(new TsviValueItems(nullptr, this)),
      m_inLinks(new TLinkItems(this)),
      m_outLinks(new TLinkItems(this))
{
    m_childLinks->SetSorted(true);
    m_referencedFrom->SetSorted(true);
    // Helper lists for saving and loading, one per string list of the item and empty at other
    // times. The loop variable is a reference so that the new lists end up in the array itself.
    for (TStrings *&s : m_stored)
        s = new TStrings(this);
    Initialize();
}

TSiteCheckUrlItem::~TSiteCheckUrlItem()
{
    // The worker is asked to stop but not waited for. It reaches the item through a guard and
    // skips the hand-over when that is null.
    if (m_thread)
        m_thread->requestInterruption();
    // An exception leaving a destructor would end the program.
    try {
        delete m_extraData;
    } catch (...) {
    }
    m_extraData = nullptr;
}

void TSiteCheckUrlItem::SetPriority(float value)
{
    // NaN needs its own test, since every comparison with it is false. So 0.5 stays 0.5, while 3
    // and NaN become 1.
    Priority = (std::isnan(value) || value > 1.0f) ? 1.0 : double(value);
}

void TSiteCheckUrlItem::SetExtraData(QObject *data)
{
    // The item owns the data and deletes the old object; without this test, setting the same
    // object again would delete what is then stored.
    if (data == m_extraData)
        return;
    delete m_extraData;
    m_extraData = data;
}

void TSiteCheckUrlItem::SetLinkTable(const std::shared_ptr<TLinkTable> &table)
{
    m_inLinks->SetTable(table);
    m_outLinks->SetTable(table);
}

void TSiteCheckUrlItem::StoreLists() const
{
    // The position in this array decides which stored list a string list goes to. TakeStoredLists
    // must use the same order, or a loaded item would have its lists exchanged.
    const QStringList *lists[8] = {&H1s, &HNs, &Alts, &Links, &Bolds, &Comments, &DuplicatedMeta, &OptimKeywords};
    for (int i = 0; i < 8; ++i)
        m_stored[i]->SetList(*lists[i]);
}

void TSiteCheckUrlItem::TakeStoredLists()
{
    QStringList *lists[8] = {&H1s, &HNs, &Alts, &Links, &Bolds, &Comments, &DuplicatedMeta, &OptimKeywords};
    for (int i = 0; i < 8; ++i)
        *lists[i] = m_stored[i]->List();
    // Loaded keywords are reduced to distinct ones, as the keywords taken from a page are.
    OptimKeywords = withoutDuplicates(OptimKeywords);
    ClearStoredLists();
}

void TSiteCheckUrlItem::ClearStoredLists() const
{
    for (TStrings *s : m_stored)
        s->Clear();
}

void TSiteCheckUrlItem::Initialize()
{
    InitializeSeoChecks(m_optimizationItems);
}

void TSiteCheckUrlItem::UpdateRating()
{
    Rating = SeoPageRating(m_optimizationItems);
}

QStringList TSiteCheckUrlItem::AllOptimKeywords() const
{
    return SeoAllOptimKeywords(*this);
}

TsviValueItem *TSiteCheckUrlItem::FindCheck(int AID) const
{
    // Searches the top level first and then one level below it; deeper levels are not looked at.
    // Null when no check has the ID.
    const TsviValueItems *top = m_optimizationItems;
    for (int i = 0; i < top->Count(); ++i)
        if (top->Items(i)->ID == AID)
            return top->Items(i);
    for (int i = 0; i < top->Count(); ++i) {
        const TsviValueItems *sub = top->Items(i)->SubItems();
        for (int j = 0; j < sub->Count(); ++j)
            if (sub->Items(j)->ID == AID)
                return sub->Items(j);
    }
    return nullptr;
}

void TSiteCheckUrlItem::Start()
{
    PrepareCrawlWorkers();
    // Set before the worker exists, because the hand-over replaces it with the final status, and
    // RescanItem waits for the item to leave this state.
    Status = tsActive;
    postMessage(ManagerWindow, WM_LINKCHECK_STARTED, this);
    // Raised here and not in the worker, so that the scheduler's loop sees the place taken before
    // it looks at the next pending item.
    ++SiteCheckThreadsCount;
    // Takes its copy of the item's settings now. Nobody has to delete it: it deletes itself when
    // its thread has finished.
    auto *worker = new TSiteCheckThread(this);
    m_thread = worker;
    worker->start();
}

void TSiteCheckUrlItem::Stop()
{
    // The status changes at once, but the thread runs on until it next looks for a stop, so Busy
    // may still be true afterwards.
    Status = tsAborted;
    try {
        if (m_thread)
            m_thread->requestInterruption();
    } catch (...) {
    }
}

void TSiteCheckUrlItem::Abort()
{
    // For an item that has no worker to interrupt, as the manager's Stop uses it on pending items.
    Status = tsAborted;
    postMessage(ManagerWindow, WM_LINKCHECK_ABORTED, this);
}

bool TSiteCheckUrlItem::Busy() const
{
    return m_thread && m_thread->isRunning();
}

// ------------------------------------------------------------------ items

TSiteCheckUrlItems::TSiteCheckUrlItems(QObject *parent)
    : TCollection(itemClass<TSiteCheckUrlItem>(), parent), m_table(std::make_shared<TLinkTable>())
{
}

TSiteCheckUrlItem *TSiteCheckUrlItems::GetItem(int i) const
{
    if (i < 0 || i >= Count())
        throw vx::Error(QStringLiteral("List index out of bounds (%1)").arg(i));
    return static_cast<TSiteCheckUrlItem *>(TCollection::Items(i));
}

void TSiteCheckUrlItems::Clear()
{
    TCollection::Clear();
    // A fresh table for the coming items; the old one goes with the last item that shares it.
    m_table = std::make_shared<TLinkTable>();
}

void TSiteCheckUrlItems::ItemAdded(TCollectionItem *item)
{
    // Gives every item added to the list the same table, which its in-links and out-links both
    // use.
    static_cast<TSiteCheckUrlItem *>(item)->SetLinkTable(m_table);
}

// ------------------------------------------------------------------ manager

TSiteCheckManager::TSiteCheckManager(QObject *parent)
    : TBaseComponentStorage(parent),
      m_validExtensions(new TStrings(this)),
      m_items(new TSiteCheckUrlItems(this)),
      m_window(new TLinkCheckWindow(this))
{
    m_validExtensions->SetText(QStringLiteral(".htm\n.html\n.asp\n.aspx\n.php\n.cfm\n.stm\n.jsp"));
    PrepareCrawlWorkers();
}

TSiteCheckManager::~TSiteCheckManager()
{
    // Closing the channel lets every worker go without a hand-over; the items
    // go with the collection, and no worker holds one but through a guard.
    m_window->Channel()->Close();
    for (int i = 0; i < m_items->Count(); ++i)
        m_items->GetItem(i)->Stop();
    // The wait is limited, so a slow fetch cannot hold up closing for good. A worker still busy
    // afterwards finds the channel closed.
    m_window->Channel()->WaitIdle(2000);
}

void TSiteCheckManager::SetBaseURL(const QString &value)
{
    // The site test works on a value derived from this address, so the address must not be changed
    // without computeBase.
    m_baseURL = CanonicalizeURL(value, vx::urlDecode | vx::urlNoEncode);
    computeBase();
}

void TSiteCheckManager::computeBase()
{
    m_site = TCrawlSite::Of(m_baseURL);
}

bool TSiteCheckManager::IsInternalURL(const QString &URL) const
{
    return m_site.Contains(URL, ScanSubDomains);
}

void TSiteCheckManager::indexURL(const QString &URL, TSiteCheckUrlItem *item)
{
    // Trimmed and in lower case, as the lookups make their keys. Addresses that differ only in
    // case therefore count as the same page.
    const QString key = URL.trimmed().toLower();
    if (!key.isEmpty() && !m_index.contains(key))
        m_index.insert(key, item); // the first item in list order keeps it
}

void TSiteCheckManager::rebuildIndex()
{
    m_index.clear();
    for (int i = 0; i < m_items->Count(); ++i) {
        TSiteCheckUrlItem *it = m_items->GetItem(i);
        // An item can be found by two addresses: where it was finally fetched and where it was
        // first linked. After a redirect they differ.
        indexURL(it->Loc, it);
        indexURL(it->OriginalURL, it);
    }
}

TSiteCheckUrlItem *TSiteCheckManager::FindItemByURL(const QString &URL)
{
    TSiteCheckUrlItem *it = m_index.value(URL.trimmed().toLower());
    // The index is not told when an item's address changes, so a hit is checked against the item
    // itself.
    if (it && (it->Loc.compare(URL.trimmed(), Qt::CaseInsensitive) == 0
               || it->OriginalURL.compare(URL.trimmed(), Qt::CaseInsensitive) == 0))
        return it;
    if (it) { // the item's URL changed since: look again
        rebuildIndex();
        return m_index.value(URL.trimmed().toLower());
    }
    // A plain miss does not rebuild the index, which would be costly for every new link. Hence a
    // new address has to be indexed by whoever sets it, as pageDone does after a redirect.
    return nullptr;
}

int TSiteCheckManager::IndexOfURL(const QString &URL)
{
    TSiteCheckUrlItem *it = FindItemByURL(URL);
    return it ? m_items->IndexOf(it) : -1;
}

void TSiteCheckManager::forgetItem(TSiteCheckUrlItem *item)
{
    // Removes the pointers to the item that the manager and the other items hold; it must run
    // before the item is deleted. erase returns the next position, so the loops advance only when
    // nothing was erased.
    for (TSiteCheckList *list : {&ValidLinks, &BrokenLinks, &ExternalLinks, &MovedLinks, &BrokenPages})
        for (auto it = list->begin(); it != list->end();)
            it = it.value() == item ? list->erase(it) : std::next(it);
    for (auto it = m_index.begin(); it != m_index.end();)
        it = it.value() == item ? m_index.erase(it) : std::next(it);
    for (int i = 0; i < m_items->Count(); ++i) {
        TLinkItems *in = m_items->GetItem(i)->InLinks();
        // The row stays as a record of the link; only its pointer to the linking item is cleared.
        for (int k = 0; k < in->Count(); ++k)
            if (in->DataOf(k) == item)
                in->SetDataOf(k, nullptr);
    }
    if (RootItem == item)
        RootItem = nullptr;
}

void TSiteCheckManager::ClearList()
{
    try {
        for (int i = 0; i < m_items->Count(); ++i)
            m_items->GetItem(i)->Stop();
        m_items->Clear();
    } catch (...) {
    }
    // Outside the try block: these lists, the index and RootItem hold plain pointers to the items
    // and must be emptied even if clearing the list threw.
    for (TSiteCheckList *list : {&ValidLinks, &BrokenLinks, &ExternalLinks, &MovedLinks, &BrokenPages})
        list->clear();
    m_index.clear();
    RootItem = nullptr;
    emit OnListCleared();
}

void TSiteCheckManager::DeleteURL(int Index)
{
    try {
        if (Index < 0 || Index >= m_items->Count())
            return;
        TSiteCheckUrlItem *item = m_items->GetItem(Index);
        // Told first, while the item is still complete and listed, so that handlers can still look
        // it up.
        emit OnItemRemoving(item);
        item->Stop();
        forgetItem(item);
        m_items->Delete(Index);
    } catch (...) {
    }
}

// Returns the item already listed for the address or adds one. An existing item is brought to the
// current settings and defaults, but is not announced again.
TSiteCheckUrlItem *TSiteCheckManager::NewNode(const QString &URL, void *Node)
{
    TSiteCheckUrlItem *item = FindItemByURL(URL);
    const bool fresh = !item;
    if (fresh)
        item = m_items->Add();
    item->Loc = URL;
    item->OriginalURL = URL;
    ReinitItem(item);
    item->SetPriority(DefPriority);
    item->Changefreq = DefChangeFreq;
    if (Node)
        item->TreeNode = Node;
    if (fresh) {
        // Indexed before the signal, so that a handler can already find the item by its address.
        indexURL(URL, item);
        emit OnItemAdded(item);
    }
    return item;
}

void TSiteCheckManager::ReinitItem(TSiteCheckUrlItem *Item)
{
    // Runs when an item is created and again just before its fetch, so settings changed during a
    // crawl still reach the pages that wait.
    Item->ReportLinks = ReportLinks;
    Item->CheckExternalLinks = CheckExternalLinks;
    Item->ShowExternalLinks = ShowExternalLinks;
    Item->FolderToSkip = FolderToSkip;
    Item->TextToSkip = TextToSkip;
    Item->ValidHTMLExtensions = m_validExtensions->List();
    Item->DefaultPageName = DefaultPageName;
    Item->TargetURL = m_baseURL;
    Item->SessionID = SessionID;
    Item->ScanSubDomains = ScanSubDomains;
    Item->ManagerWindow = m_window;
    // The texts are made anew only when there are none or when they are no longer current;
    // otherwise all items share the same ones.
    if (RatePages && (!m_ratingTexts || !SeoFactorTextsCurrent(*m_ratingTexts)))
        m_ratingTexts = SeoFactorTexts(m_ratingTexts.get());
    Item->RatingTexts = RatePages ? m_ratingTexts : nullptr;
}

void TSiteCheckManager::addRatingTexts(const QSet<QString> &keys)
{
    // Puts a new set in place of the old one instead of changing it, because running workers still
    // read theirs.
    if (m_ratingTexts)
        m_ratingTexts = SeoFactorTexts(m_ratingTexts.get(), keys);
}

void TSiteCheckManager::handleEvent(int message, TSiteCheckUrlItem *item)
{
    // After a stop late messages are dropped; Stop has already set the statuses and told the
    // views.
    if (Stopped) {
        Scanning = false;
        return;
    }
    try {
        switch (message) {
        case WM_LINKCHECK_DONE:
            // Counts finished pages of every outcome; Progress sets it against the number of
            // listed pages.
            ++m_handled;
            pageDone(item);
            break;
        case WM_LINKCHECK_FAILED:
        case WM_LINKCHECK_ABORTED:
            ++m_handled;
            emit OnUpdateTreeNode(item);
            break;
        case WM_LINKCHECK_STARTED:
            emit OnUpdateTreeNode(item);
            break;
        case WM_LINKCHECK_TERMINATED:
            CheckPendingTask();
            break;
        default:
            break;
        }
    } catch (...) {
    }
    // A handler called above may have stopped the crawl, and the flag must not stay set then.
    if (Stopped)
        Scanning = false;
}

void TSiteCheckManager::addInLink(TSiteCheckUrlItem *target, TSiteCheckUrlItem *from, int outIndex)
{
    // One row for each linking page, with the references added up. They are appended because two
    // links of a page can lead to the same item, one to its original address and one to the
    // address it was redirected to.
    TLinkItems *in = target->InLinks();
    int k = in->IndexOfURL(from->Loc);
    if (k < 0)
        k = in->AddLink(from->Loc, false, {});
    in->SetDataOf(k, from);
    in->SetRefsOf(k, in->RefsOf(k) + from->OutLinks()->RefsOf(outIndex));
}

void TSiteCheckManager::pageDone(TSiteCheckUrlItem *P)
{
    // Lets later links to the redirect's destination find this item instead of adding the page a
    // second time.
    if (P->WasRedirected)
        indexURL(P->Loc, P);
    // Asked again because a redirect may have led off the site; such a page brings in no new items
    // below.
    P->IsLinkInternal = IsInternalURL(P->Loc);
    // The limits stop new items, never the in-links to pages already listed:
    // the link graph of the listed pages stays whole.
    {
        const TLinkItems *out = P->OutLinks();
        for (int i = 0; i < out->Count(); ++i) {
            const QString url = out->URLOf(i);
            if (TSiteCheckUrlItem *known = FindItemByURL(url)) {
                addInLink(known, P, i);
                continue;
            }
            // With MaxScanLevel 2 the links of a level 1 page become level 2 items, and the new
            // links of those are not added. The page limit is tested for every link, so it can
            // take effect in the middle of a page.
            if (P->Level >= MaxScanLevel || !P->IsLinkInternal || m_items->Count() >= MaxPagesCount)
                continue;
            const bool internal = IsInternalURL(url);
            if (!ShowExternalLinks && !internal)
                continue;
            TSiteCheckUrlItem *item = NewNode(url);
            // NewNode has already announced the item, before level and status were set; the update
            // signal below shows the final values.
            item->Level = P->Level + 1;
            addInLink(item, P, i);
            // An external link that is listed but not to be checked is never pending, so the
            // scheduler passes it by.
            item->Status = (CheckExternalLinks || internal) ? tsPending : tsSkipExternal;
            emit OnUpdateTreeNode(item);
        }
    }
    emit OnUpdateTreeNode(P);
    emit OnURLProcessed(P->Loc);
}

// Starts as many pending items as the limit allows and settles whether the scan goes on. It runs
// at the start of a crawl and after every worker's end, and may be called at any time: a call with
// nothing to do changes no more than Scanning.
void TSiteCheckManager::CheckPendingTask()
{
    if (m_items->Count() == 0) {
        Scanning = false;
        return;
    }
    if (Stopped)
        return;
    // A worker's end message arriving after the crawl (or a single page's
    // fetch) ended must not announce a scan and its end again: the start is
    // told only when something is left to do, the end only after a start.
    bool announced = Scanning;
    const auto announce = [&] {
        if (!announced) {
            announced = true;
            emit OnScanStarted();
        }
    };
    bool running = false;
    for (int i = 0; i < m_items->Count(); ++i) {
        // Signals sent from this loop can stop the crawl or change the list, hence this test and
        // the count read anew in every round.
        if (Stopped)
            return;
        TSiteCheckUrlItem *it = m_items->GetItem(i);
        if (it->Status == tsActive) {
            // An item marked active keeps the scan alive only while its thread really runs.
            running = running || it->Busy();
        } else if (it->Status == tsPending && !OnRequestOnly) {
            announce();
            if (Stopped)
                return;
            // A limit of 0 or less still lets one worker run, otherwise the crawl would wait for
            // ever. The remaining pending items are taken up when a worker ends.
            if (SiteCheckThreadsCount.load() >= std::max(1, MaxThreadsCount)) {
                Scanning = true;
                // Other crawls hold every worker: no worker of ours will end
                // and call again, so look again shortly.
                if (m_window->Channel()->Running() == 0)
                    QTimer::singleShot(50, this, [this] {
                        // The crawl may have ended or been stopped while the timer ran.
                        if (Scanning && !Stopped)
                            CheckPendingTask();
                    });
                return;
            }
            ReinitItem(it);
            it->Start();
            running = true;
        }
    }
    if (running)
        announce();
    // RescanItem is waiting for its page and ends the scan itself, so no end is announced here.
    if (m_rescanning > 0 && !Stopped) {
        Scanning = true;
        return;
    }
    Scanning = !Stopped && running;
    if (announced && !Scanning && !Stopped) {
        LastAnalyzed = vx::Now();
        emit OnScanCompleted();
    }
}

void TSiteCheckManager::Start()
{
    m_handled = 0;
    Stopped = false;
    // Already true when CheckPendingTask runs, which therefore does not send OnScanStarted a
    // second time.
    Scanning = true;
    m_reanalyzing = false;
    try {
        computeBase();
        emit OnScanStarted();
        ClearList();
        // The only page to start from; all others come in through pageDone.
        RootItem = NewNode(m_baseURL);
        emit OnUpdateTreeNode(RootItem);
    } catch (...) {
    }
    CheckPendingTask();
}

void TSiteCheckManager::resetForReanalysis(TSiteCheckUrlItem *item)
{
    // The pages fill both lists again when they are fetched. Since addInLink appends, references
    // left here would be counted twice.
    item->InLinks()->Clear();
    item->OutLinks()->Clear();
    item->Status = tsPending;
    item->ReportLinks = DefaultLinkTags;
}

void TSiteCheckManager::Reanalyze()
{
    m_handled = 0;
    Stopped = false;
    Scanning = true;
    m_reanalyzing = true;
    try {
        computeBase();
        emit OnScanStarted();
        rebuildIndex();
        for (int i = 0; i < m_items->Count(); ++i)
            resetForReanalysis(m_items->GetItem(i));
        // Finds the root among the listed items, or adds it if the base address has changed. The
        // reset after it is needed for the second case.
        RootItem = NewNode(m_baseURL);
        resetForReanalysis(RootItem);
        emit OnUpdateTreeNode(RootItem);
    } catch (...) {
    }
    CheckPendingTask();
}

void TSiteCheckManager::RescanItem(TSiteCheckUrlItem *Item)
{
    if (!Item)
        return;
    Stopped = false;
    Scanning = true;
    rebuildIndex();
    // Events are handled during the wait below, and one of them may delete the item.
    const QPointer<TSiteCheckUrlItem> item(Item);
    // While the page is fetched, the scheduler (run by other workers' end
    // messages) may start waiting pages but never ends the scan.
    ++m_rescanning;
    try {
        ReinitItem(Item);
        Item->Start();
    } catch (...) {
    }
    // Start has set the item active, so the wait lasts until the hand-over gives it another
    // status. The guard is tested first because the item may be gone.
    vx::waitUntil([&] { return !item || item->Status != tsActive || Stopped || CrawlQuitting(); }, -1);
    --m_rescanning;
    Scanning = false;
    LastAnalyzed = vx::Now();
}

void TSiteCheckManager::Stop()
{
    Scanning = false;
    // Set before any item is touched, so that worker messages arriving from now on are ignored.
    Stopped = true;
    // Counting down keeps the remaining positions right if a handler removes the current item.
    for (int i = m_items->Count() - 1; i >= 0; --i) {
        try {
            TSiteCheckUrlItem *it = m_items->GetItem(i);
            if (it->Status == tsPending)
                it->Abort();
            else if (it->Status == tsActive)
                it->Stop();
            else
                continue;
            // Worker messages are ignored from now on: the views learn of it here.
            emit OnUpdateTreeNode(it);
        } catch (...) {
        }
    }
    emit OnScanCompleted();
}

void TSiteCheckManager::PrepareStatistics()
{
    const int count = m_items->Count();
    // 1 for an empty list, so that it can be used as a divisor.
    TotalLinks = count > 0 ? count : 1;
    for (TSiteCheckList *list : {&ValidLinks, &BrokenLinks, &ExternalLinks, &MovedLinks, &BrokenPages})
        list->clear();
    const auto add = [](TSiteCheckList &list, const QString &line, TSiteCheckUrlItem *item) {
        // The first item with an address stays; later ones do not replace it.
        if (!list.contains(line))
            list.insert(line, item);
    };
    for (int i = 0; i < count; ++i) {
        TSiteCheckUrlItem *it = m_items->GetItem(i);
        // Tested before the code, so an external page that was not checked is listed as external
        // whatever its code is.
        if (it->Status == tsSkipExternal) {
            add(ExternalLinks, it->Loc, it);
        } else if (it->StatusCode == 0 || (it->StatusCode >= 200 && it->StatusCode <= 299)) {
            // Code 0 counts as valid, like 200 to 299. 301 is moved; 404, and also a code such as
            // 100, falls through to broken.
            add(ValidLinks, it->Loc, it);
        } else if (it->StatusCode >= 300 && it->StatusCode <= 399) {
            add(MovedLinks, it->Loc, it);
        } else {
            add(BrokenLinks, it->Loc, it);
            // Collects the pages that contain the broken link. The stored item is null when the
            // linking page is not in the list.
            const TLinkItems *in = it->InLinks();
            for (int k = 0; k < in->Count(); ++k)
                add(BrokenPages, in->URLOf(k), FindItemByURL(in->URLOf(k)));
        }
    }
}

int TSiteCheckManager::Progress() const
{
    const int count = m_items->Count();
    // 3 handled of 8 give 300 / 8 = 37. A page fetched again by RescanItem counts twice, so 9 of 8
    // would give 112 without the upper bound.
    return count > 0 ? std::min(100, m_handled * 100 / count) : 0;
}

void TSiteCheckManager::CalculatePageRanks(double ADamping)
{
    const int count = m_items->Count();
    if (count == 0)
        return;
    // The graph knows pages by number, the number being the position in the list.
    QHash<const TSiteCheckUrlItem *, std::uint32_t> position;
    for (int i = 0; i < count; ++i)
        position.insert(m_items->GetItem(i), std::uint32_t(i));
    TPageRankGraph graph;
    std::vector<double> ranks(std::size_t(count), 1.0);
    for (int i = 0; i < count; ++i) {
        const TSiteCheckUrlItem *it = m_items->GetItem(i);
        std::vector<std::uint32_t> from;
        const TLinkItems *in = it->InLinks();
        for (int k = 0; k < in->Count(); ++k)
            if (const TSiteCheckUrlItem *linking = FindItemByURL(in->URLOf(k)))
                from.push_back(position.value(linking));
        // Pages must be added in list order, since their position in the graph is also their place
        // in ranks. Links from pages that are not listed were left out above.
        graph.AddPage(it->OutLinks()->Count(), from);
        // The calculation starts from the rank the page has now, not from a common value.
        ranks[std::size_t(i)] = it->PageRank;
    }
    ::CalculatePageRanks(graph, ranks, ADamping);
    for (int i = 0; i < count; ++i)
        m_items->GetItem(i)->PageRank = ranks[std::size_t(i)];
}

void TSiteCheckManager::LoadFromStream(QIODevice &stream)
{
    ClearList();
    TBaseComponentStorage::LoadFromStream(stream);
    for (int i = 0; i < m_items->Count(); ++i) {
        TSiteCheckUrlItem *it = m_items->GetItem(i);
        // The string lists were loaded into the helper lists; this moves them to where the rest of
        // the code reads them.
        it->TakeStoredLists();
        if (it->Status == tsActive) // saved while it was being fetched: no worker runs for it now
            it->Status = tsAborted;
        it->OriginalURL = it->Loc;
        it->ManagerWindow = m_window;
    }
    // Only now do the items have both their addresses, which the index needs.
    rebuildIndex();
    // A crawl adds its root page to an empty list, so the root is the first item.
    RootItem = m_items->Count() > 0 ? m_items->GetItem(0) : nullptr;
    // Announced in a loop of its own, after all items, the index and the root are in place.
    for (int i = 0; i < m_items->Count(); ++i)
        emit OnItemAdded(m_items->GetItem(i));
}

void TSiteCheckManager::SaveToStream(QIODevice &stream) const
{
    // The string lists are saved by way of the helper lists, which hold a second copy until they
    // are cleared below.
    for (int i = 0; i < m_items->Count(); ++i)
        m_items->GetItem(i)->StoreLists();
    try {
        TBaseComponentStorage::SaveToStream(stream);
    } catch (...) {
        // The copies must go after a failure too, before the error is passed on to the caller.
        for (int i = 0; i < m_items->Count(); ++i)
            m_items->GetItem(i)->ClearStoredLists();
        throw;
    }
    for (int i = 0; i < m_items->Count(); ++i)
        m_items->GetItem(i)->ClearStoredLists();
}
