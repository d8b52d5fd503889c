// The analyzer's site list: the folder tree between the site's root and its
// pages, pages leaving it, and the order folders and pages are sorted in.
#include "pagetools/ztAnalyzerSiteModel.h"
#include "pagetools/ztSiteCheckerTypes.h"

#include <gtest/gtest.h>

namespace {

// The tree as lines: indentation by depth, the caption, "*" for a node with a page.
QStringList outline(const QAbstractItemModel &AModel, const TAnalyzerSiteModel &ASite, const QModelIndex &AParent = {},
                    int ADepth = 0)
{
    QStringList lines;
    for (int r = 0; r < AModel.rowCount(AParent); ++r) {
        const QModelIndex i = AModel.index(r, 0, AParent);
        // CaptionAt and ItemAt understand indexes of the site model alone, so an index from a
        // proxy is mapped first. The cast is unchecked: AModel has to be ASite itself or a
        // QSortFilterProxyModel on top of it.
        const QModelIndex source = &AModel == &ASite ? i : static_cast<const QSortFilterProxyModel &>(AModel).mapToSource(i);
        lines << QString(ADepth * 2, QLatin1Char(' ')) + ASite.CaptionAt(source) + (ASite.ItemAt(source) ? "*" : "");
        // The recursion goes on with the index of AModel, not the mapped one, so the lines keep
        // the order that AModel shows.
        lines += outline(AModel, ASite, i, ADepth + 1);
    }
    return lines;
}

class AnalyzerSiteModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The base address is set before the model sees the manager. It names the page that
        // becomes the root, and the folders below are counted from its directory, /shop/.
        manager.SetBaseURL(QStringLiteral("http://h.example/shop/index.html"));
        model.SetManager(&manager);
    }
    // Detaches the model while both objects are alive. As members they are destroyed in reverse
    // order, the model first, so the manager also outlives it.
    void TearDown() override { model.SetManager(nullptr); }
    TSiteCheckUrlItem *add(const char *AURL) { return manager.NewNode(QString::fromLatin1(AURL)); }

    TSiteCheckManager manager;
    TAnalyzerSiteModel model;
};

} // namespace

TEST_F(AnalyzerSiteModel, FoldersBetweenTheRootAndItsPages)
{
    add("http://h.example/shop/index.html");
    // This page needs the folder "a" before any page of that address exists. When /shop/a/ is
    // added next, it has to take over the existing node, which then shows as "a*", instead of
    // adding a second one.
    add("http://h.example/shop/a/b.html?x=1");
    TSiteCheckUrlItem *folder = add("http://h.example/shop/a/");
    // Outside /shop/ but on the same host, so it hangs below the root in a folder "other". The
    // page on another host gets a folder named after that host.
    add("http://h.example/other/z.html");
    // Differs from the earlier page in its query alone and still has to get a node of its own.
    add("http://h.example/shop/a/b.html?x=2");
    add("http://other.example/y.html");
    EXPECT_EQ(outline(model, model), (QStringList{
                                          QStringLiteral("http://h.example/shop/index.html*"),
                                          QStringLiteral("  a*"),
                                          QStringLiteral("    b.html?x=1*"),
                                          QStringLiteral("    b.html?x=2*"),
                                          QStringLiteral("  other"),
                                          QStringLiteral("    z.html*"),
                                          QStringLiteral("  other.example"),
                                          QStringLiteral("    y.html*"),
                                      }));
    // A page's node shows its address; a folder its caption.
    EXPECT_EQ(model.index(0, 0, model.index(0, 0)).data().toString(), QStringLiteral("http://h.example/shop/a/"));

    // A page with pages below keeps its node as a folder; a page alone goes
    // with its node and the folders that held nothing else.
    manager.DeleteURL(manager.IndexOfURL(folder->Loc));
    manager.DeleteURL(manager.IndexOfURL(QStringLiteral("http://h.example/other/z.html")));
    EXPECT_EQ(outline(model, model), (QStringList{
                                          QStringLiteral("http://h.example/shop/index.html*"),
                                          QStringLiteral("  a"),
                                          QStringLiteral("    b.html?x=1*"),
                                          QStringLiteral("    b.html?x=2*"),
                                          QStringLiteral("  other.example"),
                                          QStringLiteral("    y.html*"),
                                      }));
    // Clearing the manager's list has to empty the whole tree, the root node included.
    manager.ClearList();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(AnalyzerSiteModel, FoldersComeFirstThenTheColumnsOrder)
{
    add("http://h.example/shop/index.html");
    TSiteCheckUrlItem *z = add("http://h.example/shop/gamma.html");
    TSiteCheckUrlItem *b = add("http://h.example/shop/beta.html");
    add("http://h.example/shop/sub/page.html");
    // The values make the columns disagree: by address beta comes before gamma, by rating gamma
    // (40) before beta (90), by size beta (300) before gamma (2000). A sort by the wrong column
    // therefore shows up in at least one case.
    z->Rating = 40;
    b->Rating = 90;
    z->DocSize = 2000;
    b->DocSize = 300;
    TAnalyzerSortProxy proxy;
    proxy.setSourceModel(&model);
    struct TCase
    {
        int Column;
        Qt::SortOrder Order;
        QStringList Expected;
    };
    // "sub" stands first in the descending cases too, although simply reversing the ascending
    // order would put it last.
    const TCase cases[] = {
        {TAnalyzerSiteModel::colURL, Qt::AscendingOrder, {"sub", "beta.html*", "gamma.html*"}},
        {TAnalyzerSiteModel::colURL, Qt::DescendingOrder, {"sub", "gamma.html*", "beta.html*"}},
        {TAnalyzerSiteModel::colRating, Qt::AscendingOrder, {"sub", "gamma.html*", "beta.html*"}},
        {TAnalyzerSiteModel::colRating, Qt::DescendingOrder, {"sub", "beta.html*", "gamma.html*"}},
        {TAnalyzerSiteModel::colSize, Qt::AscendingOrder, {"sub", "beta.html*", "gamma.html*"}},
    };
    for (const TCase &c : cases) {
        proxy.sort(c.Column, c.Order);
        QStringList children;
        const QModelIndex root = proxy.index(0, 0);
        for (int r = 0; r < proxy.rowCount(root); ++r) {
            const QModelIndex source = proxy.mapToSource(proxy.index(r, 0, root));
            // A page is reduced to the part after its last slash and marked with "*", while a
            // folder without a page, such as "sub", has no address and gives its caption.
            const QString loc = model.ItemAt(source) ? model.ItemAt(source)->Loc : QString();
            children << (loc.isEmpty() ? model.CaptionAt(source) : loc.mid(loc.lastIndexOf('/') + 1) + "*");
        }
        EXPECT_EQ(children, c.Expected) << c.Column << " " << int(c.Order);
    }
}
