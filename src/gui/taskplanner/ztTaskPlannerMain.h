#pragma once
// The task planner's main window: the task list, the one-second timer that
// starts due tasks and saves the list, the actions and the tray icon.
#include "taskplanner/ztTasks.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <memory>

class QSortFilterProxyModel;
class QSystemTrayIcon;
class QMenu;
class TFormLang;
class TZTTaskPlanner;

namespace Ui {
class TaskPlannerMainForm;
}

namespace taskplanner {

class TaskListModel;

class TfrmMainTaskPlanner : public QMainWindow
{
    Q_OBJECT
public:
    // Reads the task file `fileName` (the data folder's by default).
    explicit TfrmMainTaskPlanner(const QString &fileName = QString(), QWidget *parent = nullptr);
    ~TfrmMainTaskPlanner() override;

    TZTTaskPlanner *Planner() const { return m_planner; }
    TTaskFileLoad LoadResult() const { return m_load; }
    // Tells the user when the task file was damaged.
    void ReportLoadProblem();

    // The scheduling pass of one timer tick, then the save when modified.
    void TimerTick();
    void CheckPendingTasks();
    void SaveDataFile();
    void RefreshTaskList();
    // Shows the task dialog; true when it closed with OK (values written back).
    bool EditTask(TZTTaskItem *task, bool isNew);
    void Suspend();
    void Resume();
    bool IsActive() const;
    // Hidden into the notification area (minimised when there is none).
    void MinimizeToTray();
    void Restore();
    // Ends the planner: runs stopped, the list saved, the window closed.
    void ShutDown();

    // Tests mark the tray as there or not; by default the desktop decides.
    static void SetTrayAvailableForTests(int available) { s_trayForTests = available; }

signals:
    // The planner has ended: the program may quit.
    void Finished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupActions();
    void updateStrings();
    void updateCaption();
    void updateActions();
    QList<TZTTaskItem *> selectedTasks() const; // in list order
    bool trayAvailable() const;
    void newTask();
    void taskProperties();
    void deleteTasks();
    void runTasks();
    void stopTasks();
    void showOptions();
    void showAbout();
    void finish();

    std::unique_ptr<Ui::TaskPlannerMainForm> ui;
    TFormLang *m_lang = nullptr;
    TZTTaskPlanner *m_planner;
    TaskListModel *m_model;
    QSortFilterProxyModel *m_proxy;
    QTimer m_timer;
    QSystemTrayIcon *m_tray;
    QMenu *m_trayMenu;
    QMenu *m_listMenu;
    TTaskFileLoad m_load;
    bool m_sortAscending = true;
    bool m_quitting = false;
    bool m_finished = false;
    bool m_saveFailing = false;
    static inline int s_trayForTests = -1;
};

} // namespace taskplanner
