#pragma once
// What the page tools' windows share: texts from their key tables, their
// commands by name, warnings that go through the program's prompts and
// the browser that previews an outside page.
#include <QString>

class QAction;
class QUrl;
class QWebEngineView;
class QWidget;
class TFormLang;

namespace vx::pagetools {

inline const QString kBlank = QStringLiteral("about:blank");

// The key's text from the window's table; the English fallback without one.
QString Text(const TFormLang *ALang, const char *AKey, const char *AFallback);
// The window's command of that object name.
QAction *FindAction(const QWidget *AWindow, const QString &AName);
// A warning box over AOwner (the program's prompt when set; nothing in an
// unattended run).
void Warn(QWidget *AOwner, const QString &AText);

// A browser for one outside page at a time: no scripts, no new windows, no
// plug-ins, no local files; it goes nowhere but to the page it was sent to
// (ShowPagePreview) and the blank page. AProfile names its browser profile.
QWebEngineView *NewPagePreview(QWidget *AParent, const QString &AObjectName, const QString &AProfile);
void ShowPagePreview(QWebEngineView *AView, const QUrl &AURL);

} // namespace vx::pagetools
