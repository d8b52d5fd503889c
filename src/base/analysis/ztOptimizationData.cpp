/*
 * Prepares analysis and crawl results for display: the check tree with its problem list, the page
 * tree, their cell texts and sort orders, and the commands and small rules around them. Both trees
 * are flat vectors whose nodes refer to each other by index; the build functions append nodes and
 * links first and number the rows at the end. Text sorting goes through CollationRanks, which
 * turns texts into integers once so that later comparisons are cheap. Trees, lists and indexes
 * only point to items of the analysis and the crawl, so they have to be cleared or rebuilt before
 * those items go away.
 */
#include "analysis/ztOptimizationData.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztChecksPageSpeed.h"
#include "analysis/ztItemAnalysis.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztProjectTypes.h"
#include "core/ztUtilsText.h"
#include "web/ThisAndThat.h"
#include "web/ztSiteMapManager.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Compares instead of subtracting, since a - b can overflow for values far apart.
int compareInts(int a, int b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Row is a node's position among its siblings, or within Roots for a root. It is derived from the
// order of Roots and Children, so reordering either of them calls for another run.
template <class Tree>
void renumber(Tree &tree)
{
    for (size_t r = 0; r < tree.Roots.size(); ++r)
        tree.Nodes[size_t(tree.Roots[r])].Row = int(r);
    for (auto &node : tree.Nodes) {
        for (size_t c = 0; c < node.Children.size(); ++c)
            tree.Nodes[size_t(node.Children[c])].Row = int(c);
    }
}

// The checks whose per-page sub-items stand behind the page tree's columns.
constexpr int kPageChecks[3] = {257, 258, 259};

} // namespace

// One set of hooks serves the whole program. It is created at the first call and handed out by
// reference, so assigning to its members installs them. A hook may be unset, which is why the code
// here tests each one before calling it.
TOptimizationHooks &OptimizationHooks()
{
    static TOptimizationHooks hooks;
    return hooks;
}

// ---- texts -----------------------------------------------------------------------------

QString OptimizationStatusText(TOptimizationStatus AStatus)
{
    // Without a default branch the compiler can warn when a status is added and not handled here.
    // A value outside the enumeration ends at the text for unknown.
    switch (AStatus) {
    case osOptimized: return strsOptimized;
    case osNotoptimized: return strsNotoptimized;
    case osExcluded: return strsExcluded;
    case osUnknown: break;
    }
    return strsUnknown;
}

QString AnalysisCellText(const TsviValueItem *AItem, int AColumn, bool AIsGroup)
{
    if (!AItem)
        return QString();
    // A group row has only a title and a description; its other cells stay empty.
    if (AIsGroup) {
        switch (AColumn) {
        case acElement: return AItem->Title;
        case acDescription: return AItem->Description;
        default: return QString();
        }
    }
    switch (AColumn) {
    case acElement: {
        const auto &caption = OptimizationHooks().CategoryCaption;
        // The category is put in front only when the item has a group index and the hook knows a
        // caption for it; otherwise the title stands alone.
        const QString category = AItem->GroupIndex != 0 && caption ? caption(AItem->GroupIndex) : QString();
        return category.isEmpty() ? AItem->Title : category + QStringLiteral(": ") + AItem->Title;
    }
    case acDescription: return AItem->Description;
    case acImportance: return ImportanceName(AItem->Importance);
    case acStatus: return OptimizationStatusText(AItem->OptimizationStatus);
    case acValue: return QStringLiteral("%1 %").arg(AItem->Value());
    default: return QString();
    }
}

QString ProblemCellText(const TsviValueItem *AItem, int AColumn, const QString &AProjectURL)
{
    if (!AItem)
        return QString();
    const TsviValueItem *parent = AItem->ParentItem();
    // Level 2 is a sub-item: group, element, sub-item. Category and document are read differently
    // for it.
    const bool isSubItem = AItem->Level() == 2;
    switch (AColumn) {
    case pcProblem: {
        QString text = AItem->Data;
        // The pair has to go first. Replacing the single characters first would turn "a\r\nb" into
        // "a, , b".
        text.replace(QLatin1String("\r\n"), QLatin1String(", "));
        text.replace(QLatin1Char('\n'), QLatin1String(", "));
        text.replace(QLatin1Char('\r'), QLatin1String(", "));
        return text;
    }
    case pcCategory: return isSubItem && parent ? parent->Title : AItem->Title;
    // Sub-items of checks below 1536 carry the document in their title: one below check 257 shows
    // its own title, one below check 1537 the project's address. Elements show the project's
    // address too.
    case pcDocument: return isSubItem && parent && parent->ID < 1536 ? AItem->Title : AProjectURL;
    case pcImportance: return ImportanceName(AItem->Importance);
    default: return QString();
    }
}

// ---- sorting ---------------------------------------------------------------------------------

QCollator OptimizationCollator()
{
    // Given no locale, the collator follows the default one, so the order of texts can differ
    // between systems.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

// Importance and status compare as numbers, so the status order is that of the enumeration and not
// of the displayed words. Columns without a case compare equal, which leaves the order unchanged
// in a stable sort.
int CompareAnalysisItems(const TsviValueItem *A, const TsviValueItem *B, int AColumn,
                         const QCollator &ACollator)
{
    switch (AColumn) {
    case acElement: return ACollator.compare(A->Title, B->Title);
    case acDescription: return ACollator.compare(A->Description, B->Description);
    case acImportance: return compareInts(A->Importance, B->Importance);
    case acStatus: return compareInts(A->OptimizationStatus, B->OptimizationStatus);
    default: return 0;
    }
}

// Problems sort by the full Data text, with its line breaks, and not by the joined line that
// ProblemCellText shows.
int CompareProblemItems(const TsviValueItem *A, const TsviValueItem *B, int AColumn,
                        const QCollator &ACollator)
{
    switch (AColumn) {
    case pcProblem: return ACollator.compare(A->Data, B->Data);
    case pcCategory:
    case pcDocument: return ACollator.compare(A->Title, B->Title);
    case pcImportance: return compareInts(A->Importance, B->Importance);
    default: return 0;
    }
}

// Gives each text its place in the collation order, with the result aligned to the input. For "b",
// "a", "b" the distinct texts are "b" and "a", textIndex is 0, 1, 0, sorting puts "a" first, and
// the ranks are 1, 0, 1. The collator is costly, so it only sees distinct texts; afterwards
// callers compare plain integers.
std::vector<int> CollationRanks(const std::vector<QString> &ATexts, const QCollator &ACollator)
{
    // Copies of one text (a page's address in every per-page check) share
    // their data: those are matched by address before any text is hashed.
    QHash<QPair<const QChar *, qsizetype>, int> indexOfData;
    QHash<QString, int> indexOf;
    std::vector<QString> distinct;
    std::vector<int> textIndex(ATexts.size());
    indexOfData.reserve(qsizetype(ATexts.size()));
    for (size_t i = 0; i < ATexts.size(); ++i) {
        const QString &text = ATexts[i];
        // An address in memory identifies a text only while its buffer lives. ATexts holds all of
        // them for the whole call, so no buffer can be freed and used again for another text. The
        // length belongs to the key because two texts could start at the same place.
        const auto data = qMakePair(text.constData(), text.size());
        auto byData = indexOfData.constFind(data);
        if (byData != indexOfData.cend()) {
            textIndex[i] = *byData;
            continue;
        }
        // Equal texts in separate buffers meet here by content. The new buffer is then noted as
        // well, so its further copies take the short way above.
        auto it = indexOf.constFind(text);
        if (it == indexOf.cend()) {
            it = indexOf.insert(text, int(distinct.size()));
            distinct.push_back(text);
        }
        indexOfData.insert(data, *it);
        textIndex[i] = *it;
    }
    std::vector<int> byText(distinct.size());
    for (size_t i = 0; i < byText.size(); ++i)
        byText[i] = int(i);
    // Direct comparisons: the collator skips a common prefix, which addresses
    // share at length, while a sort key would cover every character.
    std::sort(byText.begin(), byText.end(), [&](int a, int b) {
        // The sort moves indexes and not texts, because textIndex refers to the positions in
        // distinct.
        return ACollator.compare(distinct[size_t(a)], distinct[size_t(b)]) < 0;
    });
    // Texts the collator holds equal share their rank.
    std::vector<int> rankOfDistinct(distinct.size());
    // The first text in order keeps rank 0 from the vector's initial value, so the loop can start
    // at 1; with no texts it does not run.
    int rank = 0;
    for (size_t r = 1; r < byText.size(); ++r) {
        const int a = byText[r - 1], b = byText[r];
        // Comparing neighbours is enough, as the sort has put texts the collator holds equal next
        // to each other.
        if (ACollator.compare(distinct[size_t(a)], distinct[size_t(b)]) != 0)
            ++rank;
        rankOfDistinct[size_t(b)] = rank;
    }
    std::vector<int> ranks(ATexts.size());
    for (size_t i = 0; i < ranks.size(); ++i)
        ranks[i] = rankOfDistinct[size_t(textIndex[i])];
    return ranks;
}

// Fetches the text of each item once, ranks them all, and sorts by rank. AOrder is replaced only
// at the end, so an exception on the way leaves it as it was.
void SortByText(std::vector<int> &AOrder, const std::function<QString(int)> &ATextOf,
                const QCollator &ACollator, bool ADescending)
{
    std::vector<QString> texts;
    texts.reserve(AOrder.size());
    for (const int item : AOrder)
        texts.push_back(ATextOf(item));
    const std::vector<int> ranks = CollationRanks(texts, ACollator);
    // Positions are sorted instead of the items, because ranks is indexed by position in AOrder
    // and not by item number.
    std::vector<size_t> positions(AOrder.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    // Descending turns the comparison round, not the finished list, so equal texts keep their
    // former order both ways. Items 5, 7, 9 with the texts "b", "a", "b" become 5, 9, 7 when
    // descending.
    std::stable_sort(positions.begin(), positions.end(), [&](size_t a, size_t b) {
        return ADescending ? ranks[a] > ranks[b] : ranks[a] < ranks[b];
    });
    std::vector<int> sorted(AOrder.size());
    for (size_t i = 0; i < positions.size(); ++i)
        sorted[i] = AOrder[positions[i]];
    AOrder.swap(sorted);
}

// ---- the check tree and the problem list -----------------------------------------------------

bool TOptimizationTree::IsElement(int ANode) const
{
    // An element lies exactly one level below a root: it has a parent, and that parent has none.
    // Groups and sub-items give false. ANode must be a valid index.
    const int parent = Nodes[size_t(ANode)].Parent;
    return parent >= 0 && Nodes[size_t(parent)].Parent < 0;
}

void TOptimizationTree::Clear()
{
    // Roots holds indexes into Nodes, so the two are emptied together.
    Nodes.clear();
    Roots.clear();
}

void TOptimizationTree::Renumber()
{
    renumber(*this);
}

// Walks groups, elements and sub-items once and fills the tree and the problem list together, so
// problems stand in tree order. Both are cleared first, and a null analysis leaves them empty.
// Without a filter nothing is hidden. The filter is not asked about groups, and a hidden element
// takes its sub-items with it.
void BuildOptimizationLists(TSiteAnalysisItem *AAnalysis,
                            const std::function<bool(const TsviValueItem *)> &AIsFiltered,
                            TOptimizationLists &AOut)
{
    AOut.Tree.Clear();
    AOut.Problems.clear();
    if (!AAnalysis)
        return;
    const auto &initialize = OptimizationHooks().InitializeItem;
    const auto hidden = [&](const TsviValueItem *item) { return AIsFiltered && AIsFiltered(item); };
    auto &nodes = AOut.Tree.Nodes;
    const TsviValueItems *groups = AAnalysis->Items();
    for (int g = 0; g < groups->Count(); ++g) {
        TsviValueItem *group = groups->Items(g);
        // The hook runs before Disabled and the status are read, so what it sets on a group or
        // element shows in this build. Hidden elements and sub-items are not passed to it.
        if (initialize)
            initialize(group);
        const int groupNode = int(nodes.size());
        nodes.push_back({group, -1, 0, group->Disabled, {}});
        const int problemsBefore = int(AOut.Problems.size());
        for (int e = 0; e < group->SubItems()->Count(); ++e) {
            TsviValueItem *element = group->SubItems()->Items(e);
            if (hidden(element))
                continue;
            if (initialize)
                initialize(element);
            const int elementNode = int(nodes.size());
            nodes.push_back({element, groupNode, 0, element->Disabled, {}});
            // The parent is looked up by index each time, because push_back may move the vector
            // and would leave a kept reference to a node dangling.
            nodes[size_t(groupNode)].Children.push_back(elementNode);
            const TsviValueItems *subItems = element->SubItems();
            // An element stands for itself in the problem list only when it has no sub-items at
            // all. The count includes hidden ones, so filtering out every sub-item does not make
            // the element a problem.
            if (subItems->Count() == 0 && element->OptimizationStatus == osNotoptimized
                && element->Checked)
                AOut.Problems.append(element);
            // Per-page results of the odd groups (256: technical analysis)
            // stay out of the problem list: the page tree shows them.
            const bool subItemsAreProblems = (element->ID / 256) % 2 == 0;
            for (int s = 0; s < subItems->Count(); ++s) {
                TsviValueItem *sub = subItems->Items(s);
                if (hidden(sub))
                    continue;
                const int subNode = int(nodes.size());
                nodes.push_back({sub, elementNode, 0, sub->Disabled, {}});
                nodes[size_t(elementNode)].Children.push_back(subNode);
                // For check 517, 517 / 256 is 2, which is even, so its failed sub-items are
                // listed. For 257 the quotient is 1 and they are left out, though they still get
                // their tree nodes.
                if (sub->OptimizationStatus == osNotoptimized && subItemsAreProblems)
                    AOut.Problems.append(sub);
            }
        }
        // A group whose elements are all hidden is taken out again. Having no children, its node
        // is the last one, so cutting the vector at its index removes just that node. It is not in
        // Roots yet, and without a visible element it cannot have added a problem.
        if (nodes[size_t(groupNode)].Children.empty()) {
            nodes.resize(size_t(groupNode));
            Q_ASSERT(AOut.Problems.size() == problemsBefore);
            continue;
        }
        AOut.Tree.Roots.push_back(groupNode);
    }
    // Rows were pushed as 0 and get their real values here, once all children are in place.
    AOut.Tree.Renumber();
}

// Counts the elements only, neither groups nor sub-items. Elements hidden by the filter are not in
// the tree and so are not counted.
TStatusCounts CountElementStatus(const TOptimizationTree &ATree)
{
    TStatusCounts counts;
    for (const int root : ATree.Roots) {
        for (const int child : ATree.Nodes[size_t(root)].Children) {
            switch (ATree.Nodes[size_t(child)].Item->OptimizationStatus) {
            case osOptimized: ++counts.Optimized; break;
            case osNotoptimized: ++counts.NotOptimized; break;
            case osExcluded: ++counts.Excluded; break;
            case osUnknown: ++counts.Unknown; break;
            }
        }
    }
    return counts;
}

// ---- status commands -------------------------------------------------------------------------

void SetOptimizationStatus(TZTProject *AProject, TsviValueItem *AItem, TOptimizationStatus AStatus)
{
    if (!AItem)
        return;
    // The item changes even without a project; only the exclusion list and the Modified mark need
    // one.
    AItem->OptimizationStatus = AStatus;
    if (!AProject)
        return;
    // Sub-items share their check's ID, so the list may already hold it; it
    // is kept once, and a status other than excluded takes every copy off.
    if (AStatus == osExcluded) {
        // The test keeps a second exclusion from adding the item again.
        if (!AProject->IsItemExcluded(AItem))
            AProject->AddExcludedItem(AItem);
    } else {
        while (AProject->IsItemExcluded(AItem))
            AProject->RemoveExcludedItem(AItem);
    }
    // Set on every call with a project, even when the status was the same before.
    AProject->Modified = true;
}

// ---- the page tree ---------------------------------------------------------------------------

void TPageTree::Clear()
{
    Nodes.clear();
    Roots.clear();
}

void TPageTree::Renumber()
{
    renumber(*this);
}

QString TPageTree::Address(int ANode) const
{
    QString address;
    // Climbs from the node to its root and puts each caption in front. A node with children gets a
    // slash, so a leaf "a.html" below "docs" ends in "docs/a.html". A negative index gives an
    // empty text.
    for (int n = ANode; n >= 0; n = Nodes[size_t(n)].Parent) {
        const TNode &node = Nodes[size_t(n)];
        const QString part = node.Children.empty() ? node.Caption : IncludeTrailingSlash(node.Caption);
        address.prepend(part);
    }
    return address;
}

// The first crawled item becomes the root under the crawl's base address, and every other internal
// HTML page is hung below it along the segments of its path. Folders arise on the way as nodes
// without a page and receive one if the crawl holds a page with that very path.
void BuildPageTree(const TLinkCheckManager *ACrawl, const QString &AProjectURL, TPageTree &AOut)
{
    AOut.Clear();
    const TXMLUrlItems *items = ACrawl ? ACrawl->XMLUrlItems() : nullptr;
    if (!items || items->Count() == 0) {
        // With no crawl the tree is the project's address alone, without a page. Its row is
        // already 0, so no numbering is needed.
        AOut.Nodes.push_back({AProjectURL, nullptr, -1, 0, {}});
        AOut.Roots.push_back(0);
        return;
    }
    const QString baseURL = ACrawl->BaseURL();
    QString basePath;
    vx::UrlParts base;
    // The base path ends at its last slash: "/shop/index.html" gives "/shop/". extraInfo is cut
    // off first, as a slash inside it would be taken for the last one. If the address cannot be
    // split, basePath stays empty and pages keep their full path.
    if (vx::crackUrl(baseURL, base, true)) {
        const QString path = base.urlPath.left(base.urlPath.size() - base.extraInfo.size());
        basePath = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    }

    AOut.Nodes.push_back({baseURL, items->Items(0), -1, 0, {}});
    AOut.Roots.push_back(0);
    // (parent node, caption) -> child node, for the walk down the paths.
    QHash<QPair<int, QString>, int> childOf;
    for (int i = 1; i < items->Count(); ++i) {
        TXMLUrlItem *page = items->Items(i);
        if (!page->ContentType.contains(QLatin1String("text/html"), Qt::CaseInsensitive)
            || !ACrawl->IsInternalURL(page->Loc))
            continue;
        vx::UrlParts p;
        if (!vx::crackUrl(page->Loc, p, true))
            continue;
        // extraInfo is left out while the base path is compared and put back afterwards, so pages
        // that differ only there get nodes of their own. With the base "/shop/",
        // "/shop/a/b.html?x=1" gives the segments "a" and "b.html?x=1".
        QString rest = p.urlPath.left(p.urlPath.size() - p.extraInfo.size());
        if (rest.startsWith(basePath))
            rest = rest.mid(basePath.size());
        rest += p.extraInfo;
        const QStringList segments = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (segments.isEmpty())
            continue; // the base address itself
        // Each walk starts at the root, node 0. The key joins the parent's index with the caption,
        // so folders of the same name in different places stay apart.
        int node = 0;
        for (const QString &segment : segments) {
            const auto key = qMakePair(node, segment);
            auto it = childOf.constFind(key);
            if (it == childOf.cend()) {
                const int child = int(AOut.Nodes.size());
                AOut.Nodes.push_back({segment, nullptr, node, 0, {}});
                AOut.Nodes[size_t(node)].Children.push_back(child);
                it = childOf.insert(key, child);
            }
            node = *it;
        }
        if (AOut.Nodes[size_t(node)].Page) {
            // Another address (a subdomain, a second spelling) with the same
            // path: a node of its own beside the first.
            const int parent = AOut.Nodes[size_t(node)].Parent;
            // The twin is not entered in childOf, so later pages further down still hang below the
            // first node. The parent is a real node here, since at least one segment has been
            // walked from the root.
            const int twin = int(AOut.Nodes.size());
            AOut.Nodes.push_back({segments.last(), nullptr, parent, 0, {}});
            AOut.Nodes[size_t(parent)].Children.push_back(twin);
            node = twin;
        }
        AOut.Nodes[size_t(node)].Page = page;
    }
    AOut.Renumber();
}

QString PageCellText(const TPageTree::TNode &ANode, int AColumn, const QString &AHTMLErrorsFormat,
                     const QString &ALinkErrorsFormat)
{
    const TXMLUrlItem *page = ANode.Page;
    // A folder without a page shows its caption in the address column and nothing elsewhere.
    if (!page)
        return AColumn == pgURL ? ANode.Caption : QString();
    switch (AColumn) {
    case pgURL: return ANode.Caption.isEmpty() ? page->Loc : ANode.Caption;
    case pgHTMLValidator:
        // The "-" for no errors is also what FirstFocusableColumn looks for, so the two have to
        // change together. The format is copied because replace works in place.
        return page->HTMLErrors <= 0 ? QStringLiteral("-") : QString(AHTMLErrorsFormat).replace(QLatin1String("%d"), QString::number(page->HTMLErrors));
    case pgLinkValidator:
        return page->LinkErrors <= 0 ? QStringLiteral("-") : QString(ALinkErrorsFormat).replace(QLatin1String("%d"), QString::number(page->LinkErrors));
    case pgTotalSize:
        // An unknown or zero size stays blank instead of showing "-".
        return page->FullSize > 0 ? FormatFileSize(QString(), page->FullSize) : QString();
    default: return QString();
    }
}

// Both rank lists run parallel to Nodes and are read by node index, so they have to be made anew
// after the tree is rebuilt. Each node puts an empty text into the list that does not concern it,
// which keeps the indexes aligned.
TPageRanks PageRanks(const TPageTree &ATree, const QCollator &ACollator)
{
    std::vector<QString> locs, captions;
    locs.reserve(ATree.Nodes.size());
    captions.reserve(ATree.Nodes.size());
    for (const auto &n : ATree.Nodes) {
        // Pages compare by address, nodes without a page by caption.
        locs.push_back(n.Page ? n.Page->Loc : QString());
        captions.push_back(n.Page ? QString() : n.Caption);
    }
    return {CollationRanks(locs, ACollator), CollationRanks(captions, ACollator)};
}

int ComparePageNodes(const TPageTree &ATree, int A, int B, int AColumn, const TPageRanks &ARanks)
{
    const TPageTree::TNode &a = ATree.Nodes[size_t(A)];
    const TPageTree::TNode &b = ATree.Nodes[size_t(B)];
    // A node counts as a folder when it has children or no page. Folders come before single pages
    // whatever the column is.
    const bool folderA = !a.Children.empty() || !a.Page;
    const bool folderB = !b.Children.empty() || !b.Page;
    if (folderA != folderB)
        return folderA ? -1 : 1;
    if (a.Page && b.Page) {
        switch (AColumn) {
        // Addresses compare by their prepared ranks, so the collator is not called during the
        // sort.
        case pgURL: return compareInts(ARanks.Loc[size_t(A)], ARanks.Loc[size_t(B)]);
        case pgHTMLValidator: return compareInts(a.Page->HTMLErrors, b.Page->HTMLErrors);
        case pgLinkValidator: return compareInts(a.Page->LinkErrors, b.Page->LinkErrors);
        case pgTotalSize: return a.Page->FullSize < b.Page->FullSize ? -1 : a.Page->FullSize > b.Page->FullSize ? 1 : 0;
        default: return 0;
        }
    }
    if (!a.Page && !b.Page && AColumn == pgURL)
        return compareInts(ARanks.Caption[size_t(A)], ARanks.Caption[size_t(B)]);
    return 0;
}

// Maps the page titles of each check's sub-items to those items, one map per column. The old maps
// go first, so a null analysis leaves the index empty.
void TPageItemIndex::Build(const TSiteAnalysisItem *AAnalysis)
{
    Clear();
    if (!AAnalysis)
        return;
    for (int c = 0; c < 3; ++c) {
        // A check that is not in the analysis leaves its map empty, and ItemOf then returns null
        // for that column.
        const TsviValueItem *check = AAnalysis->FindItem(kPageChecks[c]);
        if (!check)
            continue;
        const TsviValueItems *subs = check->SubItems();
        for (int i = 0; i < subs->Count(); ++i) {
            TsviValueItem *sub = subs->Items(i);
            const QString key = sub->Title.toLower();
            // With two sub-items for one page the first is kept. Keys are in lower case, and
            // ItemOf has to look them up the same way.
            if (!m_byColumn[c].contains(key))
                m_byColumn[c].insert(key, sub);
        }
    }
}

void TPageItemIndex::Clear()
{
    for (auto &map : m_byColumn)
        map.clear();
}

TsviValueItem *TPageItemIndex::ItemOf(const TXMLUrlItem *APage, int AColumn) const
{
    if (!APage || AColumn < pgHTMLValidator || AColumn > pgTotalSize)
        return nullptr;
    // The shift by one leaves out the address column, which has no check. The order of the columns
    // must therefore match that of kPageChecks. A page without an entry gives null.
    return m_byColumn[AColumn - 1].value(APage->Loc.toLower());
}

int FirstFocusableColumn(const QStringList &ACellTexts)
{
    // Only "-" is passed over: an empty cell counts as focusable. The address column is not
    // considered, and -1 means that no column fits.
    for (int c = pgHTMLValidator; c < ACellTexts.size(); ++c) {
        if (ACellTexts.at(c) != QLatin1String("-"))
            return c;
    }
    return -1;
}

// ---- small rules -------------------------------------------------------------------------------

bool IsWebAddress(const QString &AURL)
{
    // Blanks around the address are ignored. It must split into parts and have a host, so a bare
    // file name or an "ftp" address is refused.
    vx::UrlParts p;
    return vx::crackUrl(AURL.trimmed(), p, false) && !p.host.isEmpty()
           && (p.scheme == QLatin1String("http") || p.scheme == QLatin1String("https"));
}

namespace {

constexpr int kPageSpeedGroup = 2048;

// The page-speed group, its checks and their rules keep addresses in ExtraData.
bool isPageSpeedItem(const TsviValueItem *AItem)
{
    // Only a sub-item is judged by its parent; the parent of an element is a group and is not
    // asked.
    const TsviValueItem *parent = AItem->Level() == 2 ? AItem->ParentItem() : nullptr;
    return IsPageSpeedElement(AItem->ID) || AItem->ID == kPageSpeedGroup || (parent && IsPageSpeedElement(parent->ID));
}

} // namespace

QStringList ItemFindings(const TsviValueItem *AItem)
{
    // ExtraData holds findings only for some items. Page-speed items keep addresses there, and
    // items whose fix opens a URL are left out as well.
    if (!AItem || AItem->ExtraData.trimmed().isEmpty() || isPageSpeedItem(AItem)
        || AItem->FixAction == faOpenURL)
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = AItem->ExtraData.split(lineBreak, Qt::SkipEmptyParts);
    // A line of blanks gets through the split and becomes empty only by trimming, so empty lines
    // are removed once more afterwards.
    for (QString &line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines;
}

QString ItemDataWithFindings(const TsviValueItem *AItem)
{
    if (!AItem)
        return {};
    // Without findings Data is returned unchanged; otherwise a blank line separates it from the
    // list.
    const QStringList findings = ItemFindings(AItem);
    if (findings.isEmpty())
        return AItem->Data;
    return AItem->Data + QStringLiteral("\n\n") + findings.join(QLatin1Char('\n'));
}

QString ReadMoreTarget(const TsviValueItem *AItem)
{
    if (!AItem)
        return QString();
    // A sub-item is known by its place below its element, never by its
    // generated ID: a page-speed rule links to the service's page on the
    // rule, any other sub-item to the wiki page of its element.
    const TsviValueItem *parent = AItem->Level() == 2 ? AItem->ParentItem() : nullptr;
    if (parent && IsPageSpeedElement(parent->ID))
        return AItem->ExtraData;
    // Case 0 asks for the description page, so a sub-item of check 258 leads to the page of 258.
    // The result is empty when the wiki has no such page.
    return WikiAddress(parent ? parent->ID : AItem->ID, 0, g_Language);
}

