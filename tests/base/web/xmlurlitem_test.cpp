// The crawled-page record: its stored form, defaults, lifecycle and helpers.
#include "web/ztSiteMapTypes.h"

#include "generalutils/StoredProperties.h"
#include "platform/DateTime.h"
#include "platform/Wait.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QPointer>
#include <QSemaphore>
#include <gtest/gtest.h>

using vx::stored::PropKind;

// A stored crawl: the items as a collection of a document.
class TCrawlDoc : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(TXMLUrlItems *Items READ Items)
public:
    explicit TCrawlDoc(QObject *parent = nullptr) : TBaseComponentStorage(parent) {}
    // The property has no WRITE, so loading has to fill this existing collection and cannot put
    // another in its place.
    TXMLUrlItems *Items() const { return m_items; }

private:
    TXMLUrlItems *m_items = new TXMLUrlItems(this);
};

namespace {

const QList<vx::stored::PropInfo> &itemProperties()
{
    return vx::stored::classProperties(&TXMLUrlItem::staticMetaObject);
}

// Gives every property a value that differs from a new item's.
void fillAll(TXMLUrlItem &item)
{
    // The counter goes into nearly every value, so two properties of the same kind that were
    // swapped in the stream would not compare equal.
    int n = 0;
    for (const auto &p : itemProperties()) {
        ++n;
        switch (p.kind) {
        case PropKind::Integer: p.property.write(&item, 100 + n); break;
        // The value lies beyond 32 bits, so a cut to int anywhere on the way would show.
        case PropKind::Int64: p.property.write(&item, qint64(10000000000LL + n)); break;
        // Flipping the current value works whichever way the property starts out.
        case PropKind::Boolean: p.property.write(&item, !p.property.read(&item).toBool()); break;
        case PropKind::Enum: vx::stored::writeOrdinal(&item, p, 3); break;
        // A set is written as a bit mask with one bit for each member's ordinal.
        case PropKind::Set: vx::stored::writeOrdinal(&item, p, (1 << ltIMG) | (1 << ltScript)); break;
        // A quarter is exact in binary, so the value can be compared without a tolerance. In a
        // date it adds a time of day, six hours, that must survive as well.
        case PropKind::Float: case PropKind::Date: p.property.write(&item, 45000.25 + n); break;
        case PropKind::String:
            // The "ä" makes the text depend on the encoding being kept, and the name ties it to
            // its property.
            p.property.write(&item, QStringLiteral("%1 ä %2").arg(p.name).arg(n));
            break;
        // Object properties have no single value to write, so their contents are filled in one by
        // one below.
        default: break;
        }
    }
    item.ChildLinks()->Add("http://127.0.0.1/child");
    item.ReferencedFrom()->Add("http://127.0.0.1/ref");
    item.HREFLangs()->Add("http://127.0.0.1/de/=de");
    TLinkItem *in = item.InLinks()->Add();
    in->URL = "http://127.0.0.1/from";
    TLinkRef *r = in->LinkRefs()->Add();
    r->Tag = "a";
    r->Ancor = "Home";
    r->Attr = "nofollow";
    TLinkItem *out = item.OutLinks()->ForceAdd("http://127.0.0.1/to");
    // Two references on one link check that the nested collection keeps its count and order.
    out->LinkRefs()->Add()->Tag = "img";
    out->LinkRefs()->Add()->Tag = "a";
    out->IsLinkEmbedded = true;
}

QString valueText(const TXMLUrlItem &item, const vx::stored::PropInfo &p)
{
    if (p.kind == PropKind::Object) {
        const TPersistent *o = vx::stored::readObject(&item, p);
        if (auto s = qobject_cast<const TStrings *>(o))
            return s->List().join('|');
        if (auto links = qobject_cast<const TLinkItems *>(o)) {
            QStringList parts;
            for (int i = 0; i < links->Count(); ++i) {
                QStringList refs;
                for (int j = 0; j < links->Items(i)->LinkRefs()->Count(); ++j) {
                    const TLinkRef *r = links->Items(i)->LinkRefs()->Items(j);
                    refs << r->Tag + '/' + r->Ancor + '/' + r->Attr;
                }
                parts << links->Items(i)->URL + '[' + refs.join(',') + ']';
            }
            return parts.join('|');
        }
        return QStringLiteral("?");
    }
    // The ordinal is added because the text of an enumeration or set may not tell its values
    // apart. Other kinds simply end in "#0".
    return p.property.read(&item).toString() + QLatin1Char('#')
           + QString::number(p.kind == PropKind::Set || p.kind == PropKind::Enum
                                 ? vx::stored::readOrdinal(&item, p)
                                 : 0);
}

} // namespace

TEST(XMLUrlItem, PropertiesInStreamOrder)
{
    // name and whether the stream keeps it
    const std::pair<const char *, bool> expected[] = {
        {"Loc", true}, {"Lastmod", true}, {"LastmodCustom", true}, {"LastmodMode", true},
        {"Changefreq", true}, {"Priority", true}, {"Title", true}, {"Description", true},
        {"Encoding", true}, {"Robots", true}, {"Keywords", true}, {"Refresh", true},
        {"DocSize", true}, {"FullSize", true}, {"Status", true}, {"Level", true},
        {"StatusCode", true}, {"StatusDesc", true}, {"ContentType", true}, {"ErrorCode", true},
        {"ErrorDesc", true}, {"ChildLinks", false}, {"ReferencedFrom", false},
        {"ReportLinks", true}, {"IsLinkInternal", true}, {"CompressedFileName", false},
        {"PageRank", true}, {"FramesCount", true}, {"H1", true}, {"H2", true}, {"H3", true},
        {"ScriptsCount", true}, {"EmbeddedScripts", true}, {"SessionIDCount", true},
        {"ExternalScripts", true}, {"ExternalCSS", true}, {"AncorText", true}, {"Target", true},
        {"IPAddress", true}, {"CountryCode", true}, {"AddedOn", true}, {"Source", true},
        {"seoMOZChecked", true}, {"mozRank", true}, {"SubDomainMozRank", true},
        {"PageAuthority", true}, {"DomainAuthority", true}, {"AlexaRank", true},
        {"HTMLErrors", true}, {"HTMLWarnings", true}, {"LinkErrors", true},
        {"NoFollowCount", false}, {"LinksCount", true}, {"InLinks", true}, {"OutLinks", true},
        {"HREFLangs", false}, {"InSiteMap", true}};
    // Name, position and stored flag are all part of the check, so adding, moving or renaming a
    // property means changing this table and both counts.
    const auto &props = itemProperties();
    // The sizes have to be fatal checks, since the loop below indexes both tables up to 57.
    ASSERT_EQ(props.size(), 57);
    ASSERT_EQ(std::size(expected), 57u);
    for (int i = 0; i < 57; ++i) {
        // The number shown is counted from 1, unlike the index.
        EXPECT_EQ(props[i].name, QString::fromLatin1(expected[i].first)) << "#" << i + 1;
        EXPECT_EQ(props[i].stored, expected[i].second) << expected[i].first;
        EXPECT_NE(props[i].kind, PropKind::Unsupported) << expected[i].first;
    }
    for (const char *date : {"Lastmod", "LastmodCustom", "AddedOn", "seoMOZChecked"})
        EXPECT_EQ(vx::stored::findProperty(&TXMLUrlItem::staticMetaObject, date)->kind, PropKind::Date);
    EXPECT_EQ(vx::stored::findProperty(&TXMLUrlItem::staticMetaObject, "DocSize")->kind, PropKind::Int64);
}

TEST(XMLUrlItem, NewItemDefaults)
{
    // The item takes its AddedOn from the clock while it is constructed, so the clock is fixed
    // just for that moment and released right after.
    vx::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(15, 30)));
    TXMLUrlItem item;
    vx::resetClock();
    // A value equal to its declared default is left out of the stream and comes back as whatever
    // the constructor sets. The two must therefore agree, or such a value would change on loading.
    EXPECT_TRUE(vx::stored::defaultMismatches(&item).isEmpty())
        << vx::stored::defaultMismatches(&item).join(", ").toStdString();
    EXPECT_EQ(item.Priority, 0.5);
    EXPECT_EQ(item.PageRank, 1.0);
    EXPECT_TRUE(item.IsLinkInternal);
    EXPECT_EQ(item.Status, tsPending);
    // Only the day is kept: 15:30 becomes midnight.
    EXPECT_EQ(item.AddedOn, vx::toTDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0))));
    EXPECT_TRUE(item.ReportLinks == (TLinkTags{ltA, ltAREA, ltFRAME, ltIFRAME}));
    // No count can be negative, so a sum of 0 means that each list is empty.
    EXPECT_EQ(item.ChildLinks()->Count() + item.ReferencedFrom()->Count() + item.InLinks()->Count()
                  + item.OutLinks()->Count() + item.HREFLangs()->Count(),
              0);
    EXPECT_EQ(item.ExtraData(), nullptr);
}

TEST(XMLUrlItem, StreamAndXmlRoundTripKeepStoredValuesOnly)
{
    vx::test::TestEnv env;
    TCrawlDoc doc;
    fillAll(*doc.Items()->Add());
    doc.Items()->Add()->SetLoc(QStringLiteral("http://127.0.0.1/defaults")); // a second, nearly default item
    const QString file = env.path("technical.dat");
    doc.SaveToFile(file);
    doc.ExportToXML(env.path("technical.xml"));

    // Pass 0 reads the streamed file, pass 1 the XML export of the same document.
    for (int form = 0; form < 2; ++form) {
        TCrawlDoc back;
        if (form == 0)
            back.LoadFromFile(file);
        else
            back.ImportFromXML(env.path("technical.xml"));
        ASSERT_EQ(back.Items()->Count(), 2) << form;
        // Supplies the expected value for properties that are not stored: they must come back as
        // in a new item, although fillAll changed them in the source.
        TXMLUrlItem fresh;
        for (int i = 0; i < 2; ++i) {
            const TXMLUrlItem &a = *doc.Items()->Items(i);
            const TXMLUrlItem &b = *back.Items()->Items(i);
            for (const auto &p : itemProperties()) {
                // The first item is still compared, because fillAll gave it a fixed date.
                if (p.name == QLatin1String("AddedOn") && i == 1)
                    continue; // today, from the clock of each constructor
                const QString want = valueText(p.stored ? a : fresh, p);
                EXPECT_EQ(valueText(b, p), want) << "form " << form << " item " << i << " "
                                                 << p.name.toStdString();
            }
        }
    }
}

TEST(XMLUrlItem, BacklinkTextsKeepTheirSeparators)
{
    vx::test::TestEnv env;
    TCrawlDoc doc;
    TXMLUrlItem *item = doc.Items()->Add();
    // The closing separator belongs to the value, so nothing may trim the text on its way through
    // the file.
    item->AncorText = QStringLiteral("Home\x01Start\x01");
    item->Target = QStringLiteral("http://127.0.0.1/\x01http://127.0.0.1/x\x01");
    doc.SaveToFile(env.path("b.dat"));
    TCrawlDoc back;
    back.LoadFromFile(env.path("b.dat"));
    ASSERT_EQ(back.Items()->Count(), 1);
    EXPECT_EQ(back.Items()->Items(0)->AncorText, item->AncorText);
    EXPECT_EQ(back.Items()->Items(0)->Target, item->Target);
}

TEST(XMLUrlItem, ValuesEqualToTheirDefaultsAreLeftOut)
{
    vx::test::TestEnv env;
    TCrawlDoc doc;
    TXMLUrlItem *item = doc.Items()->Add();
    item->SetLoc(QStringLiteral("http://127.0.0.1/"));
    // If this zero were left out, the item would come back with the day of loading.
    item->AddedOn = 0;
    doc.ExportToXML(env.path("d.xml"));
    QFile f(env.path("d.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    // The quotes are part of the search, so a short name such as Title is not found inside a
    // longer word.
    for (const char *absent : {"\"IsLinkInternal\"", "\"ReportLinks\"", "\"Level\"", "\"DocSize\"",
                               "\"Title\"", "\"InSiteMap\""})
        EXPECT_FALSE(xml.contains(absent)) << absent;
    // Floating-point values and enumerations without a declared default are
    // written, and so is a zero date whose constructor value is today.
    for (const char *present : {"\"Priority\"", "\"PageRank\"", "\"Status\"", "\"Changefreq\"", "\"AddedOn\""})
        EXPECT_TRUE(xml.contains(present)) << present;
}

TEST(XMLUrlItem, AutoPriorityAndLinksCount)
{
    // The priority falls from 0.9 to 0.6 to 0.1 over the first three levels and then stays there,
    // so level 5 gives no less than level 2.
    const std::pair<int, double> cases[] = {{0, 0.9}, {1, 0.6}, {2, 0.1}, {5, 0.1}};
    for (auto [level, priority] : cases) {
        TXMLUrlItem item;
        item.Level = level;
        EXPECT_NEAR(item.AutoPriority(), priority, 1e-12) << level;
        // Stricter than the tolerance above: not even a rounding error may take the result below
        // the floor.
        EXPECT_GE(item.AutoPriority(), 0.1);
    }
    TXMLUrlItem two;
    two.Level = 2;
    // Exact on purpose, since a value a rounding step away from 0.1 would pass the near check.
    EXPECT_EQ(two.AutoPriority(), 0.1);

    TXMLUrlItem item;
    TLinkItem *l = item.OutLinks()->ForceAdd("http://127.0.0.1/a");
    l->LinkRefs()->Add();
    l->LinkRefs()->Add();
    item.OutLinks()->ForceAdd("http://127.0.0.1/b")->LinkRefs()->Add();
    // References are counted, not links: two on the first link and one on the second.
    EXPECT_EQ(item.GetLinksCount(), 3);
    item.LinksCount = 7;
    // Once LinksCount is set, it takes precedence over counting, although the three references are
    // still there.
    EXPECT_EQ(item.GetLinksCount(), 7);
}

TEST(XMLUrlItem, ChangeFrequencyNames)
{
    const std::pair<TChangeFrequency, const char *> names[] = {
        {cfAlways, "always"}, {cfHourly, "hourly"}, {cfDaily, "daily"}, {cfWeekly, "weekly"},
        {cfMonthly, "monthly"}, {cfYearly, "yearly"}, {cfNever, "never"}, {cfNone, ""}};
    for (auto [value, name] : names) {
        EXPECT_EQ(ChangeFrequencyName(value), QString::fromLatin1(name));
        // Names are matched without regard to case, and the empty name leads back to cfNone.
        EXPECT_EQ(ChangeFrequencyOf(QString::fromLatin1(name).toUpper()), value) << name;
    }
    // An unknown name falls back to cfAlways, not to cfNone.
    EXPECT_EQ(ChangeFrequencyOf("fortnightly"), cfAlways);
}

TEST(XMLUrlItem, ExtraDataIsOwned)
{
    // A QPointer turns null when its object is destroyed, which lets the test see each deletion
    // without touching freed memory.
    QPointer<QObject> first = new QObject;
    QPointer<QObject> second = new QObject;
    {
        TXMLUrlItem item;
        item.SetExtraData(first);
        // Freeing the old data without comparing first would destroy the very object being set.
        item.SetExtraData(first); // the same again keeps it
        EXPECT_FALSE(first.isNull());
        item.SetExtraData(second);
        EXPECT_TRUE(first.isNull()) << "replaced data is freed";
    }
    EXPECT_TRUE(second.isNull()) << "freed with the item";
    TXMLUrlItem empty; // and an item without data frees cleanly
}

TEST(XMLUrlItem, DecodedContent)
{
    vx::test::TestEnv env;
    TXMLUrlItem item;
    EXPECT_EQ(item.DecodedContent(), QString());
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "e" is one.
    item.CachedFile = env.writeFile("cache/utf8",
                                    "<meta charset=\"utf-8\"><p>Gr\xC3\xBC\xC3\x9F" "e &amp; caf%C3%A9</p>");
    // The markup as it stands: an escaped tag is no tag, a "%" no escape.
    EXPECT_EQ(item.DecodedContent(), QStringLiteral("<meta charset=\"utf-8\"><p>Grüße &amp; caf%C3%A9</p>"));
    // With no charset declared, the bytes are read in the single-byte code page, where FC is "ü"
    // and DF is "ß".
    item.CachedFile = env.writeFile("cache/ansi", "<p>Gr\xFC\xDF" "e &lt;b&gt;</p>");
    EXPECT_EQ(item.DecodedContent(), QStringLiteral("<p>Grüße &lt;b&gt;</p>"));
    // The item still holds the path, so this differs from the first check, where none was set.
    QFile::remove(item.CachedFile);
    EXPECT_EQ(item.DecodedContent(), QString()) << "deleted cache file";
}

namespace {
// The manager's window: records the crawl messages it gets.
class Window : public QObject
{
public:
    QList<TLinkCheckMessage> got;
    bool event(QEvent *e) override
    {
        // Events of other types go to the base class, so the usual QObject handling still works.
        if (e->type() != TLinkCheckEvent::eventType())
            return QObject::event(e);
        got << static_cast<TLinkCheckEvent *>(e)->Message;
        return true;
    }
};

class Worker : public QThread
{
public:
    // Has to be set before the thread starts, because run() uses it without a check.
    QSemaphore *stopped;
    void run() override
    {
        // Ends only when asked to, so a release of the semaphore proves that Stop() reached the
        // thread. The request is noticed within about 5 ms.
        while (!isInterruptionRequested())
            msleep(5);
        stopped->release();
    }
};
} // namespace

TEST(XMLUrlItem, StartStopAndAbort)
{
    // Declared ahead of the items that point to it, so it is destroyed after them.
    Window window;
    TXMLUrlItem item;
    item.ManagerWindow = &window;

    SetLinkCheckThreadFactory({});
    // Without a factory there is no worker to run, so Start() throws before it touches the status.
    EXPECT_THROW(item.Start(), vx::Error);
    EXPECT_EQ(item.Status, tsPending) << "nothing changes without a worker";

    QSemaphore stopped;
    // The factory hands over a thread that is not yet running, and starting it is left to the
    // item. The worker deletes itself once it has finished, so nobody else may delete it.
    SetLinkCheckThreadFactory([&](TXMLUrlItem *) {
        auto *w = new Worker;
        w->stopped = &stopped;
        QObject::connect(w, &QThread::finished, w, &QObject::deleteLater);
        return w;
    });
    const int before = LinkCheckThreadsCount;
    item.Start();
    EXPECT_EQ(item.Status, tsActive);
    EXPECT_EQ(LinkCheckThreadsCount, before + 1);
    ASSERT_FALSE(item.Thread.isNull());
    // A posted message arrives only when events are processed, so the list stays empty until the
    // wait below.
    EXPECT_TRUE(window.got.isEmpty()) << "the start message is posted";
    EXPECT_TRUE(vx::waitUntil([&] { return !window.got.isEmpty(); }, 5000));
    // value(0) gives a default instead of failing on an empty list, so a timeout above is reported
    // as a mismatch and not as a crash.
    EXPECT_EQ(window.got.value(0), WM_LINKCHECK_STARTED);

    item.Stop();
    // The status changes at once, without waiting for the worker to end.
    EXPECT_EQ(item.Status, tsAborted);
    EXPECT_TRUE(stopped.tryAcquire(1, 5000)) << "the worker was asked to stop";
    // Thread becomes null by itself when the worker is deleted, which needs the event loop to run
    // after the thread has finished.
    EXPECT_TRUE(vx::waitUntil([&] { return item.Thread.isNull(); }, 5000));
    LinkCheckThreadsCount = before; // the real worker lowers it as it ends

    TXMLUrlItem pending;
    pending.ManagerWindow = &window;
    // Aborting an item that was never started needs no worker, and its message is there without
    // any events being processed, unlike the start message.
    pending.Abort();
    EXPECT_EQ(pending.Status, tsAborted);
    EXPECT_EQ(window.got.last(), WM_LINKCHECK_ABORTED) << "sent at once";
    // The factory holds a reference to the local semaphore, so it must be removed before this
    // function returns.
    SetLinkCheckThreadFactory({});
}

#include "xmlurlitem_test.moc"
