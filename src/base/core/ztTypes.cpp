#include "core/ztTypes.h"

#include <algorithm>

const std::array<TTagAttrib, 13> LinkTagAttribs = {{
    {QStringLiteral("A"), QStringLiteral("HREF")},
    {QStringLiteral("APPLET"), QStringLiteral("CODE")},
    {QStringLiteral("AREA"), QStringLiteral("HREF")},
    {QStringLiteral("BODY"), QStringLiteral("BACKGROUND")},
    {QStringLiteral("FRAME"), QStringLiteral("SRC")},
    {QStringLiteral("IFRAME"), QStringLiteral("SRC")},
    {QStringLiteral("INPUT"), QStringLiteral("SRC")},
    {QStringLiteral("LINK"), QStringLiteral("HREF")},
    {QStringLiteral("TABLE"), QStringLiteral("BACKGROUND")},
    {QStringLiteral("TD"), QStringLiteral("BACKGROUND")},
    {QStringLiteral("TH"), QStringLiteral("BACKGROUND")},
    {QStringLiteral("IMG"), QStringLiteral("SRC")},
    {QStringLiteral("SCRIPT"), QStringLiteral("SRC")},
}};

namespace {

// Small collections are scanned; larger ones get a hash index.
constexpr int kIndexFrom = 16;

// Equal for any two URLs that compare equal ignoring case: other letters
// count by the ASCII letter they fold to, if any.
size_t caseFreeHash(QStringView s)
{
    size_t h = 0;
    for (const QChar c : s) {
        char16_t u = c.unicode();
        if (u >= 0x80) {
            u = c.toCaseFolded().unicode();
            if (u >= 0x80)
                u = 0;
        }
        h = h * 31 + ((u >= u'A' && u <= u'Z') ? u + 32 : u);
    }
    return h;
}

void appendRefs(TLinkRefs *to, const QList<TLinkRefRec> &refs)
{
    for (const TLinkRefRec &ref : refs) {
        TLinkRef *o = to->Add();
        o->Tag = ref.Tag;
        o->Ancor = ref.Ancor;
        o->Attr = ref.Attr;
    }
}

// rel="nofollow" or anything else containing that word, in any case.
bool isNofollow(const QString &attr)
{
    return attr.contains(QLatin1String("NOFOLLOW"), Qt::CaseInsensitive);
}

} // namespace

bool TLinkRef::IsNofollow() const
{
    return isNofollow(Attr);
}

bool TLinkItem::IsNofollow() const
{
    for (int i = 0; i < m_linkRefs->Count(); ++i)
        if (m_linkRefs->Items(i)->IsNofollow())
            return true;
    return false;
}


bool TLinkRefRec::IsNofollow() const
{
    return isNofollow(Attr);
}

int TLinkItems::Count() const
{
    return m_objects ? TCollection::Count() : int(m_recs.size());
}

void TLinkItems::Clear()
{
    m_recs.clear();
    m_byURL.clear();
    m_indexed = false;
    TCollection::Clear();
    m_objects = false;
}

void TLinkItems::EnsureItems() const
{
    if (m_objects)
        return;
    m_objects = true;
    m_byURL.clear();
    m_indexed = false;
    std::vector<Rec> recs = std::exchange(m_recs, {});
    auto *self = const_cast<TLinkItems *>(this);
    for (const Rec &r : recs) {
        TLinkItem *item = self->Add();
        item->URL = r.URL;
        item->IsLinkEmbedded = r.Embedded;
        item->Data = r.Data;
        appendRefs(item->LinkRefs(), r.Refs);
    }
}

void TLinkItems::ForEachStoredItem(const std::function<void(const TCollectionItem *)> &fn) const
{
    if (m_objects) {
        TCollection::ForEachStoredItem(fn);
        return;
    }
    TLinkItem scratch;
    for (const Rec &r : m_recs) {
        scratch.URL = r.URL;
        scratch.IsLinkEmbedded = r.Embedded;
        scratch.LinkRefs()->Clear();
        appendRefs(scratch.LinkRefs(), r.Refs);
        fn(&scratch);
    }
}

void TLinkItems::Assign(const TPersistent *source)
{
    auto other = qobject_cast<const TLinkItems *>(source);
    if (!other || other->m_objects || other == this) {
        TCollection::Assign(source);
        return;
    }
    Clear();
    m_recs = other->m_recs;
    for (Rec &r : m_recs)
        r.Data = nullptr; // Data belongs to the owner and is never copied
}

void TLinkItems::indexURL(int i) const
{
    m_byURL.insert(caseFreeHash(m_recs[std::size_t(i)].URL), i);
}

int TLinkItems::IndexOfURL(const QString &aURL) const
{
    const int n = Count();
    if (m_objects || n < kIndexFrom) {
        for (int i = 0; i < n; ++i)
            if (URLOf(i).compare(aURL, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    if (!m_indexed) {
        m_byURL.clear();
        m_byURL.reserve(n);
        for (int i = 0; i < n; ++i)
            indexURL(i);
        m_indexed = true;
    }
    int first = -1;
    for (auto it = m_byURL.constFind(caseFreeHash(aURL)); it != m_byURL.cend() && it.key() == caseFreeHash(aURL); ++it)
        if ((first < 0 || *it < first) && m_recs[std::size_t(*it)].URL.compare(aURL, Qt::CaseInsensitive) == 0)
            first = *it;
    return first;
}

int TLinkItems::AddLink(const QString &aURL, bool embedded, QList<TLinkRefRec> refs)
{
    if (m_objects) {
        TLinkItem *item = Add();
        item->URL = aURL;
        item->IsLinkEmbedded = embedded;
        appendRefs(item->LinkRefs(), refs);
        return Count() - 1;
    }
    m_recs.push_back(Rec{aURL, embedded, nullptr, std::move(refs)});
    const int i = int(m_recs.size()) - 1;
    if (m_indexed)
        indexURL(i);
    return i;
}

QString TLinkItems::URLOf(int i) const
{
    return m_objects ? Items(i)->URL : m_recs.at(std::size_t(i)).URL;
}

void TLinkItems::SetURLOf(int i, const QString &aURL)
{
    if (m_objects) {
        Items(i)->URL = aURL;
        return;
    }
    QString &url = m_recs.at(std::size_t(i)).URL;
    if (m_indexed) {
        m_byURL.remove(caseFreeHash(url), i);
        m_byURL.insert(caseFreeHash(aURL), i);
    }
    url = aURL;
}

bool TLinkItems::IsLinkEmbeddedOf(int i) const
{
    return m_objects ? Items(i)->IsLinkEmbedded : m_recs.at(std::size_t(i)).Embedded;
}

void *TLinkItems::DataOf(int i) const
{
    return m_objects ? Items(i)->Data : m_recs.at(std::size_t(i)).Data;
}

void TLinkItems::SetDataOf(int i, void *data)
{
    if (m_objects)
        Items(i)->Data = data;
    else
        m_recs.at(std::size_t(i)).Data = data;
}

int TLinkItems::RefCountOf(int i) const
{
    return m_objects ? Items(i)->LinkRefs()->Count() : int(m_recs.at(std::size_t(i)).Refs.size());
}

QList<TLinkRefRec> TLinkItems::RefsOf(int i) const
{
    if (!m_objects)
        return m_recs.at(std::size_t(i)).Refs;
    QList<TLinkRefRec> refs;
    const TLinkRefs *objects = Items(i)->LinkRefs();
    for (int k = 0; k < objects->Count(); ++k)
        refs.append({objects->Items(k)->Tag, objects->Items(k)->Ancor, objects->Items(k)->Attr});
    return refs;
}

void TLinkItems::SetRefsOf(int i, QList<TLinkRefRec> refs)
{
    if (!m_objects) {
        m_recs.at(std::size_t(i)).Refs = std::move(refs);
        return;
    }
    TLinkRefs *objects = Items(i)->LinkRefs();
    objects->Clear();
    appendRefs(objects, refs);
}

bool TLinkItems::IsNofollowOf(int i) const
{
    if (m_objects)
        return Items(i)->IsNofollow();
    const QList<TLinkRefRec> &refs = m_recs.at(std::size_t(i)).Refs;
    return std::any_of(refs.begin(), refs.end(), [](const TLinkRefRec &r) { return r.IsNofollow(); });
}

TLinkItem *TLinkItems::FindByURL(const QString &aURL) const
{
    const int i = IndexOfURL(aURL);
    return i < 0 ? nullptr : Items(i);
}

TLinkItem *TLinkItems::ForceAdd(const QString &aURL)
{
    if (TLinkItem *item = FindByURL(aURL))
        return item;
    TLinkItem *item = Add();
    item->URL = aURL;
    return item;
}

int TLinkItems::TotalLinks() const
{
    int total = 0;
    for (int i = 0; i < Count(); ++i)
        total += RefCountOf(i);
    return total;
}
