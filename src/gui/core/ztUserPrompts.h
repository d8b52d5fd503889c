#pragma once
// Messages and questions of the views, in one place: through the program's
// prompts (vx::DMUserPrompts) when they are set, which is how tests answer
// them; nothing is shown in an unattended run.
#include <QString>

class QWidget;

// A warning box over the main window (AOwner without one).
void ShowUserWarning(QWidget *AOwner, const QString &AText);
// A Yes/No question; true for Yes. False in an unattended run.
bool AskUserConfirm(QWidget *AOwner, const QString &AText);
