#pragma once
// The general report: reports the program's tools wrote into the project's
// report folder, combined in the user's order into one document
// ("general_<n>.html"), and its PDF form with the PDF font settings.
#include "analysis/ztAnalysisReport.h"

#include <QList>
#include <QString>

class TZTProject;

// The twelve kinds of stored reports, numbered 1 to 12.
constexpr int kGeneralReportKinds = 12;
// "analysis_", "ranking_", ... of kind 1..12; empty outside.
QString GeneralReportPrefix(int kind);
// The kind's name in the current language; empty outside.
QString GeneralReportKindName(int kind);

// A text of the general report view's table ("frmGeneralReport").
QString GeneralReportText(const QString &key);

// One selected report.
struct TGeneralReportEntry
{
    int Kind = 0;
    qint64 N = 0;
    bool operator==(const TGeneralReportEntry &o) const { return Kind == o.Kind && N == o.N; }
};
// folder + prefix + n + ".html"; empty for a kind outside 1..12 or n <= 0.
QString GeneralReportEntryFile(const QString &folder, const TGeneralReportEntry &entry);
// "<kind name> - <date>".
QString GeneralReportEntryCaption(const TGeneralReportEntry &entry);

// The combined body: the project's details, then each entry's
// "report_content" division under a heading with its kind and date. An entry
// whose file cannot be read adds a paragraph with the reason; one without
// that division adds nothing.
QString BuildGeneralReportBody(const TZTProject *project, const QString &folder,
                               const QList<TGeneralReportEntry> &entries);

// Writes folder + "general_<n>.html" (n: this minute; an older file of that
// name is replaced) with the combined body in the report frame, after the
// report files. Returns the file; vx::Error when it cannot be written.
QString GenerateGeneralReport(TZTProject *project, const QList<TGeneralReportEntry> &entries);

// The PDF font settings applied to a copy of the blue style sheet: each
// declaration's value replaced. One edit: the first rule whose selector is
// selector; in its block the first declaration of property (with its ":");
// its value up to the next ";" or the block's "}" becomes " " + value. A
// missing selector or property leaves the text as it is.
QString EditCSSDeclaration(const QString &css, const QString &selector, const QString &property,
                           const QString &value);
// The ten edits of the g_PDF* settings, in order.
QString ApplyPDFStyleEdits(const QString &css);

// A new general report as above whose page refers to "template_blue_custom1.css",
// the blue sheet's copy with the PDF font settings; returns the report file.
// vx::Error when the report or the style sheet copy cannot be written.
QString PrepareGeneralPDF(TZTProject *project, const QList<TGeneralReportEntry> &entries);
// That report converted to pdfFile (portrait, wide pages fitted) and opened.
// Returns whether the PDF was written (conversion failures are shown by the
// converter); vx::Error as above.
bool GenerateGeneralPDF(TZTProject *project, const QList<TGeneralReportEntry> &entries,
                        const QString &pdfFile);
