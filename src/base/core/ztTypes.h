#pragma once
// Small types shared by the crawler, the sitemap writer, the filter groups, the
// ranking and submission records and the site tools. Enumerations are stored
// by member name, so member names and order are part of the file formats.
#include "generalutils/muClasses.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>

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
};
