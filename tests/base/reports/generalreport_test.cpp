/*
 * Checks how stored HTML reports of single tools are joined into one general report and printed as
 * PDF. An entry is a pair of kind and number: the kind gives the file prefix, and the body builder
 * takes the report_content division out of each file in the order of the entries. The PDF run
 * writes the same page with a style sheet edited from the font settings, so these edits are tested
 * first on short texts and then on the blue sheet. Font settings and prompt hooks are globals that
 * the tests set before the call under test.
 */
#include "ReportFixture.h"

#include "analysis/ztGeneralReportBuilder.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "platform/Errors.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using vx::test::ReportFixture;

namespace {

// A stored report of another tool, with its content division.
QByteArray storedReport(const QString &content)
{
    // The outer id_content division and the h1 are there in each stored page, but the builder
    // looks for report_content. That one has to come in through the argument, so a caller can also
    // make a report without it.
    return QStringLiteral("<html><head><title>x</title></head><body><div id=\"id_content\"><h1>Own heading</h1>"
                          "%1</div></body></html>")
        .arg(content)
        .toUtf8();
}

// Returns what the program wrote to standard output, read as UTF-8. A program that does not start
// or needs more than 60 seconds gives an empty string. The exit code is not looked at, so a failed
// tool shows up as missing text in the caller's checks.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(GeneralReportKinds, TwelveKindsWithTheirPrefixes)
{
    // The position is the kind number less one: "seo_" at index 3 is kind 4, the kind used in the
    // entries below. The loop runs to kGeneralReportKinds, so a new kind needs its prefix here as
    // well, or the loop reads past the end of the array.
    const char *prefixes[] = {"analysis_", "ranking_", "submission_", "seo_", "linkchecker_", "htmlvalidator_",
                              "loadtime_", "shrinker_", "backlinks_", "sitescanner_", "pagerank_", "duplicates_"};
    for (int k = 1; k <= kGeneralReportKinds; ++k)
        EXPECT_EQ(GeneralReportPrefix(k), QLatin1String(prefixes[k - 1]));
    // Kinds count from 1 to 12; the numbers just outside on both sides give an empty prefix.
    EXPECT_EQ(GeneralReportPrefix(0), QString());
    EXPECT_EQ(GeneralReportPrefix(13), QString());
    EXPECT_EQ(GeneralReportKindName(12), QStringLiteral("Duplicate Content"));
    // The folder comes without a closing slash here and one is put in. A number of 0 or an unknown
    // kind gives an empty path instead of a name such as "seo_0.html".
    EXPECT_EQ(GeneralReportEntryFile(QStringLiteral("/r"), {4, 99}), QStringLiteral("/r/seo_99.html"));
    EXPECT_EQ(GeneralReportEntryFile(QStringLiteral("/r"), {4, 0}), QString());
    EXPECT_EQ(GeneralReportEntryFile(QStringLiteral("/r"), {13, 5}), QString());
}

// One edit: the rule of the selector, then the property in that rule; its
// value up to ";" or "}" becomes the new one.
TEST(PdfStyleEdits, EditTable)
{
    struct Case
    {
        const char *name, *css, *selector, *property, *value, *expected;
    };
    // The old value reaches up to the ";" or "}" itself, so white space before a closing brace
    // goes with it: "8pt }" becomes "9pt}". A selector must not match inside a longer name, as H1
    // in TH1, yet "topzahlen" does match after the dot of ".topzahlen". If selector or property is
    // not found, the text comes back unchanged; in particular, the property of the next rule is
    // not taken instead.
    const Case cases[] = {
        {"value ending at ;", "H1 { FONT-SIZE: 8pt; COLOR: red }", "H1", "FONT-SIZE:", "14pt",
         "H1 { FONT-SIZE: 14pt; COLOR: red }"},
        {"value ending at }", "TABLE TR {\n  COLOR: red;\n  FONT-SIZE: 8pt\n}\nTABLE TR.odd { COLOR: blue }",
         "TABLE TR", "FONT-SIZE:", "9pt", "TABLE TR {\n  COLOR: red;\n  FONT-SIZE: 9pt}\nTABLE TR.odd { COLOR: blue }"},
        {"missing selector", "H2 { FONT-SIZE: 8pt }", "H1", "FONT-SIZE:", "14pt", "H2 { FONT-SIZE: 8pt }"},
        {"missing property", "H1 { COLOR: red }\nH2 { FONT-SIZE: 8pt }", "H1", "FONT-SIZE:", "14pt",
         "H1 { COLOR: red }\nH2 { FONT-SIZE: 8pt }"},
        {"case matters", "h1 { font-size: 8pt }", "H1", "FONT-SIZE:", "14pt", "h1 { font-size: 8pt }"},
        {"a longer selector is another rule", "TABLE TR.odd { FONT-SIZE: 7pt }\nTABLE TR { FONT-SIZE: 8pt }",
         "TABLE TR", "FONT-SIZE:", "9pt", "TABLE TR.odd { FONT-SIZE: 7pt }\nTABLE TR { FONT-SIZE: 9pt}"},
        {"inside another name", "TH1 { FONT-SIZE: 1pt }\nH1 { FONT-SIZE: 8pt; }", "H1", "FONT-SIZE:", "2pt",
         "TH1 { FONT-SIZE: 1pt }\nH1 { FONT-SIZE: 2pt; }"},
        {"class selector", ".topzahlen {\n  FONT-FAMILY: Verdana, Arial;\n}", "topzahlen", "FONT-FAMILY:",
         "\"Arial\"", ".topzahlen {\n  FONT-FAMILY: \"Arial\";\n}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditCSSDeclaration(QString::fromUtf8(c.css), QLatin1String(c.selector), QLatin1String(c.property),
                                     QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(PdfStyleEdits, TheTenSettingsOnTheBlueSheet)
{
    // The settings are globals of the whole process, so the values found here are kept and written
    // back after the last check.
    const int saved[] = {g_PDFH1FontSize, g_PDFH2FontSize, g_PDFH3FontSize, g_PDFH4FontSize, g_PDFCommonFontSize};
    const QString savedFont = g_PDFCommonFontName;
    g_PDFH1FontSize = 21;
    g_PDFH2FontSize = 17;
    g_PDFH3FontSize = 13;
    g_PDFH4FontSize = 11;
    g_PDFCommonFontSize = 10;
    // Quotes, semicolon and brace would each end the value or the rule early. They are dropped
    // together with the space left at the end, so DejaVu Sans remains and is written in one pair
    // of quotes.
    g_PDFCommonFontName = QStringLiteral("DejaVu \"Sans\"; }");
    QFile sheet(ReportResourcePath(QStringLiteral("TEMPLATE_BLUE.CSS")));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QString css = QString::fromUtf8(sheet.readAll());
    const QString out = ApplyPDFStyleEdits(css);
    // Cuts out one rule, from its selector to just before the closing brace. The selector must
    // stand at the start of a line and be followed by " {", so H1 is not found inside a longer
    // selector; it is escaped because the dot of ".topzahlen" is a pattern character. A missing
    // rule gives an empty string, which fails the checks on its content.
    const auto block = [&out](const QString &selector) {
        const qsizetype at = out.indexOf(QRegularExpression(QStringLiteral("(^|\\n)") + QRegularExpression::escape(selector) + QStringLiteral(" \\{")));
        return at < 0 ? QString() : out.mid(at, out.indexOf(QLatin1Char('}'), at) - at);
    };
    EXPECT_TRUE(block(QStringLiteral("H1")).contains(QStringLiteral("FONT-SIZE: 21pt;")));
    EXPECT_TRUE(block(QStringLiteral("H2")).contains(QStringLiteral("FONT-SIZE: 17pt;")));
    EXPECT_TRUE(block(QStringLiteral("H3")).contains(QStringLiteral("FONT-SIZE: 13pt;")));
    EXPECT_TRUE(block(QStringLiteral("H4")).contains(QStringLiteral("FONT-SIZE: 11pt;")));
    for (const QString &s : {QStringLiteral("TABLE TR"), QStringLiteral("A:link"), QStringLiteral(".topzahlen")}) {
        SCOPED_TRACE(s.toStdString());
        // The font name cannot leave its quotes or its declaration.
        EXPECT_TRUE(block(s).contains(QStringLiteral("FONT-FAMILY: \"DejaVu Sans\";")));
        EXPECT_TRUE(block(s).contains(QStringLiteral("FONT-SIZE: 10pt;")));
    }
    // No setting belongs to this rule, so it has to come through the edits unchanged.
    EXPECT_TRUE(out.contains(QStringLiteral("TR.odd TD {\n  BACKGROUND-COLOR: #f3f6fb;\n}")));
    // Equal brace counts show that no edit opened, closed or swallowed a rule, not even with the
    // brace in the font name.
    EXPECT_EQ(out.count(QLatin1Char('{')), css.count(QLatin1Char('{')));
    EXPECT_EQ(out.count(QLatin1Char('}')), css.count(QLatin1Char('}')));
    g_PDFH1FontSize = saved[0];
    g_PDFH2FontSize = saved[1];
    g_PDFH3FontSize = saved[2];
    g_PDFH4FontSize = saved[3];
    g_PDFCommonFontSize = saved[4];
    g_PDFCommonFontName = savedFont;
}

TEST_F(ReportFixture, CombinedBodyTakesEachContentDivision)
{
    const QString folder = ReportFolder(project.get());
    // writeFile takes a path below the home folder, so home and the slash after it are cut off:
    // "/h/r/" with home "/h" gives "r/". The closing slash stays, which is why file names can be
    // appended directly.
    const QString rel = folder.mid(env.home().size() + 1);
    env.writeFile(rel + QStringLiteral("seo_1000.html"),
                  storedReport(QStringLiteral("<div id=\"report_content\"><h2>SEO</h2><table><tr><td>a &amp; b</td></tr></table></div>")));
    env.writeFile(rel + QStringLiteral("ranking_1000.html"), storedReport(QStringLiteral("<p>no division</p>")));
    // One marker is escaped and one is raw. The raw one must be made harmless to the engine, and
    // the escaped one must not turn into a tag by being decoded on the way.
    env.writeFile(rel + QStringLiteral("backlinks_2000.html"),
                  storedReport(QStringLiteral("<div id=\"report_content\"><p>Links &lt;#FOOTER&gt; <#TITLE></p></div>")));
    // Kinds 4, 2, 1 and 9 are SEO, ranking, analysis and back links. No file is written for {1,
    // 3000}, so that entry takes the path for an unreadable report.
    const QList<TGeneralReportEntry> entries{{4, 1000}, {2, 1000}, {1, 3000}, {9, 2000}};
    const QString body = BuildGeneralReportBody(project.get(), folder, entries);
    vx::test::expectGolden(QStringLiteral("general_body.html"), portable(body));

    // The stored report's division with its own headings, under the added heading.
    EXPECT_TRUE(body.contains(QStringLiteral("<h2>SEO Analysis - ") + ReportNumberCaption(1000) + QStringLiteral("</h2>\r\n")
                              + QStringLiteral("<div id=\"report_content\"><h2>SEO</h2>")));
    // Without a division: nothing, not even the heading.
    EXPECT_FALSE(body.contains(QStringLiteral("Ranking Analysis")));
    // A missing file: a paragraph with the reason; the next entry still follows.
    EXPECT_TRUE(body.contains(QStringLiteral("<p>Cannot read &quot;")));
    EXPECT_TRUE(body.contains(QStringLiteral("analysis_3000.html")));
    // The line before proves that the first text is present. If the back links heading were
    // missing, its position would be -1 and the comparison would fail too.
    EXPECT_LT(body.indexOf(QStringLiteral("analysis_3000.html")), body.indexOf(QStringLiteral("Back Links Analysis")));
    // Nothing of a stored report reaches the report engine as a tag.
    EXPECT_FALSE(body.contains(QStringLiteral("<#")));
}

TEST_F(ReportFixture, GeneralReportAndItsPdf)
{
    QStringList opened;
    // Stands in for opening a viewer: it notes the path and reports success.
    vx::DMUserPrompts::OpenDocument = [&opened](const QString &f) {
        opened << f;
        return true;
    };
    QStringList warnings;
    vx::DMUserPrompts::Warning = [&warnings](const QString &t) { warnings << t; };
    const QString folder = ReportFolder(project.get());
    const QString rel = folder.mid(env.home().size() + 1);
    QString rows;
    // 120 rows are more than one A4 page holds, which the page count and the "last page" check
    // below depend on.
    for (int i = 0; i < 120; ++i)
        rows += QStringLiteral("<tr><td>Row %1 of the site scan</td><td>https://www.example.com/page%1.html</td></tr>").arg(i);
    env.writeFile(rel + QStringLiteral("sitescanner_500.html"),
                  storedReport(QStringLiteral("<div id=\"report_content\"><table class=\"datatbl\">%1</table></div>").arg(rows)));

    const QString html = GenerateGeneralReport(project.get(), {{10, 500}});
    // The name carries the minute of the run, so two runs within one minute write to the same
    // file.
    EXPECT_EQ(html, folder + QStringLiteral("general_%1.html").arg(vx::reportMinuteNumber(vx::Now())));
    const QString page = QString::fromUtf8(vx::test::readFile(html));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Report</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Row 119 of the site scan")));
    EXPECT_TRUE(page.contains(QStringLiteral("href=\"template_blue.css\"")));

    const QString pdf = env.path(QStringLiteral("out/Report.pdf"));
    QDir().mkpath(env.path(QStringLiteral("out")));
    ASSERT_TRUE(GenerateGeneralPDF(project.get(), {{10, 500}}, pdf)) << warnings.join('\n').toStdString();
    // The list also covers the HTML run above: that one opened nothing, and the PDF run opened
    // just the PDF.
    EXPECT_EQ(opened, QStringList{pdf});
    // The same minute: the same file, now with the PDF style sheet.
    const QString pdfPage = QString::fromUtf8(vx::test::readFile(html));
    EXPECT_TRUE(pdfPage.contains(QStringLiteral("href=\"template_blue_custom1.css\"")));
    // "template_blue_custom1.css" does not contain "template_blue.css", so this finds only a link
    // to the plain sheet.
    EXPECT_FALSE(pdfPage.contains(QStringLiteral("template_blue.css")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("template_blue_custom1.css")));

    // The checks from here on read the finished PDF with outside tools; what needs no tool is
    // tested before this point.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // Without a match the captured text is empty and converts to 0, so a failed pdfinfo run also
    // fails the check for two pages.
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    EXPECT_GE(pages, 2) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("A4"))) << info.toStdString();
    // Text in the margins: the page number under each page, nothing cut at the edges.
    const QString last = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(pages),
                                                           QStringLiteral("-l"), QString::number(pages), pdf, QStringLiteral("-")});
    // First and last page are the same number, so only the final page is read. With 3 pages the
    // text looked for is "3/3", as both places take the page count.
    EXPECT_TRUE(last.contains(QStringLiteral("%1/%1").arg(pages))) << last.toStdString();
    const QString all = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(all.contains(QStringLiteral("Row 0 of the site scan")));
    EXPECT_TRUE(all.contains(QStringLiteral("Row 119 of the site scan")));
    EXPECT_TRUE(all.contains(QStringLiteral("Site Scanner - ")));
    vx::DMUserPrompts::OpenDocument = nullptr;
    vx::DMUserPrompts::Warning = nullptr;
}
