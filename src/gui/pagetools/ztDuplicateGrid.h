#pragma once
// The similarity grid of the duplicate content finder as a model: one row and
// one page column per compared page, column 0 holding each row's page path
// (the fixed column; its caption "Original | Similar" heads it). The grid is
// symmetric; its diagonal is empty. Exports take the model as it stands.
#include "pagetools/ztDuplicateCompare.h"

#include <QAbstractTableModel>
#include <QStringList>

class TDuplicateGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDuplicateGridModel(QObject *parent = nullptr);

    // New pages, none compared yet.
    void SetPages(const QStringList &AURLs, const QStringList &APaths);
    void Clear();
    // Takes row ARow (its pairs with every later page) from AMatrix.
    void TakeRow(const TSimilarityMatrix &AMatrix, int ARow);
    // After the run: pairs still without a value show ANotCompared.
    void Finish(const QString &ANotCompared);

    int PageCount() const { return int(m_urls.size()); }
    QString URL(int APage) const { return m_urls.value(APage); }
    QString Path(int APage) const { return m_paths.value(APage); }
    const QStringList &URLs() const { return m_urls; }
    const TSimilarityMatrix &Matrix() const { return m_matrix; }
    // The page of a grid column (column 0 and outside: -1).
    static int PageOfColumn(int AColumn) { return AColumn - 1; }

    QString Corner;  // "Original | Similar"

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QStringList m_urls, m_paths;
    TSimilarityMatrix m_matrix;
    QString m_notCompared;
};
