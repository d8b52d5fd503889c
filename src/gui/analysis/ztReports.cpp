/*
 * Keeps the one shared report form and links the report code to the views through function hooks,
 * so that code need not know them. CreateReportForm installs the hooks and creates the form when
 * there is none; WriteAnalysisReport calls it before generating. The hooks look up the views and
 * the project when they are called, so these may come and go in between.
 */
#include "analysis/ztReports.h"

#include "analysis/ztAnalysis.h"
#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztAnalysisReport.h"
#include "analysis/ztItemAnalysis.h"
#include "analysis/ztOptimization.h"
#include "analysis/ztRatingChart.h"
#include "analysis/ztReportBodies.h"
#include "analysis/ztReportSettings.h"
#include "core/ztClasses.h"
#include "core/ztFormLang.h"

#include <QFileDialog>
#include <QFileInfo>

TfrmReports *frmReports = nullptr;

TfrmReports::TfrmReports(QWidget *parent)
    : TZTCustomForm(parent), m_lang(new TFormLang(this, QStringLiteral("frmReports")))
{
    setObjectName(QStringLiteral("frmReports"));
    hide();
}

TfrmReports::~TfrmReports()
{
    // Clearing the pointer lets the next CreateReportForm build a new form.
    if (frmReports == this)
        frmReports = nullptr;
}

// The answers are built afresh for each tag, so Hint and ChartFile must be set before the page is
// produced.
void TfrmReports::OnHTMLReporterTag(TReporter *, const QByteArray &tagString, QByteArray &replaceText)
{
    TReportTagAnswers answers(CurrentProject);
    answers.Hint = Hint;
    answers.ChartFile = ChartFile;
    answers.Answer(tagString, replaceText);
}

QString TfrmReports::BuildAnalysisTable2()
{
    // The leading :: picks the free function, which the method of the same name would otherwise
    // hide.
    return ::BuildAnalysisTable2(CurrentProject, ChartFile);
}

QString TfrmReports::BuildErrorsTable()
{
    return ::BuildErrorsTable(CurrentProject);
}

QString TfrmReports::BuildRankingTable2()
{
    return ::BuildRankingTable2(CurrentProject);
}

QString TfrmReports::BuildSubmissionTable()
{
    return ::BuildSubmissionTable(CurrentProject);
}

void TfrmReports::LoadTop10Items()
{
    ::LoadTop10Items(CurrentProject);
}

QString TfrmReports::Text(const QString &key) const
{
    // The key is also the fallback text.
    return m_lang->Tr(key, key);
}

TfrmReports *CreateReportForm(QWidget *parent)
{
    // Assigned on every call, which is harmless because the values are the same each time.
    TReportSources::RenderRatingChart = RenderRatingChart;
    // The filter of the optimisation view, while there is one.
    TReportSources::IsFiltered = [](const TsviValueItem *item) {
        // Without that view nothing counts as filtered.
        return frmOptimization && frmOptimization->IsFiltered(item);
    };
    TReportSources::IsFilteredTop10 = [](const TTop10Item *page) {
        return frmOptimization && frmOptimization->IsFilteredTop10(page);
    };
    // The analysis view's texts and check catalogue.
    TReportSources::ItemAnalysis = ::GetItemAnalysis;
    TReportSources::CategoryCaption = ::GroupIndexToCategory;
    TReportSources::IsExcludedForAllProjects = ::IsExcludedForAllProjects;
    TReportSources::InitializeItem = [](TsviValueItem *item) {
        if (frmAnalysis)
            frmAnalysis->InitializeItem(item);
    };
    // The ranking section lists the project's last ranking run.
    TReportSources::RankQueries = []() -> const TEngineQueryItems * {
        return CurrentProject ? CurrentProject->LastQueryItems() : nullptr;
    };
    TfrmOptimization::ReportBuilder = [](TfrmOptimization &) { return WriteAnalysisReport(); };
    TfrmOptimization::ReportSettingsEditor = [](QWidget *parent) { return EditReportSettings(parent); };
    // The parent matters only for the call that creates the form.
    if (!frmReports)
        frmReports = TZTCustomForm::CreateView<TfrmReports>(parent);
    return frmReports;
}

QString WriteAnalysisReport()
{
    TfrmReports *reports = CreateReportForm();
    if (!CurrentProject)
        return {};
    reports->Hint = ReportText(QStringLiteral("IDS_2"));
    const QString file = ::GenerateAnalysisReport(CurrentProject);
    // The chart's file name is derived from the report's, so it is known only now.
    reports->ChartFile = AnalysisReportChartFile(file);
    return file;
}
