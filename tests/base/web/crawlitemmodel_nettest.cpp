// The crawl item model over a crawl of a loopback site: its four layouts, the
// live mirror of a running crawl, and a freed item never reachable from the
// manager's lists or the rows afterwards.
#include "core/ztGlobals.h"
#include "fixtures/HttpTestServer.h"
#include "platform/Wait.h"
#include "support/TestEnv.h"
#include "web/ztCrawlItemModel.h"
#include "web/ztSiteMapManager.h"

#include <QSet>

#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpTestServer;

namespace {

QByteArray page(const QList<QByteArray> &links)
{
    QByteArray body = "<html><head><title>T</title></head><body>";
    for (const QByteArray &l : links)
        body += "<a href=\"" + l + "\">link</a>\n";
    return body + "</body></html>";
}

class CrawlModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DataFolder = env.path(QStringLiteral("data/"));
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        // Another host of the same machine: "localhost" is not "127.0.0.1".
        const QByteArray other = "http://localhost:" + QByteArray::number(srv.port()) + "/ext.html";
        srv.route("/", HttpReply::html(page({"/a.html", "/docs/b.html", "/docs/sub/c.html", "/missing.html", other})));
        srv.route("/a.html", HttpReply::html(page({"/", "/docs/b.html", "/missing.html"})));
        srv.route("/docs/b.html", HttpReply::html(page({"sub/c.html", "/missing.html"})));
        srv.route("/docs/sub/c.html", HttpReply::html(page({"/a.html"})));
        srv.route("/ext.html", HttpReply::html(page({})));
        srv.route("/missing.html", HttpReply::html("gone", 404));
        model.SetManager(&m);
    }

    void crawl()
    {
        m.SetBaseURL(srv.url("/"));
        m.Start();
        ASSERT_TRUE(vx::waitUntil([&] { return !m.Scanning && m.Window()->Channel()->Running() == 0; }, 20000));
    }

    QStringList captions(const QModelIndex &parent = {}) const
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(parent); ++r)
            out << model.index(r, 0, parent).data().toString();
        return out;
    }
    QModelIndex child(const QModelIndex &parent, const QString &caption) const
    {
        for (int r = 0; r < model.rowCount(parent); ++r)
            if (model.index(r, 0, parent).data().toString() == caption)
                return model.index(r, 0, parent);
        ADD_FAILURE() << "no row " << caption.toStdString();
        return {};
    }
    QSet<TXMLUrlItem *> liveItems() const
    {
        QSet<TXMLUrlItem *> live;
        for (int i = 0; i < m.XMLUrlItems()->Count(); ++i)
            live.insert(m.XMLUrlItems()->Items(i));
        return live;
    }

    vx::test::TestEnv env;
    HttpTestServer srv;
    TLinkCheckManager m;
    TCrawlItemModel model;
};

} // namespace

TEST_F(CrawlModel, MirrorsTheCrawlAndRebuildsInEveryLayout)
{
    crawl();
    const int items = m.XMLUrlItems()->Count();
    ASSERT_EQ(items, 6); // root, a, b, c, missing, ext (skipped external)
    // While crawling, every found item became a row in list order.
    ASSERT_EQ(model.rowCount(), items);
    for (int i = 0; i < items; ++i)
        EXPECT_EQ(model.ItemAt(model.index(i, 0)), m.XMLUrlItems()->Items(i));
    EXPECT_EQ(model.CheckedItems().size(), items);

    const QString ext = QStringLiteral("http://localhost:%1/ext.html").arg(srv.port());
    model.OnFilter = [](TXMLUrlItem *item) { return item->Status == tsSkipExternal; };

    // Plain: one checked row per item that passes the filter.
    model.SetLayout(TCrawlItemModel::clPlain);
    model.LoadTree();
    EXPECT_EQ(model.rowCount(), items - 1);
    EXPECT_FALSE(captions().contains(ext));
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Hierarchy: the start page's row holds the site's folders; only
    // internal HTML pages appear (not the 404 page, not the other host).
    model.SetLayout(TCrawlItemModel::clHierarchy);
    model.LoadTree();
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(root.data().toString(), m.BaseURL());
    EXPECT_EQ(model.ItemAt(root), m.XMLUrlItems()->Items(0));
    EXPECT_EQ(captions(root), (QStringList{QStringLiteral("a.html"), QStringLiteral("docs")}));
    const QModelIndex docs = child(root, QStringLiteral("docs"));
    EXPECT_EQ(model.ItemAt(docs), nullptr); // a folder, no page
    EXPECT_FALSE(docs.data(Qt::CheckStateRole).isValid()); // folders have no box
    EXPECT_EQ(model.index(0, 0, docs).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    const QModelIndex sub = child(docs, QStringLiteral("sub"));
    const QModelIndex c = child(sub, QStringLiteral("c.html"));
    ASSERT_TRUE(c.isValid());
    EXPECT_EQ(model.ItemAt(c)->Loc, srv.url("/docs/sub/c.html"));
    EXPECT_EQ(model.Row(c).Depth, 3);

    // Grouped: rows under their host, the filter applied.
    model.SetLayout(TCrawlItemModel::clGrouped);
    model.LoadTree();
    EXPECT_EQ(captions(), QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(model.rowCount(model.index(0, 0)), items - 1);

    // By domain: every item under its host, no filter.
    model.SetLayout(TCrawlItemModel::clByDomain);
    model.LoadTree();
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}));
    EXPECT_EQ(model.rowCount(model.index(0, 0)), items - 1);
    const QModelIndex extRow = model.index(0, 0, model.index(1, 0));
    EXPECT_EQ(model.ItemAt(extRow)->Loc, ext);
    EXPECT_EQ(model.TopItems().size(), items);
}

TEST_F(CrawlModel, ChildRowsFollowTheirItems)
{
    crawl();
    TXMLUrlItem *missing = m.FindItemByURL(srv.url("/missing.html"));
    ASSERT_TRUE(missing);
    QList<TCrawlChild> children;
    for (int k = missing->InLinks()->Count() - 1; k >= 0; --k)
        children << TCrawlChild{static_cast<TXMLUrlItem *>(missing->InLinks()->DataOf(k)), k};
    ASSERT_EQ(children.size(), 3);
    model.SetChildren(missing, children);
    const QModelIndex row = model.IndexOf(missing);
    ASSERT_EQ(model.rowCount(row), 3);
    EXPECT_EQ(model.Row(model.index(0, 0, row)).ParentItem, missing);
    EXPECT_EQ(model.Row(model.index(0, 0, row)).Tag, 2);
    // Setting them again replaces them.
    model.SetChildren(missing, children.mid(0, 1));
    EXPECT_EQ(model.rowCount(model.IndexOf(missing)), 1);
}

TEST_F(CrawlModel, DeletedItemLeavesNoListAndNoRow)
{
    crawl();
    m.PrepareStatistics();
    ASSERT_FALSE(m.BrokenLinks.isEmpty());
    ASSERT_FALSE(m.BrokenPages.isEmpty());
    ASSERT_FALSE(m.ExternalLinks.isEmpty());
    ASSERT_FALSE(m.ExternalDomains.isEmpty());
    // Hang referrer rows under the broken page: they carry other items.
    TXMLUrlItem *missing = m.FindItemByURL(srv.url("/missing.html"));
    QList<TCrawlChild> children;
    for (int k = 0; k < missing->InLinks()->Count(); ++k)
        children << TCrawlChild{static_cast<TXMLUrlItem *>(missing->InLinks()->DataOf(k)), k};
    model.SetChildren(missing, children);

    const auto lists = [this] {
        return QList<const TLinkList *>{&m.ValidLinks,  &m.BrokenLinks,   &m.MovedLinks,
                                        &m.BrokenPages, &m.ExternalLinks, &m.ExternalDomains};
    };
    // Delete the pages the lists name, one at a time (the root links to the
    // other host and to the broken page; the broken page itself; a referrer).
    for (const QString &path : {QStringLiteral("/a.html"), QStringLiteral("/missing.html"), QStringLiteral("/")}) {
        const int index = m.IndexOfURL(srv.url(path));
        ASSERT_GE(index, 0) << path.toStdString();
        TXMLUrlItem *gone = m.XMLUrlItems()->Items(index);
        m.DeleteURL(index);
        const QSet<TXMLUrlItem *> live = liveItems();
        for (const TLinkList *list : lists())
            for (auto it = list->cbegin(); it != list->cend(); ++it)
                EXPECT_TRUE(!it.value() || live.contains(it.value()))
                    << path.toStdString() << " still in a list as " << it.key().toStdString();
        for (int i = 0; i < m.XMLUrlItems()->Count(); ++i) {
            const TLinkItems *in = m.XMLUrlItems()->Items(i)->InLinks();
            for (int k = 0; k < in->Count(); ++k)
                EXPECT_NE(in->DataOf(k), gone);
        }
        EXPECT_FALSE(model.IndexOf(gone).isValid());
        for (TXMLUrlItem *shown : model.TopItems())
            EXPECT_TRUE(live.contains(shown));
    }
    // The statistics made again name only live items.
    m.PrepareStatistics();
    // Clearing empties every list and every row.
    m.ClearList();
    for (const TLinkList *list : lists())
        EXPECT_TRUE(list->isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
}
