/*
 * Messages, questions and file choices of the keyword windows pass through here, so that a
 * replaceable hook can stand in for a modal box. KeywordWarning() and KeywordInformation() share
 * message() and differ in the icon alone.
 */
#include "ranking/ztKeywordMessages.h"

#include "core/ShellPrompts.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// ScheduledMode is tested before the hook, so an unattended run stays silent even when a Warning
// hook is set. The hook gets the text but no icon.
void message(QWidget *AParent, const QString &AText, QMessageBox::Icon AIcon)
{
    if (ScheduledMode)
        return;
    if (vx::DMUserPrompts::Warning) {
        vx::DMUserPrompts::Warning(AText);
        return;
    }
    QMessageBox box(AIcon, QApplication::applicationDisplayName(), QString(), QMessageBox::Ok, AParent);
    vx::gui::setMessageText(box, AText);
    box.exec();
}

} // namespace

void KeywordWarning(QWidget *AParent, const QString &AText)
{
    message(AParent, AText, QMessageBox::Warning);
}

void KeywordInformation(QWidget *AParent, const QString &AText)
{
    message(AParent, AText, QMessageBox::Information);
}

// Here the hook comes first, so it also answers under ScheduledMode. In the box, anything but Yes
// is false.
bool KeywordConfirm(QWidget *AParent, const QString &AText)
{
    if (vx::DMUserPrompts::Confirm)
        return vx::DMUserPrompts::Confirm(AText);
    if (ScheduledMode)
        return false;
    return QMessageBox::question(AParent, QApplication::applicationDisplayName(), AText,
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

std::function<QString(QWidget *, const QString &, const QString &, const QString &, bool)> KeywordFileDialog =
    [](QWidget *AParent, const QString &ACaption, const QString &AFile, const QString &AFilter, bool ASave) {
        return ASave ? QFileDialog::getSaveFileName(AParent, ACaption, AFile, AFilter)
                     : QFileDialog::getOpenFileName(AParent, ACaption, AFile, AFilter);
    };
