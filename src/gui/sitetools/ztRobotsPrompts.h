#pragma once
// The questions, messages and file pickers of the robots.txt editors, each
// replaceable so tests can answer them. Nothing is shown in an unattended run.
// Filters are in the file dialog's form ("Text Files (*.txt);;All Files (*)").
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

struct TRobotsPrompts
{
    // Yes, No or Cancel to the question of saving changes.
    static std::function<QMessageBox::StandardButton(const QString &AText)> AskSave;
    // A file name to open or save; empty when cancelled. ADefaultSuffix
    // (save only) is added to a name without one.
    static std::function<QString(QWidget *AParent, const QString &AFile, const QString &AFilter)> OpenFile;
    static std::function<QString(QWidget *AParent, const QString &AFile, const QString &AFilter,
                                 const QString &ADefaultSuffix)>
        SaveFile;
};

// A Yes/No question (vx::DMUserPrompts::Confirm when set); true for Yes.
bool RobotsConfirm(QWidget *AParent, const QString &AText);
// A warning box (vx::DMUserPrompts::Warning when set).
void RobotsWarning(QWidget *AParent, const QString &AText);
QMessageBox::StandardButton RobotsAskSave(QWidget *AParent, const QString &AText);
QString RobotsOpenFile(QWidget *AParent, const QString &AFile, const QString &AFilter);
QString RobotsSaveFile(QWidget *AParent, const QString &AFile, const QString &AFilter, const QString &ADefaultSuffix);

// The size a dialog had when it was last closed (its place stays centred on
// its parent).
void LoadRobotsDialogSize(QWidget *ADialog, const QString &ASection);
