/*
 * Checks the HTML that the report builders return for the analysis, errors, ranking and submission
 * bodies, and the tags through which templates ask for them. Each test changes the fixture's
 * project or sets a TReportSources hook, builds a body as a string and looks for exact fragments,
 * or compares the whole text with a golden file. Two helpers check the structure of analysis
 * bodies: links against anchors, and the nesting of lists. The hooks refer to locals of the tests,
 * so a body has to be built while those are in scope. The text from outside is also sent through
 * TReporter, since tags are replaced there.
 */
#include "ReportFixture.h"

#include "analysis/ztReportBodies.h"
#include "core/rprtr.h"
#include "core/ztClasses.h"
#include "core/ztProjectLock.h"

#include <QRegularExpression>
#include <QSet>

using vx::test::ReportFixture;

namespace {

// Every "#x" the text links to has an anchor "x", and every anchor is
// named once.
void expectAnchorsMatch(const QString &html)
{
    // All anchors are collected before any link is checked, because the contents list links
    // forward to anchors further down. A text without links passes.
    QSet<QString> names;
    const QRegularExpression name(QStringLiteral("<a name=\"([^\"]+)\">"));
    for (auto it = name.globalMatch(html); it.hasNext();) {
        const QString n = it.next().captured(1);
        EXPECT_FALSE(names.contains(n)) << "anchor twice: " << n.toStdString();
        names.insert(n);
    }
    const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        EXPECT_TRUE(names.contains(target)) << "no anchor for #" << target.toStdString();
    }
}

// Opening and closing list tags balance, in order.
void expectListsBalanced(const QString &html)
{
    // Both kinds of list share one counter. The check inside the loop is needed as well as the
    // final one: "</ul><ul>" ends at 0 but drops to -1 on the way.
    int depth = 0;
    const QRegularExpression tag(QStringLiteral("</?(ul|ol)>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        depth += it.next().captured(0).startsWith(QLatin1String("</")) ? -1 : 1;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
}

} // namespace

// ---- Analysis body ---------------------------------------------------------------------

TEST_F(ReportFixture, AnalysisBodyWithEverythingOn)
{
    // Every part of an element's text: the wiki links, the broken links of
    // the link check, values on each side of the limits, an element not yet
    // analysed and the comparison with the competitors.
    const QString savedWiki = g_WikiURL;
    // The fixture does not restore these two globals, so the test does it in its last lines.
    // Checks written directly in this body should stay EXPECT, since a failing ASSERT would return
    // before the restore.
    const int savedLanguage = g_Language;
    g_WikiURL = QStringLiteral("https://wiki.example/en/");
    g_Language = 1;
    project->IncludeCompetitorsDetails = true;
    TSiteAnalysisItem *a = project->AnalysisItem();
    TsviValueItem *indexed = a->FindItem(257);
    indexed->SetValue(30);
    indexed->Recommendation = QStringLiteral("Submit a sitemap & wait.");
    indexed->RecCase = 1; // the wiki has no page "257a"
    // Found by ID; the fixture titles it Site Age and disables it, so the golden text shows these
    // lines in a greyed element.
    TsviValueItem *links = a->FindItem(258);
    links->SetValue(60);
    links->OptimizationStatus = osNotoptimized;
    links->RecCase = 2;
    links->Recommendation = QStringLiteral("Repair or remove the broken links.");
    // One address per line, separated by \r\n. The second contains &, < and >, which mean
    // something in HTML.
    links->ExtraData = QStringLiteral("https://www.example.com/gone.html\r\nhttps://www.example.com/?a=1&b=<2>\r\n");
    TsviValueItem *length = a->FindItem(1793);
    length->SetValue(90);
    length->Recommendation = QStringLiteral("No changes required.");
    // Two competitor results for the same element, one on each side of the project's own rating
    // text; the second has markup characters in its data.
    for (const auto &[value, data] : {std::pair{80, "58 characters"}, std::pair{40, "12 <b>characters</b>"}}) {
        TsviValueItem *c = length->Top10Items()->Add();
        c->SetValue(value);
        c->Data = QString::fromLatin1(data);
    }
    a->FindItem(1794)->Ready = false;
    // 75 and 74 are neighbours, so a limit between them that shifts by one shows up in the golden
    // text.
    a->FindItem(2049)->SetValue(75);
    a->FindItem(2050)->SetValue(74);
    a->FindItem(2050)->OptimizationStatus = osNotoptimized;
    a->FindItem(2050)->RecCase = 1;
    a->FindItem(2050)->Recommendation = QStringLiteral("Cache for a week.");

    // The picture is never created: the builder only turns its path into an image address.
    const QString chart = env.path(QStringLiteral("Reports/analysis_1.png"));
    const QString body = BuildAnalysisTable2(project.get(), chart);
    // Only the golden comparison uses the portable form; the checks below need the real path.
    vx::test::expectGolden(QStringLiteral("analysis_body.html"), portable(body));
    expectAnchorsMatch(body);
    expectListsBalanced(body);
    // The picture by its full local path, without the stray comma.
    EXPECT_TRUE(body.contains(QStringLiteral("<img src=\"") + QUrl::fromLocalFile(chart).toString(QUrl::FullyEncoded)
                              + QStringLiteral("\" width=\"700\" height=\"350\" alt=\"Rating History Chart\" />")));
    EXPECT_TRUE(body.endsWith(QStringLiteral("</div>\r\n")));
    g_WikiURL = savedWiki;
    g_Language = savedLanguage;
}

TEST_F(ReportFixture, AnalysisBodySwitches)
{
    struct Case
    {
        const char *name;
        bool pending, toc, chart, competitors;
    };
    // The first case has a pending analysis with all parts on; each of the others switches off
    // exactly one part, so a failure points to a single switch.
    const Case cases[] = {
        {"pending run", true, true, true, true},
        {"no table of contents", false, false, true, true},
        {"no chart", false, true, false, true},
        {"no competitors", false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All four settings are assigned in each round, because the cases share one project and
        // would otherwise inherit from the case before.
        project->AnalysisItem()->Status = c.pending ? visPending : visCompleted;
        project->IncludeTOC = c.toc;
        project->IncludeHistoryChart = c.chart;
        project->IncludeCompetitorsSummary = c.competitors;
        const QString body = BuildAnalysisTable2(project.get(), QStringLiteral("/r/analysis_1.png"));
        const QStringList lines = body.split(QStringLiteral("\r\n"));
        // The note comes directly under the heading.
        EXPECT_EQ(lines.value(1).startsWith(QStringLiteral("<p>Note: The last analysis")), c.pending);
        EXPECT_EQ(body.contains(QStringLiteral("name=\"TOC\"")), c.toc);
        // The ordered list belongs to the contents alone, so it has to vanish together with the
        // contents anchor.
        EXPECT_EQ(body.contains(QStringLiteral("<ol>")), c.toc);
        EXPECT_EQ(body.contains(QStringLiteral("<h2>Rating History</h2>")), c.chart);
        // Checked apart from the heading, so that a chart switched off leaves no picture behind
        // either.
        EXPECT_EQ(body.contains(QStringLiteral("analysis_1.png")), c.chart);
        EXPECT_EQ(body.contains(QStringLiteral("Top10Competitors")), c.competitors);
        expectAnchorsMatch(body);
        expectListsBalanced(body);
    }
}

TEST_F(ReportFixture, CompetitorsNumberedOverTheShownOnes)
{
    // The second competitor is filtered out: numbers run 1, 2; the anchors and
    // pictures keep the competitors' own indexes; parity follows the index.
    TReportSources::IsFilteredTop10 = [](const TTop10Item *page) { return page->Title == QLatin1String("Competitor 2"); };
    // The empty string stands for the chart path, which plays no part in this test.
    const QString body = BuildAnalysisTable2(project.get(), QString());
    const QString folder = GetProjectFolder(project.get());
    // Both expected rows are odd: index 1 is shown as number 1 and index 3 as number 2. If parity
    // followed the shown number, the second row would be plain.
    const QString row1 = QStringLiteral("<tr class=\"odd\"><td class=\"topzahlen\">1</td><td align=\"left\" valign=\"middle\"><a name=\"C1\"></a>");
    const QString row3 = QStringLiteral("<tr class=\"odd\"><td class=\"topzahlen\">2</td><td align=\"left\" valign=\"middle\"><a name=\"C3\"></a>");
    EXPECT_EQ(body.count(row1), 1);
    EXPECT_EQ(body.count(row3), 1);
    EXPECT_FALSE(body.contains(QStringLiteral("Competitor 2")));
    // The picture's file name uses index 3, not the shown number 2.
    EXPECT_TRUE(body.contains(QUrl::fromLocalFile(folder + QStringLiteral("Analysis/top_3.jpg")).toString(QUrl::FullyEncoded)));
    EXPECT_EQ(body.count(QStringLiteral("href=\"#Top10Competitors\"")), 1);

    // Only the own page, or every competitor filtered: no entry, no table.
    TReportSources::IsFilteredTop10 = [](const TTop10Item *) { return true; };
    EXPECT_FALSE(BuildAnalysisTable2(project.get(), QString()).contains(QStringLiteral("Top10Competitors")));
    // The filter is removed, so the last checks depend only on there being no competitors.
    TReportSources::IsFilteredTop10 = nullptr;
    // Deleting at index 1 moves the next competitor into its place; the loop ends when only the
    // own page at index 0 is left.
    while (project->Top10Items()->Count() > 1)
        project->Top10Items()->Delete(1);
    const QString own = BuildAnalysisTable2(project.get(), QString());
    EXPECT_FALSE(own.contains(QStringLiteral("Top10Competitors")));
    EXPECT_FALSE(own.contains(QStringLiteral("top10table")));
}

TEST_F(ReportFixture, CategoriesNestInTheirGroupAndAnchorsMatch)
{
    const QString body = BuildAnalysisTable2(project.get(), QString());
    // Takes the text after the first <ol> up to the first </ol>, which is the contents list
    // without its own tags.
    const QString toc = body.section(QStringLiteral("<ol>"), 1).section(QStringLiteral("</ol>"), 0, 0);
    // The home-page group: its entry, category 1 with its two elements,
    // category 2 with its one; both category lists and the group's list
    // close before the page-speed group, which has no category entry.
    const QString expected = QStringLiteral(
        "<li><a href=\"#item1792\">Home Page</a></li>\r\n<ul>\r\n"
        "<li><a href=\"#group1\">Title Tag</a></li>\r\n<ul>\r\n"
        "<li><a href=\"#item1793\">Title Length</a></li>\r\n<li><a href=\"#item1794\">Title Keywords</a></li>\r\n"
        "</ul>\r\n<li><a href=\"#group2\">Domain/URL</a></li>\r\n<ul>\r\n"
        "<li><a href=\"#item1795\">Domain Keywords</a></li>\r\n</ul>\r\n</ul>\r\n"
        "<li><a href=\"#item2048\">Page Speed</a></li>\r\n<ul>\r\n"
        "<li><a href=\"#item2049\">Compression</a></li>\r\n<li><a href=\"#item2050\">Caching</a></li>\r\n</ul>\r\n");
    EXPECT_TRUE(toc.contains(expected)) << toc.toStdString();
    // One heading for each of the two home-page categories. Elements of the other groups have
    // category 0 and get none.
    EXPECT_EQ(body.count(QStringLiteral("<h3>")), 2);
    EXPECT_TRUE(body.contains(QStringLiteral("<a name=\"group1\"></a><h3>Title Tag</h3>")));
    // The disabled element: grey in the body, listed normally in the contents.
    EXPECT_TRUE(body.contains(QStringLiteral("<div style=\"color: #888;\">\r\n<a name=\"item258\"></a><h4>Site Age</h4>")));
    EXPECT_TRUE(toc.contains(QStringLiteral("<li><a href=\"#item258\">Site Age</a></li>")));
    // Left out: an element not in the report and a group not in it.
    EXPECT_FALSE(body.contains(QStringLiteral("Left Out")));
    EXPECT_FALSE(body.contains(QStringLiteral("Hidden Group")));
    expectAnchorsMatch(body);
}

TEST_F(ReportFixture, FilteredElementsLeaveBodyAndContents)
{
    // Element 1795 is the only one in category 2, so filtering it must also remove that category's
    // heading, anchor and contents entry.
    TReportSources::IsFiltered = [](const TsviValueItem *item) { return item->ID == 1795; };
    const QString body = BuildAnalysisTable2(project.get(), QString());
    EXPECT_FALSE(body.contains(QStringLiteral("Domain Keywords")));
    EXPECT_FALSE(body.contains(QStringLiteral("group2")));
    expectAnchorsMatch(body);
    expectListsBalanced(body);
}

TEST_F(ReportFixture, SummaryKeywordsEndWithTheSeparator)
{
    // The keywords are stored one per line; each is written with ", " after it, the last one too.
    const QString body = BuildErrorsTable(project.get());
    EXPECT_TRUE(body.contains(QStringLiteral("<tr><td class=\"spalteName\">Alternative Keywords:</td><td>red shoes, blue shoes, </td></tr>")));
}

// ---- Errors body ------------------------------------------------------------------------

TEST_F(ReportFixture, ErrorsBodyListsProblemsWithTheirDocument)
{
    // The project has three problems, and the expected rows below stand in the order of the tree:
    // Indexed Pages, a.html, red shoes.
    const QString body = BuildErrorsTable(project.get());
    vx::test::expectGolden(QStringLiteral("errors_body.html"), portable(body));
    // A page of a check below 1536 names itself; a sub-item from 1536 on,
    // the project's address. Rows alternate from the first, plain.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<tr>\r\n<td>Indexed Pages result</td>\r\n<td>Indexed Pages</td>\r\n"
        "<td><a href=\"https://www.example.com/\" target=\"_blank\">https://www.example.com/</a></td>\r\n"
        "<td>Very Important</td>\r\n</tr>")));
    // The second row, hence the odd class. The check column names the parent, HTML Validation,
    // while the document is the sub-item's own title. Importance 0 reads "Less Important", where
    // the row above has 2 and "Very Important".
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<tr class=\"odd\">\r\n<td>3 errors</td>\r\n<td>HTML Validation</td>\r\n"
        "<td><a href=\"https://www.example.com/a.html\" target=\"_blank\">https://www.example.com/a.html</a></td>\r\n"
        "<td>Less Important</td>")));
    // The sub-item belongs to check 1537, so its title, the keyword "red shoes", is not used as
    // the document.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<tr>\r\n<td>not in the top 50</td>\r\n<td>Positions</td>\r\n"
        "<td><a href=\"https://www.example.com/\" target=\"_blank\">https://www.example.com/</a></td>")));
    // The second page is optimised and so is no problem, though it belongs to the same check as
    // a.html.
    EXPECT_FALSE(body.contains(QStringLiteral("b.html")));
    // HTML Validation and Positions are optimised themselves; only their failing sub-items count,
    // which with Indexed Pages makes 3.
    EXPECT_TRUE(body.contains(QStringLiteral("<td class=\"spalteName\">Problems Found:</td><td>3</td>")));
    // The ranking body has this wrapper and the errors body does not.
    EXPECT_FALSE(body.contains(QStringLiteral("report_content")));
}

// ---- Rank query body ----------------------------------------------------------------------

TEST_F(ReportFixture, RankRowsFollowTheQueryIndexForParity)
{
    // No RankQueries hook has been set at this point; the builder must cope and still write the
    // table frame.
    EXPECT_TRUE(BuildRankingTable2(project.get()).contains(QStringLiteral("<tbody>\r\n</tbody>")))
        << "without a ranking view the table is empty";

    TEngineQueryItems queries;
    // Only the second query fails, which leaves a gap in the indexes of the rows shown.
    const TThreadStatus states[] = {tsCompleted, tsFailed, tsCompleted, tsCompleted};
    for (int i = 0; i < 4; ++i) {
        TEngineQueryItem *q = queries.Add();
        q->Keyword = QStringLiteral("kw%1").arg(i);
        q->Engine = QStringLiteral("Google");
        q->TopPosition = i + 1;
        q->Status = states[i];
        // Each line holds a position and the address found there, joined by "=".
        q->URLs()->SetText(QStringLiteral("3=https://www.example.com/shoes\n7=https://www.example.com/red"));
    }
    // The hook hands out the address of the local list, which the test goes on owning.
    TReportSources::RankQueries = [&queries]() -> const TEngineQueryItems * { return &queries; };
    const QString body = BuildRankingTable2(project.get());
    // Indexes 0 and 2 are odd rows and index 3 is plain. If parity were counted over the shown
    // rows, kw2 would come second and be plain.
    EXPECT_TRUE(body.contains(QStringLiteral("<tr class=\"odd\">\r\n<td width=\"200\">kw0</td>")));
    EXPECT_FALSE(body.contains(QStringLiteral(">kw1<")));
    EXPECT_TRUE(body.contains(QStringLiteral("<tr class=\"odd\">\r\n<td width=\"200\">kw2</td>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<tr>\r\n<td width=\"200\">kw3</td>")));
    // "3=" turns into "3." and a non-breaking space before the link; the results of one query
    // share a cell, with a line break between them.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<td>3.&nbsp;<a href=\"https://www.example.com/shoes\" target=\"_blank\">https://www.example.com/shoes</a>"
        "<br />7.&nbsp;<a href=\"https://www.example.com/red\" target=\"_blank\">https://www.example.com/red</a></td>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<div id=\"report_content\">")));
}

// ---- Submission body -----------------------------------------------------------------------

TEST_F(ReportFixture, SubmissionBodyShowsOnlySubmittedEngines)
{
    TEngineSubmissionItems *records = project->EngineSubmissionItems();
    records->Loaded = true;
    struct Rec
    {
        const char *name;
        TDateTime when;
        TThreadStatus status;
        int code;
    };
    // Five seconds past the hour: the expected text shows 8:00:05 AM although DateTimeFormat has
    // no seconds.
    const TDateTime day = vx::toTDateTime(QDateTime(QDate(2024, 1, 10), QTime(8, 0, 5)));
    // Never has a zero date and Early the date 1.0, which is December 31, 1899. Early is completed
    // with code 200 and still must not appear, so the date decides whether a row is shown, not the
    // status.
    for (const Rec &r : {Rec{"Never", 0, tsPending, 0}, Rec{"Good", day, tsCompleted, 200},
                         Rec{"Bad", day, tsFailed, 500}, Rec{"Early", 1.0, tsCompleted, 200}}) {
        TEngineSubmissionItem *e = records->Add();
        e->Name = QLatin1String(r.name);
        e->CountryName = QStringLiteral("USA");
        e->LastSubmitted = r.when;
        e->Status = r.status;
        e->StatusCode = r.code;
    }
    const QString body = BuildSubmissionTable(project.get());
    EXPECT_FALSE(body.contains(QStringLiteral("Never")));
    EXPECT_FALSE(body.contains(QStringLiteral("Early")));
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<tr>\r\n<td>Yes</td>\r\n<td>Good</td>\r\n<td>USA</td>\r\n<td>1/10/24 8:00:05 AM</td>\r\n<td>200</td>")));
    // A failed submission is still listed, with "No" in the first column.
    EXPECT_TRUE(body.contains(QStringLiteral("<tr class=\"odd\">\r\n<td>No</td>\r\n<td>Bad</td>")));
    // Early is completed too, so a count over all the records would give 2.
    EXPECT_TRUE(body.contains(QStringLiteral("<td class=\"spalteName\">Successful Submissions:</td><td>1</td>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<td class=\"spalteName\">Failed Submissions:</td><td>1</td>")));
}

// ---- Outside text ---------------------------------------------------------------------------

// Whatever came from a page, a result page or the user's project can be
// neither markup, nor a report tag, nor a live link in any body or tag.
TEST_F(ReportFixture, OutsideTextStaysText)
{
    // Three kinds of trouble in one string: markup, a report tag, and an entity that is already
    // escaped and must be escaped once more to show as typed.
    const QString hostile = QStringLiteral("<script>alert(1)</script><#TITLE>&amp;#60;");
    const QString badUrl = QStringLiteral("javascript:alert(1)");
    project->Title = hostile;
    project->DescriptionLong = hostile;
    project->DescriptionShort = hostile;
    project->PrimaryEngines = hostile;
    project->SetPrimaryKeyword(hostile);
    project->Keywords()->SetText(hostile);
    project->URL = badUrl;
    TSiteAnalysisItem *a = project->AnalysisItem();
    for (int g = 0; g < a->Items()->Count(); ++g) {
        TsviValueItem *group = a->Items()->Items(g);
        group->Title = hostile;
        group->Description = hostile;
        for (int e = 0; e < group->SubItems()->Count(); ++e) {
            TsviValueItem *element = group->SubItems()->Items(e);
            element->Title = hostile;
            element->Data = hostile;
            // Marked as problems so that these elements also appear in the errors body.
            element->OptimizationStatus = osNotoptimized;
            for (int s = 0; s < element->SubItems()->Count(); ++s) {
                // The title of a page's sub-item serves as its address, so it gets the script
                // address instead of the markup.
                element->SubItems()->Items(s)->Title = badUrl;
                element->SubItems()->Items(s)->Data = hostile;
            }
        }
    }
    // Starts at 1, because index 0 is the project's own page and not a competitor.
    for (int i = 1; i < project->Top10Items()->Count(); ++i) {
        project->Top10Items()->Items(i)->URL = badUrl;
        project->Top10Items()->Items(i)->Title = hostile;
        project->Top10Items()->Items(i)->Description = hostile;
    }
    TReportSources::CategoryCaption = [&hostile](int) { return hostile; };
    TEngineQueryItems queries;
    TEngineQueryItem *q = queries.Add();
    q->Keyword = hostile;
    q->Engine = hostile;
    q->Status = tsCompleted;
    // The first line has a harmless position with a script address. The second has a report tag
    // where the position belongs, and a real web address with another tag in its query.
    q->URLs()->SetText(QStringLiteral("1=") + badUrl + QStringLiteral("\n<#FOOTER>=https://ok.example/?a=<#TITLE>"));
    TReportSources::RankQueries = [&queries]() -> const TEngineQueryItems * { return &queries; };
    TEngineSubmissionItem *engine = project->EngineSubmissionItems()->Add();
    project->EngineSubmissionItems()->Loaded = true;
    engine->Name = hostile;
    engine->CountryName = hostile;
    // Without a recent date the engine would be left out and its name and country would go
    // untested.
    engine->LastSubmitted = vx::Now();

    const QStringList tags = {QStringLiteral("ANALYZECONTENT"), QStringLiteral("ERRORSCONTENT"),
                              QStringLiteral("RANKINGCONTENT"), QStringLiteral("SUBMISSIONCONTENT")};
    for (const QString &tag : tags) {
        SCOPED_TRACE(tag.toStdString());
        // Through the report engine as the reports run it: a template of the tag alone.
        TReportTagAnswers answers(project.get());
        // TITLE is answered with this word, so a <#TITLE> from outside that got replaced would
        // show up as Hint inside a cell.
        answers.Hint = QStringLiteral("Hint");
        TReporter reporter;
        // The reporter passes each tag's name to the lambda and puts what comes back in r in its
        // place.
        reporter.SetOnTag([&answers](TReporter *, const QByteArray &t, QByteArray &r) { answers.Answer(t, r); });
        const QString out = QString::fromUtf8(reporter.Fill(QByteArray("<#") + tag.toUtf8() + QByteArray(">")));
        EXPECT_FALSE(out.contains(QStringLiteral("<script"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("<#")));
        EXPECT_FALSE(out.contains(QStringLiteral(">Hint<"))) << "a title placeholder was filled";
        EXPECT_FALSE(out.contains(QStringLiteral("href=\"javascript")));
        EXPECT_FALSE(out.contains(QStringLiteral("&amp;#60;")) && !out.contains(QStringLiteral("&amp;amp;#60;")));
        EXPECT_FALSE(out.contains(QStringLiteral("src=\"javascript")));
        // The checks above would also pass on an empty text; these three require the outside text
        // to be present in escaped form.
        EXPECT_TRUE(out.contains(QStringLiteral("&lt;script&gt;")));
        EXPECT_TRUE(out.contains(QStringLiteral("&lt;#TITLE&gt;")));
        // The & of the original &amp; is escaped again, which gives &amp;amp; and displays as the
        // text that was typed.
        EXPECT_TRUE(out.contains(QStringLiteral("&amp;amp;#60;")));
    }
    // A link is made only for a web address, escaped.
    const QString ranking = BuildRankingTable2(project.get());
    // Without a web address the text is still shown after its position, only not as a link.
    EXPECT_TRUE(ranking.contains(QStringLiteral("1.&nbsp;javascript:alert(1)")));
    EXPECT_TRUE(ranking.contains(QStringLiteral("&lt;#FOOTER&gt;.&nbsp;<a href=\"https://ok.example/?a=&lt;#TITLE&gt;\"")));
}

TEST(ReportText, LinksOnlyForWebAddresses)
{
    struct Case
    {
        const char *url;
        bool link;
    };
    const Case cases[] = {
        {"https://www.example.com/a?b=1&c=2", true}, {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},             {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},              {"data:text/html,<b>x</b>", false},
        {" JavaScript:alert(1)", false},            {"https://", false},
        {"example.com", false},                     {"", false},
    };
    for (const Case &c : cases) {
        const QString out = ReportLink(QLatin1String(c.url), QStringLiteral("<x>"));
        EXPECT_EQ(out.startsWith(QStringLiteral("<a href=")), c.link) << c.url;
        // The caption is escaped whether or not a link is made around it.
        EXPECT_TRUE(out.contains(QStringLiteral("&lt;x&gt;"))) << c.url;
    }
    // Inside the attribute a quote becomes &quot; and & becomes &amp;, so the address cannot end
    // the href early.
    EXPECT_EQ(ReportLink(QStringLiteral("https://a.example/?x=\"y\"&z"), QStringLiteral("t")),
              QStringLiteral("<a href=\"https://a.example/?x=&quot;y&quot;&amp;z\" target=\"_blank\">t</a>"));
    // Only the < of each "<#" is replaced. The > stays, and a "<#" at the very end with no closing
    // > is treated in the same way.
    EXPECT_EQ(NeutraliseReportTags(QStringLiteral("a<#B>c<#")), QStringLiteral("a&lt;#B>c&lt;#"));
}

// ---- Tags ---------------------------------------------------------------------------------------

TEST_F(ReportFixture, SharedTagsAnswerWithoutRegardToCase)
{
    TReportTagAnswers answers(project.get());
    answers.Hint = QStringLiteral("Analysis Report");
    // Each call starts with an empty result, so nothing carries over from the tag asked before.
    auto answer = [&answers](const char *tag) {
        QByteArray out;
        answers.Answer(tag, out);
        return QString::fromUtf8(out);
    };
    EXPECT_EQ(answer("TITLE"), QStringLiteral("Analysis Report"));
    EXPECT_EQ(answer("title"), QStringLiteral("Analysis Report"));
    EXPECT_EQ(answer("TemplateCSS"), QStringLiteral("template_blue.css"));
    EXPECT_EQ(answer("LOGO"), QStringLiteral("<img src=\"def_logo.jpg\" />"));
    EXPECT_TRUE(answer("REPORTDESC").contains(QStringLiteral("Vantrix 11")));
    EXPECT_TRUE(answer("FOOTER").contains(QStringLiteral("2024")));
    // Content tags ignore case as well, and this one returns the whole errors body.
    EXPECT_TRUE(answer("errorscontent").startsWith(QStringLiteral("<h1>Errors Report</h1>")));
    // An unknown tag is answered with nothing, so it leaves no trace in a report.
    EXPECT_EQ(answer("UNKNOWN"), QString());
    EXPECT_EQ(answer(" TITLE "), QString()) << "blanks are part of the tag name";
}

TEST_F(ReportFixture, LoadTop10ItemsSkipsPagesThatCannotBeRead)
{
    const QString analysis = GetProjectFolder(project.get()) + QStringLiteral("Analysis/");
    QDir().mkpath(analysis);
    // Only index 2 gets a readable page: index 1 finds a folder under its name and index 3 finds
    // nothing.
    QFile page(analysis + QStringLiteral("top_2.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Second</title><meta name=\"description\" content=\"Two\"></head></html>");
    // Closing writes out the buffered data before LoadTop10Items opens the file.
    page.close();
    QDir().mkpath(analysis + QStringLiteral("top_1.html")); // a folder where a page should be
    LoadTop10Items(project.get());
    // The item that cannot be read comes first, so this also shows that loading goes on to the
    // next one.
    EXPECT_FALSE(project->Top10Items()->Items(1)->Loaded());
    EXPECT_TRUE(project->Top10Items()->Items(2)->Loaded());
    // The title from the page replaces "Competitor 2" from the fixture.
    EXPECT_EQ(project->Top10Items()->Items(2)->Title, QStringLiteral("Second"));
    EXPECT_FALSE(project->Top10Items()->Items(3)->Loaded());
}
