/*
 * Turns the planner's tasks into table rows for a view, with texts looked up through PlannerText.
 * m_rows mirrors the planner's list: rebuild fills it, and the signal handlers set up in the
 * constructor then add, drop or refresh single rows. text makes the words of a cell; data hands
 * them out for display and tooltips, or gives plain numbers for sorting. After construction, rows
 * change only between the matching begin and end calls, so attached views and proxies keep their
 * indexes right.
 */
#include "taskplanner/TaskListModel.h"

#include "taskplanner/TaskPlannerLang.h"
#include "taskplanner/ztTaskPlanner.h"

#include <QFileInfo>

namespace taskplanner {

using namespace ztTasks;

// A type outside these cases gives an empty text, not an error.
QString TaskTypeName(int type)
{
    switch (type) {
    case ttAnalysis: return PlannerText(QStringLiteral("strsAnalysis"), QStringLiteral("Analysis"));
    case ttRanking: return PlannerText(QStringLiteral("strsRanking"), QStringLiteral("Ranking"));
    case ttSubmission: return PlannerText(QStringLiteral("strsSubmission"), QStringLiteral("Submission"));
    }
    return {};
}

QString TaskStatusName(int status)
{
    switch (status) {
    case tsPending: return PlannerText(QStringLiteral("strsPending"), QStringLiteral("Pending"));
    case tsCompleted: return PlannerText(QStringLiteral("strsCompleted"), QStringLiteral("Completed"));
    case tsDisabled: return PlannerText(QStringLiteral("strsDisabled"), QStringLiteral("Disabled"));
    case tsActive: return PlannerText(QStringLiteral("strsActive"), QStringLiteral("Active"));
    case tsError: return PlannerText(QStringLiteral("strsError"), QStringLiteral("Error"));
    case tsFailed: return PlannerText(QStringLiteral("strsFailed"), QStringLiteral("Failed"));
    }
    return {};
}

QString ScheduleName(int schedule)
{
    switch (schedule) {
    case stOnce: return PlannerText(QStringLiteral("strsOnce"), QStringLiteral("Once"));
    case stDaily: return PlannerText(QStringLiteral("strsDaily"), QStringLiteral("Daily"));
    case stWeekly: return PlannerText(QStringLiteral("strsWeekly"), QStringLiteral("Weekly"));
    case stMonthly: return PlannerText(QStringLiteral("strsMonthly"), QStringLiteral("Monthly"));
    }
    return {}; // a custom schedule has no name
}

// Pattern and word are looked up on each call, so a new language shows as soon as the cell is read
// again.
QString TaskTimeText(double value)
{
    return FormatTaskTime(value, PlannerText(QStringLiteral("IDS_1"), QStringLiteral("%1 at %2")),
                          PlannerText(QStringLiteral("IDS_0"), QStringLiteral("Never")));
}

TaskListModel::TaskListModel(TZTTaskPlanner *planner, QObject *parent)
    : QAbstractTableModel(parent), m_planner(planner)
{
    // m_rows is still empty, so this fills the headers and announces no cells.
    UpdateStrings();
    rebuild();
    connect(planner, &TZTTaskPlanner::TasksReset, this, [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    });
    connect(planner, &TZTTaskPlanner::TaskAdded, this, [this](TZTTaskItem *task) {
        // The new row goes to the end: with 3 rows present, first and last are both 3, the index
        // it will have.
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
        m_rows.append(task);
        endInsertRows();
    });
    // The row has to go while the task still exists: m_rows holds QPointers, and the entry of a
    // deleted task is null, so indexOf would no longer find it.
    connect(planner, &TZTTaskPlanner::TaskAboutToBeRemoved, this, [this](TZTTaskItem *task) {
        const int row = int(m_rows.indexOf(task));
        if (row < 0)
            return;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    });
    connect(planner, &TZTTaskPlanner::TaskChanged, this, [this](TZTTaskItem *task) {
        const int row = int(m_rows.indexOf(task));
        // A change may show in several columns, so the whole row is announced.
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    });
}

// Signals nothing itself. Once views are attached, the caller has to wrap it in a model reset, as
// the TasksReset handler does.
void TaskListModel::rebuild()
{
    m_rows.clear();
    for (int i = 0; i < m_planner->Count(); ++i)
        m_rows.append(m_planner->Task(i));
}

void TaskListModel::UpdateStrings()
{
    m_headers = {PlannerText(QStringLiteral("colTaskID"), QStringLiteral("Task #")),
                 PlannerText(QStringLiteral("colProjects"), QStringLiteral("Projects")),
                 PlannerText(QStringLiteral("colTaskType"), QStringLiteral("Task Type")),
                 PlannerText(QStringLiteral("colSchedule"), QStringLiteral("Schedule Task")),
                 PlannerText(QStringLiteral("colLastStart"), QStringLiteral("Last Start Time")),
                 PlannerText(QStringLiteral("colStart"), QStringLiteral("Start Time")),
                 PlannerText(QStringLiteral("colStatus"), QStringLiteral("Status"))};
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // An empty list has no last row to name, so only the headers are announced then.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
}

// Expects an index of this model; one from a sorting proxy has to be mapped first. Gives null for
// an invalid index, a row past the end or a task object that has been deleted.
TZTTaskItem *TaskListModel::Task(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return nullptr;
    return m_rows.at(index.row());
}

QModelIndex TaskListModel::IndexOf(const TZTTaskItem *task) const
{
    // The cast only serves the comparison of pointers; the task is not changed.
    const int row = int(m_rows.indexOf(const_cast<TZTTaskItem *>(task)));
    return row < 0 ? QModelIndex() : index(row, 0);
}

int TaskListModel::rowCount(const QModelIndex &parent) const
{
    // Table cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TaskListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TaskListModel::text(const TZTTaskItem *task, int column) const
{
    switch (column) {
    case ColID: return QString::number(task->ID);
    case ColProjects: {
        const int count = task->Projects()->Count();
        if (count == 0)
            return PlannerText(QStringLiteral("IDS_38"), QStringLiteral("No projects defined"));
        // A single project /data/site.prj shows as site.prj, while two show as "2 projects".
        if (count == 1)
            return QFileInfo(task->Projects()->Strings(0)).fileName();
        return PlannerText(QStringLiteral("IDS_40"), QStringLiteral("%1 projects")).arg(count);
    }
    case ColTaskType: return TaskTypeName(task->TaskType);
    case ColSchedule: return ScheduleName(task->ScheduleTask);
    case ColLastStart: return TaskTimeText(task->LastTime);
    case ColStart: return TaskTimeText(task->NextTime);
    case ColStatus: return TaskStatusName(task->Status);
    }
    return {};
}

QVariant TaskListModel::data(const QModelIndex &index, int role) const
{
    const TZTTaskItem *task = Task(index);
    if (!task)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(task, index.column());
    case SortRole:
        // IDs and times go out as numbers, since as text task 10 would sort before task 9.
        switch (index.column()) {
        case ColID: return task->ID;
        case ColLastStart: return task->LastTime;
        case ColStart: return task->NextTime;
        default: return text(task, index.column());
        }
    case Qt::TextAlignmentRole:
        return index.column() == ColID ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    return {};
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return {};
}

} // namespace taskplanner
