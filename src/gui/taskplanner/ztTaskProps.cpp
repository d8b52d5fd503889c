/*
 * Fills the dialog's controls from a task, lets the user edit them, and copies them back when
 * WriteTask is called; the task is not changed before that. The project files live in a table
 * model of folder and name pairs, whose row signals, with the view's selection, decide which
 * buttons are enabled. While the dialog is open, control changes and a one-second timer copy the
 * schedule controls into a scratch task and show the next start it calculates. The constructor's
 * order matters: language first, then the task's values, then the connections, then the first
 * preview.
 */
#include "taskplanner/ztTaskProps.h"
#include "ui_ztTaskProps.h"

#include "core/ztFormLang.h"
#include "core/ztUtilsText.h"
#include "taskplanner/TaskListModel.h"
#include "taskplanner/TaskPlannerLang.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QSet>

#include <algorithm>

namespace taskplanner {

using namespace ztTasks;

namespace {

// QFileInfo::path() gives no final slash except for a root folder, so "/p" becomes "/p/" while "/"
// stays as it is. Paths() relies on this when it joins folder and name.
QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QDateTime localOf(TDateTime value)
{
    return vx::toQDateTime(value);
}

TDateTime dateValue(const QDate &date)
{
    return vx::toTDateTime(QDateTime(date, QTime(0, 0)));
}

} // namespace

// ---- Project files ------------------------------------------------------------

QStringList ProjectFilesModel::Paths() const
{
    QStringList paths;
    for (const Row &r : m_rows)
        paths << r.folder + r.name;
    return paths;
}

// Goes through AddPaths, so a list that names a file twice, even in another case, keeps the first
// entry alone.
void ProjectFilesModel::SetPaths(const QStringList &paths)
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    AddPaths(paths);
}

// The set starts with the paths already listed and grows with each one accepted, so duplicates
// within the new batch are caught too. Adding "/p/A.sit" and "/p/a.sit" to an empty list gives one
// row. Empty paths are skipped.
void ProjectFilesModel::AddPaths(const QStringList &paths)
{
    QSet<QString> known;
    for (const QString &p : Paths())
        known.insert(p.toCaseFolded());
    for (const QString &path : paths) {
        if (path.isEmpty() || known.contains(path.toCaseFolded()))
            continue;
        known.insert(path.toCaseFolded());
        const QFileInfo info(path);
        // Inserting at the current size means appending. The view must hear of the row before and
        // after the change, and an insert, unlike a reset, keeps the user's selection.
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
        m_rows.append({withSlash(info.path()), info.fileName()});
        endInsertRows();
    }
}

void ProjectFilesModel::RemoveRows(QList<int> rows)
{
    // Highest row first, because a removal moves the later rows up: {1, 3, 1} becomes {3, 1}, and
    // removing row 3 leaves row 1 where it was. std::unique drops only equal neighbours, so it
    // needs the sorted order.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= m_rows.size())
            continue;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
}

void ProjectFilesModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ProjectFilesModel::SetHeaders(const QStringList &headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int ProjectFilesModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat. A tree view asks for the children of a row as well and must get 0, or the
    // whole list would appear again below it.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProjectFilesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProjectFilesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    // Built anew on each call, so size and date follow the disk and not the moment the row was
    // added. A file that is gone shows empty cells there.
    const QFileInfo info(r.folder + r.name);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case ColName: return r.name;
        case ColPath: return QDir::toNativeSeparators(r.folder);
        case ColSize:
            return info.isFile() ? FormatFileSize(QString(), info.size()) : QString();
        case ColModified:
            if (!info.isFile())
                return QString();
            return QLocale().toString(info.lastModified().date(), QLocale::ShortFormat) + QLatin1Char(' ')
                   + QLocale().toString(info.lastModified().time(), QLocale::ShortFormat);
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == ColName) {
            static const QFileIconProvider icons;
            return icons.icon(info.isFile() ? info : QFileInfo(r.name));
        }
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == ColSize)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ToolTipRole:
        return QDir::toNativeSeparators(r.folder + r.name);
    }
    return {};
}

QVariant ProjectFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return {};
}

Qt::ItemFlags ProjectFilesModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ColName)
        f |= Qt::ItemIsEditable;
    return f;
}

// Makes the row point to another file of its folder; nothing on disk is renamed. With a row for
// "/p/a.sit", typing " b.sit " is trimmed and accepted if "/p/b.sit" is a file; otherwise the old
// name stays.
bool ProjectFilesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != ColName || index.row() >= m_rows.size())
        return false;
    Row &r = m_rows[index.row()];
    const QString name = value.toString().trimmed();
    // A plain file name of the same folder, nothing that leads elsewhere.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String("..") || !QFileInfo(r.folder + name).isFile())
        return false;
    r.name = name;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

// ---- Dialog -------------------------------------------------------------------

TfrmTaskProps::TfrmTaskProps(TZTTaskItem *task, bool isNew, QWidget *parent)
    : QDialog(parent), ui(new Ui::TaskPropsForm), m_projects(new ProjectFilesModel(this)),
      m_scratch(std::make_unique<TZTTaskItem>())
{
    ui->setupUi(this);
    // The position in these two lists is the bit number in the task's masks, for loadTask and
    // checkedBits alike. Another order would give the stored days and months a new meaning.
    m_days = {ui->chkMon, ui->chkTue, ui->chkWed, ui->chkThu, ui->chkFri, ui->chkSat, ui->chkSun};
    m_months = {ui->chkJan, ui->chkFeb, ui->chkMar, ui->chkApr, ui->chkMay, ui->chkJun,
                ui->chkJul, ui->chkAug, ui->chkSep, ui->chkOct, ui->chkNov, ui->chkDec};
    // The model comes first: the columns sized below exist only with it, and setModel gives the
    // view a new selection model, which is connected further down.
    ui->lvProjects->setModel(m_projects);
    ui->lvProjects->header()->setStretchLastSection(false);
    ui->lvProjects->header()->setSectionResizeMode(ProjectFilesModel::ColPath, QHeaderView::Stretch);
    ui->lvProjects->setColumnWidth(ProjectFilesModel::ColName, 140);
    ui->lvProjects->setColumnWidth(ProjectFilesModel::ColSize, 80);
    ui->lvProjects->setColumnWidth(ProjectFilesModel::ColModified, 130);
    ui->memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->dtpDate->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));

    m_lang = AttachPlannerLang(this, QStringLiteral("TaskProps"));
    // Run once here and again after each language change. setItemText keeps the chosen entry, so a
    // new language does not alter the schedule or status. The schedule constants serve as combo
    // box indexes, and WriteTask casts the index back to TScheduleTask.
    auto headers = [this] {
        m_projects->SetHeaders({m_lang->Tr(QStringLiteral("colName"), QStringLiteral("Name")),
                                m_lang->Tr(QStringLiteral("colPath"), QStringLiteral("Path")),
                                m_lang->Tr(QStringLiteral("colSize"), QStringLiteral("Size")),
                                m_lang->Tr(QStringLiteral("colModified"), QStringLiteral("Modified"))});
        ui->cbSchedule->setItemText(stOnce, ScheduleName(stOnce));
        ui->cbSchedule->setItemText(stDaily, ScheduleName(stDaily));
        ui->cbSchedule->setItemText(stWeekly, ScheduleName(stWeekly));
        ui->cbSchedule->setItemText(stMonthly, ScheduleName(stMonthly));
        ui->cbStatus->setItemText(0, TaskStatusName(tsPending));
        ui->cbStatus->setItemText(1, TaskStatusName(tsCompleted));
        ui->cbStatus->setItemText(2, TaskStatusName(tsDisabled));
    };
    headers();
    connect(m_lang, &TFormLang::LanguageApplied, this, headers);
    if (isNew)
        setWindowTitle(m_lang->Tr(QStringLiteral("IDS_2"), QStringLiteral("New Task")));

    // Before the connections, so that filling the controls does not run the preview on half-loaded
    // values.
    loadTask(task);

    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmTaskProps::addProjects);
    connect(ui->btnEdit, &QPushButton::clicked, this, &TfrmTaskProps::editProject);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmTaskProps::deleteProjects);
    connect(ui->btnClear, &QPushButton::clicked, this, &TfrmTaskProps::clearProjects);
    connect(ui->lvProjects->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmTaskProps::updateButtons);
    connect(m_projects, &QAbstractItemModel::rowsInserted, this, &TfrmTaskProps::updateButtons);
    connect(m_projects, &QAbstractItemModel::rowsRemoved, this, &TfrmTaskProps::updateButtons);
    // A reset clears the selection without a selectionChanged signal, so this connection is what
    // turns Edit and Delete off after the list is cleared.
    connect(m_projects, &QAbstractItemModel::modelReset, this, &TfrmTaskProps::updateButtons);
    updateButtons();

    // The preview follows every change at once and the clock every second.
    for (QCheckBox *box : m_days + m_months)
        connect(box, &QCheckBox::toggled, this, &TfrmTaskProps::updatePreview);
    connect(ui->cbSchedule, &QComboBox::currentIndexChanged, this, &TfrmTaskProps::updatePreview);
    connect(ui->dtpTime, &QTimeEdit::timeChanged, this, &TfrmTaskProps::updatePreview);
    connect(ui->dtpDate, &QDateEdit::dateChanged, this, &TfrmTaskProps::updatePreview);
    for (QSpinBox *box : {ui->seDays, ui->seWeeks, ui->seDayOfMonth})
        connect(box, &QSpinBox::valueChanged, this, &TfrmTaskProps::updatePreview);
    connect(ui->chkEndDate, &QCheckBox::toggled, this, &TfrmTaskProps::updatePreview);
    connect(ui->dtpEndDate, &QDateEdit::dateChanged, this, &TfrmTaskProps::updatePreview);
    connect(&m_preview, &QTimer::timeout, this, &TfrmTaskProps::updatePreview);
    m_preview.start(1000);
    updatePreview();
}

TfrmTaskProps::~TfrmTaskProps() = default;

void TfrmTaskProps::loadTask(const TZTTaskItem *task)
{
    ui->lblTaskID->setText(m_lang->Tr(QStringLiteral("IDS_5"), QStringLiteral("Task #%1")).arg(task->ID));
    ui->lblLastRunTime->setText(TaskTimeText(task->LastTime));
    ui->memComments->setPlainText(task->Comments);
    ui->rbAnalysis->setChecked(task->TaskType == ttAnalysis);
    ui->rbRanking->setChecked(task->TaskType == ttRanking);
    ui->rbSubmission->setChecked(task->TaskType == ttSubmission);
    ui->chkDeleteCompleted->setChecked(task->DeleteCompleted);
    // The start is the date of "Start on:" at the time of "Start at:".
    const QDateTime start = localOf(task->StartTime);
    ui->dtpTime->setTime(start.time());
    ui->dtpDate->setDate(start.date());
    // Index -1 leaves the box empty for a status the user cannot choose. An active task whose
    // comment is edited therefore stays active, as WriteTask skips the status for that index.
    switch (task->Status) {
    case tsPending: ui->cbStatus->setCurrentIndex(0); break;
    case tsCompleted: ui->cbStatus->setCurrentIndex(1); break;
    case tsDisabled: ui->cbStatus->setCurrentIndex(2); break;
    default: ui->cbStatus->setCurrentIndex(-1); break; // active, error, failed: none of the three
    }
    const int schedule = task->ScheduleTask <= stMonthly ? int(task->ScheduleTask) : int(stOnce);
    ui->cbSchedule->setCurrentIndex(schedule);
    ui->pcSchedule->setCurrentIndex(schedule);
    // Loads the fields of the task's own schedule; the other pages keep the values the form gave
    // them.
    switch (task->ScheduleTask) {
    case stDaily:
        ui->seDays->setValue(task->DaysInterval);
        break;
    case stWeekly:
        ui->seWeeks->setValue(task->WeeksInterval);
        for (int i = 0; i < m_days.size(); ++i)
            m_days[i]->setChecked(task->DaysOfTheWeek & (1u << i));
        break;
    case stMonthly:
        ui->seDayOfMonth->setValue(task->EveryDayOfMonth);
        for (int i = 0; i < m_months.size(); ++i)
            m_months[i]->setChecked(task->Months & (1u << i));
        break;
    default:
        break;
    }
    ui->dtpStartDate->setDate(localOf(task->StartDate).date());
    ui->chkEndDate->setChecked(task->HasEndDate);
    ui->dtpEndDate->setEnabled(task->HasEndDate);
    ui->dtpEndDate->setDate(localOf(task->EndDate).date());
    m_projects->SetPaths(task->Projects()->List());
    // The result line ("0" or "-1") is the run's verdict, not part of its log.
    QStringList log = task->LastResults()->List();
    // removeLast must not be called on an empty list, which is what a task without results gives.
    if (!log.isEmpty())
        log.removeLast();
    ui->memLog->setPlainText(log.join(QLatin1Char('\n')));
}

// The reverse of the loops in loadTask, with bit i for box i: when the first and third boxes are
// ticked, 1 | 4 gives 5; when none is, the result is 0.
uint TfrmTaskProps::checkedBits(const QList<QCheckBox *> &boxes) const
{
    uint bits = 0;
    for (int i = 0; i < boxes.size(); ++i) {
        if (boxes[i]->isChecked())
            bits |= 1u << i;
    }
    return bits;
}

// Copies the fields the dialog can edit; the ID, the last run's time and its log are left alone.
// The values of all schedule pages are written, whichever page is chosen.
void TfrmTaskProps::WriteTask(TZTTaskItem *task) const
{
    task->Comments = ui->memComments->toPlainText();
    task->TaskType = ui->rbRanking->isChecked() ? ttRanking : ui->rbSubmission->isChecked() ? ttSubmission : ttAnalysis;
    // A combo box without a choice reports -1, which is no schedule, so it counts as 0.
    task->ScheduleTask = TScheduleTask(std::max(ui->cbSchedule->currentIndex(), 0));
    task->StartTime = vx::toTDateTime(QDateTime(ui->dtpDate->date(), ui->dtpTime->time()));
    task->DeleteCompleted = ui->chkDeleteCompleted->isChecked();
    switch (ui->cbStatus->currentIndex()) {
    case 0: task->Status = tsPending; break;
    case 1: task->Status = tsCompleted; break;
    case 2: task->Status = tsDisabled; break;
    default: break; // no entry chosen: the status stays
    }
    task->DaysInterval = ui->seDays->value();
    task->WeeksInterval = ui->seWeeks->value();
    task->DaysOfTheWeek = checkedBits(m_days);
    task->EveryDayOfMonth = ui->seDayOfMonth->value();
    task->Months = checkedBits(m_months);
    task->StartDate = dateValue(ui->dtpStartDate->date());
    task->HasEndDate = ui->chkEndDate->isChecked();
    task->EndDate = dateValue(ui->dtpEndDate->date());
    task->Projects()->SetList(m_projects->Paths());
}

// Reads the controls with the same conversions as WriteTask, so a new field that affects the next
// start belongs in both. The scratch task is reused from call to call; the fields below are set
// again before the calculation, so their values from the last preview do not linger.
TDateTime TfrmTaskProps::PreviewTime() const
{
    // A task that never ran, pending, without repetition.
    TZTTaskItem &t = *m_scratch;
    t.TaskType = ui->rbRanking->isChecked() ? ttRanking : ui->rbSubmission->isChecked() ? ttSubmission : ttAnalysis;
    t.ScheduleTask = TScheduleTask(std::max(ui->cbSchedule->currentIndex(), 0));
    t.StartTime = vx::toTDateTime(QDateTime(ui->dtpDate->date(), ui->dtpTime->time()));
    t.DaysInterval = ui->seDays->value();
    t.WeeksInterval = ui->seWeeks->value();
    t.DaysOfTheWeek = checkedBits(m_days);
    t.Months = checkedBits(m_months);
    t.EveryDayOfMonth = ui->seDayOfMonth->value();
    t.StartDate = dateValue(ui->dtpStartDate->date());
    t.HasEndDate = ui->chkEndDate->isChecked();
    t.EndDate = dateValue(ui->dtpEndDate->date());
    return t.CalculateNextTime();
}

void TfrmTaskProps::updatePreview()
{
    const TDateTime next = PreviewTime();
    // A result of 1 or less means that there is no next start.
    if (next <= 1) {
        ui->lblNextStart->setText(m_lang->Tr(QStringLiteral("IDS_6"), QStringLiteral("The task will never start")));
        return;
    }
    const QDateTime when = localOf(next);
    ui->lblNextStart->setText(
        m_lang->Tr(QStringLiteral("IDS_3"), QStringLiteral("The task will start the next time on %1 at %2"))
            .arg(QLocale().toString(when.date(), QLocale::ShortFormat), when.time().toString(QStringLiteral("H:mm"))));
}

void TfrmTaskProps::updateButtons()
{
    const bool selected = ui->lvProjects->selectionModel()->hasSelection();
    ui->btnEdit->setEnabled(selected);
    ui->btnDelete->setEnabled(selected);
    ui->btnClear->setEnabled(m_projects->rowCount() > 0);
}

void TfrmTaskProps::addProjects()
{
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QString(), QString(),
        m_lang->Tr(QStringLiteral("OpenFilter"), QStringLiteral("Vantrix Projects (*.sit);;All Files (*)")));
    m_projects->AddPaths(files);
}

void TfrmTaskProps::editProject()
{
    // The current row can be unselected, for example after a Ctrl+click on it. It is used if
    // selected, otherwise the first selected row is. The index is moved to the name column, the
    // one that can be edited.
    const QModelIndex current = ui->lvProjects->currentIndex();
    const QModelIndexList rows = ui->lvProjects->selectionModel()->selectedRows(ProjectFilesModel::ColName);
    const QModelIndex target = current.isValid() && ui->lvProjects->selectionModel()->isRowSelected(current.row())
                                   ? current.siblingAtColumn(ProjectFilesModel::ColName)
                                   : (rows.isEmpty() ? QModelIndex() : rows.first());
    if (!target.isValid())
        return;
    ui->lvProjects->setCurrentIndex(target);
    ui->lvProjects->edit(target);
}

void TfrmTaskProps::deleteProjects()
{
    // Plain row numbers are collected before the removal starts, because model indexes do not stay
    // valid while rows are removed.
    QList<int> rows;
    for (const QModelIndex &i : ui->lvProjects->selectionModel()->selectedRows())
        rows << i.row();
    m_projects->RemoveRows(rows);
}

void TfrmTaskProps::clearProjects()
{
    // No is the default button, so pressing Enter does not empty the list.
    if (QMessageBox::question(this, windowTitle(),
                              m_lang->Tr(QStringLiteral("IDS_0"),
                                         QStringLiteral("Are you sure you want to delete all the items?")),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        m_projects->Clear();
}

} // namespace taskplanner
