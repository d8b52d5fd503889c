/*
 * Keeps its own list of stored reports and serves it to Qt views as one flat column. Changes go
 * through the begin and end calls of the model, so attached views stay in step with the list.
 */
#include "core/ztReportHistoryModel.h"

#include <QIcon>

void TReportHistoryModel::SetReports(const QList<TStoredReport> &reports)
{
    beginResetModel();
    m_reports = reports;
    endResetModel();
}

void TReportHistoryModel::RemoveReport(int row)
{
    // The check comes before beginRemoveRows, which must not announce a row that does not exist.
    if (row < 0 || row >= m_reports.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_reports.removeAt(row);
    endRemoveRows();
}

int TReportHistoryModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : int(m_reports.size());
}

QVariant TReportHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_reports.size())
        return {};
    const TStoredReport &r = m_reports.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return ReportNumberCaption(r.N);
    case Qt::ToolTipRole:
        return r.FileName;
    case Qt::DecorationRole:
        return QIcon::fromTheme(QStringLiteral("text-html"));
    case Qt::UserRole:
        // Gives code the plain number behind the caption shown.
        return r.N;
    default:
        return {};
    }
}

QVariant TReportHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return DateTitle;
    return {};
}
