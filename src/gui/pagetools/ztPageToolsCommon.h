#pragma once
// What the page tools' windows share: texts from their key tables, their
// commands by name and warnings that go through the program's prompts.
#include <QString>

class QAction;
class QWidget;
class TFormLang;

namespace vx::pagetools {

// The key's text from the window's table; the English fallback without one.
QString Text(const TFormLang *ALang, const char *AKey, const char *AFallback);
// The window's command of that object name.
QAction *FindAction(const QWidget *AWindow, const QString &AName);
// A warning box over AOwner (the program's prompt when set; nothing in an
// unattended run).
void Warn(QWidget *AOwner, const QString &AText);

} // namespace vx::pagetools
