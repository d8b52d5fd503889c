#pragma once
// The help pages, one per interface language, opened in the user's browser.
#include <QString>

// "en", "de", "fr" or "es" for languages 1 to 4; "en" for any other.
QString HelpLanguageCode(int ALanguage);
// The page shipped for the language (":/help/<code>/index.html").
QString HelpResource(int ALanguage);
// Writes the language's page into the private temp folder and opens it in
// the user's browser. False when it could not be written or opened.
bool OpenHelp(int ALanguage);
