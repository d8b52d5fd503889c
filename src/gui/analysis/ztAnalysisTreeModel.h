#pragma once
// The check tree of the analysis (and of its default-settings dialog) as an
// item model: groups with three-state boxes, checks with plain boxes,
// sub-items without; texts, status pictures and sorting as the view shows them.
#include "analysis/ztAnalysisTree.h"

#include <QAbstractItemModel>
#include <QStringList>

class TAnalysisTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { colElement, colDescription, colDetails, colStatus, colImportance, colRating, ColumnCount };

    // AColumns: the column captions; one column shows only the titles.
    TAnalysisTreeModel(TAnalysisTree *ATree, QObject *parent = nullptr);

    TAnalysisTree *Tree() const { return m_tree; }
    void SetColumnCaptions(const QStringList &ACaptions);

    // Around a rebuild of the tree (Build, Clear, Fill): the views start over.
    void BeginRebuild() { beginResetModel(); }
    void EndRebuild() { endResetModel(); }
    // All boxes at once.
    void CheckAll(bool AChecked);
    // An item's texts or state changed.
    void ItemChanged(const TsviValueItem *AItem);
    // Everything may have changed (a run ended, the language switched).
    void RefreshAll();
    // Around a change of the rows below ANode (a check replaces its
    // sub-items): rows AFirst..ALast are removed or inserted.
    void BeginChildRows(const TAnalysisNode *ANode, int AFirst, int ALast, bool AInsert);
    void EndChildRows(bool AInsert);

    TAnalysisNode *NodeOf(const QModelIndex &AIndex) const;
    QModelIndex IndexOf(const TAnalysisNode *ANode, int AColumn = 0) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    // The user changed a box (not emitted for CheckAll).
    void checkStateChanged();

private:
    QString text(const TAnalysisNode *ANode, int AColumn) const;
    QVariant decoration(const TAnalysisNode *ANode, int AColumn) const;
    void nodeChanged(const TAnalysisNode *ANode);

    TAnalysisTree *m_tree;
    QStringList m_captions;
};
