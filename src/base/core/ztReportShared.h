#pragma once
// What the reports of several features share: the report texts, escaping,
// links and dates, the captions of the home-page categories and the
// competitors' cached pages. (Key tables of windows:
// FormKeyTable in ztLocalization; report history: ztReportHistory.)
#include "platform/DateTime.h"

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

// "Less Important", "Important" or "Very Important" for 0, 1, 2; empty otherwise.
QString ImportanceName(int AImportance);

// ---- Texts ---------------------------------------------------------------------

// The report form's table ("frmReports").
QString ReportText(const QString &key);

// Outside text made safe for a report: HTML-escaped, so it can be neither
// markup nor a report tag.
QString ReportEscape(const QString &text);
// HTML a body was built from, with every "<#" written as "&lt;#": the
// report engine then finds no tag in it, and a browser shows the same text.
QString NeutraliseReportTags(const QString &html);
// A link to url showing caption (both escaped) when url is an http or https
// address; the escaped caption alone for anything else.
QString ReportLink(const QString &url, const QString &caption);
// The escaped url for an href when it is an http or https address; empty
// for anything else.
QString ReportLinkTarget(const QString &url);
// The src value of a local picture: its file URL, escaped for an attribute.
QString ReportPictureSource(const QString &fileName);
// The moment as reports show it: the user's short date, a blank and the time
// with seconds.
QString ReportDateTimeText(TDateTime when);
