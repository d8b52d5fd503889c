#pragma once
// Saves and restores a window's placement in a settings section ("Main" for
// the main window, a view's own section otherwise).
#include <QString>

class QWidget;

void SaveFormPlacement(QWidget *Form, const QString &Section);
// A window without a stored position is centred (see CentreWindow).
void LoadFormPlacement(QWidget *Form, const QString &Section);
// Centres Form on Over's window when that is visible, else on the screen.
void CentreWindow(QWidget *Form, const QWidget *Over);
