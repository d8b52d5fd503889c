/*
 * Sends a view's message or question to a vx::DMUserPrompts hook when one is set and to a modal
 * box otherwise. The message functions test ScheduledMode before the hook, so an unattended run
 * drops the text even with a hook set. Information text shares the Warning hook; the two kinds
 * differ only by the icon of the box.
 */
#include "core/ztUserPrompts.h"

#include "core/ShellPrompts.h"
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

void showBox(QWidget *AOwner, const QString &AText, QMessageBox::Icon AIcon)
{
    QMessageBox box(AIcon, QApplication::applicationDisplayName(), QString(), QMessageBox::Ok, promptParent(AOwner));
    vx::gui::setMessageText(box, AText);
    box.exec();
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
    showBox(AOwner, AText, QMessageBox::Warning);
}

void ShowViewInfo(QWidget *AOwner, const QString &AText)
{
    if (ScheduledMode)
        return;
    if (vx::DMUserPrompts::Warning) {
        vx::DMUserPrompts::Warning(AText);
        return;
    }
    showBox(AOwner, AText, QMessageBox::Information);
}

bool AskViewConfirm(QWidget *AOwner, const QString &AText)
{
    // The hook is asked before ScheduledMode is tested, so a set hook still decides the answer in
    // an unattended run.
    if (vx::DMUserPrompts::Confirm)
        return vx::DMUserPrompts::Confirm(AText);
    if (ScheduledMode)
        return false;
    return QMessageBox::question(promptParent(AOwner), QApplication::applicationDisplayName(), AText,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
