/*
 * Checks the link types of a crawl: enumerations, references, link lists, the text table that
 * holds their strings, and their stored form. A TLinkItems list can be filled with compact records
 * through AddLink or with item objects through Add and ForceAdd, and the tests expect both forms
 * to give the same answers and the same bytes. Small documents derived from TBaseComponentStorage
 * carry such lists through saving and loading. The last two tests compare the compact form with
 * TPlainLinks, a bare TCollection of TLinkItem, which serves as the reference for writing and
 * reading.
 */
#include "core/ztTypes.h"

#include "support/StreamHelpers.h"

#include <QBuffer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Walks the Qt meta-enumeration by index and returns the names in that order. The check inside is
// non-fatal, so the full list comes back even when a value is off, and the caller's comparison
// then shows where the names differ.
template <class E>
QStringList memberNames()
{
    const QMetaEnum e = QMetaEnum::fromType<E>();
    QStringList names;
    for (int i = 0; i < e.keyCount(); ++i) {
        // Values must run 0, 1, 2 and so on without gaps, because a member also serves as an
        // index, as in LinkTagAttribs[ltScript].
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
    // Repeats the default given in the class info above. The explicit value matters because cfNone
    // is the last member, so a zeroed field would read as cfAlways.
    TChangeFrequency Frequency = cfNone;
    TLinkItems *Links() const { return m_links; }

private:
    // Created with the document as parent, so it belongs to the document and Links() only lends it
    // out. The Links property has no writer, which means that loading fills this list instead of
    // putting another in its place.
    TLinkItems *m_links = new TLinkItems(this);
};

// Adds one reference with the fixed tag "A" to the item's own list. The returned pointer stays
// owned by that list; it is there so that a caller can set Ancor in the same statement.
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
    // The comparison is exact, including letter case: ltScript is the one tag member not written
    // in capitals, and respelling it would change the stored name.
    EXPECT_EQ(memberNames<TLinkTag>(),
              QStringList({"ltA", "ltAPPLET", "ltAREA", "ltBODY", "ltFRAME", "ltIFRAME", "ltINPUT",
                           "ltLINK", "ltTABLE", "ltTD", "ltTH", "ltIMG", "ltScript"}));
    // With cfNone in eighth place its value is 7, not 0.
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
    // Joins each row as "Tag.Attrib" in table order. The 13 rows have to follow the 13 members of
    // TLinkTag one for one, so a new link kind needs its row at the same position.
    QStringList pairs;
    for (const TTagAttrib &t : LinkTagAttribs)
        pairs << t.Tag + '.' + t.Attrib;
    EXPECT_EQ(pairs, QStringList({"A.HREF", "APPLET.CODE", "AREA.HREF", "BODY.BACKGROUND",
                                  "FRAME.SRC", "IFRAME.SRC", "INPUT.SRC", "LINK.HREF",
                                  "TABLE.BACKGROUND", "TD.BACKGROUND", "TH.BACKGROUND",
                                  "IMG.SRC", "SCRIPT.SRC"}));
    // ltScript has the value 12, the last row. This catches a table that holds the right rows but
    // is shifted against the enumeration.
    EXPECT_EQ(LinkTagAttribs[ltScript].Tag, "SCRIPT");
}

TEST(ztTypes, Nofollow)
{
    // The expected answers describe a search for the letters "nofollow" in any case, not for a
    // whole word: "rel=nofollowed" counts, while "no follow" with a space does not. Quotes and
    // further values around the word make no difference.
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
    // One nofollow reference among two is enough to mark the whole item, whatever the other
    // reference says.
    addRef(item, "rel=nofollow");
    EXPECT_TRUE(item->IsNofollow());
}

TEST(ztTypes, FindByURLAndForceAddIgnoreLetterCase)
{
    TLinkItems items;
    // A look-up in an empty list gives null and adds nothing, so the total stays 0.
    EXPECT_EQ(items.FindByURL("http://example.com/"), nullptr);
    EXPECT_EQ(items.TotalLinks(), 0);

    TLinkItem *first = items.ForceAdd("http://Example.com/Page.html");
    addRef(first, "");
    TLinkItem *other = items.ForceAdd("http://example.com/other");
    EXPECT_NE(first, other);

    // ForceAdd looks for the URL without regard to case before it adds. Here it finds the first
    // item and returns it, and the item keeps the spelling it was created with.
    TLinkItem *again = items.ForceAdd("HTTP://EXAMPLE.COM/page.HTML");
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->URL, "http://Example.com/Page.html");
    addRef(again, "");
    addRef(other, "");
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(items.FindByURL("http://example.com/OTHER"), other);
    // Only letter case is ignored. A trailing slash makes a different URL.
    EXPECT_EQ(items.FindByURL("http://example.com/other/"), nullptr);
    // TotalLinks counts references, not items: two on the first item and one on the other give 3,
    // although Count is 2.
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
    // This reference must disappear. Assign replaces the target's references, so the copy ends
    // with 1 and not 2.
    addRef(&copy, "old");
    copy.Assign(&source);
    EXPECT_EQ(copy.URL, source.URL);
    EXPECT_TRUE(copy.IsLinkEmbedded);
    // Data belongs to whoever owns the source list, so a copy starts without it even though URL,
    // IsLinkEmbedded and the references are taken over.
    EXPECT_EQ(copy.Data, nullptr);
    ASSERT_EQ(copy.LinkRefs()->Count(), 1);
    // The copy gets reference objects of its own. Sharing the pointer would tie the two items'
    // lifetimes together.
    EXPECT_NE(copy.LinkRefs()->Items(0), ref);
    EXPECT_EQ(copy.LinkRefs()->Items(0)->Tag, "A");
    EXPECT_EQ(copy.LinkRefs()->Items(0)->Ancor, "anchor");
    EXPECT_EQ(copy.LinkRefs()->Items(0)->Attr, "rel=nofollow");
}

TEST(ztTypes, LinksAndLinkKindsGoThroughTheStream)
{
    TLinkDoc doc;
    // The set is given in the opposite order to the enumeration. The bytes checked below list ltA
    // first, so the stored order follows the member values and not the order of insertion.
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
    // Each name is preceded by its length, and a zero byte closes the set. The size has to be
    // passed, because a plain string literal would lose that closing zero from the pattern: 5
    // bytes for the name, 1 for the kind, 4 and 6 for the members, 1 for the end make 17.
    EXPECT_TRUE(bytes.contains(QByteArray("\x04Tags\x0B\x03ltA\x05ltIMG\x00", 17)));
    // The literal is split in two because "A" is a hexadecimal digit: written together, the escape
    // would swallow it and no longer mean the length 5.
    EXPECT_TRUE(bytes.contains("\x05""Ancor"));

    TLinkDoc back;
    // QBuffer has to be closed before it can be opened in another mode. Opening it again also puts
    // the position back to the start, where loading has to begin.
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
    // An item without references is stored too and comes back with an empty list; it is not
    // dropped.
    EXPECT_EQ(back.Links()->Items(1)->LinkRefs()->Count(), 0);
}

namespace {

// The same links once through the compact records, once as item objects.
void fillCompact(TLinkItems *links)
{
    // The fields of a record are Tag, Ancor and Attr, in that order. The second link has no
    // references, so the empty list is covered as well.
    links->AddLink("http://example.com/a", true, {{"IMG", "", ""}, {"A", "go", "rel=nofollow"}});
    links->AddLink("http://example.com/b", false, {});
}

// Has to stay in step with fillCompact, link by link and field by field, since the test below
// compares the bytes of both. What is not set here, such as the empty Ancor of the IMG reference,
// relies on the defaults of a new object.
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
    // Both documents are of the same class, so the whole streams can be compared, class name
    // included.
    EXPECT_EQ(vx::test::streamOf(compact), vx::test::streamOf(objects));
    EXPECT_EQ(compact.Links()->Count(), 2); // writing did not turn them into objects...
    EXPECT_EQ(compact.Links()->TotalLinks(), 2);

    for (TLinkDoc *doc : {&compact, &objects}) {
        TLinkItems *l = doc->Links();
        // The pointer is set while the first document still holds compact records. It is looked
        // for again on the item object further down, which shows that the switch carries it over.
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
    // By now the list holds item objects, and AddLink must still work on it: the new link has to
    // appear as an item like the others.
    compact.Links()->AddLink("http://example.com/c", false, {{"A", "c", ""}});
    EXPECT_EQ(compact.Links()->Items(2)->LinkRefs()->Items(0)->Ancor, "c");
    // Changing references by index acts on the existing item object, so the pointer taken earlier
    // stays valid and sees the empty list.
    compact.Links()->SetRefsOf(0, {});
    EXPECT_EQ(a->LinkRefs()->Count(), 0);

    // Copies take the records, never the owner's Data.
    TLinkItems copy;
    // First adds two links to a list that already has item objects, then empties it and fills it
    // again. Only the second filling may remain, which is why the copy has 2 links.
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
    // The compact document now has three links, and the references of the first were removed
    // above. That explains the 3 and the reference count of 0 expected from the copy read back.
    vx::test::loadStream(back, vx::test::streamOf(compact));
    ASSERT_EQ(back.Links()->Count(), 3);
    EXPECT_EQ(back.Links()->URLOf(2), "http://example.com/c");
    EXPECT_EQ(back.Links()->RefCountOf(0), 0);
}

// Look-ups keep the first match ignoring case, also once a long list is
// indexed and URLs change under the index.
TEST(ztTypes, LinkLookUpsKeepTheFirstMatch)
{
    // A short list and a long one go through the same steps, so that a look-up gives the same
    // answers with and without the index.
    for (const int size : {3, 40}) {
        TLinkItems links;
        for (int i = 0; i < size; ++i)
            links.AddLink(QStringLiteral("http://h.com/%1").arg(i), false, {});
        // The loop has filled positions 0 to size - 1, so "Dup" stands at size, its second
        // spelling at size + 1 and the Kelvin entry at size + 2. With size 3 these are 3, 4 and 5.
        links.AddLink("http://h.com/Dup", false, {});
        links.AddLink("HTTP://H.COM/dup", false, {});
        links.AddLink("http://h.com/\u212Aelvin", false, {}); // KELVIN SIGN folds to "k"
        SCOPED_TRACE(size);
        EXPECT_EQ(links.IndexOfURL("http://h.com/DUP"), size);
        EXPECT_EQ(links.IndexOfURL("http://h.com/kelvin"), size + 2);
        EXPECT_EQ(links.IndexOfURL("http://h.com/1"), 1);
        EXPECT_EQ(links.IndexOfURL("http://h.com/none"), -1);
        // Renaming must take the old URL out of the index as well as put the new one in; otherwise
        // position 1 would still be found under its former name.
        links.SetURLOf(1, "http://h.com/moved");
        EXPECT_EQ(links.IndexOfURL("http://h.com/1"), -1);
        EXPECT_EQ(links.IndexOfURL("http://h.com/MOVED"), 1);
        // With the first of the two equal URLs renamed, the second becomes the match. An index
        // that remembers only one position for each URL has to find the next one again.
        links.SetURLOf(size, "http://h.com/other");
        EXPECT_EQ(links.IndexOfURL("http://h.com/dup"), size + 1);
        // ForceAdd finds the renamed entry instead of adding one. Both calls hand out item
        // objects, and the look-up after them checks that positions still hold in that form.
        EXPECT_EQ(links.ForceAdd("http://h.com/Moved"), links.Items(1));
        EXPECT_EQ(links.IndexOfURL("http://h.com/dup"), size + 1);
        // Clear must also forget the index, or the next look-up would return a position in an
        // empty list.
        links.Clear();
        EXPECT_EQ(links.Count(), 0);
        EXPECT_EQ(links.IndexOfURL("http://h.com/dup"), -1);
    }
}

// The crawl's table keeps each text once and groups URLs that differ only in
// letter case; equal lists of references are one list.
TEST(ztTypes, LinkTableKeepsEachTextAndListOnce)
{
    TLinkTable t;
    // Id 0 is reserved for the empty text, and in the same way 0 is the id of the empty reference
    // list further down.
    EXPECT_EQ(t.Text(QString()), 0u);
    const TLinkTable::Id a = t.URL("http://h.com/A.html");
    // URL and Text share one set of ids: the same string asked for either way gives the same id.
    EXPECT_EQ(t.Text("http://h.com/A.html"), a);
    EXPECT_EQ(t.TextOf(a), "http://h.com/A.html");
    const TLinkTable::Id b = t.URL("HTTP://H.COM/a.HTML");
    EXPECT_NE(a, b);
    // Two spellings keep separate ids, so that each text can be given back exactly, and meet only
    // in their case class.
    EXPECT_EQ(t.CaseClassOf(b), t.CaseClassOf(a));
    EXPECT_EQ(t.FindCaseClass("http://H.com/a.html"), t.CaseClassOf(a));
    const TLinkTable::Id kelvin = t.URL("http://h.com/\u212Aelvin"); // KELVIN SIGN folds to "k"
    EXPECT_EQ(t.FindCaseClass("http://h.com/kelvin"), t.CaseClassOf(kelvin));
    EXPECT_EQ(t.FindCaseClass("http://h.com/b.html"), TLinkTable::None);
    EXPECT_EQ(t.FindCaseClass("Next"), TLinkTable::None) << "a text that is no URL is not looked up";
    // Storing the text is not enough to make it findable. Only strings entered through URL take
    // part in the search by case class.
    t.Text("Next");
    EXPECT_EQ(t.FindCaseClass("next"), TLinkTable::None);

    const QList<TLinkRefRec> refs{{"a", "Next", ""}, {"A", "Top", "rel=NoFollow"}};
    const TLinkTable::Id list = t.RefList(refs);
    EXPECT_EQ(t.RefList(QList<TLinkRefRec>(refs)), list);
    EXPECT_NE(t.RefList({refs[1], refs[0]}), list) << "order counts";
    EXPECT_EQ(t.RefList({}), 0u);
    EXPECT_EQ(t.RefCount(list), 2);
    EXPECT_TRUE(t.IsNofollow(list));
    EXPECT_FALSE(t.IsNofollow(t.RefList({refs[0]})));
    EXPECT_EQ(t.RefRecs(list).at(1).Ancor, "Top");

    TLinkTable other;
    // Shifts the ids, so that an id of the first table means something else here. ImportRefList
    // therefore has to carry the texts over and build new ids; copying the numbers would give
    // wrong texts.
    other.Text("something else first");
    const TLinkTable::Id copied = other.ImportRefList(t, list);
    EXPECT_EQ(other.RefRecs(copied).at(1).Attr, "rel=NoFollow");
    EXPECT_EQ(other.RefRecs(copied).at(0).Tag, "a");
}

// A list moved to another table (an item joining a crawl) or copied from a
// list of another table keeps its links.
TEST(ztTypes, LinksCarriedToAnotherTable)
{
    TLinkItems links;
    int owner = 0;
    fillCompact(&links);
    links.SetDataOf(0, &owner);
    auto crawl = std::make_shared<TLinkTable>();
    // Takes up an id in the crawl's table first, so the links cannot keep their old ids by chance.
    crawl->Text("a text the crawl had before");
    links.SetTable(crawl);
    EXPECT_EQ(links.Table(), crawl.get());
    ASSERT_EQ(links.Count(), 2);
    EXPECT_EQ(links.URLOf(0), "http://example.com/a");
    // After the move, an id taken from the list must be valid in the new table.
    EXPECT_EQ(crawl->TextOf(links.URLIdOf(0)), "http://example.com/a");
    EXPECT_TRUE(links.IsLinkEmbeddedOf(0));
    // The list itself has moved and keeps its owner, so Data stays. A copy made by Assign, as
    // below, loses it.
    EXPECT_EQ(links.DataOf(0), &owner);
    EXPECT_EQ(links.RefsOf(0).at(1).Attr, "rel=nofollow");
    EXPECT_EQ(links.IndexOfURL("HTTP://EXAMPLE.COM/B"), 1);

    TLinkItems copy; // in a table of another crawl
    auto otherCrawl = std::make_shared<TLinkTable>();
    copy.SetTable(otherCrawl);
    copy.AddLink("http://example.com/old", false, {});
    copy.Assign(&links);
    ASSERT_EQ(copy.Count(), 2);
    // Assign takes the links but not the source's table: the copy stays with its own crawl and
    // brings the texts into it. The link added before is replaced.
    EXPECT_EQ(copy.Table(), otherCrawl.get());
    EXPECT_EQ(copy.URLOf(1), "http://example.com/b");
    EXPECT_EQ(copy.RefsOf(0).at(1).Ancor, "go");
    EXPECT_EQ(copy.DataOf(0), nullptr);
}

namespace {

// The same list as item objects, read and written by the item objects alone.
class TPlainLinks : public TCollection
{
    Q_OBJECT
public:
    explicit TPlainLinks(QObject *parent) : TCollection(itemClass<TLinkItem>(), parent) {}
    // The cast is valid because the constructor gives TLinkItem as the item class, so the
    // collection creates no other kind.
    TLinkItem *Items(int i) const { return static_cast<TLinkItem *>(TCollection::Items(i)); }
};

class TPlainLinkDoc : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(TPlainLinks *Links READ Links)
public:
    TPlainLinks *Links() const { return m_links; }

private:
    // Owned by the document like the list in TLinkDoc. The property has the same name there, which
    // is what makes the bytes from "Links" onwards comparable.
    TPlainLinks *m_links = new TPlainLinks(this);
};

QStringList linesOf(const TLinkItems *links)
{
    QStringList lines;
    for (int i = 0; i < links->Count(); ++i) {
        QString line = links->URLOf(i) + " |";
        for (const TLinkRefRec &r : links->RefsOf(i))
            line += " " + r.Tag + "/" + r.Ancor + "/" + r.Attr;
        lines << line;
    }
    return lines;
}

// Must build exactly the same line as the overload above, since the tests compare the two results
// as text.
QStringList linesOf(const TPlainLinks *links)
{
    QStringList lines;
    for (int i = 0; i < links->Count(); ++i) {
        QString line = links->Items(i)->URL + " |";
        for (int k = 0; k < links->Items(i)->LinkRefs()->Count(); ++k) {
            const TLinkRef *r = links->Items(i)->LinkRefs()->Items(k);
            line += " " + r->Tag + "/" + r->Ancor + "/" + r->Attr;
        }
        lines << line;
    }
    return lines;
}

} // namespace

// Texts of every stored kind (short, longer than 255 characters, beyond
// Latin-1, empty) give the same bytes from the compact form as from item
// objects, also when lists repeat, and read back the same.
TEST(ztTypes, CompactLinksStoreEveryKindOfTextAsObjectsDo)
{
    const QString longText(300, QLatin1Char('w'));
    // Mixes letters within Latin-1, the euro sign beyond it, and a character that takes two UTF-16
    // units, so neither a Latin-1 nor a unit-by-unit shortcut would pass.
    const QString accented = QStringLiteral("Gr\u00fc\u00dfe \u20ac \U0001F600");
    const QList<TLinkRefRec> lists[] = {
        {{"a", "plain", ""}},
        {{"IMG", longText, "rel=nofollow"}, {"a", accented, longText}},
        {{"", "", ""}, {"a", "", "x"}},
        {},
    };
    const QString urls[] = {"http://example.com/", accented, longText, QString()};
    TLinkDoc compact;
    TPlainLinkDoc objects;
    for (int round = 0; round < 2; ++round) // the second round repeats every URL and list
        for (int i = 0; i < 4; ++i) {
            // Shifting the list by the round pairs each URL with a different list the second time:
            // URL 0 gets list 0, then list 1, and URL 3 gets list 3, then list 0. The embedded
            // flag is set only on this side, which is harmless because it is not stored.
            compact.Links()->AddLink(urls[i], i == 1, lists[(i + round) % 4]);
            auto *item = static_cast<TLinkItem *>(objects.Links()->Add());
            item->URL = urls[i];
            for (const TLinkRefRec &r : lists[(i + round) % 4]) {
                TLinkRef *ref = item->LinkRefs()->Add();
                ref->Tag = r.Tag;
                ref->Ancor = r.Ancor;
                ref->Attr = r.Attr;
            }
        }
    // The documents' class names differ; their properties must not.
    const auto properties = [](const QByteArray &stream) { return stream.mid(stream.indexOf("\x05Links")); };
    const QByteArray bytes = vx::test::streamOf(objects);
    EXPECT_EQ(properties(vx::test::streamOf(compact)), properties(bytes));
    EXPECT_EQ(properties(vx::test::streamOf(compact)), properties(bytes)) << "the second time, from what the first kept";

    TLinkDoc back;
    vx::test::loadStream(back, bytes);
    EXPECT_EQ(linesOf(back.Links()), linesOf(objects.Links()));
    EXPECT_EQ(properties(vx::test::streamOf(back)), properties(bytes));
}

// Whatever a stream holds (an item's order, properties it does not know,
// values of the wrong kind) and wherever it is cut off, the compact form reads
// what the item objects read.
TEST(ztTypes, CompactLinksReadWhatObjectsRead)
{
    using namespace vx::stored;
    // Writes a document by hand, since the normal writer would not produce the odd parts. The
    // stream names TPlainLinkDoc, yet it is loaded into both documents.
    StreamWriter w;
    w.writeSignature();
    w.writeShortString("TPlainLinkDoc");
    w.writeShortString("");
    w.writeShortString("Links");
    w.writeByte(quint8(ValueType::Collection));
    // An item is a list marker, its properties and an end mark. The helpers write the closing
    // marks themselves, so the nesting below cannot get out of balance.
    const auto item = [&](const std::function<void()> &body) {
        w.writeByte(quint8(ValueType::List));
        body();
        w.writeEndOfList();
    };
    const auto refs = [&](const std::function<void()> &body) {
        w.writeShortString("LinkRefs");
        w.writeByte(quint8(ValueType::Collection));
        body();
        w.writeEndOfList();
    };
    item([&] {
        w.writeProperty("URL", StreamValue::fromString("http://example.com/a"));
        refs([&] {
            item([&] {
                w.writeProperty("Tag", StreamValue::fromString("a"));
                w.writeProperty("Ancor", StreamValue::fromString("Start"));
            });
        });
    });
    w.writeValue(StreamValue::fromInteger(7)); // an item's order
    // Covers names in other letter case ("url", "TAG"), unknown properties that must be skipped
    // with their whole value, and a reference with nothing in it.
    item([&] {
        w.writeProperty("Extra", StreamValue::fromInteger(300));
        w.writeProperty("url", StreamValue::fromString("http://example.com/B"));
        w.writeProperty("IsLinkEmbedded", StreamValue::fromBool(true));
        refs([&] {
            w.writeValue(StreamValue::fromInteger(1));
            item([&] {
                w.writeProperty("TAG", StreamValue::fromString("img"));
                w.writeProperty("Attr", StreamValue::fromInteger(5)); // not a text: left empty
                w.writeProperty("Unknown", StreamValue::fromList({StreamValue::fromString("x")}));
            });
            item([] {});
        });
    });
    // A value of the wrong kind must not end the reading of the item: the second URL is still
    // reached and replaces the first.
    item([&] {
        w.writeProperty("URL", StreamValue::fromIdent("NotText"));
        w.writeProperty("LinkRefs", StreamValue::fromInteger(1)); // not a collection: passed over
        w.writeProperty("URL", StreamValue::fromString("http://example.com/last wins"));
    });
    // An item without a URL, whose only text is longer than 255 characters, so cuts also fall
    // inside a long string.
    item([&] { refs([&] { item([&] { w.writeProperty("Ancor", StreamValue::fromString(QString(280, 'z'))); }); }); });
    w.writeEndOfList();
    w.writeEndOfList(); // the document's properties
    w.writeEndOfList(); // and its children
    const QByteArray whole = w.data();

    // Grows the stream one byte at a time, so it ends once within every length, name, value and
    // end mark after the first four bytes. New documents are used for each cut, as anything left
    // from the previous one would hide a difference.
    for (qsizetype cut = 4; cut <= whole.size(); ++cut) {
        const QByteArray bytes = whole.left(cut);
        TLinkDoc compact;
        TPlainLinkDoc objects;
        vx::test::loadStream(compact, bytes);
        vx::test::loadStream(objects, bytes);
        ASSERT_EQ(linesOf(compact.Links()), linesOf(objects.Links())) << "cut at " << cut;
    }
    TLinkDoc compact;
    vx::test::loadStream(compact, whole);
    // The comparison above would also hold for two empty lists. This makes sure that the whole
    // stream really gives four links.
    EXPECT_EQ(compact.Links()->Count(), 4);
    EXPECT_EQ(compact.Links()->URLOf(2), "http://example.com/last wins");
}

#include "zttypes_test.moc"
