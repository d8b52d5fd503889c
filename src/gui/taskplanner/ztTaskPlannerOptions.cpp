/*
 * Shows a modal dialog that loads the autostart state and g_UseCloseAsMinimize into two check
 * boxes and, when it is accepted, writes both back and saves the planner settings.
 */
#include "taskplanner/ztTaskPlannerOptions.h"
#include "ui_ztTaskPlannerOptions.h"

#include "platform/Errors.h"
#include "taskplanner/TaskPlannerLang.h"
#include "taskplanner/ztTaskPlannerSettings.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace taskplanner {

TfrmOptions::TfrmOptions(QWidget *parent) : QDialog(parent), ui(new Ui::TaskPlannerOptionsForm)
{
    ui->setupUi(this);
    AttachPlannerLang(this, QStringLiteral("TaskPlannerOptions"));
    ui->chkRunAtStartup->setChecked(IsAutostartEnabled());
    ui->chkCloseAsMinimize->setChecked(g_UseCloseAsMinimize);
}

TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::Apply()
{
    g_UseCloseAsMinimize = ui->chkCloseAsMinimize->isChecked();
    // Written again when ticked, so that the entry follows a moved program.
    if (ui->chkRunAtStartup->isChecked() || IsAutostartEnabled())
        SetAutostart(ui->chkRunAtStartup->isChecked(), QCoreApplication::applicationFilePath());
}

bool ShowPlannerOptions(QWidget *parent)
{
    TfrmOptions dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // If SetAutostart throws, SavePlannerSettings is skipped, but g_UseCloseAsMinimize already has
    // its new value in memory. The dialog still counts as accepted, so the result is true.
    try {
        dialog.Apply();
        SavePlannerSettings();
    } catch (const vx::Error &e) {
        QMessageBox::warning(parent, dialog.windowTitle(), e.message());
    }
    return true;
}

} // namespace taskplanner
