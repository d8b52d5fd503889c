#pragma once
// What the reports of several features share: the captions of the home-page
// categories and the competitors' cached pages. (Key tables of windows:
// FormKeyTable in ztLocalization; report history: ztReportHistory.)
#include <QString>

class TZTProject;

// The category caption of a home-page check group 1 to 5 ("Title Tag",
// "Domain/URL", "Meta Tags", "Body Text", "Technical SEO aspects"); empty
// for other values.
QString GroupIndexToCategory(int AIndex);

// Loads the competitors' cached pages (top-10 items 1..count-1 not yet
// loaded) from the project folder's "Analysis/top_<i>.html"; a page that
// cannot be read is skipped.
void LoadTop10Items(TZTProject *project);
