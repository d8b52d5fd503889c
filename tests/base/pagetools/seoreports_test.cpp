/*
 * Builds the SEO reports from one small made-up project, page and tree of checked factors, then
 * searches the resulting HTML for exact fragments and counts. The fixture points the global
 * folders, default locale and clock at fixed values before each test and puts them back
 * afterwards, so expected texts and file names do not depend on the machine or the hour. Tests
 * change the fixture's page, project or factors first and build afterwards, because the builders
 * get pointers to those shared objects. Later tests write real files in the test environment's
 * folders and read them back, through the history list, the general report and the PDF conversion.
 */
#include "pagetools/ztSeoReports.h"

#include "analysis/ztGeneralReportBuilder.h"
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztUtilsText.h"
#include "pagetools/ztSeoFactors.h"
#include "platform/DateTime.h"
#include "support/TestEnv.h"
#include "web/ThisAndThat.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Texts a hostile page could carry; none may reach a report as markup.
const QString kHostileTitle = QStringLiteral("Shoes</td><script>alert('t')</script>");
const QString kHostileKeyword = QStringLiteral("shoes\"><img src=x onerror=alert(1)>");
const QString kHostileURL = QStringLiteral("http://127.0.0.1/a?q=\"><script>alert('u')</script>");
const QString kHostileData = QStringLiteral("<title>Cheap</title><iframe src=\"http://127.0.0.1/\">");

// Looks for the planted fragments and script links, not for tags in general: a report has a title
// and status pictures of its own, so a bare "<title>" or "<img" would match good output. A new
// planted text with another tag needs its own alternative here, or its leak goes unnoticed.
bool hasLiveMarkup(const QString &AHtml)
{
    static const QRegularExpression live(
        QStringLiteral("<script|<img src=x|<iframe|href=\"javascript:|<title>Cheap"),
        QRegularExpression::CaseInsensitiveOption);
    return live.match(AHtml).hasMatch();
}

// One row of a check tree as SetFactors takes it. Group becomes the item's GroupIndex and the
// remaining fields go to the item's members of the same name; the item's texts are derived from
// ID.
struct FactorSpec
{
    int ID;
    int Group;
    int Value;
    bool Ready;
};

// GoogleTest makes a new fixture object for each test, so changes to page, project and checks do
// not carry over. The globals set in SetUp do outlive the object, which is why TearDown has to
// restore them.
class SeoReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedAppData = AppDataFolder;
        m_savedTemp = TempFolder;
        // Both folders keep their trailing slash because paths are made by plain concatenation, as
        // in AppDataFolder + "Projects" below. Without it the directory would become
        // "AppDataProjects".
        AppDataFolder = env.path(QStringLiteral("AppData/"));
        TempFolder = env.path(QStringLiteral("tmp/"));
        QDir().mkpath(AppDataFolder + QStringLiteral("Projects"));
        QDir().mkpath(TempFolder);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The time of day matters to the file tests: 14:30:15 is a quarter into its minute, so a
        // report number rounded down to the minute differs from the unrounded value.
        vx::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));

        project = std::make_unique<TZTProject>();
        project->SetProjectID(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
        project->Title = QStringLiteral("Example Shop");
        project->URL = QStringLiteral("http://127.0.0.1:8080/");
        project->DescriptionLong = QStringLiteral("Shoes & more");
        // CurrentProject borrows the pointer; the unique_ptr stays the owner. TearDown runs before
        // the fixture's members are destroyed, so the global is cleared while the project still
        // exists.
        CurrentProject = project.get();

        page.Loc = QStringLiteral("http://127.0.0.1:8080/shoes.html");
        page.Title = QStringLiteral("Red shoes");
        page.PrimaryKeyword = QStringLiteral("red shoes");
        page.OptimKeywordsUsed = QStringLiteral("red shoes");
        page.Status = tsCompleted;
        page.Rating = 64;
        page.DocSize = 2048;
        page.ContentType = QStringLiteral("text/html");
        // Seven factors in five groups of 2, 1, 2, 1 and 1, with the members of a group next to
        // each other. The heading counts, the picture count and the striping pattern expected
        // further down are worked out from this list, so adding, moving or unreadying a factor
        // changes them.
        SetFactors(checks, {{0x701, 1, 80, true},
                                  {0x702, 1, 60, true},
                                  {0x710, 2, 30, true},
                                  {0x708, 3, 100, true},
                                  {0x736, 3, 20, true},
                                  {0x720, 4, 90, true},
                                  {0x737, 5, 10, true}});
    }

    void TearDown() override
    {
        CurrentProject = nullptr;
        vx::resetClock();
        QLocale::setDefault(QLocale::system());
        AppDataFolder = m_savedAppData;
        TempFolder = m_savedTemp;
    }

    // A check tree with root 0x700 and the factors in order.
    static void SetFactors(TsviValueItems &ATree, std::initializer_list<FactorSpec> AFactors)
    {
        // Clearing first lets the function run on a tree that is already filled; otherwise a
        // second root would be added beside the old one.
        ATree.Clear();
        TsviValueItem *root = ATree.Add();
        root->ID = SeoRootID;
        for (const FactorSpec &f : AFactors) {
            TsviValueItem *item = root->SubItems()->Add();
            item->ID = f.ID;
            item->GroupIndex = f.Group;
            // Base 16 puts the ID into the texts as hexadecimal digits without a prefix: 0x701
            // gives "Factor 701". Each factor thus has texts of its own, and two trees holding the
            // same ID have the same texts, which the comparison test counts on.
            item->Title = QStringLiteral("Factor %1").arg(f.ID, 0, 16);
            item->Description = QStringLiteral("What factor %1 measures").arg(f.ID, 0, 16);
            item->Recommendation = QStringLiteral("Do better");
            item->Data = QStringLiteral("Result of %1").arg(f.ID, 0, 16);
            item->SetValue(f.Value);
            item->Ready = f.Ready;
        }
    }

    TsviValueItem *Factor(int AID) const { return checks.FindByID(AID); }
    // The result points at the fixture's own page and checks, so a report built from it shows
    // whatever a test has changed up to that moment. It must not be kept longer than the fixture.
    TSeoAnalysedPage Analysed() { return {&page, &checks}; }

    // Every report there is, for one page (the site report lists it, the
    // comparison sets it against itself, the top-10 table shows its texts).
    QList<QPair<QString, QString>> AllReports()
    {
        // The site input and the grid are built anew on each call from the current page, so a test
        // that alters page in a loop gets reports of the altered values.
        TSeoSiteReportInput site{project.get(), {&page}, vx::Now()};
        TSeoTop10Grid grid;
        // The first caption heads the column of row labels and the next one stands for the page;
        // the row below supplies one cell for each caption in the same order.
        grid.Captions << QStringLiteral("Element") << page.Loc;
        grid.Rows << QStringList{QStringLiteral("Title Tag: ") + page.Title, QStringLiteral("80 %")};
        // The labels are more than trace text: LinksOnlyForWebAddresses compares them to leave out
        // two of the reports. Renaming "table of contents" or "top 10" here without changing that
        // test would put link checks on reports that show no such link.
        return {{QStringLiteral("page report"), BuildAnalysisTable(Analysed())},
                {QStringLiteral("table of contents"), BuildAnalysisTOC(Analysed(), QStringLiteral("/r/a.html"))},
                {QStringLiteral("site report"), BuildSiteAnalysisTable(site)},
                {QStringLiteral("comparison"), BuildCompareTable(Analysed(), Analysed(), false)},
                {QStringLiteral("top 10"), BuildTop10CompareTable(grid, {page.Loc}, vx::Now())}};
    }

    vx::test::TestEnv env;
    std::unique_ptr<TZTProject> project;
    TSeoPageData page;
    TsviValueItems checks;

private:
    QString m_savedAppData, m_savedTemp;
};

} // namespace

TEST_F(SeoReports, HostilePageTextsStayTextInEveryReport)
{
    page.Title = kHostileTitle;
    page.PrimaryKeyword = kHostileKeyword;
    page.OptimKeywordsUsed = kHostileKeyword;
    page.Loc = kHostileURL;
    page.ContentType = QStringLiteral("text/html<script>");
    // The same markup goes into the results of two different factors, since a factor's ID decides
    // how its result text is treated, as HighlightingTouchesTextOnly shows for 0x710 and 0x736.
    Factor(0x736)->Data = kHostileData;
    Factor(0x708)->Data = kHostileData;
    project->Title = kHostileTitle;
    project->URL = kHostileURL;
    // The loop proves only that markup is absent, which a report that dropped the texts would also
    // satisfy. The check after it therefore asks for the title in escaped form: angle brackets
    // become entities while the apostrophes in alert('t') stay as they are.
    for (const auto &[name, html] : AllReports()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(hasLiveMarkup(html)) << html.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("<#"))) << html.toStdString();
    }
    // The texts are still there for the reader.
    EXPECT_TRUE(BuildSiteAnalysisTable({project.get(), {&page}, vx::Now()})
                    .contains(QStringLiteral("Shoes&lt;/td&gt;&lt;script&gt;alert('t')&lt;/script&gt;")));
}

// Only web addresses become links: a page cannot plant a script or a local
// file link in a report.
TEST_F(SeoReports, LinksOnlyForWebAddresses)
{
    const struct
    {
        const char *url;
        bool linked;
    } cases[] = {
        {"http://127.0.0.1/a.html", true},    {"HTTPS://127.0.0.1/", true},    {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},        {"data:text/html,<b>x</b>", false}, {"", false},
        {"javascript://127.0.0.1/%0Aalert(1)", false}, {"ftp://127.0.0.1/x", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        page.Loc = QString::fromUtf8(c.url);
        // The project gets the same address as the page, so the one href expected below also fits
        // a link made from the project's address, and the site report cannot hold a link to some
        // other, permitted address.
        project->URL = page.Loc;
        for (const auto &[name, html] : AllReports()) {
            if (name == QLatin1String("table of contents") || name == QLatin1String("top 10"))
                continue; // they show no page address as a link
            SCOPED_TRACE(name.toStdString());
            // The expected link holds the address trimmed and escaped. The closing quote belongs
            // to the pattern, so a longer address that merely starts the same way does not count
            // as a match.
            const bool linked = html.contains(QStringLiteral("<a href=\"") + EscapeHTML(page.Loc.trimmed()) + QLatin1Char('"'));
            EXPECT_EQ(linked, c.linked && !page.Loc.isEmpty()) << html.toStdString();
            EXPECT_FALSE(hasLiveMarkup(html)) << html.toStdString();
        }
    }
}

// Keywords are highlighted in text only: tags, entities and the inserted
// highlights are never searched; page text is escaped first, the analyzer's
// own character references are kept.
TEST_F(SeoReports, HighlightingTouchesTextOnly)
{
    // Line breaks, both "\r\n" and "\n", come out as "<br />". The keyword "br" in the fourth case
    // must therefore match the word in the text and not the tag made from the line break, just as
    // "lt" must not match inside the "&lt;" that escaping has produced.
    const struct
    {
        const char *name;
        int id;
        const char *data;
        QStringList keywords;
        const char *expected;
    } cases[] = {
        {"entity name as keyword", 0x701, "Tom &amp; Jerry &#8211; amp", {QStringLiteral("amp")},
         "Tom &amp; Jerry &#8211; <strong>amp</strong>"},
        {"tag name as keyword", 0x701, "strong coffee\r\nstrong tea", {QStringLiteral("strong"), QStringLiteral("tea")},
         "<strong>strong</strong> coffee<br /><strong>strong</strong> <strong>tea</strong>"},
        {"keyword spelling wins", 0x702, "CHEAP flights, cheap Flights", {QStringLiteral("Cheap"), QStringLiteral("flights")},
         "<strong>Cheap</strong> <strong>flights</strong>, <strong>Cheap</strong> <strong>flights</strong>"},
        {"page text escaped, then highlighted", 0x736, "<b>lt</b> & gt\nbr", {QStringLiteral("lt"), QStringLiteral("gt"), QStringLiteral("br")},
         "&lt;b&gt;<strong>lt</strong>&lt;/b&gt; &amp; <strong>gt</strong><br /><strong>br</strong>"},
        {"markup in the analyzer's text is escaped", 0x710, "a <i>b</i> &nbsp; c", {},
         "a &lt;i&gt;b&lt;/i&gt; &nbsp; c"},
        {"empty keyword matches nothing", 0x701, "text", {QString()}, "text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The ID picks the treatment. For 0x736 the whole text is escaped, so "<b>lt</b> & gt"
        // first becomes "&lt;b&gt;lt&lt;/b&gt; &amp; gt" and then the bare "lt" and "gt" are
        // wrapped. For 0x710 the tags are escaped but "&nbsp;" survives as a reference.
        TsviValueItem *item = Factor(c.id);
        item->Data = QString::fromUtf8(c.data);
        // Matching ignores case and writes the keyword's own spelling, so "CHEAP" turns into
        // "Cheap". An empty keyword has to be passed over, because an empty pattern matches at
        // each position of the text.
        EXPECT_EQ(SeoHighlightedResult(item, c.keywords), QString::fromUtf8(c.expected));
    }
}

// A factor that was not analysed shows its description and importance only;
// an analysed one its picture (by the name the report folder holds), result,
// value and recommendation.
TEST_F(SeoReports, FactorBlockFollowsReadiness)
{
    // The picture follows the value: 10 gives the error picture, 60 the warning and 90 the ok one.
    // Status osExcluded overrides this, so 10 then shows ok.png. The last case has a value of 90
    // but is not ready, which shows that a good value alone brings no picture.
    const struct
    {
        int value;
        bool ready;
        TOptimizationStatus status;
        const char *picture;
    } cases[] = {
        {10, true, osNotoptimized, "error.png"}, {60, true, osNotoptimized, "warning.png"},
        {90, true, osNotoptimized, "ok.png"},    {10, true, osExcluded, "ok.png"},
        {90, false, osUnknown, nullptr},
    };
    for (const auto &c : cases) {
        TsviValueItem *item = Factor(0x701);
        // The cases reuse one tree item, so value, readiness and status are all set each time; a
        // field left out would keep the previous case's setting.
        item->SetValue(c.value);
        item->Ready = c.ready;
        item->OptimizationStatus = c.status;
        const QString block = GetItemAnalysis(item, {});
        SCOPED_TRACE(block.toStdString());
        // Five table rows stand for an analysed factor and two for an unanalysed one. Adding a row
        // to the block means changing these counts.
        EXPECT_EQ(block.count(QStringLiteral("<tr>")), c.ready ? 5 : 2);
        EXPECT_EQ(block.contains(QStringLiteral("Do better")), c.ready);
        if (c.picture)
            EXPECT_TRUE(block.contains(QStringLiteral("<img src=\"%1\">").arg(QLatin1String(c.picture))));
        else
            EXPECT_FALSE(block.contains(QStringLiteral("<img")));
    }
}

TEST_F(SeoReports, PageReportHeadsEachCategoryOnce)
{
    // The analyzer's own tree: its fixed order gives five runs.
    TsviValueItems full;
    InitializeSeoChecks(&full);
    // The total and the count for each caption work together: five headings in all, with each of
    // the five captions found once, leaves no room for a repeated, missing or extra heading.
    const QString fullHtml = BuildAnalysisTable({&page, &full});
    EXPECT_EQ(fullHtml.count(QStringLiteral("<h2>")), 5);
    EXPECT_EQ(fullHtml.count(QStringLiteral("<h3 id=\"seo")), 38);
    for (int group = 1; group <= 5; ++group)
        EXPECT_EQ(fullHtml.count(QStringLiteral("<h2>%1</h2>").arg(EscapeHTML(SeoCategoryCaption(group)))), 1) << group;

    const QString html = BuildAnalysisTable(Analysed());
    EXPECT_EQ(html.count(QStringLiteral("<h2>")), 5);
    for (int group = 1; group <= 5; ++group)
        EXPECT_EQ(html.count(QStringLiteral("<a id=\"group%1\"></a><h2>").arg(group)), 1) << group;
    // The numbers in the "seo" anchors are running positions from zero, not factor IDs, so seven
    // factors end at "seo6". The table of contents links to the same anchors, and the two must go
    // on numbering in step.
    EXPECT_EQ(html.count(QStringLiteral("<h3 id=\"seo")), 7);
    EXPECT_TRUE(html.contains(QStringLiteral("<h3 id=\"seo6\">")));

    const QString toc = BuildAnalysisTOC(Analysed(), QStringLiteral("/r/analysis.html"));
    EXPECT_EQ(toc.count(QStringLiteral("<li><a href=\"#group")), 5);
    // The entries sit in nested lists, one for the groups and others for their factors; equal
    // counts of opening and closing tags show that the last group's list is closed as well.
    EXPECT_EQ(toc.count(QStringLiteral("<ul>")), toc.count(QStringLiteral("</ul>")));
    // No page shown: nothing to report.
    EXPECT_EQ(BuildAnalysisTable({nullptr, &checks}), QString());
    // Qt treats a null QString as equal to an empty one, so the comparison accepts either as the
    // empty result.
    EXPECT_EQ(BuildAnalysisTOC({nullptr, &checks}, QString()), QString());
}

// Rows and entries are striped from different starts: the site report from
// its second row, the table of contents from its first entry, the top-10
// table from its first row.
TEST_F(SeoReports, Striping)
{
    // Turns the opening tags into a string with "o" for an odd row and "-" for a plain one, in
    // document order. The lookahead drops the list entries that link to a group, as they are not
    // part of the striping. A row tag with any other attribute is not matched and would be missing
    // from the string.
    auto oddOrder = [](const QString &AHtml, const QString &AOdd, const QString &APlain) {
        static const QRegularExpression rows(QStringLiteral("<(?:tr|li)(?: class=\"odd\")?>(?!<a href=\"#group)"));
        QString order;
        for (auto it = rows.globalMatch(AHtml); it.hasNext();) {
            const QString m = it.next().captured();
            if (m == AOdd)
                order += QLatin1Char('o');
            else if (m == APlain)
                order += QLatin1Char('-');
        }
        return order;
    };

    TSeoPageData second = page, third = page, fourth = page;
    const QString site = BuildSiteAnalysisTable({project.get(), {&page, &second, &third, &fourth}, vx::Now()});
    // Cutting at the table body leaves out the heading rows, which would otherwise add signs at
    // the front of the pattern.
    const QString body = site.mid(site.indexOf(QStringLiteral("<tbody>")));
    EXPECT_EQ(oddOrder(body, QStringLiteral("<tr class=\"odd\">"), QStringLiteral("<tr>")), QStringLiteral("-o-o"));

    // The stripes run on across groups. With group sizes 2, 1, 2, 1 and 1, a count restarted for
    // each group would give "o-oo-oo" and not the alternating seven signs expected here.
    const QString toc = BuildAnalysisTOC(Analysed(), QString());
    EXPECT_EQ(oddOrder(toc, QStringLiteral("<li class=\"odd\">"), QStringLiteral("<li>")), QStringLiteral("o-o-o-o"));

    TSeoTop10Grid grid;
    grid.Captions << QStringLiteral("Element") << page.Loc;
    for (int r = 0; r < 3; ++r)
        grid.Rows << QStringList{QStringLiteral("row"), QStringLiteral("1 %")};
    const QString top = BuildTop10CompareTable(grid, {}, vx::Now());
    EXPECT_EQ(oddOrder(top.mid(top.indexOf(QStringLiteral("<tbody>"))), QStringLiteral("<tr class=\"odd\">"),
                       QStringLiteral("<tr>")),
              QStringLiteral("o-o"));
}

TEST_F(SeoReports, SiteReportBeforeAnyCrawlListsTheRootPagePending)
{
    // An empty page list stands for a project that has not been crawled. The report then makes up
    // a single row from the project's URL, with a pending status, a zero rating and an empty date.
    const QString html = BuildSiteAnalysisTable({project.get(), {}, vx::Now()});
    const QString body = html.mid(html.indexOf(QStringLiteral("<tbody>")));
    // The pattern leaves the tag open, so it counts rows with and without a class attribute.
    EXPECT_EQ(body.count(QStringLiteral("<tr")), 1) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<td><a href=\"http://127.0.0.1:8080/\" target=\"_blank\">")));
    EXPECT_TRUE(body.contains(QStringLiteral("<td>") + vx::DMText(QStringLiteral("strsPending")) + QStringLiteral("</td>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<td>0&nbsp;%</td>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<td></td>"))); // never modified
    EXPECT_TRUE(html.contains(QStringLiteral("Shoes &amp; more")));
}

TEST_F(SeoReports, SiteReportRowShowsThePage)
{
    // The date is converted to the numeric form that Lastmod holds. The expected cell is made with
    // ReportDateTimeText from the same value, so the test checks that the date arrives in the row,
    // not how it is written.
    page.Lastmod = vx::toTDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    page.Status = tsSkipNOINDEX;
    const QString html = BuildSiteAnalysisTable({project.get(), {&page}, vx::Now()});
    const QString body = html.mid(html.indexOf(QStringLiteral("<tbody>")));
    // Each cell is sought on its own, so the order of the columns is not tested. The size cell
    // comes from the fixture's DocSize: 2048 bytes / 1024 = 2 KB.
    for (const QString &cell : {QStringLiteral("<td>Red shoes</td>"), QStringLiteral("<td>red shoes</td>"),
                                QStringLiteral("<td>text/html</td>"), QStringLiteral("<td align=\"right\">2 KB</td>"),
                                QStringLiteral("<td>64&nbsp;%</td>"),
                                QStringLiteral("<td>") + vx::DMText(QStringLiteral("strsSkipNOINDEX")) + QStringLiteral("</td>"),
                                QStringLiteral("<td>") + ReportDateTimeText(page.Lastmod) + QStringLiteral("</td>")})
        EXPECT_TRUE(body.contains(cell)) << cell.toStdString() << "\n" << body.toStdString();
}

TEST_F(SeoReports, CompareTableHidesDescriptionsOnRequest)
{
    TSeoPageData other = page;
    other.Loc = QStringLiteral("http://127.0.0.1:8080/other.html");
    other.Rating = 12;
    TsviValueItems otherChecks;
    // The second tree has just one factor, with the same ID as one of the first page's but the
    // value 5, so "5&nbsp;%" can come from the second page alone.
    SetFactors(otherChecks, {{0x701, 1, 5, true}});
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        const QString html = BuildCompareTable(Analysed(), {&other, &otherChecks}, hide);
        // the factor's own texts, as the build set them
        const TsviValueItem *factor = Factor(0x701);
        // Each string contains the empty string, so with an empty description the check below
        // would say nothing when shown and fail when hidden. The assertion stops the test before
        // that.
        ASSERT_FALSE(factor->Description.isEmpty());
        EXPECT_EQ(html.contains(EscapeHTML(factor->Description)), !hide);
        // The title is expected twice, once for each page, whether descriptions are hidden or not.
        // Both trees give 0x701 the same description, so a single one left over on either side
        // makes the hidden case fail.
        EXPECT_EQ(html.count(QStringLiteral("<td><strong>%1</strong>").arg(EscapeHTML(factor->Title))), 2);
        EXPECT_TRUE(html.contains(QStringLiteral("<p><strong>Total Rating: 12 %</strong></p>")));
        EXPECT_TRUE(html.contains(QStringLiteral("<td><strong>5&nbsp;%</strong></td>")));
        // the first page's five categories, the second page's one
        EXPECT_EQ(html.count(QStringLiteral("<tr><td colspan=\"3\">")), 6);
    }
}

// The grid's texts: markup characters replaced, an ampersand kept as it is.
TEST_F(SeoReports, Top10CellsNeutraliseMarkupButKeepAmpersands)
{
    TSeoTop10Grid grid;
    // Captions are treated differently from cells: the address in the heading has its ampersand
    // escaped to "&amp;", while "Fish & Chips" in a cell keeps it. Three captions make three
    // columns, hence the width of 33%.
    grid.Captions << QStringLiteral("Element") << QStringLiteral("http://127.0.0.1/?a=1&b=<2>")
                  << QStringLiteral("http://127.0.0.1/x");
    // The last cell already holds an entity. Escaping ampersands in cells would turn "&lt; 5 %"
    // into "&amp;lt; 5 %", and the reader would see the entity's letters instead of the sign.
    grid.Rows << QStringList{QStringLiteral("Title Tag: \"Fish & Chips\" <b>"), QStringLiteral("70 %"),
                             QStringLiteral("&lt; 5 %")};
    // This address goes into an href attribute, so its quote has to become "&quot;"; left as it
    // is, it would end the attribute early.
    const QString html = BuildTop10CompareTable(grid, {QStringLiteral("http://127.0.0.1/u\"s")}, vx::Now());
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"left\">Title Tag: &quot;Fish & Chips&quot; &lt;b&gt;</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"left\">&lt; 5 %</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("width=\"33%\" align=\"left\">http://127.0.0.1/?a=1&amp;b=&lt;2&gt;</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"http://127.0.0.1/u&quot;s\" target=\"_blank\">")));
}

TEST_F(SeoReports, HistoryListsTheSiteReportsByTheirMinute)
{
    const QString folder = ReportFolder(project.get());
    QDir().mkpath(folder);
    // The first two names qualify, whatever their letter case. The others each break one rule: the
    // part after "seo_" must be a whole number above zero with nothing behind it, the prefix must
    // be "seo_" and the ending ".html".
    for (const char *name : {"seo_64000000.html", "SEO_63000000.HTML", "seo_abc.html", "seo_0.html", "seo_-5.html",
                             "seo_12x.html", "ranking_62000000.html", "seo_61000000.htm"})
    {
        // Opening for writing creates the file, and the QFile closes it when it goes out of scope.
        // The files stay empty, so the list can rest on their names alone.
        QFile file(folder + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QList<TReportHistoryEntry> history = SeoReportHistory(project.get());
    // An assertion and not an expectation, because the lines below index the list. They expect the
    // lower number first, although its file was created second.
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].Number, 63000000);
    EXPECT_EQ(history[1].Number, 64000000);
    EXPECT_EQ(history[1].Caption, ReportNumberCaption(64000000));
}

// The written files: the site report under this minute's number, with the
// table the general report takes; the page report beside the status pictures
// it names.
TEST_F(SeoReports, ReportFilesAndTheGeneralReportsSection)
{
    const QString site = GenerateAnalysisReport({project.get(), {&page}, vx::Now()});
    // The clock value counts days, so times 1440 it counts minutes. 14:30:15 lies 870.25 minutes
    // into its day, and rounding down drops the quarter, which gives all moments of one minute the
    // same number.
    const qint64 n = qint64(std::floor(vx::Now() * 1440.0));
    EXPECT_EQ(QFileInfo(site).fileName(), QStringLiteral("seo_%1.html").arg(n));
    const QString siteHtml = QString::fromUtf8(vx::test::readFile(site));
    EXPECT_TRUE(siteHtml.contains(QStringLiteral("<title>SEO Analyzer Report</title>")));
    EXPECT_FALSE(siteHtml.contains(QStringLiteral("<#")));

    // The general report takes its section from the file written above, found by its number in the
    // report folder, so the site report has to be generated first.
    const QString general =
        BuildGeneralReportBody(project.get(), ReportFolder(project.get()), {TGeneralReportEntry{4, n}});
    EXPECT_TRUE(general.contains(QStringLiteral("id=\"STATUS_TABLE\""))) << general.toStdString();
    EXPECT_TRUE(general.contains(QStringLiteral("shoes.html")));

    const QString folder = env.path(QStringLiteral("Analysis/"));
    const QString report = GeneratePageReport(folder, Analysed());
    const QString toc = GeneratePageTOC(folder, Analysed());
    EXPECT_EQ(report, folder + QStringLiteral("analysis.html"));
    EXPECT_EQ(toc, folder + QStringLiteral("analysis_toc.html"));
    const QString html = QString::fromUtf8(vx::test::readFile(report));
    static const QRegularExpression pictures(QStringLiteral("<img src=\"([^\"]+)\">"));
    int seen = 0;
    // The page report names its pictures without a path, so they must lie in the same folder as
    // the report. Counting the matches keeps the loop from passing on a page without pictures:
    // seven ready factors give seven.
    for (auto it = pictures.globalMatch(html); it.hasNext(); ++seen)
        EXPECT_TRUE(QFile::exists(folder + it.next().captured(1)));
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(QString::fromUtf8(vx::test::readFile(toc)).contains(QStringLiteral("href=\"#seo0\"")));

    const QString compare = GenerateCompareReport(env.path(QStringLiteral("r")), Analysed(), Analysed(), true);
    EXPECT_EQ(QFileInfo(compare).fileName(), QStringLiteral("compare_docs.html"));
    TSeoTop10Grid grid{{QStringLiteral("Element")}, {}};
    // The project's own address must be added before the table is generated; the grid has one
    // caption and no rows, so "mine.html" can reach the file only from the project's list.
    project->UserURLs()->Add(QStringLiteral("http://127.0.0.1:8080/mine.html"));
    const QString top = GeneratePageTop10Compare(project.get(), grid, vx::Now());
    EXPECT_EQ(top, ReportFolder(project.get()) + QStringLiteral("top10compare.html"));
    EXPECT_TRUE(QString::fromUtf8(vx::test::readFile(top)).contains(QStringLiteral("mine.html")));
}

// Both reports as PDF (with VX_SHOT_DIR set they are kept there to be looked at).
TEST_F(SeoReports, ReportsRenderToPdf)
{
    vx::DMUserPrompts::OpenDocument = [](const QString &) { return true; };
    // A page analysed by the analyzer's own factors.
    page.CachedFile = QStringLiteral("<html><head><title>Red shoes - cheap</title><title>Red shoes &amp; boots</title>"
                                     "</head><body><h1>Red shoes</h1><p>Red shoes for every day.</p></body></html>");
    // These fields have to agree with the cached HTML above: the same two titles, one on each
    // line, with "&amp;" already decoded to "&".
    page.DuplicatedTitle = QStringLiteral("Red shoes - cheap\r\nRed shoes & boots");
    page.H1s << QStringLiteral("Red shoes");
    page.Body = QStringLiteral("Red shoes for every day.");
    // The factors must be in the tree before AnalyseSeoPage, which fills in their results. These
    // take the place of the made-up values from SetUp.
    InitializeSeoChecks(&checks);
    AnalyseSeoPage(&checks, page);
    // A large screenshot of the site: the report shows it small.
    QImage shot(1600, 1200, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before saving. The file name is
    // derived from the project's URL, and the picture must be in the temp folder before the site
    // report is generated.
    shot.fill(QColor(40, 90, 160));
    ASSERT_TRUE(shot.save(TempFolder + URLToJPGFileName(project->URL), "JPG"));
    TSeoPageData second = page;
    second.Loc = QStringLiteral("http://127.0.0.1:8080/boots.html");
    second.Status = tsFailed;
    second.Rating = 0;
    const QString site = GenerateAnalysisReport({project.get(), {&page, &second}, vx::Now()});
    const QString report = GeneratePageReport(env.path(QStringLiteral("Analysis/")), Analysed());
    for (const auto &[html, name] : {std::pair{site, QStringLiteral("seo_site.pdf")}, {report, QStringLiteral("seo_page.pdf")}}) {
        const QString pdf = env.path(name);
        ASSERT_TRUE(HTML2PDF(html, pdf));
        EXPECT_TRUE(vx::test::readFile(pdf).startsWith("%PDF"));
        const QString keep = qEnvironmentVariable("VX_SHOT_DIR");
        if (!keep.isEmpty()) {
            // QFile::copy does not overwrite an existing file, so a PDF kept from an earlier run
            // is removed first. With the variable unset or empty, nothing is copied.
            QFile::remove(keep + QLatin1Char('/') + name);
            QFile::copy(pdf, keep + QLatin1Char('/') + name);
        }
    }
    vx::DMUserPrompts::OpenDocument = nullptr;
}

// Two site reports of one minute share a file: the later one replaces it.
TEST_F(SeoReports, SiteReportOfTheSameMinuteReplacesTheEarlier)
{
    const QString first = GenerateAnalysisReport({project.get(), {&page}, vx::Now()});
    page.Title = QStringLiteral("Blue shoes");
    // The clock moves on by 44 seconds but stays within the minute: 14:30:15 and 14:30:59 both
    // round down to minute 870, so both reports get the same file name.
    vx::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 59)));
    const QString second = GenerateAnalysisReport({project.get(), {&page}, vx::Now()});
    EXPECT_EQ(first, second);
    // The single entry shows that no second file appeared beside the first. The new title being
    // present and the old one gone then shows that the content was replaced and not appended to.
    EXPECT_EQ(SeoReportHistory(project.get()).size(), 1);
    const QString html = QString::fromUtf8(vx::test::readFile(second));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Blue shoes</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<td>Red shoes</td>")));
}
