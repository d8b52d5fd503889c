/*
 * Runs a crawl of one website and evaluates its results. Start empties the list and adds the base
 * URL, and CheckPendingTask starts pending items up to the thread limit. Their workers report
 * through m_window to handleEvent, where pageDone turns a finished page's links into new items and
 * an end message calls CheckPendingTask again, until nothing is left. Items are found by URL
 * through an index over the link table's case classes, which is compared with the list before a
 * look-up. Statistics and PageRank use the same index.
 */
#include "web/ztSiteMapManager.h"

#include "platform/DateTime.h"
#include "platform/Wait.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QScopeGuard>


TLinkCheckManager::TLinkCheckManager(QObject *parent)
    : TBaseComponentStorage(parent), LastmodCustom(vx::Today())
{
    EnsureLinkCheckWorker();
    m_validExtensions = new TStrings(this);
    m_validExtensions->SetList({QStringLiteral(".htm"), QStringLiteral(".html"), QStringLiteral(".asp"),
                                QStringLiteral(".php"), QStringLiteral(".cfm"), QStringLiteral(".stm"),
                                QStringLiteral(".jsp")});
    m_items = new TXMLUrlItems(this);
    m_window = new TLinkCheckWindow(this);
    m_window->Handler = [this](const TLinkCheckEvent &e) { handleEvent(e); };
    // An item whose address changes is filed under the new one at once, so look-ups by URL keep
    // finding it.
    connect(m_items, &TXMLUrlItems::ItemURLChanged, this, &TLinkCheckManager::itemURLChanged);
}

TLinkCheckManager::~TLinkCheckManager()
{
    // Set before the items are told to stop, so that a message handled meanwhile starts no further
    // page.
    Scanning = false;
    Stopped = true;
    for (int i = 0; i < m_items->Count(); ++i)
        if (m_items->Items(i)->Status == tsActive)
            m_items->Items(i)->Stop();
    // No worker waits for this thread any more; give the running ones a
    // moment to end so none outlives the program by much.
    auto channel = m_window->Channel();
    channel->Close();
    channel->WaitIdle(3000);
    // The handler holds a pointer to this object and must not be called once the object is gone.
    m_window->Handler = nullptr;
}

void TLinkCheckManager::SetBaseURL(const QString &value)
{
    // m_site is derived from the canonical address, so the two change together: IsInternalURL
    // judges by m_site, the statistics by m_baseURL.
    m_baseURL = CanonicalizeURL(value, vx::urlNoEncode | vx::urlDecode);
    m_site = TCrawlSite::Of(m_baseURL);
}

void TLinkCheckManager::LoadFromStream(QIODevice &stream)
{
    TBaseComponentStorage::LoadFromStream(stream);
    m_items->LinkTable()->DropStreamCache();
}

void TLinkCheckManager::SaveToStream(QIODevice &stream) const
{
    // A guard rather than a last line, so the cache is also dropped when the base class throws
    // while saving.
    const auto drop = qScopeGuard([this] { m_items->LinkTable()->DropStreamCache(); });
    TBaseComponentStorage::SaveToStream(stream);
}

void TLinkCheckManager::SetPaused(bool value)
{
    if (value == m_paused)
        return;
    m_paused = value;
    // Needed in both directions: on resuming it starts the waiting items. While paused it starts
    // none, but those already running go on.
    CheckPendingTask();
}

// ------------------------------------------------------------------ index

void TLinkCheckManager::rebuildIndex()
{
    m_byClass.clear();
    m_keys.clear();
    m_seq.clear();
    // Ids belong to one table. The table is remembered so that ensureIndex notices when the list
    // uses another.
    m_indexTable = m_items->LinkTable();
    for (int i = 0; i < m_items->Count(); ++i) {
        TXMLUrlItem *it = m_items->Items(i);
        // Sequence numbers equal list positions here; items appended later go on counting from
        // m_nextSeq.
        m_seq.insert(it, i);
        indexKeys(it);
    }
    m_nextSeq = m_items->Count();
    m_scanFrom = 0;
    // Site pages that are no longer in the list give up their place under the page limit.
    m_pages.removeIf([this](TXMLUrlItem *item) { return !m_seq.contains(item); });
}

// Files the item under the case classes of both its present and its original URL, so a redirected
// page is found by either. The ids used are kept in m_keys, by which the entries are found again
// for removal.
void TLinkCheckManager::indexKeys(TXMLUrlItem *item)
{
    TLinkTable *table = m_items->LinkTable();
    const auto old = m_keys.value(item, {TLinkTable::None, TLinkTable::None});
    const auto same = [table](TLinkTable::Id id, const QString &url) {
        return id == TLinkTable::None ? url.isEmpty() : table->TextOf(id) == url;
    };
    // The contains test matters for an item with two empty URLs: its default keys would look up to
    // date although it has no entry yet.
    if (m_keys.contains(item) && same(old.first, item->Loc) && same(old.second, item->OriginalURL))
        return;
    for (const TLinkTable::Id id : {old.first, old.second})
        if (id != TLinkTable::None)
            m_byClass.remove(table->CaseClassOf(id), item);
    QPair<TLinkTable::Id, TLinkTable::Id> keys{TLinkTable::None, TLinkTable::None};
    // The item keeps the table's copy of its URLs: each text is held once.
    if (!item->Loc.isEmpty()) {
        keys.first = table->URL(item->Loc);
        item->SetLoc(table->TextOf(keys.first));
    }
    if (!item->OriginalURL.isEmpty()) {
        keys.second = table->URL(item->OriginalURL);
        item->OriginalURL = table->TextOf(keys.second);
    }
    for (const TLinkTable::Id id : {keys.first, keys.second}) {
        if (id == TLinkTable::None)
            continue;
        const TLinkTable::Id cls = table->CaseClassOf(id);
        // Both URLs often fall into one class; the item is entered there once.
        if (!m_byClass.contains(cls, item))
            m_byClass.insert(cls, item);
    }
    m_keys.insert(item, keys);
}

void TLinkCheckManager::itemURLChanged(TXMLUrlItem *item)
{
    // An index out of step with the list is built anew by the next look-up.
    if (m_indexTable == m_items->LinkTable() && m_seq.size() == m_items->Count() && isLive(item))
        indexKeys(item);
}

void TLinkCheckManager::ensureIndex()
{
    // The list may have been changed from outside (loaded, edited).
    if (m_seq.size() != m_items->Count() || m_indexTable != m_items->LinkTable())
        rebuildIndex();
}

int TLinkCheckManager::IndexOfURL(const QString &URL)
{
    TXMLUrlItem *item = FindItemByURL(URL.trimmed());
    return item ? m_items->IndexOf(item) : -1;
}

// Several items can share a class, for instance addresses that differ only in case. The lowest
// sequence number wins, so the answer is the earliest item and does not depend on the order within
// the hash.
TXMLUrlItem *TLinkCheckManager::findByCaseClass(TLinkTable::Id caseClass) const
{
    TXMLUrlItem *first = nullptr;
    qint64 firstSeq = 0;
    for (auto it = m_byClass.constFind(caseClass); it != m_byClass.cend() && it.key() == caseClass; ++it) {
        const qint64 seq = m_seq.value(it.value());
        if (!first || seq < firstSeq) {
            first = it.value();
            firstSeq = seq;
        }
    }
    return first;
}

TXMLUrlItem *TLinkCheckManager::FindItemByURL(const QString &URL)
{
    ensureIndex();
    const TLinkTable::Id cls = m_items->LinkTable()->FindCaseClass(URL);
    return cls == TLinkTable::None ? nullptr : findByCaseClass(cls);
}

TXMLUrlItem *TLinkCheckManager::findByURLId(TLinkTable::Id url)
{
    TLinkTable *table = m_items->LinkTable();
    const QString &text = table->TextOf(url);
    // Look-ups take the URL trimmed; a link's own text rarely needs it.
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        return FindItemByURL(text.trimmed());
    ensureIndex();
    return findByCaseClass(table->CaseClassOf(url));
}

TXMLUrlItem *TLinkCheckManager::appendItem(const QString &URL)
{
    // Must come before Add: afterwards the list is one longer than m_seq, which would look like a
    // change from outside and rebuild everything. Until m_seq gets the item, itemURLChanged
    // ignores it for the same reason.
    ensureIndex();
    TXMLUrlItem *item = m_items->Add();
    item->SetLoc(URL);
    item->OriginalURL = URL;
    m_seq.insert(item, m_nextSeq++);
    indexKeys(item);
    return item;
}

// Drops the manager's pointers to the item except those in the statistics lists, which removeItem
// clears. It must run before the item is deleted.
void TLinkCheckManager::forgetItem(TXMLUrlItem *item)
{
    m_active.remove(item);
    // The classes come from the stored keys and not from the item's URLs, which may have changed
    // since they were filed.
    const auto old = m_keys.value(item, {TLinkTable::None, TLinkTable::None});
    for (const TLinkTable::Id id : {old.first, old.second})
        if (id != TLinkTable::None)
            m_byClass.remove(m_items->LinkTable()->CaseClassOf(id), item);
    m_seq.remove(item);
    m_keys.remove(item);
    m_pages.remove(item);
    if (RootItem == item)
        RootItem = nullptr;
}

// ------------------------------------------------------------------ items

TXMLUrlItem *TLinkCheckManager::NewNode(const QString &URL, void *Node)
{
    // pageDone calls createItem directly instead, because it has to set status, level and in-link
    // before the item is announced.
    TXMLUrlItem *item = createItem(URL, Node);
    if (isSitePage(URL))
        m_pages.insert(item);
    emit OnItemAdded(item, true);
    return item;
}

TXMLUrlItem *TLinkCheckManager::createItem(const QString &URL, void *Node)
{
    TXMLUrlItem *item = appendItem(URL);
    item->ManagerWindow = m_window;
    item->TreeNode = Node;
    item->Priority = DefPriority;
    item->Changefreq = DefChangeFreq;
    item->LastmodMode = LastmodMode;
    if (LastmodMode == 2)
        item->LastmodCustom = LastmodCustom;
    ReinitItem(item);
    return item;
}

void TLinkCheckManager::ReinitItem(TXMLUrlItem *Item)
{
    // The item may be made pending again (a second verification): the
    // scheduler looks from the start once more.
    m_scanFrom = 0;
    // The item works with the settings handed over here. After a change of the manager's settings,
    // this must run again before the item is started if the change is to reach it.
    Item->ManagerWindow = m_window;
    Item->ReportLinks = ReportLinks;
    Item->CheckExternalLinks = CheckExternalLinks;
    Item->ShowExternalLinks = ShowExternalLinks;
    Item->FoldersToSkip = FolderToSkip;
    Item->SkipLinksText = TextToSkip;
    Item->CompressHTML = AutoCompress;
    Item->ValidHTMLExtensions = m_validExtensions->List();
    Item->DefaultPage = DefaultPageName;
    if (BackLinksChecker)
        Item->BacklinkTarget = m_baseURL;
    Item->BacklinkMode = BackLinksChecker;
    Item->ValidateHTML = HTMLValidator;
    Item->SessionIDNames = SessionID;
    Item->ScanSubdomains = ScanSubDomains;
    Item->SkipNofollow = SkipNoFollow;
}

void TLinkCheckManager::clearStatistics()
{
    ValidLinks.clear();
    BrokenLinks.clear();
    MovedLinks.clear();
    BrokenPages.clear();
    ExternalLinks.clear();
    ExternalDomains.clear();
}

void TLinkCheckManager::removeItem(int index)
{
    TXMLUrlItem *item = m_items->Items(index);
    // Listeners are told while the item still exists; then the pointers to it are dropped, and
    // only then does Delete take it out of the list.
    emit OnItemRemoving(item);
    forgetItem(item);
    for (TLinkList *list : {&ValidLinks, &BrokenLinks, &MovedLinks, &BrokenPages, &ExternalLinks, &ExternalDomains})
        list->removeIf([item](const auto &entry) { return entry.value() == item; });
    m_items->Delete(index);
    // Items behind the gap move up by one. With m_scanFrom at 10 and index 4 the next pass begins
    // at 4, so no pending item is skipped.
    m_scanFrom = std::min(m_scanFrom, index);
}

void TLinkCheckManager::ClearList()
{
    // Makes a statistics count that runs in slices give up, since it keeps a position in the old
    // list.
    ++m_listChanges;
    // Running workers find their item gone at the hand-over and drop the result.
    m_active.clear();
    // These lists hold pointers to the items, so they are emptied first.
    clearStatistics();
    m_items->Clear();
    m_byClass.clear();
    m_seq.clear();
    m_keys.clear();
    // Read after Clear, so the index counts as in step with the emptied list whichever table that
    // now uses.
    m_indexTable = m_items->LinkTable();
    m_queuedClasses.clear();
    m_pages.clear();
    m_pageLinksLeftOut.clear();
    m_pageLeftUnexpanded = false;
    PageLimitReached = false;
    LevelLimitReached = false;
    m_nextSeq = 0;
    m_scanFrom = 0;
    RootItem = nullptr;
    emit OnListCleared();
}

void TLinkCheckManager::DeleteURL(int Index)
{
    if (Index < 0 || Index >= m_items->Count())
        return;
    ++m_listChanges;
    TXMLUrlItem *item = m_items->Items(Index);
    // In-link entries elsewhere must not keep pointing at it.
    for (int i = 0; i < m_items->Count(); ++i) {
        TLinkItems *in = m_items->Items(i)->InLinks();
        // Only the pointer is cleared. The entry keeps its URL, by which the statistics and the
        // link graph look up the linking page.
        for (int k = 0; k < in->Count(); ++k)
            if (in->DataOf(k) == item)
                in->SetDataOf(k, nullptr);
    }
    removeItem(Index);
}

// ------------------------------------------------------------------ crawl

void TLinkCheckManager::Start()
{
    m_completed = 0;
    Stopped = false;
    // Set before CheckPendingTask runs, which then takes the scan as already announced and does
    // not emit OnScanStarted a second time.
    Scanning = true;
    emit OnScanStarted();
    ClearList();
    RootItem = NewNode(m_baseURL, nullptr);
    emit OnUpdateTreeNode(RootItem, nullptr);
    CheckPendingTask();
}

void TLinkCheckManager::Stop()
{
    Scanning = false;
    Stopped = true;
    // Copy first: aborting sends messages whose handlers may change the list.
    QList<TXMLUrlItem *> items;
    for (int i = 0; i < m_items->Count(); ++i)
        items << m_items->Items(i);
    for (TXMLUrlItem *item : items) {
        // When index and list are equally long, an item the index does not know was removed by a
        // handler and must not be touched.
        if (!isLive(item) && m_seq.size() == m_items->Count())
            continue;
        // One item that throws must not keep the rest from being stopped.
        try {
            if (item->Status == tsPending)
                item->Abort();
            else if (item->Status == tsActive)
                item->Stop();
        } catch (...) {
        }
    }
    emit OnScanCompleted();
}

// Makes one pass over the list, starts what the limit allows and sets Scanning by what it saw. It
// does not wait for the workers: their end messages call it again.
void TLinkCheckManager::CheckPendingTask()
{
    if (m_items->Count() == 0) {
        Scanning = false;
        // An emptied list ends the scan without OnScanCompleted.
        return;
    }
    // A worker's late end message after the crawl finished must not announce
    // a new scan and its end again: the start is told only when something is
    // left to do, the end only when a scan was running.
    const bool wasScanning = Scanning;
    bool announced = wasScanning;
    bool working = false;
    // m_scanFrom may already have moved past running items. m_active keeps them in the count;
    // without it the scan would be reported as finished while they still run.
    if (!Stopped) {
        // Items started by this manager and not yet reported back.
        for (auto it = m_active.begin(); it != m_active.end();) {
            if ((*it)->Status == tsActive) {
                working = true;
                ++it;
            } else {
                it = m_active.erase(it);
            }
        }
        // The list may have become shorter since the last pass.
        m_scanFrom = std::min(m_scanFrom, m_items->Count());
        // m_scanFrom advances only up to the first pending item. With the states completed,
        // active, pending, completed it goes from 0 to 2, and the next pass leaves out the first
        // two.
        bool seenPending = false;
        for (int i = m_scanFrom; i < m_items->Count() && !Stopped; ++i) {
            TXMLUrlItem *item = m_items->Items(i);
            if (item->Status == tsActive) {
                working = true;
                m_active.insert(item);
                if (!seenPending)
                    m_scanFrom = i + 1;
                continue;
            }
            if (item->Status != tsPending) {
                if (!seenPending)
                    m_scanFrom = i + 1;
                continue;
            }
            working = true;
            if (!seenPending)
                m_scanFrom = i;
            seenPending = true;
            if (!announced) {
                announced = true;
                emit OnScanStarted();
            }
            // Tested after working was set, so a pass that can start nothing still keeps the scan
            // alive. The rest waits for the next end message.
            if (LinkCheckThreadsCount.load() >= MaxThreadsCount)
                break;
            // Pending items count as work during a pause as well, so pausing does not end the
            // scan.
            if (m_paused)
                continue;
            try {
                item->Start();
                m_active.insert(item);
            } catch (...) {
                // A page that cannot start is left failed; the crawl goes on.
                if (item->Status == tsActive)
                    item->Status = tsFailed;
            }
        }
    }
    // Reached without an announcement when the pass found running items but no pending one, such
    // as an item started from elsewhere.
    if (!announced && working && !Stopped) {
        announced = true;
        emit OnScanStarted();
    }
    Scanning = !Stopped && working;
    if (announced && !Scanning && !Stopped) {
        // Runs before the signal, so that its handlers read the final limit flags.
        settleLimits();
        emit OnScanCompleted();
    }
}

void TLinkCheckManager::RescanItem(TXMLUrlItem *Item)
{
    if (!Item || !isLive(Item))
        return;
    // Cleared first, because handleEvent passes on no result while Stopped is set.
    Stopped = false;
    Scanning = true;
    ReinitItem(Item);
    try {
        Item->Start();
        m_active.insert(Item);
    } catch (...) {
        return;
    }
    // The item may be deleted during the wait; the guarded pointer then becomes null, which ends
    // the wait too.
    const QPointer<TXMLUrlItem> item = Item;
    vx::waitUntil([&] { return !item || item->Status != tsActive || Stopped || QCoreApplication::closingDown(); }, -1);
}

void TLinkCheckManager::handleEvent(const TLinkCheckEvent &e)
{
    // An exception from a listener ends here and does not reach the code that delivers the
    // message.
    try {
        TXMLUrlItem *item = e.Item;
        // Messages posted for an item that was freed meanwhile are dropped.
        if (item && !isLive(item)) {
            // The item may be missing only because the index is out of step, so it is rebuilt if
            // need be and asked once more.
            ensureIndex();
            if (!isLive(item))
                item = nullptr;
        }
        switch (e.Message) {
        case WM_LINKCHECK_DONE:
            if (item) {
                m_active.remove(item);
                // The worker may have followed a redirect; pageDone's search for duplicates needs
                // the item filed under its new address.
                indexKeys(item);
                const QString loc = item->Loc;
                void *node = item->TreeNode;
                // This can delete the item as a duplicate, which is why isLive is asked before the
                // item is reported.
                pageDone(item);
                if (!Stopped && isLive(item)) {
                    emit OnUpdateTreeNode(item, node);
                    emit OnURLProcessed(loc);
                }
            }
            break;
        case WM_LINKCHECK_FAILED:
        case WM_LINKCHECK_ABORTED:
            if (item) {
                // A failed or aborted page does not go through pageDone, so none of its links is
                // queued.
                m_active.remove(item);
                indexKeys(item);
                if (!Stopped) {
                    emit OnUpdateTreeNode(item, item->TreeNode);
                    emit OnURLProcessed(item->Loc);
                }
            }
            break;
        case WM_LINKCHECK_TERMINATED:
            // Needs no item: the end of a worker makes room for another even when its page has
            // left the list.
            if (!Stopped)
                CheckPendingTask();
            break;
        case WM_LINKCHECK_STARTED:
            if (item)
                emit OnUpdateTreeNode(item, item->TreeNode);
            break;
        }
    } catch (...) {
    }
    if (Stopped)
        Scanning = false;
}

// Notes on target that page from links to it, with one entry per case class of the linking page. A
// repeated link updates the entry's references and item instead of adding a second one.
void TLinkCheckManager::addInLink(TXMLUrlItem *target, TXMLUrlItem *from, TLinkTable::Id fromURL,
                                  TLinkTable::Id fromClass, bool fresh, const TLinkItems *out, int link)
{
    TLinkItems *in = target->InLinks();
    // Ids of one table mean nothing in another, so this branch compares and adds by text.
    if (in->Table() != out->Table()) { // an item not of this crawl's list
        const int entry = in->IndexOfURL(from->Loc);
        in->SetDataOf(entry < 0 ? in->AddLink(from->Loc, false, out->RefsOf(link)) : entry, from);
        if (entry >= 0)
            in->SetRefsOf(entry, out->RefsOf(link));
        return;
    }
    int entry;
    if (fresh && in->DistinctByCaller()) {
        // No page of from's class had its links queued before this one, and
        // every entry here came through this loop: only a link of this same
        // page, the last entry, can have from's URL.
        const int last = in->Count() - 1;
        entry = last >= 0 && in->Table()->CaseClassOf(in->URLIdOf(last)) == fromClass ? last : -1;
    } else {
        entry = in->IndexOfCaseClass(fromClass);
    }
    if (entry < 0) {
        // The search above has just shown that this class has no entry, which is what allows
        // appending without another check.
        in->AppendDistinctLink(fromURL, false, out->RefListOf(link), from);
        return;
    }
    in->SetRefListOf(entry, out->RefListOf(link));
    in->SetDataOf(entry, from);
}

bool TLinkCheckManager::IsInternalURL(const QString &URL) const
{
    return m_site.Contains(URL, ScanSubDomains);
}

bool TLinkCheckManager::isSitePage(const QString &URL) const
{
    return IsValidHTMLExtension(URL) && IsInternalURL(URL);
}

void TLinkCheckManager::settleLimits()
{
    // A page link left out counts only while no other link brought it in.
    PageLimitReached = m_pageLeftUnexpanded;
    for (auto it = m_pageLinksLeftOut.cbegin(); !PageLimitReached && it != m_pageLinksLeftOut.cend(); ++it)
        PageLimitReached = !findByURLId(*it);
    LevelLimitReached = false;
    if (BackLinksChecker)
        return;
    // pageDone queues links only below MaxScanLevel. With a limit of 3, pages at level 3 were
    // fetched but not followed, so one site page linked from there and missing in the list sets
    // the flag.
    for (int i = 0; i < m_items->Count() && !LevelLimitReached; ++i) {
        TXMLUrlItem *item = m_items->Items(i);
        if (item->Level < MaxScanLevel || !item->IsLinkInternal)
            continue;
        const TLinkItems *out = item->OutLinks();
        for (int k = 0; k < out->Count() && !LevelLimitReached; ++k) {
            const QString url = out->URLOf(k);
            LevelLimitReached = isSitePage(url) && !findByURLId(out->URLIdOf(k));
        }
    }
}

void TLinkCheckManager::pageDone(TXMLUrlItem *P)
{
    // A page that redirected to a URL another item already has is dropped.
    if (P->WasRedirected) {
        const TLinkTable::Id cls = m_items->LinkTable()->FindCaseClass(P->Loc);
        for (auto it = m_byClass.constFind(cls); cls != TLinkTable::None && it != m_byClass.cend() && it.key() == cls;
             ++it) {
            // The class only narrows the search; the texts must match exactly, so addresses that
            // differ in case remain separate items.
            if (it.value() != P && it.value()->Loc == P->Loc) {
                // Deletes P and changes the hash being walked, so neither P nor the iterator may
                // be used afterwards.
                removeItem(m_items->IndexOf(P));
                ++m_completed;
                return;
            }
        }
    }
    // Judged by the address after redirects: a site page that led to another host counts as
    // external, and outside backlink mode its links are not queued.
    P->IsLinkInternal = IsInternalURL(P->Loc);
    if (!Stopped && P->Level < MaxScanLevel) {
        TLinkTable *table = m_items->LinkTable();
        const TLinkTable::Id fromURL = table->URL(P->Loc);
        const TLinkTable::Id fromClass = table->CaseClassOf(fromURL);
        // Read before the loop, while the class is not yet entered for this page. It is false when
        // the page is verified again.
        const bool fresh = !m_queuedClasses.contains(fromClass);
        TLinkItems *out = P->OutLinks();
        // A page of the site whose address did not tell (a file type not
        // known as HTML) takes a place among the pages once it shows links;
        // without one, none of its links is queued.
        bool placed = !P->IsLinkInternal || BackLinksChecker || out->Count() == 0 || m_pages.contains(P);
        if (!placed && m_pages.size() < MaxPagesCount) {
            m_pages.insert(P);
            placed = true;
        }
        // Once set it stays until the list is cleared; settleLimits then reports the page limit as
        // reached.
        m_pageLeftUnexpanded = m_pageLeftUnexpanded || !placed;
        for (int i = 0; i < out->Count(); ++i) {
            const TLinkTable::Id urlId = out->URLIdOf(i);
            // Asked before any limit applies, so a listed page still gets its in-links when no new
            // page may be added. A second link to the same URL finds the item the first one made.
            if (TXMLUrlItem *known = findByURLId(urlId)) {
                addInLink(known, P, fromURL, fromClass, fresh, out, i);
                continue;
            }
            const QString url = out->URLOf(i);
            TXMLUrlItem *item = nullptr;
            // In the load-time view a row also depends on depth. With MaxScanLevel 3, an HTML link
            // on a level 1 page gets a row and one on a level 2 page does not.
            bool showRow = true;
            // Backlink mode applies neither the site test nor the page limit; of the limits only
            // MaxScanLevel bounds it.
            if (BackLinksChecker) {
                if (!out->IsLinkEmbeddedOf(i) || !IsValidHTMLExtension(url))
                    continue;
                item = createItem(url, nullptr);
                item->Status = tsPending;
            } else {
                if (!P->IsLinkInternal || !placed)
                    continue;
                const bool htmlName = IsValidHTMLExtension(url);
                if (HTMLPagesOnly && !htmlName)
                    continue;
                // Only the site's pages count against the limit: every link of
                // a page that was crawled is checked, outside links included.
                const bool internal = IsInternalURL(url);
                const bool page = internal && htmlName;
                if (page && m_pages.size() >= MaxPagesCount) {
                    // Kept by id, so that settleLimits can ask at the end whether the page came in
                    // after all.
                    m_pageLinksLeftOut.insert(urlId);
                    continue;
                }
                item = createItem(url, nullptr);
                if (page)
                    m_pages.insert(item);
                // The load-time view lists pages; embedded files hang below them.
                showRow = !LoadTimeChecker || (htmlName && P->Level < MaxScanLevel - 1);
                // An outside link that is not to be checked gets its final status at once, and
                // CheckPendingTask passes over it.
                if (CheckExternalLinks || internal || (LoadTimeChecker && out->IsLinkEmbeddedOf(i)))
                    item->Status = tsPending;
                else
                    item->Status = tsSkipExternal;
            }
            // Level, status and in-link are in place before OnItemAdded, so its handlers see a
            // complete item.
            item->Level = P->Level + 1;
            addInLink(item, P, fromURL, fromClass, fresh, out, i);
            emit OnItemAdded(item, showRow);
        }
        // Entered only after the loop: during it the page must still count as the first of its
        // class, as fresh told addInLink.
        m_queuedClasses.insert(fromClass);
    }
    ++m_completed;
}

bool TLinkCheckManager::IsValidHTMLExtension(const QString &URL) const
{
    // The URL read as a path: every "/" separates folders.
    QString name = URL;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString ext = dot >= 0 ? name.mid(dot) : QString();
    if (const qsizetype q = ext.indexOf(QLatin1Char('?')); q >= 0)
        ext.truncate(q);
    ext = ext.trimmed();
    // A name without a dot, such as a folder's address, counts as a page.
    if (ext.isEmpty())
        return true;
    // Compared as a prefix, so ".asp" also accepts ".aspx". For "/a/page.php?id=1" the extension
    // tested is ".php".
    for (const QString &valid : m_validExtensions->List())
        if (!valid.isEmpty() && ext.startsWith(valid))
            return true;
    return false;
}

int TLinkCheckManager::AnalyzedURLs() const
{
    int n = 0;
    for (int i = 0; i < m_items->Count(); ++i) {
        const TThreadStatus s = m_items->Items(i)->Status;
        // Adds 1 or 0 per item; pending, active and aborted items are left out.
        n += s == tsCompleted || s == tsFailed || s == tsSkipExternal || s == tsSkipNOINDEX;
    }
    return n;
}

// Gives 0 for an empty list; 3 of 8 items give 37, as the fraction is cut off.
int TLinkCheckManager::Progress() const
{
    // Dropped duplicates count as processed but leave the list: never above 100.
    return m_items->Count() ? std::min(100, m_completed * 100 / m_items->Count()) : 0;
}

// ------------------------------------------------------------------ statistics

struct TLinkCheckManager::StatsRun
{
    quint64 id = 0;
    int next = 0; // the next item to count
    // Per URL of the table, decided once however many pages link to it: -1
    // not yet seen, 0 on the site's host, 1 on another host, 2 another host
    // whose domain is already listed.
    std::vector<qint8> outside;
};

std::shared_ptr<TLinkCheckManager::StatsRun> TLinkCheckManager::beginStatistics()
{
    ensureIndex();
    TotalLinks = std::max(1, m_items->Count());
    clearStatistics();
    LinksCount = 0;
    ExternalLinksCount = 0;
    auto run = std::make_shared<StatsRun>();
    run->id = ++m_statsRunId; // a run still in slices stops adding
    return run;
}

// Counts from run.next on and returns false once the budget is used up, with run.next at the first
// uncounted item, so another call continues there. The time is checked between items only, and a
// budget of 0 means no limit.
bool TLinkCheckManager::countStatistics(StatsRun &run, qint64 budgetNs)
{
    // The first item given for a line is kept; one search per line.
    const auto add = [](TLinkList &list, const QString &line, TXMLUrlItem *item) {
        const auto at = list.lowerBound(line);
        if (at == list.end() || at.key() != line)
            list.insert(at, line, item);
    };
    TLinkTable *table = m_items->LinkTable();
    std::vector<qint8> &outside = run.outside;
    QElapsedTimer clock;
    clock.start();
    for (; run.next < m_items->Count(); ++run.next) {
        if (budgetNs > 0 && clock.nsecsElapsed() > budgetNs)
            return false;
        TXMLUrlItem *item = m_items->Items(run.next);
        TLinkItems *out = item->OutLinks();
        LinksCount += out->Count();
        const bool shared = out->Table() == table;
        for (int k = 0; k < out->Count(); ++k) {
            // An id from another table would point at the wrong place in outside, so such a URL is
            // entered in the crawl's table first.
            const TLinkTable::Id id = shared ? out->URLIdOf(k) : table->URL(out->URLOf(k));
            // The table can grow during the count. Resizing to its full text count at once avoids
            // one resize per new id.
            if (outside.size() <= id)
                outside.resize(std::max<std::size_t>(id + 1, std::size_t(table->TextCount())), -1);
            qint8 &where = outside[id];
            if (where < 0)
                where = !SameHost(table->TextOf(id), m_baseURL);
            if (where == 0)
                continue;
            ++ExternalLinksCount;
            // Three links to the same outside address add 3 to ExternalLinksCount but name its
            // host once; the 2 set here spares the later ones the search.
            if (where == 1) {
                add(ExternalDomains, ExtractHostName(table->TextOf(id)), item);
                where = 2;
            }
        }
        const TThreadStatus status = item->Status;
        if (status == tsSkipExternal) {
            add(ExternalLinks, item->Loc, item);
            continue;
        }
        // Pages never fetched (queued, running, stopped) are neither valid nor broken.
        if (status == tsPending || status == tsActive || status == tsAborted)
            continue;
        // Of the items that did not fail, 204 is valid, 301 moved and 404 broken; a code of 0
        // counts as valid. A failed item is broken whatever its code.
        const int code = int(item->StatusCode);
        if (status != tsFailed && ((code >= 200 && code <= 299) || code == 0)) {
            add(ValidLinks, item->Loc, item);
        } else if (status != tsFailed && code >= 300 && code <= 399) {
            add(MovedLinks, item->Loc, item);
        } else {
            add(BrokenLinks, item->Loc, item);
            TLinkItems *in = item->InLinks();
            const bool sharedIn = in->Table() == table;
            for (int k = 0; k < in->Count(); ++k) {
                const QString url = in->URLOf(k);
                // The line is the page that contains the broken link. Its item is null when that
                // page is not in the list.
                add(BrokenPages, url, sharedIn ? findByURLId(in->URLIdOf(k)) : FindItemByURL(url));
            }
        }
    }
    return true;
}

void TLinkCheckManager::PrepareStatistics()
{
    // The new run id makes a count still running in slices give up; without a budget this one is
    // complete on return.
    const auto run = beginStatistics();
    countStatistics(*run, 0);
}

void TLinkCheckManager::PrepareStatisticsLater(QObject *AContext, std::function<void()> ADone)
{
    // The old figures are cleared here at once, so until ADone is called the lists are empty or
    // partly filled.
    const auto run = beginStatistics();
    const quint64 listAt = m_listChanges;
    QPointer<QObject> context(AContext);
    // Slices of a few milliseconds: the window stays responsive on any size
    // of crawl. A change of the list or a newer count drops this one.
    auto slice = std::make_shared<std::function<void()>>();
    *slice = [this, run, listAt, context, ADone, weak = std::weak_ptr<std::function<void()>>(slice)] {
        // A dropped run ends without calling ADone. Scanning is tested as well because pageDone
        // removes items without raising m_listChanges.
        if (run->id != m_statsRunId || listAt != m_listChanges || Scanning || !context)
            return;
        if (!countStatistics(*run, 15'000'000)) {
            // The function holds only a weak pointer to itself, since a strong one would keep it
            // alive for good. Between slices the waiting timer owns it.
            if (auto again = weak.lock())
                QTimer::singleShot(0, this, [again] { (*again)(); });
            return;
        }
        if (ADone)
            ADone();
    };
    // Even the first slice waits for the event loop, so ADone is not called before this method has
    // returned.
    QTimer::singleShot(0, this, [slice] { (*slice)(); });
}

// ------------------------------------------------------------------ PageRank

TPageRankGraph TLinkCheckManager::BuildLinkGraph()
{
    ensureIndex();
    TPageRankGraph g;
    g.InStart.reserve(std::size_t(m_items->Count()) + 1);
    g.OutShare.reserve(std::size_t(m_items->Count()));
    // Gives an item's position directly; searching the list for each in-link would grow with the
    // square of the list.
    QHash<TXMLUrlItem *, std::uint32_t> position;
    for (int i = 0; i < m_items->Count(); ++i)
        position.insert(m_items->Items(i), std::uint32_t(i));
    std::vector<std::uint32_t> from;
    for (int i = 0; i < m_items->Count(); ++i) {
        TXMLUrlItem *x = m_items->Items(i);
        from.clear();
        TLinkItems *in = x->InLinks();
        const bool shared = in->Table() == m_items->LinkTable();
        // In-links from pages that are not in the list are left out of the graph.
        for (int k = 0; k < in->Count(); ++k)
            if (TXMLUrlItem *y = shared ? findByURLId(in->URLIdOf(k)) : FindItemByURL(in->URLOf(k).trimmed()))
                from.push_back(position.value(y));
        // Pages are added in list order, so page i of the graph is item i. The first argument
        // counts all links of the page, including those whose target is not listed.
        g.AddPage(x->OutLinks()->Count(), from);
    }
    return g;
}

void TLinkCheckManager::CalculatePageRanks(double ADamping)
{
    if (m_items->Count() == 0)
        return;
    const TPageRankGraph graph = BuildLinkGraph();
    // Item i's present rank goes in and its new one comes back at the same index, which holds only
    // while the list stays unchanged after BuildLinkGraph.
    std::vector<double> ranks(std::size_t(m_items->Count()));
    for (int i = 0; i < m_items->Count(); ++i)
        ranks[std::size_t(i)] = m_items->Items(i)->PageRank;
    ::CalculatePageRanks(graph, ranks, ADamping);
    for (int i = 0; i < m_items->Count(); ++i)
        m_items->Items(i)->PageRank = ranks[std::size_t(i)];
}
