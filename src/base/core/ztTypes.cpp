/*
 * Stores links compactly: texts and reference lists are kept once in a TLinkTable and named by
 * number, and TLinkItems holds a small record of two numbers per link. Several lists can share one
 * table, which lets records be copied between them as they are; between different tables the
 * numbers have to be translated through their texts. TLinkItems works on records until EnsureItems
 * turns them into TLinkItem objects, and from then on works on the objects until Clear. Reading
 * and writing the stream form go through a cache in the table, so bytes met before are not decoded
 * or encoded again. Lookups by URL ignore case and rest on case classes.
 */
#include "core/ztTypes.h"

#include "generalutils/ComponentStream.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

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

const TLinkTags DefaultLinkTags{ltA, ltAREA, ltFRAME, ltIFRAME};
const TLinkTags AllLinkTags{ltA, ltAPPLET, ltAREA, ltBODY, ltFRAME, ltIFRAME, ltINPUT,
                            ltLINK, ltTABLE, ltTD, ltTH, ltIMG, ltScript};
// The set without A and AREA. FRAME and IFRAME stay in, so they belong both here and to
// DefaultLinkTags.
const TLinkTags EmbeddedLinkTags = AllLinkTags - TLinkTags{ltA, ltAREA};

namespace {

// Small collections are scanned; larger ones get a hash index.
constexpr int kIndexFrom = 16;

using Id = TLinkTable::Id;
// Serves both as the mark of a free cell and as the answer "not found", so no number that is
// stored may equal it.
constexpr Id None = TLinkTable::None;

// Spreads the bits of a hash over all positions (for open addressing).
size_t mix(size_t h)
{
    // The shifts bring high bits down, which matters because IdSlots picks a cell from the low
    // bits alone.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// Numbers kept by open addressing in a power-of-two array; the caller gives
// the hash of what it looks for and says which number matches it.
struct IdSlots
{
    // Either empty or a power of two in size (16, 32, 64 and so on), since the size less one is
    // used as a bit mask.
    std::vector<quint32> cells;
    size_t count = 0;

    template <class Eq>
    quint32 find(size_t hash, Eq &&eq) const
    {
        if (cells.empty())
            return None;
        const size_t mask = cells.size() - 1;
        // Ends because insert leaves at least a quarter of the cells free, so a probe meets None
        // if nothing matches. The index wraps to 0 after the last cell.
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const quint32 id = cells[i];
            if (id == None || eq(id))
                return id;
        }
    }

    // Does not look for duplicates: the caller must have had None from find first. hashOf is asked
    // only about numbers already kept, when the array grows.
    template <class HashOf>
    void insert(quint32 id, size_t hash, HashOf &&hashOf)
    {
        // Grows before more than three quarters would be in use. An empty array gets 16 cells (4 >
        // 0); with 16 cells the 12th number still fits (48 > 48 is false) and the 13th makes it 32
        // (52 > 48).
        if ((count + 1) * 4 > cells.size() * 3) {
            std::vector<quint32> old(std::max<size_t>(16, cells.size() * 2), None);
            // After the swap cells is the new, free array and old holds the numbers. They must be
            // placed again, as a cell's position depends on the mask.
            old.swap(cells);
            for (const quint32 kept : old)
                if (kept != None)
                    place(kept, hashOf(kept));
        }
        place(id, hash);
        ++count;
    }

    void clear()
    {
        // Swapping with an empty vector gives the memory back, which a plain clear() would not do.
        std::vector<quint32>().swap(cells);
        count = 0;
    }

    qint64 bytes() const { return qint64(cells.capacity() * sizeof(quint32)); }

private:
    void place(quint32 id, size_t hash)
    {
        const size_t mask = cells.size() - 1;
        size_t i = hash & mask;
        // Needs at least one free cell, or it would never end; insert sees to that by growing
        // first.
        while (cells[i] != None)
            i = (i + 1) & mask;
        cells[i] = id;
    }
};

// Byte strings met while reading a stream, each with the number it stood for.
struct RawMap
{
    // Holds entry numbers, which index spans and ids alike; the two vectors must grow together.
    // Spans are offsets rather than pointers because arena may move as it grows.
    IdSlots cells;
    QByteArray arena;
    std::vector<std::pair<quint32, quint32>> spans; // offset and length in arena
    std::vector<Id> ids;

    // A plain multiply-and-rotate hash: the bytes hashed here add up to the
    // whole stream.
    static size_t hashOf(QByteArrayView raw)
    {
        // The length goes in first, so that strings differing only by zero bytes at the end still
        // hash apart once the tail is padded below.
        quint64 h = quint64(raw.size()) * 0x9E3779B97F4A7C15ULL;
        const char *p = raw.data();
        qsizetype n = raw.size();
        for (; n >= 8; p += 8, n -= 8) {
            quint64 w;
            // Copied rather than read through a cast pointer, as p need not be aligned.
            std::memcpy(&w, p, 8);
            h = ((h ^ w) * 0x9E3779B97F4A7C15ULL);
            h ^= h >> 29;
        }
        // The last 0 to 7 bytes, filled up with zeros. Of 11 bytes, 8 go through the loop and 3
        // are taken here.
        quint64 w = 0;
        std::memcpy(&w, p, std::size_t(n));
        return mix(size_t(h ^ w));
    }
    // The view points into arena and holds only until the next insert.
    QByteArrayView at(quint32 e) const { return QByteArrayView(arena).sliced(spans[e].first, spans[e].second); }

    Id find(QByteArrayView raw, size_t hash) const
    {
        const quint32 e = cells.find(hash, [&](quint32 e) { return at(e) == raw; });
        return e == None ? None : ids[e];
    }
    // The caller has looked raw up and not found it; a second entry for the same bytes would never
    // be reached.
    void insert(QByteArrayView raw, size_t hash, Id id)
    {
        const auto e = quint32(ids.size());
        spans.emplace_back(quint32(arena.size()), quint32(raw.size()));
        arena.append(raw);
        ids.push_back(id);
        cells.insert(e, hash, [this](quint32 e) { return hashOf(at(e)); });
    }
};

// Equal for any two URLs that compare equal ignoring case: other letters
// count by the ASCII letter they fold to, if any.
size_t caseFreeHash(QStringView s)
{
    // "Ab" and "aB" both give 97 * 31 + 98 = 3105. The Kelvin sign folds to k and so counts as k,
    // while letters that fold to nothing in ASCII count as 0. Those may collide, and the
    // comparison made by the caller then tells them apart.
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

// Adds to what the list already holds, so a caller that means to replace the references clears it
// first.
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

// One such reference is enough; a link without references is not nofollow.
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

// ------------------------------------------------------------------ table

class TLinkTable::IdSet : public IdSlots
{
};

// What reading and writing the lists' stream form remembers between lists.
struct TLinkTable::StreamCache
{
    RawMap rawURLs, rawTexts, rawRefs;     // stream bytes -> text or list
    std::vector<QByteArray> urlBytes, refBytes; // text or list -> stream bytes
    qint64 written = 0;                    // bytes kept in the last two
    vx::stored::StreamWriter urlScratch, refScratch; // where those bytes are made
};

// Number 0 is set up here for good: text 0 is the empty text and list 0 the empty list, whose
// single header word says 0 references. Other methods rely on this and return 0 without a search.
TLinkTable::TLinkTable()
    : m_texts{QString()}, m_caseClass{None}, m_refData{0}, m_refStart{0}, m_textSet(new IdSet),
      m_classSet(new IdSet), m_listSet(new IdSet)
{
}

// Stands below the definition of StreamCache because destroying the pointer to it needs the
// complete type.
TLinkTable::~TLinkTable() = default;

// Gives equal texts the same number, with case counting: "A" and "a" get two. Null and empty texts
// are both 0, so the difference between them is lost.
Id TLinkTable::Text(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const size_t h = mix(qHash(text));
    Id id = m_textSet->find(h, [&](Id id) { return m_texts[id] == text; });
    if (id != None)
        return id;
    // The number is the position the text is about to take. m_caseClass gets its entry at the same
    // time, as both vectors are indexed by the same number.
    id = Id(m_texts.size());
    m_texts.push_back(text);
    m_caseClass.push_back(None);
    m_textSet->insert(id, h, [this](Id id) { return mix(qHash(m_texts[id])); });
    return id;
}

// Differs from Text in that the case class is settled at once. FindCaseClass only sees texts that
// have been through CaseClassOf, so a URL entered by Text alone would not be found.
Id TLinkTable::URL(const QString &url)
{
    const Id id = Text(url);
    CaseClassOf(id);
    return id;
}

// A class is named by the first of its texts to be asked about. If texts 5 and 9 differ only in
// case and 5 comes first, both give 5. The answer is remembered, so a class never changes
// afterwards.
Id TLinkTable::CaseClassOf(Id text)
{
    if (m_caseClass[text] != None)
        return m_caseClass[text];
    const QString &s = m_texts[text];
    const size_t h = mix(caseFreeHash(s));
    Id cls = m_classSet->find(h, [&](Id c) { return m_texts[c].compare(s, Qt::CaseInsensitive) == 0; });
    if (cls == None) {
        cls = text;
        m_classSet->insert(cls, h, [this](Id c) { return mix(caseFreeHash(m_texts[c])); });
    }
    m_caseClass[text] = cls;
    return cls;
}

// Only looks and adds nothing to the table. The hash must be made exactly as in CaseClassOf, or
// known URLs would be missed.
Id TLinkTable::FindCaseClass(const QString &url) const
{
    return m_classSet->find(mix(caseFreeHash(url)),
                            [&](Id c) { return m_texts[c].compare(url, Qt::CaseInsensitive) == 0; });
}

namespace {
size_t hashRefs(const TLinkTable::RefIds *refs, int count)
{
    // The order of the references counts, so the same references in another order form a different
    // list.
    size_t h = size_t(count);
    for (int i = 0; i < count; ++i)
        h = h * 1000003u ^ (size_t(refs[i].Tag) * 31 + refs[i].Ancor) * 1000003u ^ refs[i].Attr;
    return mix(h);
}
} // namespace

// Finds or adds a list in m_refData: a header word with the count and the nofollow bit, then three
// numbers per reference. Equal lists share one number, so a stored list must never be changed in
// place. The references passed in must not lie in m_refData itself, which may move while they are
// appended.
Id TLinkTable::RefList(const RefIds *refs, int count)
{
    if (count <= 0)
        return 0;
    // The references are compared and copied as plain words, which holds only while the struct is
    // three numbers without padding.
    static_assert(sizeof(RefIds) == 3 * sizeof(Id));
    const auto sameAs = [&](Id list) {
        return RefCount(list) == count && std::memcmp(Refs(list), refs, sizeof(RefIds) * size_t(count)) == 0;
    };
    const size_t h = hashRefs(refs, count);
    Id list = m_listSet->find(h, sameAs);
    if (list != None)
        return list;
    // Worked out once, when the list is first stored, and true for the whole list as soon as one
    // reference has it.
    bool nofollow = false;
    for (int i = 0; i < count && !nofollow; ++i)
        nofollow = isNofollow(m_texts[refs[i].Attr]);
    // In a new table m_refData holds one word, so a first list of two references becomes list 1,
    // starts at 1 and takes 1 + 6 words; the next list starts at 8.
    list = Id(m_refStart.size());
    m_refStart.push_back(quint32(m_refData.size()));
    m_refData.push_back(quint32(count) | (nofollow ? kNofollow : 0));
    const auto *words = reinterpret_cast<const Id *>(refs);
    m_refData.insert(m_refData.end(), words, words + 3 * size_t(count));
    m_listSet->insert(list, h, [this](Id l) { return hashRefs(Refs(l), RefCount(l)); });
    return list;
}

Id TLinkTable::RefList(const QList<TLinkRefRec> &refs)
{
    // Lists of up to 16 references are gathered without a heap allocation.
    QVarLengthArray<RefIds, 16> ids;
    for (const TLinkRefRec &r : refs)
        ids.append({Text(r.Tag), Text(r.Ancor), Text(r.Attr)});
    return RefList(ids.data(), int(ids.size()));
}

QList<TLinkRefRec> TLinkTable::RefRecs(Id list) const
{
    QList<TLinkRefRec> recs;
    const RefIds *refs = Refs(list);
    const int n = RefCount(list);
    recs.reserve(n);
    for (int i = 0; i < n; ++i)
        recs.append({m_texts[refs[i].Tag], m_texts[refs[i].Ancor], m_texts[refs[i].Attr]});
    return recs;
}

// Numbers mean nothing outside their own table, so each reference is carried over by its texts and
// numbered afresh here.
Id TLinkTable::ImportRefList(const TLinkTable &from, Id list)
{
    if (&from == this)
        return list;
    QVarLengthArray<RefIds, 16> ids;
    const RefIds *refs = from.Refs(list);
    for (int i = 0; i < from.RefCount(list); ++i)
        ids.append({Text(from.TextOf(refs[i].Tag)), Text(from.TextOf(refs[i].Ancor)), Text(from.TextOf(refs[i].Attr))});
    return RefList(ids.data(), int(ids.size()));
}

qint64 TLinkTable::MemoryUse() const
{
    qint64 n = qint64(m_texts.capacity() * sizeof(QString) + m_caseClass.capacity() * sizeof(Id)
                      + m_refData.capacity() * sizeof(Id) + m_refStart.capacity() * sizeof(quint32))
               + m_textSet->bytes() + m_classSet->bytes() + m_listSet->bytes();
    // An estimate per text: 16 bytes of header and two per character, with the terminator. A
    // capacity of 10 counts as 16 + 22 = 38. The stream cache is not counted.
    for (const QString &t : m_texts)
        n += 16 + 2 * (t.capacity() + 1);
    return n;
}

TLinkTable::StreamCache &TLinkTable::streamCache()
{
    if (!m_streamCache)
        m_streamCache = std::make_unique<StreamCache>();
    return *m_streamCache;
}

// Costs only time, as the next read or write builds the cache again. It must not run during
// ReadStoredItems or WriteStoredItems, which hold a reference to the cache.
void TLinkTable::DropStreamCache()
{
    m_streamCache.reset();
}

// ------------------------------------------------------------------ links

TLinkItems::TLinkItems(QObject *parent) : TCollection(itemClass<TLinkItem>(), parent) {}

TLinkItems::~TLinkItems() = default;

// Made on first use, even from const methods, so a list that never stores a link needs no table.
TLinkTable *TLinkItems::table() const
{
    if (!m_table)
        m_table = std::make_shared<TLinkTable>();
    return m_table.get();
}

TLinkTable *TLinkItems::Table() const
{
    return table();
}

std::shared_ptr<TLinkTable> TLinkItems::SharedTable() const
{
    // Called for its effect: it makes the table if there is none, so the pointer returned is not
    // null.
    table();
    return m_table;
}

// Keeps the links and renumbers them for the new table. A null table is ignored. Numbers a caller
// took from the old table are of no use with this list afterwards.
void TLinkItems::SetTable(std::shared_ptr<TLinkTable> table)
{
    if (!table || table == m_table)
        return;
    // Objects carry their own texts, so only records need translating.
    if (!m_objects && !m_recs.empty()) {
        TLinkTable &from = *m_table;
        for (Rec &r : m_recs) {
            // The URL word also carries the kEmbedded bit, which has to be masked off before the
            // number is looked up and put back afterwards.
            r.URL = table->URL(from.TextOf(r.URL & ~kEmbedded)) | (r.URL & kEmbedded);
            r.Refs = table->ImportRefList(from, r.Refs);
        }
        // The index is hashed by case class numbers of the old table.
        dropIndex();
    }
    m_table = std::move(table);
}

int TLinkItems::Count() const
{
    return m_objects ? TCollection::Count() : int(m_recs.size());
}

// Also the way back from objects to records. An empty list has no duplicates, so
// m_distinctByCaller starts as true again.
void TLinkItems::Clear()
{
    std::vector<Rec>().swap(m_recs);
    std::vector<void *>().swap(m_data);
    dropIndex();
    TCollection::Clear();
    m_objects = false;
    m_distinctByCaller = true;
    // A table shared with other lists stays, and this list goes on using it.
    if (m_table && m_table.use_count() == 1)
        m_table.reset(); // a table of its own: its texts go with the links
}

void TLinkItems::Squeeze()
{
    m_recs.shrink_to_fit();
    if (!m_data.empty())
        m_data.shrink_to_fit();
}

// Turns the records into objects, keeping their order. Does nothing the second time. It is const
// because the links themselves stay the same; only the way they are held changes.
void TLinkItems::EnsureItems() const
{
    if (m_objects)
        return;
    // Set before the loop, so that Count and the accessors already go to the objects while they
    // are being added.
    m_objects = true;
    dropIndex();
    std::vector<Rec> recs = std::exchange(m_recs, {});
    std::vector<void *> data = std::exchange(m_data, {});
    auto *self = const_cast<TLinkItems *>(this);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        TLinkItem *item = self->Add();
        item->URL = m_table->TextOf(recs[i].URL & ~kEmbedded);
        item->IsLinkEmbedded = recs[i].URL & kEmbedded;
        // m_data is either empty, when no link has data, or exactly as long as the records.
        item->Data = data.empty() ? nullptr : data[i];
        appendRefs(item->LinkRefs(), m_table->RefRecs(recs[i].Refs));
    }
}

// With records, a single scratch item is refilled for each link, so fn must not keep the pointer
// or rely on it after returning. Data is not filled in.
void TLinkItems::ForEachStoredItem(const std::function<void(const TCollectionItem *)> &fn) const
{
    if (m_objects) {
        TCollection::ForEachStoredItem(fn);
        return;
    }
    TLinkItem scratch;
    for (const Rec &r : m_recs) {
        scratch.URL = m_table->TextOf(r.URL & ~kEmbedded);
        scratch.IsLinkEmbedded = r.URL & kEmbedded;
        scratch.LinkRefs()->Clear();
        appendRefs(scratch.LinkRefs(), m_table->RefRecs(r.Refs));
        fn(&scratch);
    }
}

namespace {

// A stored property's name, compared as the reader of objects does
// (ignoring the case of ASCII letters).
template <std::size_t N>
bool isName(QByteArrayView name, const char (&want)[N])
{
    // N counts the terminating zero of the literal, hence N - 1.
    if (name.size() != qsizetype(N - 1))
        return false;
    // Setting bit 0x20 makes the two cases of a letter equal: 'U' is 0x55 and 'u' 0x75, and both
    // become 0x75.
    for (std::size_t i = 0; i < N - 1; ++i)
        if ((name[qsizetype(i)] | 0x20) != (want[i] | 0x20))
            return false;
    return true;
}

} // namespace

// Each list of references and each URL is encoded once per table and then
// copied: an in-link carries the very list of the out-link it mirrors.
bool TLinkItems::WriteStoredItems(vx::stored::StreamWriter &w) const
{
    using namespace vx::stored;
    // False means nothing was written, as only records can be written this way.
    if (m_objects)
        return false;
    TLinkTable &t = *m_table;
    TLinkTable::StreamCache &cache = t.streamCache();
    // Beyond this the bytes are made afresh each time rather than kept.
    constexpr qint64 kKeepAtMost = 64 << 20;
    // Property names in stream form, made by the writer itself.
    static const auto name = [](const QString &text) {
        StreamWriter one;
        one.writeShortString(text);
        return one.data();
    };
    static const QByteArray urlName = name(QStringLiteral("URL")), linkRefsName = name(QStringLiteral("LinkRefs"));
    static const QByteArray refNames[3] = {name(QStringLiteral("Tag")), name(QStringLiteral("Ancor")),
                                           name(QStringLiteral("Attr"))};
    // Gives the stream bytes of a number, from kept if they were made before. URLs and reference
    // lists use separate scratch writers because both views are needed together below; with one
    // writer, making the second would overwrite the first if it was not kept.
    const auto encoded = [&](std::vector<QByteArray> &kept, StreamWriter &one, Id id, auto &&encode) -> QByteArrayView {
        // A null entry means not made yet. What encode writes is never empty, so the two cannot be
        // confused.
        if (id < kept.size() && !kept[id].isNull())
            return kept[id];
        one.clear();
        encode(one);
        if (cache.written + one.data().size() > kKeepAtMost)
            return one.data();
        // Grows to at least twice the size, so rising numbers do not resize each time: with 32
        // entries, number 40 gives max(41, 64) = 64.
        if (kept.size() <= id)
            kept.resize(std::max<size_t>(id + 1, kept.size() * 2));
        // A copy of its own in the exact size, as the scratch writer's buffer is cleared and used
        // again.
        kept[id] = QByteArray(one.data().constData(), one.data().size());
        cache.written += kept[id].size();
        return kept[id];
    };
    for (const Rec &r : m_recs) {
        // The embedded flag is masked off and not written, so links read back have it unset.
        const Id url = r.URL & ~kEmbedded;
        // Properties in their declared order: URL (when not empty), then the
        // references (always, as a collection).
        const QByteArrayView urlBytes =
            url == 0 ? QByteArrayView() : encoded(cache.urlBytes, cache.urlScratch, url, [&](StreamWriter &one) {
                one.writeRaw(urlName);
                one.writeValue(StreamValue::fromString(t.TextOf(url)));
            });
        // Written even for list 0, which gives the name, the collection tag and an end of list.
        const QByteArrayView refBytes = encoded(cache.refBytes, cache.refScratch, r.Refs, [&](StreamWriter &one) {
            one.writeRaw(linkRefsName);
            one.writeByte(quint8(ValueType::Collection));
            const TLinkTable::RefIds *refs = t.Refs(r.Refs);
            for (int k = 0; k < t.RefCount(r.Refs); ++k) {
                // A reference's texts in their declared order, each when not empty.
                one.writeByte(quint8(ValueType::List));
                const Id texts[3] = {refs[k].Tag, refs[k].Ancor, refs[k].Attr};
                for (int f = 0; f < 3; ++f) {
                    if (texts[f] == 0)
                        continue;
                    one.writeRaw(refNames[f]);
                    one.writeValue(StreamValue::fromString(t.TextOf(texts[f])));
                }
                one.writeEndOfList();
            }
            one.writeEndOfList();
        });
        // Room for the list tag and both parts is taken in one go and filled before the next write
        // to w.
        char *to = w.writeSpace(1 + urlBytes.size() + refBytes.size());
        *to++ = char(ValueType::List);
        // An empty URL leaves a null view, which must not be given to memcpy.
        if (!urlBytes.isEmpty())
            std::memcpy(to, urlBytes.data(), std::size_t(urlBytes.size()));
        std::memcpy(to + urlBytes.size(), refBytes.data(), std::size_t(refBytes.size()));
        w.writeEndOfList();
    }
    return true;
}

// Reads what WriteStoredItems (or the item objects) wrote, keeping numbers
// only. Stream bytes met before give their number at once; anything else
// takes the path the item objects would: an unknown property is passed over,
// a value of the wrong kind leaves the property empty. A damaged stream keeps
// the links before the damage, the one it hit included.
bool TLinkItems::ReadStoredItems(vx::stored::StreamReader &r)
{
    using namespace vx::stored;
    TLinkTable &t = *table();
    TLinkTable::StreamCache &cache = t.streamCache();
    // Nothing checks the links read for duplicates, so the caller's promise no longer holds.
    m_distinctByCaller = false;
    const auto isText = [](quint8 type) {
        return type == quint8(ValueType::String) || type == quint8(ValueType::LString)
               || type == quint8(ValueType::WString) || type == quint8(ValueType::UTF8String);
    };
    // The value at the reader, through the cache of bytes met before.
    const auto cached = [&](RawMap &map, auto &&read) -> Id {
        const QByteArrayView raw = r.peekValueBytes();
        if (raw.isEmpty())
            return read(); // too long to keep, or damaged: read raises
        const size_t h = RawMap::hashOf(raw);
        Id id = map.find(raw, h);
        if (id != None) {
            r.skipBytes(raw.size());
            return id;
        }
        // Copied before read moves the reader on, since raw is only a view.
        const QByteArray bytes = raw.toByteArray();
        id = read();
        // Reached only if read did not throw, so a damaged value never gets into the map.
        map.insert(bytes, h, id);
        return id;
    };
    const auto readRefs = [&]() -> Id {
        r.readByte(); // the collection tag
        QVarLengthArray<TLinkTable::RefIds, 16> refs;
        try {
            while (r.nextCollectionItem()) {
                // Starts with all three numbers 0, so a text missing from the stream stays empty.
                refs.append({});
                while (!r.endOfList()) {
                    const QByteArrayView name = r.readShortBytes();
                    Id *field = isName(name, "tag")     ? &refs.back().Tag
                                : isName(name, "ancor") ? &refs.back().Ancor
                                : isName(name, "attr")  ? &refs.back().Attr
                                                        : nullptr;
                    // The type is checked before the value is read; a known name with another kind
                    // of value is skipped like an unknown one.
                    if (field && isText(r.peekByte()))
                        *field = cached(cache.rawTexts, [&] { return t.Text(r.readValue().text); });
                    else
                        r.skipValue();
                }
            }
        } catch (const StreamError &) {
            m_recs.back().Refs = t.RefList(refs.data(), int(refs.size())); // what came before the damage
            throw;
        }
        return t.RefList(refs.data(), int(refs.size()));
    };
    while (r.nextCollectionItem()) {
        // Added before its properties are read, so that a link cut short by damage is kept, and
        // readRefs has a record to leave its partial list in.
        m_recs.push_back(Rec{0, 0});
        if (!m_data.empty())
            m_data.push_back(nullptr);
        while (!r.endOfList()) {
            const QByteArrayView name = r.readShortBytes();
            if (isName(name, "url") && isText(r.peekByte())) {
                // URLs have a map apart from the other texts: a number found there has been
                // through URL and has its case class, which one from rawTexts might lack.
                const Id url = cached(cache.rawURLs, [&] { return t.URL(r.readValue().text); });
                m_recs.back().URL = url;
            } else if (isName(name, "linkrefs")
                       && r.peekByte() == quint8(ValueType::Collection)) {
                const Id refs = cached(cache.rawRefs, readRefs);
                m_recs.back().Refs = refs;
            } else {
                r.skipValue();
            }
        }
    }
    return true;
}

void TLinkItems::Assign(const TPersistent *source)
{
    auto other = qobject_cast<const TLinkItems *>(source);
    // The base class copies item by item when the source holds objects or is no TLinkItems at all.
    if (!other || other->m_objects || other == this) {
        TCollection::Assign(source);
        m_distinctByCaller = false;
        return;
    }
    Clear();
    m_distinctByCaller = false;
    if (other->m_recs.empty())
        return;
    // Clear drops a table that was only this list's own. Taking over the source's table then lets
    // the records be copied without translation.
    if (!m_table)
        m_table = other->m_table;
    m_recs = other->m_recs; // Data belongs to the owner and is never copied
    if (m_table != other->m_table) {
        const TLinkTable &from = *other->m_table;
        for (Rec &r : m_recs) {
            r.URL = m_table->URL(from.TextOf(r.URL & ~kEmbedded)) | (r.URL & kEmbedded);
            r.Refs = m_table->ImportRefList(from, r.Refs);
        }
    }
}

// For records only; m_recs is empty once there are objects.
quint32 TLinkItems::caseClassAt(int i) const
{
    return m_table->CaseClassOf(m_recs[std::size_t(i)].URL & ~kEmbedded);
}

void TLinkItems::dropIndex() const
{
    std::vector<quint32>().swap(m_index);
    m_indexed = 0;
}

// Keeps the first position of each case class.
void TLinkItems::indexAppended(int i) const
{
    // Must be called with rising positions, as a class already in the index is left alone and so
    // keeps its first position.
    const Id cls = caseClassAt(i);
    const size_t h = mix(cls);
    IdSlots cells;
    cells.cells.swap(m_index);
    // m_indexed counts the classes in the index, not the links looked at; with duplicates it is
    // the smaller number.
    cells.count = size_t(m_indexed);
    if (cells.find(h, [&](quint32 k) { return caseClassAt(int(k)) == cls; }) == None)
        cells.insert(quint32(i), h, [this](quint32 k) { return mix(caseClassAt(int(k))); });
    m_index.swap(cells.cells);
    m_indexed = int(cells.count);
}

// Expects a class number from this list's table, as given by CaseClassOf or FindCaseClass. The
// number of another spelling of the same URL would match no record.
int TLinkItems::IndexOfCaseClass(Id caseClass) const
{
    if (caseClass == None)
        return -1;
    if (m_objects) {
        if (!m_table)
            return -1;
        const QString &url = m_table->TextOf(caseClass);
        for (int i = 0; i < Count(); ++i)
            if (Items(i)->URL.compare(url, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    const int n = int(m_recs.size());
    // With 15 links the records are simply scanned; from 16 on the index is used.
    if (n < kIndexFrom) {
        for (int i = 0; i < n; ++i)
            if (caseClassAt(i) == caseClass)
                return i;
        return -1;
    }
    // An empty index means not built. It is made by the first lookup that needs it and then kept
    // up by AddLinkIds.
    if (m_index.empty()) {
        for (int i = 0; i < n; ++i)
            indexAppended(i);
    }
    IdSlots cells;
    cells.cells.swap(m_index);
    const quint32 at = cells.find(mix(caseClass), [&](quint32 k) { return caseClassAt(int(k)) == caseClass; });
    m_index.swap(cells.cells);
    return at == None ? -1 : int(at);
}

// Objects are compared by text, as their URLs can be changed without the table knowing.
int TLinkItems::IndexOfURL(const QString &aURL) const
{
    if (m_objects) {
        for (int i = 0; i < Count(); ++i)
            if (Items(i)->URL.compare(aURL, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    if (m_recs.empty())
        return -1;
    // In a shared table the URL may be known from another list, so a class that is found can still
    // give -1 here.
    return IndexOfCaseClass(m_table->FindCaseClass(aURL));
}

// Both numbers must come from this list's table, and url must come without the kEmbedded bit.
// Returns the position of the new link, which is added even if its URL is already there.
int TLinkItems::AddLinkIds(Id url, bool embedded, Id refs)
{
    m_distinctByCaller = false;
    if (m_objects) {
        TLinkItem *item = Add();
        item->URL = m_table->TextOf(url);
        item->IsLinkEmbedded = embedded;
        appendRefs(item->LinkRefs(), m_table->RefRecs(refs));
        return Count() - 1;
    }
    // Makes the URL visible to FindCaseClass even if its number came from Text.
    table()->CaseClassOf(url);
    m_recs.push_back(Rec{url | (embedded ? kEmbedded : 0), refs});
    if (!m_data.empty())
        m_data.push_back(nullptr);
    const int i = int(m_recs.size()) - 1;
    if (!m_index.empty())
        indexAppended(i);
    return i;
}

// Takes the caller's word that the URL is not in the list yet; this is not checked. AddLinkIds
// withdraws the mark of distinctness, so it is saved before the call and put back after it.
int TLinkItems::AppendDistinctLink(Id url, bool embedded, Id refs, void *data)
{
    const bool distinct = DistinctByCaller();
    const int i = AddLinkIds(url, embedded, refs);
    m_distinctByCaller = distinct;
    if (data)
        SetDataOf(i, data);
    return i;
}

int TLinkItems::AddLink(const QString &aURL, bool embedded, QList<TLinkRefRec> refs)
{
    if (m_objects) {
        m_distinctByCaller = false;
        TLinkItem *item = Add();
        item->URL = aURL;
        item->IsLinkEmbedded = embedded;
        appendRefs(item->LinkRefs(), refs);
        return Count() - 1;
    }
    TLinkTable *t = table();
    return AddLinkIds(t->URL(aURL), embedded, t->RefList(refs));
}

// With objects the current text is entered in the table, so the table can grow although the method
// is const. With records a position out of range throws.
TLinkTable::Id TLinkItems::URLIdOf(int i) const
{
    return m_objects ? table()->URL(Items(i)->URL) : m_recs.at(std::size_t(i)).URL & ~kEmbedded;
}

TLinkTable::Id TLinkItems::RefListOf(int i) const
{
    return m_objects ? table()->RefList(RefsOf(i)) : m_recs.at(std::size_t(i)).Refs;
}

// The list number must belong to this list's table.
void TLinkItems::SetRefListOf(int i, Id list)
{
    if (m_objects) {
        SetRefsOf(i, m_table->RefRecs(list));
        return;
    }
    m_recs.at(std::size_t(i)).Refs = list;
}

QString TLinkItems::URLOf(int i) const
{
    return m_objects ? Items(i)->URL : m_table->TextOf(m_recs.at(std::size_t(i)).URL & ~kEmbedded);
}

void TLinkItems::SetURLOf(int i, const QString &aURL)
{
    m_distinctByCaller = false;
    if (m_objects) {
        Items(i)->URL = aURL;
        return;
    }
    Rec &r = m_recs.at(std::size_t(i));
    r.URL = m_table->URL(aURL) | (r.URL & kEmbedded);
    // The link may have been the first of its old class or may now come before the first of its
    // new one, so the index is built anew at the next lookup.
    dropIndex();
}

bool TLinkItems::IsLinkEmbeddedOf(int i) const
{
    return m_objects ? Items(i)->IsLinkEmbedded : (m_recs.at(std::size_t(i)).URL & kEmbedded) != 0;
}

void *TLinkItems::DataOf(int i) const
{
    if (m_objects)
        return Items(i)->Data;
    m_recs.at(std::size_t(i)); // the range check
    return m_data.empty() ? nullptr : m_data[std::size_t(i)];
}

void TLinkItems::SetDataOf(int i, void *data)
{
    if (m_objects) {
        Items(i)->Data = data;
        return;
    }
    m_recs.at(std::size_t(i));
    // The array comes into being with the first pointer that is not null. Clearing data that was
    // never set costs nothing, and later links add their own entry.
    if (m_data.empty()) {
        if (!data)
            return;
        m_data.reserve(m_recs.capacity());
        m_data.resize(m_recs.size(), nullptr);
    }
    m_data[std::size_t(i)] = data;
}

int TLinkItems::RefCountOf(int i) const
{
    return m_objects ? Items(i)->LinkRefs()->Count() : m_table->RefCount(m_recs.at(std::size_t(i)).Refs);
}

QList<TLinkRefRec> TLinkItems::RefsOf(int i) const
{
    if (!m_objects)
        return m_table->RefRecs(m_recs.at(std::size_t(i)).Refs);
    QList<TLinkRefRec> refs;
    const TLinkRefs *objects = Items(i)->LinkRefs();
    for (int k = 0; k < objects->Count(); ++k)
        refs.append({objects->Items(k)->Tag, objects->Items(k)->Ancor, objects->Items(k)->Attr});
    return refs;
}

// Replaces the references. With records the link is pointed at another list, and links sharing the
// old one are not affected.
void TLinkItems::SetRefsOf(int i, QList<TLinkRefRec> refs)
{
    if (!m_objects) {
        m_recs.at(std::size_t(i)).Refs = m_table->RefList(refs);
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
    return m_table->IsNofollow(m_recs.at(std::size_t(i)).Refs);
}

TLinkItem *TLinkItems::FindByURL(const QString &aURL) const
{
    const int i = IndexOfURL(aURL);
    return i < 0 ? nullptr : Items(i);
}

// A match ignores case and is returned as it is, so the first spelling stays. A new link gets its
// URL but no references.
TLinkItem *TLinkItems::ForceAdd(const QString &aURL)
{
    if (TLinkItem *item = FindByURL(aURL))
        return item;
    TLinkItem *item = Add();
    item->URL = aURL;
    return item;
}

// Counts references, not links: a link with three adds 3 and one without adds nothing.
int TLinkItems::TotalLinks() const
{
    if (m_objects) {
        int total = 0;
        for (int i = 0; i < Count(); ++i)
            total += Items(i)->LinkRefs()->Count();
        return total;
    }
    int total = 0;
    for (const Rec &r : m_recs)
        total += m_table->RefCount(r.Refs);
    return total;
}
