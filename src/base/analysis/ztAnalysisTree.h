#pragma once
// The check tree that the analysis view shows and the run walks: groups with
// three-state boxes, their checks with plain boxes and, without boxes, the
// sub-items below them. Each node points at an item of the project's analysis
// (not owned). The view's model shows it; the order of the children is the
// view's sort order, and the run visits the nodes in it.
#include <QList>
#include <QString>
#include <Qt>

#include <memory>
#include <vector>

class TsviValueItem;
class TSiteAnalysisItem;
struct TCatalogueContext;

class TAnalysisNode
{
public:
    TsviValueItem *Item = nullptr;
    TAnalysisNode *Parent = nullptr;
    std::vector<std::unique_ptr<TAnalysisNode>> Children;
    Qt::CheckState CheckState = Qt::Unchecked;
    bool HasCheckBox = true;
    bool Enabled = true;

    int Level() const;
    int Row() const; // index among the parent's children
    // Checked or mixed.
    bool IsChecked() const { return CheckState != Qt::Unchecked; }
};

// The sort columns of the view.
enum class TAnalysisColumn { Element, Description, Details, Status, Importance, Rating };

class TAnalysisTree
{
public:
    virtual ~TAnalysisTree() = default;

    void Clear();
    bool IsEmpty() const { return m_roots.empty(); }
    const std::vector<std::unique_ptr<TAnalysisNode>> &Roots() const { return m_roots; }

    // Fills the tree from the analysis as the view does when a project is
    // opened: the catalogue is applied to every group and check; groups and
    // checks in the exclusion list and checks without a title stay out; a
    // disabled check gets an unchecked, disabled box; sub-items get nodes
    // without a box; each group's box follows its checks.
    void Build(TSiteAnalysisItem *AAnalysis, const TCatalogueContext &AContext);

    // Sets a node's box as a click would: a group passes the state to its
    // enabled checks, a check updates its group; the items' Checked follow.
    void SetCheckState(TAnalysisNode *ANode, Qt::CheckState AState);
    // Every node with a box is checked (disabled ones excepted) or unchecked.
    void CheckAll(bool AChecked);

    // Checks (level 1) whose box is fully checked, and all checks.
    int CheckedCount() const;
    int CheckCount() const;

    // Every node, depth first, parents before children, in the current order.
    QList<TAnalysisNode *> Nodes() const;
    // The node of an item, nullptr when the tree does not show it.
    TAnalysisNode *FindNode(const TsviValueItem *AItem) const;

    // Orders the children of every node by the column; ties keep their order.
    void Sort(TAnalysisColumn AColumn, Qt::SortOrder AOrder);

protected:
    // What Build shows and how its boxes start; the default-settings
    // selection decides these by the exclusion list instead.
    virtual bool showsGroup(const TsviValueItem *AGroup) const;
    virtual bool showsCheck(const TsviValueItem *ACheck) const;
    virtual bool checkedAtStart(const TsviValueItem *ACheck) const;
    virtual Qt::CheckState groupStateAtStart(const TAnalysisNode *AGroup) const;
    virtual bool showsSubItems() const { return true; }

    void updateGroupState(TAnalysisNode *AGroup);

    std::vector<std::unique_ptr<TAnalysisNode>> m_roots;
};

// A group's box from its checks: unchecked when none is checked (also without
// checks), checked when all are, mixed otherwise. A disabled check counts as
// shown and not checked.
Qt::CheckState GroupCheckState(const TAnalysisNode *AGroup);
