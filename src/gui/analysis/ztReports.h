#pragma once
// The shared report form: never shown, it gives every report view the same
// export dialogs, the shared tag answers of the report templates and the
// report bodies of the current project.
#include "core/ztBaseForm.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TFormLang;
class TReporter;

// A save dialog with its title, filter and default extension; asks before
// an existing file is replaced.
class TSaveDialog
{
public:
    TSaveDialog(QString titleKey, QString filterKey, QString defaultExt)
        : TitleKey(std::move(titleKey)), FilterKey(std::move(filterKey)), DefaultExt(std::move(defaultExt)) {}

    const QString TitleKey;  // key of the title in the report form's table
    const QString FilterKey; // key of the file-type filter ("Name (*.x);;...")
    const QString DefaultExt;
    QString FileName;        // proposed before, chosen after Execute

    QString Title() const;
    QString Filter() const;
    // Shows the dialog; true with FileName set when the user chose a file.
    bool Execute(QWidget *parent);

    // Replaces the dialog (tests): gets the dialog, returns the chosen file
    // or an empty text for Cancel.
    static std::function<QString(const TSaveDialog &)> Prompt;
};

class TfrmReports : public TZTCustomForm
{
    Q_OBJECT
public:
    explicit TfrmReports(QWidget *parent = nullptr);
    ~TfrmReports() override;

    TSaveDialog SaveHTML{QStringLiteral("SaveHTML.Title"), QStringLiteral("SaveHTML.Filter"), QStringLiteral("html")};
    TSaveDialog SavePDF{QStringLiteral("SavePDF.Title"), QStringLiteral("SavePDF.Filter"), QStringLiteral("pdf")};
    TSaveDialog SaveCSV{QStringLiteral("SaveCSV.Title"), QStringLiteral("SaveCSV.Filter"), QStringLiteral("csv")};
    TSaveDialog SaveDOC{QStringLiteral("SaveDOC.Title"), QStringLiteral("SaveDOC.Filter"), QStringLiteral("rtf")};
    TSaveDialog SaveXLS{QStringLiteral("SaveXLS.Title"), QStringLiteral("SaveXLS.Filter"), QStringLiteral("xlsx")};
    TSaveDialog SaveTXT{QStringLiteral("SaveTXT.Title"), QStringLiteral("SaveTXT.Filter"), QStringLiteral("txt")};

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
// renderer, the optimisation view's filter and its report page's builder and
// settings dialog.
TfrmReports *CreateReportForm(QWidget *parent = nullptr);

// Writes a new analysis report of the current project with the report form
// (title, chart) and returns its file; vx::Error as GenerateAnalysisReport.
QString WriteAnalysisReport();
