#pragma once
// Small types shared by the crawler, the sitemap writer, the filter groups, the
// ranking and submission records and the site tools. Enumerations are stored
// by member name, so member names and order are part of the file formats.
#include "generalutils/muClasses.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace ztTypes {
Q_NAMESPACE

// Kind of HTML element that carries a link.
enum TLinkTag { ltA, ltAPPLET, ltAREA, ltBODY, ltFRAME, ltIFRAME, ltINPUT, ltLINK, ltTABLE,
                ltTD, ltTH, ltIMG, ltScript };
Q_ENUM_NS(TLinkTag)

// Sitemaps "changefreq"; cfNone: none given.
enum TChangeFrequency { cfAlways, cfHourly, cfDaily, cfWeekly, cfMonthly, cfYearly, cfNever,
                        cfNone };
Q_ENUM_NS(TChangeFrequency)

// State of one queued job (a crawled page, a ranking query, a submission).
enum TThreadStatus { tsPending, tsActive, tsCompleted, tsAborted, tsFailed, tsSkipExternal,
                     tsSkipNOINDEX };
Q_ENUM_NS(TThreadStatus)

// A fixed underlying type: a stored filter may hold a number outside the list,
// which must stay a well-defined value that matches no operator.
enum TFilterOperator : int { foContaining, foExcluding, foEqual, foNotEqual, foLessThan, foLessOrEqual,
                             foGreater, foGreaterOrEqual };
Q_ENUM_NS(TFilterOperator)

enum TFilterDatatype { fdString, fdInteger, fdFloat, fdDateTime };
Q_ENUM_NS(TFilterDatatype)

} // namespace ztTypes

using namespace ztTypes;

using TLinkTags = TSet<TLinkTag>;

// The link kinds the crawls collect: the page links of a site (A, AREA,
// FRAME, IFRAME), every kind, and those that embed a resource in the page
// (all but A and AREA).
extern const TLinkTags DefaultLinkTags;
extern const TLinkTags AllLinkTags;
extern const TLinkTags EmbeddedLinkTags;

// The element and the attribute that hold a link of one kind.
struct TTagAttrib
{
    QString Tag;
    QString Attrib;
};
// One entry per TLinkTag, in member order.
extern const std::array<TTagAttrib, 13> LinkTagAttribs;

// One filterable column of a list view.
struct TFilterDataRec
{
    QString DisplayName;
    TFilterDatatype DataType = fdString;
};
using TFilterDataArray = QList<TFilterDataRec>;

// One occurrence of a link on a page.
class TLinkRef : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Tag MEMBER Tag)
    Q_PROPERTY(QString Ancor MEMBER Ancor)
    Q_PROPERTY(QString Attr MEMBER Attr)
public:
    explicit TLinkRef(QObject *parent = nullptr) : TCollectionItem(parent) {}
    QString Tag;   // the tag name the link stands in
    QString Ancor; // anchor text (spelled so in stored files)
    QString Attr;  // the tag's other attributes as they stood
    // rel="nofollow" or anything else containing that word, in any case.
    bool IsNofollow() const;
};

class TLinkRefs : public TCollection
{
    Q_OBJECT
public:
    explicit TLinkRefs(QObject *parent = nullptr) : TCollection(itemClass<TLinkRef>(), parent) {}
    TLinkRef *Add() { return static_cast<TLinkRef *>(TCollection::Add()); }
    TLinkRef *Items(int i) const { return static_cast<TLinkRef *>(TCollection::Items(i)); }
};

// One distinct linked URL with every place it is linked from.
class TLinkItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString URL MEMBER URL)
    Q_PROPERTY(TLinkRefs *LinkRefs READ LinkRefs)
    Q_PROPERTY(bool IsLinkEmbedded MEMBER IsLinkEmbedded STORED false)
public:
    explicit TLinkItem(QObject *parent = nullptr) : TCollectionItem(parent) {}
    QString URL;
    bool IsLinkEmbedded = false; // an embedded resource rather than a page
    void *Data = nullptr;        // for the owner; neither copied nor stored
    TLinkRefs *LinkRefs() const { return m_linkRefs; }
    // Any of its references is nofollow.
    bool IsNofollow() const;

private:
    TLinkRefs *m_linkRefs = new TLinkRefs(this);
};

// One reference as the crawler hands it over, without an object per item.
struct TLinkRefRec
{
    QString Tag, Ancor, Attr;
    bool IsNofollow() const;
};

// The texts of a crawl's links (URLs, anchor texts, tag names, attributes),
// each kept once, and the distinct lists of references made of them. Link
// lists that share a table hold numbers into it: a crawl of thousands of pages
// links millions of times to a few thousand URLs with the same few texts.
// Texts and lists stay until the table goes. Like the objects that use it, a
// table is used by one thread at a time.
class TLinkTable
{
public:
    using Id = quint32;
    static constexpr Id None = ~Id(0);
    struct RefIds
    {
        Id Tag = 0, Ancor = 0, Attr = 0;
    };

    TLinkTable();
    ~TLinkTable();
    TLinkTable(const TLinkTable &) = delete;
    TLinkTable &operator=(const TLinkTable &) = delete;

    // The text's number, added when new; the empty text is 0.
    Id Text(const QString &text);
    const QString &TextOf(Id text) const { return m_texts[text]; }
    int TextCount() const { return int(m_texts.size()); }
    // A URL's number: Text, and the URL can then be found ignoring case.
    Id URL(const QString &url);
    // URLs equal ignoring letter case share a case class (the number of the
    // first such URL). CaseClassOf makes text a URL when it was not one yet.
    Id CaseClassOf(Id text);
    // The case class of a URL the table holds, else None.
    Id FindCaseClass(const QString &url) const;

    // The number of a list of references; the empty list is 0.
    Id RefList(const RefIds *refs, int count);
    Id RefList(const QList<TLinkRefRec> &refs);
    int RefCount(Id list) const { return int(m_refData[m_refStart[list]] & kCountMask); }
    const RefIds *Refs(Id list) const
    {
        return reinterpret_cast<const RefIds *>(m_refData.data() + m_refStart[list] + 1);
    }
    QList<TLinkRefRec> RefRecs(Id list) const;
    // Any of its references is nofollow.
    bool IsNofollow(Id list) const { return m_refData[m_refStart[list]] & kNofollow; }
    int RefListCount() const { return int(m_refStart.size()); }
    // The same list in this table.
    Id ImportRefList(const TLinkTable &from, Id list);
    // Bytes held, for measurements.
    qint64 MemoryUse() const;
    // Lets go of what reading and writing streams of the lists kept to
    // speed up repeats (texts and lists already met, as stream bytes).
    void DropStreamCache();

private:
    friend class TLinkItems;
    struct StreamCache;
    StreamCache &streamCache();
    std::unique_ptr<StreamCache> m_streamCache;
    static constexpr quint32 kNofollow = 0x80000000u, kCountMask = 0x7fffffffu;
    class IdSet;
    std::vector<QString> m_texts;
    std::vector<Id> m_caseClass; // per text; None while it is no URL
    std::vector<Id> m_refData;   // per list: count (and the nofollow bit), then its references
    std::vector<quint32> m_refStart;
    std::unique_ptr<IdSet> m_textSet, m_classSet, m_listSet;
};

// The distinct links of a page. A crawl holds millions of them, so they are
// kept as numbers into a TLinkTable (the crawl's, or one of the list's own)
// until someone asks for an item object (Items, Add, FindByURL, ForceAdd):
// then every item of this collection becomes one. The ...Of accessors read
// and change either form without that step.
class TLinkItems : public TCollection
{
    Q_OBJECT
public:
    explicit TLinkItems(QObject *parent = nullptr);
    ~TLinkItems() override;
    TLinkItem *Add() { return static_cast<TLinkItem *>(TCollection::Add()); }
    TLinkItem *Items(int i) const { return static_cast<TLinkItem *>(TCollection::Items(i)); }
    // The first item whose URL equals aURL ignoring letter case, or nullptr.
    TLinkItem *FindByURL(const QString &aURL) const;
    // The item FindByURL finds, else a new one for aURL.
    TLinkItem *ForceAdd(const QString &aURL);
    // References over all items: a URL linked three times counts three.
    int TotalLinks() const;

    int Count() const override;
    void Clear() override;
    void Assign(const TPersistent *source) override;
    void ForEachStoredItem(const std::function<void(const TCollectionItem *)> &fn) const override;
    bool WriteStoredItems(vx::stored::StreamWriter &w) const override;
    bool ReadStoredItems(vx::stored::StreamReader &r) override;

    // Index of the first item whose URL equals aURL ignoring letter case, or -1.
    int IndexOfURL(const QString &aURL) const;
    // Appends an item; returns its index.
    int AddLink(const QString &aURL, bool embedded, QList<TLinkRefRec> refs);
    QString URLOf(int i) const;
    void SetURLOf(int i, const QString &aURL);
    bool IsLinkEmbeddedOf(int i) const;
    void *DataOf(int i) const;
    void SetDataOf(int i, void *data);
    int RefCountOf(int i) const;
    QList<TLinkRefRec> RefsOf(int i) const;
    void SetRefsOf(int i, QList<TLinkRefRec> refs);
    bool IsNofollowOf(int i) const;

    // The table the numbers below refer to. Setting another one carries the
    // links over.
    TLinkTable *Table() const;
    std::shared_ptr<TLinkTable> SharedTable() const;
    void SetTable(std::shared_ptr<TLinkTable> table);
    TLinkTable::Id URLIdOf(int i) const;
    TLinkTable::Id RefListOf(int i) const;
    void SetRefListOf(int i, TLinkTable::Id list);
    int AddLinkIds(TLinkTable::Id url, bool embedded, TLinkTable::Id refs);
    // Index of the first item whose URL is in the case class, or -1.
    int IndexOfCaseClass(TLinkTable::Id caseClass) const;
    // Appends a link the caller knows to be new to this list, URL ignoring
    // case; while every link came so, DistinctByCaller stays true and the
    // caller may skip look-ups it can answer itself.
    int AppendDistinctLink(TLinkTable::Id url, bool embedded, TLinkTable::Id refs, void *data);
    bool DistinctByCaller() const { return !m_objects && m_distinctByCaller; }
    // Gives back the spare room of a list that has stopped growing.
    void Squeeze();

protected:
    void EnsureItems() const override;

private:
    struct Rec
    {
        quint32 URL;  // text number, kEmbedded bit for an embedded resource
        quint32 Refs; // reference list number
    };
    static constexpr quint32 kEmbedded = 0x80000000u;
    TLinkTable *table() const;
    quint32 caseClassAt(int i) const;
    void dropIndex() const;
    void indexAppended(int i) const;

    // Either m_recs holds the items or, once m_objects is set, the objects do.
    mutable std::vector<Rec> m_recs;
    mutable std::vector<void *> m_data; // empty until some Data is set
    mutable std::shared_ptr<TLinkTable> m_table;
    mutable bool m_objects = false;
    bool m_distinctByCaller = true;
    // URL look-ups of a long list: positions by case class, built on the
    // first look-up.
    mutable std::vector<quint32> m_index;
    mutable int m_indexed = 0;
};
