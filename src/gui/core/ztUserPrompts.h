#pragma once
// Messages and questions of the views, in one place: through the program's
// prompts (vx::DMUserPrompts) when they are set, which is how tests answer
// them; nothing is shown in an unattended run (a question is answered No).
// The boxes sit over the main window (AOwner without one).
#include <QString>

class QWidget;

void ShowViewWarning(QWidget *AOwner, const QString &AText);
void ShowViewInfo(QWidget *AOwner, const QString &AText);
// A Yes/No question with No as the default button; true for Yes.
bool AskViewConfirm(QWidget *AOwner, const QString &AText);
