/*
 * Asks questions, shows warnings and picks files, with each function first handing over to a
 * replaceable hook when one is set. The hooks for confirming and warning belong to
 * vx::DMUserPrompts, the others to TRobotsPrompts. The hook is tested before ScheduledMode, so it
 * answers even in a scheduled run; without it the question and message functions skip their box
 * there.
 */
#include "sitetools/ztRobotsPrompts.h"

#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztUtils.h"

#include <QApplication>
#include <QFileDialog>

std::function<QMessageBox::StandardButton(const QString &)> TRobotsPrompts::AskSave;
std::function<QString(QWidget *, const QString &, const QString &)> TRobotsPrompts::OpenFile;
std::function<QString(QWidget *, const QString &, const QString &, const QString &)> TRobotsPrompts::SaveFile;

namespace {

QString title()
{
    return QApplication::applicationDisplayName();
}

} // namespace

bool RobotsConfirm(QWidget *AParent, const QString &AText)
{
    if (vx::DMUserPrompts::Confirm)
        return vx::DMUserPrompts::Confirm(AText);
    // Nobody can answer in a scheduled run, so it counts as No, which is also the default button
    // below.
    if (ScheduledMode)
        return false;
    return QMessageBox::question(AParent, title(), AText, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void RobotsWarning(QWidget *AParent, const QString &AText)
{
    if (vx::DMUserPrompts::Warning) {
        vx::DMUserPrompts::Warning(AText);
        return;
    }
    if (!ScheduledMode)
        QMessageBox::warning(AParent, title(), AText);
}

QMessageBox::StandardButton RobotsAskSave(QWidget *AParent, const QString &AText)
{
    if (TRobotsPrompts::AskSave)
        return TRobotsPrompts::AskSave(AText);
    // No instead of Cancel: the caller goes on without saving.
    if (ScheduledMode)
        return QMessageBox::No;
    return QMessageBox::question(AParent, title(), AText, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Yes);
}

QString RobotsOpenFile(QWidget *AParent, const QString &AFile, const QString &AFilter)
{
    if (TRobotsPrompts::OpenFile)
        return TRobotsPrompts::OpenFile(AParent, AFile, AFilter);
    return QFileDialog::getOpenFileName(AParent, QString(), AFile, AFilter);
}

QString RobotsSaveFile(QWidget *AParent, const QString &AFile, const QString &AFilter, const QString &ADefaultSuffix)
{
    if (TRobotsPrompts::SaveFile)
        return TRobotsPrompts::SaveFile(AParent, AFile, AFilter, ADefaultSuffix);
    // The static getSaveFileName takes no default suffix, so a dialog object is needed.
    QFileDialog dialog(AParent, QString(), AFile, AFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(ADefaultSuffix);
    dialog.selectFile(AFile);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                    : QString();
}

void LoadRobotsDialogSize(QWidget *ADialog, const QString &ASection)
{
    vx::FormPlacement current;
    current.normal = QRect(ADialog->pos(), ADialog->size());
    // Only the size is used, and an invalid one changes nothing. Each side is raised to the hint:
    // 200x100 with a hint of 300x80 gives 300x100.
    const QSize size = vx::ReadFormPlacement(ASection, current).normal.size();
    if (size.isValid())
        ADialog->resize(size.expandedTo(ADialog->minimumSizeHint()));
}
