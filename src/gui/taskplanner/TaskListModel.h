#pragma once
// The planner's task list: one row per task, in the list's order, with the
// texts of the window's columns. Rows follow the planner's signals.
#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class TZTTaskItem;
class TZTTaskPlanner;

namespace taskplanner {

class TaskListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColID, ColProjects, ColTaskType, ColSchedule, ColLastStart, ColStart, ColStatus, ColumnCount };
    // Sorting goes by this role: numbers and times as numbers, texts as texts.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit TaskListModel(TZTTaskPlanner *planner, QObject *parent = nullptr);

    TZTTaskItem *Task(const QModelIndex &index) const;
    QModelIndex IndexOf(const TZTTaskItem *task) const;
    // Column titles and display names again (after a language change).
    void UpdateStrings();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void rebuild();
    QString text(const TZTTaskItem *task, int column) const;

    TZTTaskPlanner *m_planner;
    QList<QPointer<TZTTaskItem>> m_rows;
    QStringList m_headers;
};

// Display names of a task's type, status and schedule from the shared table.
QString TaskTypeName(int type);
QString TaskStatusName(int status);
QString ScheduleName(int schedule);
// FormatTaskTime with the table's pattern and "Never".
QString TaskTimeText(double value);

} // namespace taskplanner
