/*
 * Checks the helpers behind the program's reports: the bundled style sheets and pictures, the
 * strings a report takes from its template, the files copied beside it, its conversion to PDF, the
 * checks on typed URLs and the submission records built from engine tables. File tests work in
 * temporary folders and compare what was written there. Several tests swap process-wide state,
 * namely the prompt hooks, the clock, g_Language, ReportTemplates and CurrentProject, and must put
 * it back so that later tests start as before. The engine tests fill in-memory tables, link the
 * accepted languages and countries to the engine table, and pass raw pointers to
 * LoadEnginesToSubmission.
 */
#include "core/ztDataModuleReports.h"

#include <type_traits>

// Scale and orientation are named: the order "scale, landscape" cannot compile.
static_assert(!std::is_invocable_v<decltype(&::HTML2PDF), QString, QString, double, bool>);
// Separate bool and float arguments are refused as well, so callers have to fill in one options
// value by name, as the PDF test does with {.Landscape = true, .Scale = 0.58f}. Taking the address
// in decltype also requires HTML2PDF to stay a single function; an overload would break both
// asserts.
static_assert(!std::is_invocable_v<decltype(&::HTML2PDF), QString, QString, bool, float>);

#include "core/ClientDataSet.h"
#include "core/ztGlobals.h"
#include "core/ztTemplates.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Replaces what the file held before, since WriteOnly truncates. A failed ASSERT leaves just this
// helper: the calling test is marked as failed but goes on.
void writeText(const QString &fileName, const QByteArray &text)
{
    // QFile does not create folders, and callers pass nested paths inside an empty temporary
    // folder.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << fileName.toStdString();
    f.write(text);
}

// Installs recording prompts for one test and removes them afterwards.
class Prompts
{
public:
    // Each question gets the same answer for as long as the object lives.
    explicit Prompts(bool answer)
    {
        // The hooks capture this, so the object has to stay where it was built and outlive each
        // call that may prompt.
        vx::DMUserPrompts::Confirm = [this, answer](const QString &text) {
            questions << text;
            return answer;
        };
        vx::DMUserPrompts::Warning = [this](const QString &text) { warnings << text; };
        // Returning true reports a successful open, so no viewer starts during a test run.
        vx::DMUserPrompts::OpenDocument = [this](const QString &file) {
            opened << file;
            return true;
        };
    }
    ~Prompts()
    {
        // The hooks go back to null, not to earlier values. Two Prompts must therefore not
        // overlap: the first one destroyed would end the recording of the other.
        vx::DMUserPrompts::Confirm = nullptr;
        vx::DMUserPrompts::Warning = nullptr;
        vx::DMUserPrompts::OpenDocument = nullptr;
    }
    QStringList questions, warnings, opened;
};

// ---- Report resources ----------------------------------------------------------

TEST(ReportResources, EveryResourceIsInTheProgram)
{
    QStringList names = ReportResourceNames;
    names << DefaultLogoResource;
    // Counts the program's own list, without the logo that was added to the copy. Adding a
    // resource means changing this number too.
    ASSERT_EQ(ReportResourceNames.size(), 10);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray data = vx::test::readFile(ReportResourcePath(name));
        ASSERT_FALSE(data.isEmpty());
        // What is not a sheet has to decode as a picture; QImage::fromData gives a null image for
        // data it cannot read.
        if (!name.endsWith(QLatin1String(".CSS"))) {
            EXPECT_FALSE(QImage::fromData(data).isNull());
        }
    }
    // The name is in lower case here and in upper case in a later test, so ReportResourcePath has
    // to find a resource in either spelling.
    const QImage ok = QImage::fromData(vx::test::readFile(ReportResourcePath(QStringLiteral("ok.png"))));
    EXPECT_EQ(ok.size(), QSize(16, 16));
}

// The general report rewrites font sizes and families of its copy of a sheet:
// it finds the selector text, then the property after it, matching case. Each
// must land in the selector's own block, or another rule is changed.
TEST(ReportResources, StyleSheetsCarryTheDeclarationsTheGeneralReportEdits)
{
    // The selector texts are what gets searched for, so topzahlen stands without its dot. A
    // selector with two properties has two rows, because each property is looked up from the
    // selector on.
    const QList<QPair<QString, QString>> edits{
        {"H1", "FONT-SIZE:"},       {"H2", "FONT-SIZE:"},     {"H3", "FONT-SIZE:"},
        {"H4", "FONT-SIZE:"},       {"TABLE TR", "FONT-FAMILY:"}, {"TABLE TR", "FONT-SIZE:"},
        {"A:link", "FONT-FAMILY:"}, {"A:link", "FONT-SIZE:"}, {"topzahlen", "FONT-FAMILY:"},
        {"topzahlen", "FONT-SIZE:"},
    };
    for (const QString &sheet : {QStringLiteral("TEMPLATE_BLUE.CSS"), QStringLiteral("TEMPLATE_RED.CSS"), QStringLiteral("TEMPLATE_SILVER.CSS")}) {
        const QString css = QString::fromUtf8(vx::test::readFile(ReportResourcePath(sheet)));
        for (const auto &[selector, property] : edits) {
            SCOPED_TRACE((sheet + " " + selector + " " + property).toStdString());
            // Only the first occurrence counts. An earlier mention of the same text in a sheet,
            // even inside a longer selector, would move the search to the wrong rule.
            const int at = css.indexOf(selector);
            ASSERT_GE(at, 0);
            // In "H1 { FONT-SIZE: 12pt }" the selector is at 0, the brace at 3, the property at 5
            // and the closing brace at 21, which satisfies the checks below.
            const int open = css.indexOf('{', at);
            const int close = css.indexOf('}', at);
            const int prop = css.indexOf(property, at);
            ASSERT_GT(open, at);
            // Nothing but blanks may stand between selector and brace. "H1 {" passes; "H1, H2 {"
            // leaves ", H2" and fails, since an edit there would change both headings.
            EXPECT_EQ(css.mid(at + selector.size(), open - at - selector.size()).trimmed(), QString());
            // A missing property gives -1 and fails here. One that appears only in a later rule
            // passes this line and fails the next, because it lies behind the closing brace.
            ASSERT_GT(prop, open);
            EXPECT_LT(prop, close);
        }
    }
}

// Pins the looks that tell the three themes apart, next to the base font and the class names they
// share. A class lost from one sheet would leave that part of a report unstyled in this theme
// alone.
TEST(ReportResources, ThemesFollowTheirColoursAndHeadingSizes)
{
    struct Case { const char *sheet, *text; int h1, h2, h3; bool headerinfo; };
    const Case cases[] = {
        {"TEMPLATE_BLUE.CSS", "#183a8c", 12, 10, 9, false},
        {"TEMPLATE_RED.CSS", "#660000", 16, 12, 10, true},
        {"TEMPLATE_SILVER.CSS", "#333333", 16, 12, 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheet);
        const QString css = QString::fromUtf8(vx::test::readFile(ReportResourcePath(c.sheet)));
        // Returns the text from the first occurrence of the selector up to, but without, the next
        // closing brace. An unknown selector gives an empty string, so the contains checks fail
        // instead of matching text from another rule.
        const auto block = [&css](const QString &selector) {
            const int at = css.indexOf(selector);
            return at < 0 ? QString() : css.mid(at, css.indexOf('}', at) - at);
        };
        EXPECT_TRUE(block("BODY").contains(QString("COLOR: ") + c.text));
        EXPECT_TRUE(block("BODY").contains("FONT-SIZE: 8pt"));
        EXPECT_TRUE(block("BODY").contains("Verdana, Arial"));
        EXPECT_TRUE(block("H1").contains(QString("FONT-SIZE: %1pt").arg(c.h1)));
        EXPECT_TRUE(block("H2").contains(QString("FONT-SIZE: %1pt").arg(c.h2)));
        EXPECT_TRUE(block("H3").contains(QString("FONT-SIZE: %1pt").arg(c.h3)));
        // Compares both ways: the blue sheet must lack .headerinfo just as the other two must have
        // it.
        EXPECT_EQ(css.contains(".headerinfo"), c.headerinfo);
        for (const char *cls : {".title-cell", ".summary", ".header", ".footertext", ".datatbl",
                                ".top10table", ".spalteName", ".topzahlen", ".zahlen",
                                ".hervorhebung", ".disabled", ".summarytable", ".summarydetails",
                                "TD.last", "TR.odd", "#container", "TABLE THEAD"})
            EXPECT_TRUE(css.contains(cls)) << cls;
    }
}

// ---- Answers for the report frame ------------------------------------------------

TEST(ReportAnswers, StyleSheetLogoHeaderAndFooterFromTheTemplate)
{
    // Without a template the getters fall back to the blue sheet and the built-in logo, and hand
    // the caller's own header and footer text back.
    EXPECT_EQ(GetCSSString(nullptr), "template_blue.css");
    EXPECT_EQ(GetLogoFileName(nullptr), "def_logo.jpg");
    EXPECT_EQ(GetLogoString(nullptr), "<img src=\"def_logo.jpg\" />");
    EXPECT_EQ(GetHeaderString(nullptr, "head"), "head");
    EXPECT_EQ(GetFooterString(nullptr, "foot"), "foot");

    TReportTemplateItem t;
    struct Case { TReportCSSType css; const char *custom, *expected; };
    // The custom path counts only together with rcssCustom: the red row has one and still gives
    // template_red.css. For a custom sheet the folder is cut off, at slashes as well as
    // backslashes, so "C:\Styles\Win.css" gives "Win.css" on whatever system the test runs.
    const Case cases[] = {
        {rcssBlue, "", "template_blue.css"},
        {rcssRed, "/x/mine.css", "template_red.css"},
        {rcssSilver, "", "template_silver.css"},
        {rcssCustom, "/home/u/styles/mine.css", "mine.css"},
        {rcssCustom, "C:\\Styles\\Win.css", "Win.css"},
    };
    for (const Case &c : cases) {
        // One template serves all rows, so both fields are set each time and nothing stays over
        // from the row before.
        t.ReportCSS = c.css;
        t.ReportCustomCSS = c.custom;
        EXPECT_EQ(GetCSSString(&t), c.expected) << c.custom;
    }

    EXPECT_EQ(GetLogoString(&t), "<img src=\"def_logo.jpg\" />"); // no logo set
    // Quotes are legal in a Linux file name but would end the src attribute early. The file name
    // therefore comes back raw, for copying, while the image tag holds it with &quot; in their
    // place.
    t.ReportLogo = "/home/u/pics/my \"logo\".png";
    EXPECT_EQ(GetLogoFileName(&t), "my \"logo\".png");
    EXPECT_EQ(GetLogoString(&t), "<img src=\"my &quot;logo&quot;.png\" />");
    // Unlike the logo name, the description keeps its markup, so a template can format the header
    // of its reports.
    t.ReportDesc = "<b>Acme</b> audit";
    t.ReportFooter = "Acme 2026";
    EXPECT_EQ(GetHeaderString(&t, "head"), "<b>Acme</b> audit");
    EXPECT_EQ(GetFooterString(&t, "foot"), "Acme 2026");
}

TEST(ReportAnswers, CurrentTemplateIsTheOneTheOpenProjectNames)
{
    TReportTemplatesStorage store;
    auto *mine = store.Templates()->Add();
    mine->Name = "Customer A";
    mine->ReportCSS = rcssRed;
    TZTProject project;
    // The globals will point to objects on this test's stack, so the old pointers must be back
    // before it returns. The checks in between are EXPECT and not ASSERT, because an early return
    // would skip that step.
    TReportTemplatesStorage *oldStore = ReportTemplates;
    TZTProject *oldProject = CurrentProject;
    ReportTemplates = &store;

    CurrentProject = nullptr;
    EXPECT_EQ(CurrentReportTemplate(), nullptr);
    CurrentProject = &project;
    EXPECT_EQ(CurrentReportTemplate(), nullptr); // names none
    // The project stores the name of its template, not a pointer, and the lookup ignores case:
    // "customer a" finds "Customer A".
    project.SetReportTemplate("customer a");
    EXPECT_EQ(CurrentReportTemplate(), mine);
    EXPECT_EQ(GetCSSString(CurrentReportTemplate()), "template_red.css");
    // A name that is not in the store gives null, as after deleting a template. The getters accept
    // null, so such a project falls back to the default looks.
    project.SetReportTemplate("Gone");
    EXPECT_EQ(CurrentReportTemplate(), nullptr);

    ReportTemplates = oldStore;
    CurrentProject = oldProject;
}

TEST(SiteMapCSS, LinksAndCopiesAnExistingSheetOnly)
{
    QTemporaryDir dir;
    const QString css = dir.filePath("src/map style.css");
    writeText(css, "a{}");
    const QString temp = dir.filePath("temp");
    QDir().mkpath(temp);

    // With no path, or with a path to a missing file, the result is empty, so the page gets no
    // link to a sheet that is not there.
    EXPECT_EQ(GetSiteMapCSS("", temp), "");
    EXPECT_EQ(GetSiteMapCSS(dir.filePath("src/none.css"), temp), "");
    // The href holds the bare file name because the sheet is copied into the same folder as the
    // page.
    EXPECT_EQ(GetSiteMapCSS(css, temp),
              "<link rel=\"stylesheet\" type=\"text/css\" href=\"map style.css\" />");
    EXPECT_EQ(vx::test::readFile(temp + "/map style.css"), "a{}");
    writeText(css, "b{}"); // a newer sheet replaces the older copy
    // QFile::copy refuses to overwrite, so a plain copy would leave the old "a{}" in place. The
    // returned tag is of no interest here.
    GetSiteMapCSS(css, temp);
    EXPECT_EQ(vx::test::readFile(temp + "/map style.css"), "b{}");
}

// ---- Files beside a report --------------------------------------------------------

TEST(PrepareReportFiles, WritesTheResourcesUnderLowerCaseNames)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("Reports/2026");
    // A stale file of the same name must be replaced, which the comparison with the resource below
    // shows.
    writeText(out + "/ok.png", "old");

    PrepareReportFiles(out, nullptr);

    // The whole folder listing is compared, so a file too many fails the test as surely as a
    // missing one. The names are in lower case because the style sheet and logo strings refer to
    // them that way, and file names on Linux are case-sensitive.
    QStringList expected{"def_logo.jpg"};
    for (const QString &name : ReportResourceNames)
        expected << name.toLower();
    // All names are in lower case, so this plain sort and the sorted folder listing agree.
    expected.sort();
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), expected);
    EXPECT_EQ(vx::test::readFile(out + "/ok.png"), vx::test::readFile(ReportResourcePath("OK.PNG")));
    EXPECT_EQ(vx::test::readFile(out + "/def_logo.jpg"), vx::test::readFile(ReportResourcePath(DefaultLogoResource)));
}

// A custom sheet may pull in files through url(). Only those that really lie in the sheet's folder
// or below it may reach the report; the logo is named by the template itself and may come from
// elsewhere.
TEST(PrepareReportFiles, CustomSheetBringsOnlyPicturesFromItsOwnFolder)
{
    QTemporaryDir dir;
    const QString styles = dir.filePath("styles");
    writeText(styles + "/pics/band.png", "band");
    writeText(styles + "/quoted.png", "quoted");
    writeText(styles + "/font.woff", "font");
    // This file and the next one do exist, so their absence from the report can come only from the
    // folder rule.
    writeText(dir.filePath("outside.png"), "outside");
    writeText(dir.filePath("secret.txt"), "secret");
    // The link lies inside the styles folder but its target does not, so a check of the path text
    // alone would let it through. The target of the link has to be judged.
    QFile::link(dir.filePath("secret.txt"), styles + "/link.png");
    writeText(dir.filePath("logo/brand.png"), "logo");
    // The accepted forms vary in case, in blanks inside the brackets, in the kind of quotes and in
    // a "?#iefix" tail that does not belong to the file name. The others leave the folder by "..",
    // by an absolute path or by a link, name a missing file, or are no relative file at all: data,
    // http and a drive path. The last line stays inside the folder in spite of its "..".
    writeText(styles + "/custom.css",
              "body { background: URL( pics/band.png ); }\n"
              "h1 { background: url(\"quoted.png\"); }\n"
              "@font-face { src: url('font.woff?#iefix') }\n"
              "a { background: url(../outside.png) }\n"
              "b { background: url(../../../../../../etc/passwd) }\n"
              "i { background: url(/etc/passwd) }\n"
              "u { background: url(link.png) }\n"
              "s { background: url(missing.png) url(data:image/png;base64,AAAA) "
              "url(http://127.0.0.1:1/x.png) url(C:\\Windows\\win.ini) }\n"
              "p { background: url(pics/../pics/band.png) }\n");

    TReportTemplateItem t;
    t.ReportCSS = rcssCustom;
    t.ReportCustomCSS = styles + "/custom.css";
    t.ReportLogo = dir.filePath("logo/brand.png");
    const QString out = dir.filePath("report");
    PrepareReportFiles(out, &t);

    // Once the built-in files are taken out, only what the template added remains.
    QStringList got = QDir(out).entryList(QDir::Files, QDir::Name);
    for (const QString &name : ReportResourceNames)
        got.removeOne(name.toLower());
    got.removeOne("def_logo.jpg");
    // Pictures land without their subfolder: pics/band.png and pics/../pics/band.png are one file
    // and arrive once as band.png.
    EXPECT_EQ(got, QStringList({"band.png", "brand.png", "custom.css", "font.woff", "quoted.png"}));
    EXPECT_EQ(vx::test::readFile(out + "/band.png"), "band");
    EXPECT_EQ(vx::test::readFile(out + "/brand.png"), "logo");
    // On a Unix system /etc/passwd exists and can be read, so only the folder rule keeps it out of
    // the report.
    EXPECT_FALSE(QFile::exists(out + "/passwd"));
    EXPECT_FALSE(QFile::exists(out + "/link.png"));
    EXPECT_FALSE(QFile::exists(out + "/outside.png"));
}

TEST(PrepareReportFiles, MissingCustomFilesAreSkippedAndAnUnwritableFolderRaises)
{
    QTemporaryDir dir;
    TReportTemplateItem t;
    t.ReportCSS = rcssCustom;
    t.ReportCustomCSS = dir.filePath("none/custom.css");
    t.ReportLogo = dir.filePath("none/logo.png");
    // A sheet or logo deleted since the template was set up must not stop the report; the built-in
    // files are still written, as the next check shows.
    EXPECT_NO_THROW(PrepareReportFiles(dir.filePath("out"), &t));
    EXPECT_TRUE(QFile::exists(dir.filePath("out/template_blue.css")));

    writeText(dir.filePath("file"), "x"); // a file where the folder should go
    // No folder can be created below a regular file, whoever runs the test. Taking away write
    // permission would not stop root.
    EXPECT_THROW(PrepareReportFiles(dir.filePath("file/out"), nullptr), vx::Error);
}

TEST(ReportPdf, ConvertsOpensAndReportsFailuresAsWarnings)
{
    QTemporaryDir dir;
    writeText(dir.filePath("r.html"), "<html><body><h1>Report</h1></body></html>");
    // An older PDF of the same name has to give way to the new one; the "%PDF" signature below
    // tells them apart.
    writeText(dir.filePath("r.pdf"), "old");
    {
        // Each half has its own scope, so the hooks of the first are cleared before the second
        // sets its own and starts with empty lists.
        Prompts prompts(true);
        EXPECT_TRUE(HTML2PDF(dir.filePath("r.html"), dir.filePath("r.pdf")));
        EXPECT_TRUE(vx::test::readFile(dir.filePath("r.pdf")).startsWith("%PDF"));
        EXPECT_EQ(prompts.opened, QStringList{dir.filePath("r.pdf")});
        EXPECT_TRUE(prompts.warnings.isEmpty());
    }
    {
        Prompts prompts(true);
        // A missing source gives false and one warning, not an exception, and nothing is opened.
        // The options are named, in the only form the asserts at the top leave open.
        EXPECT_FALSE(HTML2PDF(dir.filePath("none.html"), dir.filePath("n.pdf"), {.Landscape = true, .Scale = 0.58f}));
        EXPECT_EQ(prompts.warnings.size(), 1);
        EXPECT_TRUE(prompts.opened.isEmpty());
    }
}

// ---- URLs the user typed ------------------------------------------------------------

TEST(TypedURLs, ValidateWithoutOnlineCheck)
{
    struct Case { const char *typed; bool answer, result; const char *url; int questions; };
    const Case cases[] = {
        {"example.com", false, true, "http://example.com/", 0},
        {"https://example.com/a b", false, true, "https://example.com/a%20b", 0},
        {"http://example.com/p?q=a b", false, true, "http://example.com/p?q=a b", 0},
        {"ftp://example.com/", false, false, "ftp://example.com/", 1},
        {"ftp://example.com/", true, true, "ftp://example.com/", 1},
        {"", false, false, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Prompts prompts(c.answer);
        QString url = c.typed;
        EXPECT_EQ(ValidateURL(url, false), c.result);
        EXPECT_EQ(url, c.url);
        // This has to be an ASSERT, because questions[0] is read next.
        ASSERT_EQ(prompts.questions.size(), c.questions);
        if (c.questions) {
            // The question must quote the text as the user typed it.
            EXPECT_TRUE(prompts.questions[0].contains(QString("\"'%1\"").arg(c.typed)));
        }
    }
}

TEST(TypedURLs, LocalFilesAreReachableWhenTheyExist)
{
    QTemporaryDir dir;
    writeText(dir.filePath("site/index.html"), "<html></html>");
    QString url = dir.filePath("site/index.html");
    // A plain path is accepted too. On success the caller's string is turned into a file URL, so
    // it has to be passed as a variable. No form is needed for the check.
    EXPECT_TRUE(CheckURLReachable(nullptr, url));
    EXPECT_TRUE(url.startsWith("file:///")) << url.toStdString();
    EXPECT_TRUE(url.endsWith("/site/index.html"));

    // The path starts with a slash, so the result has the usual three. After a failed check the
    // string must be as it was, so that the user still sees what was typed.
    QString fileUrl = "file://" + dir.filePath("site/none.html");
    EXPECT_FALSE(CheckURLReachable(nullptr, fileUrl));
    EXPECT_EQ(fileUrl, "file://" + dir.filePath("site/none.html"));

    // The form is disabled while the check runs and enabled again afterwards.
    QObject form;
    // On a plain QObject, setProperty creates a dynamic property, so the form needs no widget
    // here.
    form.setProperty("enabled", true);
    QString again = dir.filePath("site/index.html");
    EXPECT_TRUE(CheckURLReachable(&form, again));
    EXPECT_TRUE(form.property("enabled").toBool());
}

TEST(TypedURLs, LocalProjectStopsFeaturesThatNeedAWebAddress)
{
    // The search ignores case and looks anywhere in the text, as the second and third values show.
    for (const char *url : {"file:///home/u/site/index.html", "FILE://x/y", "see file://here"}) {
        Prompts prompts(true);
        // The warning has already told the user why, and the SilentAbort then ends the action.
        EXPECT_THROW(CheckLocalURL(url), vx::SilentAbort) << url;
        ASSERT_EQ(prompts.warnings.size(), 1);
        EXPECT_TRUE(prompts.warnings[0].contains("local project"));
    }
    Prompts prompts(true);
    EXPECT_NO_THROW(CheckLocalURL("http://example.com/file.html"));
    EXPECT_TRUE(prompts.warnings.isEmpty());
}

// ---- Submission status ------------------------------------------------------------

class SubmissionStatusRecord : public ::testing::Test
{
protected:
    // The texts checked here hold dates and day counts, which would change from one day to the
    // next with the real clock.
    void SetUp() override { vx::setFixedNow(QDateTime(QDate(2026, 6, 15), QTime(12, 0))); }
    // The fixed time is shared by the whole process, so later tests would run in June 2026 without
    // this.
    void TearDown() override { vx::resetClock(); }
};

TEST_F(SubmissionStatusRecord, OneEngineRecord)
{
    const TDateTime now = vx::Now();
    // Ten days before 15 June 2026. The date is formatted through the default locale, so the test
    // does not depend on the language of the machine.
    const QString lastDate = QLocale().toString(QDate(2026, 6, 5), QLocale::ShortFormat);
    // A negative daysAgo stands for an engine that was never submitted.
    struct Case {
        TIndexStatus index; double daysAgo; bool rankReady;
        int value; TOptimizationStatus status; QString data, recommendation;
    };
    const QString never = "Never submitted to this engine.";
    // A submission counts as recent for 30 days. After 29.9 days 0.1 is left and rounded up to "1
    // days"; at exactly 30 it is due again; after 10 days 20 are left. A recent submission gives
    // osOptimized even with the value at 0 or 50, whereas found and not recommended engines need
    // none and keep 100.
    const Case cases[] = {
        {isFound, -1, true, 100, osOptimized, "Website indexed.", "Page found. No action required."},
        {isNotFound, 29.9, false, 0, osOptimized, "Could not detect the Website.", "Re-submit in 1 days."},
        {isNotFound, 30, false, 0, osNotoptimized, "Could not detect the Website.", "Submit now!"},
        {isNotFound, -1, false, 0, osNotoptimized, "Could not detect the Website.", "Submit now!"},
        {isNotRecommended, -1, false, 100, osExcluded, never, "No submission required."},
        {isNotRecommended, 10, false, 100, osExcluded, "Last submitted on " + lastDate + ".",
         "No submission required."},
        {isUnknown, -1, false, 50, osUnknown, never, "Submit now!"},
        {isUnknown, 10, true, 50, osOptimized, "Last submitted on " + lastDate + ".",
         "Re-submit in 20 days."},
        {isUnknown, 45, false, 50, osUnknown, "Last submitted on " + QLocale().toString(QDate(2026, 5, 1), QLocale::ShortFormat) + ".",
         "Submit now!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.index) << " " << c.daysAgo);
        TEngineSubmissionItem engine;
        engine.IndexStatus = c.index;
        // TDateTime counts in days, so daysAgo can be subtracted as it is, fractions included.
        // Zero means never submitted.
        engine.LastSubmitted = c.daysAgo < 0 ? 0 : now - c.daysAgo;
        engine.RankReady = c.rankReady;
        TsviValueItem item;
        SetEngineIndexStatusItem(&item, &engine);
        EXPECT_EQ(item.Value(), c.value);
        EXPECT_EQ(item.OptimizationStatus, c.status);
        EXPECT_EQ(item.Data, c.data);
        EXPECT_EQ(item.Recommendation, c.recommendation);
        // Ready and Status follow RankReady alone; the rows mix it with different index results to
        // show that the two are independent.
        EXPECT_EQ(item.Ready, c.rankReady);
        EXPECT_EQ(item.Status, c.rankReady ? visCompleted : visPending);
    }
}

TEST_F(SubmissionStatusRecord, AnalysisItemCountsGoodAndOpenEngines)
{
    TsviValueItem empty;
    UpdateSubmissionStatus(&empty);
    // With no engines the value is 0 and not a division by zero, yet the advice is the good one,
    // since nothing is left to submit.
    EXPECT_EQ(empty.OwnValue(), 0);
    EXPECT_EQ(empty.Data, "The web site is indexed or recently submitted in 0 engines.");
    EXPECT_EQ(empty.Recommendation, "The web site is properly indexed or recently submitted.");

    // Declared before item, and so destroyed after it, because the sub-items point to records that
    // this list owns.
    TEngineSubmissionItems engines;
    const TIndexStatus states[] = {isFound, isNotRecommended, isNotFound};
    TsviValueItem item;
    for (TIndexStatus s : states) {
        TEngineSubmissionItem *e = engines.Add();
        e->IndexStatus = s;
        item.SubItems()->Add()->EngineData = e;
    }
    UpdateSubmissionStatus(&item);
    // Found and not recommended engines count as good: 2 of 3 is 66.67 percent, and the fraction
    // is cut off, not rounded.
    EXPECT_EQ(item.OwnValue(), 66);
    EXPECT_EQ(item.Data, "The web site is indexed or recently submitted in 2 engines.");
    EXPECT_EQ(item.Recommendation,
              "It is recommended to submit the web page into 1 engines. Go to Submission Area "
              "to start the process.");
    // The update also fills in each sub-item from its engine, so sub-items need no call of their
    // own.
    EXPECT_EQ(item.SubItems()->Items(2)->OptimizationStatus, osNotoptimized);

    // Three days lie inside the 30-day window, so the engine counts as good although it is still
    // not found: 3 of 3 gives 100.
    engines.Items(2)->LastSubmitted = vx::Now() - 3; // recently submitted: all good
    UpdateSubmissionStatus(&item);
    EXPECT_EQ(item.OwnValue(), 100);
    EXPECT_EQ(item.Recommendation, "The web site is properly indexed or recently submitted.");
}

// ---- Submission records from the engine table -------------------------------------

namespace engines {

using vx::CdsFieldType;
using vx::ClientDataSet;

// Builds a lookup table of ID and name. A name may hold several languages separated by semicolons,
// as in "Germany;Deutschland", and g_Language picks the part to show.
std::unique_ptr<ClientDataSet> names(const QList<QPair<int, QString>> &rows)
{
    auto t = std::make_unique<ClientDataSet>();
    t->AddFieldDef("ID", CdsFieldType::Integer);
    t->AddFieldDef("Name", CdsFieldType::String, 300);
    t->CreateDataSet();
    for (const auto &[id, name] : rows) {
        t->Append();
        t->FieldByName("ID").SetAsInteger(id);
        t->FieldByName("Name").SetAsString(name);
        // Append only opens a new record; Post stores it.
        t->Post();
    }
    return t;
}

// Builds a table of ID pairs, one row for each language or country an engine accepts. The caller
// names the second field, so one function serves both tables.
std::unique_ptr<ClientDataSet> accepted(const char *idField, ClientDataSet *master,
                                        const QList<QPair<int, int>> &rows)
{
    auto t = std::make_unique<ClientDataSet>();
    t->AddFieldDef("Engine_ID", CdsFieldType::Integer, 0, true);
    t->AddFieldDef(idField, CdsFieldType::Integer, 0, true);
    t->CreateDataSet();
    for (const auto &[engine, id] : rows) {
        t->Append();
        t->FieldByName("Engine_ID").SetAsInteger(engine);
        t->FieldByName(idField).SetAsInteger(id);
        t->Post();
    }
    // From here on the table shows only the rows whose Engine_ID equals the ID of the master's
    // current record, so its contents change as the engine table is walked through. The master is
    // held by raw pointer and must outlive this table.
    t->SetMasterSource(master, "ID", "Engine_ID");
    return t;
}

// Sets up three engines that differ in what they accept, and a project with language 2 and country
// 7. Alpha accepts the project's language, Beta does not, and Gamma is limited by country only.
class LoadEngines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vx::setFixedNow(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        oldLanguage = g_Language;
        // With 2 the second part of each name is used, so "Germany;Deutschland" has to come out as
        // "Deutschland". The old value is put back in TearDown.
        g_Language = 2;
        engineTable = std::make_unique<ClientDataSet>();
        for (const char *f : {"ID", "Logo_ID", "Country_ID", "Language_ID", "Importance_ID",
                              "SubMinDay", "Status_ID"})
            engineTable->AddFieldDef(f, CdsFieldType::Integer);
        engineTable->AddFieldDef("Name", CdsFieldType::String, 100);
        engineTable->AddFieldDef("SubManual", CdsFieldType::Boolean);
        engineTable->AddFieldDef("SubManualURL", CdsFieldType::String, 255);
        engineTable->AddFieldDef("URL", CdsFieldType::String, 250);
        engineTable->CreateDataSet();
        addEngine(1, "Alpha", false, 7, 1, 0);
        addEngine(2, "Beta", true, 9, 2, 3);
        addEngine(3, "Gamma", false, 7, 1, 0);
        languages = names({{1, "English;Englisch"}, {2, "German;Deutsch"}, {12, "Greek;Griechisch"}});
        countries = names({{7, "Germany;Deutschland"}, {9, "Austria;Österreich"}});
        // The longer text has a comma but no semicolon and must come through whole.
        status = names({{0, "OK"}, {3, "Deactivated, the owner of the engines requested it"}});
        // Engine 2 accepts only 12, an ID that contains the digits of both 1 and 2. Engine 3 has
        // no row here and so takes any language; engines 1 and 2 likewise have no row among the
        // countries.
        acceptedLanguages = accepted("Language_ID", engineTable.get(), {{1, 1}, {1, 2}, {2, 12}});
        acceptedCountries = accepted("Country_ID", engineTable.get(), {{3, 7}, {3, 9}});
        project.Language = 2;
        project.Country = 7;
    }
    void TearDown() override
    {
        g_Language = oldLanguage;
        vx::resetClock();
    }

    // The country comes before the language, and both are plain int, so swapped arguments would
    // compile. Logo_ID, Importance_ID and SubManualURL stay unset, so loading has to cope with
    // empty fields.
    void addEngine(int id, const QString &name, bool manual, int country, int language, int status)
    {
        engineTable->Append();
        engineTable->FieldByName("ID").SetAsInteger(id);
        engineTable->FieldByName("Name").SetAsString(name);
        engineTable->FieldByName("SubManual").SetAsBoolean(manual);
        engineTable->FieldByName("Country_ID").SetAsInteger(country);
        engineTable->FieldByName("Language_ID").SetAsInteger(language);
        engineTable->FieldByName("Status_ID").SetAsInteger(status);
        engineTable->FieldByName("SubMinDay").SetAsInteger(id * 10);
        engineTable->FieldByName("URL").SetAsString("http://" + name.toLower() + ".example/");
        engineTable->Post();
    }

    // The members are filled by position and share one type, so a wrong order would compile and
    // mix up the tables. The fixture keeps ownership.
    TEngineTables tables() const
    {
        return {engineTable.get(), acceptedLanguages.get(), acceptedCountries.get(),
                languages.get(), countries.get(), status.get()};
    }

    int oldLanguage = 1;
    // engineTable comes first so that it is destroyed last, after the two accepted tables that
    // refer to it as their master.
    std::unique_ptr<ClientDataSet> engineTable, languages, countries, status, acceptedLanguages,
        acceptedCountries;
    TZTProject project;
};

TEST_F(LoadEngines, RecordsFollowTheEngineTable)
{
    // The list starts with two engines the table knows and one it does not. Loading must update
    // the known ones in place, keeping their index status and submission date, add the missing
    // Beta and drop 99.
    TEngineSubmissionItems items;
    TEngineSubmissionItem *kept = items.Add();
    kept->ID = 1;
    kept->IndexStatus = isFound;
    kept->LastSubmitted = vx::Now() - 100;
    TEngineSubmissionItem *recent = items.Add();
    recent->ID = 3;
    recent->LastSubmitted = vx::Now() - 10;
    items.Add()->ID = 99; // no longer in the table

    LoadEnginesToSubmission(tables(), &project, &items);

    ASSERT_EQ(items.Count(), 3);
    EXPECT_TRUE(items.Loaded);
    EXPECT_EQ(items.FindItem(99), nullptr);
    // Loading walks through the engine table and has to leave it on the first record.
    EXPECT_EQ(engineTable->RecNo(), 1);

    TEngineSubmissionItem *alpha = items.FindItem(1);
    EXPECT_EQ(alpha->Name, "Alpha");
    // The opposite of the table's SubManual field.
    EXPECT_TRUE(alpha->IsAutomatic);
    EXPECT_EQ(alpha->CountryName, "Deutschland");
    EXPECT_EQ(alpha->LanguageName, "Englisch");
    EXPECT_EQ(alpha->PageRank, 10);
    EXPECT_EQ(alpha->URL, "http://alpha.example/");
    EXPECT_EQ(alpha->SearchEngineStatusName, "OK");
    // The IDs are joined with a semicolon after each, the last one included. An engine without
    // rows gets an empty string, which means no limit.
    EXPECT_EQ(alpha->Languages, "1;2;");
    EXPECT_EQ(alpha->Countries, "");
    // The text for the user shows names in the chosen language instead of IDs, and only for the
    // kind of limit the engine has.
    EXPECT_EQ(alpha->Restrictions, "Languages: Englisch, Deutsch");
    EXPECT_EQ(alpha->IndexStatus, isFound); // found stays found
    // An engine that already lists the site is not offered for submission.
    EXPECT_FALSE(alpha->Selected);

    // Accepts only language 12: "1;2" membership is by whole ID.
    TEngineSubmissionItem *beta = items.FindItem(2);
    EXPECT_FALSE(beta->IsAutomatic);
    EXPECT_EQ(beta->SearchEngineStatusName, "Deactivated, the owner of the engines requested it");
    EXPECT_EQ(beta->Languages, "12;");
    EXPECT_EQ(beta->IndexStatus, isNotRecommended);
    EXPECT_FALSE(beta->Selected);

    TEngineSubmissionItem *gamma = items.FindItem(3);
    EXPECT_EQ(gamma->Countries, "7;9;");
    EXPECT_EQ(gamma->Restrictions, "Countries: Deutschland, Österreich");
    // The project's country 7 is in "7;9;", so the engine stays open.
    EXPECT_EQ(gamma->IndexStatus, isUnknown);
    EXPECT_FALSE(gamma->Selected); // submitted 10 days ago

    // A later pass drops an engine that left the table since.
    gamma->LastSubmitted = 0;
    // Delete removes the current record, so the search must have succeeded first; otherwise
    // another engine would go.
    ASSERT_TRUE(engineTable->Locate("ID", 3));
    engineTable->Delete();
    // This call removes the item gamma points to, so the pointer must not be used afterwards and
    // the check searches by ID.
    LoadEnginesToSubmission(tables(), &project, &items);
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(items.FindItem(3), nullptr);
}

TEST_F(LoadEngines, NeverSubmittedOpenEnginesAreSelected)
{
    TEngineSubmissionItems items;
    // Language 1 is accepted by Alpha and, having no language limit, by Gamma. Beta's "12;" begins
    // with a 1 but does not contain the ID 1.
    project.Language = 1;
    LoadEnginesToSubmission(tables(), &project, &items);
    ASSERT_EQ(items.Count(), 3);
    EXPECT_TRUE(items.FindItem(1)->Selected);
    EXPECT_FALSE(items.FindItem(2)->Selected); // not recommended for language 1
    EXPECT_TRUE(items.FindItem(3)->Selected);
    EXPECT_EQ(items.Items(0)->Name, "Alpha"); // in table order
}

} // namespace engines

} // namespace
