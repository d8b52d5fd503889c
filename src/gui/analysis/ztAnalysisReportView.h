#pragma once
// The analysis report of the current project as the optimisation view shows
// it on its "Report" page: the report in a browser, the reports written
// before as a history list, and the report commands (generate, template,
// print, preview, export to HTML and PDF, display and delete a stored one).
#include "core/ztReportHistoryModel.h"
#include "analysis/ztAnalysisReport.h"

#include <QAbstractListModel>
#include <QList>
#include <QWidget>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeView;
class TFormLang;
class TReportBrowser;
class TReportCommands;

class TAnalysisReportView : public QWidget
{
    Q_OBJECT
public:
    explicit TAnalysisReportView(QWidget *parent = nullptr);

    // Writes a new report of the current project and shows it (the old one
    // is taken off the browser first), then reloads the history. A failure
    // is shown in a warning box; returns the report file or empty.
    QString GenerateAnalysisReport();
    // Refills the history from the current project's report folder.
    void LoadHistory();
    // The report last written.
    QString ReportFileName() const { return FReportFileName; }

    // Commands of the report bar and the history list.
    void OpenHistory();   // shows the selected stored report
    void DeleteHistory(); // asks, then deletes the selected report's file
    void ExportPDF();

    // Asked before a stored report is deleted (tests replace it).
    std::function<bool(const QString &question)> Confirm;

    TReportBrowser *Browser() const { return wbReport; }
    QTreeView *History() const { return lvHistory; }
    TReportHistoryModel *HistoryModel() const { return m_history; }
    // The report bar (Generate, Template, Print Preview, Print, Export).
    TReportCommands *Commands() const { return m_commands; }

    QAction *acViewHistory;
    QAction *acOpenHistory;
    QAction *acDeleteHistory;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void updateActions();

    TFormLang *m_lang;
    QSplitter *m_splitter;
    QTreeView *lvHistory;
    TReportHistoryModel *m_history;
    TReportBrowser *wbReport;
    TReportCommands *m_commands;
    QString FReportFileName;
};
