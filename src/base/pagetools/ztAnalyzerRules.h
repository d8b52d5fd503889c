#pragma once
// The SEO analyzer view's rules that need no window: how it compares site
// addresses, cleans keyword lines, and names the local copy of a page
// and an export.
#include <QString>
#include <QStringList>

// The form two site addresses are compared in: canonicalised with escapes
// decoded, scheme and host in lower case, the scheme's default port dropped
// and "/" for an empty path. An address that cannot be taken apart is
// returned trimmed.
QString AnalyzerCanonicalURL(const QString &AURL);
// Whether the two addresses name the same page ("http://Host" and
// "http://host/" do).
bool SameAnalyzerURL(const QString &A, const QString &B);

// Keyword lines as they are stored: trimmed, empty lines and repeated lines
// dropped, in their order.
QStringList CleanKeywordLines(const QStringList &ALines);

// Where the local copy of a page of the site goes: AFolder followed by the
// page's path below its host (ADefaultPage for a folder, parameters
// removed). Empty when the name would lie outside AFolder or names no file.
QString AnalyzerLocalCopy(const QString &AFolder, const QString &AURL, const QString &ADefaultPage);

// The name an export proposes: the page's caption, followed by a blank and
// the report page's caption unless it holds it already.
QString ExportFileTitle(const QString &APageCaption, const QString &AReportCaption);
