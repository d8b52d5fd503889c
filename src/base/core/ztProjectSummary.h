#pragma once
// The project browser's summary page of a project: the project's data and
// its headline figures as HTML, filled into the "PROJECT_SUMMARY" page.
// Every value from the project or the file system is HTML-escaped, and only
// http and https addresses become links.
#include <QString>

#include <functional>

class TZTProject;

namespace vx {

// A text of the browser's key table: (key, English text).
using TextOf = std::function<QString(const QString &key, const QString &english)>;

// The summary body. fileName: the project's file (its size and time are shown
// when it exists); screenshot: the picture's file name relative to the page.
// Section links carry the section's number (1 to 6) as their address.
QString BuildProjectSummary(const TZTProject &project, const QString &fileName,
                            const QString &screenshot, const TextOf &text);

// Fills the "PROJECT_SUMMARY" page into outFile with the title, the style
// sheet's file name and the body. vx::Error when it cannot be written.
void WriteProjectSummaryPage(const QString &outFile, const QString &title, const QString &cssFile,
                             const QString &body);

// The section number (1 to 6) an address of the summary page stands for
// (its last path part); 0 for any other address.
int SummarySectionOf(const QString &address);

} // namespace vx
