/*
 * Builds the HTML bodies of the analysis, error, ranking and submission reports and answers the
 * template tags that ask for them. Answer matches a tag to a builder; the builder collects its
 * lines inside guarded, which joins them or puts the message of a failure in their place. What
 * other modules supply is read through the static functions of TReportSources, shared by all
 * reports, so they have to be set before a body is built. The analysis body walks the same
 * filtered elements twice, for the table of contents and then for the content, so that its links
 * meet their anchors.
 */
#include "analysis/ztReportBodies.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztItemAnalysis.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "web/ThisAndThat.h"
#include "web/ztRankThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QUrl>

// ---- Sources ---------------------------------------------------------------------

std::function<QString(const TsviValueItem *, const TZTProject *)> TReportSources::ItemAnalysis =
    ::GetItemAnalysis;
std::function<QString(int)> TReportSources::CategoryCaption = ::GroupIndexToCategory;
// While this is unset no check is filtered out; the wrapper isFiltered tests for that before
// calling. The same goes for the competitor filter below.
std::function<bool(const TsviValueItem *)> TReportSources::IsFiltered;
std::function<bool(const TTop10Item *)> TReportSources::IsFilteredTop10;
std::function<const TEngineQueryItems *()> TReportSources::RankQueries;
std::function<void(TsviValueItem *)> TReportSources::InitializeItem;
std::function<bool(int)> TReportSources::IsExcludedForAllProjects = ::IsExcludedForAllProjects;
std::function<QImage(const QList<TRatingPoint> &, const QColor &, QSize)> TReportSources::RenderRatingChart;

// Puts every source back to the value it has at program start. The defaults stand both here and in
// the definitions above, so a new or changed source has to be entered in both places.
void TReportSources::Reset()
{
    ItemAnalysis = ::GetItemAnalysis;
    CategoryCaption = ::GroupIndexToCategory;
    IsFiltered = nullptr;
    IsFilteredTop10 = nullptr;
    RankQueries = nullptr;
    InitializeItem = nullptr;
    IsExcludedForAllProjects = ::IsExcludedForAllProjects;
    RenderRatingChart = nullptr;
}

namespace {

// An emptied source falls back to the built-in analysis, so a reported element still gets its
// text. The other wrappers have no such fallback: they give an empty caption or "not filtered".
QString itemAnalysis(const TsviValueItem *item, const TZTProject *project)
{
    return TReportSources::ItemAnalysis ? TReportSources::ItemAnalysis(item, project)
                                        : ::GetItemAnalysis(item, project);
}

// Gives an empty caption while no source is set; a category heading is then written without text,
// but its anchor and link remain.
QString categoryCaption(int groupIndex)
{
    return TReportSources::CategoryCaption ? TReportSources::CategoryCaption(groupIndex) : QString();
}

bool isFiltered(const TsviValueItem *item)
{
    return TReportSources::IsFiltered && TReportSources::IsFiltered(item);
}

bool isFilteredTop10(const TTop10Item *page)
{
    return TReportSources::IsFilteredTop10 && TReportSources::IsFilteredTop10(page);
}

} // namespace

// ---- Bodies --------------------------------------------------------------------

namespace {

// The width the chart is shown at: what an A4 page holds between its margins.
constexpr int kChartShownWidth = 700;

QString bodyText(const char *key)
{
    return ReportText(QLatin1String(key));
}

// A text variable of the data module; before the module exists (tests, early
// start) the shipped common table's text of the same key.
QString dmText(const QString &variable, const char *key)
{
    return variable.isEmpty() ? vx::DMText(QLatin1String(key)) : variable;
}

// Importance runs from 0 to 2; a value outside that range gives an empty cell rather than an
// error.
QString importanceText(int importance)
{
    switch (importance) {
    case 0:
        return dmText(strsLessImportant, "strsLessImportant");
    case 1:
        return dmText(strsImportant, "strsImportant");
    case 2:
        return dmText(strsVeryImportant, "strsVeryImportant");
    default:
        return {};
    }
}

// Ends each line with CR LF, the last one too. The tags are neutralised once on the joined text,
// so the builders need not do it for each value they insert.
QString joinBody(const QStringList &lines)
{
    QString out;
    for (const QString &line : lines) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return NeutraliseReportTags(out);
}

// Runs build; a failure gives its message in place of the body.
QString guarded(const std::function<void(QStringList &)> &build)
{
    // Lines gathered before a failure are dropped: the handlers return the message alone, so a
    // body is either complete or just one error text.
    QStringList lines;
    try {
        build(lines);
    } catch (const vx::SilentAbort &) {
        // A silent abort has to leave the builder and reach the caller. It is caught first so that
        // none of the handlers below can turn it into report text.
        throw;
    } catch (const vx::Error &e) {
        return NeutraliseReportTags(EscapeHTML(e.message()));
    } catch (const std::exception &e) {
        // The text of a standard exception is read in the system's 8-bit encoding, then escaped,
        // because it goes into the page as HTML.
        return NeutraliseReportTags(EscapeHTML(QString::fromLocal8Bit(e.what())));
    }
    return joinBody(lines);
}

QString plainRow(const QString &name, const QString &value)
{
    // Both values go in as markup, so callers escape plain text first. Passing them in one arg
    // call replaces the markers in a single pass: a title such as "Save %2 now" keeps its "%2",
    // which chained calls would take for a marker.
    return QStringLiteral("<tr><td class=\"spalteName\">%1:</td><td>%2</td></tr>").arg(name, value);
}

QString urlRow(const TZTProject *project)
{
    return QStringLiteral("<tr><td class=\"spalteName\">%1:</td><td>%2</td></tr>")
        .arg(bodyText("IDS_9"), ReportLink(project->URL, project->URL));
}

// The keyword list as one line: every line break, the last one too, as ", ".
QString keywordLine(const TZTProject *project)
{
    QString out;
    for (const QString &k : project->Keywords()->List())
        out += EscapeHTML(k) + QLatin1String(", ");
    return out;
}

// Writes seven rows, and the caller must add exactly one more before it closes the table: the
// rating in the analysis body, the error count in the error body. The screenshot cell of the first
// row spans eight rows for that reason, so a row added or removed here or there needs a new span.
void summaryRows(QStringList &lines, const TZTProject *project)
{
    // The site's screenshot as a thumbnail that opens full size: at its own
    // size it would squeeze the project details into a narrow column.
    const QString shot = ReportPictureSource(TempFolder + URLToJPGFileName(project->URL));
    lines << QStringLiteral("<tr><td class=\"spalteName\">%1:</td><td>%2</td>"
                            "<td width=\"160\" rowspan=\"8\" valign=\"center\"><a href=\"%3\" target=\"_blank\">"
                            "<img src=\"%3\" width=\"160\" alt=\"\"></a></td></tr>")
                 .arg(bodyText("IDS_7"), ReportDateTimeText(vx::Now()), shot);
    lines << urlRow(project);
    lines << plainRow(bodyText("IDS_11"), EscapeHTML(project->Title));
    lines << plainRow(bodyText("IDS_13"), EscapeHTML(project->DescriptionLong));
    lines << plainRow(bodyText("IDS_15"), EscapeHTML(project->PrimaryEngines));
    lines << plainRow(bodyText("IDS_17"), EscapeHTML(project->PrimaryKeyword()));
    lines << plainRow(bodyText("IDS_19"), keywordLine(project));
}

// The index is the page's place in Top10Items, not the number shown in the table; the entry at
// index 3 has the picture top_3.jpg even when an earlier page is filtered out.
QString competitorPicture(const TZTProject *project, int index)
{
    return QDir(GetProjectFolder(project)).filePath(QStringLiteral("Analysis/top_%1.jpg").arg(index));
}

// The groups and their elements that the analysis body shows.
template <class Visit>
void forEachReportedElement(const TZTProject *project, Visit visit)
{
    // Calls visit for each shown element in list order. The table of contents and the content both
    // go through here, which keeps their links and anchors in step; a condition added to only one
    // of them would leave links without a target.
    const TsviValueItems *groups = project->AnalysisItem()->Items();
    for (int g = 0; g < groups->Count(); ++g) {
        const TsviValueItem *group = groups->Items(g);
        // A group that is not in the report takes all its elements with it, whatever their own
        // flags say.
        if (!group->IncludeInReport)
            continue;
        const TsviValueItems *elements = group->SubItems();
        // Stays true until an element passes the tests, not merely until the first one in the
        // list. Visitors write the group's heading on that call, so a group whose elements are all
        // hidden gets no heading.
        bool first = true;
        for (int e = 0; e < elements->Count(); ++e) {
            const TsviValueItem *element = elements->Items(e);
            if (!element->IncludeInReport || isFiltered(element))
                continue;
            visit(group, element, first);
            first = false;
        }
    }
}

// The caller passes competitors as true only if the competitor table will have at least one row,
// since the anchor this link points to is written with the first row.
void tableOfContents(QStringList &lines, const TZTProject *project, bool competitors)
{
    lines << QStringLiteral("<a name=\"TOC\"></a><h2>%1</h2>").arg(bodyText("IDS_22"));
    lines << QStringLiteral("<ol>");
    if (competitors)
        lines << QStringLiteral("<li><a href=\"#Top10Competitors\">%1</a></li>").arg(bodyText("IDS_25"));

    // Categories belong to their group: each group starts without one, and a
    // category list still open when the group ends is closed with it, so
    // every list opened is closed in its own group.
    const TsviValueItem *openGroup = nullptr;
    int category = 0;
    bool categoryOpen = false;
    // Does nothing while no group is open, so it can run before the first group and once more at
    // the end, even if no element was visited. The category list lies inside the group's list and
    // is therefore closed first.
    auto closeGroup = [&] {
        if (!openGroup)
            return;
        if (categoryOpen)
            lines << QStringLiteral("</ul>");
        lines << QStringLiteral("</ul>");
        openGroup = nullptr;
    };
    forEachReportedElement(project, [&](const TsviValueItem *group, const TsviValueItem *element, bool first) {
        if (first) {
            closeGroup();
            lines << QStringLiteral("<li><a href=\"#item%1\">%2</a></li>")
                         .arg(QString::number(group->ID), EscapeHTML(group->Title));
            lines << QStringLiteral("<ul>");
            openGroup = group;
            category = 0;
            categoryOpen = false;
        }
        // Category 0 means none, and its elements stand directly in the group's list. For the
        // indexes 0, 1, 1, 2, 0 a list opens at the first 1, is closed and replaced by another at
        // 2, and is closed at the last 0. Elements of a category have to be adjacent: 1, 2, 1
        // would write category 1 twice, with the same anchor name in the content.
        if (element->GroupIndex != category) {
            if (categoryOpen)
                lines << QStringLiteral("</ul>");
            categoryOpen = element->GroupIndex != 0;
            if (categoryOpen) {
                lines << QStringLiteral("<li><a href=\"#group%1\">%2</a></li>")
                             .arg(QString::number(element->GroupIndex),
                                  EscapeHTML(categoryCaption(element->GroupIndex)));
                lines << QStringLiteral("<ul>");
            }
            category = element->GroupIndex;
        }
        lines << QStringLiteral("<li><a href=\"#item%1\">%2</a></li>")
                     .arg(QString::number(element->ID), EscapeHTML(element->Title));
    });
    closeGroup();
    lines << QStringLiteral("</ol>");
}

void competitorTable(QStringList &lines, const TZTProject *project)
{
    // The loop leaves out entry 0 of the list. hasShownCompetitor starts at 1 and filters in the
    // same way, and the two have to stay alike.
    const TTop10Items *pages = project->Top10Items();
    int shown = 0;
    for (int i = 1; i < pages->Count(); ++i) {
        const TTop10Item *page = pages->Items(i);
        if (isFilteredTop10(page))
            continue;
        // Heading and table open with the first page that passes the filter, so a list without
        // shown pages writes nothing at all. The closing line after the loop depends on the same
        // counter.
        if (shown == 0) {
            lines << QStringLiteral("<a name=\"Top10Competitors\"></a><h2>%1</h2>").arg(bodyText("IDS_25"));
            lines << QStringLiteral("<table class=\"top10table\">");
        }
        // Only the visible number counts shown pages; anchor, stripe and picture follow the list
        // index. With page 2 filtered out, page 3 is numbered 2 but keeps the anchor C3, the odd
        // stripe and top_3.jpg.
        ++shown;
        const QString text =
            QStringLiteral("<a name=\"C%1\"></a><p><span class=\"hervorhebung\">%2: </span>%3</p>"
                           "<p><span class=\"hervorhebung\">%4:</span> %5</p>"
                           "<p><span class=\"hervorhebung\">%6:</span> %7</p>")
                .arg(QString::number(i), bodyText("IDS_30"), ReportLink(page->URL, page->URL), bodyText("IDS_11"),
                     EscapeHTML(page->Title), bodyText("IDS_13"), EscapeHTML(page->Description));
        lines << (i % 2 == 1 ? QStringLiteral("<tr class=\"odd\">") : QStringLiteral("<tr>"))
                     + QStringLiteral("<td class=\"topzahlen\">%1</td><td align=\"left\" valign=\"middle\">%2</td>"
                                      "<td valign=\"center\"><img src=\"%3\" width=\"160\" alt=\"\"></td></tr>")
                           .arg(QString::number(shown), text,
                                ReportPictureSource(competitorPicture(project, i)));
    }
    if (shown > 0)
        lines << QStringLiteral("</table>");
}

// Tells in advance whether competitorTable will write its heading and anchor, because the table of
// contents comes before that table in the body.
bool hasShownCompetitor(const TZTProject *project)
{
    const TTop10Items *pages = project->Top10Items();
    for (int i = 1; i < pages->Count(); ++i)
        if (!isFilteredTop10(pages->Items(i)))
            return true;
    return false;
}

// Writes the anchors that tableOfContents links to: "item" with the ID for groups and elements,
// "group" with the category index. Both functions have to form these names alike.
void reportedItems(QStringList &lines, const TZTProject *project)
{
    int category = 0;
    forEachReportedElement(project, [&](const TsviValueItem *group, const TsviValueItem *element, bool first) {
        if (first) {
            lines << QStringLiteral("<a name=\"item%1\"></a><h2>%2</h2>")
                         .arg(QString::number(group->ID), EscapeHTML(group->Title));
            lines << QStringLiteral("<p>%1</p>").arg(EscapeHTML(group->Description));
            category = 0; // as in the table of contents
        }
        // A block, not a span: it holds headings and tables, and a span
        // around them breaks the page out of its frame in the PDF.
        if (element->Disabled)
            lines << QStringLiteral("<div style=\"color: #888;\">");
        // A change to category 0 writes no heading but is still remembered, so that a later
        // element with a category gets its heading again.
        if (element->GroupIndex != category) {
            if (element->GroupIndex != 0)
                lines << QStringLiteral("<a name=\"group%1\"></a><h3>%2</h3>")
                             .arg(QString::number(element->GroupIndex),
                                  EscapeHTML(categoryCaption(element->GroupIndex)));
            category = element->GroupIndex;
        }
        lines << QStringLiteral("<a name=\"item%1\"></a><h4>%2</h4>")
                     .arg(QString::number(element->ID), EscapeHTML(element->Title));
        // The analysis is inserted as finished HTML, without the escaping that titles and
        // descriptions get. A function set as the ItemAnalysis source therefore has to escape the
        // plain text it quotes.
        lines << itemAnalysis(element, project);
        if (element->Disabled)
            lines << QStringLiteral("</div>");
    });
}

} // namespace

// Without a project the body is empty. Otherwise the order is title, pending note, summary, chart,
// table of contents, competitors and checks; the chart, the contents and the competitors each
// depend on a flag of the project.
QString BuildAnalysisTable2(TZTProject *project, const QString &chartFile)
{
    if (!project)
        return {};
    return guarded([&](QStringList &lines) {
        const TSiteAnalysisItem *analysis = project->AnalysisItem();
        lines << QStringLiteral("<h1>%1</h1>").arg(bodyText("IDS_2"));
        // A pending analysis only adds this note; the rest of the body is still built from the
        // values the project holds.
        if (analysis->Status == visPending)
            lines << QStringLiteral("<p>") + bodyText("IDS_5") + QStringLiteral("</p>");
        // Has to run before hasShownCompetitor and competitorTable, which both read the project's
        // Top10Items.
        LoadTop10Items(project);

        lines << QStringLiteral("<h2>%1</h2>").arg(bodyText("IDS_4"));
        lines << QStringLiteral("<table class=\"summary\" >");
        summaryRows(lines, project);
        // The eighth row that the screenshot cell of summaryRows counts on. The rating has two
        // decimals in the default locale's form, so 83.456 becomes "83.46 %" or "83,46 %"; the
        // lone percent sign is no marker, as no digit follows it.
        lines << QStringLiteral("<tr><td class=\"spalteName\">%1:</td><td>%2 %</td></tr>")
                     .arg(bodyText("CurrentRating"), QLocale().toString(analysis->Rating, 'f', 2));
        lines << QStringLiteral("</table>");

        // The chart is shown at 700 by 350, half as high as wide, whatever the size of the picture
        // file; a chart of another shape would be distorted.
        if (project->IncludeHistoryChart) {
            lines << QStringLiteral("<h2>%1</h2>").arg(bodyText("RatingHistory"));
            // In a paragraph of its own and no wider than a printed page, so the
            // PDF keeps its scale; the picture itself has the chart's full size.
            lines << QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"%4\" /></p>")
                         .arg(ReportPictureSource(chartFile), QString::number(kChartShownWidth),
                              QString::number(kChartShownWidth / 2), EscapeHTML(bodyText("RatingHistoryChart")));
        }

        // Needed only for the link in the table of contents. The table itself is called on the
        // project's flag alone, because it writes nothing when no page is shown.
        const bool competitors = project->IncludeCompetitorsSummary && hasShownCompetitor(project);
        if (project->IncludeTOC)
            tableOfContents(lines, project, competitors);

        lines << QStringLiteral("<div id=\"report_content\">");
        if (project->IncludeCompetitorsSummary)
            competitorTable(lines, project);
        reportedItems(lines, project);
        lines << QStringLiteral("</div>");
    });
}

// Lists each finding that is not optimised as a row of its own. Unlike the analysis body it goes
// through all groups and elements, without the IncludeInReport flags and the filter.
QString BuildErrorsTable(TZTProject *project)
{
    if (!project)
        return {};
    return guarded([&](QStringList &lines) {
        lines << QStringLiteral("<h1>%1</h1>").arg(bodyText("IDS_48"));
        lines << QStringLiteral("<h2>%1</h2>").arg(bodyText("IDS_47"));
        lines << QStringLiteral("<table class=\"summary\">");
        summaryRows(lines, project);
        // This is the eighth row beside the screenshot; see summaryRows.
        lines << QStringLiteral("<tr><td class=\"spalteName\">%1</td><td>%2</td></tr>")
                     .arg(bodyText("IDS_66"), QString::number(project->TotalErrorsCount()));
        lines << QStringLiteral("</table>");

        lines << QStringLiteral("<h2>%1</h2>").arg(bodyText("IDS_70"));
        lines << QStringLiteral("<table class=\"datatbl\" id=\"STATUS_TABLE\">");
        lines << QStringLiteral("<thead><tr>");
        for (const char *key : {"IDS_74", "IDS_76", "IDS_81", "IDS_85"})
            lines << QStringLiteral("<td class=\"title-cell\">%1</td>").arg(bodyText(key));
        lines << QStringLiteral("</tr></thead><tbody>");

        int row = 0;
        // For a finding of the element itself both arguments are the same pointer, and that
        // comparison is how the row tells an element from a sub-item. A sub-item comes with its
        // element, which supplies the title in the second column.
        auto addRow = [&](const TsviValueItem *item, const TsviValueItem *element) {
            ++row;
            lines << (row % 2 == 1 ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"odd\">"));
            lines << QStringLiteral("<td>%1</td>").arg(EscapeHTML(item->Data));
            const bool isSub = item != element;
            lines << QStringLiteral("<td>%1</td>").arg(EscapeHTML(isSub ? element->Title : item->Title));
            // A page of a check before the off-page groups names itself;
            // everything else is about the whole site.
            const QString document = isSub && element->ID < 1536 ? item->Title : project->URL;
            // The document serves as both link target and link text. A sub-item of element 257
            // links to its own title, which holds the page's address; a sub-item of element 1536,
            // or an element without sub-items, links to the project's address.
            lines << QStringLiteral("<td>%1</td>").arg(ReportLink(document, document));
            lines << QStringLiteral("<td>%1</td>").arg(EscapeHTML(importanceText(item->Importance)));
            lines << QStringLiteral("</tr>");
        };
        const TsviValueItems *groups = project->AnalysisItem()->Items();
        for (int g = 0; g < groups->Count(); ++g) {
            const TsviValueItems *elements = groups->Items(g)->SubItems();
            for (int e = 0; e < elements->Count(); ++e) {
                const TsviValueItem *element = elements->Items(e);
                const TsviValueItems *subs = element->SubItems();
                // An element with sub-items never gets a row for its own status; its sub-items are
                // tested one by one instead. This keeps a check from being listed both as a whole
                // and by its pages.
                if (subs->Count() == 0 && element->OptimizationStatus == osNotoptimized)
                    addRow(element, element);
                for (int s = 0; s < subs->Count(); ++s)
                    if (subs->Items(s)->OptimizationStatus == osNotoptimized)
                        addRow(subs->Items(s), element);
            }
        }
        lines << QStringLiteral("</tbody></table>");
    });
}

// The rows come from the queries of the RankQueries source, not from the project, which supplies
// only the address in the summary.
QString BuildRankingTable2(TZTProject *project)
{
    if (!project)
        return {};
    return guarded([&](QStringList &lines) {
        lines << QStringLiteral("<h1>%1</h1>").arg(bodyText("IDS_45"));
        lines << QStringLiteral("<h2>%1</h2>").arg(bodyText("IDS_47"));
        lines << QStringLiteral("<table class=\"summary\">");
        lines << plainRow(bodyText("IDS_50"), ReportDateTimeText(vx::Now()));
        lines << urlRow(project);
        lines << QStringLiteral("</table>");

        lines << QStringLiteral("<h2>%1</h2>").arg(bodyText("IDS_170"));
        lines << QStringLiteral("<div id=\"report_content\">");
        lines << QStringLiteral("<table class=\"datatbl\" id=\"STATUS_TABLE\">");
        lines << QStringLiteral("<thead><tr>");
        lines << QStringLiteral("<td class=\"title-cell\" width=\"200\">%1</td>").arg(bodyText("IDS_174"));
        lines << QStringLiteral("<td class=\"title-cell\" width=\"150\">%1</td>").arg(bodyText("IDS_176"));
        lines << QStringLiteral("<td class=\"title-cell\" width=\"100\" align=\"right\">%1</td>").arg(bodyText("IDS_65"));
        lines << QStringLiteral("<td class=\"title-cell\">%1</td>").arg(bodyText("IDS_179"));
        lines << QStringLiteral("</tr></thead><tbody>");

        // Without a source, or with one that returns null, the loop does not run and the table has
        // its header only.
        const TEngineQueryItems *queries = TReportSources::RankQueries ? TReportSources::RankQueries() : nullptr;
        for (int q = 0; queries && q < queries->Count(); ++q) {
            const TEngineQueryItem *query = queries->Items(q);
            // Queries that have not completed are left out without a note.
            if (query->Status != tsCompleted)
                continue;
            QStringList found;
            for (const QString &line : query->URLs()->List()) {
                // An entry has the form position=address and is split at the first equals sign
                // only, so that those inside the address survive: "3=page?id=7" gives "3" and
                // "page?id=7". An entry without the sign is taken as an address with an empty
                // position.
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                const QString position = eq < 0 ? QString() : line.left(eq);
                const QString url = eq < 0 ? line : line.mid(eq + 1);
                // The link goes to the full address; only the text shown for it is shortened.
                found << QStringLiteral("%1.&nbsp;%2").arg(EscapeHTML(position), ReportLink(url, ShortenURL(url)));
            }
            // The parity follows the query's place in the run, not the rows shown.
            lines << (q % 2 == 1 ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"odd\">"));
            lines << QStringLiteral("<td width=\"200\">%1</td>").arg(EscapeHTML(query->Keyword));
            lines << QStringLiteral("<td width=\"150\">%1</td>").arg(EscapeHTML(query->Engine));
            lines << QStringLiteral("<td width=\"100\" align=\"center\">%1</td>").arg(query->TopPosition);
            lines << QStringLiteral("<td>%1</td>").arg(found.join(QLatin1String("<br />")));
            lines << QStringLiteral("</tr>");
        }
        lines << QStringLiteral("</tbody></table>");
        lines << QStringLiteral("</div>");
    });
}

QString BuildSubmissionTable(TZTProject *project)
{
    if (!project)
        return {};
    return guarded([&](QStringList &lines) {
        lines << QStringLiteral("<h1>%1</h1>").arg(bodyText("IDS_77"));
        // The records are loaded when the list is not yet marked as loaded, and this has to happen
        // before the counts and rows below read them. While the data module does not exist, the
        // report uses what the list already holds.
        TEngineSubmissionItems *records = project->EngineSubmissionItems();
        if (!records->Loaded && DM)
            DM->LoadEnginesToSubmission(project, records);

        lines << QStringLiteral("<h2>%1</h2>").arg(bodyText("IDS_47"));
        lines << QStringLiteral("<table class=\"summary\">");
        lines << QStringLiteral("<tr><td class=\"spalteName\">%1</td><td>%2</td></tr>")
                     .arg(bodyText("IDS_82"), ReportDateTimeText(vx::Now()));
        lines << QStringLiteral("<tr><td class=\"spalteName\">%1</td><td>%2</td></tr>")
                     .arg(bodyText("IDS_84"), QString::number(records->SuccessCount()));
        lines << QStringLiteral("<tr><td class=\"spalteName\">%1</td><td>%2</td></tr>")
                     .arg(bodyText("IDS_86"), QString::number(records->FailedCount()));
        lines << QStringLiteral("</table>");

        lines << QStringLiteral("<h2>%1</h2>").arg(bodyText("IDS_89"));
        lines << QStringLiteral("<div id=\"report_content\">");
        lines << QStringLiteral("<table class=\"datatbl\" id=\"STATUS_TABLE\">");
        lines << QStringLiteral("<thead><tr>");
        for (const char *key : {"IDS_93", "IDS_95", "IDS_97", "IDS_63", "IDS_101"})
            lines << QStringLiteral("<td class=\"title-cell\">%1</td>").arg(bodyText(key));
        lines << QStringLiteral("</tr></thead><tbody>");
        int row = 0;
        for (int i = 0; i < records->Count(); ++i) {
            const TEngineSubmissionItem *record = records->Items(i);
            // Leaves out records whose submission time is 1.0 or less, such as an unset 0. Written
            // as a negated comparison, it also drops a time that is not a number. Skipped records
            // do not advance the row counter, so the stripes alternate without gaps.
            if (!(record->LastSubmitted > 1.0))
                continue;
            ++row;
            lines << (row % 2 == 1 ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"odd\">"));
            // Only the failed status has its own text; a listed record with any other status gets
            // the second one.
            lines << QStringLiteral("<td>%1</td>").arg(bodyText(record->Status == tsFailed ? "IDS_107" : "IDS_109"));
            lines << QStringLiteral("<td>%1</td>").arg(EscapeHTML(record->Name));
            lines << QStringLiteral("<td>%1</td>").arg(EscapeHTML(record->CountryName));
            lines << QStringLiteral("<td>%1</td>").arg(ReportDateTimeText(record->LastSubmitted));
            lines << QStringLiteral("<td>%1</td>").arg(record->StatusCode);
            lines << QStringLiteral("</tr>");
        }
        lines << QStringLiteral("</tbody></table>");
        lines << QStringLiteral("</div>");
    });
}

// ---- Tags ----------------------------------------------------------------------

namespace {

// A footer text that is already set is returned as it stands, without replacing a "%d" in it. Only
// the fallback from the common text table gets the current year in that place.
QString defaultFooter()
{
    if (!strSReportFooter.isEmpty())
        return strSReportFooter;
    QString footer = vx::DMText(QStringLiteral("strSReportFooter"));
    footer.replace(QStringLiteral("%d"), QString::number(vx::toQDateTime(vx::Now()).date().year()));
    return footer;
}

} // namespace

// Tag names match without regard to case. An unknown tag gives an empty answer, which still
// overwrites what replaceText held, so the tag vanishes from the page. A body is built anew each
// time its tag is asked for, and a silent abort raised while building passes through to the
// caller.
void TReportTagAnswers::Answer(const QByteArray &tagString, QByteArray &replaceText) const
{
    const QString tag = QString::fromUtf8(tagString);
    auto is = [&tag](const char *name) { return tag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    QString answer;
    if (is("TEMPLATECSS"))
        answer = ::GetCSSString(CurrentReportTemplate());
    else if (is("TITLE"))
        answer = Hint;
    else if (is("LOGO"))
        answer = ::GetLogoString(CurrentReportTemplate());
    else if (is("REPORTDESC"))
        answer = ::GetHeaderString(CurrentReportTemplate(), dmText(strSReportDescA, "strSReportDescA"));
    else if (is("ANALYZECONTENT"))
        answer = BuildAnalysisTable2(Project, ChartFile);
    else if (is("ERRORSCONTENT"))
        answer = BuildErrorsTable(Project);
    else if (is("RANKINGCONTENT"))
        answer = BuildRankingTable2(Project);
    else if (is("SUBMISSIONCONTENT"))
        answer = BuildSubmissionTable(Project);
    else if (is("FOOTER"))
        answer = ::GetFooterString(CurrentReportTemplate(), defaultFooter());
    // Tags arrive and answers leave as UTF-8, so a template has to be in that encoding for the
    // inserted text to read correctly.
    replaceText = answer.toUtf8();
}
