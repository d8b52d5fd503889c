// The analysis report page: generating shows the new report and lists it in
// the history; displaying, deleting and exporting work on the history.
#include "ReportViewTest.h"

#include "analysis/ztAnalysisReportView.h"
#include "core/ztReportBrowser.h"
#include "analysis/ztReportCommands.h"
#include "analysis/ztReports.h"

#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "platform/DateTime.h"
#include "platform/Wait.h"
#include "support/FakeMainForm.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTest>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Exercises the analysis report page from generation through history to PDF export, on a project
// whose first analysis part is marked ready. SetUp builds the page over the shared project and
// answers its confirmations with yes, recording each question. Tests act through toolbar, history
// list or direct calls, then compare the history rows with the files on disk. Page loading is
// asynchronous, so tests that depend on the displayed page wait for the browser to name the
// expected file.
class AnalysisReportView : public vx::test::ReportViewTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it creates the project that markAnalysed fills in and sets the
        // folders and CurrentProject before the view is built.
        ReportViewTest::SetUp();
        markAnalysed();
        view = std::make_unique<TAnalysisReportView>();
        view->Confirm = [this](const QString &q) {
            questions << q;
            return true;
        };
        view->resize(1000, 700);
        view->show();
    }
    void TearDown() override
    {
        // The view goes while CurrentProject and the test folders are still set; the base clears
        // them next.
        view.reset();
        ReportViewTest::TearDown();
    }

    bool shows(const QString &file)
    {
        // Polls for up to 30 seconds and gives false on timeout, so callers can assert on it
        // directly.
        return vx::waitUntil([&] { return view->Browser()->CurrentFile() == file; }, 30000);
    }

    std::unique_ptr<TAnalysisReportView> view;
};

} // namespace

TEST_F(AnalysisReportView, GenerateShowsTheReportWithItsChart)
{
    QTest::mouseClick(view->Commands()->ToolBar()->widgetForAction(view->Commands()->acNewReport), Qt::LeftButton);
    const QString file = view->ReportFileName();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(shows(file));
    // The form's chart renderer drew the picture the body refers to.
    const QImage chart(AnalysisReportChartFile(file));
    EXPECT_EQ(chart.size(), QSize(800, 400));
    EXPECT_EQ(frmReports->ChartFile, AnalysisReportChartFile(file));
    EXPECT_EQ(view->HistoryModel()->rowCount(), 1);
    EXPECT_TRUE(view->Commands()->acPrint->isEnabled());
    vx::pumpFor(500);
    vx::test::saveScreenshot(view.get(), QStringLiteral("analysis_report_view"));

    // The same minute again: the same file, still one entry.
    view->GenerateAnalysisReport();
    // The clock is fixed at 14:30:15, so time never brings a new entry here. With Modified false
    // the count stays 1; setting Modified below makes the next run add a second.
    EXPECT_EQ(view->HistoryModel()->rowCount(), 1);
    project->Modified = true;
    view->GenerateAnalysisReport();
    EXPECT_EQ(view->HistoryModel()->rowCount(), 2);
}

TEST_F(AnalysisReportView, HistoryDisplayAndDelete)
{
    const QString older = view->GenerateAnalysisReport();
    project->Modified = true;
    const QString newer = view->GenerateAnalysisReport();
    ASSERT_EQ(view->HistoryModel()->rowCount(), 2);
    QTreeView *list = view->History();
    // A click on an entry shows it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(view->HistoryModel()->index(0, 0)).center());
    // Row 0 is the older report, so the later one was listed after it.
    EXPECT_TRUE(shows(older));
    // Delete asks, removes the file, keeps its chart.
    view->acDeleteHistory->trigger();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(QFile::exists(older));
    EXPECT_TRUE(QFile::exists(AnalysisReportChartFile(older)));
    EXPECT_EQ(view->HistoryModel()->rowCount(), 1);
    // A file removed meanwhile: its entry stays.
    list->setCurrentIndex(view->HistoryModel()->index(0, 0));
    // The entry left at row 0 is now the newer report. A folder with a child takes its file's
    // name, so removing it as a file fails and the count must stay 1.
    QFile::remove(newer);
    QDir().mkpath(newer + QStringLiteral("/x")); // and nothing can take its place
    view->acDeleteHistory->trigger();
    EXPECT_EQ(view->HistoryModel()->rowCount(), 1);
}

TEST_F(AnalysisReportView, ExportToPdf)
{
    QStringList opened;
    // The hook captures a local by reference, so it must not outlive the test; the base TearDown
    // clears it.
    vx::DMUserPrompts::OpenDocument = [&opened](const QString &f) {
        opened << f;
        return true;
    };
    const QString file = view->GenerateAnalysisReport();
    ASSERT_TRUE(shows(file));
    const QString pdf = vx::test::reportViewHome().path(QStringLiteral("export/Analysis Report.pdf"));
    QDir().mkpath(vx::test::reportViewHome().path(QStringLiteral("export")));
    QString proposed;
    TSaveDialog::Prompt = [&](const TSaveDialog &d) {
        proposed = d.FileName;
        EXPECT_EQ(d.Title(), QStringLiteral("Export to PDF File"));
        // Cutting four characters drops ".pdf"; the opened path checked below has it again, so the
        // export put it back.
        return pdf.chopped(4); // the extension is added
    };
    view->Commands()->acExportPDF->trigger();
    EXPECT_EQ(proposed, QStringLiteral("Analysis Report.pdf"));
    EXPECT_EQ(opened, QStringList{pdf});
    EXPECT_TRUE(vx::test::readFile(pdf).startsWith("%PDF"));
}

TEST_F(AnalysisReportView, NeverAnalysedProjectGetsAMessage)
{
    // Undoes only the Ready flag; date and completed status stay, so this flag alone leads to the
    // message and the empty file name.
    project->AnalysisItem()->Items()->Items(0)->SubItems()->Items(0)->Ready = false;
    QStringList shown;
    view->Commands()->Warning = [&shown](const QString &t) { shown << t; };
    EXPECT_EQ(view->GenerateAnalysisReport(), QString());
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.value(0).contains(QStringLiteral("no analysis")));
    EXPECT_EQ(view->HistoryModel()->rowCount(), 0);
}
