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

void ShowViewWarning(QWidget *AOwner, const QString &AText)
{
    if (ScheduledMode)
        return;
    if (vx::DMUserPrompts::Warning) {
        vx::DMUserPrompts::Warning(AText);
        return;
    }
    QMessageBox::warning(promptParent(AOwner), QApplication::applicationDisplayName(), AText);
}

void ShowViewInfo(QWidget *AOwner, const QString &AText)
{
    if (ScheduledMode)
        return;
    if (vx::DMUserPrompts::Warning) {
        vx::DMUserPrompts::Warning(AText);
        return;
    }
    QMessageBox::information(promptParent(AOwner), QApplication::applicationDisplayName(), AText);
}

bool AskViewConfirm(QWidget *AOwner, const QString &AText)
{
    if (vx::DMUserPrompts::Confirm)
        return vx::DMUserPrompts::Confirm(AText);
    if (ScheduledMode)
        return false;
    return QMessageBox::question(promptParent(AOwner), QApplication::applicationDisplayName(), AText,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
