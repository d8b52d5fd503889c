/*
 * Builds a tree of nodes over the items of an analysis and writes each later change of a box
 * through to its item's Checked. Build makes the nodes and asks the virtual hooks what to show and
 * how the boxes start. SetCheckState and CheckAll then change the check boxes and derive the
 * group's box from them with GroupCheckState. Each node owns its children and points back at its
 * parent, so a node's address holds through a sort but not through Clear or another Build.
 */
#include "analysis/ztAnalysisTree.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "core/ztClasses.h"

#include <QCollator>

#include <algorithm>
#include <functional>

// Counts the steps up to the root: a group gives 0, its check 1, a sub-item 2.
int TAnalysisNode::Level() const
{
    int level = 0;
    for (const TAnalysisNode *p = Parent; p; p = p->Parent)
        ++level;
    return level;
}

int TAnalysisNode::Row() const
{
    if (!Parent)
        return -1; // roots are counted by the tree
    // The search compares addresses, so the row follows the current sort order and changes after
    // Sort.
    const auto &siblings = Parent->Children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return int(i);
    return -1;
}

Qt::CheckState GroupCheckState(const TAnalysisNode *AGroup)
{
    int checked = 0, shown = 0;
    for (const auto &child : AGroup->Children) {
        if (!child->HasCheckBox)
            continue;
        ++shown;
        checked += child->Enabled && child->CheckState == Qt::Checked;
    }
    // Tested before the comparison below, since a group without boxes has 0 of 0 checked and would
    // otherwise come out as checked.
    if (checked == 0)
        return Qt::Unchecked;
    // With three boxes, two checked and one disabled, this compares 2 with 3 and gives mixed; a
    // group with a disabled check therefore never becomes fully checked.
    return checked == shown ? Qt::Checked : Qt::PartiallyChecked;
}

void TAnalysisTree::Clear()
{
    m_roots.clear();
}

bool TAnalysisTree::showsGroup(const TsviValueItem *AGroup) const
{
    return !IsExcludedForAllProjects(AGroup->ID);
}

bool TAnalysisTree::showsCheck(const TsviValueItem *ACheck) const
{
    return !IsExcludedForAllProjects(ACheck->ID) && !ACheck->Title.isEmpty();
}

bool TAnalysisTree::checkedAtStart(const TsviValueItem *ACheck) const
{
    return ACheck->Checked;
}

Qt::CheckState TAnalysisTree::groupStateAtStart(const TAnalysisNode *AGroup) const
{
    return GroupCheckState(AGroup);
}

void TAnalysisTree::Build(TSiteAnalysisItem *AAnalysis, const TCatalogueContext &AContext)
{
    // Frees the nodes of the last build, so pointers taken from Nodes or FindNode before this call
    // are no longer valid.
    m_roots.clear();
    TsviValueItems *groups = AAnalysis->Items();
    for (int g = 0; g < groups->Count(); ++g) {
        TsviValueItem *group = groups->Items(g);
        // Comes before the filter, so that the hooks judge the item with the catalogue applied.
        // The checks of a group left out are not initialised.
        InitializeItem(group, AContext);
        if (!showsGroup(group))
            continue;
        auto groupNode = std::make_unique<TAnalysisNode>();
        groupNode->Item = group;
        TsviValueItems *checks = group->SubItems();
        for (int c = 0; c < checks->Count(); ++c) {
            TsviValueItem *check = checks->Items(c);
            InitializeItem(check, AContext);
            if (!showsCheck(check))
                continue;
            auto node = std::make_unique<TAnalysisNode>();
            node->Item = check;
            node->Parent = groupNode.get();
            node->Enabled = !check->Disabled;
            // A disabled check starts unchecked without checkedAtStart being asked. Only the box
            // is set here; the item's own Checked stays as it was.
            node->CheckState = node->Enabled && checkedAtStart(check) ? Qt::Checked : Qt::Unchecked;
            TsviValueItems *subs = showsSubItems() ? check->SubItems() : nullptr;
            for (int s = 0; subs && s < subs->Count(); ++s) {
                auto sub = std::make_unique<TAnalysisNode>();
                sub->Item = subs->Items(s);
                sub->Parent = node.get();
                sub->HasCheckBox = false;
                node->Children.push_back(std::move(sub));
            }
            groupNode->Children.push_back(std::move(node));
        }
        // Must follow the loop over the checks, as the default hook derives the state from the
        // children already attached.
        groupNode->CheckState = groupStateAtStart(groupNode.get());
        group->Checked = groupNode->IsChecked();
        m_roots.push_back(std::move(groupNode));
    }
}

void TAnalysisTree::SetCheckState(TAnalysisNode *ANode, Qt::CheckState AState)
{
    if (!ANode || !ANode->HasCheckBox || !ANode->Enabled)
        return;
    if (ANode->Level() == 0) {
        // A mixed state asked for from outside counts as checked; only GroupCheckState produces a
        // mixed box.
        const Qt::CheckState state = AState == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
        for (auto &child : ANode->Children) {
            if (!child->HasCheckBox || !child->Enabled)
                continue;
            child->CheckState = state;
            child->Item->Checked = child->IsChecked();
        }
        // The box is derived again instead of taking the state asked for: checking a group of two
        // enabled checks and a disabled one leaves it mixed, and a group of disabled checks stays
        // unchecked.
        updateGroupState(ANode);
    } else {
        ANode->CheckState = AState == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
        ANode->Item->Checked = ANode->IsChecked();
        if (ANode->Parent)
            updateGroupState(ANode->Parent);
    }
}

void TAnalysisTree::CheckAll(bool AChecked)
{
    for (auto &group : m_roots) {
        for (auto &child : group->Children) {
            if (!child->HasCheckBox || !child->Enabled)
                continue;
            child->CheckState = AChecked ? Qt::Checked : Qt::Unchecked;
            child->Item->Checked = AChecked;
        }
        updateGroupState(group.get());
    }
}

void TAnalysisTree::updateGroupState(TAnalysisNode *AGroup)
{
    AGroup->CheckState = GroupCheckState(AGroup);
    AGroup->Item->Checked = AGroup->IsChecked();
}

int TAnalysisTree::CheckedCount() const
{
    int n = 0;
    // Counts checks only, so neither a mixed group nor a sub-item adds to the number.
    for (const auto &group : m_roots)
        for (const auto &child : group->Children)
            n += child->HasCheckBox && child->CheckState == Qt::Checked;
    return n;
}

int TAnalysisTree::CheckCount() const
{
    int n = 0;
    for (const auto &group : m_roots)
        for (const auto &child : group->Children)
            n += child->HasCheckBox;
    return n;
}

namespace {
void collect(const std::vector<std::unique_ptr<TAnalysisNode>> &nodes, QList<TAnalysisNode *> &out)
{
    for (const auto &n : nodes) {
        // The parent goes in before the recursion: group A with checks a and b, followed by group
        // B, gives A, a, b, B.
        out << n.get();
        collect(n->Children, out);
    }
}
} // namespace

QList<TAnalysisNode *> TAnalysisTree::Nodes() const
{
    QList<TAnalysisNode *> out;
    collect(m_roots, out);
    return out;
}

TAnalysisNode *TAnalysisTree::FindNode(const TsviValueItem *AItem) const
{
    // Lists the whole tree on every call, so a lookup costs time in proportion to the number of
    // nodes.
    const QList<TAnalysisNode *> all = Nodes();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [AItem](const TAnalysisNode *n) { return n->Item == AItem; });
    return it == all.end() ? nullptr : *it;
}

void TAnalysisTree::Sort(TAnalysisColumn AColumn, Qt::SortOrder AOrder)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    auto compare = [&](const TAnalysisNode *a, const TAnalysisNode *b) -> int {
        const TsviValueItem *x = a->Item, *y = b->Item;
        switch (AColumn) {
        case TAnalysisColumn::Element: return collator.compare(x->Title, y->Title);
        case TAnalysisColumn::Description: return collator.compare(x->Description, y->Description);
        case TAnalysisColumn::Details: return collator.compare(x->Data, y->Data);
        case TAnalysisColumn::Status: return int(x->Status) - int(y->Status);
        case TAnalysisColumn::Importance: return x->Importance - y->Importance;
        case TAnalysisColumn::Rating: return x->Value() - y->Value();
        }
        return 0;
    };
    // A std::function, because the lambda has to call itself by name for the levels below.
    std::function<void(std::vector<std::unique_ptr<TAnalysisNode>> &)> sortLevel =
        [&](std::vector<std::unique_ptr<TAnalysisNode>> &nodes) {
            std::stable_sort(nodes.begin(), nodes.end(), [&](const auto &a, const auto &b) {
                const int c = compare(a.get(), b.get());
                // Descending order turns the comparison round, not the sorted list, so equal nodes
                // keep their order both ways and an earlier sort by another column survives among
                // them.
                return AOrder == Qt::AscendingOrder ? c < 0 : c > 0;
            });
            for (auto &n : nodes)
                sortLevel(n->Children);
        };
    sortLevel(m_roots);
}
