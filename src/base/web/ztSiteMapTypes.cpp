/*
 * Implements the life of a crawled page's record: its URL, its worker thread, its links and its
 * cached text. Start takes a worker from a factory registered beforehand and tells the manager's
 * window through events, while Stop and Abort mark the record aborted without waiting for the
 * worker. A changed URL is announced through the owning collection. That collection also gives its
 * items one shared link table. The factory is process-wide state behind a mutex, and the thread
 * count is atomic.
 */
#include "web/ztSiteMapTypes.h"

#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "web/ThisAndThat.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>

#include <algorithm>
#include <array>

std::atomic<int> LinkCheckThreadsCount{0};

namespace {
QMutex g_factoryMutex;
TLinkCheckThreadFactory g_threadFactory;

// The position is the enum value, so the order must follow TChangeFrequency. The empty last entry
// lets an empty name match instead of falling back to cfAlways.
const std::array<const char *, 8> kChangeFrequencyNames = {
    "always", "hourly", "daily", "weekly", "monthly", "yearly", "never", ""};
} // namespace

QEvent::Type TLinkCheckEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void SetLinkCheckThreadFactory(TLinkCheckThreadFactory factory)
{
    QMutexLocker lock(&g_factoryMutex);
    g_threadFactory = std::move(factory);
}

QString ChangeFrequencyName(TChangeFrequency value)
{
    // A negative value turns into a huge unsigned index, so the one upper-bound test rejects it
    // too.
    const auto i = std::size_t(value);
    return i < kChangeFrequencyNames.size() ? QString::fromLatin1(kChangeFrequencyNames[i])
                                            : QString();
}

TChangeFrequency ChangeFrequencyOf(const QString &name)
{
    for (std::size_t i = 0; i < kChangeFrequencyNames.size(); ++i)
        if (name.compare(QLatin1String(kChangeFrequencyNames[i]), Qt::CaseInsensitive) == 0)
            return TChangeFrequency(i);
    return cfAlways;
}

TXMLUrlItem::TXMLUrlItem(QObject *parent) : TCollectionItem(parent), AddedOn(vx::Today()) {}

TXMLUrlItem::~TXMLUrlItem()
{
    try {
        delete m_extraData;
    } catch (...) {
    }
    m_extraData = nullptr;
}

void TXMLUrlItem::SetLoc(const QString &AURL)
{
    const bool changed = m_loc != AURL;
    m_loc = AURL; // an equal text too: the caller's copy may be a shared one
    if (changed)
        urlChanged();
}

void TXMLUrlItem::Assign(const TPersistent *source)
{
    // The Loc property is bound straight to m_loc, so a copy made through properties bypasses
    // SetLoc; comparing before and after catches the change.
    const QString before = m_loc;
    TCollectionItem::Assign(source);
    if (m_loc != before)
        urlChanged();
}

void TXMLUrlItem::urlChanged()
{
    if (auto *list = qobject_cast<TXMLUrlItems *>(Collection()))
        emit list->ItemURLChanged(this);
}

void TXMLUrlItem::SetExtraData(QObject *data)
{
    // Without this test, setting the same object again would delete it and keep a dangling
    // pointer.
    if (data == m_extraData)
        return;
    delete m_extraData;
    m_extraData = data;
}

void TXMLUrlItem::Start()
{
    // Works on a copy, so the lock is not held while the factory runs.
    TLinkCheckThreadFactory factory;
    {
        QMutexLocker lock(&g_factoryMutex);
        factory = g_threadFactory;
    }
    if (!factory)
        throw vx::Error(QStringLiteral("No crawler worker is available."));
    Status = tsActive;
    if (ManagerWindow)
        QCoreApplication::postEvent(ManagerWindow,
                                    new TLinkCheckEvent(WM_LINKCHECK_STARTED, this, TreeNode));
    ++LinkCheckThreadsCount;
    QThread *thread = factory(this);
    if (!thread) {
        --LinkCheckThreadsCount;
        Status = tsFailed;
        throw vx::Error(QStringLiteral("The crawler worker could not be created."));
    }
    // Stored before the start, because a worker that deletes itself could already be gone
    // afterwards.
    Thread = thread;
    thread->start(QThread::LowPriority);
}

void TXMLUrlItem::Stop()
{
    Status = tsAborted;
    if (Thread)
        Thread->requestInterruption();
}

void TXMLUrlItem::Abort()
{
    Status = tsAborted;
    if (!ManagerWindow)
        return;
    // sendEvent leaves ownership with the caller, so a local event will do; postEvent takes
    // ownership and needs one from the heap.
    TLinkCheckEvent event(WM_LINKCHECK_ABORTED, this, TreeNode);
    // The manager stops its items on its own (GUI) thread, where the send is direct.
    if (ManagerWindow->thread() == QThread::currentThread())
        QCoreApplication::sendEvent(ManagerWindow, &event);
    else
        QCoreApplication::postEvent(ManagerWindow,
                                    new TLinkCheckEvent(WM_LINKCHECK_ABORTED, this, TreeNode));
}

void TXMLUrlItem::SetLinkTable(const std::shared_ptr<TLinkTable> &table)
{
    m_inLinks->SetTable(table);
    m_outLinks->SetTable(table);
}

void TXMLUrlItem::SetHREFLangs(const QStringList &lines)
{
    // Empty input creates no list but still empties an existing one.
    if (!lines.isEmpty() || m_hrefLangs)
        HREFLangs()->SetText(lines.join(QLatin1Char('\n')));
}

void TXMLUrlItems::Clear()
{
    TCollection::Clear();
    // Items added from now on get the fresh table through ItemAdded.
    m_table = std::make_shared<TLinkTable>();
}

void TXMLUrlItems::ItemAdded(TCollectionItem *item)
{
    static_cast<TXMLUrlItem *>(item)->SetLinkTable(m_table);
}

void TXMLUrlItem::Clear()
{
    if (m_childLinks)
        m_childLinks->Clear();
    if (m_referencedFrom)
        m_referencedFrom->Clear();
    m_inLinks->Clear();
    m_outLinks->Clear();
    ValidHTMLExtensions.clear();
}

double TXMLUrlItem::AutoPriority() const
{
    const double level = double(Level) + 1;
    // Level 0 gives 0.9, level 1 gives 0.6 and level 2 gives 0.1; level 3 would give -0.6 and is
    // raised to 0.1.
    return std::max(0.1, 1 - 0.1 * level * level);
}

int TXMLUrlItem::GetLinksCount() const
{
    return LinksCount != 0 ? LinksCount : m_outLinks->TotalLinks();
}

QString TXMLUrlItem::DecodedContent() const
{
    QString text;
    ReadCachedPage(CachedFile, text);
    return text;
}

bool ReadCachedPage(const QString &FileName, QString &Text)
{
    Text.clear();
    QFile f(FileName);
    if (FileName.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // Markup stays markup: its references are resolved in the texts taken
    // from it, and a "%" in a page is no escape.
    Text = IsUTF8Text(bytes.left(1024)) ? QString::fromUtf8(bytes) : vx::fromSystemCodePage(bytes);
    return true;
}
