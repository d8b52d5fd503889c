#pragma once
// The models of the optimisation view: the rated check tree, the problem
// list and the page tree. They show the lists of ztOptimizationData and sort
// through sort(), keeping selections and the current cell.
#include "analysis/ztOptimizationData.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QStringList>

#include <functional>
#include <vector>

class TXMLUrlItem;

// The small pictures of the lists.
namespace vx::optimization {
QIcon StatusIcon(TOptimizationStatus AStatus);
QIcon ImportanceIcon(int AImportance);
QIcon ProblemIcon();
QIcon HtmlFileIcon();
QIcon FolderIcon();
QIcon SiteIcon();
// The icon of a file type, looked up by name only; ".htm" files when none.
QIcon FileIcon(const QString &AFileName);

// A tool tip that shows outside text as it stands, never as markup.
QString PlainToolTip(const QString &AText);
// A warning box captioned with the application's title (or ACaption) whose
// text is shown as plain text; none in an unattended run.
void ShowWarning(QWidget *AParent, const QString &AText, const QString &ACaption = QString());
} // namespace vx::optimization

// A model whose column captions come from the key table; a column clicked
// for the first time sorts ascending.
class TCaptionedModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;
    void SetHeaders(const QStringList &ACaptions);
    QStringList Headers() const { return m_headers; }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
};

// A model over a tree of nodes kept in one vector (Nodes with Parent, Row
// and Children; Roots), the node index in each model index.
template <class Tree>
class TNodeTreeModel : public TCaptionedModel
{
public:
    using TCaptionedModel::TCaptionedModel;

    const Tree &TreeData() const { return m_tree; }
    // -1 for an invalid index or one of another model.
    int NodeOf(const QModelIndex &AIndex) const
    {
        return AIndex.isValid() && AIndex.model() == this ? int(AIndex.internalId()) - 1 : -1;
    }
    QModelIndex IndexOfNode(int ANode, int AColumn = 0) const
    {
        if (ANode < 0 || size_t(ANode) >= m_tree.Nodes.size())
            return {};
        return createIndex(m_tree.Nodes[size_t(ANode)].Row, AColumn, quintptr(ANode) + 1);
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (row < 0 || column < 0 || column >= columnCount())
            return {};
        const std::vector<int> &siblings = parent.isValid() ? m_tree.Nodes[size_t(NodeOf(parent))].Children : m_tree.Roots;
        if (size_t(row) >= siblings.size())
            return {};
        return createIndex(row, column, quintptr(siblings[size_t(row)]) + 1);
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        const int node = NodeOf(child);
        return node < 0 ? QModelIndex() : IndexOfNode(m_tree.Nodes[size_t(node)].Parent);
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (!parent.isValid())
            return int(m_tree.Roots.size());
        return parent.column() == 0 ? int(m_tree.Nodes[size_t(NodeOf(parent))].Children.size()) : 0;
    }

protected:
    // Sorts every sibling list, keeping selections and the current cell.
    void sortSiblingLists(const std::function<void(std::vector<int> &)> &ASortSiblings)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QList<QPair<int, int>> nodes;
        nodes.reserve(before.size());
        for (const QModelIndex &i : before)
            nodes.append({NodeOf(i), i.column()});
        ASortSiblings(m_tree.Roots);
        for (auto &n : m_tree.Nodes) {
            if (n.Children.size() > 1)
                ASortSiblings(n.Children);
        }
        m_tree.Renumber();
        QModelIndexList after;
        after.reserve(before.size());
        for (const auto &[node, column] : nodes)
            after.append(IndexOfNode(node, column));
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    Tree m_tree;
};

class TOptimizationTreeModel : public TNodeTreeModel<TOptimizationTree>
{
    Q_OBJECT
public:
    explicit TOptimizationTreeModel(QObject *parent = nullptr);

    void SetTree(TOptimizationTree ATree);
    void Clear();
    const TOptimizationTree &Tree() const { return m_tree; }

    TsviValueItem *ItemOf(const QModelIndex &AIndex) const;
    bool IsGroup(const QModelIndex &AIndex) const;
    // The first node showing the item; invalid when none does.
    QModelIndex IndexOfItem(const TsviValueItem *AItem) const;
    // Repaints the row of every node that shows the item.
    void ItemChanged(const TsviValueItem *AItem);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    const QMultiHash<const TsviValueItem *, int> &nodesOf() const;

    // Made when first needed: a large tree is filled far more often than
    // an item is looked up or sorted by a text.
    mutable QMultiHash<const TsviValueItem *, int> m_nodesOf;
    mutable bool m_nodesIndexed = false;
    std::vector<int> m_textRanks[2]; // Element, Description
};

class TProblemListModel : public TCaptionedModel
{
    Q_OBJECT
public:
    explicit TProblemListModel(QObject *parent = nullptr);

    void SetItems(QList<TsviValueItem *> AItems, const QString &AProjectURL);
    void Clear();
    int Count() const { return int(m_items.size()); }
    TsviValueItem *ItemOf(const QModelIndex &AIndex) const;
    QModelIndex IndexOfItem(const TsviValueItem *AItem) const;
    void RemoveItem(const TsviValueItem *AItem);
    void ItemChanged(const TsviValueItem *AItem);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QList<TsviValueItem *> m_items;
    QString m_projectURL;
};

class TPageTreeModel : public TNodeTreeModel<TPageTree>
{
    Q_OBJECT
public:
    explicit TPageTreeModel(QObject *parent = nullptr);

    // IDS_58 and IDS_59 of the view ("%d problems", "%d broken links").
    void SetCountFormats(const QString &AHTMLErrors, const QString &ALinkErrors);
    void SetTree(TPageTree ATree);
    void Clear();
    const TPageTree &Tree() const { return m_tree; }
    TXMLUrlItem *PageOf(const QModelIndex &AIndex) const;
    // The texts of a row, column by column.
    QStringList RowTexts(const QModelIndex &AIndex) const;

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString m_htmlErrors, m_linkErrors;
};
