#pragma once
// What the optimisation view shows, without the widgets: the rated check tree
// and the problem list built from the current analysis, the page tree built
// from the analysis crawl, their cell texts and sort orders, the status
// commands that keep the project's excluded-items list in step, and the
// small rules of the view (addresses it may open, stored column widths).
#include "core/ztUtils.h" // CheckedColumnWidth
#include "core/ztClasses.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class TLinkCheckManager;
class TXMLUrlItem;

// What other parts of the program supply; each may be left unset.
struct TOptimizationHooks
{
    // Fills an item's catalogue texts (title, description, recommendation).
    std::function<void(TsviValueItem *)> InitializeItem;
    // The caption of a home-page check's category (1 to 5).
    std::function<QString(int)> CategoryCaption;
    // The crawl of the last analysis, for the page tree.
    std::function<TLinkCheckManager *()> CrawlSource;
    // Reloads the analysis history, which refills the project's rating history.
    std::function<void()> ReloadAnalysisHistory;
};
TOptimizationHooks &OptimizationHooks();

// ---- texts -----------------------------------------------------------------

QString OptimizationStatusText(TOptimizationStatus AStatus);

// Columns of the check tree, the problem list and the page tree.
enum TCheckTreeColumn { acElement, acDescription, acImportance, acStatus, acValue, acAnalysisColumns };
enum TProblemColumn { pcProblem, pcCategory, pcDocument, pcImportance, pcProblemColumns };
enum TPageColumn { pgURL, pgHTMLValidator, pgLinkValidator, pgTotalSize, pgPageColumns };

// A cell of the check tree; AIsGroup for a first-level node.
QString AnalysisCellText(const TsviValueItem *AItem, int AColumn, bool AIsGroup);
// A cell of the problem list.
QString ProblemCellText(const TsviValueItem *AItem, int AColumn, const QString &AProjectURL);

// ---- sorting ------------------------------------------------------------------

// The collators of the lists: locale-aware and case-sensitive.
QCollator OptimizationCollator();
// Comparisons by a column (negative, 0, positive). Check tree: "Value"
// keeps the order (0).
int CompareAnalysisItems(const TsviValueItem *A, const TsviValueItem *B, int AColumn,
                         const QCollator &ACollator);
int CompareProblemItems(const TsviValueItem *A, const TsviValueItem *B, int AColumn,
                        const QCollator &ACollator);

// The rank of each text in the collator's order; equal texts share a rank.
// Lists of a large site repeat their texts (titles, findings) many times,
// so only the distinct ones are compared.
std::vector<int> CollationRanks(const std::vector<QString> &ATexts, const QCollator &ACollator);
// Sorts items by a text of each, stable in both directions, by rank.
void SortByText(std::vector<int> &AOrder, const std::function<QString(int)> &ATextOf,
                const QCollator &ACollator, bool ADescending = false);

// ---- the check tree and the problem list -------------------------------------------

struct TOptimizationTree
{
    struct TNode
    {
        TsviValueItem *Item = nullptr;
        int Parent = -1;            // -1 for a group
        int Row = 0;                // position among its siblings
        bool Disabled = false;
        std::vector<int> Children;  // node indexes
    };
    std::vector<TNode> Nodes;
    std::vector<int> Roots;

    bool IsGroup(int ANode) const { return Nodes[size_t(ANode)].Parent < 0; }
    bool IsElement(int ANode) const;
    void Clear();
    // Row numbers after the children lists changed.
    void Renumber();
};

struct TOptimizationLists
{
    TOptimizationTree Tree;
    QList<TsviValueItem *> Problems;
};

// Builds the check tree and the problem list from the analysis (null: both
// empty). Every group and element passes the catalogue hook first. An element
// or sub-item that AIsFiltered hides is left out; a group left without
// elements is removed. The problem list gets each checked, not-optimised
// element without sub-items and the not-optimised sub-items of elements
// whose ID divided by 256 is even.
void BuildOptimizationLists(TSiteAnalysisItem *AAnalysis,
                            const std::function<bool(const TsviValueItem *)> &AIsFiltered,
                            TOptimizationLists &AOut);

// The element nodes (second level) of the tree by status.
struct TStatusCounts
{
    int Optimized = 0, NotOptimized = 0, Excluded = 0, Unknown = 0;
};
TStatusCounts CountElementStatus(const TOptimizationTree &ATree);

// ---- status commands ---------------------------------------------------------------

// Sets the status and keeps the project's excluded-items list in step: an
// excluded item is listed once, any other status takes it off the list.
// Marks the project modified.
void SetOptimizationStatus(TZTProject *AProject, TsviValueItem *AItem, TOptimizationStatus AStatus);

// ---- the page tree -------------------------------------------------------------------

struct TPageTree
{
    struct TNode
    {
        QString Caption;
        TXMLUrlItem *Page = nullptr;
        int Parent = -1;
        int Row = 0;
        std::vector<int> Children;
    };
    std::vector<TNode> Nodes;
    std::vector<int> Roots;

    void Clear();
    void Renumber();
    // The address of a node: the captions from the root down, a node with
    // children ending in "/".
    QString Address(int ANode) const;
};

// The crawled pages as a tree of their paths below the crawl's base address:
// the first page under a node for the base address, then every other
// internal HTML page under the node of its path. Without a crawl, or with
// one that holds no page, one node captioned with AProjectURL.
void BuildPageTree(const TLinkCheckManager *ACrawl, const QString &AProjectURL, TPageTree &AOut);

// A cell of the page tree: "-" for a count of 0 or less.
QString PageCellText(const TPageTree::TNode &ANode, int AColumn, const QString &AHTMLErrorsFormat,
                     const QString &ALinkErrorsFormat);
// The collation ranks of the nodes' addresses and captions, for sorting by "URL".
struct TPageRanks
{
    std::vector<int> Loc;     // of the page's address (nodes without a page: the empty text)
    std::vector<int> Caption;
};
TPageRanks PageRanks(const TPageTree &ATree, const QCollator &ACollator);
// Folders (nodes with children or without a page) first; pages by the column,
// folders by caption in "URL".
int ComparePageNodes(const TPageTree &ATree, int A, int B, int AColumn, const TPageRanks &ARanks);

// The check sub-items behind the page tree's cells: HTML validation (257),
// links (258) and load time (259), found by the page's address without regard
// to case.
class TPageItemIndex
{
public:
    void Build(const TSiteAnalysisItem *AAnalysis);
    void Clear();
    // Null for "URL", a node without a page or a page without such a sub-item.
    TsviValueItem *ItemOf(const TXMLUrlItem *APage, int AColumn) const;

private:
    QHash<QString, TsviValueItem *> m_byColumn[3];
};

// The first column from "HTML Validator" on whose text is not "-", or -1
// when every one is "-".
int FirstFocusableColumn(const QStringList &ACellTexts);

// ---- small rules ---------------------------------------------------------------------

// Only http and https addresses are opened from the view.
bool IsWebAddress(const QString &AURL);
// The "Read more" target of an item: ExtraData for a page-speed rule, else
// the wiki page of the item (of its element for a sub-item) in the
// interface's language.
QString ReadMoreTarget(const TsviValueItem *AItem);
// What a check found beyond its result line, one entry a line (the broken
// links of a page or site, the files of a page, the findings in robots.txt);
// empty for items whose ExtraData is an address to open.
QStringList ItemFindings(const TsviValueItem *AItem);
// Data with the findings below it, for the plain-text views of an item.
QString ItemDataWithFindings(const TsviValueItem *AItem);
