#pragma once
// The analysis report of a project: its file "analysis_<n>.html" in the
// project's report folder (n: the report's minute), the rating chart beside
// it, and the history of the reports written before. Also the listing of
// stored reports that every report history shares.
#include "core/ztReportHistory.h"
#include "analysis/ztReportBodies.h"

#include <QColor>
#include <QList>
#include <QString>

class TStrings;
class TZTProject;

// The report's time stamp: now when the project has unsaved changes, else
// the date of its current analysis. vx::Error for an unchanged project that
// was never analysed (no check has a result): it has no report to write.
TDateTime AnalysisReportStamp(const TZTProject *project);
// folder + "analysis_" + n + ".html" for that stamp.
QString AnalysisReportFileName(const QString &folder, TDateTime stamp);
// The rating chart beside a report: its name with ".png".
QString AnalysisReportChartFile(const QString &reportFile);

// The rating history (lines "date=value") as chart points, in order. A date
// is read locale-free ("yyyy-MM-dd hh:mm:ss"), else in the user's short date
// format (a weekday or other prefix before the first digit dropped); a date
// that cannot be read is placed at now. A line whose value is not a number
// is skipped.
QList<TRatingPoint> RatingHistoryPoints(const TStrings *history);
// The same with a given short date format (the user's by default).
QList<TRatingPoint> RatingHistoryPoints(const TStrings *history, const QString &shortDateFormat);
// A stored colour (0x00BBGGRR, as the project keeps ChartColor).
QColor ColorFromTColor(int color);
// Draws the chart (TReportSources::RenderRatingChart) at 800 x 400 and saves
// it as PNG. Nothing without a renderer; vx::Error when the file cannot be
// written.
void SaveRatingChart(const QString &fileName, const QList<TRatingPoint> &points, const QColor &color);

// Writes a new analysis report of the project (the current one: its report
// template gives the style) and returns its file: the report files
// (style sheets, pictures) and the chart beside it, the body through the
// shared tags. A report of the same name is replaced. vx::Error when there
// is nothing to report or a file cannot be written.
QString GenerateAnalysisReport(TZTProject *project);
