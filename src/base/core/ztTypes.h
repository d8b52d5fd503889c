#pragma once
// Small types shared by the crawler, the sitemap writer, the filter groups, the
// ranking and submission records and the site tools. Enumerations are stored
// by member name, so member names and order are part of the file formats.
#include "generalutils/muClasses.h"

#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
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

enum TFilterOperator { foContaining, foExcluding, foEqual, foNotEqual, foLessThan, foLessOrEqual,
                       foGreater, foGreaterOrEqual };
Q_ENUM_NS(TFilterOperator)

enum TFilterDatatype { fdString, fdInteger, fdFloat, fdDateTime };
Q_ENUM_NS(TFilterDatatype)

} // namespace ztTypes

using namespace ztTypes;

using TLinkTags = TSet<TLinkTag>;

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

// The distinct links of a page. A crawl holds hundreds of thousands of them,
// so they are kept compact until someone asks for an item object (Items, Add,
// FindByURL, ForceAdd): then every item of this collection becomes one. The
// ...Of accessors read and change either form without that step.
class TLinkItems : public TCollection
{
    Q_OBJECT
public:
    explicit TLinkItems(QObject *parent = nullptr) : TCollection(itemClass<TLinkItem>(), parent) {}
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

protected:
    void EnsureItems() const override;

private:
    struct Rec
    {
        QString URL;
        bool Embedded = false;
        void *Data = nullptr;
        QList<TLinkRefRec> Refs;
    };
    void indexURL(int i) const;

    // Either m_recs holds the items or, once m_objects is set, the objects do.
    mutable std::vector<Rec> m_recs;
    mutable bool m_objects = false;
    // URL look-ups of a large collection: case-free hash -> indexes; built
    // on the first look-up, dropped when the items become objects.
    mutable QMultiHash<size_t, int> m_byURL;
    mutable bool m_indexed = false;
};
