#pragma once
// Saves and restores a window's placement in a settings section ("Main" for
// the main window, a view's own section otherwise).
#include <QString>

class QWidget;

void SaveFormPlacement(QWidget *Form, const QString &Section);
void LoadFormPlacement(QWidget *Form, const QString &Section);
