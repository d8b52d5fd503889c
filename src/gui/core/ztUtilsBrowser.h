#pragma once
// The browser helpers of the utilities that need an embedded browser: showing
// HTML text in a browser control, reading back what it shows, and saving a
// shown local page with its files.
#include <QString>

class QWebEngineView;

// Shows HTML in Browser (no base address) and waits, pumping events, until it
// has loaded, at most 30 s. Text too large for an inline page goes through a
// file in the private temp folder, removed once loaded.
void LoadHTMLIntoBrowser(QWebEngineView *Browser, const QString &HTML);

// The source of the document Browser shows, as the engine has decoded it;
// empty on error or when no answer comes within 10 s.
void GetBrowserHTML(QWebEngineView *Browser, QString &HTML);

// Saves the local page Browser shows to FileName with its images, scripts and
// style sheets, then opens it. Never raises: a failure is shown in a warning
// box with the application's title (not in ScheduledMode).
void SaveBrowserPage(QWebEngineView *Browser, const QString &FileName);
