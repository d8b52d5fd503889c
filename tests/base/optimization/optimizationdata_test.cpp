// The lists of the optimisation view: the check tree and the problem list
// from an analysis, the page tree from a crawl, cell texts, sort orders, the
// status commands and the small rules.
#include "analysis/ztOptimizationData.h"

#include "base/optimization/OptimizationFixture.h"
#include "core/ztGlobals.h"
#include "core/ztProjectTypes.h"
#include "core/ztUtilsText.h"
#include "web/ztSiteMapManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class OptimizationData : public testing::Test
{
protected:
    // The hooks are shared by the whole process. Without this reset, a hook set by one test, whose
    // lambda refers to that test's local variables, would still be called in the next.
    void TearDown() override { OptimizationHooks() = {}; }

    QStringList problemTitles(const TOptimizationLists &lists) const
    {
        QStringList titles;
        for (const TsviValueItem *item : lists.Problems)
            titles << item->Title;
        return titles;
    }
    vx::test::OptimizationFixture fx;
};

// Whether sub-items are listed depends on the group number divided by 256: 1024 and 1536 give 4
// and 6, so their sub-items appear, while 256 gives 1. Title tag (1793) is an element without
// sub-items and is listed itself, although its group 1792 gives the odd 7.
TEST_F(OptimizationData, ProblemListTakesEvenGroupSubItemsAndCheckedLeafElements)
{
    TOptimizationLists lists;
    BuildOptimizationLists(fx.project->AnalysisItem(), nullptr, lists);
    // Group 256 (odd multiple of 256) keeps its per-page sub-items out;
    // the unchecked meta check and optimised items stay out too.
    EXPECT_EQ(problemTitles(lists),
              (QStringList{QStringLiteral("Engine A"), QStringLiteral("garden chairs"), QStringLiteral("Title tag")}));
    // Roots and Children hold indexes into Nodes, not pointers. The four roots are the groups 256,
    // 1024, 1536 and 1792.
    ASSERT_EQ(lists.Tree.Roots.size(), 4u);
    const auto &tech = lists.Tree.Nodes[size_t(lists.Tree.Roots[0])];
    EXPECT_EQ(tech.Children.size(), 2u);
    EXPECT_TRUE(lists.Tree.IsElement(tech.Children[0]));
    // The tree keeps the two sub-items that the problem list leaves out, so the two lists follow
    // different rules.
    EXPECT_EQ(lists.Tree.Nodes[size_t(tech.Children[0])].Children.size(), 2u);
}

TEST_F(OptimizationData, FilterHidesItemsAndEmptiesGroups)
{
    TOptimizationLists lists;
    // The callback returns true for an item to hide. Integer division maps 1792 to 1795 onto 7, so
    // the home page group and its three elements stay, and the other groups must not remain as
    // empty roots.
    BuildOptimizationLists(
        fx.project->AnalysisItem(),
        [](const TsviValueItem *item) { return item->ID / 256 != 7; }, // keep the home page only
        lists);
    ASSERT_EQ(lists.Tree.Roots.size(), 1u);
    EXPECT_EQ(lists.Tree.Nodes[size_t(lists.Tree.Roots[0])].Item->ID, 1792);
    EXPECT_EQ(problemTitles(lists), QStringList{QStringLiteral("Title tag")});
    // Counts elements only: 2 + 1 covers 1793 to 1795, and the group itself is not included. Two
    // are not optimized but one problem is listed, so the status alone does not put an element in
    // the problem list.
    const TStatusCounts counts = CountElementStatus(lists.Tree);
    EXPECT_EQ(counts.NotOptimized, 2);
    EXPECT_EQ(counts.Optimized, 1);
    EXPECT_EQ(counts.Excluded + counts.Unknown, 0);
}

// The hook must run once for each group and element, a group before its elements, and not for the
// sub-items, whose IDs would otherwise show up in the list.
TEST_F(OptimizationData, CatalogueHookFillsGroupsAndElements)
{
    QList<int> filled;
    OptimizationHooks().InitializeItem = [&](TsviValueItem *item) { filled << item->ID; };
    TOptimizationLists lists;
    BuildOptimizationLists(fx.project->AnalysisItem(), nullptr, lists);
    EXPECT_EQ(filled, (QList<int>{256, 257, 258, 1024, 1025, 1536, 1537, 1792, 1793, 1794, 1795}));
}

TEST_F(OptimizationData, ProblemCells)
{
    TsviValueItem *pageSub = fx.find(258)->SubItems()->Items(0);
    // Mixed line ends on purpose: both \r\n and \n must become one ", " so that the text fits a
    // single cell.
    pageSub->Data = QStringLiteral("a\r\nb\nc");
    TsviValueItem *rankSub = fx.find(1537)->SubItems()->Items(0);
    const QString url = fx.project->URL;
    struct Case
    {
        TsviValueItem *item;
        int column;
        QString text;
    } cases[] = {
        {pageSub, pcProblem, QStringLiteral("a, b, c")},
        {pageSub, pcCategory, QStringLiteral("Links")},
        {pageSub, pcDocument, QStringLiteral("https://www.example.com/a.html")},
        {rankSub, pcDocument, url}, // sub-items of groups from 1536 on name the site
        {fx.find(1793), pcCategory, QStringLiteral("Title tag")},
        {fx.find(1793), pcDocument, url},
        {fx.find(1793), pcImportance, QStringLiteral("Very Important")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProblemCellText(c.item, c.column, url), c.text) << c.item->Title.toStdString() << " " << c.column;
}

TEST_F(OptimizationData, AnalysisCells)
{
    TsviValueItem *title = fx.find(1793);
    // The group index alone adds nothing to the element cell. A prefix appears once the hook
    // supplies a caption for that index, as "Title: Title tag".
    title->GroupIndex = 1;
    EXPECT_EQ(AnalysisCellText(title, acElement, false), QStringLiteral("Title tag"));
    OptimizationHooks().CategoryCaption = [](int i) { return i == 1 ? QStringLiteral("Title") : QString(); };
    EXPECT_EQ(AnalysisCellText(title, acElement, false), QStringLiteral("Title: Title tag"));
    EXPECT_EQ(AnalysisCellText(title, acStatus, false), QStringLiteral("Not optimized"));
    EXPECT_EQ(AnalysisCellText(title, acValue, false), QStringLiteral("20 %"));
    // The last argument is true for a group row, here 1792. Such a row has no value but does show
    // its description.
    EXPECT_EQ(AnalysisCellText(fx.find(1792), acValue, true), QString());
    EXPECT_EQ(AnalysisCellText(fx.find(1792), acDescription, true), QStringLiteral("Home page description"));
}

TEST_F(OptimizationData, SortByTextIsStableAndLocaleAware)
{
    // The C locale of a test run compares code points; users have a language.
    const QLocale saved;
    // This has to come before OptimizationCollator() is called, so that the collator can pick up
    // the German rules.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QStringList texts{QStringLiteral("b"), QStringLiteral("Ä"), QStringLiteral("a"), QStringLiteral("b"),
                            QStringLiteral("z"), QStringLiteral("A")};
    std::vector<int> order{0, 1, 2, 3, 4, 5};
    // The indexes are sorted and the texts stay where they are; the function turns an index into
    // its text. This lets the test tell the two equal "b" entries, 0 and 3, apart.
    SortByText(order, [&](int i) { return texts[i]; }, OptimizationCollator());
    QStringList sorted;
    for (int i : order)
        sorted << texts[i];
    // Compared in lower case, because the test does not lay down whether "a" or "A" comes first.
    EXPECT_EQ(sorted.first().toLower(), QStringLiteral("a"));
    EXPECT_EQ(sorted.last(), QStringLiteral("z"));
    // By code point "Ä" (U+00C4) would come after "z", so this line and the one above fail without
    // a language-aware order.
    EXPECT_LT(sorted.indexOf(QStringLiteral("Ä")), sorted.indexOf(QStringLiteral("b")));
    // The two "b" keep their order.
    EXPECT_LT(std::find(order.begin(), order.end(), 0), std::find(order.begin(), order.end(), 3));

    // Many distinct texts with a long common prefix.
    QStringList many;
    // The texts count down from "item 199" at index 0 to "item 000" at index 199, padded to three
    // digits. Sorting must therefore turn the order round completely, leaving index 199 first and
    // 0 last.
    for (int i = 0; i < 200; ++i)
        many << QStringLiteral("item %1").arg(199 - i, 3, 10, QLatin1Char('0'));
    std::vector<int> order2(200);
    for (int i = 0; i < 200; ++i)
        order2[size_t(i)] = i;
    SortByText(order2, [&](int i) { return many[i]; }, OptimizationCollator());
    EXPECT_EQ(order2.front(), 199);
    EXPECT_EQ(order2.back(), 0);
    // The default locale belongs to the process. The checks above are EXPECT and not ASSERT, so a
    // failing one does not skip this line.
    QLocale::setDefault(saved);
}

TEST_F(OptimizationData, StatusCommandsKeepExcludedItemsInStep)
{
    TZTProject *p = fx.project.get();
    TsviValueItem *title = fx.find(1793);
    // Reset of an item that was never excluded: no error, nothing listed.
    SetOptimizationStatus(p, title, osUnknown);
    EXPECT_EQ(p->ExcludedItems()->Count(), 0);
    // Modified is set even though the list of excluded items did not change.
    EXPECT_TRUE(p->Modified);

    // Excluding twice must list the ID once. Any other status takes it off again, as the step to
    // osOptimized shows.
    SetOptimizationStatus(p, title, osExcluded);
    SetOptimizationStatus(p, title, osExcluded);
    EXPECT_EQ(p->ExcludedItems()->List(), QStringList{QStringLiteral("1793")});
    SetOptimizationStatus(p, title, osOptimized);
    EXPECT_EQ(p->ExcludedItems()->Count(), 0);
    EXPECT_EQ(title->OptimizationStatus, osOptimized);

    // An older list may hold an ID twice: a reset takes every copy off.
    p->ExcludedItems()->SetList({QStringLiteral("1793"), QStringLiteral("1025"), QStringLiteral("1793")});
    SetOptimizationStatus(p, title, osUnknown);
    EXPECT_EQ(p->ExcludedItems()->List(), QStringList{QStringLiteral("1025")});
}

// The exclusion is kept by the project under the item's ID, not on the item object. A newly made
// item with the same ID 1793 is therefore recognised after the old analysis is gone.
TEST_F(OptimizationData, ExcludedListSurvivesANewAnalysis)
{
    TZTProject *p = fx.project.get();
    SetOptimizationStatus(p, fx.find(1793), osExcluded);
    p->StartNewAnalysis();
    TsviValueItem fresh;
    fresh.ID = 1793;
    EXPECT_TRUE(p->IsItemExcluded(&fresh));
}

// ---- the page tree ------------------------------------------------------------------------

class PageTree : public OptimizationData
{
protected:
    // Adds a crawled HTML page and returns it so that a test can alter it, for example its content
    // type. The charset after the type is there because the tree must accept such values as HTML
    // too.
    TXMLUrlItem *page(const QString &url, int htmlErrors = 0, int linkErrors = 0, qint64 size = 0)
    {
        TXMLUrlItem *p = crawl.NewNode(url);
        p->SetLoc(url);
        p->ContentType = QStringLiteral("text/html; charset=utf-8");
        p->HTMLErrors = htmlErrors;
        p->LinkErrors = linkErrors;
        p->FullSize = size;
        return p;
    }
    // Finds the first node with this caption, or gives -1. Captions are single path parts and need
    // not be unique in a tree, so tests should use distinct ones.
    int nodeOf(const TPageTree &tree, const QString &caption) const
    {
        for (size_t i = 0; i < tree.Nodes.size(); ++i) {
            if (tree.Nodes[i].Caption == caption)
                return int(i);
        }
        return -1;
    }
    TLinkCheckManager crawl;
};

TEST_F(PageTree, PathsBecomeFolders)
{
    crawl.SetBaseURL(QStringLiteral("https://www.example.com/"));
    page(QStringLiteral("https://www.example.com/"));
    page(QStringLiteral("https://www.example.com/shop/"), 2);
    page(QStringLiteral("https://www.example.com/shop/chairs.html?c=1"), 0, 3, 2048);
    page(QStringLiteral("https://www.example.com/about.html"));
    page(QStringLiteral("https://other.org/x.html"));
    TXMLUrlItem *image = page(QStringLiteral("https://www.example.com/logo.png"));
    image->ContentType = QStringLiteral("image/png");

    TPageTree tree;
    BuildPageTree(&crawl, fx.project->URL, tree);
    ASSERT_EQ(tree.Roots.size(), 1u);
    EXPECT_EQ(tree.Nodes[0].Caption, QStringLiteral("https://www.example.com/"));
    EXPECT_EQ(tree.Nodes[0].Children.size(), 2u); // shop, about.html
    const int shop = nodeOf(tree, QStringLiteral("shop"));
    const int chairs = nodeOf(tree, QStringLiteral("chairs.html?c=1"));
    ASSERT_GE(shop, 0);
    ASSERT_GE(chairs, 0);
    EXPECT_EQ(tree.Nodes[size_t(chairs)].Parent, shop);
    // The folder shop carries a page because /shop/ itself was crawled.
    EXPECT_NE(tree.Nodes[size_t(shop)].Page, nullptr);
    EXPECT_EQ(nodeOf(tree, QStringLiteral("x.html")), -1);
    EXPECT_EQ(nodeOf(tree, QStringLiteral("logo.png")), -1);
    // An address is put together from the node's place in the tree; a folder ends in a slash and a
    // page does not.
    EXPECT_EQ(tree.Address(shop), QStringLiteral("https://www.example.com/shop/"));
    EXPECT_EQ(tree.Address(chairs), QStringLiteral("https://www.example.com/shop/chairs.html?c=1"));

    const auto &c = tree.Nodes[size_t(chairs)];
    // A count of 0 is shown as a dash. Otherwise the number replaces %d in the given text, so 3
    // link errors read "3 broken links".
    EXPECT_EQ(PageCellText(c, pgHTMLValidator, QStringLiteral("%d problems"), QStringLiteral("%d broken links")),
              QStringLiteral("-"));
    EXPECT_EQ(PageCellText(c, pgLinkValidator, QStringLiteral("%d problems"), QStringLiteral("%d broken links")),
              QStringLiteral("3 broken links"));
    EXPECT_EQ(PageCellText(c, pgTotalSize, {}, {}), FormatFileSize(QString(), 2048));
}

TEST_F(PageTree, WithoutACrawlTheProjectAddressStands)
{
    TPageTree tree;
    BuildPageTree(nullptr, fx.project->URL, tree);
    ASSERT_EQ(tree.Nodes.size(), 1u);
    EXPECT_EQ(tree.Nodes[0].Caption, fx.project->URL);
    EXPECT_EQ(tree.Nodes[0].Page, nullptr);
    // A crawl object without pages must give the same single node as no crawl at all. The tree is
    // reused, so this also shows that a new build replaces the old nodes instead of adding to
    // them.
    BuildPageTree(&crawl, fx.project->URL, tree);
    EXPECT_EQ(tree.Nodes.size(), 1u);
}

TEST_F(PageTree, FoldersSortBeforePages)
{
    crawl.SetBaseURL(QStringLiteral("https://www.example.com/"));
    page(QStringLiteral("https://www.example.com/"));
    page(QStringLiteral("https://www.example.com/b.html"), 5);
    page(QStringLiteral("https://www.example.com/a.html"), 1);
    // The folder z exists only through the page below it. Its name sorts after a.html and b.html,
    // so it can come first only by the rule that folders precede pages.
    page(QStringLiteral("https://www.example.com/z/one.html"));
    TPageTree tree;
    BuildPageTree(&crawl, fx.project->URL, tree);
    const int a = nodeOf(tree, QStringLiteral("a.html")), b = nodeOf(tree, QStringLiteral("b.html")),
              z = nodeOf(tree, QStringLiteral("z"));
    // Worked out once for the whole tree and then handed to each comparison; the ranks belong to
    // this tree and must be made again after a rebuild.
    const TPageRanks ranks = PageRanks(tree, OptimizationCollator());
    EXPECT_LT(ComparePageNodes(tree, z, a, pgURL, ranks), 0);
    // The folder also leads in a number column. Between the two pages the counts decide there:
    // b.html with 5 errors comes after a.html with 1.
    EXPECT_LT(ComparePageNodes(tree, z, b, pgHTMLValidator, ranks), 0);
    EXPECT_LT(ComparePageNodes(tree, a, b, pgURL, ranks), 0);
    EXPECT_GT(ComparePageNodes(tree, b, a, pgHTMLValidator, ranks), 0);
    EXPECT_EQ(ComparePageNodes(tree, a, a, pgURL, ranks), 0);
}

TEST_F(PageTree, CellsFindTheirSubItemsAndFocusSkipsDashes)
{
    crawl.SetBaseURL(QStringLiteral("https://www.example.com/"));
    TXMLUrlItem *a = page(QStringLiteral("https://WWW.example.com/a.html"), 0, 2);
    a->SetLoc(QStringLiteral("https://www.example.com/A.html"));
    TPageItemIndex index;
    index.Build(fx.project->AnalysisItem());
    // The HTML column looks below element 257 and the link column below 258. Columns without a
    // matching check give null, which callers must expect.
    EXPECT_EQ(index.ItemOf(a, pgHTMLValidator), fx.find(257)->SubItems()->Items(0));
    EXPECT_EQ(index.ItemOf(a, pgLinkValidator), fx.find(258)->SubItems()->Items(0));
    EXPECT_EQ(index.ItemOf(a, pgTotalSize), nullptr);
    EXPECT_EQ(index.ItemOf(a, pgURL), nullptr);

    const QString dash = QStringLiteral("-");
    // The first column is passed over even though it has text, so the answer is position 2, or -1
    // when only dashes follow.
    EXPECT_EQ(FirstFocusableColumn({QStringLiteral("u"), dash, QStringLiteral("2 broken links"), QString()}),
              int(pgLinkValidator));
    EXPECT_EQ(FirstFocusableColumn({QStringLiteral("u"), dash, dash, dash}), -1);
}

// ---- small rules ----------------------------------------------------------------------------

TEST(OptimizationRules, WebAddressesOnly)
{
    struct Case
    {
        const char *url;
        bool web;
    } cases[] = {
        {"http://www.example.com/", true}, {"HTTPS://example.com/a?b", true}, {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},    {"ftp://example.com/", false},     {"-http://x", false},
        {"www.example.com", false},        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsWebAddress(QString::fromLatin1(c.url)), c.web) << c.url;
}

// Widths from 20 to 1000 are kept, both ends included. Anything outside, such as 19 or 1500, falls
// back to 200.
TEST(OptimizationRules, StoredColumnWidths)
{
    for (auto [stored, shown] : {std::pair{10, 200}, {1500, 200}, {19, 200}, {20, 20}, {1000, 1000}, {350, 350}})
        EXPECT_EQ(CheckedColumnWidth(stored), shown) << stored;
}

TEST(OptimizationRules, FindingsAreTheListsOfExtraData)
{
    TSiteAnalysisItem analysis;
    analysis.Initialize();
    TsviValueItem *rule = analysis.FindItem(2148)->SubItems()->Add();
    rule->ExtraData = QStringLiteral("https://speed.example/rule");
    TsviValueItem *links = analysis.FindItem(258);
    // Spaces, both kinds of line end and an empty line are mixed in. Each line must be trimmed and
    // empty ones dropped, which leaves two findings.
    links->ExtraData = QStringLiteral(" https://a.example/x \r\n\r\nhttps://a.example/y\n");
    TsviValueItem *open = analysis.FindItem(1793);
    // With this fix action ExtraData is the address to open, so the same kind of text no longer
    // counts as a finding.
    open->FixAction = faOpenURL;
    open->ExtraData = QStringLiteral("https://a.example/");
    struct Case
    {
        const TsviValueItem *item;
        QStringList findings;
    } cases[] = {
        {links, {QStringLiteral("https://a.example/x"), QStringLiteral("https://a.example/y")}},
        {rule, {}},                          // the rule's page, not a finding
        {analysis.FindItem(2148), {}},       // the service's documentation
        {open, {}},                          // an address the fix opens
        {analysis.FindItem(1794), {}},       // nothing found
    };
    for (const Case &c : cases)
        EXPECT_EQ(ItemFindings(c.item), c.findings) << c.item->ID;
    links->Data = QStringLiteral("2 broken links found.");
    // Findings follow the text after one blank line. An item without findings gives back its Data
    // unchanged.
    EXPECT_EQ(ItemDataWithFindings(links), QStringLiteral("2 broken links found.\n\nhttps://a.example/x\nhttps://a.example/y"));
    EXPECT_EQ(ItemDataWithFindings(open), open->Data);
}

TEST(OptimizationRules, ReadMoreTargets)
{
    // The wiki addresses and the language are globals, saved here and put back at the end so that
    // later tests do not see the example values.
    const QString saved = g_WikiURL, savedDe = g_WikiURLGerman;
    const int savedLanguage = g_Language;
    g_WikiURL = QStringLiteral("https://wiki.example/en/");
    g_WikiURLGerman = QStringLiteral("https://wiki.example/de/");
    TsviValueItem item;
    item.ID = 1793;
    g_Language = 1;
    EXPECT_EQ(ReadMoreTarget(&item), QStringLiteral("https://wiki.example/en/doku.php?id=1793"));
    g_Language = 2;
    EXPECT_EQ(ReadMoreTarget(&item), QStringLiteral("https://wiki.example/de/doku.php?id=1793"));
    g_Language = 1;

    // Sub-items by their place, whatever bits their generated IDs hold.
    TSiteAnalysisItem analysis;
    analysis.Initialize();
    TsviValueItem *rule = analysis.FindItem(2148)->SubItems()->Add();
    // 0x10000 and, below, 0x30000 both lack the 2048 bit, while page gets 257 | 2048 = 2305, which
    // has it. A rule that tested this bit would mix up the two; what counts is the parent, 2148 or
    // 257.
    rule->ID = 0x10000; // without the 2048 bit
    rule->ExtraData = QStringLiteral("https://speed.example/rule");
    TsviValueItem *page = analysis.FindItem(257)->SubItems()->Add();
    page->ID = 257 | 2048;
    page->ExtraData = QStringLiteral("https://www.example.com/page.html");
    EXPECT_EQ(ReadMoreTarget(rule), rule->ExtraData);
    rule->ID = 0x30000;
    EXPECT_EQ(ReadMoreTarget(rule), rule->ExtraData);
    // A sub-item of an ordinary element leads to its parent's wiki page, id=257, and neither to
    // its own ID 2305 nor to the address in ExtraData.
    EXPECT_EQ(ReadMoreTarget(page), QStringLiteral("https://wiki.example/en/doku.php?id=257"));
    // The wiki has no page for the page-speed elements themselves.
    EXPECT_EQ(ReadMoreTarget(analysis.FindItem(2148)), QString());
    // One address builder: the base address with or without its last slash.
    g_WikiURL = QStringLiteral("https://wiki.example/en");
    EXPECT_EQ(ReadMoreTarget(analysis.FindItem(1793)), QStringLiteral("https://wiki.example/en/doku.php?id=1793"));
    g_WikiURL = saved;
    g_WikiURLGerman = savedDe;
    g_Language = savedLanguage;
}

} // namespace
