/*
 * Turns page analyses into HTML: the report of one page with its table of contents, the table of a
 * site's pages, the comparison of two pages and the top-10 grid. The Build functions return a
 * fragment as a string and run their body through guarded(), so a failure appears as text inside
 * the report. The Generate functions prepare the folder, hand that fragment to
 * GenerateFramedReport and return the file's path. Page-level parts walk the check tree through
 * forEachFactor(), which sets the factor texts before they are printed. Values and ratings are
 * printed as they stand on the items and pages, so the analysis has to run before a report is
 * built.
 */
#include "pagetools/ztSeoReports.h"

#include "core/rprtr.h"
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztReportShared.h"
#include "core/ztUtilsText.h"
#include "pagetools/ztSeoFactors.h"
#include "platform/Errors.h"
#include "web/ThisAndThat.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <exception>
#include <functional>
#include <iterator>

namespace {

const QString kNewLine = QStringLiteral("\n");

QString tx(const char *AKey, const char *AEnglish)
{
    return SeoAnalyzerText(QLatin1String(AKey), QString::fromUtf8(AEnglish));
}

// The report builder's texts (the site report is one of its reports).
QString rx(const char *AKey, const char *AEnglish)
{
    // Getting the key itself back counts as "no text for this key". If ReportText("IDS_21") yields
    // "IDS_21", the caller's English text is used instead.
    const QString text = ReportText(QLatin1String(AKey));
    return text == QLatin1String(AKey) ? QString::fromUtf8(AEnglish) : text;
}

// Numbers are handed over as strings too, even where the pattern has %d, so callers wrap them in
// QString::number. A literal percent sign is written %% in the pattern.
QString fmt(const char *AFormat, const QStringList &AValues)
{
    return vx::formatMessage(QString::fromUtf8(AFormat), AValues);
}

// A builder's body, or the failure's message in its place.
QString guarded(const std::function<QString()> &ABuild)
{
    // ABuild returns its text in one piece, so a throw halfway loses everything built so far and
    // the message stands alone in its place. Exceptions not derived from std::exception pass
    // through to the caller.
    try {
        return NeutraliseReportTags(ABuild());
    } catch (const std::exception &e) {
        // A vx::Error carries its message as a QString, which is used directly; for other
        // exceptions what() is bytes and has to be decoded from the local encoding. The message is
        // escaped because it lands in the middle of HTML.
        const auto *error = dynamic_cast<const vx::Error *>(&e);
        return EscapeHTML(error ? error->message() : QString::fromLocal8Bit(e.what()));
    }
}

// Null both for a page without a check tree and for a tree without the root item, so callers need
// a single test.
TsviValueItem *rootOf(const TSeoAnalysedPage &APage)
{
    return APage.Checks ? APage.Checks->FindByID(SeoRootID) : nullptr;
}

// The page's factors in order, their texts set; ANewCategory marks the first
// factor of each run of one category.
void forEachFactor(const TSeoAnalysedPage &APage,
                   const std::function<void(int AIndex, TsviValueItem *AFactor, bool ANewCategory)> &AVisit)
{
    TsviValueItem *root = rootOf(APage);
    if (!root)
        return;
    // Group indexes run from 1 to 5, so starting at 0 makes the first factor open a category.
    // Indexes 1, 1, 2 give true, false, true. The comparison is with the previous factor alone: a
    // category that came back later in the tree would be announced again.
    int category = 0;
    for (int i = 0; i < root->SubItems()->Count(); ++i) {
        TsviValueItem *factor = root->SubItems()->Items(i);
        // This writes the title, description, fix action and importance in the current language
        // onto the item, so walking a page changes its tree even though the page is passed as
        // const. It has to come before AVisit, which prints those texts.
        InitializeSeoItem(factor);
        const bool fresh = factor->GroupIndex != category;
        category = factor->GroupIndex;
        AVisit(i, factor, fresh);
    }
}

QString categoryCaption(const TsviValueItem *AFactor)
{
    return EscapeHTML(GroupIndexToCategory(AFactor->GroupIndex));
}

// The factors whose result holds text taken from the page itself.
bool dataIsPageText(int AID)
{
    // SeoHighlightedResult() escapes these results completely. A page that contains the five
    // characters "&amp;" as visible text must show them as such, not have them read as a
    // reference.
    return AID == 0x736 || AID == 0x737 || AID == 0x708;
}

// The analyzer's own result texts may carry character references: those are
// kept, everything else is escaped, so no markup can come through.
QString escapeKeepingReferences(const QString &AText)
{
    // Matches decimal, hexadecimal and named references, each closed by a semicolon. An ampersand
    // that starts none of these, as in "A & B", is not matched and gets escaped with the text
    // around it.
    static const QRegularExpression reference(QStringLiteral("&(?:#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{0,31});"));
    QString out;
    qsizetype pos = 0;
    // Alternates between escaped gaps and untouched references. For "a<b &amp; c" the match starts
    // at 4, so "a<b " becomes "a&lt;b ", "&amp;" is copied as it is, pos moves to 9 and the " c"
    // left over is escaped after the loop.
    for (auto it = reference.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += EscapeHTML(AText.mid(pos, m.capturedStart() - pos));
        out += m.captured();
        pos = m.capturedEnd();
    }
    return out + EscapeHTML(AText.mid(pos));
}

// Writes a page of the analysis folder with "SEO_REPORT": the style sheet and
// the content; the title and the footer stay empty.
QString generateSeoPage(const QString &AFolder, const QString &AName, const std::function<QString()> &ABody)
{
    PrepareReportFiles(AFolder, CurrentReportTemplate());
    const QString file = QDir(AFolder).filePath(AName);
    GenerateFramedReport(QStringLiteral("SEO_REPORT"), file, QString(),
                         [&](const QByteArray &name) -> std::optional<QString> {
                             if (name == "ANALYZECONTENT")
                                 return ABody();
                             // No value is different from an empty text here: it leaves the style
                             // sheet to the report generator, while the empty string below blanks
                             // the remaining tags.
                             if (name == "TEMPLATECSS")
                                 return std::nullopt;
                             return QString();
                         });
    return file;
}

} // namespace

// ---- Page report -----------------------------------------------------------

QString SeoHighlightedResult(const TsviValueItem *AItem, const QStringList &AKeywords)
{
    // Escaping has to come before the breaks and the highlighting, because both add tags of their
    // own that would otherwise be escaped and shown as text.
    QString text = dataIsPageText(AItem->ID) ? EscapeHTML(AItem->Data) : escapeKeepingReferences(AItem->Data);
    // Breaks first: as tags they are never searched for keywords.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    // The pattern lists "\r\n" first so that a Windows line end becomes one break and not two.
    text.replace(breaks, QStringLiteral("<br />"));
    return HighlightKeywords(text, AKeywords);
}

QString GetItemAnalysis(const TsviValueItem *AItem, const QStringList &AKeywords)
{
    const QString row = QStringLiteral("<tr><td class=\"spalteName\">%s:</td><td>%s</td></tr>");
    const QString description = EscapeHTML(AItem->Description);
    QStringList lines;
    lines << QStringLiteral("<table class=\"summary\"><tbody>");
    // The picture cell spans five rows: description, importance, result, value and recommendation.
    // Those last three are written for a ready factor only, so a factor that is not ready gets two
    // rows and no picture. Adding or removing a row here means changing the rowspan as well.
    if (AItem->Ready)
        lines << fmt("<tr><td class=\"spalteName\">%s:</td><td>%s</td><td width=\"48\" rowspan=\"5\" "
                     "valign=\"center\"><img src=\"%s\"></td></tr>",
                     // the report folder holds the pictures by lower-case names
                     {tx("IDS_32", "Description"), description, GetItemStatusPNG(AItem).toLower()});
    else
        lines << vx::formatMessage(row, {tx("IDS_32", "Description"), description});
    lines << vx::formatMessage(row, {tx("IDS_94", "Importance"), EscapeHTML(ImportanceName(AItem->Importance))});
    if (AItem->Ready) {
        lines << vx::formatMessage(row, {tx("IDS_100", "Analysis Result"), SeoHighlightedResult(AItem, AKeywords)});
        lines << fmt("<tr><td class=\"spalteName\">%s:</td><td>%d %%</td></tr>",
                     {tx("IDS_36", "Value"), QString::number(AItem->Value())});
        lines << vx::formatMessage(row, {tx("IDS_106", "Recommendation"), EscapeHTML(AItem->Recommendation)});
    }
    lines << QStringLiteral("</tbody></table>");
    return lines.join(kNewLine);
}

// Empty when there is no page. A page without a check tree still gets its heading table and the
// introductory paragraph, but no factors.
QString BuildAnalysisTable(const TSeoAnalysedPage &APage)
{
    if (!APage.Page)
        return {};
    return guarded([&] {
        const TSeoPageData &page = *APage.Page;
        QStringList lines;
        lines << QStringLiteral("<div id=\"seocontainer\">") << QStringLiteral("<table class=summary><tr>");
        lines << QStringLiteral("<td class=spalteName>URL:</td><td>") + ReportLink(page.Loc, ShortenURL(page.Loc))
                     + QStringLiteral("</td> </tr>");
        lines << QStringLiteral("<tr><td class=spalteName>")
                     + fmt("%s:</td><td>%s</td></tr>",
                           {tx("IDS_155", "Primary Keyword/Phrase"), EscapeHTML(page.PrimaryKeyword)});
        lines << QStringLiteral("<tr><td class=spalteName>")
                     + fmt("%s:</TD><TD>%s</TD></TR>", {tx("IDS_172", "Keywords"), EscapeHTML(page.OptimKeywordsUsed)});
        lines << QStringLiteral("</table>");

        // The root's description serves as the introduction. It is set by InitializeSeoItem() for
        // the current language, so that call has to precede the test; without a root, or with an
        // empty description, the analyzer's general sentence is used.
        TsviValueItem *root = rootOf(APage);
        if (root)
            InitializeSeoItem(root);
        const QString about = root && !root->Description.isEmpty()
            ? root->Description
            : tx("IDS_127", "Analyses how the website is optimized by the primary keyword of the project for the "
                            "primary search engine.");
        lines << fmt("<p>%s</p>", {EscapeHTML(about)});

        // Split once for the whole report: the words of the primary keyword are what gets
        // highlighted in the factor results, not the full list shown in the Keywords row.
        const QStringList keywords = SeoAllOptimKeywords(page);
        forEachFactor(APage, [&](int i, TsviValueItem *factor, bool newCategory) {
            if (newCategory)
                lines << fmt("<a id=\"group%d\"></a><h2>%s</h2>", {QString::number(factor->GroupIndex), categoryCaption(factor)});
            // The id is the factor's position in the tree, counted from 0 across all categories.
            // BuildAnalysisTOC() links to "#seo" plus the same position and to "#group" plus the
            // group index, so both id forms must be changed in the two functions together.
            lines << fmt("<h3 id=\"seo%d\">%s</h3>", {QString::number(i), EscapeHTML(factor->Title)});
            lines << GetItemAnalysis(factor, keywords);
        });
        lines << QStringLiteral("</div>");
        return lines.join(kNewLine);
    });
}

// AReportFile is the address behind the link that opens the report in a browser window. The links
// to categories and factors are bare fragments and do not name that file.
QString BuildAnalysisTOC(const TSeoAnalysedPage &APage, const QString &AReportFile)
{
    if (!APage.Page)
        return {};
    return guarded([&] {
        QStringList lines;
        // The path is turned into a fully encoded file URL first, so spaces and non-ASCII
        // characters in folder names survive, and is then escaped for use inside the attribute.
        lines << fmt("<a href=\"%s\" target=\"_blank\">%s</a>",
                     {EscapeHTML(QUrl::fromLocalFile(AReportFile).toString(QUrl::FullyEncoded)),
                      tx("IDS_150", "Open in a new browser window.")});
        lines << QStringLiteral("<div id=\"seocontainer\"><ul>");
        bool opened = false;
        forEachFactor(APage, [&](int i, TsviValueItem *factor, bool newCategory) {
            if (newCategory) {
                // The inner list of the previous category is closed before the next caption is
                // written. For the first category nothing is open yet, which is what the flag
                // remembers.
                if (opened)
                    lines << QStringLiteral("</ul>");
                lines << fmt("<li><a href=\"#group%d\">%s</a></li>", {QString::number(factor->GroupIndex), categoryCaption(factor)})
                      << QStringLiteral("<ul>");
                opened = true;
            }
            // Striping counts from 1, so the first factor, with i = 0, gets the "odd" class, while
            // the link keeps the position counted from 0.
            const int count = i + 1;
            lines << fmt(count % 2 ? "<li class=\"odd\"><a href=\"#seo%d\">%s</a></li>"
                                   : "<li><a href=\"#seo%d\">%s</a></li>",
                         {QString::number(i), EscapeHTML(factor->Title)});
        });
        // Closes the list of the last category. With no factors none was opened, and just the
        // outer list is closed below.
        if (opened)
            lines << QStringLiteral("</ul>");
        lines << QStringLiteral("</ul>") << QStringLiteral("</div>");
        return lines.join(kNewLine);
    });
}

QString GeneratePageReport(const QString &AAnalysisFolder, const TSeoAnalysedPage &APage)
{
    return generateSeoPage(AAnalysisFolder, SeoPageReportFile, [&] { return BuildAnalysisTable(APage); });
}

QString GeneratePageTOC(const QString &AAnalysisFolder, const TSeoAnalysedPage &APage)
{
    // The path is composed here, not taken from a finished report: GeneratePageReport() has to be
    // run with the same folder for the link to find its target.
    const QString report = QDir(AAnalysisFolder).filePath(SeoPageReportFile);
    return generateSeoPage(AAnalysisFolder, SeoPageTOCFile, [&] { return BuildAnalysisTOC(APage, report); });
}

// ---- Site report -----------------------------------------------------------

namespace {

QString threadStatusText(TThreadStatus AStatus)
{
    // Indexed by the numeric value of the status, so the order of these keys must follow the
    // enumerators of TThreadStatus. A value outside the array gives an empty text instead of
    // reading past its end.
    static const char *const names[] = {"strsPending", "strsActive",       "strsCompleted",  "strsAborted",
                                        "strsFailed",  "strsSkipExternal", "strsSkipNOINDEX"};
    const int i = int(AStatus);
    return i >= 0 && i < int(std::size(names)) ? vx::DMText(QLatin1String(names[i])) : QString();
}

QString siteReportTitle()
{
    return rx("IDS_21", "SEO Analyzer Report");
}

} // namespace

// The project may be null: its fields are then printed empty and no placeholder row is added, so
// an empty page list leaves a table with nothing but its heading.
QString BuildSiteAnalysisTable(const TSeoSiteReportInput &AInput)
{
    return guarded([&] {
        const TZTProject *project = AInput.Project;
        QStringList lines;
        lines << fmt("<h1>%s</h1>", {EscapeHTML(siteReportTitle())});

        // Nothing crawled yet: the project's root page waits as the only row.
        TSeoPageData root;
        // A copy of the pointer list, so the placeholder can be appended without touching the
        // input. It points at the local root above, which must stay in scope until the rows have
        // been written.
        QList<const TSeoPageData *> pages = AInput.Pages;
        if (pages.isEmpty() && project) {
            root.Loc = project->URL;
            root.Status = tsPending;
            pages << &root;
        }

        lines << fmt("<h2>%s</h2>", {EscapeHTML(rx("IDS_4", "Project Details"))})
              << QStringLiteral("<table class=\"summary\">");
        const QString url = project ? project->URL : QString();
        // The screenshot is looked up in the temporary folder under a name derived from the
        // project URL. The picture appears if the URL is not empty and that file exists; otherwise
        // its cell stays blank.
        const QString screenshot = TempFolder + URLToJPGFileName(url);
        lines << fmt("<tr><td class=\"spalteName\">%s:</td><td>%s</td><td width=\"160\" rowspan=\"7\" "
                     "valign=\"center\">%s</td></tr>",
                     {EscapeHTML(rx("IDS_7", "Report created on")), EscapeHTML(ReportDateTimeText(AInput.Now)),
                      !url.isEmpty() && QFileInfo::exists(screenshot)
                          ? fmt("<img src=\"%s\" width=\"160\">", {ReportPictureSource(screenshot)})
                          : QString()});
        lines << fmt("<tr><td class=\"spalteName\">%s:</td><td>%s</td></tr>",
                     {EscapeHTML(rx("IDS_9", "Project URL")), ReportLink(url, url)});
        lines << fmt("<tr><td class=\"spalteName\">%s:</td><td>%s</td></tr>",
                     {EscapeHTML(rx("IDS_11", "Title")), EscapeHTML(project ? project->Title : QString())});
        lines << fmt("<tr><td class=\"spalteName\">%s:</td><td>%s</td></tr>",
                     {EscapeHTML(rx("IDS_13", "Description")),
                      EscapeHTML(project ? project->DescriptionLong : QString())});
        lines << QStringLiteral("</table>");

        lines << fmt("<h2>%s</h2>", {EscapeHTML(rx("IDS_26", "Analysis results"))})
              << QStringLiteral("<div id=\"report_content\">")
              << QStringLiteral("<table class=\"datatbl\" id=\"STATUS_TABLE\">") << QStringLiteral("<thead><tr>");
        const QString head = QStringLiteral("<td class=\"title-cell\">%s</td>");
        // These headings, followed by size, modified and rating, fix the order of the columns. The
        // cells written for each page below follow the same order, so a column has to be added or
        // moved in both places.
        for (const auto &[key, english] : {std::pair{"IDS_30", "URL"}, {"IDS_32", "Status"}, {"IDS_11", "Title"},
                                           {"IDS_53", "Analyzed Keywords"}, {"IDS_36", "Type"}})
            lines << vx::formatMessage(head, {EscapeHTML(rx(key, english))});
        lines << fmt("<td class=\"title-cell\" align=\"right\">%s</td>", {EscapeHTML(rx("IDS_38", "Size"))});
        lines << vx::formatMessage(head, {EscapeHTML(rx("IDS_40", "Modified"))})
              << vx::formatMessage(head, {EscapeHTML(rx("IDS_46", "Rating"))});
        lines << QStringLiteral("</tr></thead><tbody>");

        for (int i = 0; i < pages.size(); ++i) {
            const TSeoPageData *page = pages.at(i);
            // Null entries in the list are tolerated and produce no row.
            if (!page)
                continue;
            lines << (i % 2 ? QStringLiteral("<tr class=\"odd\">") : QStringLiteral("<tr>"));
            lines << fmt("<td>%s</td>", {ReportLink(page->Loc, ShortenURL(page->Loc))});
            lines << fmt("<td>%s</td>", {EscapeHTML(threadStatusText(page->Status))});
            for (const QString *text : {&page->Title, &page->OptimKeywordsUsed, &page->ContentType})
                lines << fmt("<td>%s</td>", {EscapeHTML(*text)});
            lines << fmt("<td align=\"right\">%s</td>", {EscapeHTML(FormatFileSize(QString(), page->DocSize))});
            // An unset date is 0, the default of Lastmod, and would print as a meaningless day.
            // Values up to 1.0 therefore leave the cell empty, but the cell itself is still
            // written to keep the columns aligned.
            lines << (page->Lastmod > 1.0 ? fmt("<td>%s</td>", {EscapeHTML(ReportDateTimeText(page->Lastmod))})
                                          : QStringLiteral("<td></td>"));
            lines << fmt("<td>%d&nbsp;%%</td>", {QString::number(page->Rating)});
            lines << QStringLiteral("</tr>");
        }
        lines << QStringLiteral("</tbody></table>") << QStringLiteral("</div>");
        return lines.join(kNewLine);
    });
}

QString GenerateAnalysisReport(const TSeoSiteReportInput &AInput)
{
    const QString folder = ReportFolder(AInput.Project);
    PrepareReportFiles(folder, CurrentReportTemplate());
    // The name is built from the prefix and the time of the report, and SeoReportHistory() finds
    // earlier reports by the same folder and prefix. The same AInput.Now is printed in the report
    // as its creation time.
    const QString file = ReportHistoryFileName(folder, SeoReportPrefix, AInput.Now);
    GenerateFramedReport(QStringLiteral("ANALYSIS_REPORT"), file, siteReportTitle(), "ANALYZECONTENT",
                         [&] { return BuildSiteAnalysisTable(AInput); });
    return file;
}

QList<TReportHistoryEntry> SeoReportHistory(const TZTProject *AProject)
{
    return LoadReportHistory(ReportFolder(AProject), SeoReportPrefix);
}

// ---- Comparison of two pages -----------------------------------------------

namespace {

void compareHeaderCell(QStringList &ALines, const TSeoAnalysedPage &APage)
{
    // Stands in for a missing page, so the column is still drawn, with an empty address and
    // keyword and a rating of 0 %. It is declared at function level because page may refer to it
    // until the end.
    const TSeoPageData empty;
    const TSeoPageData &page = APage.Page ? *APage.Page : empty;
    ALines << QStringLiteral("<td width=\"50%\">");
    const QString target = ReportLinkTarget(page.Loc);
    // The text brings its own markup and is therefore not escaped as a whole; what is inserted is.
    // The address goes in twice, as the link's target and as its visible text.
    QString heading = vx::formatMessage(
        tx("IDS_211", "<h5>SEO Analysis results for <a href=\"%s\" target=\"_blank\">%s</a></h5>"),
        {target, EscapeHTML(page.Loc)});
    if (target.isEmpty()) {
        // Not a web address: its text without the link (the escaped address
        // holds no markup the pattern could meet).
        static const QRegularExpression anchor(QStringLiteral("<a [^>]*>(.*?)</a>"));
        // Keeps what stands between the tags and drops the tags: "for <a href=""
        // target="_blank">x</a>" becomes "for x". Working on the finished heading by pattern means
        // a translated text needs no second variant without a link.
        heading.replace(anchor, QStringLiteral("\\1"));
    }
    ALines << heading;
    ALines << vx::formatMessage(tx("IDS_227", "<p><strong>Primary keyword:</strong> %s</p>"),
                                {EscapeHTML(page.PrimaryKeyword)});
    ALines << vx::formatMessage(tx("IDS_214", "<p><strong>Total Rating: %d %%</strong></p>"), {QString::number(page.Rating)});
    ALines << QStringLiteral("</td>");
}

// Writes one half of the comparison as a table of its own. A page without a check tree gets the
// column headings and no rows, so the other half keeps its place.
void compareValueCell(QStringList &ALines, const TSeoAnalysedPage &APage, bool AHideDescription)
{
    ALines << QStringLiteral("<td width=\"50%\">") << QStringLiteral("<table class=\"datatbl\" cellpadding=\"8\">")
           << QStringLiteral("<thead><tr>")
           << fmt("<td class=\"title-cell\" width=\"40%%\">%s</td>", {tx("IDS_225", "SEO Element")})
           << fmt("<td class=\"title-cell\">%s</td>", {tx("IDS_36", "Value")})
           << fmt("<td class=\"title-cell\" width=\"60%%\">%s</td>", {tx("IDS_106", "Recommendation")})
           << QStringLiteral("</tr></thead><tbody>");
    forEachFactor(APage, [&](int, TsviValueItem *factor, bool newCategory) {
        if (newCategory)
            ALines << fmt("<tr><td colspan=\"3\"><strong>%s</strong></td></tr>", {categoryCaption(factor)});
        ALines << QStringLiteral("<tr>");
        ALines << (AHideDescription ? fmt("<td><strong>%s</strong></td>", {EscapeHTML(factor->Title)})
                                    : fmt("<td><strong>%s</strong><br />%s</td>",
                                          {EscapeHTML(factor->Title), EscapeHTML(factor->Description)}));
        ALines << fmt("<td><strong>%d&nbsp;%%</strong></td>", {QString::number(factor->Value())});
        ALines << fmt("<td>%s</td>", {EscapeHTML(factor->Recommendation)});
        ALines << QStringLiteral("</tr>");
    });
    ALines << QStringLiteral("</tbody></table>") << QStringLiteral("</td>");
}

} // namespace

// The outer table has two rows of two cells: the headings, then the factor tables. The first page
// is written first in both rows, which keeps each heading above its own factors.
QString BuildCompareTable(const TSeoAnalysedPage &AFirst, const TSeoAnalysedPage &ASecond, bool AHideDescription)
{
    return guarded([&] {
        QStringList lines;
        lines << fmt("<h1>%s</h1>", {tx("IDS_256", "Compare Documents")});
        lines << QStringLiteral("<table cellspacing=\"10\"><tr>");
        compareHeaderCell(lines, AFirst);
        compareHeaderCell(lines, ASecond);
        lines << QStringLiteral("</tr><tr>");
        compareValueCell(lines, AFirst, AHideDescription);
        compareValueCell(lines, ASecond, AHideDescription);
        lines << QStringLiteral("</tr></table>");
        return lines.join(kNewLine);
    });
}

QString GenerateCompareReport(const QString &AReportFolder, const TSeoAnalysedPage &AFirst,
                              const TSeoAnalysedPage &ASecond, bool AHideDescription)
{
    PrepareReportFiles(AReportFolder, CurrentReportTemplate());
    // The file name is fixed, so comparisons written to one folder share the same path, unlike the
    // site reports with their history.
    const QString file = QDir(AReportFolder).filePath(SeoCompareReportFile);
    // The analyzer's reports share one title.
    GenerateFramedReport(QStringLiteral("DEFAULT_REPORT"), file, siteReportTitle(), "REPORTCONTENT",
                         [&] { return BuildCompareTable(AFirst, ASecond, AHideDescription); });
    return file;
}

// ---- Top-10 comparison -----------------------------------------------------

QString BuildTop10CompareTable(const TSeoTop10Grid &AGrid, const QStringList &AUserURLs, TDateTime ANow)
{
    return guarded([&] {
        QStringList lines;
        lines << fmt("<h1>%s</h1>", {tx("IDS_Top10Compare", "Top 10 Compare")})
              << fmt("<h2>%s</h2>", {tx("IDS_Summary", "Summary")}) << QStringLiteral("<table class=\"summary\">");
        const QString row = QStringLiteral("<tr><td class=\"spalteName\">%s:</td><td>%s</td></tr>");
        lines << vx::formatMessage(row, {tx("IDS_ReportCreated", "Report Created"), EscapeHTML(ReportDateTimeText(ANow))});
        QString userURLs;
        // ReportLink() already returns markup, so the joined links go into the row as they are;
        // escaping them here would show the tags as text.
        for (const QString &url : AUserURLs)
            userURLs += ReportLink(url, url) + QStringLiteral("<br />");
        lines << vx::formatMessage(row, {tx("IDS_UserURLs", "User URLs"), userURLs});
        lines << QStringLiteral("</table>")
              << fmt("<h2>%s</h2>", {tx("IDS_Top10CompareResults", "Top 10 Compare Query Results")})
              << QStringLiteral("<div id=\"report_content\">") << QStringLiteral("<table class=\"datatbl\">")
              << QStringLiteral("<thead><tr>");
        // Whole percent for equal columns: 3 captions give 33 each, 11 give 9. The test for an
        // empty list avoids a division by zero.
        const int width = AGrid.Captions.isEmpty() ? 100 : 100 / int(AGrid.Captions.size());
        for (const QString &caption : AGrid.Captions)
            lines << fmt("<td class=\"title-cell\" width=\"%d%%\" align=\"left\">%s</td>",
                         {QString::number(width), EscapeHTML(caption)});
        lines << QStringLiteral("</tr></thead><tbody>");
        for (int r = 0; r < AGrid.Rows.size(); ++r) {
            lines << (r % 2 == 0 ? QStringLiteral("<tr class=\"odd\">") : QStringLiteral("<tr>"));
            // The cells are the grid's own texts: markup characters are
            // neutralised, an ampersand stays as the grid shows it.
            for (int c = 0; c < AGrid.Captions.size(); ++c) {
                // The captions decide how many cells a row has. A row shorter than the captions is
                // filled up with empty cells, and cells beyond the last caption are not printed.
                QString cell = AGrid.Rows.at(r).value(c);
                // The replacements insert ampersands themselves. Should ampersands ever be escaped
                // too, that step would have to come first, or "&lt;" would turn into "&amp;lt;".
                cell.replace(QLatin1Char('<'), QLatin1String("&lt;"))
                    .replace(QLatin1Char('>'), QLatin1String("&gt;"))
                    .replace(QLatin1Char('"'), QLatin1String("&quot;"));
                lines << fmt("<td align=\"left\">%s</td>", {cell});
            }
            lines << QStringLiteral("</tr>");
        }
        lines << QStringLiteral("</tbody></table>") << QStringLiteral("</div>");
        return lines.join(kNewLine);
    });
}

QString GeneratePageTop10Compare(const TZTProject *AProject, const TSeoTop10Grid &AGrid, TDateTime ANow)
{
    const QString folder = ReportFolder(AProject);
    PrepareReportFiles(folder, CurrentReportTemplate());
    const QString file = QDir(folder).filePath(SeoTop10ReportFile);
    // Taken before the report is generated and passed as a plain list, so the table builder does
    // not need the project; without a project the list is empty.
    const QStringList userURLs = AProject ? AProject->UserURLs()->List() : QStringList();
    GenerateFramedReport(QStringLiteral("RANKING_REPORT"), file, tx("IDS_Top10Compare", "Top 10 Compare"),
                         "RANKINGCONTENT", [&] { return BuildTop10CompareTable(AGrid, userURLs, ANow); });
    return file;
}
