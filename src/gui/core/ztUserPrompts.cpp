#include "core/ztUserPrompts.h"

#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QWidget *promptParent(QWidget *AOwner)
{
    return frmMain ? frmMain->Window() : AOwner;
}
} // namespace

void ShowUserWarning(QWidget *AOwner, const QString &AText)
{
    if (vx::DMUserPrompts::Warning) {
        vx::DMUserPrompts::Warning(AText);
        return;
    }
    if (ScheduledMode)
        return;
    QMessageBox::warning(promptParent(AOwner), QApplication::applicationDisplayName(), AText);
}

bool AskUserConfirm(QWidget *AOwner, const QString &AText)
{
    if (vx::DMUserPrompts::Confirm)
        return vx::DMUserPrompts::Confirm(AText);
    if (ScheduledMode)
        return false;
    return QMessageBox::question(promptParent(AOwner), QApplication::applicationDisplayName(), AText,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
