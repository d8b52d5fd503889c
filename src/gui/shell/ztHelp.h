#pragma once
// The help pages, one per interface language, opened in the user's browser.
#include <QString>

// "en", "de", "fr" or "es" for languages 1 to 4; "en" for any other.
QString HelpLanguageCode(int ALanguage);
// The page shipped for the language (":/help/<code>/index.html").
QString HelpResource(int ALanguage);
// Whether a web browser can be started: $BROWSER, or the desktop's opener
// with a program registered for web pages.
bool HasWebBrowser();
// Writes the language's page into the private temp folder and opens it in
// the user's browser. False when it could not be written or no browser is
// there to open it, AError then says so (naming the page's file).
bool OpenHelp(int ALanguage, QString *AError = nullptr);
