/*
 * Feeds a symmetric page-by-page similarity table to a Qt view. SetPages sizes the matrix to the
 * page list, TakeRow then copies finished rows out of another matrix of the same size, and Finish
 * supplies the text for pairs that got no value. The view pulls its cells through data, headerData
 * and flags, which turn a grid column into a page by subtracting one, because column 0 holds the
 * paths.
 */
#include "pagetools/ztDuplicateGrid.h"

#include "pagetools/ztDuplicateReport.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>

TDuplicateGridModel::TDuplicateGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void TDuplicateGridModel::SetPages(const QStringList &AURLs, const QStringList &APaths)
{
    beginResetModel();
    m_urls = AURLs;
    m_paths = APaths;
    m_matrix.Resize(int(AURLs.size()));
    m_notCompared.clear();
    endResetModel();
}

void TDuplicateGridModel::Clear()
{
    SetPages({}, {});
}

void TDuplicateGridModel::TakeRow(const TSimilarityMatrix &AMatrix, int ARow)
{
    const int n = PageCount();
    // A matrix whose size differs from the current page list is ignored, since its indexes would
    // mean other pages.
    if (ARow < 0 || ARow >= n || AMatrix.Count() != n)
        return;
    // Only pairs right of the diagonal are copied. With 4 pages and ARow 1 these are (1,2) and
    // (1,3); the cells to repaint are then row 1 and grid column 2.
    for (int j = ARow + 1; j < n; ++j)
        m_matrix.Set(ARow, j, AMatrix.At(ARow, j));
    // Row ARow and column ARow + 1 changed.
    emit dataChanged(index(ARow, 1), index(ARow, n));
    emit dataChanged(index(0, ARow + 1), index(n - 1, ARow + 1));
}

void TDuplicateGridModel::Finish(const QString &ANotCompared)
{
    m_notCompared = ANotCompared;
    if (PageCount() > 0)
        emit dataChanged(index(0, 1), index(PageCount() - 1, PageCount()));
}

int TDuplicateGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : PageCount();
}

int TDuplicateGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || PageCount() == 0 ? 0 : PageCount() + 1;
}

QVariant TDuplicateGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int page = PageOfColumn(index.column());
    if (page < 0) {
        switch (role) {
        case Qt::DisplayRole: return m_paths.value(row);
        case Qt::ToolTipRole: return m_urls.value(row);
        case Qt::BackgroundRole: return QApplication::palette().button();
        default: return {};
        }
    }
    // A page is not compared with itself, so the diagonal returns before the matrix is read.
    if (page == row)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const double value = m_matrix.At(row, page);
    switch (role) {
    case Qt::DisplayRole:
        return FormatSimilarity(value, m_notCompared);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ToolTipRole:
        return QStringLiteral("%1\n%2").arg(m_urls.value(row), m_urls.value(page));
    case Qt::BackgroundRole:
        if (!TSimilarityMatrix::IsCompared(value))
            return {};
        // Both limits are strict: exactly 75 fails this test and goes on to the DuplicateThreshold
        // test.
        if (value > 75)
            return QColor(0xFF, 0xE4, 0xB5);
        if (value > DuplicateThreshold)
            return QColor(0xFF, 0xFF, 0xE0);
        return {};
    default:
        return {};
    }
}

QVariant TDuplicateGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    const int page = PageOfColumn(section);
    switch (role) {
    case Qt::DisplayRole: return page < 0 ? Corner : m_paths.value(page);
    case Qt::ToolTipRole: return page < 0 ? QVariant() : QVariant(m_urls.value(page));
    default: return {};
    }
}

Qt::ItemFlags TDuplicateGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int page = PageOfColumn(index.column());
    // Path cells and the diagonal stay enabled but cannot be selected, so a selected cell stands
    // for a pair of two different pages.
    if (page < 0 || page == index.row())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
