// Pictures of the optimisation view on a generated analysis of a few hundred
// pages, of the filter editor and of the item dialog, for looking at them.
// Runs only when VX_SCREENSHOT_DIR names the folder to write them to.
#include "gui/optimization/OptimizationViewFixture.h"

#include "../../../bench/optimisation/AnalysisGenerator.h"
#include "analysis/ztFilterBlock.h"
#include "analysis/ztNoFixEditor.h"
#include "analysis/ztOptimizationModels.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeView>

namespace {

using vx::test::onModal;

// Walks one optimization view through its three tabs and grabs widgets to PNG files on the way.
// SetUp fills the fixture's project and the member crawl with generated data and points global
// hooks at this object, so the view reads both through them. Dialogs are driven by callbacks
// handed to onModal before the call that opens them. The steps share one view, so each picture
// also shows what earlier steps left behind. The only check is that each picture could be saved.
class Screenshots : public vx::test::OptimizationViewTest
{
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("VX_SCREENSHOT_DIR");
        // GTEST_SKIP leaves SetUp here, before the base fixture is set up, yet GoogleTest still
        // calls TearDown.
        if (folder.isEmpty())
            GTEST_SKIP() << "VX_SCREENSHOT_DIR is not set";
        OptimizationViewTest::SetUp();
        vx::bench::generateAnalysis(*fx->project, 300);
        vx::bench::generateCrawl(crawl, fx->project->URL, 300);
        OptimizationHooks().CrawlSource = [this] { return &crawl; };
        // Six monthly ratings rising by 6: the first entry reads "2024-01-01 10:00:00=46", the
        // last "2024-06-01 10:00:00=76".
        for (int m = 1; m <= 6; ++m)
            fx->project->RatingHistory()->Add(QStringLiteral("2024-%1-01 10:00:00=%2").arg(m, 2, 10, QLatin1Char('0')).arg(40 + m * 6));
        TfrmOptimization::ReportBuilder = [this](TfrmOptimization &v) { return writeReport(v); };
    }
    void TearDown() override
    {
        // The hook is static and its lambda holds this, so it must not outlive the test object.
        TfrmOptimization::ReportBuilder = nullptr;
        // An empty folder means SetUp skipped before the base SetUp, so there is nothing of the
        // base to take down.
        if (!folder.isEmpty())
            OptimizationViewTest::TearDown();
    }

    // A plain report of the problem list, as a stand-in for the report builder.
    QString writeReport(TfrmOptimization &v)
    {
        const QString file = fx->env.path(QStringLiteral("analysis_1.html"));
        QString html = QStringLiteral("<html><body style='font-family:sans-serif'><h2>Analysis Report</h2><table border=1 cellspacing=0>");
        const TProblemListModel *m = v.ProblemModel();
        // At most 40 top-level rows go in, with columns 0 and 2 escaped so that markup in the data
        // shows as text.
        for (int r = 0; r < std::min(40, m->rowCount()); ++r)
            html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                        .arg(m->index(r, 0).data().toString().toHtmlEscaped(), m->index(r, 2).data().toString().toHtmlEscaped());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write((html + QStringLiteral("</table></body></html>")).toUtf8());
        return file;
    }
    void save(QWidget *w, const char *name)
    {
        // Pending layout and paint events have to run first, or the grab would show the widget's
        // earlier state.
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(folder).filePath(QString::fromLatin1(name)))) << name;
    }

    QString folder;
    TLinkCheckManager crawl;
};

TEST_F(Screenshots, ViewFilterEditorAndItemDialog)
{
    open(0);
    view->resize(1500, 900);
    vx::test::OptimizationViewTest::settle();
    const QModelIndex page = view->PageModel()->index(0, 0, view->PageModel()->index(0, 0));
    view->vtProblems->expandAll();
    clickCell(view->vtProblems, view->PageModel()->index(1, 0, page));
    settle();
    save(view, "optimization_problems.png");

    view->PageControl->setCurrentIndex(1);
    clickCell(view->vtAnalysis, view->AnalysisModel()->index(1, 0, view->AnalysisModel()->index(4, 0)));
    save(view, "optimization_overall.png");

    view->PageControl->setCurrentIndex(2);
    QTest::qWait(1500); // the report browser loads the file
    save(view, "optimization_report.png");

    view->PageControl->setCurrentIndex(1);
    // Set up before the clicks below, because the dialog runs modally and the test cannot act
    // until it closes. The two rows ask for column 2 equal to "Very Important" and column 4 below
    // 50.
    onModal([this](QWidget *w) {
        auto *dialog = static_cast<TfrmFilterBlock *>(w);
        TFilterCondition *row = dialog->Rows().first();
        row->SetColumn(2);
        row->SetCondition(foEqual);
        row->SetValue(QStringLiteral("Very Important"));
        row->SetBoolAnd(true);
        TFilterCondition *second = dialog->AddRow();
        second->SetColumn(4);
        second->SetCondition(foLessThan);
        second->SetValue(QStringLiteral("50"));
        save(dialog, "filter_editor.png");
        dialog->accept();
    });
    click(view->tbFilter, view->acNewFilter);
    click(view->tbFilter, view->acApplyFilter);
    save(view, "optimization_filtered.png");

    TsviValueItem *item = fx->project->AnalysisItem()->FindItem(257)->SubItems()->Items(3);
    item->Recommendation = QStringLiteral("Close the open tags and give every image an alt text.");
    onModal([this](QWidget *w) {
        save(w, "item_dialog.png");
        static_cast<QDialog *>(w)->reject();
    });
    ShowNoFixEditor(item, view);

    // The broken links of the link check in its dialog.
    TsviValueItem *links = fx->project->AnalysisItem()->FindItem(258);
    links->Data = QStringLiteral("2 broken links found.");
    // One address per line, separated by a bare newline.
    links->ExtraData = QStringLiteral("https://www.example.com/gone.html\nhttps://www.example.com/old/page.html");
    links->Recommendation = QStringLiteral("Repair or remove the broken links.");
    onModal([this](QWidget *w) {
        save(w, "item_dialog_broken_links.png");
        static_cast<QDialog *>(w)->reject();
    });
    ShowNoFixEditor(links, view);
}

} // namespace
