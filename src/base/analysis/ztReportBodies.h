#pragma once
// The report bodies shared by the report views (the complete website
// analysis, the found errors, the last rank queries, the engine
// submissions), the tag answers of the report templates, and what those
// bodies take from the views that own the data (the analysis view's item
// text and categories, the optimisation view's filter, the ranking view's
// queries).
//
// Every text that came from outside the program (page titles and
// descriptions, URLs, keywords, check results) is HTML-escaped where it
// enters a body, links are made only for http and https addresses, and no
// body ever hands "<#" to the report engine, which would read it as a tag.
#include "core/ztReportShared.h"
#include "platform/DateTime.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class TEngineQueryItems;
class TTop10Item;
class TsiLang;
class TsviValueItem;
class TZTProject;

// One bar of the rating chart.
struct TRatingPoint
{
    TDateTime When = 0;
    double Value = 0;
};

// What the bodies take from other views. Each view installs its part when it
// is created; without it the defaults below apply.
struct TReportSources
{
    // The HTML of one check item. Default: GetItemAnalysis, the analysis
    // view's own text.
    static std::function<QString(const TsviValueItem *item, const TZTProject *project)> ItemAnalysis;
    // The caption of a home-page category 1..5. Default: the catalogue's.
    static std::function<QString(int groupIndex)> CategoryCaption;
    // Whether the optimisation view's filter hides an item or a competitor
    // page. Default: nothing is hidden (no filter applied).
    static std::function<bool(const TsviValueItem *item)> IsFiltered;
    static std::function<bool(const TTop10Item *page)> IsFilteredTop10;
    // The queries of the ranking view's last run; null (the default) when the
    // ranking view has none, and the rank query table stays empty.
    static std::function<const TEngineQueryItems *()> RankQueries;
    // Applies the check catalogue to a group or element (the analysis view's
    // InitializeItem) and tells whether the exclusion list keeps an item ID
    // out of every project. Defaults: nothing applied, the exclusion list.
    static std::function<void(TsviValueItem *item)> InitializeItem;
    static std::function<bool(int id)> IsExcludedForAllProjects;
    // Draws the rating chart (bars in color on a white ground) at size. The
    // windowed program installs it; without it no chart picture is written.
    static std::function<QImage(const QList<TRatingPoint> &points, const QColor &color, QSize size)>
        RenderRatingChart;

    // Back to the defaults (tests).
    static void Reset();
};

// ---- Bodies --------------------------------------------------------------------
// Each is a list of lines, each ended by CR LF. A failure on the way gives the
// error's message (escaped) instead of the body. A null project gives an
// empty body.

// The complete analysis report: heading, pending note, project summary,
// rating chart, table of contents, competitors and the included items.
// chartFile: the rating chart picture the report refers to.
QString BuildAnalysisTable2(TZTProject *project, const QString &chartFile);
// Every not-optimised check and page of the current analysis.
QString BuildErrorsTable(TZTProject *project);
// The completed queries of TReportSources::RankQueries.
QString BuildRankingTable2(TZTProject *project);
// The project's engines that were submitted at least once.
QString BuildSubmissionTable(TZTProject *project);

// ---- Tags ----------------------------------------------------------------------

// The shared answers of the report templates' tags for a project (compared
// without regard to case; an unknown tag gets nothing). hint: the report's
// title; chartFile: the picture the analysis body refers to. The answer is
// UTF-8.
class TReportTagAnswers
{
public:
    explicit TReportTagAnswers(TZTProject *project = nullptr) : Project(project) {}

    TZTProject *Project;
    QString Hint;
    QString ChartFile;

    void Answer(const QByteArray &tagString, QByteArray &replaceText) const;
};
