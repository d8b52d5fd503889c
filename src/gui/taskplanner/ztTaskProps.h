#pragma once
// "Task Properties": a task's type, project files, status, schedule with a
// live preview of its next start, dates, comments and the last run's log.
#include "taskplanner/ztTasks.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <memory>

class QCheckBox;
class TFormLang;

namespace Ui {
class TaskPropsForm;
}

namespace taskplanner {

// The project files of the dialog: name, folder, size and last change.
class ProjectFilesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColName, ColPath, ColSize, ColModified, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    // Full paths in row order.
    QStringList Paths() const;
    void SetPaths(const QStringList &paths);
    // Adds the files the list lacks (full paths compared ignoring case).
    void AddPaths(const QStringList &paths);
    void RemoveRows(QList<int> rows);
    void Clear();
    void SetHeaders(const QStringList &headers);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A new name for a row's file: taken only when such a file exists in the
    // row's folder.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    struct Row
    {
        QString folder; // with a trailing '/'
        QString name;
    };
    QList<Row> m_rows;
    QStringList m_headers;
};

class TfrmTaskProps : public QDialog
{
    Q_OBJECT
public:
    TfrmTaskProps(TZTTaskItem *task, bool isNew, QWidget *parent = nullptr);
    ~TfrmTaskProps() override;

    // Writes the dialog's values into the task.
    void WriteTask(TZTTaskItem *task) const;
    // The preview's next start of what the controls hold now.
    TDateTime PreviewTime() const;

private:
    void loadTask(const TZTTaskItem *task);
    void updatePreview();
    void updateButtons();
    void addProjects();
    void editProject();
    void deleteProjects();
    void clearProjects();
    uint checkedBits(const QList<QCheckBox *> &boxes) const;

    std::unique_ptr<Ui::TaskPropsForm> ui;
    TFormLang *m_lang = nullptr;
    ProjectFilesModel *m_projects;
    QList<QCheckBox *> m_days;
    QList<QCheckBox *> m_months;
    std::unique_ptr<TZTTaskItem> m_scratch; // the preview's task
    QTimer m_preview;
};

} // namespace taskplanner
