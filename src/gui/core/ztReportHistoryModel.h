#pragma once
// The rows of a view's report history pane: the stored reports of one kind,
// oldest first, in one column "Date" with the report icon.
#include "core/ztReportHistory.h"

#include <QAbstractListModel>
#include <QList>

class TReportHistoryModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void SetReports(const QList<TStoredReport> &reports);
    const QList<TStoredReport> &Reports() const { return m_reports; }
    void RemoveReport(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QString DateTitle = QStringLiteral("Date");

private:
    QList<TStoredReport> m_reports;
};
