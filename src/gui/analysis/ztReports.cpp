#include "analysis/ztReports.h"

#include "analysis/ztAnalysisReport.h"
#include "analysis/ztOptimization.h"
#include "analysis/ztRatingChart.h"
#include "analysis/ztReportBodies.h"
#include "analysis/ztReportSettings.h"
#include "core/ztClasses.h"
#include "core/ztFormLang.h"

#include <QFileDialog>
#include <QFileInfo>

TfrmReports *frmReports = nullptr;

std::function<QString(const TSaveDialog &)> TSaveDialog::Prompt;

QString TSaveDialog::Title() const
{
    return ReportText(TitleKey);
}

QString TSaveDialog::Filter() const
{
    return ReportText(FilterKey);
}

bool TSaveDialog::Execute(QWidget *parent)
{
    QString chosen;
    if (Prompt) {
        chosen = Prompt(*this);
    } else {
        QFileDialog dialog(parent, Title(), FileName, Filter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(DefaultExt);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return false;
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + DefaultExt;
    FileName = chosen;
    return true;
}

TfrmReports::TfrmReports(QWidget *parent)
    : TZTCustomForm(parent), m_lang(new TFormLang(this, QStringLiteral("frmReports")))
{
    setObjectName(QStringLiteral("frmReports"));
    hide();
}

TfrmReports::~TfrmReports()
{
    if (frmReports == this)
        frmReports = nullptr;
}

void TfrmReports::OnHTMLReporterTag(TReporter *, const QByteArray &tagString, QByteArray &replaceText)
{
    TReportTagAnswers answers(CurrentProject);
    answers.Hint = Hint;
    answers.ChartFile = ChartFile;
    answers.Answer(tagString, replaceText);
}

QString TfrmReports::BuildAnalysisTable2()
{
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
    return m_lang->Tr(key, key);
}

TfrmReports *CreateReportForm(QWidget *parent)
{
    TReportSources::RenderRatingChart = RenderRatingChart;
    // The filter of the optimisation view, while there is one.
    TReportSources::IsFiltered = [](const TsviValueItem *item) {
        return frmOptimization && frmOptimization->IsFiltered(item);
    };
    TReportSources::IsFilteredTop10 = [](const TTop10Item *page) {
        return frmOptimization && frmOptimization->IsFilteredTop10(page);
    };
    TfrmOptimization::ReportBuilder = [](TfrmOptimization &) { return WriteAnalysisReport(); };
    TfrmOptimization::ReportSettingsEditor = [](QWidget *parent) { return EditReportSettings(parent); };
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
    reports->ChartFile = AnalysisReportChartFile(file);
    return file;
}
