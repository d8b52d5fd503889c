#pragma once
// The schedule editor of a project's scheduled job: its triggers (daily,
// weekly, monthly, once: each a line of the user's crontab; at logon: an
// autostart entry of the desktop session).
#include "core/ztCronJobs.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmTaskTrigger;
}
class QStringListModel;
class TFormLang;

class TfrmTaskTrigger : public QDialog
{
    Q_OBJECT
public:
    TfrmTaskTrigger(const QString &AJobName, const QList<vx::cron::Trigger> &ATriggers, QWidget *parent = nullptr);
    ~TfrmTaskTrigger() override;

    Ui::TfrmTaskTrigger *Form() const { return ui.get(); }
    const QList<vx::cron::Trigger> &Triggers() const { return FTriggers; }
    int CurrentTrigger() const { return FCurrent; }

    void NewTrigger();
    void DeleteTrigger();
    void accept() override;

private:
    void SelectTrigger(int ARow);
    void ShowTrigger();
    void StoreTrigger();
    void TypeChosen(int AIndex);
    void RefreshList();
    void UpdateControls();

    std::unique_ptr<Ui::TfrmTaskTrigger> ui;
    TFormLang *FLang;
    QStringListModel *FModel;
    QString FJobName;
    QList<vx::cron::Trigger> FTriggers;
    int FCurrent = -1;
    int FShownType = 0;
    bool FLoading = false;
};

// Edits the triggers of the job named AJobName; true on OK (ATriggers then
// holds the edited list, possibly empty).
bool EditJobSchedule(const QString &AJobName, QList<vx::cron::Trigger> &ATriggers, QWidget *AParent = nullptr);
