#pragma once
// The shared report form: never shown, it gives every report view the same
// export dialogs, the shared tag answers of the report templates and the
// report bodies of the current project.
#include "core/ztBaseForm.h"
#include "core/ztReportSaveDialogs.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TFormLang;
class TReporter;

class TfrmReports : public TZTCustomForm
{
    Q_OBJECT
public:
    explicit TfrmReports(QWidget *parent = nullptr);
    ~TfrmReports() override;

    // The shared export dialogs (core/ztReportSaveDialogs.h).
    TSaveDialog &SaveHTML = ReportSaveDialogs().SaveHTML;
    TSaveDialog &SavePDF = ReportSaveDialogs().SavePDF;
    TSaveDialog &SaveCSV = ReportSaveDialogs().SaveCSV;
    TSaveDialog &SaveDOC = ReportSaveDialogs().SaveDOC;
    TSaveDialog &SaveXLS = ReportSaveDialogs().SaveXLS;
    TSaveDialog &SaveTXT = ReportSaveDialogs().SaveTXT;

    // The title of the report being generated (the TITLE tag); callers set
    // it just before they run the report engine.
    QString Hint;
    // The rating chart the analysis body refers to (the last analysis report's).
    QString ChartFile;

    // The report engine's tag handler for the current project.
    void OnHTMLReporterTag(TReporter *sender, const QByteArray &tagString, QByteArray &replaceText);

    QString BuildAnalysisTable2();
    QString BuildErrorsTable();
    QString BuildRankingTable2();
    QString BuildSubmissionTable();
    void LoadTop10Items();

    // A text of the form's table (key when missing).
    QString Text(const QString &key) const;

private:
    TFormLang *m_lang;
};

// The one report form; null until created.
extern TfrmReports *frmReports;
// Creates it (once; the start-up creates it after the main window) and
// installs what the report code takes from the windowed program: the chart
// renderer, the analysis view's item texts, captions and catalogue, the
// optimisation view's filter, the project's last ranking run and the
// optimisation report page's builder and settings dialog.
TfrmReports *CreateReportForm(QWidget *parent = nullptr);

// Writes a new analysis report of the current project with the report form
// (title, chart) and returns its file; vx::Error as GenerateAnalysisReport.
QString WriteAnalysisReport();
