/*
 * Presents the nodes of a TAnalysisTree to Qt's views without copying them: each index carries its
 * node pointer, and texts, icons and boxes are read from the node when asked for. The tree belongs
 * to someone else, so its owner must announce changes here, with BeginRebuild and EndRebuild
 * around a rebuild, BeginChildRows and EndChildRows around row changes, and ItemChanged or
 * RefreshAll for new contents. Ticks take the opposite way, through setData into the tree and back
 * to the views by nodeChanged. Node pointers must stay valid as long as indexes to them are in
 * use.
 */
#include "analysis/ztAnalysisTreeModel.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztUtilsText.h"

#include <QApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QStyle>

namespace {

QString statusText(TsviValueItemStatus AStatus)
{
    switch (AStatus) {
    case visPending: return AnalysisText(QStringLiteral("IDS_163"));
    case visActive: return AnalysisText(QStringLiteral("IDS_164"));
    case visCompleted: return AnalysisText(QStringLiteral("IDS_143"));
    case visAborted: return AnalysisText(QStringLiteral("IDS_144"));
    case visFailed: return AnalysisText(QStringLiteral("IDS_145"));
    }
    // Reached only by a value outside the enumeration; the cell then stays empty.
    return {};
}

// 75 and above is good, 25 to 74 a warning, below 25 an error. The parameter is an int, so a
// fraction is cut off first: 74.9 arrives as 74 and shows the warning. The icons are static, so
// painting does not build them again for each cell.
QIcon ratingIcon(int AValue)
{
    static const QIcon ok(QStringLiteral(":/html/OK.PNG"));
    static const QIcon warning(QStringLiteral(":/html/WARNING.PNG"));
    static const QIcon error(QStringLiteral(":/html/ERROR.PNG"));
    if (AValue >= 75)
        return ok;
    return AValue >= 25 ? warning : error;
}

QIcon statusIcon(TsviValueItemStatus AStatus)
{
    QStyle *style = QApplication::style();
    switch (AStatus) {
    case visActive: return style->standardIcon(QStyle::SP_BrowserReload);
    case visCompleted: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case visAborted:
    case visFailed: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case visPending: break;
    }
    // A pending item has no picture; decoration turns the null icon into an empty value.
    return {};
}

} // namespace

TAnalysisTreeModel::TAnalysisTreeModel(TAnalysisTree *ATree, QObject *parent)
    : QAbstractItemModel(parent), m_tree(ATree)
{
}

// Captions also define the number of columns. A different count resets the model, which makes
// attached views drop expansion and selection; with the same count, as after a language switch,
// only the header is redrawn.
void TAnalysisTreeModel::SetColumnCaptions(const QStringList &ACaptions)
{
    const bool sameCount = ACaptions.size() == m_captions.size();
    if (!sameCount)
        beginResetModel();
    m_captions = ACaptions;
    if (!sameCount)
        endResetModel();
    else
        emit headerDataChanged(Qt::Horizontal, 0, int(m_captions.size()) - 1);
}

TAnalysisNode *TAnalysisTreeModel::NodeOf(const QModelIndex &AIndex) const
{
    return AIndex.isValid() ? static_cast<TAnalysisNode *>(AIndex.internalPointer()) : nullptr;
}

// Inverse of NodeOf. A node without a parent is looked up among the tree's roots, which replaces
// the value from Row(). A root the tree does not hold gives row -1 and so an invalid index, as
// does a null node.
QModelIndex TAnalysisTreeModel::IndexOf(const TAnalysisNode *ANode, int AColumn) const
{
    if (!ANode)
        return {};
    int row = ANode->Row();
    if (!ANode->Parent) {
        const auto &roots = m_tree->Roots();
        row = -1;
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i].get() == ANode)
                row = int(i);
    }
    return row < 0 ? QModelIndex() : createIndex(row, AColumn, const_cast<TAnalysisNode *>(ANode));
}

// An invalid parent stands for the invisible top level, whose children are the tree's roots. The
// bounds checks let a view ask for a cell out of range and get an invalid index.
QModelIndex TAnalysisTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    const TAnalysisNode *p = NodeOf(parent);
    const auto &list = p ? p->Children : m_tree->Roots();
    if (size_t(row) >= list.size())
        return {};
    return createIndex(row, column, list[size_t(row)].get());
}

// The parent index is in column 0, matching rowCount, which gives children to that column alone.
QModelIndex TAnalysisTreeModel::parent(const QModelIndex &child) const
{
    const TAnalysisNode *node = NodeOf(child);
    return node ? IndexOf(node->Parent) : QModelIndex();
}

int TAnalysisTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TAnalysisNode *p = NodeOf(parent);
    return int(p ? p->Children.size() : m_tree->Roots().size());
}

int TAnalysisTreeModel::columnCount(const QModelIndex &) const
{
    // Never below one, so the titles can be shown even before captions are set.
    return std::max(1, int(m_captions.size()));
}

// Groups, at level 0, fill the first two columns and leave the rest blank; status, importance and
// rating appear from level 1 down. A rating is printed as a number only once the item is Ready,
// otherwise a fixed text takes its place.
QString TAnalysisTreeModel::text(const TAnalysisNode *ANode, int AColumn) const
{
    const TsviValueItem *item = ANode->Item;
    if (ANode->Level() == 0) {
        switch (AColumn) {
        case colElement: return item->Title;
        case colDescription: return item->Description;
        default: return {};
        }
    }
    switch (AColumn) {
    case colElement: return ItemCaption(item);
    case colDescription: return item->Description;
    case colDetails: return item->Data;
    case colStatus: return statusText(item->Status);
    case colImportance: return ImportanceName(item->Importance);
    case colRating:
        return item->Ready ? vx::formatFloat(QStringLiteral("#0.00 %"), item->Value())
                           : AnalysisText(QStringLiteral("IDS_270"));
    }
    return {};
}

QVariant TAnalysisTreeModel::decoration(const TAnalysisNode *ANode, int AColumn) const
{
    const TsviValueItem *item = ANode->Item;
    if (ANode->Level() == 0)
        return {};
    switch (AColumn) {
    case colStatus: {
        const QIcon icon = statusIcon(item->Status);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case colRating:
        return item->Ready ? QVariant(ratingIcon(item->Value())) : QVariant();
    case colElement:
        // Checks at level 1 show no picture beside their title; sub-items below them can. Engine
        // data is tested first, so an item with it shows its logo or nothing and never reaches the
        // page icon.
        if (ANode->Level() < 2)
            return {};
        if (item->EngineData) {
            if (DM) {
                const QImage logo = DM->imlLogos.Image(item->EngineData->ImageIndex);
                if (!logo.isNull())
                    return QIcon(QPixmap::fromImage(logo));
            }
            return {};
        }
        if ((item->FixAction == 1 || item->FixAction == 9) && item->GroupIndex == 0) {
            static const QIcon page =
                QIcon::fromTheme(QMimeDatabase().mimeTypeForName(QStringLiteral("text/html")).iconName());
            return page;
        }
        return {};
    default: return {};
    }
}

QVariant TAnalysisTreeModel::data(const QModelIndex &index, int role) const
{
    const TAnalysisNode *node = NodeOf(index);
    if (!node || !node->Item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(node, index.column());
    case Qt::DecorationRole:
        return decoration(node, index.column());
    case Qt::CheckStateRole:
        // An empty value, unlike Qt::Unchecked, makes the view draw no box at all, which is what
        // cells outside column 0 and nodes without a box need.
        if (index.column() == 0 && node->HasCheckBox)
            return int(node->CheckState);
        return {};
    default: return {};
    }
}

// Accepts check-state edits on enabled nodes that have a box and refuses everything else with
// false. checkStateChanged is emitted here and not in CheckAll, so listeners hear about single
// edits only.
bool TAnalysisTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TAnalysisNode *node = NodeOf(index);
    if (role != Qt::CheckStateRole || !node || !node->HasCheckBox || !node->Enabled)
        return false;
    m_tree->SetCheckState(node, Qt::CheckState(value.toInt()));
    nodeChanged(node);
    emit checkStateChanged();
    return true;
}

Qt::ItemFlags TAnalysisTreeModel::flags(const QModelIndex &index) const
{
    const TAnalysisNode *node = NodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    // A disabled node keeps the selectable flag, yet views treat it as inactive until
    // ItemIsEnabled is present too.
    Qt::ItemFlags f = Qt::ItemIsSelectable;
    if (node->Enabled)
        f |= Qt::ItemIsEnabled;
    if (node->HasCheckBox && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TAnalysisTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions.at(section);
    return {};
}

// Selection, current row and expanded branches hang on persistent indexes, which must be moved
// along with their nodes. The node pointers are collected before sorting, since the old row
// numbers mean something else afterwards: a node at row 0 that ends up third is found again by
// IndexOf at row 2. This requires Sort to move nodes and not recreate them.
void TAnalysisTreeModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<TAnalysisNode *> nodes;
    for (const QModelIndex &i : before)
        nodes << NodeOf(i);
    // The column number is cast directly, so the values of TAnalysisColumn must match the order of
    // the Column enumeration.
    m_tree->Sort(TAnalysisColumn(column), order);
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after << IndexOf(nodes[i], before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void TAnalysisTreeModel::CheckAll(bool AChecked)
{
    m_tree->CheckAll(AChecked);
    RefreshAll();
}

// Repaints the whole row of one item; an item that has no node in the tree is ignored.
void TAnalysisTreeModel::ItemChanged(const TsviValueItem *AItem)
{
    if (const TAnalysisNode *node = m_tree->FindNode(AItem))
        emit dataChanged(IndexOf(node, 0), IndexOf(node, columnCount() - 1));
}

void TAnalysisTreeModel::nodeChanged(const TAnalysisNode *ANode)
{
    // The box of a node changes its group's or its checks' boxes too.
    const TAnalysisNode *group = ANode->Parent ? ANode->Parent : ANode;
    // Both signals name CheckStateRole alone, so views need not fetch texts and icons again.
    // Ticking one check reports its siblings as well, as one range from the first to the last.
    emit dataChanged(IndexOf(group, 0), IndexOf(group, 0), {Qt::CheckStateRole});
    if (!group->Children.empty())
        emit dataChanged(IndexOf(group->Children.front().get(), 0), IndexOf(group->Children.back().get(), 0),
                         {Qt::CheckStateRole});
}

// Call this before the tree is changed and EndChildRows after it, with the same AInsert. For an
// insertion the rows are the numbers the new ones will have: three sub-items under an empty check
// are 0 to 2. Qt needs ALast to be at least AFirst, so an empty range must not be announced.
void TAnalysisTreeModel::BeginChildRows(const TAnalysisNode *ANode, int AFirst, int ALast, bool AInsert)
{
    const QModelIndex parent = IndexOf(ANode, 0);
    if (AInsert)
        beginInsertRows(parent, AFirst, ALast);
    else
        beginRemoveRows(parent, AFirst, ALast);
}

void TAnalysisTreeModel::EndChildRows(bool AInsert)
{
    if (AInsert)
        endInsertRows();
    else
        endRemoveRows();
}

// One dataChanged can cover only rows with the same parent, so the roots, the children of each
// root and their sub-items are reported separately, down to three levels. Rows must not have been
// added or removed; in return the views keep their expansion and selection.
void TAnalysisTreeModel::RefreshAll()
{
    const auto &roots = m_tree->Roots();
    if (roots.empty())
        return;
    const int last = columnCount() - 1;
    emit dataChanged(index(0, 0), index(int(roots.size()) - 1, last));
    for (const auto &root : roots)
        if (!root->Children.empty()) {
            const QModelIndex parent = IndexOf(root.get());
            emit dataChanged(index(0, 0, parent), index(int(root->Children.size()) - 1, last, parent));
            for (const auto &child : root->Children)
                if (!child->Children.empty()) {
                    const QModelIndex p = IndexOf(child.get());
                    emit dataChanged(index(0, 0, p), index(int(child->Children.size()) - 1, last, p));
                }
        }
}
