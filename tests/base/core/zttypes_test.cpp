#include "core/ztTypes.h"

#include "support/StreamHelpers.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

template <class E>
QStringList memberNames()
{
    const QMetaEnum e = QMetaEnum::fromType<E>();
    QStringList names;
    for (int i = 0; i < e.keyCount(); ++i) {
        EXPECT_EQ(e.value(i), i) << e.key(i);
        names << QString::fromLatin1(e.key(i));
    }
    return names;
}

// A document holding links the way the crawl states do.
class TLinkDoc : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(TLinkTags Tags MEMBER Tags)
    Q_PROPERTY(TChangeFrequency Frequency MEMBER Frequency)
    Q_PROPERTY(TLinkItems *Links READ Links)
    Q_CLASSINFO("Defaults", "Tags=[] Frequency=cfNone")
public:
    TLinkTags Tags;
    TChangeFrequency Frequency = cfNone;
    TLinkItems *Links() const { return m_links; }

private:
    TLinkItems *m_links = new TLinkItems(this);
};

TLinkRef *addRef(TLinkItem *item, const QString &attr)
{
    TLinkRef *ref = item->LinkRefs()->Add();
    ref->Tag = "A";
    ref->Attr = attr;
    return ref;
}

} // namespace

// Member names and order are part of the stored files.
TEST(ztTypes, EnumerationMembersInFileOrder)
{
    EXPECT_EQ(memberNames<TLinkTag>(),
              QStringList({"ltA", "ltAPPLET", "ltAREA", "ltBODY", "ltFRAME", "ltIFRAME", "ltINPUT",
                           "ltLINK", "ltTABLE", "ltTD", "ltTH", "ltIMG", "ltScript"}));
    EXPECT_EQ(memberNames<TChangeFrequency>(),
              QStringList({"cfAlways", "cfHourly", "cfDaily", "cfWeekly", "cfMonthly", "cfYearly",
                           "cfNever", "cfNone"}));
    EXPECT_EQ(memberNames<TThreadStatus>(),
              QStringList({"tsPending", "tsActive", "tsCompleted", "tsAborted", "tsFailed",
                           "tsSkipExternal", "tsSkipNOINDEX"}));
    EXPECT_EQ(memberNames<TFilterOperator>(),
              QStringList({"foContaining", "foExcluding", "foEqual", "foNotEqual", "foLessThan",
                           "foLessOrEqual", "foGreater", "foGreaterOrEqual"}));
    EXPECT_EQ(memberNames<TFilterDatatype>(),
              QStringList({"fdString", "fdInteger", "fdFloat", "fdDateTime"}));
}

TEST(ztTypes, LinkKindTable)
{
    QStringList pairs;
    for (const TTagAttrib &t : LinkTagAttribs)
        pairs << t.Tag + '.' + t.Attrib;
    EXPECT_EQ(pairs, QStringList({"A.HREF", "APPLET.CODE", "AREA.HREF", "BODY.BACKGROUND",
                                  "FRAME.SRC", "IFRAME.SRC", "INPUT.SRC", "LINK.HREF",
                                  "TABLE.BACKGROUND", "TD.BACKGROUND", "TH.BACKGROUND",
                                  "IMG.SRC", "SCRIPT.SRC"}));
    EXPECT_EQ(LinkTagAttribs[ltScript].Tag, "SCRIPT");
}

TEST(ztTypes, Nofollow)
{
    const struct
    {
        const char *attr;
        bool nofollow;
    } cases[] = {
        {"rel=NoFollow", true},
        {"rel=\"nofollow noopener\"", true},
        {"rel=nofollowed", true},
        {"REL='NOFOLLOW'", true},
        {"rel=follow", false},
        {"rel=\"no follow\"", false},
        {"", false},
    };
    for (const auto &c : cases) {
        TLinkRef ref;
        ref.Attr = c.attr;
        EXPECT_EQ(ref.IsNofollow(), c.nofollow) << c.attr;
    }

    TLinkItems items;
    TLinkItem *item = items.Add();
    EXPECT_FALSE(item->IsNofollow()); // no references
    addRef(item, "class=x");
    EXPECT_FALSE(item->IsNofollow());
    addRef(item, "rel=nofollow");
    EXPECT_TRUE(item->IsNofollow());
}

TEST(ztTypes, FindByURLAndForceAddIgnoreLetterCase)
{
    TLinkItems items;
    EXPECT_EQ(items.FindByURL("http://example.com/"), nullptr);
    EXPECT_EQ(items.TotalLinks(), 0);

    TLinkItem *first = items.ForceAdd("http://Example.com/Page.html");
    addRef(first, "");
    TLinkItem *other = items.ForceAdd("http://example.com/other");
    EXPECT_NE(first, other);

    TLinkItem *again = items.ForceAdd("HTTP://EXAMPLE.COM/page.HTML");
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->URL, "http://Example.com/Page.html");
    addRef(again, "");
    addRef(other, "");
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(items.FindByURL("http://example.com/OTHER"), other);
    EXPECT_EQ(items.FindByURL("http://example.com/other/"), nullptr);
    EXPECT_EQ(items.TotalLinks(), 3);
}

TEST(ztTypes, AssignCopiesLinksButNotTheOwnersData)
{
    TLinkItem source;
    int owner = 0;
    source.URL = "http://example.com/";
    source.IsLinkEmbedded = true;
    source.Data = &owner;
    TLinkRef *ref = addRef(&source, "rel=nofollow");
    ref->Ancor = "anchor";

    TLinkItem copy;
    addRef(&copy, "old");
    copy.Assign(&source);
    EXPECT_EQ(copy.URL, source.URL);
    EXPECT_TRUE(copy.IsLinkEmbedded);
    EXPECT_EQ(copy.Data, nullptr);
    ASSERT_EQ(copy.LinkRefs()->Count(), 1);
    EXPECT_NE(copy.LinkRefs()->Items(0), ref);
    EXPECT_EQ(copy.LinkRefs()->Items(0)->Tag, "A");
    EXPECT_EQ(copy.LinkRefs()->Items(0)->Ancor, "anchor");
    EXPECT_EQ(copy.LinkRefs()->Items(0)->Attr, "rel=nofollow");
}

TEST(ztTypes, LinksAndLinkKindsGoThroughTheStream)
{
    TLinkDoc doc;
    doc.Tags = {ltIMG, ltA};
    doc.Frequency = cfWeekly;
    TLinkItem *item = doc.Links()->ForceAdd("http://example.com/");
    item->IsLinkEmbedded = true; // not stored
    addRef(item, "rel=nofollow")->Ancor = "home";
    doc.Links()->ForceAdd("http://example.com/empty");

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc.SaveToStream(buffer);
    const QByteArray bytes = buffer.data();
    EXPECT_TRUE(bytes.contains(QByteArray("\x04Tags\x0B\x03ltA\x05ltIMG\x00", 17)));
    EXPECT_TRUE(bytes.contains("\x05""Ancor"));

    TLinkDoc back;
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    back.LoadFromStream(buffer);
    EXPECT_TRUE(back.Tags == TLinkTags({ltA, ltIMG}));
    EXPECT_EQ(back.Frequency, cfWeekly);
    ASSERT_EQ(back.Links()->Count(), 2);
    TLinkItem *first = back.Links()->Items(0);
    EXPECT_EQ(first->URL, "http://example.com/");
    EXPECT_FALSE(first->IsLinkEmbedded);
    ASSERT_EQ(first->LinkRefs()->Count(), 1);
    EXPECT_EQ(first->LinkRefs()->Items(0)->Ancor, "home");
    EXPECT_TRUE(first->IsNofollow());
    EXPECT_EQ(back.Links()->Items(1)->LinkRefs()->Count(), 0);
}

namespace {

// The same links once through the compact records, once as item objects.
void fillCompact(TLinkItems *links)
{
    links->AddLink("http://example.com/a", true, {{"IMG", "", ""}, {"A", "go", "rel=nofollow"}});
    links->AddLink("http://example.com/b", false, {});
}

void fillObjects(TLinkItems *links)
{
    TLinkItem *a = links->Add();
    a->URL = "http://example.com/a";
    a->IsLinkEmbedded = true;
    a->LinkRefs()->Add()->Tag = "IMG";
    TLinkRef *r = a->LinkRefs()->Add();
    r->Tag = "A";
    r->Ancor = "go";
    r->Attr = "rel=nofollow";
    links->Add()->URL = "http://example.com/b";
}

} // namespace

// Compact records and item objects are two forms of one list: the stored
// bytes, the accessors and the switch between them must agree.
TEST(ztTypes, CompactLinksAreStoredAsItemObjectsAre)
{
    TLinkDoc compact, objects;
    fillCompact(compact.Links());
    fillObjects(objects.Links());
    EXPECT_EQ(vx::test::streamOf(compact), vx::test::streamOf(objects));
    EXPECT_EQ(compact.Links()->Count(), 2); // writing did not turn them into objects...
    EXPECT_EQ(compact.Links()->TotalLinks(), 2);

    for (TLinkDoc *doc : {&compact, &objects}) {
        TLinkItems *l = doc->Links();
        l->SetDataOf(0, doc);
        EXPECT_EQ(l->URLOf(0), "http://example.com/a");
        EXPECT_TRUE(l->IsLinkEmbeddedOf(0));
        EXPECT_FALSE(l->IsLinkEmbeddedOf(1));
        EXPECT_EQ(l->RefCountOf(0), 2);
        EXPECT_TRUE(l->IsNofollowOf(0));
        EXPECT_FALSE(l->IsNofollowOf(1));
        EXPECT_EQ(l->RefsOf(0).at(1).Ancor, "go");
    }
    // ...asking for an item does, with everything kept.
    TLinkItem *a = compact.Links()->Items(0);
    EXPECT_EQ(a->Data, &compact);
    EXPECT_TRUE(a->IsLinkEmbedded);
    ASSERT_EQ(a->LinkRefs()->Count(), 2);
    EXPECT_EQ(a->LinkRefs()->Items(1)->Attr, "rel=nofollow");
    compact.Links()->AddLink("http://example.com/c", false, {{"A", "c", ""}});
    EXPECT_EQ(compact.Links()->Items(2)->LinkRefs()->Items(0)->Ancor, "c");
    compact.Links()->SetRefsOf(0, {});
    EXPECT_EQ(a->LinkRefs()->Count(), 0);

    // Copies take the records, never the owner's Data.
    TLinkItems copy;
    fillCompact(objects.Links());
    objects.Links()->Clear();
    fillCompact(objects.Links());
    objects.Links()->SetDataOf(1, &objects);
    copy.Assign(objects.Links());
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.DataOf(1), nullptr);
    EXPECT_EQ(copy.RefsOf(0).at(0).Tag, "IMG");

    // Reading a stored list back gives the same records.
    TLinkDoc back;
    vx::test::loadStream(back, vx::test::streamOf(compact));
    ASSERT_EQ(back.Links()->Count(), 3);
    EXPECT_EQ(back.Links()->URLOf(2), "http://example.com/c");
    EXPECT_EQ(back.Links()->RefCountOf(0), 0);
}

// Look-ups keep the first match ignoring case, also once a long list is
// indexed and URLs change under the index.
TEST(ztTypes, LinkLookUpsKeepTheFirstMatch)
{
    for (const int size : {3, 40}) {
        TLinkItems links;
        for (int i = 0; i < size; ++i)
            links.AddLink(QStringLiteral("http://h.com/%1").arg(i), false, {});
        links.AddLink("http://h.com/Dup", false, {});
        links.AddLink("HTTP://H.COM/dup", false, {});
        links.AddLink("http://h.com/\u212Aelvin", false, {}); // KELVIN SIGN folds to "k"
        SCOPED_TRACE(size);
        EXPECT_EQ(links.IndexOfURL("http://h.com/DUP"), size);
        EXPECT_EQ(links.IndexOfURL("http://h.com/kelvin"), size + 2);
        EXPECT_EQ(links.IndexOfURL("http://h.com/1"), 1);
        EXPECT_EQ(links.IndexOfURL("http://h.com/none"), -1);
        links.SetURLOf(1, "http://h.com/moved");
        EXPECT_EQ(links.IndexOfURL("http://h.com/1"), -1);
        EXPECT_EQ(links.IndexOfURL("http://h.com/MOVED"), 1);
        links.SetURLOf(size, "http://h.com/other");
        EXPECT_EQ(links.IndexOfURL("http://h.com/dup"), size + 1);
        EXPECT_EQ(links.ForceAdd("http://h.com/Moved"), links.Items(1));
        EXPECT_EQ(links.IndexOfURL("http://h.com/dup"), size + 1);
        links.Clear();
        EXPECT_EQ(links.Count(), 0);
        EXPECT_EQ(links.IndexOfURL("http://h.com/dup"), -1);
    }
}

#include "zttypes_test.moc"
