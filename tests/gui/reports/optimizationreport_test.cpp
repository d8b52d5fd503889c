// The optimisation view's report page works through the report form: its
// Generate writes the analysis report with its chart, and its Report
// Settings command opens the report settings dialog.
#include "ReportViewTest.h"

#include "analysis/ztAnalysisReport.h"
#include "analysis/ztOptimization.h"
#include "analysis/ztReportSettings.h"
#include "analysis/ztReports.h"
#include "core/ztDataModuleReports.h"
#include "core/ztUtilsText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The base fixture supplies the project, the folder and the report form; this one adds a shown
// optimisation view on an analysed project. Tests either trigger the view's actions or call
// frmReports directly.
class OptimizationReport : public vx::test::ReportViewTest
{
protected:
    void SetUp() override
    {
        // The order matters: the project is marked analysed and the report form exists before the
        // view is created, so Attach already finds both.
        ReportViewTest::SetUp();
        markAnalysed();
        CreateReportForm();
        view = TZTCustomForm::CreateView<TfrmOptimization>();
        view->resize(1200, 800);
        view->show();
        // A fatal failure here skips the test body, but TearDown still runs and deletes the view.
        ASSERT_TRUE(view->Attach(1));
    }
    void TearDown() override
    {
        // The view goes first, while the state it was attached to still exists. The pointer starts
        // as null, so the delete does nothing if SetUp stopped before creating the view.
        delete view;
        ReportViewTest::TearDown();
    }

    TfrmOptimization *view = nullptr;
};

} // namespace

TEST_F(OptimizationReport, GenerateWritesTheReportWithItsChart)
{
    // Triggering a disabled action does nothing, so this check fails at the cause instead of at a
    // missing file further down.
    ASSERT_TRUE(view->acNewReport->isEnabled());
    view->acNewReport->trigger();
    // The name comes from the date of the analysis, not from the moment the report is generated.
    const QString file = folder + QStringLiteral("analysis_%1.html")
                                      .arg(vx::reportMinuteNumber(project->AnalysisItem()->Date));
    EXPECT_EQ(view->ReportFileName(), file);
    const QString html = QString::fromUtf8(vx::test::readFile(file));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Analysis Report</title>")));
    EXPECT_TRUE(QFile::exists(AnalysisReportChartFile(file)));
}

TEST_F(OptimizationReport, ReportSettingsOpensTheDialog)
{
    project->IncludeTOC = false;
    bool shown = false;
    // The dialog is modal and holds trigger() until it closes, so the timer is set beforehand and
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&shown] {
        auto *dialog = qobject_cast<TfrmReportSettings *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        // The point near the top left corner hits the box itself; the default centre of the widget
        // may miss both box and text.
        QTest::mouseClick(dialog->findChild<QCheckBox *>(QStringLiteral("chkIncludeTOC")), Qt::LeftButton, {},
                          QPoint(6, 6));
        // This click closes the dialog, which lets trigger() return to the checks below.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    view->acReportSettings->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(project->IncludeTOC);
    EXPECT_TRUE(project->Modified);
    // Confirmed settings give a new report.
    EXPECT_TRUE(QFile::exists(view->ReportFileName()));
}

TEST_F(OptimizationReport, RankingSectionListsTheProjectsLastRun)
{
    // No ranking run yet: an empty table, and reading adds no run.
    EXPECT_FALSE(frmReports->BuildRankingTable2().contains(QStringLiteral("<td width=\"200\">")));
    EXPECT_EQ(project->RankHistoryItems()->Count(), 0);

    project->RankHistoryItems()->Add(); // an older run
    // The last run in the list is the one the table shows; the older run before it stays without
    // queries.
    TEngineQueryItems *run = project->RankHistoryItems()->Add()->Queries();
    TEngineQueryItem *hit = run->Add();
    // The angle brackets must come out as entities, otherwise the keyword would be read as a tag.
    hit->Keyword = QStringLiteral("coffee <beans>");
    hit->Engine = QStringLiteral("Google");
    hit->TopPosition = 3;
    hit->Status = tsCompleted;
    // An entry joins position and address with an equals sign; the 3 agrees with TopPosition.
    hit->URLs()->Add(QStringLiteral("3=http://www.site.example/beans.html"));
    TEngineQueryItem *failed = run->Add();
    failed->Keyword = QStringLiteral("never shown");
    failed->Status = tsFailed;

    QByteArray answer;
    // Asking by tag name also covers the handler's choice of section, not just the table builder;
    // the handler puts its text into answer.
    frmReports->OnHTMLReporterTag(nullptr, "RANKINGCONTENT", answer);
    const QString html = QString::fromUtf8(answer);
    EXPECT_TRUE(html.contains(QStringLiteral("coffee &lt;beans&gt;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("http://www.site.example/beans.html")));
    EXPECT_TRUE(html.contains(QStringLiteral("Google")));
    EXPECT_FALSE(html.contains(QStringLiteral("never shown")));
}

TEST_F(OptimizationReport, ItemsAreDescribedAsTheAnalysisViewDescribesThem)
{
    const QString html = frmReports->BuildAnalysisTable2();
    // The item's table of description, importance, result and
    // recommendation, not just its result.
    EXPECT_TRUE(html.contains(QStringLiteral("<table class=\"datatbl\"><tbody>"))) << html.left(2000).toStdString();
}

// The first page of the PDF keeps the project details readable beside a
// small screenshot, however large the screenshot is. (With VX_SHOT_DIR set
// the PDF is kept there to be looked at.)
TEST_F(OptimizationReport, PdfFirstPageKeepsTheScreenshotSmall)
{
    QImage shot(1600, 1200, QImage::Format_RGB32);
    shot.fill(QColor(40, 90, 160));
    // The report finds the screenshot by a file name derived from the project's URL, so it must be
    // saved before the report is generated.
    ASSERT_TRUE(shot.save(TempFolder + URLToJPGFileName(project->URL), "JPG"));
    view->acNewReport->trigger();
    const QString report = view->ReportFileName();
    ASSERT_TRUE(QFile::exists(report));
    const QString html = QString::fromUtf8(vx::test::readFile(report));
    // Any folder may precede the file name, which is escaped so that its dots match only dots. The
    // 1600 pixel wide shot must be shown at width 160, a tenth of its size.
    const QRegularExpression picture(QStringLiteral("<img src=\"[^\"]*%1\" width=\"160\"")
                                         .arg(QRegularExpression::escape(URLToJPGFileName(project->URL))));
    EXPECT_TRUE(picture.match(html).hasMatch()) << html.left(3000).toStdString();

    QStringList opened;
    // The hook takes requests to open a document, so no PDF viewer starts during the test.
    vx::DMUserPrompts::OpenDocument = [&opened](const QString &file) {
        opened << file;
        return true;
    };
    const QString pdf = folder + QStringLiteral("report.pdf");
    const bool written = HTML2PDF(report, pdf);
    // The hook refers to a local list, so it is cleared before the assertion, which could leave
    // the test early.
    vx::DMUserPrompts::OpenDocument = nullptr;
    ASSERT_TRUE(written);
    EXPECT_TRUE(vx::test::readFile(pdf).startsWith("%PDF"));
    const QString keep = qEnvironmentVariable("VX_SHOT_DIR");
    if (!keep.isEmpty()) {
        // QFile::copy does not overwrite, so a copy kept by an earlier run has to go first.
        QFile::remove(keep + QStringLiteral("/analysis_report.pdf"));
        QFile::copy(pdf, keep + QStringLiteral("/analysis_report.pdf"));
    }
}
